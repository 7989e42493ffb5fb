/*
 * Turns slider moves, button clicks and keys into changes of the label's shapes. Both bars reach
 * the shapes through the painter's label and report back with two signals: SigUpdate when a redraw
 * is enough, SigUpdateGeometry when the shapes must also go to the picker. The label is always
 * changed first and the signal sent afterwards, because the painter reads the label when it
 * handles it. The bottom bar also holds the display mode and strength that the painter passes on.
 * Its keys are created blocked and stay so until SetShortcutsBlocked releases them.
 */
#include "tools/geometry_painter_controls.h"

#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/main_window_hooks.h"
#include "foundation/shortcut_manager.h"
#include "tools/geometry_label.h"
#include "tools/geometry_painter.h"
#include "tools/geometry_shapes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QShortcut>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Gives null when the painter, its label or a selection is lacking, so callers need a single
// check. The label case is real: the painter builds the top bar before its label.
CGeometry *gePaSelected(const CGeometryPainter *painter)
{
    CGeometryLabel *label = painter ? painter->Label() : nullptr;
    const int selected = label ? label->SelectedIndex() : -1;
    return selected >= 0 ? label->Geometry(selected) : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------
// CGePaTopControls

CGePaTopControls::CGePaTopControls(CGeometryPainter *painter) : GUI::CGlobalSectionFrame(painter), m_pPainter(painter)
{
    auto *layout = new QHBoxLayout(this);
    // The gap follows the painter's width but never drops below 20: a painter 1536 pixels wide
    // gives about 40, and below roughly 770 pixels the minimum applies.
    const int gap = std::max(Helper::Round(float(painter->width()) * 0.026f), 20);
    // Holds the address of each slider member, so the loop can build the three alike and still
    // store each one in its own field.
    const struct {
        GUI::CSlider **slider;
        const char *name;
        QString title, left, right, tooltip;
    } sliders[] = {
        {&m_pExponentSlider, "geometryExponentSlider", tr("Rundung"), tr("Raute"), tr("Rechteck"),
         tr("tooltip Geometry Window Exponent")},
        {&m_pSharpnessSlider, "geometrySharpnessSlider", tr("Schärfe"), tr("Weich"), tr("Scharf"),
         tr("tooltip Geometry Window Sharpness")},
        {&m_pIntensitySlider, "geometryIntensitySlider", tr("Stärke"), tr("Gering"), tr("Hoch"),
         tr("tooltip Geometry Window Intensity")},
    };
    // This spacer and its twin after the loop share the spare width equally, which keeps the
    // sliders centred.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bool first = true;
    for (const auto &entry : sliders) {
        if (!first)
            layout->addSpacing(gap);
        first = false;
        auto *slider = new GUI::CSlider(this, entry.title, entry.left, entry.right, QStringLiteral("%"), 0, 100, 0);
        slider->setObjectName(QLatin1String(entry.name));
        slider->setFixedWidth(GUI::ScaledSize(300, 1.0f));
        slider->SetGrooveGradient(QStringLiteral("stop:0 #3f3f3f, stop:1 #dfdfdf"));
        slider->SetDefaultValueRel(0.5f);
        slider->SetTracking(true);
        slider->setToolTip(GUI::ToolTipHtml(entry.tooltip));
        // The starting value is set before the signals are connected, so neither handler runs
        // during construction.
        slider->SetRelativeValue(0.5f, true);
        connect(slider, &GUI::CSlider::SigValueChanged, this, &CGePaTopControls::OnSliderControlUpdated);
        connect(slider, &GUI::CSlider::SigControlFinished, this, &CGePaTopControls::OnSliderControlFinished);
        layout->addWidget(slider);
        *entry.slider = slider;
    }
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void CGePaTopControls::UpdateControls()
{
    const bool selected = gePaSelected(m_pPainter) != nullptr;
    // Without a selection the sliders are disabled but keep their last positions, since
    // SyncSelection leaves them alone then.
    for (GUI::CSlider *slider : {m_pExponentSlider, m_pSharpnessSlider, m_pIntensitySlider})
        slider->SetEnabled(selected);
}

void CGePaTopControls::SyncSelection()
{
    const CGeometry *geometry = gePaSelected(m_pPainter);
    if (!geometry)
        return;
    // The true argument keeps the sliders silent, and that is essential. A signal after the first
    // line would run CopyToSelection while the other two sliders still show the previous shape's
    // values, and would write those into the newly selected shape.
    m_pExponentSlider->SetRelativeValue(geometry->Data().fExponent.Value(), true);
    m_pSharpnessSlider->SetRelativeValue(geometry->Data().fSharpness.Value(), true);
    m_pIntensitySlider->SetRelativeValue(geometry->Data().fIntensity.Value(), true);
}

// Writes all three sliders to the selected shape, whichever one moved. That is harmless only while
// the sliders match the shape, so SyncSelection has to run after the selection changes.
void CGePaTopControls::CopyToSelection()
{
    CGeometry *geometry = gePaSelected(m_pPainter);
    if (!geometry)
        return;
    // The sliders work in percent and the shape in fractions: 75 becomes 0.75.
    geometry->Data().fExponent.SetValue(float(m_pExponentSlider->GetValue()) / 100.0f);
    geometry->Data().fSharpness.SetValue(float(m_pSharpnessSlider->GetValue()) / 100.0f);
    geometry->Data().fIntensity.SetValue(float(m_pIntensitySlider->GetValue()) / 100.0f);
}

// Runs while a value is changing: the shape in the label follows and the preview is redrawn, but
// the picker is not written yet.
void CGePaTopControls::OnSliderControlUpdated()
{
    std::printf("CGePaTopControls::OnSliderControlUpdated()\n");
    std::fflush(stdout);
    CopyToSelection();
    emit SigUpdate();
}

// Runs when the adjustment ends. The values are copied once more, so the shape holds the final
// slider positions before the painter stores and announces it.
void CGePaTopControls::OnSliderControlFinished()
{
    std::printf("CGePaTopControls::OnSliderControlFinished()\n");
    std::fflush(stdout);
    CopyToSelection();
    emit SigUpdateGeometry();
}

// ---------------------------------------------------------------------------------------
// CGePaBottomControls

CGePaBottomControls::CGePaBottomControls(CGeometryPainter *painter)
    : GUI::CGlobalSectionFrame(painter), m_pPainter(painter)
{
    auto *layout = new QHBoxLayout(this);
    // Text buttons are two and a half times a scaled base of 76, which makes 190 pixels if scaling
    // leaves the base unchanged.
    const int textWidth = int(2.5f * float(GUI::ScaledSize(76, 1.0f)));
    const int buttonSize = GUI::ScaledSize(34, 1.0f);
    const auto textButton = [&](const char *name, const QString &text, const QString &tooltip) {
        auto *button = new GUI::CPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(textWidth, buttonSize);
        button->setToolTip(GUI::ToolTipHtml(tooltip));
        return button;
    };
    // Takes a finished button instead of creating one, so plain buttons and the display buttons
    // with a context menu get the same look.
    const auto iconButton = [&](GUI::CPushButton *button, const char *name, const char *icon, const QString &tooltip) {
        button->setObjectName(QLatin1String(name));
        button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        button->setToolTip(GUI::ToolTipHtml(tooltip));
        button->setFixedSize(buttonSize, buttonSize);
        return button;
    };

    layout->addSpacing(4);
    m_pResetButton = textButton("geometryResetButton", tr("Reset"), tr("tooltip Geometry Window Reset"));
    // Reset and finish are wired straight to the painter's slots; the other buttons go through
    // this bar's own slots.
    connect(m_pResetButton, &QPushButton::clicked, painter, &CGeometryPainter::OnReset);
    // Has the same stretch factor as the finish button at the other end, so the icon row between
    // them stays near the middle.
    layout->addWidget(m_pResetButton, 1, Qt::AlignLeft);

    auto *row = new QHBoxLayout();
    // Creates an icon button, stores it through the member's address, connects it to the given
    // slot and appends it to the row. The order of the calls below is therefore the order on
    // screen.
    const auto plain = [&](GUI::CPushButton **member, const char *name, const char *icon, const QString &tooltip,
                           void (CGePaBottomControls::*slot)()) {
        *member = iconButton(new GUI::CPushButton(this), name, icon, tooltip);
        connect(*member, &QPushButton::clicked, this, slot);
        row->addWidget(*member);
    };
    plain(&m_pAddPosButton, "geometryAddPosButton", "GeometryAddPositive", tr("tooltip Geometry Window Add Positive"),
          &CGePaBottomControls::OnAddPos);
    plain(&m_pAddNegButton, "geometryAddNegButton", "GeometryAddNegative", tr("tooltip Geometry Window Add Negative"),
          &CGePaBottomControls::OnAddNeg);
    row->addSpacing(10);
    plain(&m_pInvertButton, "geometryInvertButton", "GeometryInvert", tr("tooltip Geometry Window Invert Selected"),
          &CGePaBottomControls::OnInvertSelected);
    plain(&m_pDuplicateButton, "geometryDuplicateButton", "GeometryDuplicate",
          tr("tooltip Geometry Window Duplicate Selected"), &CGePaBottomControls::OnDuplicateSelected);
    plain(&m_pDeleteButton, "geometryDeleteButton", "GeometrySingleDelete",
          tr("tooltip Geometry Window Delete Selected"), &CGePaBottomControls::OnDeleteSelected);
    row->addSpacing(10);
    plain(&m_pInvertAllButton, "geometryInvertAllButton", "GeometryInvertAll", tr("tooltip Geometry Window Invert All"),
          &CGePaBottomControls::OnInvertAll);
    row->addSpacing(50);

    m_pDisplayGroup = new GUI::CButtonGroup(false, this);
    // The menuId is what OnContextmenu receives later: 0 opens the strength menu, and -1 makes the
    // button for no display ignore the request.
    const struct {
        const char *name, *icon;
        QString tooltip;
        int menuId;
    } displays[] = {
        {"geometryDisplayNoneButton", "GeometryShowNone", tr("tooltip Geometry Window Display Geometries None"), -1},
        {"geometryDisplaySingleButton", "GeometryShowSingle", tr("tooltip Geometry Window Display Geometries Single"),
         0},
        {"geometryDisplayAllButton", "GeometryShowAll", tr("tooltip Geometry Window Display Geometries All"), 0},
    };
    // The id serves as table row, group id and array index at once, and it equals the EDisplay
    // value: 0 none, 1 single, 2 all. Reordering the table would break the mapping in
    // OnDisplayGeometriesChanged and the pairing with the display keys.
    for (int id = 0; id < 3; ++id) {
        auto *button = new GUI::CContextMenuPushButton(this);
        iconButton(button, displays[id].name, displays[id].icon, displays[id].tooltip);
        button->setCheckable(true);
        button->SetId(displays[id].menuId);
        // The strength menu belongs to the checked single or all button.
        button->SetOnlyWhenChecked(true);
        connect(button, &GUI::CContextMenuPushButton::SigContextMenu, this, &CGePaBottomControls::OnContextmenu);
        m_pDisplayGroup->AddButton(button, id);
        m_apDisplayButtons[size_t(id)] = button;
        row->addWidget(button);
    }
    connect(m_pDisplayGroup, &GUI::CButtonGroup::SigButtonPressed, this,
            &CGePaBottomControls::OnDisplayGeometriesChanged);
    row->addSpacing(50);

    // The mode is stored with each entry because the buttons stand in the order next, previous,
    // while SelectOther's argument counts previous as 0 and next as 1.
    const struct {
        const char *name, *icon;
        QString tooltip;
        int mode;
    } selects[] = {
        {"geometrySelectNextButton", "GeometrySelectNext", tr("tooltip Geometry Window Select Next Geometry"), 1},
        {"geometrySelectPreviousButton", "GeometrySelectPrevious",
         tr("tooltip Geometry Window Select Previous Geometry"), 0},
    };
    for (size_t n = 0; n < 2; ++n) {
        auto *button = iconButton(new GUI::CPushButton(this), selects[n].name, selects[n].icon, selects[n].tooltip);
        // Copied into a local so the lambda owns its value; the table is gone once the constructor
        // returns.
        const int mode = selects[n].mode;
        connect(button, &QPushButton::clicked, this, [this, mode] { OnSelectOther(mode); });
        m_apSelectButtons[n] = button;
        row->addWidget(button);
    }
    layout->addLayout(row);

    m_pFinishButton = textButton("geometryFinishButton", tr("Beenden"), tr("tooltip Geometry Window Beenden"));
    if (g_MainWindowHooks)
        g_MainWindowHooks->SetGreenButtonStyle(m_pFinishButton);
    connect(m_pFinishButton, &QPushButton::clicked, painter, &CGeometryPainter::OnFinish);
    layout->addWidget(m_pFinishButton, 1, Qt::AlignRight);
    layout->addSpacing(4);

    // Needs the buttons to be in the group already, and agrees with the initial value of
    // m_iDisplayMode.
    m_pDisplayGroup->SetCheckedButton(eDISPLAY_NONE, true);
}

// Derives the enabled states from the label's current content. With all 32 slots used and one
// shape selected, both add buttons and duplicate are off, while reset, invert, delete and the
// select buttons are on.
void CGePaBottomControls::UpdateControls()
{
    const CGeometryLabel *label = m_pPainter->Label();
    const int used = label->UsedCount();
    const bool empty = label->HasEmptySlot();
    const bool selected = label->SelectedIndex() >= 0;
    m_pResetButton->setEnabled(used > 0);
    m_pInvertAllButton->setEnabled(used > 0);
    m_pAddPosButton->setEnabled(empty);
    m_pAddNegButton->setEnabled(empty);
    m_pInvertButton->setEnabled(selected);
    m_pDeleteButton->setEnabled(selected);
    // Duplicating needs a shape to copy and a free slot to put the copy in.
    m_pDuplicateButton->setEnabled(selected && empty);
    // With a single shape there is no other one to step to.
    for (GUI::CPushButton *button : m_apSelectButtons)
        button->setEnabled(used > 1);
    update();
}

void CGePaBottomControls::InitShortcuts(CShortcutManager *manager)
{
    // Creates a key on the painter, not on this bar, and blocks it at once, so it does nothing
    // until the mouse enters the window. The manager may return null, which the code below
    // tolerates.
    const auto make = [&](const char *action) {
        QShortcut *shortcut = manager->CreateShortcut(m_pPainter, QLatin1String(action), 0);
        if (shortcut)
            shortcut->blockSignals(true);
        return shortcut;
    };
    // A key clicks its button, so a disabled button keeps its key from acting.
    const auto clickOn = [this](QShortcut *shortcut, QPushButton *button) {
        // The button is the context object of the connection, so Qt drops the connection when the
        // button is destroyed.
        if (shortcut)
            connect(shortcut, &QShortcut::activated, button, [button] {
                if (button->isEnabled())
                    button->click();
            });
    };
    m_pDeleteShortcut = make("deleteSelected");
    clickOn(m_pDeleteShortcut, m_pDeleteButton);
    // The order previous, next is deliberate: the index n is passed on as the mode, so 0 selects
    // the previous shape and 1 the next. The button array is ordered the other way round.
    const char *selectActions[2] = {"selectPrevious", "selectNext"};
    for (int n = 0; n < 2; ++n) {
        m_apSelectShortcuts[size_t(n)] = make(selectActions[n]);
        if (m_apSelectShortcuts[size_t(n)])
            connect(m_apSelectShortcuts[size_t(n)], &QShortcut::activated, this, [this, n] { OnSelectOther(n); });
    }
    const char *displayActions[3] = {"displayNone", "displaySelected", "displayAll"};
    for (size_t n = 0; n < 3; ++n) {
        m_apDisplayShortcuts[n] = make(displayActions[n]);
        // Key and button share an index, so a display key takes the same path as a mouse click and
        // the checked button stays in step with the mode.
        clickOn(m_apDisplayShortcuts[n], m_apDisplayButtons[n]);
    }
    m_bShortcutsCreated = true;
}

void CGePaBottomControls::SetShortcutsBlocked(bool blocked)
{
    // Until InitShortcuts has run there is nothing to block or release.
    if (!m_bShortcutsCreated)
        return;
    // Must list every key made in InitShortcuts. They are all created blocked, so a key left out
    // here would never act.
    for (QShortcut *shortcut : {m_pDeleteShortcut, m_apSelectShortcuts[0], m_apSelectShortcuts[1],
                                m_apDisplayShortcuts[0], m_apDisplayShortcuts[1], m_apDisplayShortcuts[2]})
        if (shortcut)
            shortcut->blockSignals(blocked);
}

void CGePaBottomControls::ShowDisplayMenu(QPoint position)
{
    // Lives on the stack: exec returns when the menu closes, and the actions with their
    // connections go with it.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("geometryDisplayMenu"));
    const struct {
        QString text;
        float strength;
    } entries[] = {{tr("Darstellung stark"), 0.7f}, {tr("Darstellung normal"), 0.5f}, {tr("Darstellung schwach"), 0.3f}};
    for (const auto &entry : entries) {
        QAction *action = menu.addAction(entry.text);
        action->setCheckable(true);
        // The strengths lie 0.2 apart, so a tolerance of 0.1 checks exactly one entry without
        // comparing floats for equality. At 0.5 the differences are 0.2, 0 and 0.2, and the middle
        // entry is checked.
        action->setChecked(std::fabs(entry.strength - m_fDisplayStrength) < 0.1f);
        const float strength = entry.strength;
        connect(action, &QAction::triggered, this, [this, strength] {
            // Strength changes the preview and not the shapes, so SigUpdate is enough and the
            // picker stays untouched.
            m_fDisplayStrength = strength;
            emit SigUpdate();
        });
    }
    // The menu stands above the clicked point.
    menu.exec(QPoint(position.x(), position.y() - menu.sizeHint().height()));
}

void CGePaBottomControls::OnAddPos()
{
    // The argument chooses the kind of shape: true adds a positive one here, false a negative one
    // in OnAddNeg. UpdateControls disables both buttons when no slot is free.
    m_pPainter->Label()->AddGeometry(true);
    emit SigUpdateGeometry();
}

void CGePaBottomControls::OnAddNeg()
{
    m_pPainter->Label()->AddGeometry(false);
    emit SigUpdateGeometry();
}

void CGePaBottomControls::OnSelectOther(int iMode)
{
    // Selecting changes no shape values, so this asks for a redraw and leaves the picker alone. A
    // mode other than 0 means next.
    m_pPainter->Label()->SelectOther(iMode != 0);
    emit SigUpdate();
}

void CGePaBottomControls::OnInvertSelected()
{
    m_pPainter->Label()->InvertSelected();
    emit SigUpdateGeometry();
}

void CGePaBottomControls::OnDuplicateSelected()
{
    // The button is enabled only with a selection and a free slot, as set in UpdateControls.
    m_pPainter->Label()->DuplicateSelected();
    emit SigUpdateGeometry();
}

void CGePaBottomControls::OnDeleteSelected()
{
    // The label drops the shape before the signal goes out, so the painter stores the list without
    // it.
    m_pPainter->Label()->DeleteSelected();
    emit SigUpdateGeometry();
}

void CGePaBottomControls::OnInvertAll()
{
    // Needs no selection; its button depends on the number of used shapes being above zero.
    m_pPainter->Label()->InvertAll();
    emit SigUpdateGeometry();
}

void CGePaBottomControls::OnDisplayGeometriesChanged(int iButtonId)
{
    // An id other than 1 or 2 falls back to no display, so the mode stays within EDisplay.
    m_iDisplayMode = iButtonId == 1 ? eDISPLAY_SINGLE : iButtonId == 2 ? eDISPLAY_ALL : eDISPLAY_NONE;
    emit SigUpdate();
}

void CGePaBottomControls::OnContextmenu(int iId, QPoint rPos)
{
    // The id is the menuId given in the constructor, not the display mode: the single and all
    // buttons both send 0 and share one menu.
    if (iId == 0)
        ShowDisplayMenu(rPos);
}
