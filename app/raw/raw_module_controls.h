#pragma once
// The group panel of the RAW adjustment module: one collapsible box per value group, each
// with a defaults button and the group's rows (sliders, spin boxes, check boxes, custom
// controls, separators and headlines) built once from the group layouts.
//
// A row edits one value of the dialog's current block through its descriptor: the block
// holds the relative position 0..1 over the descriptor's integer range, the control the
// integer. A user change is written into the current block and the dialog is asked for a
// full update (SigUpdate(7)); an update sets every control from the block again, silently,
// shows the selected and active boxes and marks the boxes that hold changed values.

#include "foundation/GUI/check_box.h"
#include "foundation/GUI/section_frames.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/collapsible.h"
#include "raw/raw_module_content.h"
#include "raw/raw_module_values.h"

#include <QColor>
#include <QVarLengthArray>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace GUI
{
class CComboBox;
class CPushButton;
} // namespace GUI

class CRawModule;
class CRawModuleControls;
class QBoxLayout;
class QShortcut;
class QVBoxLayout;

// What every row of the panel carries besides its widget.
class CRawModuleControlBase
{
public:
    explicit CRawModuleControlBase(int group);
    virtual ~CRawModuleControlBase() = default;

    bool bActive = false; // the row's item applies to the current image
    int iControlId;       // unique over the program run, in build order
    int iGroup;           // 0..10
};

// A widget joined with its descriptor. A row whose item is not active stays hidden,
// whatever asks it to show (an expanding box shows all its registered rows).
template <typename Widget, typename Desc> class CRawModuleControl : public Widget, public CRawModuleControlBase
{
public:
    template <typename... WidgetArgs>
    CRawModuleControl(QWidget *parent, int group, const Desc &desc, WidgetArgs &&...widgetArgs)
        : Widget(parent, std::forward<WidgetArgs>(widgetArgs)...), CRawModuleControlBase(group), m_Desc(desc)
    {
    }

    const Desc &GetDesc() const { return m_Desc; }

    void setVisible(bool visible) override
    {
        if (visible && !bActive) {
            std::printf("CRawModuleControl::setVisible() -> Hide control %d since it's not active.\n", iControlId);
            std::fflush(stdout);
            Widget::setVisible(false);
            return;
        }
        Widget::setVisible(visible);
    }

protected:
    Desc m_Desc;
};

using CRawModuleSliderBase = CRawModuleControl<GUI::CSlider, SRawModuleSliderDesc>;
using CRawModuleSpinBoxBase = CRawModuleControl<GUI::CSpinBoxExt, SRawModuleSpinBoxDesc>;
using CRawModuleCheckBoxBase = CRawModuleControl<GUI::CCheckBox, SRawModuleCheckBoxDesc>;
using CRawModuleCustomControlBase = CRawModuleControl<QWidget, SRawModuleCustomControlDesc>;

class CRawModuleSlider : public CRawModuleSliderBase
{
    Q_OBJECT
public:
    CRawModuleSlider(QWidget *parent, int group, const SRawModuleSliderDesc &desc);
};

class CRawModuleSpinBox : public CRawModuleSpinBoxBase
{
    Q_OBJECT
public:
    CRawModuleSpinBox(QWidget *parent, int group, const SRawModuleSpinBoxDesc &desc);
};

class CRawModuleCheckBox : public CRawModuleCheckBoxBase
{
    Q_OBJECT
public:
    CRawModuleCheckBox(QWidget *parent, int group, const SRawModuleCheckBoxDesc &desc);
};

// A row made of several widgets with state of its own (colour picker, rotate picker, grid).
class CRawModuleCustomControl : public CRawModuleCustomControlBase
{
    Q_OBJECT
public:
    CRawModuleCustomControl(QWidget *parent, int group, const SRawModuleCustomControlDesc &desc);

    // The control's own state back to its defaults (not the values of the block).
    virtual void SetDefaults() {}
    // The widgets in line with the control's state and its inner controls.
    virtual void UpdateControl() {}
};

// A separator or headline row, with the value and custom controls that follow it in its
// group (up to the next row of its kind); it is active when one of them is.
template <typename Widget, typename Desc> class CRawModuleLayoutControlBase : public CRawModuleControl<Widget, Desc>
{
public:
    CRawModuleLayoutControlBase(CRawModuleControls *panel, int group, const Desc &desc);

    CRawModuleControls *Panel() const { return m_pPanel; }
    QVarLengthArray<int, 256> m_ControlIds;

private:
    CRawModuleControls *m_pPanel;
};

using CRawModuleSeperatorBase = CRawModuleLayoutControlBase<QWidget, SRawModuleSeperatorDesc>;
using CRawModuleHeadlineBase = CRawModuleLayoutControlBase<QWidget, SRawModuleHeadlineDesc>;

class CRawModuleLayoutControlSeperator : public CRawModuleSeperatorBase
{
    Q_OBJECT
public:
    CRawModuleLayoutControlSeperator(CRawModuleControls *panel, int group, const SRawModuleSeperatorDesc &desc);
};

class CRawModuleLayoutControlHeadline : public CRawModuleHeadlineBase
{
    Q_OBJECT
public:
    CRawModuleLayoutControlHeadline(CRawModuleControls *panel, int group, const SRawModuleHeadlineDesc &desc);
};

// One box of the panel.
class CRawModuleGroup : public HDRCollapsible
{
    Q_OBJECT
public:
    explicit CRawModuleGroup(QWidget *parent);

    // Into the box's layout, and among the widgets hidden while the box is folded.
    void AddControl(QWidget *widget, int controlId);
    void AddSpacer(int height);

    QVarLengthArray<int, 256> m_ControlIds;
};

class CRawModuleControls : public GUI::CScrollArea
{
    Q_OBJECT
public:
    explicit CRawModuleControls(CRawModule *owner);

    // For a new opening: all groups, the active items recomputed for the current image,
    // the custom controls at their defaults, every box folded.
    void InitControls();
    // The refresh of every update; sets the controls from the current block only while the
    // panel is visible and the argument is true.
    void UpdateControls(bool bUpdateControls);
    // Every slider's and spin box's current value becomes its double-click default.
    void SetDefaultsFromData();
    // The active sets recomputed from the smaller side of the current image.
    void UpdateContent();
    void EnableControls();

    // Copies the values that have a control in the group from src to dst; false for a
    // group outside 0..10 or when the blocks are equal.
    bool SetGroupData(int iGroup, SRawModuleData &dst, const SRawModuleData &src, bool bSetDefaults);
    bool SetGroupDefaults(int iGroup);

    // Group presets (raw_module_presets.cpp). The preset box of a group goes into its
    // button row; filling a box triggers no preset.
    void AddGroupPresetBox(int iGroup, QBoxLayout *row);
    void FillGroupPresetBox(int iGroup, GUI::CComboBox *box);
    // Every box shows "Defaults", the first preset the group's values equal, or "User".
    void UpdatePresetBoxes();
    // Sets the group's values in the current block from a preset of its list (asking
    // first when that would overwrite the user's own settings); nothing for the state
    // entries or an identifier outside the list.
    void ApplyGroupPreset(int iGroup, int iPreset);
    // Whether the group's values in the current block equal those of the block, exactly;
    // true for a group outside 0..10.
    bool IsGroupEqual(int iGroup, const SRawModuleData &data) const;
    const QVarLengthArray<GUI::CComboBox *, 256> &PresetBoxes() const { return m_PresetBoxes; }
    // The EGroupPreset the group's box shows; -1 while not known.
    int PresetState(int iGroup) const { return iGroup >= 0 && iGroup < eGRP_COUNT ? m_iPresetState[iGroup] : -1; }

    CRawModuleControlBase *FindControlByItem(int item) const;
    CRawModuleControlBase *FindControlById(int id) const;
    // Builds and registers a control of the item without adding it to a box or connecting
    // it; null when no descriptor of the kind has the item.
    CRawModuleSlider *CreateSlider(int item, int group);
    CRawModuleSpinBox *CreateSpinBox(int item, int group);
    CRawModuleCheckBox *CreateCheckBox(int item, int group);

    // The grid is on and its box is shown.
    bool IsGridVisible() const;
    bool IsGroupChanged(int group) const;
    CRawModuleGroup *Group(int group) const;
    int SelectedGroup() const { return m_iSelectedGroup; }
    bool ControlsChanged() const { return m_bControlsChanged; }
    void SetOpenModifiedGroups(bool open) { m_bOpenModifiedGroups = open; }

    const QVarLengthArray<CRawModuleSlider *, 256> &Sliders() const { return m_Sliders; }
    const QVarLengthArray<CRawModuleSpinBox *, 256> &SpinBoxes() const { return m_SpinBoxes; }
    const QVarLengthArray<CRawModuleCheckBox *, 256> &CheckBoxes() const { return m_CheckBoxes; }
    const QVarLengthArray<CRawModuleCustomControl *, 256> &CustomControls() const { return m_CustomControls; }
    const QVarLengthArray<CRawModuleLayoutControlSeperator *, 256> &Seperators() const { return m_Seperators; }
    const QVarLengthArray<CRawModuleLayoutControlHeadline *, 256> &Headlines() const { return m_Headlines; }

    static int PanelWidth(int screenWidth);

signals:
    void SigUpdate(quint32 uiUpdateFlags);
    void SigPickColor(bool bState);
    void SigSetColor(QColor Color);
    void SigPickRotate(bool bState);
    void SigSetRotate(int iRotate);

public slots:
    void OnUpdate(quint32 uiUpdateFlags);
    void OnControlUpdated();
    void OnPickColor(bool bState);
    void OnSetColor(QColor Color);
    void OnPickRotate(bool bState);
    void OnSetRotate(int iRotate);
    void OnGroupSelected(int iSelectedGroup);
    void OnCollapseGroup();
    void OnGroupDefaults(int iGroup);
    void OnGroupPreset(int iGroup);
    void OnAbort();

private:
    void CreateGroups();
    void CreateGroupRows();
    void CreateControls();
    CRawModuleControlBase *AddSlider(const SRawModuleLayoutItem &item, int group);
    CRawModuleControlBase *AddSpinBox(const SRawModuleLayoutItem &item, int group);
    CRawModuleControlBase *AddCheckBox(const SRawModuleLayoutItem &item, int group);
    CRawModuleControlBase *AddCustomControl(const SRawModuleLayoutItem &item, int group);
    CRawModuleControlBase *AddHeadline(int group, const SRawModuleHeadlineDesc &desc);
    bool StoreControlValue(int value, float t);
    void UpdateGroupVisibility();
    void UpdateChangedMarks();
    void UpdateDefaultButtons();

    CRawModule *m_pOwner;
    bool m_bOpenModifiedGroups = false;
    bool m_bGroupSelectionChanged = true;
    bool m_bControlsChanged = false;
    int m_iSelectedGroup = -1;
    QShortcut *m_pAbortShortcut = nullptr;
    QVBoxLayout *m_pLayout = nullptr;
    CRawModuleGroup *m_pGroups[eGRP_COUNT] = {};
    QWidget *m_pGroupSpacers[eGRP_COUNT] = {};
    QVarLengthArray<CRawModuleSlider *, 256> m_Sliders;
    QVarLengthArray<CRawModuleSpinBox *, 256> m_SpinBoxes;
    QVarLengthArray<CRawModuleCheckBox *, 256> m_CheckBoxes;
    QVarLengthArray<CRawModuleCustomControl *, 256> m_CustomControls;
    QVarLengthArray<CRawModuleLayoutControlSeperator *, 256> m_Seperators;
    QVarLengthArray<CRawModuleLayoutControlHeadline *, 256> m_Headlines;
    QVarLengthArray<GUI::CPushButton *, 256> m_DefaultButtons;
    QVarLengthArray<GUI::CComboBox *, 256> m_PresetBoxes;
    int m_iPresetState[eGRP_COUNT];
    QColor m_MarkColor;
};

template <typename Widget, typename Desc>
CRawModuleLayoutControlBase<Widget, Desc>::CRawModuleLayoutControlBase(CRawModuleControls *panel, int group,
                                                                       const Desc &desc)
    : CRawModuleControl<Widget, Desc>(panel, group, desc), m_pPanel(panel)
{
}
