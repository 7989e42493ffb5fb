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
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_ReleaseMaskBuffers(1);
    }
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

// Every mask operator but "Maske entfernen", internal ones included.
const Entry kAllMasks[] = {
    MP_calcPixelMaskDetail,     MP_calcPixelMaskNonDetail,   MP_calcPixelMaskLuminance,   MP_calcPixelMaskSaturation,
    MP_calcPixelMaskColor,      MP_calcPixelMaskHighlights,  MP_calcPixelMaskMidtones,    MP_calcPixelMaskShadows,
    MP_calcPixelMaskChannelR,   MP_calcPixelMaskChannelG,    MP_calcPixelMaskChannelB,    MP_calcPixelMaskMinMax,
    MP_calcPixelMaskGradation,  MP_calcPixelMaskArtifacts,   MP_CalcPresetMaskDetail,     MP_calcPixelMaskSkin,
    MP_calcPixelMaskProtectSkin, MP_calcPixelMaskSky,        MP_calcPixelMaskGrass,       MP_calcPixelMaskVignette,
    MP_calcPixelMaskGradient,   MP_calcPixelMaskExpVignette, MP_CalcPresetMaskExpVignette,
};

TEST_F(SelectionMasks, RefusalsWriteNothing)
{
    for (int r = 0; r < 6; ++r)
        m_Params->p[r][0] = 1.0f; // every display row of the family set
    const std::vector<uint16_t> before = m_Image;
    uint16_t *image = m_Image.data();
    for (Entry entry : kAllMasks) {
        // No mask set.
        EXPECT_EQ(entry(kWidth, kHeight, image, image, 6, 6, m_Params.get()), MP_ZEROPOINTER);
        // A set for a smaller image: the operator would write past its planes.
        MP_UI_AllocMaskBuffers(kWidth, kHeight - 1, 1);
        EXPECT_EQ(entry(kWidth, kHeight, image, image, 6, 6, m_Params.get()), MP_ZEROPOINTER);
        MP_UI_ReleaseMaskBuffers(1);
        MP_UI_AllocMaskBuffers(kWidth, kHeight, 1);
        EXPECT_EQ(entry(kWidth, kHeight, image, nullptr, 6, 6, m_Params.get()), MP_ZEROPOINTER);
        EXPECT_EQ(entry(kWidth, kHeight, nullptr, image, 6, 6, m_Params.get()), MP_ZEROPOINTER);
        EXPECT_EQ(entry(kWidth, kHeight, image, image, 8, 6, m_Params.get()), MP_BADSIZE);
        EXPECT_EQ(entry(kWidth, kHeight, image, image, 6, 2, m_Params.get()), MP_BADSIZE);
        EXPECT_EQ(*std::min_element(MP_UI_GetMaskBuffer(), MP_UI_GetMaskBuffer() + kWidth * kHeight), 65535);
        // Cancelled: the selection may be narrowed, the picture is not painted.
        MP_UI_SetAbort(1);
        EXPECT_EQ(entry(kWidth, kHeight, image, image, 6, 6, m_Params.get()), MP_ABORTED);
        MP_UI_SetAbort(0);
        MP_UI_ReleaseMaskBuffers(1);
        EXPECT_EQ(m_Image, before);
    }
    // "Maske entfernen" only lets the set go.
    MP_UI_AllocMaskBuffers(kWidth, kHeight, 1);
    EXPECT_EQ(MP_calcPixelMaskRemove(0, 0, nullptr, nullptr, 0, 0, nullptr), MP_SUCCESS);
    EXPECT_EQ(MP_UI_GetMaskBuffer(), nullptr);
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
    ASSERT_EQ(Run(MP_CalcPresetMaskExpVignette), MP_SUCCESS);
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
    ASSERT_EQ(Run(MP_CalcPresetMaskDetail), MP_SUCCESS);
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


// Eight kinds of pixel, one after the other along the rows; with the luminance weights
// 0.25, 0.5, 0.25 a grey's luminance is its value.
enum Kind { kBlack, kDark, kMid, kLight, kWhite, kRed, kGreen, kBlue, kKinds };

class SelectionMaskMembers : public SelectionMasks
{
protected:
    void SetUp() override
    {
        SelectionMasks::SetUp();
        m_Params->lumr = 0.25f;
        m_Params->lumg = 0.5f;
        m_Params->lumb = 0.25f;
        static constexpr uint16_t kColours[kKinds][3] = {
            {0, 0, 0},     {16384, 16384, 16384}, {32768, 32768, 32768}, {49152, 49152, 49152},
            {65535, 65535, 65535}, {65535, 0, 0}, {0, 65535, 0},         {0, 0, 65535}};
        for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i)
            std::copy(kColours[i % kKinds], kColours[i % kKinds] + 3, &m_Image[3 * i]);
    }
    // The selection at the first pixel of a kind.
    static uint16_t Of(Kind kind) { return MP_UI_GetMaskBuffer()[kind]; }
};

TEST_F(SelectionMaskMembers, EachMemberSelectsItsPixels)
{
    // Middle shape value, no smoothing, neutral emphasis: the selection is stretched to
    // 0 .. 65532, and the kinds listed end at those two ends.
    struct Case {
        const char *name;
        Entry entry;
        std::vector<Kind> selected, unselected;
    } const cases[] = {
        {"luminance", MP_calcPixelMaskLuminance, {kWhite}, {kBlack}},
        {"highlights", MP_calcPixelMaskHighlights, {kWhite}, {kBlack, kDark, kRed, kGreen, kBlue}},
        {"midtones", MP_calcPixelMaskMidtones, {kMid}, {kBlack, kWhite}},
        {"shadows", MP_calcPixelMaskShadows, {kBlack}, {kMid, kLight, kWhite}},
        {"saturation", MP_calcPixelMaskSaturation, {kRed, kGreen, kBlue}, {kBlack}},
        {"red share", MP_calcPixelMaskChannelR, {kRed}, {kBlack, kGreen, kBlue}},
        {"green share", MP_calcPixelMaskChannelG, {kGreen}, {kBlack, kRed, kBlue}},
        {"blue share", MP_calcPixelMaskChannelB, {kBlue}, {kBlack, kRed, kGreen}},
        // Target red: the light grey is the farthest, (0.75^2 + 2 x 0.25^2) / 3 = 0.23.
        {"colour", MP_calcPixelMaskColor, {kRed}, {kLight}},
        // Luminance window 0.3996 .. 0.6004.
        {"min/max", MP_calcPixelMaskMinMax, {kMid, kGreen}, {kBlack, kDark, kLight, kWhite, kRed, kBlue}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_Params->p[0][0] = 0.5f;
        m_Params->p[1][0] = 0.0f;
        m_Params->p[2][0] = 0.5f;
        m_Params->p[3][0] = 0.0f;
        m_Params->p[4][0] = 0.0f;
        m_Params->p[5][2] = 1.0f; // colour target
        m_Params->p[5][3] = m_Params->p[5][4] = 0.0f;
        if (c.entry == MP_calcPixelMaskMinMax) {
            m_Params->p[0][0] = 0.4f;
            m_Params->p[1][0] = 0.6f;
            m_Params->p[2][0] = 0.0f;
            m_Params->p[3][0] = 0.5f;
            m_Params->p[5][0] = 0.0f;
        }
        const std::vector<uint16_t> before = m_Image;
        ASSERT_EQ(Run(c.entry), MP_SUCCESS);
        for (Kind k : c.selected)
            EXPECT_EQ(Of(k), 65532) << "kind " << k;
        for (Kind k : c.unselected)
            EXPECT_EQ(Of(k), 0) << "kind " << k;
        EXPECT_EQ(m_Image, before); // no display
    }
}

TEST_F(SelectionMaskMembers, EmphasisAddsTheBrightOrDarkHalf)
{
    // Min/max window around the middle grey; "Luminanz addieren" at +100 % adds 2 (L - 32768)
    // outside it, at -100 % 65534 - 2 L, before both stretches.
    m_Params->p[0][0] = 0.4f;
    m_Params->p[1][0] = 0.6f;
    m_Params->p[2][0] = 0.0f;
    struct Case {
        float row;
        uint16_t black, mid, light, white;
    } const cases[] = {
        {1.0f, 0, 65532, 32764, 65528}, // 0, 65535, 32768, 65534 before the stretch
        {0.0f, 65528, 65532, 0, 0},     // 65534, 65535, 0, 0
        {0.5f, 0, 65532, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        m_Params->p[3][0] = c.row;
        ASSERT_EQ(Run(MP_calcPixelMaskMinMax), MP_SUCCESS);
        EXPECT_EQ(Of(kBlack), c.black);
        EXPECT_EQ(Of(kMid), c.mid);
        EXPECT_EQ(Of(kLight), c.light);
        EXPECT_EQ(Of(kWhite), c.white);
    }

    // A black point above the white point leaves a window of 0.001 above the black point.
    m_Params->p[3][0] = 0.5f;
    m_Params->p[0][0] = 0.8f;
    m_Params->p[1][0] = 0.2f;
    std::fill_n(&m_Image[3 * kLight], 3, uint16_t(52428)); // 0.8 of the range
    ASSERT_EQ(Run(MP_calcPixelMaskMinMax), MP_SUCCESS);
    EXPECT_EQ(Of(kLight), 65532);
    EXPECT_EQ(Of(kMid), 0);
    EXPECT_EQ(Of(kWhite), 0);
}

TEST_F(SelectionMaskMembers, InvertThresholdAndTheNonDetailSense)
{
    for (float invert : {0.0f, 0.59f, 0.6f, 1.0f}) {
        SCOPED_TRACE(invert);
        m_Params->p[0][0] = 0.5f;
        m_Params->p[2][0] = 0.5f;
        m_Params->p[3][0] = invert;
        ASSERT_EQ(Run(MP_calcPixelMaskLuminance), MP_SUCCESS);
        EXPECT_EQ(Of(kWhite), invert >= 0.6f ? 0 : 65532);
        EXPECT_EQ(Of(kBlack), invert >= 0.6f ? 65532 : 0);
    }

    // Detail in the top-left corner only: the non-detail mask selects the flat rest unless
    // its invert row is 0.6 or more.
    std::fill(m_Image.begin(), m_Image.end(), uint16_t(30000));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            std::fill_n(&m_Image[(size_t(y) * kWidth + x) * 3], 3, uint16_t((x + y) % 2 ? 60000 : 2000));
    for (float invert : {0.0f, 0.6f}) {
        SCOPED_TRACE(invert);
        m_Params->p[0][0] = 0.5f;
        m_Params->p[3][0] = invert;
        ASSERT_EQ(Run(MP_calcPixelMaskNonDetail), MP_SUCCESS);
        EXPECT_EQ(At(30, 20), invert >= 0.6f ? 0 : 65532);
        if (invert >= 0.6f)
            EXPECT_GT(At(3, 3), 30000);
        else
            EXPECT_EQ(At(3, 3), 0);
    }
}

// A preset's sensitivity just outside 0..1 acts as the end it passed: the detail curve took
// the root of a negative sensitivity (a mask of NaN) or a negative floor beyond 1.
TEST_F(SelectionMasks, DetailSensitivitiesOutsideTheirRangeActAsTheirEnds)
{
    for (int i = 0; i < kWidth * kHeight * 3; ++i)
        m_Image[size_t(i)] = uint16_t((i * 7919) % 65536);
    const auto maskOf = [&](Entry entry, float sensitivity) {
        m_Params->p[0][0] = sensitivity;
        EXPECT_EQ(Run(entry), MP_SUCCESS);
        return std::vector<uint16_t>(MP_UI_GetMaskBuffer(), MP_UI_GetMaskBuffer() + kWidth * kHeight);
    };
    for (Entry entry : {MP_calcPixelMaskDetail, MP_calcPixelMaskNonDetail}) {
        EXPECT_EQ(maskOf(entry, -0.05f), maskOf(entry, 0.0f));
        EXPECT_EQ(maskOf(entry, 1.05f), maskOf(entry, 1.0f));
    }
}

TEST_F(SelectionMasks, ColourClassesAndTheHorizon)
{
    // A skin tone (hue 0.083, saturation 0.35, value 0.9) and a sky blue (hue 0.6,
    // saturation 0.7, value 1), each all over the picture, at full strength.
    const uint16_t skin[3] = {58981, 48660, 38338}, sky[3] = {19660, 38010, 65535};
    const auto paint = [&](const uint16_t *colour) {
        for (size_t i = 0; i < m_Image.size(); i += 3)
            std::copy(colour, colour + 3, &m_Image[i]);
    };
    m_Params->p[0][0] = 1.0f;
    paint(skin);
    ASSERT_EQ(Run(MP_calcPixelMaskSkin), MP_SUCCESS);
    EXPECT_GT(At(0, 0), 65000);
    EXPECT_EQ(At(kWidth - 1, kHeight - 1), At(0, 0));
    ASSERT_EQ(Run(MP_calcPixelMaskProtectSkin), MP_SUCCESS);
    EXPECT_LT(At(kWidth / 2, kHeight / 2), 500);

    // The sky with the horizon at the top edge: only rows above 0.001 of the height count.
    paint(sky);
    m_Params->p[4][1] = 0.0f;
    ASSERT_EQ(Run(MP_calcPixelMaskSky), MP_SUCCESS);
    EXPECT_GT(At(5, 0), 65000);
    EXPECT_EQ(At(5, 1), 0);
    m_Params->p[4][1] = 1.0f;
    ASSERT_EQ(Run(MP_calcPixelMaskSky), MP_SUCCESS);
    EXPECT_GT(At(5, 0), 65000);
    EXPECT_GT(At(5, kHeight / 2), 60000); // 1 - 0.5^4 = 0.9375
    EXPECT_LT(At(5, kHeight - 1), At(5, kHeight / 2));
}

TEST_F(SelectionMasks, VignetteRadiusAndASpotForEqualGradientPoints)
{
    // Radius 0.5 reaches 1 / (sqrt 2 x 0.5 + 0.01) = 0.717 of the picture: the corners,
    // 0.707 away, keep a little.
    m_Params->p[0][0] = 0.5f;
    m_Params->p[3][0] = m_Params->p[3][1] = 0.5f;
    ASSERT_EQ(Run(MP_calcPixelMaskVignette), MP_SUCCESS);
    EXPECT_EQ(At(kWidth / 2, kHeight / 2), 65535);
    EXPECT_GT(At(0, 0), 0);
    EXPECT_LT(At(0, 0), 1500);

    // Both line points alike: no division by zero, a round spot around the point.
    *m_Params = MP_Params{};
    m_Params->p[0][0] = 1.0f; // g = 0, p = 1: 1 - squared distance
    const float line[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    std::copy(line, line + 4, m_Params->p[3]);
    ASSERT_EQ(Run(MP_calcPixelMaskGradient), MP_SUCCESS);
    EXPECT_GE(At(kWidth / 2, kHeight / 2), 65534);
    EXPECT_EQ(At(kWidth / 2, 0), 49151);
    EXPECT_EQ(At(0, kHeight / 2), 49151);
}

} // namespace selection_masks_test
