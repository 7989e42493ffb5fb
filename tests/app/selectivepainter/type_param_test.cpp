// The settings record of a mask slot's type page: what the defaults comparison looks at,
// and the full reset of an empty slot.

#include "selectivepainter/type_param.h"

#include <gtest/gtest.h>

#include <functional>

namespace type_param_test
{

// Each row changes one setting, or one related pair, on a copy of the defaults and states whether
// the comparison should notice it. The rows marked false are the fields that survive a plain
// reset.
TEST(SePaTypeParam, DiffersFromComparesWhatAResetRestores)
{
    const SSePa_TypeParam defaults(2, 4);
    EXPECT_EQ(defaults.iType, 2);
    EXPECT_EQ(defaults.iIndex, 4);
    EXPECT_TRUE(defaults.bConstructed);
    EXPECT_EQ(defaults.iTXT_TextureIdx, -1);

    const struct {
        const char *name;
        std::function<void(SSePa_TypeParam &)> edit;
        bool differs;
    } cases[] = {
        {"smart mode", [](SSePa_TypeParam &p) { p.bSTD_SmartMode = false; }, true},
        {"composite zoom", [](SSePa_TypeParam &p) { p.fCOM_ZoomRel = 0.9f; }, true},
        {"texture distortion", [](SSePa_TypeParam &p) { p.fTXT_DistortVRel = 0.1f; }, true},
        {"texture quality", [](SSePa_TypeParam &p) { p.iTXT_TextureQuality = 3; }, true},
        {"destination colour", [](SSePa_TypeParam &p) { p.ColCOLORIZE_DstColor = QColor(1, 2, 3); }, true},
        {"colorize contrast", [](SSePa_TypeParam &p) { p.fCOLORIZE_Contrast = 0.2f; }, true},
        {"image path", [](SSePa_TypeParam &p) { p.strCOM_ImagePath = QStringLiteral("a.png"); }, false},
        {"tiling and aspect", [](SSePa_TypeParam &p) { p.bCOM_Tiling = p.bCOM_AutoAspect = true; }, false},
        {"original size", [](SSePa_TypeParam &p) { p.iCOM_OriginalWidth = p.iCOM_OriginalHeight = 9; }, false},
        {"texture", [](SSePa_TypeParam &p) { p.iTXT_TextureIdx = 7; }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Same type and index as the defaults, so only the edit can cause a difference.
        SSePa_TypeParam edited(2, 4);
        c.edit(edited);
        // Asked in both directions, since the answer must not depend on which record is the edited
        // one.
        EXPECT_EQ(edited.DiffersFrom(defaults), c.differs);
        EXPECT_EQ(defaults.DiffersFrom(edited), c.differs);

        // The defaults button keeps the chosen picture; an emptied slot forgets it too.
        SSePa_TypeParam reset = edited;
        // For rows marked false this comparison held before the reset too; there it only shows
        // that Reset() adds no difference.
        reset.Reset();
        EXPECT_FALSE(reset.DiffersFrom(defaults));
        // The picture fields are checked one by one because DiffersFrom() ignores them: a texture
        // index left at 7 would still pass the comparison, and only the check for -1 would catch
        // it.
        reset.ResetAll();
        EXPECT_TRUE(reset.strCOM_ImagePath.isEmpty());
        EXPECT_FALSE(reset.bCOM_Tiling || reset.bCOM_AutoAspect);
        EXPECT_EQ(reset.iCOM_OriginalWidth + reset.iCOM_OriginalHeight, 0);
        EXPECT_EQ(reset.iTXT_TextureIdx, -1);
        EXPECT_FALSE(reset.DiffersFrom(defaults));
    }
}

} // namespace type_param_test
