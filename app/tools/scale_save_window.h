#pragma once
// The crop window's "Skalieren und Speichern" step: the user chooses the pixel size the
// cropped result is saved at, by a preset (web services, monitors, fractions of the area,
// pixel counts), a percentage, or a width or height; the other side follows so that the
// cropped image keeps its aspect ratio. The window scales no pixels itself: it edits the
// scale fields of the crop window's working record, and the image writer scales.

#include "foundation/GUI/dialog.h"
#include "foundation/GUI/section_frames.h"

#include <QMetaType>
#include <QPair>
#include <QVector>

class CCropWindow;
class QPushButton;
struct SCropData;

namespace GUI
{
class CComboBox;
class CSpinBox;
} // namespace GUI

class CScaleAndSaveWindow : public GUI::CDialog
{
    Q_OBJECT
public:
    // 0 none, 1 the size last typed, 2..28 widths, 29..36 heights, 37..42 area fractions,
    // 43..48 pixel counts.
    enum EScalePreset : int { ePRESET_NONE = 0, ePRESET_USER = 1, ePRESET_COUNT = 49 };

    class CNestedBottomControls : public GUI::CGlobalSectionFrame
    {
    public:
        explicit CNestedBottomControls(CScaleAndSaveWindow *receiver);
        ~CNestedBottomControls() override = default;

        QPushButton *m_pSave = nullptr;
        QPushButton *m_pBack = nullptr;

    protected:
        void showEvent(QShowEvent *event) override;
    };

    explicit CScaleAndSaveWindow(CCropWindow *cropWindow);
    ~CScaleAndSaveWindow() override;

    // Clears every scale value of the crop window's record.
    void Reset();
    // Refills the preset list for the record's current source size.
    void FillPresets();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void OnSave();
    void OnBack();
    void OnScaleFinished();
    void OnWidthFinished();
    void OnHeightFinished();
    void OnPresetSelected(int iIdx);

private:
    SCropData &Crop() const;
    void InitPresetTables();
    int MinWidth() const;
    int MinHeight() const;
    float ClampScale(float x) const;
    bool IsWidthAllowed(int w) const;
    bool IsHeightAllowed(int h) const;
    bool IsFactorAllowed(float x) const;
    float FactorForPixelCount(int n) const;
    void UpdateScaleUsed();
    // The width (or height) box's typed value taken over, the other side kept to the aspect.
    void TakeTypedSide(bool width);
    // A size with a side under one pixel cannot be saved: the user is told, and the scale
    // fields go back to what they were before the choice.
    bool RefuseEmptyTarget(const SCropData &before);
    void ApplyWidth(int w);
    void ApplyHeight(int h);
    void ApplyFactor(float x);
    void ApplyUserSize();
    void UpdateControls();
    void ReleaseFocus();

    CCropWindow *m_pCropWindow;
    QVector<QPair<EScalePreset, int>> m_vecWidthPresets;
    QVector<QPair<EScalePreset, int>> m_vecHeightPresets;
    QVector<QPair<EScalePreset, float>> m_vecFactorPresets;
    QVector<QPair<EScalePreset, int>> m_vecPixelCountPresets;
    QVector<int> m_vecGroupStarts;
    GUI::CSpinBox *m_pPercent = nullptr;
    GUI::CSpinBox *m_pWidth = nullptr;
    GUI::CSpinBox *m_pHeight = nullptr;
    GUI::CComboBox *m_pPresets = nullptr;
    QWidget *m_pSeparator = nullptr;
    CNestedBottomControls *m_pBottomControls = nullptr;
};

Q_DECLARE_METATYPE(CScaleAndSaveWindow::EScalePreset)
