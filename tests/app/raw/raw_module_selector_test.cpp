// The category selector of the RAW module: one button for all groups and one per available
// group, the inactive categories hidden, the changed ones bordered.

#include "raw_module_panel_fixture.h"

#include "raw/raw_module_content.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QSignalSpy>

namespace raw_module_selector_test
{

using qm_test::RawModulePanel;

using RawModuleSelector = RawModulePanel;

// A button's position in the list is its group id plus one, because the all-groups button with id
// -1 comes first. The other tests here index the list on that basis.
TEST_F(RawModuleSelector, OneButtonPerAvailableGroupRightOfTheAllButton)
{
    const QList<CRawModuleGroupButton *> &buttons = m_pModule->Selector()->Buttons();
    ASSERT_EQ(buttons.size(), 12);
    EXPECT_EQ(m_pModule->Selector()->width(), 430);
    // Twelve buttons stand for ids -1 to 10, so position 0 must hold -1 and position 11 must hold
    // 10.
    for (int i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->m_iGroup, i - 1);
    EXPECT_EQ(buttons[6]->icon().name(), QIcon::fromTheme(QStringLiteral("Raw_Cat11_Colorfilter")).name());
    EXPECT_TRUE(buttons[1]->toolTip().contains(QCoreApplication::translate("CRawModuleGroupData", "Weißabgleich")));
    auto *layout = static_cast<QBoxLayout *>(m_pModule->Selector()->layout());
    EXPECT_EQ(layout->stretch(2), 1); // after the opening space and the all-groups button

    // A group that is not available gets no button; the others keep their order, and
    // without the white balance no button takes the stretch.
    const QList<int> available = g_vecAvailableGroups;
    // The selector takes its groups from this global list, so the list has to be shortened before
    // the selector is constructed.
    g_vecAvailableGroups.removeAll(eGRP_WHITEBALANCE);
    g_vecAvailableGroups.removeAll(eGRP_FX);
    CRawModuleSelector reduced(nullptr);
    // Put back before any check runs, so a failure below cannot leave the shortened list to later
    // tests.
    g_vecAvailableGroups = available;
    std::vector<int> groups;
    for (const CRawModuleGroupButton *button : reduced.Buttons())
        groups.push_back(button->m_iGroup);
    // Ids are not renumbered when groups are missing. With 0 and 9 gone, group 10 sits at position
    // 9, and the rule of id plus one no longer holds.
    EXPECT_EQ(groups, (std::vector<int>{-1, 1, 2, 3, 4, 5, 6, 7, 8, 10}));
    auto *reducedLayout = static_cast<QBoxLayout *>(reduced.layout());
    for (int i = 0; i < reducedLayout->count(); ++i)
        EXPECT_EQ(reducedLayout->stretch(i), 0) << i;
}

TEST_F(RawModuleSelector, PressesAndResetsAnnounceTheCategory)
{
    Open();
    CRawModuleSelector *selector = m_pModule->Selector();
    // The spy is created after Open(), so signals sent while opening are not counted.
    QSignalSpy selected(selector, &CRawModuleSelector::SigGroupSelected);
    selector->ResetSelection();
    ASSERT_EQ(selected.size(), 1);
    // takeFirst() also empties the spy, which lets the count of three below stand for the clicks
    // alone.
    EXPECT_EQ(selected.takeFirst().at(0).toInt(), -1);
    EXPECT_TRUE(selector->Buttons().front()->isChecked());

    // Position 7 is group 6, which the first announced id below confirms to be the colour group.
    QPushButton *color = selector->Buttons()[7];
    Quietly([&] {
        QTest::mouseClick(color, Qt::LeftButton);
        QTest::mouseClick(color, Qt::LeftButton); // already checked: announced again
        QTest::mouseClick(selector->Buttons().front(), Qt::LeftButton);
    });
    ASSERT_EQ(selected.size(), 3);
    EXPECT_EQ(selected[0].at(0).toInt(), eGRP_COLOR);
    EXPECT_EQ(selected[1].at(0).toInt(), eGRP_COLOR);
    EXPECT_LT(selected[2].at(0).toInt(), 0);
    EXPECT_TRUE(selector->Buttons().front()->isChecked());
    EXPECT_FALSE(color->isChecked());
}

TEST_F(RawModuleSelector, InactiveCategoriesAreHiddenUntilTheyApplyAgain)
{
    CRawModuleGroupButton *detail = m_pModule->Selector()->Buttons()[1 + eGRP_DETAIL];
    // The image size must be set before Open(), which decides from it which categories apply.
    m_Host.series = QSize(64, 48);
    const std::string log = Open();
    EXPECT_FALSE(detail->isVisibleTo(m_pModule));
    // The log line speaks of disabling, but the button is hidden and stays enabled.
    EXPECT_TRUE(detail->isEnabled());
    EXPECT_NE(log.find("CRawModuleSelector::EnableSelectors() -> Disable selector: 4\n"), std::string::npos);
    EXPECT_TRUE(m_pModule->Selector()->Buttons().front()->isVisibleTo(m_pModule));

    m_Host.series = QSize(800, 600);
    Open();
    EXPECT_TRUE(detail->isVisibleTo(m_pModule));
}

TEST_F(RawModuleSelector, AChangedCategoryKeepsItsBorderWhileHidden)
{
    m_Host.series = QSize(800, 600);
    Open();
    CRawModuleGroupButton *detail = m_pModule->Selector()->Buttons()[1 + eGRP_DETAIL];
    // Item 37 runs from -100 to 300 with its default at 0, so the maximum is certain to be a
    // changed value.
    auto *clarity = Item<CRawModuleSlider>(37);
    Quietly([&] { clarity->SetValue(clarity->Maximum(), false); });
    EXPECT_FALSE(detail->styleSheet().isEmpty());
    // A small image: the category goes, its mark stays.
    m_Host.series = QSize(64, 48);
    Open();
    EXPECT_FALSE(detail->isVisibleTo(m_pModule));
    EXPECT_TRUE(detail->styleSheet().contains(QStringLiteral("border: 2px solid")));
    // The loop includes the all-groups button, which must not take on the border of a changed
    // category either.
    for (const CRawModuleGroupButton *button : m_pModule->Selector()->Buttons()) {
        if (button->m_iGroup != eGRP_DETAIL) {
            EXPECT_TRUE(button->styleSheet().isEmpty()) << button->m_iGroup;
        }
    }
}

} // namespace raw_module_selector_test
