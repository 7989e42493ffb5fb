/*
 * Builds a bar of exclusive icon buttons that choose which group of adjustments is shown. The
 * constructor creates buttons for the groups in g_vecAvailableGroups, and EnableSelectors later
 * shows or hides them by g_vecActiveGroups. A press travels from the button group through
 * OnSelection to SigGroupSelected, while ResetSelection sends that signal itself.
 * UpdateChangedMarks reads the state of the groups from the module's controls.
 */
#include "raw/raw_module_selector.h"

#include "raw/raw_module.h"
#include "raw/raw_module_content.h"
#include "raw/raw_module_controls.h"

#include "core/engine_state.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/tool_tips.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QIcon>

#include <cstdio>

namespace
{

// Left to right; the icon numbers do not follow the group ids.
const struct {
    // Serves as the button's id in the button group, as its m_iGroup and as the key for
    // availability; -1 stands for all groups.
    int group;
    const char *icon;
} kRawSelectorCategories[] = {
    {-1, "Raw_Cat00_All"},
    {eGRP_WHITEBALANCE, "Raw_Cat01_WhiteBalance"},
    {eGRP_DENOISE, "Raw_Cat02_DeNoise"},
    {eGRP_COLORBALANCE, "Raw_Cat03_ColorBalance"},
    {eGRP_EXPOSE, "Raw_Cat04_Luminance"},
    {eGRP_DETAIL, "Raw_Cat05_Detail"},
    {eGRP_COLORFILTER, "Raw_Cat11_Colorfilter"},
    {eGRP_COLOR, "Raw_Cat06_Color"},
    {eGRP_PALETTE, "Raw_Cat07_Palette"},
    {eGRP_DISTORTION, "Raw_Cat08_Verzeichnung"},
    {eGRP_FX, "Raw_Cat10_FX"},
    {eGRP_GENERAL, "Raw_Cat09_General"},
};

} // namespace

CRawModuleSelector::CRawModuleSelector(QWidget *parent) : GUI::CGlobalSectionFrame(parent)
{
    setFixedWidth(CRawModuleLowerControls::ColumnWidth(MP_UI_GetScreenWidth()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->addSpacing(2);

    auto *buttons = new QButtonGroup(this);
    buttons->setExclusive(true);
    // idPressed reacts to a user's press and not to setChecked, so a selection made by code does
    // not arrive in OnSelection.
    connect(buttons, &QButtonGroup::idPressed, this, &CRawModuleSelector::OnSelection);

    const QColor highlight = QColor(QRgb(MP_UI_GetMixColor()));
    const int side = GUI::ScaledSize(22, 1.0f);
    for (const auto &category : kRawSelectorCategories) {
        // A group missing here gets no button at all, so EnableSelectors cannot bring it back
        // later.
        if (category.group != -1 && !g_vecAvailableGroups.contains(category.group))
            continue;
        // Created without a parent; adding it to the layout installed on this widget makes the bar
        // its parent and owner.
        auto *button = new CRawModuleGroupButton();
        button->setObjectName(category.group < 0 ? QStringLiteral("raw_module_category_all")
                                                 : QStringLiteral("raw_module_category_%1").arg(category.group));
        button->setFixedSize(side, side);
        button->setIcon(QIcon::fromTheme(QLatin1String(category.icon)));
        button->setCheckable(true);
        button->SetHighlightColor(highlight);
        button->setToolTip(GUI::ToolTipHtml(category.group < 0
                                                ? tr("tooltip Raw Adjust Window Category Selector All")
                                                : tr("tooltip Raw Adjust Window Category Selector %1")
                                                      .arg(CRawModuleGroupData::GetGroupName(category.group))));
        button->m_iGroup = category.group;
        m_Buttons.append(button);
        // The all-groups button is registered with -1: the group then hands it an automatic
        // id, which is negative too.
        buttons->addButton(button, category.group);
        // The stretch goes to the white balance cell, whose button is right-aligned. Spare width
        // therefore opens between the all-groups button on the left and the others on the right.
        layout->addWidget(button, category.group == eGRP_WHITEBALANCE ? 1 : 0,
                          category.group < 0 ? Qt::AlignLeft : Qt::AlignRight);
    }
    layout->addSpacing(2);
}

// For the all-groups button the id is the automatic one, -2, while ResetSelection sends -1.
// Receivers must therefore test for a negative number and not for -1.
void CRawModuleSelector::OnSelection(int iGroup)
{
    emit SigGroupSelected(iGroup);
}

void CRawModuleSelector::EnableSelectors()
{
    for (CRawModuleGroupButton *button : std::as_const(m_Buttons)) {
        if (button->m_iGroup == -1 || g_vecActiveGroups.contains(button->m_iGroup)) {
            button->show();
            continue;
        }
        std::printf("CRawModuleSelector::EnableSelectors() -> Disable selector: %d\n", button->m_iGroup);
        std::fflush(stdout);
        // Hiding does not uncheck the button, so a hidden group can remain the selected one until
        // ResetSelection is called.
        button->hide();
    }
}

void CRawModuleSelector::ResetSelection()
{
    for (CRawModuleGroupButton *button : std::as_const(m_Buttons)) {
        if (button->m_iGroup != -1)
            continue;
        button->setChecked(true);
        // Sent by hand because setChecked triggers no idPressed; it goes out even when the button
        // was checked already.
        emit SigGroupSelected(-1);
        break;
    }
    EnableSelectors();
}

void CRawModuleSelector::UpdateChangedMarks()
{
    const CRawModuleControls *controls = g_pRawModule ? g_pRawModule->Controls() : nullptr;
    for (CRawModuleGroupButton *button : std::as_const(m_Buttons)) {
        // Without a module or its controls every mark is cleared. The range test keeps the -1 of
        // the all-groups button away from IsGroupChanged.
        const bool marked = controls && button->m_iGroup >= 0 && button->m_iGroup < eGRP_COUNT &&
                            controls->IsGroupChanged(button->m_iGroup);
        button->SetHighlighted(marked);
    }
}
