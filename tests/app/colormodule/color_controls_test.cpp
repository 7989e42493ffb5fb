// The colour module's layer list: adding up to ten layers, removing with a question and
// renumbering, moving, the colours picked in the zoom view, and the shortcut slots that
// act on the open layer.

#include "color_list_fixture.h"

#include "foundation/GUI/check_box.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace color_controls_test
{

using qm_test::ColorListFixture;

// Drives a list of colour layers through its buttons, slots and shortcut handlers, then checks the
// outcome in the layers' records, in the layer objects and in the flags the list emits. Each test
// starts from an empty list and builds its own layers. m_Flags gathers emissions until it is
// cleared, so clearing comes before an action whose flags are compared from the front or in full.
// For a pick, a layer is armed first; the list then receives the colour and hands it to that
// layer, which ends the pick.
class ColorModuleLayerList : public ColorListFixture
{
};

TEST_F(ColorModuleLayerList, AddsUpToTenRemovesWithAQuestionAndRenumbers)
{
    EXPECT_FALSE(m_pList->SaveButton()->isEnabled()) << "nothing to save";
    AddLayers(11);
    EXPECT_EQ(m_pList->LayerCount(), 10);
    EXPECT_FALSE(m_pList->AddButton()->isEnabled());
    EXPECT_TRUE(m_pList->SaveButton()->isEnabled());
    EXPECT_FALSE(m_pList->AddLayer());
    EXPECT_EQ(m_pList->OpenLayerIndex(), 9) << "the last added is open, the others closed";
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(Layer(i)->IsOpen()) << i;

    // Removing index 3 repeatedly lets the layers behind it move up, so seven calls take the list
    // from ten to three and leave the first three in place.
    while (m_pList->LayerCount() > 3)
        m_pList->RemoveLayer(3);
    // The pointer is kept so that the check after the removal can tell a renumbered layer from a
    // newly made one.
    ColorModule::CColorLayer *last = Layer(2);
    Data(1).m_bInverted = true;
    EXPECT_EQ(Click(1, "CM_Remove", QStringLiteral("Nein")),
              QStringList{QStringLiteral("Soll dieser Layer wirklich gelöscht werden?")});
    EXPECT_EQ(m_pList->LayerCount(), 3);
    m_Flags.clear();
    Click(1, "CM_Remove", QStringLiteral("Ja"));
    ASSERT_EQ(m_pList->LayerCount(), 2);
    EXPECT_EQ(Layer(1), last);
    EXPECT_EQ(last->Index(), 1);
    // Group names count from 0 and the visible number from 1: the layer moved from index 2 to 1,
    // so it is Layer1 and shows "2.".
    EXPECT_EQ(last->GetGroupName(), QStringLiteral("Layer1"));
    EXPECT_EQ(Child<QLabel>(1, "CM_Number")->text(), QStringLiteral("2."));
    EXPECT_EQ(m_Flags.front(), 35u);
    EXPECT_FALSE(m_pList->RemoveLayer(2));
    EXPECT_FALSE(m_pList->RemoveLayer(-1));
}

TEST_F(ColorModuleLayerList, MovesSwapNeighboursAndStopAtTheEnds)
{
    AddLayers(3);
    ColorModule::CColorLayer *first = Layer(0), *second = Layer(1), *third = Layer(2);
    EXPECT_FALSE(Child<QPushButton>(0, "CM_MoveUp")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(0, "CM_MoveDown")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(2, "CM_MoveDown")->isEnabled());

    m_Flags.clear();
    // Called directly because a disabled button takes no clicks; the slots must stop at the ends
    // by themselves.
    first->OnMoveUp();
    third->OnMoveDown();
    EXPECT_TRUE(m_Flags.empty()) << "nothing moved, nothing emitted";

    // Turns first, second, third into second, first, third; the later move up from index 2 gives
    // second, third, first.
    Click(0, "CM_MoveDown");
    EXPECT_EQ(Layer(0), second);
    EXPECT_EQ(Layer(1), first);
    EXPECT_EQ(first->Index(), 1);
    EXPECT_EQ(m_Flags.front(), 35u);
    Click(2, "CM_MoveUp");
    EXPECT_EQ(Layer(1), third);
    EXPECT_EQ(Layer(2), first);
    EXPECT_TRUE(Child<QPushButton>(0, "CM_MoveDown")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(2, "CM_MoveDown")->isEnabled());
}

TEST_F(ColorModuleLayerList, PickedColoursReachThePickingLayer)
{
    AddLayers(2);
    Layer(1)->OnPickSrcColor(true);
    // Saturation 0.05 with 0.2 to either side would span -0.15 to 0.25, but the lower end is held
    // at 0.1.
    m_pList->OnSetSrcColor(QColor::fromHsvF(0.5f, 0.05f, 0.8f), QPointF(0.5, 0.25));
    const SColorLayerData &d = Data(1);
    EXPECT_TRUE(d.m_bActive) << "the first pick activates";
    EXPECT_FALSE(d.m_bSrcFirstSet);
    EXPECT_FALSE(d.m_bDstFirstSet);
    EXPECT_NEAR(d.m_fSrcSatMin, 0.1f, 1e-6f);
    EXPECT_NEAR(d.m_fSrcSatMax, 0.25f, 1e-3f);
    EXPECT_FLOAT_EQ(d.m_fSrcHueReset, d.m_fSrcHue);
    EXPECT_FLOAT_EQ(d.m_fDstHue, d.m_fSrcHue) << "the first pick sets the destination too";
    EXPECT_FLOAT_EQ(d.m_fDstVal, d.m_fSrcVal);
    EXPECT_EQ(d.m_pntSrcImagePosRel, QPointF(0.5, 0.25));
    EXPECT_FALSE(Layer(1)->IsPickingSrc());
    EXPECT_TRUE(Data(0).ColorsEqual(SColorLayerData())) << "the other layer untouched";
    EXPECT_EQ(m_Flags.back(), 115u);

    // A second pick keeps the destination and makes the first colour the reset value.
    const float firstHue = d.m_fSrcHue, dstHue = d.m_fDstHue;
    Layer(1)->OnPickSrcColor(true);
    m_pList->OnSetSrcColor(QColor::fromHsvF(0.25f, 1.0f, 1.0f), QPointF(0.1, 0.1));
    EXPECT_NEAR(d.m_fSrcHue, 0.25f, 1e-3f);
    // The reset value trails by one pick: it takes the hue that was current before this pick, not
    // the new 0.25.
    EXPECT_FLOAT_EQ(d.m_fSrcHueReset, firstHue);
    EXPECT_FLOAT_EQ(d.m_fDstHue, dstHue);

    // The destination pick: a grey colour keeps the destination value.
    Layer(1)->OnPickDstColor(true);
    m_pList->OnSetDstColor(QColor(128, 128, 128), QPointF(0.9, 0.9));
    EXPECT_FLOAT_EQ(d.m_fDstHue, 0.0f);
    EXPECT_FLOAT_EQ(d.m_fDstSat, 0.0f);
    EXPECT_FLOAT_EQ(d.m_fDstVal, d.m_fDstValReset) << "the value is not picked";
    EXPECT_FLOAT_EQ(d.m_fDstHueReset, dstHue);
    EXPECT_FALSE(m_Module.showColorWheel);

    // A colour nobody picks changes nothing.
    const SColorLayerData before = d;
    // Both earlier picks have ended by now, so no layer is armed to receive this green.
    m_pList->OnSetSrcColor(QColor(0, 255, 0), QPointF(0.0, 0.0));
    EXPECT_TRUE(d.ColorsEqual(before));
}

TEST_F(ColorModuleLayerList, ShortcutsActOnTheOpenLayer)
{
    // With no layer open only the new-layer and open shortcuts do anything.
    m_pList->OnSCNewLayer();
    ASSERT_EQ(m_pList->LayerCount(), 1);
    // The new layer is already open, so the open shortcut acts as a toggle and closes it.
    m_pList->OnSCOpenLayer(0);
    ASSERT_EQ(m_pList->OpenLayerIndex(), -1);
    m_Flags.clear();
    m_pList->OnSCPickSourceColor();
    m_pList->OnSCInvertSelection();
    m_pList->OnSCCopy();
    m_pList->OnSCShowMask();
    m_pList->OnSCMoveLayerDown();
    m_pList->OnSCDeleteLayer();
    EXPECT_TRUE(m_Flags.empty());
    EXPECT_FALSE(m_pList->IsPickingSrc());
    EXPECT_FALSE(m_pList->IsClipboardFilled());

    // The second layer opens when added, and the open shortcut then switches to layer 0, which
    // leaves it a neighbour to swap with further down.
    m_pList->OnSCNewLayer();
    m_pList->OnSCOpenLayer(0);
    ASSERT_EQ(m_pList->OpenLayerIndex(), 0);
    // Inactive: the source pick works, the destination pick, invert and copy do not.
    m_pList->OnSCInvertSelection();
    m_pList->OnSCCopy();
    m_pList->OnSCPickDestinationColor();
    EXPECT_FALSE(Data(0).m_bInverted);
    EXPECT_FALSE(m_pList->IsClipboardFilled());
    EXPECT_FALSE(m_pList->IsPickingDst());
    m_pList->OnSCPickSourceColor();
    EXPECT_TRUE(Layer(0)->IsPickingSrc());
    EXPECT_TRUE(m_Module.abortShortcut);
    m_pList->StopPicking();

    Layer(0)->OnLayerActive(true);
    // Cleared after the activation so that the exact comparison below sees only what the four
    // shortcuts emit.
    m_Flags.clear();
    m_pList->OnSCInvertSelection();
    m_pList->OnSCShowMask();
    m_pList->OnSCCopy();
    m_pList->OnSCSaveMask();
    EXPECT_TRUE(Data(0).m_bInverted);
    EXPECT_TRUE(Data(0).m_bShowModifiedMask);
    EXPECT_TRUE(m_pList->IsShowingModifiedMask());
    EXPECT_TRUE(m_pList->IsClipboardFilled());
    EXPECT_EQ(m_Module.maskSaves, 1);
    EXPECT_EQ(m_Flags, (std::vector<uint>{115u, 64u, 0u}));
    // This pick is left running on purpose: the layer is moved and then deleted while still armed,
    // and the deletion has to end the pick.
    m_pList->OnSCPickDestinationColor();
    EXPECT_TRUE(Layer(0)->IsPickingDst());
    EXPECT_TRUE(m_Module.showColorWheel);

    m_pList->OnSCMoveLayerDown();
    EXPECT_EQ(m_pList->OpenLayerIndex(), 1);
    {
        // The answer must be arranged before the deletion, because the question box holds that
        // call until a button is clicked.
        const auto yes = qm_test::ClickMessageBoxButton(QStringLiteral("Ja"));
        m_pList->OnSCDeleteLayer();
    }
    EXPECT_EQ(m_pList->LayerCount(), 1);
    EXPECT_FALSE(m_Module.abortShortcut) << "the removed layer's pick is over";
    EXPECT_TRUE(m_pList->IsClipboardFilled()) << "the clipboard outlives the layer";
}

} // namespace color_controls_test
