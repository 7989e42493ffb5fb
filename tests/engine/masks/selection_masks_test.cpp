// The mask operators that narrow the engine's selection mask: the missing-buffer answer,
// the geometric masks' known values, the invert threshold, the minimum with the
// selection, the floor lift and the grey display.

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "masks/selection_masks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace selection_masks_test {

using Entry = int32_t (*)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *);

class SelectionMasks : public ::testing::Test
{
protected:
    static constexpr int kWidth = 40, kHeight = 30;
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
        testing::internal::GetCapturedStdout();
        MP_UI_ReleaseMaskBuffers(1);
        *m_Params = MP_Params{};
        m_Params->previewscalingfactor = 1.0f;
        MP_UI_GetLuminanceWeights(&m_Params->lumr, &m_Params->lumg, &m_Params->lumb);
        m_Image.assign(size_t(kWidth) * kHeight * 3, 20000);
    }
    void TearDown() override { MP_UI_ReleaseMaskBuffers(1); }
    // Runs the operator on the picture with a fresh selection of `selection` everywhere.
    int32_t Run(Entry entry, uint16_t selection = 65535)
    {
        MP_UI_AllocMaskBuffers(kWidth, kHeight, 1);
        std::fill_n(MP_UI_GetMaskBuffer(), size_t(kWidth) * kHeight, selection);
        return entry(kWidth, kHeight, m_Image.data(), m_Image.data(), 6, 6, m_Params.get());
    }
    static uint16_t At(int x, int y) { return MP_UI_GetMaskBuffer()[size_t(y) * kWidth + x]; }

    std::unique_ptr<MP_Params> m_Params = std::make_unique<MP_Params>();
    std::vector<uint16_t> m_Image;
};

TEST_F(SelectionMasks, WithoutTheMaskBuffersNothingIsWritten)
{
    const Entry entries[] = {MP_calcPixelMaskDetail,    MP_calcPixelMaskSaturation,  MP_calcPixelMaskGradation,
                             MP_MaskDetailWithFloor,    MP_calcPixelMaskProtectSkin, MP_calcPixelMaskSky,
                             MP_calcPixelMaskGrass,     MP_calcPixelMaskVignette,    MP_calcPixelMaskGradient,
                             MP_calcPixelMaskExpVignette, MP_MaskExpVignetteWithFloor};
    m_Params->p[4][0] = 1.0f; // every display row of the family set
    m_Params->p[3][0] = m_Params->p[2][0] = 1.0f;
    const std::vector<uint16_t> before = m_Image;
    for (Entry entry : entries) {
        EXPECT_EQ(entry(kWidth, kHeight, m_Image.data(), m_Image.data(), 6, 6, m_Params.get()), MP_ZEROPOINTER);
        EXPECT_EQ(m_Image, before);
    }
}

TEST_F(SelectionMasks, GeometricMasksAndTheInvertThreshold)
{
    // Vignette of radius 0.4 around the centre: white there, black from about 0.58 out
    // (the corners lie at 0.707).
    m_Params->p[0][0] = 0.4f;
    m_Params->p[3][0] = m_Params->p[3][1] = 0.5f;
    for (float invert : {0.0f, 0.59f, 0.6f}) {
        SCOPED_TRACE(invert);
        m_Params->p[1][0] = invert;
        ASSERT_EQ(Run(MP_calcPixelMaskVignette), MP_SUCCESS);
        EXPECT_EQ(At(kWidth / 2, kHeight / 2), invert >= 0.6f ? 0 : 65535);
        EXPECT_EQ(At(0, 0), invert >= 0.6f ? 65535 : 0);
    }

    // Gradient of full width along the top edge, not inverted: 1 - Y^2.
    *m_Params = MP_Params{};
    m_Params->p[0][0] = 1.0f;
    const float line[4] = {0.2f, 0.0f, 0.8f, 0.0f};
    std::copy(line, line + 4, m_Params->p[3]);
    ASSERT_EQ(Run(MP_calcPixelMaskGradient), MP_SUCCESS);
    EXPECT_EQ(At(0, 0), 65535);
    EXPECT_EQ(At(kWidth - 1, kHeight / 2), 49151); // Y = 0.5
    EXPECT_EQ(At(kWidth / 2, kHeight - 1), uint16_t(65535.0f * (1.0f - (29.0f / 30) * (29.0f / 30))));
}

TEST_F(SelectionMasks, TheSelectionTakesTheMinimumAndIsShownInGrey)
{
    m_Params->p[0][0] = 0.35f;
    m_Params->p[4][0] = m_Params->p[4][1] = 0.5f;
    m_Params->p[3][0] = 1.0f; // show fully
    ASSERT_EQ(Run(MP_calcPixelMaskExpVignette, 30000), MP_SUCCESS);
    EXPECT_EQ(At(kWidth / 2, kHeight / 2), 30000);
    EXPECT_EQ(At(0, 0), 0);
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i)
        ASSERT_TRUE(m_Image[3 * i] == MP_UI_GetMaskBuffer()[i] && m_Image[3 * i + 2] == MP_UI_GetMaskBuffer()[i]);

    // A display strength below 3 / 16384 changes no pixel.
    m_Image.assign(m_Image.size(), 20000);
    m_Params->p[3][0] = 2.0f / 16384.0f;
    ASSERT_EQ(Run(MP_calcPixelMaskExpVignette), MP_SUCCESS);
    EXPECT_EQ(m_Image, std::vector<uint16_t>(m_Image.size(), 20000));
}

TEST_F(SelectionMasks, TheFloorVariantsCannotFallBelowOneMinusTheFloor)
{
    // Inverted, the centre is black; a floor factor of 0.75 lifts it to a quarter.
    m_Params->p[0][0] = 0.35f;
    m_Params->p[1][0] = 1.0f;
    m_Params->p[2][0] = 1.0f;
    m_Params->p[4][0] = m_Params->p[4][1] = 0.5f;
    m_Params->p[5][0] = 0.75f;
    ASSERT_EQ(Run(MP_MaskExpVignetteWithFloor), MP_SUCCESS);
    EXPECT_EQ(At(kWidth / 2, kHeight / 2), 16383);
    EXPECT_EQ(At(0, 0), 65535);

    // The smooth-area variant on a picture with one detailed corner: at 0.25 nothing drops
    // below three quarters, and the selection is not stretched again.
    *m_Params = MP_Params{};
    MP_UI_GetLuminanceWeights(&m_Params->lumr, &m_Params->lumg, &m_Params->lumb);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            std::fill_n(&m_Image[(size_t(y) * kWidth + x) * 3], 3, uint16_t((x + y) % 2 ? 60000 : 2000));
    m_Params->p[0][0] = 1.0f;
    m_Params->p[2][0] = 0.5f;
    m_Params->p[5][0] = 0.25f;
    ASSERT_EQ(Run(MP_MaskDetailWithFloor), MP_SUCCESS);
    const uint16_t *mask = MP_UI_GetMaskBuffer();
    const auto [low, high] = std::minmax_element(mask, mask + size_t(kWidth) * kHeight);
    EXPECT_GE(*low, 49151);
    EXPECT_LT(*low, *high);
}

TEST_F(SelectionMasks, SkinProtectionWithoutSkinTonesKeepsTheSelection)
{
    m_Params->p[0][0] = 0.95f;
    for (size_t i = 0; i < m_Image.size(); i += 3) {
        m_Image[i] = 10000; // a cool blue
        m_Image[i + 1] = 20000;
        m_Image[i + 2] = 60000;
    }
    ASSERT_EQ(Run(MP_calcPixelMaskProtectSkin), MP_SUCCESS);
    const uint16_t *mask = MP_UI_GetMaskBuffer();
    EXPECT_TRUE(std::all_of(mask, mask + size_t(kWidth) * kHeight, [](uint16_t v) { return v == 65535; }));
}

TEST(SelectionMaskPasses, MedianRemovesASingleOutlier)
{
    std::vector<uint16_t> plane(5 * 4, 1000);
    plane[7] = 65535;
    plane[12] = 0;
    ASSERT_TRUE(MP_MT_CalcSPGrey16Median(plane.data(), 5, 4));
    EXPECT_EQ(plane, std::vector<uint16_t>(5 * 4, 1000));

    // Any values: the median of the 3 x 3 neighbourhood with the edges repeated.
    constexpr int w = 7, h = 5;
    std::vector<uint16_t> noise(w * h);
    uint32_t seed = 12345;
    for (uint16_t &v : noise)
        v = uint16_t((seed = seed * 1103515245u + 12345u) >> 16);
    std::vector<uint16_t> median = noise;
    ASSERT_TRUE(MP_MT_CalcSPGrey16Median(median.data(), w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::vector<uint16_t> around;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    around.push_back(noise[std::clamp(y + dy, 0, h - 1) * w + std::clamp(x + dx, 0, w - 1)]);
            std::sort(around.begin(), around.end());
            EXPECT_EQ(median[y * w + x], around[4]) << x << ", " << y;
        }
}

} // namespace selection_masks_test
