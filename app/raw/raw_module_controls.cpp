/*
 * Builds the scrolling panel of adjustment controls from the group layouts and keeps it in step
 * with the owner's current value block. The constructor creates the group boxes, their defaults
 * and preset rows and then one row per layout entry, after which InitControls works out what
 * applies to the current image. A change made by the user runs through OnControlUpdated into the
 * block and leaves as SigUpdate; UpdateControls goes the other way, from the block to the
 * controls, and then refreshes marks, buttons and preset boxes. Colour and rotation picks are
 * relayed through the panel, so that the custom controls and the outside meet in its signals and
 * the Escape shortcut is active only during a pick.
 */
#include "raw/raw_module_controls.h"

#include "raw/raw_module.h"
#include "raw/raw_module_custom_controls.h"
#include "raw/raw_module_preview_image.h"

#include "core/engine_state.h"
#include "foundation/GUI/line.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/main_window_hooks.h"

#include <QBoxLayout>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QScrollBar>
#include <QShortcut>
#include <QSize>

#include <algorithm>
#include <climits>

namespace
{

// One counter numbers every control of the program run, in build order.
int g_iRawControlCounter = 0;

constexpr int kRawControlsSpinBoxWidth = 40;

// Flushed after each line, so that the log is complete up to the last step even when the output is
// buffered by a pipe or file.
void rawControlsLog(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// The smaller side of the current series' image; below every minimum without a series or
// while its image is not allocated (-1 x -1).
int rawControlsImageSide()
{
    if (!g_MainWindowHooks || !g_MainWindowHooks->HasCurrentExposureSeries())
        return INT_MIN;
    const QSize size = g_MainWindowHooks->CurrentSeriesSize(false);
    return std::min(size.width(), size.height());
}

// A minimum of 0 or less asks for no particular size, so such an item stays active even without a
// series. With a minimum of 512, an image of 4000 x 400 has the side 400 and the item is inactive;
// the sides -1 and INT_MIN fail the same way.
bool rawControlsItemActive(int minImageSide, int imageSide)
{
    return minImageSide <= 0 || imageSide >= minImageSide;
}

// 0 below a screen width of 2560, 1 below 3840, 2 from there on.
int rawControlsScreenSteps()
{
    const int width = MP_UI_GetScreenWidth();
    return (width >= 2560 ? 1 : 0) + (width >= 3840 ? 1 : 0);
}

} // namespace

// ---- Rows -------------------------------------------------------------------------------

CRawModuleControlBase::CRawModuleControlBase(int group) : iControlId(g_iRawControlCounter++), iGroup(group) {}

// The range iMin..iMax is in control units, but the panel reads and sets sliders by their relative
// position, the form in which the block stores float values.
CRawModuleSlider::CRawModuleSlider(QWidget *parent, int group, const SRawModuleSliderDesc &desc)
    : CRawModuleSliderBase(parent, group, desc, desc.strCaption, desc.strLeftCaption, desc.strRightCaption,
                           desc.strUnit, desc.iMin, desc.iMax, kRawControlsSpinBoxWidth)
{
}

// Unlike a slider, a spin box is read and set in whole control units, so OnControlUpdated and
// UpdateControls have to convert between its range and the block's relative value.
CRawModuleSpinBox::CRawModuleSpinBox(QWidget *parent, int group, const SRawModuleSpinBoxDesc &desc)
    : CRawModuleSpinBoxBase(parent, group, desc, desc.iMin, desc.iMax)
{
}

CRawModuleCheckBox::CRawModuleCheckBox(QWidget *parent, int group, const SRawModuleCheckBoxDesc &desc)
    : CRawModuleCheckBoxBase(parent, group, desc)
{
}

CRawModuleCustomControl::CRawModuleCustomControl(QWidget *parent, int group, const SRawModuleCustomControlDesc &desc)
    : CRawModuleCustomControlBase(parent, group, desc)
{
}

CRawModuleLayoutControlSeperator::CRawModuleLayoutControlSeperator(CRawModuleControls *panel, int group,
                                                                   const SRawModuleSeperatorDesc &desc)
    : CRawModuleSeperatorBase(panel, group, desc)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    setMinimumWidth(10);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    int height = desc.iHeight;
    if (desc.bLine) {
        layout->addWidget(new GUI::CLine(this), 1, Qt::AlignBottom);
        layout->addSpacing(4);
        // A row with a line is 7 pixels taller than its layout height, 4 of them being the gap
        // below the line. A height of 30 gives 37 with a line and stays 30 for a plain space.
        height += 7;
    }
    setFixedHeight(height);
}

CRawModuleLayoutControlHeadline::CRawModuleLayoutControlHeadline(CRawModuleControls *panel, int group,
                                                                 const SRawModuleHeadlineDesc &desc)
    : CRawModuleHeadlineBase(panel, group, desc)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    setMinimumWidth(10);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(desc.strText, this);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    // Gives 12 pixels below a screen width of 2560, 14 from there on and 16 from 3840.
    font.setPixelSize(12 + 2 * rawControlsScreenSteps());
    label->setFont(font);
    layout->addWidget(label, 1, Qt::AlignVCenter);
    layout->addSpacing(8);
}

CRawModuleGroup::CRawModuleGroup(QWidget *parent) : HDRCollapsible(parent) {}

// The id list takes in separators and headlines too, since CreateControls passes them through
// here. Spacers carry no id and are left out.
void CRawModuleGroup::AddControl(QWidget *widget, int controlId)
{
    m_ControlIds.append(controlId);
    AddWidget(widget, true, true);
}

void CRawModuleGroup::AddSpacer(int height)
{
    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    spacer->setFixedSize(0, height);
    AddWidget(spacer, true, true);
}

// ---- The panel: building ----------------------------------------------------------------

int CRawModuleControls::PanelWidth(int screenWidth)
{
    return CRawModuleLowerControls::ColumnWidth(screenWidth);
}

// The owner's GroupData() and Values() must exist before the panel is built, because the steps at
// the end of this constructor use both without a check. m_MarkColor is set in the initialiser
// list, as the controls copy it on creation.
CRawModuleControls::CRawModuleControls(CRawModule *owner)
    : GUI::CScrollArea(owner, true), m_pOwner(owner), m_MarkColor(QColor(QRgb(MP_UI_GetMixColor())))
{
    setObjectName(QStringLiteral("raw_module_controls"));
    std::fill(std::begin(m_iPresetState), std::end(m_iPresetState), -1);
    // Has to come before CreateGroups, which derives the width of the boxes from width().
    setFixedWidth(PanelWidth(MP_UI_GetScreenWidth()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);

    auto *inner = new QWidget(this);
    m_pLayout = new QVBoxLayout(inner);
    m_pLayout->setSpacing(0);
    // Keeps the inner widget at the size its layout asks for, so the scroll range follows when
    // boxes fold, open or are hidden.
    m_pLayout->setSizeConstraint(QLayout::SetFixedSize);
    // The layout is already in place at this point; QScrollArea does not show a widget that gets
    // its layout only after setWidget.
    setWidget(inner);

    // The shortcut covers the whole window and would take Escape away from it, so it stays off
    // until OnPickColor or OnPickRotate turns it on for the length of a pick.
    m_pAbortShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_pAbortShortcut->setContext(Qt::WindowShortcut);
    m_pAbortShortcut->setEnabled(false);
    connect(m_pAbortShortcut, &QShortcut::activated, this, &CRawModuleControls::OnAbort);

    // The order matters. The presets are registered before CreateGroupRows adds the preset boxes,
    // CreateGroups fills m_pGroups, which the next two steps index, and InitControls needs the
    // finished control lists.
    m_pOwner->GroupData()->SetUpPresets();
    CreateGroups();
    CreateGroupRows();
    CreateControls();
    InitControls();
}

void CRawModuleControls::CreateGroups()
{
    // The box is narrower than the panel by the difference between the two scaled sizes, 54 and
    // 24.
    const int boxWidth = width() - GUI::ScaledSize(54, 1.0f) + GUI::ScaledSize(24, 1.0f);
    for (int group = 0; group < eGRP_COUNT; ++group) {
        auto *spacer = new QWidget(widget());
        spacer->setFixedSize(0, group == 0 ? 0 : (group == eGRP_GENERAL ? 16 : 6));
        m_pLayout->addWidget(spacer);
        // Kept per group so that UpdateGroupVisibility can hide the gap together with its box;
        // otherwise hidden groups would leave empty space behind.
        m_pGroupSpacers[group] = spacer;

        auto *box = new CRawModuleGroup(this);
        box->setObjectName(QStringLiteral("raw_module_group_%1").arg(group));
        box->setFixedWidth(boxWidth);
        box->setStyleSheet(QStringLiteral("QGroupBox { padding-top: 0px; }"));
        box->SetTitle(CRawModuleGroupData::GetGroupName(group));
        connect(box, &HDRCollapsible::collapse, this, &CRawModuleControls::OnCollapseGroup);
        m_pLayout->addWidget(box);
        m_pGroups[group] = box;
    }
}

void CRawModuleControls::CreateGroupRows()
{
    // "Allgemein" holds one switch and has neither a defaults button nor presets. The other
    // rows hold the defaults button and the group's preset box.
    for (int group = 0; group < eGRP_GENERAL; ++group) {
        // The loop stops before eGRP_GENERAL and so relies on that group being the last one in the
        // enum.
        CRawModuleGroup *box = m_pGroups[group];
        auto *spacer = new QWidget(box);
        spacer->setFixedSize(0, 10);
        box->AddWidget(spacer, true, true);
        auto *row = new QHBoxLayout();
        box->AddLayout(row, true);

        auto *button = new GUI::CPushButton(this);
        button->setObjectName(QStringLiteral("raw_module_group_defaults_%1").arg(group));
        const int side = GUI::ScaledSize(26, 1.0f);
        button->setFixedSize(side, side);
        button->setFlat(true);
        button->setIcon(QIcon::fromTheme(QStringLiteral("RAWToDefault")));
        button->setToolTip(GUI::ToolTipHtml(tr("tooltip Raw Adjust Window Group Defaults")));
        // The id leads back from the button to its group; UpdateDefaultButtons relies on it.
        button->SetId(group);
        row->addWidget(button, 0, Qt::AlignLeft);
        m_DefaultButtons.append(button);
        box->AddCollapsibleWidget(button);
        connect(button, &QPushButton::clicked, this, [this, group] { OnGroupDefaults(group); });
        AddGroupPresetBox(group, row);
    }
}

// Walks each group's layout in order and remembers the latest separator and headline. Every
// control built is entered in both, which lets EnableControls decide later whether a separator or
// headline still has something active to stand for.
void CRawModuleControls::CreateControls()
{
    const CRawModuleGroupData *groups = m_pOwner->GroupData();
    for (int group = 0; group < eGRP_COUNT; ++group) {
        const int count = groups->GetLayoutCount(group);
        if (count == 0)
            continue;
        m_pGroups[group]->AddSpacer(15);
        // Reset for each group, so a section never reaches into the next box.
        CRawModuleLayoutControlSeperator *seperator = nullptr;
        CRawModuleLayoutControlHeadline *headline = nullptr;
        for (int j = 0; j < count; ++j) {
            const SRawModuleLayoutItem item = groups->GetLayoutItem(group, j);
            if (item.iItem == eITEM_SEPERATOR) {
                SRawModuleSeperatorDesc desc;
                desc.iHeight = item.iHeight;
                desc.bLine = item.bLine ? 1 : 0;
                // Plain spaces come through here as well and become the current separator, while
                // the headline stays. In the first group the line collects item 0 and the space
                // item 4, but the headline collects both, provided each gets a control.
                seperator = new CRawModuleLayoutControlSeperator(this, group, desc);
                m_pGroups[group]->AddControl(seperator, seperator->iControlId);
                m_Seperators.append(seperator);
            } else if (item.iItem == eITEM_HEADLINE) {
                SRawModuleHeadlineDesc desc;
                desc.strText = item.strText;
                if (CRawModuleControlBase *row = AddHeadline(group, desc))
                    headline = static_cast<CRawModuleLayoutControlHeadline *>(row);
            } else {
                // The kinds are tried in a fixed order and the first one that knows the item wins,
                // so an item found in two descriptor tables gets only the earlier kind. An item
                // that no kind knows gets no row.
                CRawModuleControlBase *control = AddSlider(item, group);
                if (!control)
                    control = AddSpinBox(item, group);
                if (!control)
                    control = AddCheckBox(item, group);
                if (!control)
                    control = AddCustomControl(item, group);
                if (!control)
                    continue;
                if (seperator)
                    seperator->m_ControlIds.append(control->iControlId);
                if (headline)
                    headline->m_ControlIds.append(control->iControlId);
            }
        }
    }
}

// Returns null for an item without a slider descriptor, which is how CreateControls learns to try
// the next kind. The object name built from the item id is the same for all kinds.
CRawModuleSlider *CRawModuleControls::CreateSlider(int item, int group)
{
    const SRawModuleSliderDesc *desc = m_pOwner->Values()->Sliders().FindByItem(item);
    if (!desc)
        return nullptr;
    auto *slider = new CRawModuleSlider(this, group, *desc);
    slider->setObjectName(QStringLiteral("raw_module_item_%1").arg(item));
    slider->SetGrooveGradient(desc->strGradient);
    slider->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // Position and default start at 0 as placeholders. UpdateControls later brings in the position
    // from the block and SetDefaultsFromData the default.
    slider->SetRelativeValue(0.0f, true);
    slider->SetDefaultValueRel(0.0f);
    slider->SetMarkOffReference(true);
    // The reference is the descriptor's own default, apart from the default value above.
    // UpdateChangedMarks compares against the reference, so SetDefaultsFromData does not move the
    // point from which a group counts as changed.
    slider->SetReferenceValueRel(desc->RelativeDefault());
    slider->SetHandleColor(m_MarkColor);
    slider->setToolTip(GUI::ToolTipHtml(desc->strToolTip));
    m_Sliders.append(slider);
    // UpdateContent skips controls whose item is not in the available set, so a control left
    // unregistered here could never become active.
    AddAvailableFloatValue(desc->eValue);
    AddAvailableItem(desc->iItem);
    return slider;
}

CRawModuleSpinBox *CRawModuleControls::CreateSpinBox(int item, int group)
{
    const SRawModuleSpinBoxDesc *desc = m_pOwner->Values()->SpinBoxes().FindByItem(item);
    if (!desc)
        return nullptr;
    auto *spinBox = new CRawModuleSpinBox(this, group, *desc);
    spinBox->setObjectName(QStringLiteral("raw_module_item_%1").arg(item));
    spinBox->SetMarkOffReference(true);
    // In control units, whereas the slider's reference is a relative value.
    spinBox->SetReferenceValue(desc->iDefault);
    spinBox->SetHighlightColor(m_MarkColor);
    spinBox->SetValue(desc->iMin, true);
    // The step buttons take no room.
    spinBox->SetBaseStyle(desc->strStyleSheet + QStringLiteral(" QSpinBox::up-button { width: 0px; height: 0px; } "
                                                               "QSpinBox::down-button { width: 0px; height: 0px; }"));
    spinBox->setToolTip(GUI::ToolTipHtml(desc->strToolTip));
    m_SpinBoxes.append(spinBox);
    AddAvailableFloatValue(desc->eValue);
    AddAvailableItem(desc->iItem);
    return spinBox;
}

CRawModuleCheckBox *CRawModuleControls::CreateCheckBox(int item, int group)
{
    const SRawModuleCheckBoxDesc *desc = m_pOwner->Values()->CheckBoxes().FindByItem(item);
    if (!desc)
        return nullptr;
    auto *checkBox = new CRawModuleCheckBox(this, group, *desc);
    checkBox->setObjectName(QStringLiteral("raw_module_item_%1").arg(item));
    checkBox->setText(desc->strCaption);
    checkBox->SetMarkChanges(true);
    // This comes from the descriptor and stays: SetDefaultsFromData adjusts only sliders and spin
    // boxes.
    checkBox->SetDefaultState(desc->bDefault);
    checkBox->SetMarkColor(m_MarkColor);
    checkBox->setToolTip(GUI::ToolTipHtml(desc->strToolTip));
    m_CheckBoxes.append(checkBox);
    AddAvailableBoolValue(desc->eValue);
    AddAvailableItem(desc->iItem);
    return checkBox;
}

// The slider is connected only after CreateSlider has set its starting values, so those cannot
// reach OnControlUpdated and overwrite the block while the panel is being built.
CRawModuleControlBase *CRawModuleControls::AddSlider(const SRawModuleLayoutItem &item, int group)
{
    if (group < 0 || group >= eGRP_COUNT)
        return nullptr;
    CRawModuleSlider *slider = CreateSlider(item.iItem, group);
    if (!slider)
        return nullptr;
    m_pGroups[group]->AddControl(slider, slider->iControlId);
    // Once per finished change, not while the handle is dragged.
    connect(slider, &GUI::CSlider::SigControlFinished, this, &CRawModuleControls::OnControlUpdated);
    return slider;
}

CRawModuleControlBase *CRawModuleControls::AddSpinBox(const SRawModuleLayoutItem &item, int group)
{
    if (group < 0 || group >= eGRP_COUNT)
        return nullptr;
    CRawModuleSpinBox *spinBox = CreateSpinBox(item.iItem, group);
    if (!spinBox)
        return nullptr;
    m_pGroups[group]->AddControl(spinBox, spinBox->iControlId);
    connect(spinBox, &GUI::CSpinBoxExt::SigValueChanged, this, &CRawModuleControls::OnControlUpdated);
    return spinBox;
}

CRawModuleControlBase *CRawModuleControls::AddCheckBox(const SRawModuleLayoutItem &item, int group)
{
    if (group < 0 || group >= eGRP_COUNT)
        return nullptr;
    CRawModuleCheckBox *checkBox = CreateCheckBox(item.iItem, group);
    if (!checkBox)
        return nullptr;
    m_pGroups[group]->AddControl(checkBox, checkBox->iControlId);
    connect(checkBox, &GUI::CCheckBox::SigValueChanged, this, &CRawModuleControls::OnControlUpdated);
    return checkBox;
}

CRawModuleControlBase *CRawModuleControls::AddCustomControl(const SRawModuleLayoutItem &item, int group)
{
    if (group < 0 || group >= eGRP_COUNT)
        return nullptr;
    const SRawModuleCustomControlDesc desc(item.iItem, -1);
    CRawModuleCustomControl *control = nullptr;
    // Custom controls have no descriptor table; the item ids handled here are the complete list. A
    // new one needs a case here and a row in the layout.
    switch (item.iItem) {
    case 4: {
        auto *picker = new CRawModuleColorPicker(this, group, desc);
        // A pick goes in a circle: the picker's SigPickColor calls the panel's OnPickColor, which
        // switches the Escape shortcut and emits the panel's SigPickColor, and that reaches the
        // picker's OnPickColor again. The picker's slot must therefore not always answer with its
        // own signal, or the two would call each other without end.
        connect(picker, &CRawModuleColorPicker::SigControlUpdate, this, &CRawModuleControls::OnControlUpdated);
        connect(picker, &CRawModuleColorPicker::SigPickColor, this, &CRawModuleControls::OnPickColor);
        connect(this, &CRawModuleControls::SigSetColor, picker, &CRawModuleColorPicker::OnSetColor);
        connect(this, &CRawModuleControls::SigPickColor, picker, &CRawModuleColorPicker::OnPickColor);
        control = picker;
        break;
    }
    case 68: {
        auto *grid = new CRawModuleGridControl(this, group, desc);
        connect(grid, &CRawModuleGridControl::SigUpdate, this, &CRawModuleControls::OnUpdate);
        control = grid;
        break;
    }
    case 72: {
        auto *picker = new CRawModuleRotatePicker(this, group, desc);
        // Wired like the colour picker, with the same circle through OnPickRotate, plus SigUpdate
        // for requests that carry their own update flags.
        connect(picker, &CRawModuleRotatePicker::SigControlUpdate, this, &CRawModuleControls::OnControlUpdated);
        connect(picker, &CRawModuleRotatePicker::SigPickRotate, this, &CRawModuleControls::OnPickRotate);
        connect(picker, &CRawModuleRotatePicker::SigUpdate, this, &CRawModuleControls::OnUpdate);
        connect(this, &CRawModuleControls::SigSetRotate, picker, &CRawModuleRotatePicker::OnSetRotate);
        connect(this, &CRawModuleControls::SigPickRotate, picker, &CRawModuleRotatePicker::OnPickRotate);
        control = picker;
        break;
    }
    default:
        // Leaves before anything is registered, so an unknown item enters neither the control list
        // nor the available set.
        return nullptr;
    }
    control->setObjectName(QStringLiteral("raw_module_item_%1").arg(item.iItem));
    m_CustomControls.append(control);
    AddAvailableItem(item.iItem);
    m_pGroups[group]->AddControl(control, control->iControlId);
    return control;
}

CRawModuleControlBase *CRawModuleControls::AddHeadline(int group, const SRawModuleHeadlineDesc &desc)
{
    if (group < 0 || group >= eGRP_COUNT)
        return nullptr;
    auto *headline = new CRawModuleLayoutControlHeadline(this, group, desc);
    m_pGroups[group]->AddControl(headline, headline->iControlId);
    m_Headlines.append(headline);
    return headline;
}

// ---- Lookups ------------------------------------------------------------------------------

namespace
{

// Returns the first match in list order, or null. The lists hold different classes, but each
// element converts to the common base, so one template serves them all.
template <typename List, typename Match> CRawModuleControlBase *rawControlsFind(const List &list, Match match)
{
    for (auto *control : list)
        if (match(*control))
            return control;
    return nullptr;
}

} // namespace

// Searches the value controls first and the layout rows last. If several controls show the same
// item, only the first one found is returned, so code that must reach them all has to walk the
// lists itself.
CRawModuleControlBase *CRawModuleControls::FindControlByItem(int item) const
{
    // Generic because GetDesc() returns a different descriptor type for each kind of control; the
    // id in FindControlById sits in the common base and needs no such thing.
    const auto byItem = [item](const auto &control) { return control.GetDesc().iItem == item; };
    CRawModuleControlBase *found = rawControlsFind(m_Sliders, byItem);
    if (!found)
        found = rawControlsFind(m_SpinBoxes, byItem);
    if (!found)
        found = rawControlsFind(m_CheckBoxes, byItem);
    if (!found)
        found = rawControlsFind(m_CustomControls, byItem);
    if (!found)
        found = rawControlsFind(m_Seperators, byItem);
    if (!found)
        found = rawControlsFind(m_Headlines, byItem);
    return found;
}

// Ids come from one counter for the whole program run and do not restart at 0 for a new panel, so
// they can only be searched for, never used as an index.
CRawModuleControlBase *CRawModuleControls::FindControlById(int id) const
{
    const auto byId = [id](const CRawModuleControlBase &control) { return control.iControlId == id; };
    CRawModuleControlBase *found = rawControlsFind(m_Sliders, byId);
    if (!found)
        found = rawControlsFind(m_SpinBoxes, byId);
    if (!found)
        found = rawControlsFind(m_CheckBoxes, byId);
    if (!found)
        found = rawControlsFind(m_CustomControls, byId);
    if (!found)
        found = rawControlsFind(m_Seperators, byId);
    if (!found)
        found = rawControlsFind(m_Headlines, byId);
    return found;
}

CRawModuleGroup *CRawModuleControls::Group(int group) const
{
    return group >= 0 && group < eGRP_COUNT ? m_pGroups[group] : nullptr;
}

bool CRawModuleControls::IsGroupChanged(int group) const
{
    return group >= 0 && group < eGRP_COUNT && m_pGroups[group]->IsChanged();
}

// The grid counts as visible when it is switched on and its box is open to view. Its group has the
// id 8: with group 8 selected it is shown whatever its fold state, with group 3 selected it is
// not, and with no single group selected the fold state of the box decides.
bool CRawModuleControls::IsGridVisible() const
{
    auto *grid = dynamic_cast<CRawModuleGridControl *>(FindControlByItem(68));
    if (!grid || grid->iGroup < 0 || grid->iGroup >= eGRP_COUNT)
        return false;
    const bool shown = m_iSelectedGroup >= 0 && m_iSelectedGroup < eGRP_COUNT ? grid->iGroup == m_iSelectedGroup
                                                                              : m_pGroups[grid->iGroup]->IsExpanded();
    return grid->bGridEnabled && shown;
}

// ---- Content and activity -----------------------------------------------------------------

void CRawModuleControls::UpdateContent()
{
    // The Add functions only append, so the active sets are emptied first; otherwise items that
    // applied to an earlier image would stay active. The available sets are left as the build
    // filled them.
    g_vecActiveItems.clear();
    g_vecActiveFloatValues.clear();
    g_vecActiveBoolValues.clear();
    g_vecActiveGroups.clear();
    const int imageSide = rawControlsImageSide();
    const auto visit = [&](const auto &list) {
        for (const auto *control : list) {
            // A copy, so Activate() below works on it and not on the control's own descriptor.
            auto desc = control->GetDesc();
            if (!g_vecAvailableItems.contains(desc.iItem))
                continue;
            if (!rawControlsItemActive(desc.iMinImageSide, imageSide))
                continue;
            AddActiveItem(desc.iItem);
            // One active item is enough to make its group active; a group without any is hidden by
            // UpdateGroupVisibility.
            AddActiveGroup(control->iGroup);
            desc.Activate();
        }
    };
    // Separators and headlines are not visited, as their activity follows from their controls in
    // EnableControls.
    visit(m_Sliders);
    visit(m_SpinBoxes);
    visit(m_CheckBoxes);
    visit(m_CustomControls);
    CRawModuleContentManagement();
}

void CRawModuleControls::EnableControls()
{
    // Relies on the active sets, so UpdateContent must have run for the current image. The item
    // controls come first because the rows below read their flags.
    const auto activate = [](const auto &list) {
        for (auto *control : list)
            control->bActive = g_vecActiveItems.contains(control->GetDesc().iItem);
    };
    activate(m_Sliders);
    activate(m_SpinBoxes);
    activate(m_CheckBoxes);
    activate(m_CustomControls);

    const auto activateRows = [this](const auto &rows) {
        for (auto *row : rows) {
            // A row starts inactive and becomes active with the first active control it has
            // collected. A separator with two controls, one too demanding for the image, stays
            // active; one with no controls at all is inactive.
            row->bActive = false;
            for (int id : row->m_ControlIds) {
                const CRawModuleControlBase *control = FindControlById(id);
                if (control && control->bActive) {
                    row->bActive = true;
                    break;
                }
            }
        }
    };
    rawControlsLog(QStringLiteral("CRawModuleControls::EnableControls() -> Number of control seperators: %1")
                       .arg(m_Seperators.size()));
    activateRows(m_Seperators);
    rawControlsLog(QStringLiteral("CRawModuleControls::EnableControls() -> Number of control headlines: %1")
                       .arg(m_Headlines.size()));
    activateRows(m_Headlines);
    // These numbers include separators and headlines, because AddControl records their ids too.
    for (int group = 0; group < eGRP_COUNT; ++group)
        rawControlsLog(QStringLiteral("CRawModuleControls::ActivateControls-> Group: %1 - Number of items: %2")
                           .arg(group)
                           .arg(m_pGroups[group]->m_ControlIds.size()));
}

void CRawModuleControls::InitControls()
{
    m_bOpenModifiedGroups = false;
    // Makes the next effective UpdateControls call run UpdateGroupVisibility, even though no group
    // has been picked yet.
    m_bGroupSelectionChanged = true;
    m_bControlsChanged = false;
    // -1 stands for no single group, in which case all active groups are shown together.
    m_iSelectedGroup = -1;
    // Must precede EnableControls, which only looks up what this call puts into the active sets.
    UpdateContent();
    for (CRawModuleCustomControl *control : m_CustomControls)
        control->SetDefaults();
    EnableControls();
    for (CRawModuleGroup *box : m_pGroups)
        box->SetExpanded(false);
    std::fill(std::begin(m_iPresetState), std::end(m_iPresetState), -1);
}

// ---- Values between the controls and the block ----------------------------------------------

bool CRawModuleControls::StoreControlValue(int value, float t)
{
    SRawModuleData &data = m_pOwner->CurrentData();
    // Compared with a tolerance, so that a control which merely shows the stored value, give or
    // take float rounding, does not count as a change.
    if (Helper::FuzzyEqual(t, data.GetFloat(value)))
        return false;
    // The block keeps float values relative to the control's range, hence the limits 0 and 1.
    data.SetFloat(value, std::clamp(t, 0.0f, 1.0f));
    return true;
}

void CRawModuleControls::OnControlUpdated()
{
    // Does not ask which control sent the signal but compares every control with the block, so all
    // kinds can share this slot. The price is that a control not yet brought in line with the
    // block would be taken for a change.
    rawControlsLog(QStringLiteral("CRawModuleControls::OnControlUpdated"));
    // The first changed control of an item wins over another that still shows the old value.
    QVarLengthArray<int, 256> handled;
    bool changed = false;
    for (CRawModuleSlider *slider : m_Sliders) {
        const SRawModuleSliderDesc &desc = slider->GetDesc();
        // Say two controls show item 24 and the user moves the first. It is stored and 24 is
        // noted; without this test the second, still at the old position, would differ from the
        // block and write the old value back.
        if (handled.contains(desc.iItem))
            continue;
        if (StoreControlValue(desc.eValue, slider->GetRelativeValue())) {
            handled.append(desc.iItem);
            changed = true;
        }
    }
    for (CRawModuleSpinBox *spinBox : m_SpinBoxes) {
        const SRawModuleSpinBoxDesc &desc = spinBox->GetDesc();
        if (handled.contains(desc.iItem))
            continue;
        // The spin box's whole number is turned into the block's relative form before the
        // comparison.
        if (StoreControlValue(desc.eValue, desc.RelativeValue(spinBox->value()))) {
            handled.append(desc.iItem);
            changed = true;
        }
    }
    SRawModuleData &data = m_pOwner->CurrentData();
    for (CRawModuleCheckBox *checkBox : m_CheckBoxes) {
        const SRawModuleCheckBoxDesc &desc = checkBox->GetDesc();
        if (handled.contains(desc.iItem))
            continue;
        if (checkBox->IsChecked() != data.GetBool(desc.eValue)) {
            data.SetBool(desc.eValue, checkBox->IsChecked());
            handled.append(desc.iItem);
            changed = true;
        }
    }
    // Emitted once, after all three passes, so listeners see a complete block. When no control
    // differs from the block nothing is sent, which also ends the echo of a signal from a control
    // that has just been set to the block's value.
    if (changed) {
        m_bControlsChanged = true;
        emit SigUpdate(CRawModule::eUPDATE_IMAGE | CRawModule::eUPDATE_EXPOSURES | CRawModule::eUPDATE_CONTROLS);
    }
}

void CRawModuleControls::UpdateControls(bool bUpdateControls)
{
    // While the panel is hidden the controls are left alone, and the requests in
    // m_bGroupSelectionChanged and m_bOpenModifiedGroups stay pending until a call that passes
    // this test. Only m_bControlsChanged is cleared in either case.
    if (testAttribute(Qt::WA_WState_Visible) && bUpdateControls) {
        const SRawModuleData &data = m_pOwner->CurrentData();
        for (CRawModuleSlider *slider : m_Sliders)
            slider->SetRelativeValue(data.GetFloat(slider->GetDesc().eValue), true);
        for (CRawModuleSpinBox *spinBox : m_SpinBoxes) {
            const SRawModuleSpinBoxDesc &desc = spinBox->GetDesc();
            // Back from the block's relative value to the spin box's range iMin..iMax.
            spinBox->SetValue(Helper::Interpolate(desc.iMin, desc.iMax, data.GetFloat(desc.eValue)), true);
        }
        for (CRawModuleCheckBox *checkBox : m_CheckBoxes)
            checkBox->SetChecked(data.GetBool(checkBox->GetDesc().eValue), true);
        for (CRawModuleCustomControl *control : m_CustomControls)
            control->UpdateControl();
        if (m_bGroupSelectionChanged)
            UpdateGroupVisibility();
        // Needs the new values in the controls, and has to come before the next steps, since both
        // the unfolding of modified groups and the state of the defaults buttons read IsChanged().
        UpdateChangedMarks();
        if (m_bOpenModifiedGroups) {
            for (CRawModuleGroup *box : m_pGroups)
                box->SetExpanded(box->IsChanged());
            // A one-time request: without the reset each later update would fold and unfold the
            // boxes against the user's own choice.
            m_bOpenModifiedGroups = false;
        }
        UpdateDefaultButtons();
        UpdatePresetBoxes();
    }
    m_bControlsChanged = false;
}

void CRawModuleControls::UpdateGroupVisibility()
{
    // With group 3 selected, only box 3 is shown, without gaps and not foldable, and only if it is
    // active; selecting an inactive group leaves the panel empty. With -1 every active group is
    // shown with its gap and can be folded.
    const bool single = m_iSelectedGroup >= 0 && m_iSelectedGroup < eGRP_COUNT;
    for (int group = 0; group < eGRP_COUNT; ++group) {
        const bool active = g_vecActiveGroups.contains(group);
        if (single) {
            m_pGroupSpacers[group]->setVisible(false);
            m_pGroups[group]->setVisible(group == m_iSelectedGroup && active);
            m_pGroups[group]->SetCollapsible(false);
        } else {
            m_pGroupSpacers[group]->setVisible(active);
            m_pGroups[group]->setVisible(active);
            m_pGroups[group]->SetCollapsible(active);
        }
    }
    m_bGroupSelectionChanged = false;
}

void CRawModuleControls::UpdateChangedMarks()
{
    // All marks are cleared first, because the passes below only ever set them. One control away
    // from its reference marks the whole group. Custom controls are not asked, so they alone never
    // mark one.
    for (CRawModuleGroup *box : m_pGroups)
        box->SetChanged(false);
    const auto mark = [this](int group) {
        if (group >= 0 && group < eGRP_COUNT)
            m_pGroups[group]->SetChanged(true);
    };
    for (CRawModuleSlider *slider : m_Sliders)
        if (!slider->IsAtReference())
            mark(slider->iGroup);
    for (CRawModuleSpinBox *spinBox : m_SpinBoxes)
        if (!spinBox->IsAtReference())
            mark(spinBox->iGroup);
    for (CRawModuleCheckBox *checkBox : m_CheckBoxes)
        if (!checkBox->IsDefaultState())
            mark(checkBox->iGroup);
}

void CRawModuleControls::UpdateDefaultButtons()
{
    for (GUI::CPushButton *button : m_DefaultButtons) {
        const int group = button->GetId();
        if (group < 0 || group >= eGRP_COUNT)
            continue;
        // Qt hands the focus of a widget that gets disabled to the next one in the chain. Giving
        // it up first keeps it from jumping to a neighbouring control.
        button->clearFocus();
        button->setEnabled(m_pGroups[group]->IsChanged());
    }
}

void CRawModuleControls::SetDefaultsFromData()
{
    // Takes whatever the current block holds at this moment as the new defaults, for the sliders
    // and spin boxes of all groups, so the block has to be filled before the call.
    const SRawModuleData &data = m_pOwner->CurrentData();
    for (CRawModuleSlider *slider : m_Sliders)
        slider->SetDefaultValueRel(data.GetFloat(slider->GetDesc().eValue));
    for (CRawModuleSpinBox *spinBox : m_SpinBoxes) {
        const SRawModuleSpinBoxDesc &desc = spinBox->GetDesc();
        spinBox->SetDefaultValue(Helper::Interpolate(desc.iMin, desc.iMax, data.GetFloat(desc.eValue)));
    }
}

// ---- Groups -------------------------------------------------------------------------------

bool CRawModuleControls::SetGroupData(int iGroup, SRawModuleData &dst, const SRawModuleData &src, bool bSetDefaults)
{
    rawControlsLog(QStringLiteral("CRawModuleControls::SetGroupData -> Group: %1").arg(iGroup));
    if (iGroup < 0 || iGroup >= eGRP_COUNT)
        return false;
    bool copied = false;
    // Compares the whole blocks, not just the group's part. A true result therefore says that the
    // blocks differed somewhere, not that a value of this group did.
    if (!dst.IsEqual(src)) {
        // The values of a group are found through its controls. A value that no control of the
        // group shows is not copied, and the other groups keep theirs.
        for (CRawModuleSlider *slider : m_Sliders)
            if (slider->iGroup == iGroup)
                dst.SetFloat(slider->GetDesc().eValue, src.GetFloat(slider->GetDesc().eValue));
        for (CRawModuleSpinBox *spinBox : m_SpinBoxes)
            if (spinBox->iGroup == iGroup)
                dst.SetFloat(spinBox->GetDesc().eValue, src.GetFloat(spinBox->GetDesc().eValue));
        for (CRawModuleCheckBox *checkBox : m_CheckBoxes)
            if (checkBox->iGroup == iGroup)
                dst.SetBool(checkBox->GetDesc().eValue, src.GetBool(checkBox->GetDesc().eValue));
        rawControlsLog(
            QStringLiteral("CRawModuleControls::SetGroupData -> Group: %1 -> data have been changed").arg(iGroup));
        copied = true;
    }
    // Reads the owner's current block rather than dst; in the call from SetGroupDefaults the two
    // are the same. It runs even when nothing was copied.
    if (bSetDefaults)
        SetDefaultsFromData();
    return copied;
}

bool CRawModuleControls::SetGroupDefaults(int iGroup)
{
    rawControlsLog(QStringLiteral("CRawModuleControls::SetGroupDefaults -> Group: %1").arg(iGroup));
    return SetGroupData(iGroup, m_pOwner->CurrentData(), m_pOwner->DefaultData(), true);
}

void CRawModuleControls::OnGroupDefaults(int iGroup)
{
    rawControlsLog(QStringLiteral("CRawModuleControls::OnGroupDefaults -> Group: %1").arg(iGroup));
    if (iGroup < 0 || iGroup >= eGRP_COUNT)
        return;
    // Anything but a confirmation leaves the block untouched and sends no update.
    if (!GUI::SecurityQuery(this, tr("Bereich zurücksetzen"),
                            tr("Sollen die Einstellungen von diesem Bereich auf Standardwerte zurückgesetzt werden?"),
                            tr("Ja"), tr("Nein"), true, true))
        return;
    SetGroupDefaults(iGroup);
    // SetGroupDefaults changes only the block and the stored defaults and emits nothing. The
    // request sent here includes the controls, as they still show the old values.
    emit SigUpdate(CRawModule::eUPDATE_IMAGE | CRawModule::eUPDATE_EXPOSURES | CRawModule::eUPDATE_CONTROLS);
}

void CRawModuleControls::OnGroupSelected(int iSelectedGroup)
{
    // Any id outside the groups means a return to the view of all groups, where the next
    // UpdateControls opens the changed boxes and folds the others.
    if (iSelectedGroup < 0 || iSelectedGroup >= eGRP_COUNT)
        m_bOpenModifiedGroups = true;
    // Both members must be set before the signal, because a directly connected receiver may call
    // UpdateControls while the emit is still running.
    m_bGroupSelectionChanged = true;
    m_iSelectedGroup = iSelectedGroup;
    emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
}

void CRawModuleControls::OnCollapseGroup()
{
    // A fold can hide or show the grid's box: the preview is redrawn when what it last
    // drew no longer matches.
    const CRawModuleImage *image = m_pOwner ? m_pOwner->PreviewImage() : nullptr;
    // Without a preview image there is nothing to compare, which also covers folds that happen
    // before the image exists. Folding any other box normally leaves the grid's visibility as it
    // was and ends here.
    if (!image || image->IsGridDrawn() == IsGridVisible())
        return;
    rawControlsLog(QStringLiteral("CRawModuleControls::OnCollapseGroup -> Redraw grid."));
    // No flag is set, so neither a new calculation nor an update of the controls is asked for.
    emit SigUpdate(0);
}

// ---- Picking --------------------------------------------------------------------------------

void CRawModuleControls::OnUpdate(quint32 uiUpdateFlags)
{
    emit SigUpdate(uiUpdateFlags);
}

// Start and end of a colour pick both pass through here, whether they come from the picker or from
// Escape, so the shortcut and all listeners of SigPickColor stay in step.
void CRawModuleControls::OnPickColor(bool bState)
{
    m_pAbortShortcut->setEnabled(bState);
    emit SigPickColor(bState);
}

// Carries the picked colour from outside to the picker, which is connected to the panel's signal
// and need not be known to the sender.
void CRawModuleControls::OnSetColor(QColor Color)
{
    emit SigSetColor(Color);
}

// The counterpart of OnPickColor for the rotation pick; both switch the same shortcut.
void CRawModuleControls::OnPickRotate(bool bState)
{
    m_pAbortShortcut->setEnabled(bState);
    emit SigPickRotate(bState);
}

void CRawModuleControls::OnSetRotate(int iRotate)
{
    emit SigSetRotate(iRotate);
}

void CRawModuleControls::OnAbort()
{
    // Escape ends the pick the preview is in. Going through the panel's own slots also
    // switches the shortcut off again, so that Escape closes the window once more.
    const CRawModuleImage *image = m_pOwner ? m_pOwner->PreviewImage() : nullptr;
    if (!image)
        return;
    // In any other mode nothing happens. Passing false switches the shortcut off and tells the
    // picker and other listeners that the pick is over, without a colour or an angle being set.
    if (image->GetMode() == CRawModuleImage::eMODE_PICK_COLOR)
        OnPickColor(false);
    else if (image->GetMode() == CRawModuleImage::eMODE_PICK_ROTATE)
        OnPickRotate(false);
}
