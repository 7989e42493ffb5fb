// One colour layer in its list, driven as a user would: the header opens, activates and
// starts picks, the tool row inverts, copies, pastes and resets, the sliders move the
// source range and set the destination, and every change emits the module's update flags.

#include "color_list_fixture.h"

#include "foundation/GUI/check_box.h"
#include "foundation/GUI/sliders.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace color_layer_test
{

using qm_test::ColorListFixture;

// Each test adds layers through the list's add button, works their child widgets by object name,
// and then compares the layer's record, the widgets' enabled state and the flags collected in
// m_Flags. The fixture's SigUpdate handler stores each emission and calls UpdateControls, so the
// buttons already match the record when a test reads them. Writing through Data() emits nothing,
// so the controls follow such a write only at the next emission or an explicit UpdateControls.
// m_Flags grows through a whole test and is cleared before a step whose exact emissions matter.
class ColorModuleLayer : public ColorListFixture
{
protected:
    // Sets a slider as a finished user entry (its number field) would.
    void Enter(int layer, const char *slider, int value)
    {
        Child<GUI::CSlider>(layer, slider)->SetValue(value, false);
    }
};

TEST_F(ColorModuleLayer, HeaderOpensClosesActivatesAndEmitsItsFlags)
{
    AddLayers(1);
    ASSERT_EQ(m_pList->LayerCount(), 1);
    EXPECT_TRUE(Layer(0)->IsOpen()) << "a new layer opens";
    // Only the last emission is compared, so the number of emissions that adding a layer causes is
    // left open.
    EXPECT_EQ(m_Flags.back(), 51u);
    EXPECT_EQ(Child<QLabel>(0, "CM_Number")->text(), QStringLiteral("1."));
    // A new layer: nothing to reset, nothing to copy, nowhere to move.
    EXPECT_FALSE(Child<QPushButton>(0, "CM_Reset")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(0, "CM_DstHeadline")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(0, "CM_MoveUp")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(0, "CM_MoveDown")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(0, "CM_Invert")->isEnabled()) << "inactive";

    m_Flags.clear();
    Click(0, "CM_Open");
    EXPECT_FALSE(Layer(0)->IsOpen());
    EXPECT_FALSE(Child<QWidget>(0, "CM_Wheel")->isVisibleTo(Layer(0)));
    // This must add no entry: a third value in m_Flags would break the two-element comparison
    // below.
    Layer(0)->OnOpen(false); // the same state again: nothing
    Data(0).m_bShowModifiedMask = true;
    Click(0, "CM_Open");
    EXPECT_EQ(m_Flags, (std::vector<uint>{35u, 115u})) << "closing 35; opening with the mask shown 115";

    m_Flags.clear();
    ClickActive(0);
    EXPECT_TRUE(Data(0).m_bActive);
    EXPECT_TRUE(Child<QPushButton>(0, "CM_Invert")->isEnabled());
    Click(0, "CM_Invert");
    EXPECT_TRUE(Data(0).m_bInverted);
    Click(0, "CM_ShowMask");
    EXPECT_FALSE(Data(0).m_bShowModifiedMask);
    Click(0, "CM_ShowMask");
    EXPECT_TRUE(Data(0).m_bShowModifiedMask);
    Click(0, "CM_SaveMask");
    EXPECT_EQ(m_Module.maskSaves, 1);
    // Five clicks leave four entries, in click order: activating 99, inverting 115, hiding the
    // mask 4, showing it 64. Saving the mask goes to the owner, where maskSaves counts it, and
    // emits nothing.
    EXPECT_EQ(m_Flags, (std::vector<uint>{99u, 115u, 4u, 64u}));
    EXPECT_TRUE(Child<QPushButton>(0, "CM_Reset")->isEnabled()) << "inverted differs from a new record";
}

TEST_F(ColorModuleLayer, SourceSlidersMoveTheRangeAndKeepItsWidths)
{
    AddLayers(1);
    ClickActive(0);
    m_Flags.clear();
    // The hue slider counts degrees: 180 / 360 = 0.5, and the range keeps 0.05 on either side,
    // giving 0.45 to 0.55.
    Enter(0, "CM_SrcHue", 180);
    EXPECT_FLOAT_EQ(Data(0).m_fSrcHueMin, 0.45f);
    EXPECT_FLOAT_EQ(Data(0).m_fSrcHueMax, 0.55f);
    EXPECT_FLOAT_EQ(Data(0).m_fSrcHue, 0.5f);
    EXPECT_EQ(m_Flags, (std::vector<uint>{115u}));

    // Saturation range 0.2..0.6: the slider moves it whole inside 0.1..1.
    const struct {
        int slider;
        float lo, hi;
    } cases[] = {{100, 0.6f, 1.0f}, {10, 0.1f, 0.5f}, {50, 0.3f, 0.7f}};
    for (const auto &c : cases) {
        // Every case starts from the same range, since the case before has moved it. The last two
        // arguments are offsets from the saturation: 0.4 - 0.2 = 0.2 and 0.4 + 0.2 = 0.6.
        Data(0).SetSrcRange(0.5f, 0.4f, 1.0f, -0.05f, 0.05f, -0.2f, 0.2f);
        // The record was written directly, so no emission has refreshed the controls.
        m_pList->UpdateControls(0);
        // The width of 0.4 is kept by shifting, not by cutting. At 100 the range would be 0.8 to
        // 1.2 and moves down to 0.6 to 1.0; at 10 it would be -0.1 to 0.3 and moves up to 0.1 to
        // 0.5; at 50 it fits as 0.3 to 0.7.
        Enter(0, "CM_SrcSat", c.slider);
        EXPECT_NEAR(Data(0).m_fSrcSatMin, c.lo, 1e-6f) << c.slider;
        EXPECT_NEAR(Data(0).m_fSrcSatMax, c.hi, 1e-6f) << c.slider;
        EXPECT_FLOAT_EQ(Data(0).m_fSrcHueMin, 0.45f) << "the hue range stays";
    }
    Enter(0, "CM_SrcVal", 40);
    EXPECT_FLOAT_EQ(Data(0).m_fSrcVal, 0.4f);
    Enter(0, "CM_Softness", 20);
    EXPECT_FLOAT_EQ(Data(0).m_fSrcSoftness, 0.2f);
}

TEST_F(ColorModuleLayer, DestinationSlidersAndCopyFromTheSource)
{
    AddLayers(1);
    ClickActive(0);
    m_Flags.clear();
    Enter(0, "CM_DstHue", 90);
    EXPECT_NEAR(Data(0).m_fDstHue, 0.25f, 1e-6f);
    Enter(0, "CM_DstSat", 30);
    EXPECT_FLOAT_EQ(Data(0).m_fDstSat, 0.3f);
    Enter(0, "CM_DstVal", 70);
    EXPECT_FLOAT_EQ(Data(0).m_fDstVal, 0.7f);
    // The contrast sliders are signed: -100 stores 0.0 and 100 stores 1.0, whereas saturation and
    // value store plain percentages, 30 as 0.3.
    Enter(0, "CM_SatContrast", 100);
    EXPECT_FLOAT_EQ(Data(0).m_fDstSatContrast, 1.0f);
    Enter(0, "CM_ValContrast", -100);
    EXPECT_FLOAT_EQ(Data(0).m_fDstValContrast, 0.0f);
    // The round brackets matter: they build five entries of 99, one per slider entry, while braces
    // would build the two entries 5 and 99.
    EXPECT_EQ(m_Flags, (std::vector<uint>(5, 99u)));
    ASSERT_TRUE(Child<QPushButton>(0, "CM_DstHeadline")->isEnabled()) << "source and destination differ";

    // Declined: nothing. Accepted the first time: the destination becomes the source and
    // its reset values follow.
    EXPECT_EQ(Click(0, "CM_DstHeadline", QStringLiteral("Nein")),
              QStringList{QStringLiteral("Soll die Quell Farbe wirklich ins Ziel kopiert werden?")});
    EXPECT_FLOAT_EQ(Data(0).m_fDstVal, 0.7f);
    m_Flags.clear();
    Click(0, "CM_DstHeadline", QStringLiteral("Ja"));
    // These are the source values of a new layer, which this test never moves: hue 0, saturation
    // 0.9, value 1.
    EXPECT_FLOAT_EQ(Data(0).m_fDstHue, 0.0f);
    EXPECT_FLOAT_EQ(Data(0).m_fDstSat, 0.9f);
    EXPECT_FLOAT_EQ(Data(0).m_fDstVal, 1.0f);
    EXPECT_FLOAT_EQ(Data(0).m_fDstValReset, 1.0f);
    EXPECT_FALSE(Data(0).m_bDstFirstSet);
    EXPECT_EQ(m_Flags.front(), 35u);
    EXPECT_FALSE(Child<QPushButton>(0, "CM_DstHeadline")->isEnabled()) << "now equal";

    // Later copies make the colour before the copy the reset value.
    Enter(0, "CM_DstVal", 60);
    // The entry of 60 made the colours differ again, which enabled the headline button. With
    // m_bDstFirstSet now false, 0.6 goes to the reset value before 1.0 replaces it.
    Click(0, "CM_DstHeadline", QStringLiteral("Ja"));
    EXPECT_FLOAT_EQ(Data(0).m_fDstValReset, 0.6f);
    EXPECT_FLOAT_EQ(Data(0).m_fDstVal, 1.0f);
}

TEST_F(ColorModuleLayer, PasteCopiesTheWholeRecordAndResetOnlyTheColours)
{
    AddLayers(2);
    Layer(0)->Open();
    ClickActive(0);
    Data(0).SetSrcColor(QColor(0, 0, 255), QPointF(0.25, 0.75));
    Data(0).m_bSrcFirstSet = false;
    Data(0).m_bInverted = true;
    // A copy by value, so the comparisons below don't depend on what later happens to the first
    // layer.
    const SColorLayerData copied = Data(0);
    Click(0, "CM_Copy");
    EXPECT_TRUE(m_pList->IsClipboardFilled());

    Layer(1)->Open();
    EXPECT_TRUE(Child<QPushButton>(1, "CM_Paste")->isEnabled());
    Click(1, "CM_Paste", QStringLiteral("Nein"));
    EXPECT_FALSE(Data(1).ColorsEqual(copied)) << "declined";
    EXPECT_EQ(Click(1, "CM_Paste", QStringLiteral("Ja")),
              QStringList{QStringLiteral("Soll dieser Layer wirklich durch die kopierten Daten ersetzt werden?")});
    // ColorsEqual leaves out the active flag and the pick position: after the reset below it holds
    // against a new record although both are still set. That is why they are checked one by one
    // here.
    EXPECT_TRUE(Data(1).ColorsEqual(copied));
    EXPECT_TRUE(Data(1).m_bActive);
    EXPECT_FALSE(Data(1).m_bSrcFirstSet);
    EXPECT_EQ(Data(1).m_pntSrcImagePosRel, QPointF(0.25, 0.75));

    ASSERT_TRUE(Child<QPushButton>(1, "CM_Reset")->isEnabled());
    Click(1, "CM_Reset", QStringLiteral("Ja"));
    EXPECT_TRUE(Data(1).ColorsEqual(SColorLayerData()));
    EXPECT_TRUE(Data(1).m_bActive) << "flags and positions stay";
    EXPECT_EQ(Data(1).m_pntSrcImagePosRel, QPointF(0.25, 0.75));
    EXPECT_FALSE(Child<QPushButton>(1, "CM_Reset")->isEnabled());
}

TEST_F(ColorModuleLayer, PicksEndEachOtherAndKeepTheAbortShortcut)
{
    AddLayers(2);
    ClickActive(1);
    EXPECT_FALSE(Child<QPushButton>(0, "CM_PickDst")->isEnabled()) << "inactive: no destination pick";
    Click(0, "CM_PickSrc");
    EXPECT_TRUE(Layer(0)->IsPickingSrc());
    EXPECT_TRUE(m_Module.abortShortcut);
    EXPECT_FALSE(m_pList->isEnabled()) << "the list waits for the pick";

    // A pick on another layer ends the first; the shortcut must still abort the new one.
    Layer(1)->OnPickDstColor(true);
    // The slot was called directly because the disabled list also disables its buttons, so a click
    // would not start the second pick.
    EXPECT_FALSE(Layer(0)->IsPickingSrc());
    EXPECT_TRUE(Layer(1)->IsPickingDst());
    // The first pick has to end before the new one claims the shortcut; in the other order the
    // shortcut would be left off.
    EXPECT_TRUE(m_Module.abortShortcut);
    EXPECT_TRUE(m_Module.showColorWheel);

    m_pList->StopPicking();
    EXPECT_FALSE(m_Module.abortShortcut);
    EXPECT_FALSE(m_Module.showColorWheel);
    EXPECT_TRUE(m_pList->isEnabled());

    // Deactivating a layer ends its source pick.
    Layer(1)->OnPickSrcColor(true);
    m_Flags.clear();
    Layer(1)->OnLayerActive(false);
    EXPECT_FALSE(Layer(1)->IsPickingSrc());
    EXPECT_FALSE(m_Module.abortShortcut);
    // Both entries come from the single OnLayerActive(false) call, as the list was cleared after
    // the pick had started.
    EXPECT_EQ(m_Flags, (std::vector<uint>{99u, 99u}));
}

} // namespace color_layer_test
