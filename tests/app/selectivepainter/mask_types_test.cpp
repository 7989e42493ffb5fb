// The mask types and the sub-type lists of the mask panel: the type table, the default
// orders and names, moving and renaming, the reset, the lists in the painter's settings
// file (also hand-edited ones), and the small buffer operations of the panel's commands.

#include "selectivepainter/mask_types.h"

#include "foundation/Helper/image_buffers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <vector>

namespace mask_types_test
{

using Lists = CSePa_SubTypeLists;

// Lets an expected order be written as a literal and compared directly with what GetOrder returns.
QVector<unsigned int> Keys(std::initializer_list<unsigned> keys)
{
    return QVector<unsigned int>(keys.begin(), keys.end());
}

// Gives the keys 0 to count - 1, so Ascending(3) is 0, 1, 2. In a list with this order a key
// equals its position.
QVector<unsigned int> Ascending(unsigned count)
{
    QVector<unsigned int> keys;
    for (unsigned i = 0; i < count; ++i)
        keys.append(i);
    return keys;
}

// GoogleTest builds a new fixture object for each test, so each one gets its own temporary folder,
// which is deleted with the object. No settings file is carried over from one test to the next.
class SePaMaskTypes : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a usable folder.
    void SetUp() override { ASSERT_TRUE(m_Dir.isValid()); }

    QString Path(const char *name) const { return m_Dir.filePath(QLatin1String(name)); }
    // Writes the bytes as given, without QSettings, so that malformed lists reach the loader just
    // as typed. The file is closed on return, before a test opens it as settings. A failed open
    // ends only this helper; the calling test goes on.
    void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_Dir;
};

TEST_F(SePaMaskTypes, TypeTableNamesFlagsAndEditableTypes)
{
    // The flags do not follow the type number: type 1 has 0x04 while type 4 has 0x02, so a flag
    // cannot be had by shifting 1 by the type. The rows for -1 and 6 lie just outside the valid
    // range 0 to 5 and expect the fallback name and no flag.
    const struct {
        int type;
        const char *name;
        quint32 flag;
        bool editable;
    } cases[] = {
        {0, "Standard", 0x01, false},    {1, "Composite", 0x04, true},    {2, "Texture", 0x08, true},
        {3, "3D", 0x20, false},          {4, "Colorfilter", 0x02, false}, {5, "Colorize", 0x10, true},
        {-1, "___UNKNOWN___", 0, false}, {6, "___UNKNOWN___", 0, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Lists::GetTypeName(c.type), QLatin1String(c.name)) << c.type;
        EXPECT_EQ(Lists::GetTypeFlag(c.type), c.flag) << c.type;
        EXPECT_EQ(Lists::IsSubTypeEditable(c.type), c.editable) << c.type;
    }
}

TEST_F(SePaMaskTypes, DefaultOrdersAndNames)
{
    const Lists lists;
    // The standard order holds 12 keys and leaves out 7, 12 and 14. Key 14 still has a name below,
    // so a key can be named without having a row in the list.
    EXPECT_EQ(lists.GetOrder(0), Keys({0, 13, 2, 1, 5, 3, 4, 8, 9, 10, 11, 6}));
    EXPECT_EQ(lists.GetOrder(1), Ascending(8));
    EXPECT_EQ(lists.GetOrder(2), Ascending(16));
    EXPECT_EQ(lists.GetOrder(3), Keys({0}));
    EXPECT_EQ(lists.GetOrder(4), Ascending(8));
    EXPECT_EQ(lists.GetOrder(5), Ascending(8));
    // A type past the last one gives an empty list.
    EXPECT_TRUE(lists.GetOrder(6).isEmpty());

    // Every sub-type of a type has a name, indexed by key (no translator is installed).
    for (int type = 0; type < Lists::kTypeCount; ++type)
        EXPECT_EQ(unsigned(lists.GetNames(type).size()), CSePa_MaskDescription::sGetNumSubTypes(unsigned(type)))
            << type;
    // The last two rows ask for a key one past the eight composite names and for an unknown type;
    // both give an empty name.
    const struct {
        int type;
        unsigned key;
        const char *name;
    } names[] = {
        {0, 0, "mask_standard_originalblend"},
        // Each name says what its slot's effect does: slot 1 darkens, slot 2 brightens.
        {0, 1, "mask_standard_expose_neg"},
        {0, 2, "mask_standard_expose_pos"},
        {0, 13, "mask_standard_beauty"},
        {0, 14, "mask_standard_effectblend"},
        {1, 0, "mask_composite_1"},
        {1, 7, "mask_composite_8"},
        {2, 15, "mask_texture_16"},
        {3, 0, "mask_3d_depth_map"},
        {4, 3, "mask_colorfilter_yellow_green"},
        {5, 7, "mask_colorize_8"},
        {1, 8, ""},
        {6, 0, ""},
    };
    for (const auto &c : names)
        EXPECT_EQ(lists.GetSubTypeName(c.type, c.key), QLatin1String(c.name)) << c.type << "/" << c.key;
}

TEST_F(SePaMaskTypes, SubTypeAtPositionOrNone)
{
    const Lists lists;
    // Position and key differ once an order is not ascending: row 1 of the standard list is key
    // 13. Each list is also asked for the row just past its end, for example row 12 of the 12
    // standard rows.
    const struct {
        int type, position;
        unsigned key;
    } cases[] = {
        {0, 0, 0},
        {0, 1, 13},
        {0, 11, 6},
        {0, 12, Lists::kNoSubType},
        {0, -1, Lists::kNoSubType},
        {2, 15, 15},
        {2, 16, Lists::kNoSubType},
        {3, 0, 0},
        {3, 1, Lists::kNoSubType},
        {6, 0, Lists::kNoSubType},
        {-1, 0, Lists::kNoSubType},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lists.GetSubTypeAt(c.type, c.position), c.key) << c.type << "/" << c.position;
    // Key 0 is a real sub-type, so "none" needs a value that no list uses as a key.
    EXPECT_EQ(Lists::kNoSubType, 0xFFFFFFFFu);
}

TEST_F(SePaMaskTypes, MovesOnlyEditableTypesWithinTheirList)
{
    // Up and down swap an entry with its neighbour, while the moves to top and to end take it out
    // and close the gap: position 2 sent to the end of 0..7 gives 0, 1, 3, 4, 5, 6, 7, 2. A move
    // that would change nothing returns false.
    const struct {
        const char *what;
        int type, position;
        Lists::EMove move;
        bool moved;
        QVector<unsigned int> order;
    } cases[] = {
        {"up", 1, 3, Lists::eMoveUp, true, Keys({0, 1, 3, 2, 4, 5, 6, 7})},
        {"down", 1, 3, Lists::eMoveDown, true, Keys({0, 1, 2, 4, 3, 5, 6, 7})},
        {"to top", 5, 5, Lists::eMoveToTop, true, Keys({5, 0, 1, 2, 3, 4, 6, 7})},
        {"to end", 5, 2, Lists::eMoveToEnd, true, Keys({0, 1, 3, 4, 5, 6, 7, 2})},
        {"up from the first row", 1, 0, Lists::eMoveUp, false, Ascending(8)},
        {"to top from the first row", 1, 0, Lists::eMoveToTop, false, Ascending(8)},
        {"down from the last row", 1, 7, Lists::eMoveDown, false, Ascending(8)},
        {"to end from the last row", 5, 7, Lists::eMoveToEnd, false, Ascending(8)},
        {"position past the list", 1, 8, Lists::eMoveUp, false, Ascending(8)},
        {"negative position", 1, -1, Lists::eMoveDown, false, Ascending(8)},
        {"colour filter is fixed", 4, 3, Lists::eMoveUp, false, Ascending(8)},
    };
    for (const auto &c : cases) {
        // Each row starts from the default lists, so the moves do not add up.
        Lists lists;
        EXPECT_EQ(lists.MoveSubType(c.type, c.position, c.move), c.moved) << c.what;
        EXPECT_EQ(lists.GetOrder(c.type), c.order) << c.what;
    }
    Lists lists;
    const QVector<unsigned int> standard = lists.GetOrder(0);
    // Row 3 has a neighbour above it, so the refusal comes from the type and not from the
    // position.
    EXPECT_FALSE(lists.MoveSubType(0, 3, Lists::eMoveUp));
    EXPECT_FALSE(lists.MoveSubType(3, 0, Lists::eMoveDown));
    EXPECT_EQ(lists.GetOrder(0), standard);

    // Texture keys follow their entry: the selector row turns into the moved key.
    ASSERT_TRUE(lists.MoveSubType(2, 15, Lists::eMoveToTop));
    // The order now starts 15, 0, 1: the entry's key moved with it and was not renumbered.
    EXPECT_EQ(lists.GetSubTypeAt(2, 0), 15u);
    EXPECT_EQ(lists.GetSubTypeAt(2, 1), 0u);
}

TEST_F(SePaMaskTypes, RenamesEditableSubTypesWithAName)
{
    Lists lists;
    // The second argument is a key, not a position. Surrounding blanks are cut off before the name
    // is stored.
    EXPECT_TRUE(lists.RenameSubType(1, 2, QStringLiteral("  Sky  ")));
    EXPECT_EQ(lists.GetSubTypeName(1, 2), QStringLiteral("Sky"));

    // Each row breaks one rule: the name is empty once trimmed, the key is outside 0 to 15 for
    // textures, or the type is not editable or unknown.
    const struct {
        const char *what;
        int type;
        unsigned key;
        const char *name;
    } refused[] = {
        {"empty name", 1, 2, ""},       {"blank name", 5, 0, "   "}, {"key past the list", 2, 16, "Wood"},
        {"standard", 0, 1, "Brighter"}, {"3D", 3, 0, "Depth"},       {"unknown type", 6, 0, "Other"},
    };
    for (const auto &c : refused) {
        const QString before = lists.GetSubTypeName(c.type, c.key);
        EXPECT_FALSE(lists.RenameSubType(c.type, c.key, QLatin1String(c.name))) << c.what;
        EXPECT_EQ(lists.GetSubTypeName(c.type, c.key), before) << c.what;
    }
    // The empty name above was aimed at this same entry, so the earlier rename must have outlived
    // the refusal.
    EXPECT_EQ(lists.GetSubTypeName(1, 2), QStringLiteral("Sky"));
}

TEST_F(SePaMaskTypes, ResetRestoresTheEditableListsOnly)
{
    // MoveSubType refuses the standard type, so a changed standard order can only be brought in
    // through a settings file. The order written here is a rearrangement of the 12 default keys,
    // so loading has nothing to drop or add.
    const QString path = Path("reset.ini");
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("SubTypes/Order_Standard"),
                          QVariant::fromValue(Keys({6, 0, 13, 1, 2, 5, 3, 4, 8, 9, 10, 11})));
    }
    Lists lists;
    QSettings settings(path, QSettings::IniFormat);
    lists.LoadData(settings);
    // Each editable type gets a changed order, and two of them a changed name, so the reset has
    // something to undo in both kinds of list.
    ASSERT_TRUE(lists.MoveSubType(1, 0, Lists::eMoveToEnd));
    ASSERT_TRUE(lists.MoveSubType(2, 4, Lists::eMoveUp));
    ASSERT_TRUE(lists.MoveSubType(5, 7, Lists::eMoveToTop));
    ASSERT_TRUE(lists.RenameSubType(1, 0, QStringLiteral("Clouds")));
    ASSERT_TRUE(lists.RenameSubType(5, 3, QStringLiteral("Sepia")));

    // The capture must begin before the call, as ResetTypes prints its line while it runs.
    // Fetching the text also ends the capture.
    testing::internal::CaptureStdout();
    lists.ResetTypes();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CSePa_MaskControls::ResetTypes()\n");

    const Lists fresh;
    // Starts at 1 because type 0 is expected to differ from the defaults and is checked separately
    // below.
    for (int type = 1; type < Lists::kTypeCount; ++type) {
        EXPECT_EQ(lists.GetOrder(type), fresh.GetOrder(type)) << type;
        EXPECT_EQ(lists.GetNames(type), fresh.GetNames(type)) << type;
    }
    EXPECT_EQ(lists.GetSubTypeName(1, 0), QStringLiteral("mask_composite_1"));
    // The standard order is not the reset's to change.
    EXPECT_EQ(lists.GetOrder(0), Keys({6, 0, 13, 1, 2, 5, 3, 4, 8, 9, 10, 11}));
}

TEST_F(SePaMaskTypes, ListsSurviveASaveAndLoad)
{
    const QString path = Path("SelectivePainter.ini");
    Lists saved;
    ASSERT_TRUE(saved.MoveSubType(1, 6, Lists::eMoveToTop));
    ASSERT_TRUE(saved.MoveSubType(2, 0, Lists::eMoveToEnd));
    ASSERT_TRUE(saved.MoveSubType(5, 3, Lists::eMoveDown));
    // The comma is deliberate: it also separates list entries in the ini file, so the name must
    // come back as one entry and not as two.
    ASSERT_TRUE(saved.RenameSubType(1, 6, QStringLiteral("Sky, evening")));
    ASSERT_TRUE(saved.RenameSubType(2, 0, QStringLiteral("Wood")));
    ASSERT_TRUE(saved.RenameSubType(5, 4, QStringLiteral("Sepia")));
    {
        // The settings object's destructor writes pending changes out, hence the inner scope
        // before the file is opened again.
        QSettings settings(path, QSettings::IniFormat);
        saved.SaveData(settings);
    }

    QSettings check(path, QSettings::IniFormat);
    check.beginGroup(QStringLiteral("SubTypes"));
    // Five orders and three name lists make eight. The 3D type stores nothing, and names are
    // stored only for the editable types; the count rules out further keys.
    EXPECT_EQ(check.childKeys().size(), 8);
    for (const char *key : {"Order_Standard", "Order_Composite", "Order_Texture", "Order_Colorfilter", "Order_Colorize",
                            "Name_Composite", "Name_Texture", "Name_Colorize"})
        EXPECT_TRUE(check.contains(QLatin1String(key))) << key;
    // LoadData looks for the SubTypes group from the top level, so the group has to be closed
    // before the object is handed on.
    check.endGroup();

    Lists loaded;
    loaded.LoadData(check);
    for (int type = 0; type < Lists::kTypeCount; ++type) {
        EXPECT_EQ(loaded.GetOrder(type), saved.GetOrder(type)) << type;
        EXPECT_EQ(loaded.GetNames(type), saved.GetNames(type)) << type;
    }
    EXPECT_EQ(loaded.GetSubTypeAt(1, 0), 6u);
    EXPECT_EQ(loaded.GetSubTypeName(1, 6), QStringLiteral("Sky, evening"));
}

// A hand-edited file: every order comes back as a full list of the type's keys, every name
// list keeps a name for every key.
TEST_F(SePaMaskTypes, HandEditedListsComeBackSound)
{
    const QString path = Path("edited.ini");
    // In the composite order the second 7, the 99 and "abc" are dropped, leaving 7, 2; the missing
    // keys follow in default order. In the standard order 14 and 7 go because the default order
    // lacks them, leaving 6, 0. An order with no usable key falls back to the default.
    WriteFile(path, "[SubTypes]\n"
                    "Order_Composite=7, 7, 99, abc, 2\n"
                    "Order_Standard=14, 7, 6, 6, 0\n"
                    "Order_Texture=\n"
                    "Order_Colorfilter=something\n"
                    "Order_Colorize=3, 2, 1, 0, 7, 6, 5, 4, 4, 12\n"
                    "Name_Composite=Sky, , Ground\n"
                    "Name_Texture=Wood\n"
                    "Name_Colorize=a, b, c, d, e, f, g, h, i, j, k\n");
    Lists lists;
    QSettings settings(path, QSettings::IniFormat);
    lists.LoadData(settings);

    EXPECT_EQ(lists.GetOrder(1), Keys({7, 2, 0, 1, 3, 4, 5, 6}));
    // The filled-in keys run 13, 2, 1, 5 and so on, which shows that they follow the type's
    // default order and not ascending numbers.
    EXPECT_EQ(lists.GetOrder(0), Keys({6, 0, 13, 2, 1, 5, 3, 4, 8, 9, 10, 11}));
    EXPECT_EQ(lists.GetOrder(2), Ascending(16));
    EXPECT_EQ(lists.GetOrder(4), Ascending(8));
    EXPECT_EQ(lists.GetOrder(5), Keys({3, 2, 1, 0, 7, 6, 5, 4}));

    const Lists fresh;
    // The blank second entry leaves key 1 its default name but still takes up its place, so
    // "Ground" lands on key 2.
    QVector<QString> composite = fresh.GetNames(1);
    composite[0] = QStringLiteral("Sky");
    composite[2] = QStringLiteral("Ground");
    EXPECT_EQ(lists.GetNames(1), composite);
    QVector<QString> texture = fresh.GetNames(2);
    texture[0] = QStringLiteral("Wood");
    EXPECT_EQ(lists.GetNames(2), texture);
    // Eleven names were given for eight keys; the surplus i, j and k are ignored.
    EXPECT_EQ(lists.GetNames(5), QVector<QString>({"a", "b", "c", "d", "e", "f", "g", "h"}));

    // Every position of every type still turns into a key that has a name.
    for (int type = 0; type < Lists::kTypeCount; ++type)
        for (int position = 0; position < lists.GetOrder(type).size(); ++position)
            EXPECT_FALSE(lists.GetSubTypeName(type, lists.GetSubTypeAt(type, position)).isEmpty())
                << type << "/" << position;
}

TEST_F(SePaMaskTypes, MissingKeysKeepTheLists)
{
    const QString path = Path("empty.ini");
    // The order key stands in a foreign group and must not be picked up.
    WriteFile(path, "[Other]\nOrder_Composite=3\n");
    Lists lists;
    // Renaming before the load tells "keeps the current lists" apart from "goes back to the
    // defaults".
    ASSERT_TRUE(lists.RenameSubType(2, 1, QStringLiteral("Stone")));
    QSettings settings(path, QSettings::IniFormat);
    lists.LoadData(settings);
    const Lists fresh;
    EXPECT_EQ(lists.GetOrder(1), fresh.GetOrder(1));
    EXPECT_EQ(lists.GetSubTypeName(2, 1), QStringLiteral("Stone"));
    // Loading must leave no group open, or the caller's next lookups would be made inside it.
    EXPECT_TRUE(settings.group().isEmpty());
}

} // namespace mask_types_test
