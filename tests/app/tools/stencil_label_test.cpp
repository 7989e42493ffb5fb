// The stencil painter's store of correction slots: the order by radius, deleting and
// stepping the selection, the list the engine takes, and how a correction is held
// inside the picture.

#include "tools/stencil_label.h"

#include "support/quietly.h"

#include "core/engine_init.h"
#include "tools/stencil_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace stencil_label_test
{

class StencilStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::Quietly([] { MP_UI_Init("", 2, 1440, 900); });
        m_Painter = qm_test::Quietly([] { return std::make_unique<CStencilPainter>(nullptr); });
    }
    CStencilLabel &Store() const { return *m_Painter->Label(); }
    // Corrections of these radii in slots 0, 1, ...; each destination x tells it apart.
    void Fill(const std::vector<float> &radii)
    {
        for (size_t k = 0; k < radii.size(); ++k) {
            SStencil stencil;
            stencil.fRadiusRel = radii[k];
            stencil.fPntDstPosRel = QPointF(0.01 * double(k + 1), 0.5);
            m_Painter->SetStencil(unsigned(k), stencil);
        }
    }
    std::vector<float> Radii() const
    {
        std::vector<float> radii;
        for (unsigned k = 0; k < m_Painter->GetStencilCount(); ++k)
            radii.push_back(m_Painter->GetStencil(int(k)).fRadiusRel);
        return radii;
    }
    void Select(unsigned slot) const
    {
        Store().ClearSelection();
        Store().Item(slot)->m_apHandles[1]->m_bSelected = true;
    }

    std::unique_ptr<CStencilPainter> m_Painter;
};

TEST_F(StencilStore, SortDeleteAndSelectKeepTheCorrectionsInTheFirstSlots)
{
    Fill({0.01f, 0.03f, 0.02f, 0.03f, 0.05f});
    // The source handle of the 0.02 correction is selected; the selection moves along.
    Select(2);
    Store().SortStencils();
    EXPECT_EQ(Radii(), std::vector<float>({0.05f, 0.03f, 0.03f, 0.02f, 0.01f}));
    EXPECT_EQ(Store().GetSelectedIndex(), 3u);
    EXPECT_FLOAT_EQ(Store().GetStencil(3).fRadiusRel, 0.02f);

    // The list the engine takes: the corrections in slot order, narrowed to float.
    const SStencilList &list = m_Painter->GetStencilList();
    ASSERT_EQ(list.count, 5);
    EXPECT_FLOAT_EQ(list.radius[0], 0.05f);
    EXPECT_FLOAT_EQ(list.dstY[4], 0.5f);

    // Deleting closes the gap and selects the destination of the correction before it.
    Store().DeleteSelected();
    EXPECT_EQ(Radii(), std::vector<float>({0.05f, 0.03f, 0.03f, 0.01f}));
    EXPECT_EQ(Store().GetSelectedIndex(), 2u);
    EXPECT_TRUE(Store().Item(2)->m_apHandles[0]->m_bSelected);
    EXPECT_FALSE(Store().Item(2)->m_apHandles[1]->m_bSelected);
    EXPECT_FALSE(Store().Item(4)->m_bInUse);
    // Deleting the first selects the last.
    Select(0);
    Store().DeleteSelected();
    EXPECT_EQ(Radii(), std::vector<float>({0.03f, 0.03f, 0.01f}));
    EXPECT_EQ(Store().GetSelectedIndex(), 2u);

    // Stepping the selection wraps at both ends; from no selection it starts at an end.
    const struct {
        unsigned from;
        bool next;
        unsigned expected;
    } steps[] = {
        {2, true, 0}, {0, false, 2}, {1, true, 2}, {CStencilLabel::kNone, true, 0}, {CStencilLabel::kNone, false, 2}};
    for (const auto &step : steps) {
        Store().SelectOther(step.from, step.next);
        EXPECT_EQ(Store().GetSelectedIndex(), step.expected) << step.from << " " << step.next;
    }

    // Deleting the only correction leaves nothing selected; an empty list changes nothing.
    Store().ResetStencils();
    Fill({0.02f});
    Select(0);
    Store().DeleteSelected();
    EXPECT_EQ(m_Painter->GetStencilCount(), 0u);
    EXPECT_FALSE(Store().HasSelection());
    EXPECT_EQ(m_Painter->GetStencilList().count, 0);

    // Indices beyond the slots are ignored and answered with the defaults.
    SStencil far;
    far.fRadiusRel = 0.04f;
    m_Painter->SetStencil(eMAX_STENCILS, far);
    EXPECT_EQ(m_Painter->GetStencilCount(), 0u);
    EXPECT_FLOAT_EQ(m_Painter->GetStencil(int(eMAX_STENCILS)).fRadiusRel, 0.025f);
    EXPECT_FLOAT_EQ(m_Painter->GetStencil(-1).fRadiusRel, 0.025f);
}

TEST_F(StencilStore, NormaliseHoldsEachCorrectionInsideThePicture)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        float radius;
        QPointF dst, src;
        float radiusHeld;
        QPointF dstHeld, srcHeld;
    } cases[] = {
        // Radius 0.06 comes down to 0.05; a source at the corner moves in by its disk.
        {0.06f, {0.5, 0.5}, {0.5, 0.5}, 0.05f, {0.5, 0.5}, {0.5, 0.5}},
        {0.025f, {0.5, 0.5}, {0.0, 0.0}, 0.025f, {0.5, 0.5}, {0.01875, 0.025}},
        // A destination's centre stays on the picture, its disk may reach over the edge.
        {0.025f, {1.5, -1.0}, {1.0, 1.0}, 0.025f, {3999.0 / 4000.0, 0.0}, {0.98125, 0.975}},
        // Values a file may hold: a NaN goes to the low end.
        {std::numeric_limits<float>::quiet_NaN(), {nan, nan}, {nan, 0.5}, 0.009f, {0.0, 0.0}, {0.00675, 0.5}},
    };
    for (const auto &c : cases) {
        CStencilItem item(&Store());
        item.m_bInUse = true;
        item.m_sStencil.fRadiusRel = c.radius;
        item.m_sStencil.fPntDstPosRel = c.dst;
        item.m_sStencil.fPntSrcPosRel = c.src;
        item.Normalise(4000, 3000);
        EXPECT_FLOAT_EQ(item.m_sStencil.fRadiusRel, c.radiusHeld);
        EXPECT_NEAR(item.m_sStencil.fPntDstPosRel.x(), c.dstHeld.x(), 1e-6);
        EXPECT_NEAR(item.m_sStencil.fPntDstPosRel.y(), c.dstHeld.y(), 1e-6);
        EXPECT_NEAR(item.m_sStencil.fPntSrcPosRel.x(), c.srcHeld.x(), 1e-6);
        EXPECT_NEAR(item.m_sStencil.fPntSrcPosRel.y(), c.srcHeld.y(), 1e-6);
    }

    // While the painter shows no picture the corrections keep their places: nothing to
    // hold them to, rather than every destination pulled to the corner.
    SStencil stored;
    stored.fPntDstPosRel = QPointF(0.7, 0.6);
    stored.fRadiusRel = 0.2f;
    m_Painter->SetStencil(0, stored);
    Store().NormaliseAll();
    EXPECT_EQ(m_Painter->GetStencil(0).fPntDstPosRel, QPointF(0.7, 0.6));
    EXPECT_FLOAT_EQ(m_Painter->GetStencil(0).fRadiusRel, 0.2f);
}

} // namespace stencil_label_test
