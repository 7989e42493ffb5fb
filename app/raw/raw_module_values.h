#pragma once
// The value descriptors of the RAW adjustment module: for every content item (ids 0..105)
// the value of the block it edits, the image size from which it is offered, its control's
// integer range and default, and the control's texts and looks. Separators, headlines and
// the custom controls have descriptors of their own that carry layout data only.
//
// The value block stores each float as the control's relative position 0..1 over the
// descriptor's integer range, so the descriptors are also the conversion between the block
// and everything that speaks in control units (defaults, group presets, the controls).
//
// The descriptors of the value items stand in three fixed tables (98 sliders, 3 spin boxes,
// 2 check boxes) held by one CRawModuleValueContainer. Items 4, 68 and 72 (colour picker,
// grid, rotate picker) are custom controls and stand in no table.

#include "model/raw_module_data.h"

#include <QObject>
#include <QString>
#include <QVarLengthArray>

#include <type_traits>

// Item ids beyond the content items: layout rows that edit nothing.
enum ERawModuleItem {
    eITEM_COUNT = 106,     // content items are 0 .. eITEM_COUNT - 1
    eITEM_SEPERATOR = 107, // a separator row
    eITEM_HEADLINE = 108,  // a headline row
};

// Descriptors are plain records copied by value and always handled as their own concrete
// type, so the destructor is not virtual (and protected where a type is only a base).
struct SRawModuleValueDescBase {
    SRawModuleValueDescBase() = default;
    SRawModuleValueDescBase(int item, int minImageSide) : iItem(item), iMinImageSide(minImageSide) {}
    SRawModuleValueDescBase(const SRawModuleValueDescBase &) = default;
    SRawModuleValueDescBase &operator=(const SRawModuleValueDescBase &) = default;

    // Registers the edited value as active for the current image (value descriptors only).
    virtual void Activate() {}

    int iItem = -1;         // content item 0..105, eITEM_SEPERATOR, eITEM_HEADLINE; -1 empty
    int iMinImageSide = -1; // the image's smaller side must be at least this; <= 0: always

protected:
    ~SRawModuleValueDescBase() = default;
};

template <typename E> struct SRawModuleValueDesc : SRawModuleValueDescBase {
    static_assert(std::is_same_v<E, SRawModuleData::EValueFloat> || std::is_same_v<E, SRawModuleData::EValueBool>);

    SRawModuleValueDesc() = default;
    SRawModuleValueDesc(int item, int minImageSide, E value)
        : SRawModuleValueDescBase(item, minImageSide), eValue(value)
    {
    }

    // Adds eValue to the active float or bool values of the content management.
    void Activate() override;

    E eValue = E(-1);
};

template <> void SRawModuleValueDesc<SRawModuleData::EValueFloat>::Activate();
template <> void SRawModuleValueDesc<SRawModuleData::EValueBool>::Activate();

struct SRawModuleValueFloatDesc : SRawModuleValueDesc<SRawModuleData::EValueFloat> {
    SRawModuleValueFloatDesc() = default;
    SRawModuleValueFloatDesc(const SRawModuleValueDesc<SRawModuleData::EValueFloat> &value, int min, int max,
                             int defaultPosition)
        : SRawModuleValueDesc(value), iMin(min), iMax(max), iDefault(defaultPosition)
    {
    }

    // The block value of a control position: (position - iMin) / (iMax - iMin) in single
    // precision, held to 0..1; 0 when the range is empty.
    float RelativeValue(int position) const;
    float RelativeDefault() const { return RelativeValue(iDefault); }
    // The control position of a block value: iMin + (iMax - iMin) * relative rounded half away
    // from zero, within the range (a NaN counts as 0); iMin when the range is empty.
    int Position(float relative) const;

    int iMin = 0; // control units
    int iMax = 0;
    int iDefault = 0;
};

struct SRawModuleSliderDesc : SRawModuleValueFloatDesc {
    SRawModuleSliderDesc() = default;
    // The texts come in the order caption, end captions, unit, gradient, tooltip.
    SRawModuleSliderDesc(const SRawModuleValueDesc<SRawModuleData::EValueFloat> &value, int min, int max,
                         int defaultPosition, const QString &caption, const QString &leftCaption,
                         const QString &rightCaption, const QString &unit, const QString &gradient,
                         const QString &toolTip)
        : SRawModuleValueFloatDesc(value, min, max, defaultPosition), strGradient(gradient), strCaption(caption),
          strLeftCaption(leftCaption), strRightCaption(rightCaption), strUnit(unit), strToolTip(toolTip)
    {
    }

    QString strGradient; // groove gradient stops, style-sheet syntax
    QString strCaption;
    QString strLeftCaption;  // at the minimum end
    QString strRightCaption; // at the maximum end
    QString strUnit;         // written after the number; may be empty
    QString strToolTip;
};

struct SRawModuleSpinBoxDesc : SRawModuleValueFloatDesc {
    SRawModuleSpinBoxDesc() = default;
    SRawModuleSpinBoxDesc(const SRawModuleValueDesc<SRawModuleData::EValueFloat> &value, int min, int max,
                          int defaultPosition, const QString &styleSheet, const QString &toolTip)
        : SRawModuleValueFloatDesc(value, min, max, defaultPosition), strStyleSheet(styleSheet), strToolTip(toolTip)
    {
    }

    QString strStyleSheet;
    QString strToolTip;
};

struct SRawModuleValueBoolDesc : SRawModuleValueDesc<SRawModuleData::EValueBool> {
    SRawModuleValueBoolDesc() = default;
    SRawModuleValueBoolDesc(const SRawModuleValueDesc<SRawModuleData::EValueBool> &value, bool defaultState)
        : SRawModuleValueDesc(value), bDefault(defaultState)
    {
    }

    bool bDefault = false;
};

struct SRawModuleCheckBoxDesc : SRawModuleValueBoolDesc {
    SRawModuleCheckBoxDesc() = default;
    SRawModuleCheckBoxDesc(const SRawModuleValueDesc<SRawModuleData::EValueBool> &value, bool defaultState, int tag,
                           const QString &caption, const QString &toolTip)
        : SRawModuleValueBoolDesc(value, defaultState), iTag(tag), strCaption(caption), strToolTip(toolTip)
    {
    }

    int iTag = 0; // carried with the row (20 autofit, 15 panorama); nothing reads it yet
    QString strCaption;
    QString strToolTip;
};

struct SRawModuleCustomControlDesc : SRawModuleValueDescBase {
    SRawModuleCustomControlDesc() = default;
    SRawModuleCustomControlDesc(int item, int minImageSide) : SRawModuleValueDescBase(item, minImageSide) {}
};

struct SRawModuleSeperatorDesc : SRawModuleValueDescBase {
    SRawModuleSeperatorDesc() : SRawModuleValueDescBase(eITEM_SEPERATOR, -1) {}

    int iHeight = 0; // pixels
    int bLine = 0;   // non-zero: a line is drawn and the row grows by 7 pixels
};

struct SRawModuleHeadlineDesc : SRawModuleValueDescBase {
    SRawModuleHeadlineDesc() : SRawModuleValueDescBase(eITEM_HEADLINE, -1) {}

    QString strText;
};

// One table of descriptors, built by the derived class's constructor and only read after.
template <typename T> class CRawModuleDescContainer : public QObject
{
public:
    int GetCount() const { return int(m_Descs.size()); }
    // The descriptor at a position; the empty descriptor outside the table.
    const T &GetDesc(int position) const;
    void AddDesc(const T &desc) { m_Descs.append(desc); }
    // The first descriptor of the item, or null when the table has none for it.
    const T *FindByItem(int item) const;

protected:
    CRawModuleDescContainer() : QObject(nullptr) {}

private:
    T m_EmptyDesc;
    // The tables hold at most 98 rows, so they live inside the container.
    QVarLengthArray<T, 256> m_Descs;
};

class CRawModuleSliderDescContainer : public CRawModuleDescContainer<SRawModuleSliderDesc>
{
    Q_OBJECT
public:
    CRawModuleSliderDescContainer();
};

class CRawModuleSpinBoxDescContainer : public CRawModuleDescContainer<SRawModuleSpinBoxDesc>
{
    Q_OBJECT
public:
    CRawModuleSpinBoxDescContainer();
};

class CRawModuleCheckBoxDescContainer : public CRawModuleDescContainer<SRawModuleCheckBoxDesc>
{
    Q_OBJECT
public:
    CRawModuleCheckBoxDescContainer();
};

// The three tables of the module, made once by the dialog (its parent).
class CRawModuleValueContainer : public QObject
{
    Q_OBJECT
public:
    explicit CRawModuleValueContainer(QObject *parent = nullptr);

    const CRawModuleSliderDescContainer &Sliders() const { return m_Sliders; }
    const CRawModuleSpinBoxDescContainer &SpinBoxes() const { return m_SpinBoxes; }
    const CRawModuleCheckBoxDescContainer &CheckBoxes() const { return m_CheckBoxes; }

    // Sets every float of the block that a slider or spin box edits to its relative default
    // and both switches to their check boxes' defaults; the rest of the block stays.
    void WriteDefaults(SRawModuleData &data) const;

private:
    // Built in this order, destroyed in the reverse order.
    CRawModuleSliderDescContainer m_Sliders;
    CRawModuleSpinBoxDescContainer m_SpinBoxes;
    CRawModuleCheckBoxDescContainer m_CheckBoxes;
};

template <typename T> const T &CRawModuleDescContainer<T>::GetDesc(int position) const
{
    if (position < 0 || position >= GetCount())
        return m_EmptyDesc;
    return m_Descs[position];
}

template <typename T> const T *CRawModuleDescContainer<T>::FindByItem(int item) const
{
    for (const T &desc : m_Descs)
        if (desc.iItem == item)
            return &desc;
    return nullptr;
}
