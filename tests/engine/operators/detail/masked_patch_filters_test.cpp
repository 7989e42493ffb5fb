#include "operators/detail/masked_patch_filters.h"
#include "operators/detail/patch_filters.h"

#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/progress.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace masked_patch_filters_test
{

using namespace tone_test;

struct Masked {
    const char *name;
    OperatorEntry entry;
    OperatorEntry filter; // the unmasked filter it mixes in
    bool artifacts;
    float quality, sensitivity, smoothing, invert;
};
const Masked kMaskedDeNoise{"MP_calcPixelMaskDeNoiseLumHD",
                            MP_calcPixelMaskDeNoiseLumHD,
                            MP_calcPixelDeNoiseLumHD,
                            false,
                            0.223f,
                            0.5f,
                            0.1f,
                            1.0f};
const Masked kMaskedArtifacts{"MP_calcPixelMaskDeNoiseArtifactsLumHD",
                              MP_calcPixelMaskDeNoiseArtifactsLumHD,
                              MP_calcPixelDeNoiseLumHD,
                              true,
                              0.112f,
                              0.8f,
                              0.0f,
                              0.0f};
const Masked kMaskedSharpen{"MP_calcPixelMaskHDLumSharpen",
                            MP_calcPixelMaskHDLumSharpen,
                            MP_calcPixelHDLumSharpen,
                            false,
                            0.223f,
                            0.5f,
                            0.1f,
                            0.0f};
const Masked *const kAllMasked[] = {&kMaskedDeNoise, &kMaskedArtifacts, &kMaskedSharpen};

class MaskedPatchFilters : public ToneOperatorTest
{
protected:
    // The catalogue's defaults at full size with luminance weights 1/4, 1/2, 1/4.
    static std::unique_ptr<MP_Params> maskedParams(const Masked &op, float strength, float curve = 1.0f)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->previewscalingfactor = 1.0f;
        params->p[0][0] = strength;
        params->p[1][0] = op.quality;
        params->p[2][0] = op.sensitivity;
        params->p[3][0] = op.smoothing;
        params->p[4][0] = 0.5f;
        params->p[5][0] = op.invert;
        params->p[6][0] = 0.0f;
        setFlatCurve(*params, 7, curve);
        setLayer(*params, 8);
        return params;
    }

    // The unmasked filter with the same strength, quality and curve.
    static Image filtered(const Masked &op, const MP_Params &masked, const Image &source, int width, int height)
    {
        auto params = makeParams();
        *params = masked;
        for (int row = 2; row < 11; ++row)
            for (float &v : params->p[row])
                v = 0.0f;
        for (int i = 0; i < 12; ++i)
            params->p[2][i] = masked.p[7][i];
        setLayer(*params, 3);
        return runInPlace(op.filter, *params, source, width, height);
    }
};

// The mask at work. The detail mask of a picture whose luminance is flat (two hues of one
// luminance) is flat, so every pixel is mixed by the same weight: 65535 (D ~ 41) for
// sensitivity 0, inverted by default for the noise reduction; kept uninverted it lets
// almost nothing through. The artefact mask depends on the place in the 8 x 8 grid only.
// Each pixel is source + ((filtered - source) x ((g x mask) >> 10) >> 14).
TEST_F(MaskedPatchFilters, WorkedMixesThroughTheMasks)
{
    constexpr int width = 11, height = 9;
    const Pixel p{30000, 30000, 30000}, q{36000, 27000, 30000}; // both of luminance 30000
    std::vector<Pixel> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.push_back((i * 7 / 3) % 2 == 0 ? p : q);
    const Image source = imageOf(pixels);
    // 65535 x ((1 - s) 0.99 + 0.01) x 1e-4)^(0.8 - 0.799 sqrt s) at s = 0, truncated.
    const int detail = int(std::pow(1e-4f, 0.8f) * 65535.0f);
    struct Case {
        const Masked *op;
        float strength, invert;
        int mask; // -1: the artefact grid
        float gain;
    };
    const Case cases[] = {
        {&kMaskedDeNoise, 0.6f, 1.0f, 65535 - detail, 1.45f},
        {&kMaskedDeNoise, 0.6f, 0.0f, detail, 1.45f},
        {&kMaskedSharpen, 0.02f, 0.0f, detail, 1.015f},
        {&kMaskedSharpen, 1.0f, 1.0f, 65535 - detail, 1.75f},
        {&kMaskedArtifacts, 0.6f, 0.0f, -1, 1.0f},
        {&kMaskedArtifacts, 0.6f, 1.0f, -2, 1.0f},
    };
    for (const Case &c : cases) {
        auto params = maskedParams(*c.op, c.strength);
        params->p[2][0] = c.op->artifacts ? 1.0f : 0.0f; // the artefacts' exponent 1
        params->p[3][0] = 0.0f; // unsmoothed: the box blur's rounding would unsettle the flat mask
        params->p[5][0] = c.invert;
        const Image filter = filtered(*c.op, *params, source, width, height);
        ASSERT_NE(filter, source) << c.op->name;
        const Image result = runInPlace(c.op->entry, *params, source, width, height);
        int moved = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int mask = c.mask;
                if (mask < 0) {
                    const float dx = float(x % 8) - 3.5f, dy = float(y % 8) - 3.5f;
                    mask = int(std::sqrt(dx * dx + dy * dy) / (3.5f * std::sqrt(2.0f)) * 65535.0f);
                    if (c.mask == -2)
                        mask = 65535 - mask;
                }
                for (int ch = 0; ch < 3; ++ch) {
                    const size_t at = (size_t(y) * width + size_t(x)) * 3 + size_t(ch);
                    const int expected = MP_MaskedPatchMix(source[at], filter[at], mask, c.gain);
                    ASSERT_NEAR(int(result[at]), expected, 1) << c.op->name << " at " << x << "," << y;
                    moved += result[at] != source[at];
                }
            }
        EXPECT_GT(moved, 0) << c.op->name;
    }
}

// The integer mix: a full mask at gain 1 reaches a filtered value above the source less
// one step and one below it exactly down to 16383 levels (the shift rounds down); gain
// 1.75 overshoots and is clamped; mask 0 keeps the source.
TEST_F(MaskedPatchFilters, IntegerMixEnds)
{
    struct Case {
        int source, filtered, mask;
        float gain;
        int expected;
    };
    const Case cases[] = {
        {1000, 1001, 65535, 1.0f, 1000},    {1000, 1100, 65535, 1.0f, 1099},     {1000, 900, 65535, 1.0f, 900},
        {20000, 36384, 65535, 1.0f, 36383}, {20000, 3617, 65535, 1.0f, 3617},    {20000, 3616, 65535, 1.0f, 3617},
        {1000, 2000, 65535, 1.75f, 2749},   {60000, 65000, 65535, 1.75f, 65535}, {5000, 1000, 65535, 1.75f, 0},
        {1000, 30000, 0, 1.75f, 1000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MP_MaskedPatchMix(c.source, c.filtered, c.mask, c.gain), c.expected)
            << c.source << " -> " << c.filtered << " through " << c.mask;
}

// "Maske anzeigen" at 100 % turns the picture into the grey of curve x mask; the masking
// curve at 0 leaves the filter's result equal to the source, so the picture stays (up to
// the float conversion's last level, which a gain above 1 can double).
TEST_F(MaskedPatchFilters, MaskDisplayAndZeroCurve)
{
    constexpr int width = 16, height = 12;
    const Image source = gentleImage(width, height);
    for (const Masked *op : kAllMasked) {
        auto shown = maskedParams(*op, 0.5f);
        shown->p[6][0] = 1.0f;
        const Image grey = runInPlace(op->entry, *shown, source, width, height);
        for (size_t i = 0; i < grey.size(); i += 3) {
            ASSERT_EQ(grey[i], grey[i + 1]) << op->name << " pixel " << i / 3;
            ASSERT_EQ(grey[i], grey[i + 2]) << op->name << " pixel " << i / 3;
        }
        if (op->artifacts) {
            // Grid corner and centre: the mask's extremes, as grey.
            EXPECT_GT(grey[0], 30000) << op->name;
            EXPECT_LT(grey[3 * (3 * width + 3)], grey[0]) << op->name;
        }
        const Image still = runInPlace(op->entry, *maskedParams(*op, 0.5f, 0.0f), source, width, height);
        for (size_t i = 0; i < source.size(); ++i)
            ASSERT_LE(std::abs(int(still[i]) - int(source[i])), 2) << op->name << " value " << i;
    }
}

// Pinned outputs on a random picture wide enough for two of the filter's inner tiles and
// several tile rows: each operator at its defaults, the sharpening also at the smallest and
// the widest HD windows, and under a half-opaque mix gated by shapes. One, three and eight
// threads on every instruction set: speed work on the filter, the masks or the mix must not
// change one bit.
TEST_F(MaskedPatchFilters, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 301, height = 53;
    const Image source = detail_test::randomPicture(width, height, 0x3A5C0FFEu);
    struct Case {
        const Masked *op;
        float strength, quality;
        bool mixed;
        uint64_t hash;
    };
    const Case cases[] = {
        {&kMaskedDeNoise, 0.3f, kMaskedDeNoise.quality, false, 0x37498788dfdd0802ull},
        {&kMaskedArtifacts, 0.3f, kMaskedArtifacts.quality, false, 0x12e697b9cadbce34ull},
        {&kMaskedSharpen, 0.5f, kMaskedSharpen.quality, false, 0x1ab668421d863e19ull},
        {&kMaskedSharpen, 0.8f, 0.1f, false, 0xe80df5bf75573907ull},
        {&kMaskedSharpen, 0.5f, 1.0f, false, 0x8665aaf2fac77f92ull},
        {&kMaskedSharpen, 0.5f, 0.5f, true, 0x6be1ab000ba80845ull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = maskedParams(*c.op, c.strength);
            params->p[1][0] = c.quality;
            if (c.mixed) {
                setLayer(*params, 8, 0.0f, 60.0f);
                detail_test::setShapes(*params, 9);
            }
            const Image result = runInPlace(c.op->entry, *params, source, width, height);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            std::string(c.op->name) + " quality " + std::to_string(c.quality) +
                                                (c.mixed ? " mixed" : "") + setting);
        }
    });
}

// In place and between two buffers alike; the geometry of row 9 confines the change (to
// the float conversion's last level, times the gain);
// tiny and one-pixel-wide pictures and a preset's values past the ends run as the ends.
TEST_F(MaskedPatchFilters, PathsSizesAndPresetValues)
{
    constexpr int width = 37, height = 29;
    const Image source = patternImage(width, height);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Masked *op : kAllMasked) {
        auto params = maskedParams(*op, 0.7f);
        params->p[2][0] = 0.1f;
        expectInPlaceMatchesSeparate(op->name, *params, source, width, height);

        auto shaped = maskedParams(*op, 0.7f);
        detail_test::setShapes(*shaped, 9);
        const Image gated = runInPlace(op->entry, *shaped, source, width, height);
        auto probe = std::make_unique<MP_Params>(*shaped);
        MP_PrepareGeometrySets(width, height, 9, probe.get());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (MP_calcGeometryMethodOpacity(x, y, width, height, 9, probe.get()) <= 0.0f)
                    for (int c = 0; c < 3; ++c) {
                        const size_t at = (size_t(y) * width + size_t(x)) * 3 + size_t(c);
                        ASSERT_LE(std::abs(int(gated[at]) - int(source[at])), 2) << op->name << " " << x << "," << y;
                    }

        for (const auto &[w, h] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{2, 2}}) {
            auto extreme = maskedParams(*op, 1.0f);
            extreme->p[1][0] = 1.0f;
            extreme->p[3][0] = 1.0f;
            extreme->p[6][0] = 0.5f;
            const Image small = gentleImage(w, h);
            EXPECT_EQ(runInPlace(op->entry, *extreme, small, w, h).size(), small.size());
        }

        auto ends = maskedParams(*op, 1.0f);
        for (int row : {1, 2, 3, 4, 5, 6})
            ends->p[row][0] = 1.0f;
        auto beyond = maskedParams(*op, 4.0f);
        for (int row : {1, 2, 3, 4, 5, 6})
            beyond->p[row][0] = 9.0f;
        EXPECT_EQ(runInPlace(op->entry, *beyond, source, width, height),
                  runInPlace(op->entry, *ends, source, width, height))
            << op->name;
        auto zero = maskedParams(*op, 0.0f);
        for (int row : {1, 2, 3, 4, 5, 6})
            zero->p[row][0] = 0.0f;
        auto below = maskedParams(*op, nan);
        for (int row : {1, 2, 3, 4, 5, 6})
            below->p[row][0] = row % 2 ? -3.0f : nan;
        EXPECT_EQ(runInPlace(op->entry, *below, source, width, height),
                  runInPlace(op->entry, *zero, source, width, height))
            << op->name;
    }
}

std::vector<float> g_maskedFractions;
void recordMaskedFraction(int, float fraction)
{
    g_maskedFractions.push_back(fraction);
}

// Progress ends with the filter, at the end of the stored window; the mask and mix report
// nothing more. An aborted run reports it and leaves a separate destination alone.
TEST_F(MaskedPatchFilters, ProgressAndAbort)
{
    for (const Masked *op : kAllMasked) {
        Image image = gentleImage(20, 14);
        auto params = maskedParams(*op, 0.5f);
        g_maskedFractions.clear();
        MP_SetProgressReporter(recordMaskedFraction);
        ASSERT_EQ(MP_CalcPixelByName(op->name, 20, 14, image.data(), image.data(), 6, 6, params.get(), 3, 0.2f, 0.4f),
                  0);
        MP_SetProgressReporter(nullptr);
        ASSERT_EQ(g_maskedFractions.size(), 1u) << op->name;
        EXPECT_FLOAT_EQ(g_maskedFractions.back(), 0.6f) << op->name;

        const Image source = gentleImage(8, 6);
        Image input = source, destination(source.size(), 7);
        MP_UI_SetAbort(1);
        const int result =
            MP_CalcPixelByName(op->name, 8, 6, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED) << op->name;
        EXPECT_EQ(destination, Image(source.size(), 7)) << op->name;
        EXPECT_EQ(input, source) << op->name;
    }
}

} // namespace masked_patch_filters_test
