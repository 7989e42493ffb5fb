// The group layouts of the RAW module, and the content sets that say which items, values
// and groups apply to the image of the current series.

#include "raw_module_panel_fixture.h"

#include "raw/raw_module_content.h"

#include <QCoreApplication>

#include <algorithm>

namespace raw_module_content_test
{

using qm_test::RawModulePanel;

using RawModuleContent = RawModulePanel;

// Walks each layout row by row, tallies the three row kinds, then pins the order of two groups,
// reads and writes outside the layouts, the group names and the preset ids.
TEST_F(RawModuleContent, ElevenGroupLayoutsInDisplayOrder)
{
    const CRawModuleGroupData &data = *m_pModule->GroupData();
    // Rows per group, indexed by group id. They add up to 159, the same as the 25 headlines, 32
    // separators and 102 items expected below, so no row is of an unknown kind or counted twice.
    const int counts[eGRP_COUNT] = {5, 15, 17, 19, 17, 9, 22, 10, 25, 19, 1};
    int headlines = 0, seperators = 0, items = 0;
    for (int group = 0; group < eGRP_COUNT; ++group) {
        SCOPED_TRACE(group);
        // Stops the test on a wrong count, because the loops below index rows by the expected
        // number.
        ASSERT_EQ(data.GetLayoutCount(group), counts[group]);
        for (int j = 0; j < counts[group]; ++j) {
            const SRawModuleLayoutItem row = data.GetLayoutItem(group, j);
            headlines += row.iItem == eITEM_HEADLINE;
            seperators += row.iItem == eITEM_SEPERATOR;
            items += row.iItem >= 0 && row.iItem < eITEM_COUNT;
            // Both sides are booleans: a headline must have text and any other row must have none.
            EXPECT_EQ(row.strText.isEmpty(), row.iItem != eITEM_HEADLINE);
            // Only separators carry a height; on other rows it has to be negative, since 0 is a
            // valid separator height.
            EXPECT_EQ(row.iHeight >= 0, row.iItem == eITEM_SEPERATOR);
        }
        // Every group but the last opens with a line of height 0.
        const SRawModuleLayoutItem first = data.GetLayoutItem(group, 0);
        if (group == eGRP_GENERAL) {
            EXPECT_EQ(first.iItem, 97);
        } else {
            EXPECT_EQ(first.iItem, eITEM_SEPERATOR);
            EXPECT_EQ(first.iHeight, 0);
            EXPECT_TRUE(first.bLine);
        }
    }
    EXPECT_EQ(headlines, 25);
    EXPECT_EQ(seperators, 32);
    // Four fewer than the 106 available items: 1, 2, 3 and 71 are built by their pickers and have
    // no row.
    EXPECT_EQ(items, 102);

    // The display order is not the id order everywhere.
    const auto ids = [&](int group) {
        // Collects the item ids of a group in row order. Headline and separator ids are not below
        // eITEM_COUNT, so the comparison drops them.
        std::vector<int> found;
        for (int j = 0; j < data.GetLayoutCount(group); ++j)
            if (data.GetLayoutItem(group, j).iItem < eITEM_COUNT)
                found.push_back(data.GetLayoutItem(group, j).iItem);
        return found;
    };
    // Item 32 is displayed between 29 and 30.
    EXPECT_EQ(ids(eGRP_EXPOSE), (std::vector<int>{24, 25, 26, 27, 28, 29, 32, 30, 31, 33, 34, 35, 36}));
    // 70 comes before 69, and 71 is absent because the rotate picker 72 creates it.
    EXPECT_EQ(ids(eGRP_DISTORTION), (std::vector<int>{68, 70, 69, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83}));
    const SRawModuleLayoutItem headline = data.GetLayoutItem(eGRP_WHITEBALANCE, 1);
    EXPECT_EQ(headline.strText, QCoreApplication::translate("CRawModuleGroupData", "Chromatische Adaption"));
    // A separator can also be a plain gap: height 10 and no line.
    const SRawModuleLayoutItem space = data.GetLayoutItem(eGRP_WHITEBALANCE, 3);
    EXPECT_EQ(space.iHeight, 10);
    EXPECT_FALSE(space.bLine);

    // Outside the layouts: the empty row, and nothing is added.
    for (const auto &at : {std::pair{0, -1}, std::pair{0, 5}, std::pair{11, 0}, std::pair{-1, 0}}) {
        const SRawModuleLayoutItem row = data.GetLayoutItem(at.first, at.second);
        EXPECT_EQ(row.iItem, -1);
        EXPECT_EQ(row.iHeight, -1);
    }
    // eGRP_COUNT is one past the last group, so the row must be dropped instead of creating a
    // twelfth layout.
    m_pModule->GroupData()->AddItem(eGRP_COUNT, {5, -1, false, QString()});
    EXPECT_EQ(data.GetLayoutCount(eGRP_COUNT), 0);

    EXPECT_EQ(CRawModuleGroupData::GetGroupName(eGRP_GENERAL),
              QCoreApplication::translate("CRawModuleGroupData", "Allgemein"));
    EXPECT_EQ(CRawModuleGroupData::GetGroupName(11), QStringLiteral("___UNKNOWN___"));
    EXPECT_EQ(CRawModuleGroupData::GetGroupName(-1), QStringLiteral("___UNKNOWN___"));
    EXPECT_EQ(data.PresetIds().size(), 32);
    EXPECT_EQ(data.PresetIds().back(), 31);
    // The panel registered the presets of groups 0..9, the last one current.
    EXPECT_EQ(data.m_iCurrentPresetGroup, eGRP_FX);
}

// Sets up the host's series, runs InitControls and compares the active sets it leaves behind. The
// sets are globals, so each case has to refill them before they are read.
TEST_F(RawModuleContent, TheActiveItemsFollowTheSmallerSideOfTheImage)
{
    const std::vector<int> none;
    // The complete list for a side just under 500: nine items, so 106 - 9 = 97 stay active.
    const std::vector<int> below500 = {32, 37, 38, 39, 40, 45, 86, 87, 9};
    // For 6000 x 100 the side of 100 decides despite the large width, and 106 - 11 = 95 items
    // remain. In each case floats are items minus 5, so what drops out here are float values; both
    // bools stay active.
    const struct {
        const char *what;
        bool series;
        QSize size;
        int items, floats, groups;
        std::vector<int> inactive; // some of the items that must be inactive
    } cases[] = {
        {"no series", false, QSize(), 81, 76, 10, {5, 6, 7, 8, 9, 37, 45, 91}},
        {"image not allocated", true, QSize(-1, -1), 81, 76, 10, {5, 12, 85}},
        {"6000 x 100", true, QSize(6000, 100), 95, 90, 11, {8, 9, 32, 37, 38, 39, 40, 45, 84, 86, 87}},
        {"side 500", true, QSize(500, 900), 106, 101, 11, none},
        {"side 499", true, QSize(900, 499), 97, 92, 11, below500},
        {"side 40", true, QSize(40, 40), 87, 82, 10, {7, 10, 41, 88, 89}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_Host.hasSeries = c.series;
        m_Host.series = c.size;
        const std::string log = Quietly([&] { Panel()->InitControls(); });
        // The available set does not depend on the image; only the active sets shrink.
        EXPECT_EQ(g_vecAvailableItems.size(), 106);
        EXPECT_EQ(g_vecActiveItems.size(), c.items);
        EXPECT_EQ(g_vecActiveFloatValues.size(), c.floats);
        EXPECT_EQ(g_vecActiveBoolValues.size(), 2);
        EXPECT_EQ(g_vecActiveGroups.size(), c.groups);
        // When just ten groups are active, the one left out is eGRP_DETAIL.
        EXPECT_EQ(g_vecActiveGroups.contains(eGRP_DETAIL), c.groups == 11);
        for (int item : c.inactive)
            EXPECT_FALSE(g_vecActiveItems.contains(item)) << item;
        // The parts of the pickers stand in no layout and are always there.
        for (int item : {1, 2, 3, 71})
            EXPECT_TRUE(g_vecActiveItems.contains(item)) << item;
        if (!c.series) {
            const char *lines[] = {"Available items: 106/106",        "Active items: 81/106",
                                   "Available float-values: 101/101", "Active float-values: 76/101",
                                   "Available bool-values: 2/2",      "Active bool-values: 2/2",
                                   "Available groups: 11/11",         "Active groups: 10/11"};
            // The closing newline makes the search match the whole total, so a longer number
            // cannot pass.
            for (const char *line : lines)
                EXPECT_NE(log.find(std::string("CRawModuleContentManagement() -> ") + line + "\n"), std::string::npos)
                    << line;
        }
    }
}

// Adds ids that are already present and compares whole lists, which also proves that the order is
// unchanged.
TEST_F(RawModuleContent, ASetKeepsTheFirstInsertionOfAnId)
{
    const QList<int> before = g_vecAvailableItems;
    // Tries both ends: re-adding the first id must not move it to the back, and re-adding the last
    // must not double it.
    AddAvailableItem(before.front());
    AddAvailableItem(before.back());
    EXPECT_EQ(g_vecAvailableItems, before);
    Quietly([&] { Panel()->InitControls(); });
    const QList<int> groups = g_vecActiveGroups;
    AddActiveGroup(groups.front());
    EXPECT_EQ(g_vecActiveGroups, groups);
    // A new update starts from empty, so nothing accumulates.
    Quietly([&] { Panel()->InitControls(); });
    EXPECT_EQ(g_vecActiveGroups, groups);
}

} // namespace raw_module_content_test
