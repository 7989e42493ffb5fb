// Group names of the selective painter's parameter records and the opening of their groups.

#include "selectivepainter/param_base.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

namespace param_base_test
{

// Record types come in three runs of six kinds (standard, composite, texture, 3D, colorfilter,
// colorize): 1 to 6 give Type_, 7 to 12 PaintParam_, 13 to 18 Mask_, and 19 stands alone as
// Image_Composite. So 15 is the third kind of the third run, Mask_Texture. The index is padded to
// at least two digits, and -1 leaves the suffix off.
TEST(SePaParamBase, GroupNamesFollowTypeAndIndex)
{
    struct Case {
        int type;
        int index;
        const char *group;
    };
    const Case cases[] = {
        {1, 0, "Type_Standard_00"},
        {2, 5, "Type_Composite_05"},
        {6, 12, "Type_Colorize_12"},
        {7, 14, "PaintParam_Standard_14"},
        {9, 3, "PaintParam_Texture_03"},
        {10, -1, "PaintParam_3D"},
        {12, 7, "PaintParam_Colorize_07"},
        {13, 0, "Mask_Standard_00"},
        {15, 7, "Mask_Texture_07"},
        {17, 1, "Mask_Colorfilter_01"},
        {18, 123, "Mask_Colorize_123"},
        {19, -1, "Image_Composite"},
        {19, 7, "Image_Composite_07"},
        // No group for 0, above 19 or below 0.
        {0, 3, ""},
        {0, -1, ""},
        {20, 1, ""},
        {-4, 1, ""},
    };
    for (const Case &c : cases) {
        const SSePa_ParamBase record(c.type, c.index);
        EXPECT_EQ(record.GroupName(), QLatin1String(c.group)) << c.type << " / " << c.index;
    }
}

TEST(SePaParamBase, BeginGroupOpensOnlyGroupsThatExist)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The ini file is new and empty, yet the calls below succeed: a group counts as existing when
    // the record has a name for it, not when keys are stored under it.
    QSettings settings(dir.filePath(QStringLiteral("groups.ini")), QSettings::IniFormat);

    const SSePa_ParamBase mask(13, 4);
    ASSERT_TRUE(mask.BeginGroup(settings));
    EXPECT_EQ(settings.group(), QStringLiteral("Mask_Standard_04"));
    settings.endGroup();

    // Another type with the record's index: the way a mask reaches its type's group.
    ASSERT_TRUE(mask.BeginGroup(settings, 1));
    EXPECT_EQ(settings.group(), QStringLiteral("Type_Standard_04"));
    settings.endGroup();

    for (const SSePa_ParamBase &none : {SSePa_ParamBase(0, 4), SSePa_ParamBase(21, 4)}) {
        EXPECT_FALSE(none.BeginGroup(settings));
        EXPECT_TRUE(settings.group().isEmpty());
    }
    // The type passed in decides, not the record's own valid 13. After a refusal no group is open,
    // so no endGroup() is owed.
    EXPECT_FALSE(mask.BeginGroup(settings, 20));
    EXPECT_TRUE(settings.group().isEmpty());
}

} // namespace param_base_test
