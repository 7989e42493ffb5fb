#include "core/blur.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/simd_dispatch.h"
#include "masks/detail_mask_rows.h"
#include "masks/grey16_masks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace grey16_masks_test {

class Grey16Masks : public ::testing::Test {
protected:
    void SetUp() override
    {
        MP_UI_Init("", 8, 1920, 1080);
        MP_UI_SetLogOutput(0);
    }
    void TearDown() override
    {
        MP_UI_SetPanoramaMode(0);
        MP_UI_SetOptionBits(0);
    }
    MP_Params params{};
};

TEST_F(Grey16Masks, Luminance)
{
    params.lumr = 0.25f;
    params.lumg = 0.25f;
    params.lumb = 0.5f;
    const std::vector<uint16_t> img = {65535, 0, 32768, 1000, 2000, 3000};
    const std::vector<uint16_t> weights = {32767, 0, 0, 0, 16384, 16383};
    std::vector<uint16_t> lum(2);

    MP_MT_CalcGrey16Luminance(img.data(), weights.data(), lum.data(), 2, 1, &params);
    EXPECT_EQ(lum, (std::vector<uint16_t>{32767, 2250})); // 14-bit weights; the map is ignored

    MP_UI_SetOptionBits(0x100); // per-pixel weights from the map, 15-bit
    MP_MT_CalcGrey16Luminance(img.data(), weights.data(), lum.data(), 2, 1, &params);
    EXPECT_EQ(lum, (std::vector<uint16_t>{65533, (2000 * 16384 + 3000 * 16383) >> 15}));
}

TEST_F(Grey16Masks, Normalize)
{
    std::vector<uint16_t> mask = {100, 200, 300, 250};
    MP_MT_NormalizeGrey16(mask.data(), 1, 4, &params); // fewer rows than bands
    EXPECT_EQ(mask, (std::vector<uint16_t>{0, 32764, 65532, 4 * (16383 * 150 / 200)}));

    // A range of one level: the whole table is still built without overflow.
    std::vector<uint16_t> narrow = {1000, 1001, 1001, 1000};
    MP_MT_NormalizeGrey16(narrow.data(), 2, 2, &params);
    EXPECT_EQ(narrow, (std::vector<uint16_t>{0, 65532, 65532, 0}));

    for (uint16_t flat : {uint16_t(0), uint16_t(1234), uint16_t(65535)}) {
        std::vector<uint16_t> plane(12, flat);
        MP_MT_NormalizeGrey16(plane.data(), 4, 3, &params);
        EXPECT_EQ(plane, std::vector<uint16_t>(12, flat));
    }
}

// 65535 x D for a weighted variance v (relative to 65535^2) and sensitivity 0.
int detailValue(double v)
{
    const double floor = 1e-4;
    return int(65535.0 * std::pow(v * (1.0 - floor) + floor, 0.8));
}

TEST_F(Grey16Masks, DetailMask)
{
    // A single bright pixel in the middle of a dark 3 x 3 plane.
    std::vector<uint16_t> lum(9, 0);
    lum[4] = 65535;
    std::vector<uint16_t> mask(9);

    MP_MT_CalcGrey16DetailMask(0.0f, 0.0f, 1.0f, 0, 8, 3, 3, lum.data(), mask.data(), &params);
    // Centre: mean 1/9; weights 4 on the peak, 12 on the rest, over 16.
    const double centre = (4.0 * 64 / 81 + 12.0 / 81) / 16;
    EXPECT_NEAR(mask[4], detailValue(centre), 2);
    // Left edge, middle row: six samples present, mean 1/6, weight sum 12.
    const double edge = (8.0 / 36 + 1.0 / 36 + 2.0 * 25 / 36 + 1.0 / 36) / 12;
    EXPECT_NEAR(mask[3], detailValue(edge), 2);
    EXPECT_EQ(mask[3], mask[5]);

    // Inverted, and with the bright-half emphasis saturating the peak.
    std::vector<uint16_t> inverted(9), emphasised(9);
    MP_MT_CalcGrey16DetailMask(0.0f, 0.0f, -1.0f, 0, 8, 3, 3, lum.data(), inverted.data(), &params);
    MP_MT_CalcGrey16DetailMask(0.0f, 1.0f, 1.0f, 0, 8, 3, 3, lum.data(), emphasised.data(), &params);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(inverted[i], 65535 - mask[i]);
    EXPECT_EQ(emphasised[4], 65535);
    EXPECT_EQ(emphasised[0], mask[0]);

    // In panorama mode column 0 sees column 2 as its left neighbour (all dark here).
    MP_UI_SetPanoramaMode(1);
    MP_MT_CalcGrey16DetailMask(0.0f, 0.0f, 1.0f, 0, 8, 3, 3, lum.data(), mask.data(), &params);
    const double wrapped = (14.0 / 81 + 2.0 * 64 / 81) / 16;
    EXPECT_NEAR(mask[3], detailValue(wrapped), 2);

    // A flat plane gives the curve's floor everywhere; one column and one row work too.
    for (auto [w, h] : {std::pair{5, 4}, {1, 6}, {6, 1}}) {
        std::vector<uint16_t> flat(size_t(w) * h, 30000), out(size_t(w) * h);
        MP_MT_CalcGrey16DetailMask(0.0f, 0.0f, 1.0f, 0, 8, w, h, flat.data(), out.data(), &params);
        for (uint16_t v : out)
            EXPECT_NEAR(v, detailValue(0.0), 1) << w << "x" << h;
    }
}

// The inner columns' variances go eight pixels wide where the processor allows: the same
// mask either way, on a texture with a column count that leaves a remainder.
TEST_F(Grey16Masks, DetailMaskSameOnBothInstructionSets)
{
    constexpr int w = 45, h = 7;
    std::vector<uint16_t> lum(size_t(w) * h), plain(lum.size()), wide(lum.size());
    for (size_t i = 0; i < lum.size(); ++i)
        lum[i] = uint16_t((unsigned(i * 7919) * 2654435761u) >> 16);
    const mp_simd::Level saved = mp_simd::level();
    mp_simd::setLevel(mp_simd::Level::Baseline);
    MP_MT_CalcGrey16DetailMask(0.5f, 0.3f, 1.0f, 0, 8, w, h, lum.data(), plain.data(), &params);
    mp_simd::setLevel(mp_simd::Level::Avx2);
    MP_MT_CalcGrey16DetailMask(0.5f, 0.3f, 1.0f, 0, 8, w, h, lum.data(), wide.data(), &params);
    mp_simd::setLevel(saved);
    EXPECT_EQ(wide, plain);
}

// The inner columns' curve is evaluated without a library call: it must still give the
// plain formula's integer for every pixel, including those whose curve value lies next to
// a whole number. Smooth ramps of several slopes and a noisy texture cover the curve's
// range; single-precision steps in the formula's order.
TEST_F(Grey16Masks, DetailMaskCurveKeepsThePlainFormulasValues)
{
    constexpr int w = 301, h = 24;
    std::vector<uint16_t> lum(size_t(w) * h), mask(lum.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + size_t(x);
            lum[i] = y < h / 2 ? uint16_t((x * (y * 37 + 1)) % 65536)
                               : uint16_t((unsigned(i * 7919) * 2654435761u) >> (16 + y % 8));
        }
    const auto plainValue = [&](int x, int y, float sensitivity, float emphasis, float sign) {
        float v[9];
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                v[3 * j + i] = float(lum[size_t(y - 1 + j) * w + size_t(x - 1 + i)]);
        float sum = 0.0f;
        for (float s : v)
            sum += s;
        const float mean = sum * 0.11111111f;
        static constexpr float kWeights[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
        float variance = 0.0f;
        for (int k = 0; k < 9; ++k)
            variance += kWeights[k] * (mean - v[k]) * (mean - v[k]);
        variance *= 0.0625f;
        const float exponent = 0.8f - 0.799f * std::sqrt(sensitivity);
        const float floor = ((1.0f - sensitivity) * 0.99f + 0.01f) * 0.0001f;
        const float d = std::pow(variance / 4294836225.0f * (1.0f - floor) + floor, exponent);
        const int centre = lum[size_t(y) * w + size_t(x)];
        const int bright = emphasis > 0.0f ? int(emphasis * float(2 * std::max(0, centre - 32768))) : 0;
        const int value = std::min(65535, int(65535.0f * d) + bright);
        return sign < 0.0f ? 65535 - value : value;
    };
    for (const float sensitivity : {0.0f, 0.2f, 0.5f, 0.77f, 1.0f})
        for (const auto &[emphasis, sign] : {std::pair{0.0f, 1.0f}, {0.4f, -1.0f}}) {
            MP_MT_CalcGrey16DetailMask(sensitivity, emphasis, sign, 0, 8, w, h, lum.data(), mask.data(), &params);
            int wrong = 0;
            for (int y = 1; y < h - 1; ++y)
                for (int x = 1; x < w - 1; ++x)
                    wrong += mask[size_t(y) * w + size_t(x)] != plainValue(x, y, sensitivity, emphasis, sign);
            EXPECT_EQ(wrong, 0) << "sensitivity " << sensitivity << ", emphasis " << emphasis;
        }
}

// The steps give the library power's mask value for every float of the default curve's
// range from its floor to just past 1, which is every value its pixels can take: the guess
// must stay within 1 of the value, the thresholds must sit where the value steps up, and a
// guess taken by its whole part must lie farther than its error from a whole number.
TEST_F(Grey16Masks, DetailCurveStepsGiveThePowersValueForEveryFloat)
{
    const mp_detail_mask::DetailCurveSteps &steps = mp_detail_mask::detailCurveStepsOfDefault();
    const mp_detail_mask::DetailCurve curve = steps.curve();
    const auto bitsOf = [](float a) {
        uint32_t bits;
        std::memcpy(&bits, &a, sizeof bits);
        return bits;
    };
    const uint32_t first = bitsOf(curve.floor), end = bitsOf(std::nextafter(1.0f, 2.0f)) + 1;
    // Spread over threads: about 120 million floats.
    constexpr unsigned kParts = 8;
    std::vector<uint64_t> wrong(kParts), firstWrong(kParts, 0);
    std::vector<std::thread> parts;
    for (unsigned part = 0; part < kParts; ++part)
        parts.emplace_back([&, part] {
            const uint32_t from = first + uint32_t(uint64_t(end - first) * part / kParts);
            const uint32_t to = first + uint32_t(uint64_t(end - first) * (part + 1) / kParts);
            for (uint32_t bits = from; bits < to; ++bits) {
                float a;
                std::memcpy(&a, &bits, sizeof a);
                if (steps.value(a) != mp_detail_mask::detailCurveValue(curve, a) && wrong[part]++ == 0)
                    firstWrong[part] = bits;
            }
        });
    for (std::thread &part : parts)
        part.join();
    for (unsigned part = 0; part < kParts; ++part)
        EXPECT_EQ(wrong[part], 0u) << "first at bits " << firstWrong[part];
    EXPECT_EQ(steps.value(curve.floor), mp_detail_mask::detailCurveValue(curve, curve.floor));
    EXPECT_EQ(steps.value(1.0f), 65535);
}

// The artefact mask: the distance from the centre of the pixel's 8 x 8 block over the
// corner's, to the power (1 - s) 7 + 1; the brightness term and the sign as for the
// detail mask.
TEST_F(Grey16Masks, ArtifactMask)
{
    const int w = 19, h = 11;
    std::vector<uint16_t> lum(size_t(w) * h, 30000), mask(lum.size());
    lum[size_t(w) + 1] = 65535;
    const auto at = [&](const std::vector<uint16_t> &plane, int x, int y) { return int(plane[size_t(y) * w + x]); };
    MP_MT_CalcGrey16ArtifactMask(1.0f, 0.0f, 1.0f, 8, w, h, lum.data(), mask.data(), &params);
    EXPECT_NEAR(at(mask, 0, 0), 65535, 1);       // a corner
    EXPECT_EQ(at(mask, 3, 3), 9362);             // next to the centre: 1/7
    EXPECT_EQ(at(mask, 0, 3), 46810);            // an edge's middle: 5/7
    EXPECT_EQ(at(mask, 16, 10), at(mask, 0, 2)); // the grid repeats every 8 pixels
    EXPECT_EQ(at(mask, 11, 3), at(mask, 3, 3));
    MP_MT_CalcGrey16ArtifactMask(0.0f, 0.0f, 1.0f, 8, w, h, lum.data(), mask.data(), &params);
    EXPECT_EQ(at(mask, 0, 3), int(std::pow(5.0 / 7.0, 8.0) * 65535.0));

    std::vector<uint16_t> inverted(lum.size()), bright(lum.size());
    MP_MT_CalcGrey16ArtifactMask(0.0f, 0.0f, -1.0f, 8, w, h, lum.data(), inverted.data(), &params);
    MP_MT_CalcGrey16ArtifactMask(0.0f, 1.0f, 1.0f, 8, w, h, lum.data(), bright.data(), &params);
    for (size_t i = 0; i < lum.size(); ++i)
        EXPECT_EQ(inverted[i], 65535 - mask[i]);
    EXPECT_EQ(at(bright, 1, 1), 65535);          // the bright pixel saturates
    EXPECT_EQ(at(bright, 3, 3), at(mask, 3, 3)); // the dark half adds nothing

    // No plane, no work.
    MP_MT_CalcGrey16ArtifactMask(0.0f, 0.0f, 1.0f, 8, w, h, nullptr, mask.data(), &params);
    MP_MT_CalcGrey16ArtifactMask(0.0f, 0.0f, 1.0f, 8, w, h, lum.data(), nullptr, &params);
}

TEST_F(Grey16Masks, Smoothing)
{
    const int w = 9, h = 7;
    std::vector<uint16_t> base(size_t(w) * h);
    for (size_t i = 0; i < base.size(); ++i)
        base[i] = uint16_t((i * 7919) & 0xffff);
    std::vector<uint16_t> work(base.size());
    struct Case {
        float radius;
        int kernel, passes; // 0 passes: unchanged
    };
    const Case cases[] = {{0.99f, 0, 0}, {1.0f, 1, 1}, {1.5f, 1, 2}, {4.0f, 4, 2}};
    for (const Case &c : cases) {
        auto mask = base;
        MP_SmoothGrey16MaskTmp(mask.data(), w, h, c.radius, work.data());
        auto expected = base;
        if (c.passes)
            MP_MT_BlurUnsignedShortBufferKernelSizeTmp(c.kernel, c.passes, w, h, expected.data(), expected.data(), 0, 2,
                                                       work.data());
        EXPECT_EQ(mask, expected) << c.radius;
    }

    MP_UI_SetPanoramaMode(1);
    auto mask = base;
    MP_SmoothGrey16MaskTmp(mask.data(), w, h, 3.0f, work.data());
    MP_Params record{};
    record.p[0][0] = 3.0f;
    record.p[1][0] = 2.0f;
    auto expected = base;
    MP_BlurUnsignedShortBufferSplit(w, h, expected.data(), expected.data(), 0, 2, &record);
    EXPECT_EQ(mask, expected);
}


TEST_F(Grey16Masks, InvertLiftAndMinimum)
{
    const std::vector<uint16_t> base = {0, 1, 32768, 65535, 1000, 60000};
    struct Case {
        const char *what;
        void (*pass)(std::vector<uint16_t> &, MP_Params *);
        std::vector<uint16_t> expected;
    } const cases[] = {
        {"invert flag 0", [](std::vector<uint16_t> &m, MP_Params *p) { MP_MT_InvertGrey16(m.data(), 3, 2, 0, p); },
         base},
        {"invert flag 1", [](std::vector<uint16_t> &m, MP_Params *p) { MP_MT_InvertGrey16(m.data(), 3, 2, 1, p); },
         {65535, 65534, 32767, 0, 64535, 5535}},
        {"lift 1", [](std::vector<uint16_t> &m, MP_Params *p) { MP_MT_LiftGrey16(m.data(), 3, 2, 1.0f, p); }, base},
        {"lift 0", [](std::vector<uint16_t> &m, MP_Params *p) { MP_MT_LiftGrey16(m.data(), 3, 2, 0.0f, p); },
         std::vector<uint16_t>(6, 65535)},
        // v / 4 + 49151.25
        {"lift 0.25", [](std::vector<uint16_t> &m, MP_Params *p) { MP_MT_LiftGrey16(m.data(), 3, 2, 0.25f, p); },
         {49151, 49151, 57343, 65535, 49401, 64151}},
        {"minimum", [](std::vector<uint16_t> &m, MP_Params *p) {
             const std::vector<uint16_t> other = {5, 0, 40000, 100, 1000, 65535};
             MP_MT_MinGrey16(m.data(), other.data(), 3, 2, p);
         },
         {0, 0, 32768, 100, 1000, 60000}},
    };
    for (const Case &c : cases) {
        std::vector<uint16_t> mask = base;
        c.pass(mask, &params);
        EXPECT_EQ(mask, c.expected) << c.what;
    }
}

TEST_F(Grey16Masks, GreyDisplayAndBlend)
{
    const std::vector<uint16_t> mask = {0, 16384, 65535};
    const std::vector<uint16_t> image = {1000, 30000, 65535, 0, 20000, 40000, 65535, 12345, 0};
    const std::vector<uint16_t> other = {65535, 0, 100, 200, 300, 400, 0, 65535, 50000};
    // Strengths below 3 change nothing; 16384 (and above) paints the mask itself.
    for (int strength : {0, 1, 2}) {
        std::vector<uint16_t> shown = image;
        MP_MT_ShowGrey16OnRGB16(shown.data(), mask.data(), 3, 1, strength, &params);
        EXPECT_EQ(shown, image) << strength;
    }
    for (int strength : {16384, 20000}) {
        std::vector<uint16_t> shown = image;
        MP_MT_ShowGrey16OnRGB16(shown.data(), mask.data(), 3, 1, strength, &params);
        EXPECT_EQ(shown, (std::vector<uint16_t>{0, 0, 0, 16384, 16384, 16384, 65535, 65535, 65535})) << strength;
    }
    std::vector<uint16_t> half = image;
    MP_MT_ShowGrey16OnRGB16(half.data(), mask.data(), 3, 1, 8192, &params);
    EXPECT_EQ(half[0], 500);                        // (1000 x 8192 + 8192 x 0) >> 14
    EXPECT_EQ(half[4], (20000 * 8192 + 8192 * 16384) >> 14);

    // The blend: the other image where the mask is 0, the image where it is 65535, and
    // 14-bit weights between (16384 of 65535 weighs 4096).
    std::vector<uint16_t> blended = image;
    MP_MT_BlendRGB16ByGrey16Mask(3, 1, other.data(), blended.data(), mask.data());
    EXPECT_EQ(blended, (std::vector<uint16_t>{65535, 0, 100, (4096 * 0 + 12288 * 200) >> 14,
                                              (4096 * 20000 + 12288 * 300) >> 14,
                                              (4096 * 40000 + 12288 * 400) >> 14, 65535, 12345, 0}));
    std::vector<uint16_t> untouched = image;
    MP_MT_BlendRGB16ByGrey16Mask(3, 1, other.data(), untouched.data(), nullptr);
    MP_MT_BlendRGB16ByGrey16Mask(0, 1, other.data(), untouched.data(), mask.data());
    EXPECT_EQ(untouched, image);
}

} // namespace grey16_masks_test
