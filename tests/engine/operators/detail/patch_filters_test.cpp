#include "operators/detail/patch_filters.h"

#include "core/engine_state.h"
#include "core/progress.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/detail/patch_reference.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace patch_filters_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

enum class Kind { Chroma, Luminance, Sharpen };

struct Operator {
    const char *name;
    OperatorEntry entry;
    Kind kind;
    int grade;
    int curveRow, layerRow, geometryRow;
};
const Operator kOperators[] = {
    {"MP_calcPixelDeNoiseHD", MP_calcPixelDeNoiseHD, Kind::Chroma, MP_PATCH_HD, 2, 3, 4},
    {"MP_calcPixelDeNoiseUHD", MP_calcPixelDeNoiseUHD, Kind::Chroma, MP_PATCH_UHD, 2, 3, 4},
    {"MP_calcPixelDeNoiseU2HD", MP_calcPixelDeNoiseU2HD, Kind::Chroma, MP_PATCH_U2HD, 2, 3, 4},
    {"MP_calcPixelDeNoiseLumHD", MP_calcPixelDeNoiseLumHD, Kind::Luminance, MP_PATCH_HD, 2, 3, 4},
    {"MP_calcPixelDeNoiseLumUHD", MP_calcPixelDeNoiseLumUHD, Kind::Luminance, MP_PATCH_UHD, 2, 3, 4},
    {"MP_calcPixelDeNoiseLumU2HD", MP_calcPixelDeNoiseLumU2HD, Kind::Luminance, MP_PATCH_U2HD, 2, 3, 4},
    {"MP_calcPixelDeNoiseLumIterHD", MP_calcPixelDeNoiseLumIterHD, Kind::Luminance, MP_PATCH_HD_ITER, 3, 4, 5},
    {"MP_calcPixelHDLumSharpen", MP_calcPixelHDLumSharpen, Kind::Sharpen, MP_PATCH_HD, 2, 3, 4},
    {"MP_calcPixelUHDLumSharpen", MP_calcPixelUHDLumSharpen, Kind::Sharpen, MP_PATCH_UHD, 2, 3, 4},
    {"MP_calcPixelU2HDLumSharpen", MP_calcPixelU2HDLumSharpen, Kind::Sharpen, MP_PATCH_U2HD, 2, 3, 4},
};
const Operator &kChromaHD = kOperators[0];
const Operator &kLumHD = kOperators[3];
const Operator &kLumIter = kOperators[6];
const Operator &kSharpenHD = kOperators[7];

class PatchFilters : public ToneOperatorTest
{
protected:
    // Luminance weights that add up to exactly 1, full size, the masking curve at `mask`.
    static std::unique_ptr<MP_Params> patchParams(const Operator &op, float strength, float quality, float mask)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->previewscalingfactor = 1.0f;
        params->p[0][0] = strength;
        params->p[1][0] = quality;
        setFlatCurve(*params, op.curveRow, mask);
        setLayer(*params, op.layerRow);
        return params;
    }

    // The similarity the run's table holds for a patch distance of `fraction` (mean
    // squared difference as a fraction): exp(-(j / 65535)^2 / h^2), j the truncated
    // distance on the 16-bit scale.
    static double similarity(double fraction, double constant, double strength)
    {
        const double h = constant * strength * strength + 0.000001;
        const double j = std::floor(fraction * 65535.0);
        return std::exp(-(j / 65535.0) * (j / 65535.0) / (h * h));
    }

    // A pinned output: the operator at `strength` and `quality`, the preview's `scaling`,
    // and when `mixed` a half-opaque mix gated by shapes.
    struct HashCase {
        const Operator *op;
        float strength, quality;
        bool mixed;
        uint64_t hash;
        float scaling = 1.0f;
    };
    static void expectRecordedHash(const HashCase &c, const Image &source, int width, int height,
                                   const std::string &setting)
    {
        auto params = patchParams(*c.op, c.strength, c.quality, 1.0f);
        params->previewscalingfactor = c.scaling;
        if (c.mixed) {
            setLayer(*params, c.op->layerRow, 0.0f, 60.0f);
            detail_test::setShapes(*params, c.op->geometryRow);
        }
        const Image result = runInPlace(c.op->entry, *params, source, width, height);
        detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                        std::string(c.op->name) + " quality " + std::to_string(c.quality) +
                                            (c.mixed ? " mixed" : "") + " scaling " + std::to_string(c.scaling) +
                                            setting);
    }
};

TEST_F(PatchFilters, GradesAndSlices)
{
    struct Radii {
        int grade;
        float quality;
        int patch, search;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The catalogue's defaults first; out-of-range presets are held to the ends.
    const Radii radii[] = {
        {MP_PATCH_HD, 0.223f, 2, 3},      {MP_PATCH_UHD, 0.5f, 2, 15},  {MP_PATCH_U2HD, 0.195f, 2, 10},
        {MP_PATCH_HD_ITER, 0.223f, 1, 3}, {MP_PATCH_HD, 0.0f, 1, 1},    {MP_PATCH_HD, 0.12f, 1, 2},
        {MP_PATCH_HD, 0.23f, 2, 3},       {MP_PATCH_HD, 1.0f, 2, 10},   {MP_PATCH_UHD, 1.0f, 2, 20},
        {MP_PATCH_U2HD, 0.0f, 2, 1},      {MP_PATCH_U2HD, 1.0f, 2, 50}, {MP_PATCH_HD_ITER, 1.0f, 1, 10},
        {MP_PATCH_U2HD, 7.0f, 2, 50},     {MP_PATCH_UHD, -3.0f, 2, 11}, {MP_PATCH_HD, nan, 1, 1},
    };
    for (const Radii &r : radii) {
        const MP_PatchRadii got = MP_PatchFilterRadii(r.grade, r.quality);
        EXPECT_EQ(got.patch, r.patch) << r.grade << " at " << r.quality;
        EXPECT_EQ(got.search, r.search) << r.grade << " at " << r.quality;
    }

    // Chroma: the height over (64 T) / 4, 6 or 8 rows. Luminance: sqrt(area) / (64 T),
    // doubled or more by a search radius of 16 or more in UHD and U2HD.
    EXPECT_EQ(MP_PatchChromaSliceCount(MP_PATCH_HD, 400, 4), 6);
    EXPECT_EQ(MP_PatchChromaSliceCount(MP_PATCH_UHD, 400, 4), 9);
    EXPECT_EQ(MP_PatchChromaSliceCount(MP_PATCH_U2HD, 400, 4), 12);
    EXPECT_EQ(MP_PatchChromaSliceCount(MP_PATCH_HD, 1, 64), 1);
    EXPECT_EQ(MP_PatchLumSliceCount(MP_PATCH_HD, 10, 1000, 1000, 8), 1);
    EXPECT_EQ(MP_PatchLumSliceCount(MP_PATCH_HD, 10, 6000, 4000, 8), 9);
    EXPECT_EQ(MP_PatchLumSliceCount(MP_PATCH_UHD, 15, 1000, 1000, 8), 1);
    EXPECT_EQ(MP_PatchLumSliceCount(MP_PATCH_UHD, 16, 1000, 1000, 8), 2);
    EXPECT_EQ(MP_PatchLumSliceCount(MP_PATCH_U2HD, 50, 6000, 4000, 8), 54);
    EXPECT_EQ(MP_PatchLumSliceCount(MP_PATCH_HD_ITER, 10, 0, 0, 8), 1);
}

// One row [a, b, a, b, a] of grey at quality 0 (patch 1, search 1): the middle pixel's
// candidates are itself and its two neighbours, whose patches differ from its own by
// a - b at every point. Its mean is (a + 2 s b) / (1 + 2 s), s the similarity of that
// distance; sharpening pushes the pixel 1.2 times its distance from that mean.
TEST_F(PatchFilters, WorkedMiddlePixels)
{
    constexpr uint16_t a = 30000, b = 30655;
    const Image row = imageOf({{a, a, a}, {b, b, b}, {a, a, a}, {b, b, b}, {a, a, a}});
    struct Case {
        const Operator *op;
        float strength;
        double constant;
    };
    // Strengths where the similarity is near 1, in between (0.49 and 0.29) and 0.
    const Case cases[] = {
        {&kChromaHD, 1.0f, 0.27},   {&kChromaHD, 0.02f, 0.27}, {&kChromaHD, 0.0f, 0.27}, {&kLumHD, 1.0f, 0.09},
        {&kLumHD, 0.03f, 0.09},     {&kLumHD, 0.0f, 0.09},     {&kLumIter, 0.03f, 0.09}, {&kSharpenHD, 1.0f, 0.09},
        {&kSharpenHD, 0.03f, 0.09}, {&kSharpenHD, 0.0f, 0.09},
    };
    const double difference = (double(b) - double(a)) / 65535.0;
    for (const Case &c : cases) {
        const double s = similarity(difference * difference, c.constant, c.strength);
        const double mean = (double(a) + 2.0 * s * double(b)) / (1.0 + 2.0 * s);
        const double expected = c.op->kind == Kind::Sharpen ? a + 1.2 * (a - mean) : mean;
        const Image result = runInPlace(c.op->entry, *patchParams(*c.op, c.strength, 0.0f, 1.0f), row, 5, 1);
        expectNear(pixelAt(result, 2), {expected, expected, expected}, 1.0, c.op->name);
        // Half opacity: halfway from the pixel.
        auto half = patchParams(*c.op, c.strength, 0.0f, 1.0f);
        setLayer(*half, c.op->layerRow, 0.0f, 50.0f);
        const double halfway = 0.5 * a + 0.5 * expected;
        expectNear(pixelAt(runInPlace(c.op->entry, *half, row, 5, 1), 2), {halfway, halfway, halfway}, 1.5, c.op->name);

        // The same stripes as columns of a 9 x 9 picture, whose middle pixel has its patch
        // and window inside: its candidates above and below match it exactly.
        std::vector<Pixel> columns;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                columns.push_back(x % 2 == 0 ? Pixel{a, a, a} : Pixel{b, b, b});
        const double inside = (3.0 * a + 2.0 * s * b) / (3.0 + 2.0 * s);
        const double insideExpected = c.op->kind == Kind::Sharpen ? a + 1.2 * (a - inside) : inside;
        const Image striped =
            runInPlace(c.op->entry, *patchParams(*c.op, c.strength, 0.0f, 1.0f), imageOf(columns), 9, 9);
        expectNear(pixelAt(striped, 4 * 9 + 4), {insideExpected, insideExpected, insideExpected}, 1.0, c.op->name);
    }
}

// Two colours of one luminance: the luminance filter finds the patches alike and mixes
// the hues, the chroma filter compares each channel and keeps the pixel; the sharpening
// pushes each channel away from the mixed mean and clamps.
TEST_F(PatchFilters, LuminanceMixesHuesChromaKeepsThem)
{
    const Pixel p{30000, 30000, 30000}, q{36000, 27000, 30000}; // both of luminance 30000
    const Image row = imageOf({p, q, p, q, p});
    const Pixel chroma = pixelAt(runInPlace(kChromaHD.entry, *patchParams(kChromaHD, 0.01f, 0.0f, 1.0f), row, 5, 1), 2);
    const double kept = converted(30000);
    expectNear(chroma, {kept, kept, kept}, 1.0, "chroma");
    const Pixel lum = pixelAt(runInPlace(kLumHD.entry, *patchParams(kLumHD, 0.01f, 0.0f, 1.0f), row, 5, 1), 2);
    expectNear(lum, {34000, 28000, 30000}, 1.0, "luminance");
    const Pixel sharp =
        pixelAt(runInPlace(kSharpenHD.entry, *patchParams(kSharpenHD, 0.01f, 0.0f, 1.0f), row, 5, 1), 2);
    expectNear(sharp, {30000 - 1.2 * 4000, 30000 + 1.2 * 2000, 30000}, 1.0, "sharpen");

    // Overshoot is clamped: 0.95 between two 0.8 and 0.05 between two 0.2 are pushed
    // beyond 1 and below 0 (the neighbours' similarity exp(-0.0625) at strength 1).
    const uint16_t c95 = 62258, c80 = 52428, c05 = 3277, c20 = 13107;
    const auto grey = [](uint16_t v) { return Pixel{v, v, v}; };
    const auto sharpenMiddle = [&](uint16_t centre, uint16_t around) {
        const Image picture = imageOf({grey(centre), grey(around), grey(centre), grey(around), grey(centre)});
        return pixelAt(runInPlace(kSharpenHD.entry, *patchParams(kSharpenHD, 1.0f, 0.0f, 1.0f), picture, 5, 1), 2);
    };
    EXPECT_EQ(sharpenMiddle(c95, c80), grey(65535));
    EXPECT_EQ(sharpenMiddle(c05, c20), grey(0));
}

// The HD luminance filters worked out plainly with the mask at 1 and full size: one weight
// per candidate of the clipped diamond window, from the distance of the luminance patches
// formed in single precision point by point (so that its truncation picks the same table
// entry), then each channel's mean, pushed for the sharpening; the rest in double precision.
// Noisy pictures of several tiles of rows and columns in one task, a narrow and a short
// one, 5- and 13-point patches: every pixel, at the border and inside.
TEST_F(PatchFilters, LuminanceFiltersMatchAPlainReference)
{
    constexpr float strength = 0.2f;
    const auto reference = [&](const Operator &op, const Image &source, int width, int height, int k, int l) {
        const auto value = [&](int x, int y, int c) {
            return float(source[(size_t(y) * width + x) * 3 + c]) * (1.0f / 65535.0f);
        };
        std::vector<float> plane(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                plane[size_t(y) * width + x] = 0.25f * value(x, y, 0) + 0.5f * value(x, y, 1) + 0.25f * value(x, y, 2);
        const auto luminance = [&](int x, int y) { return plane[size_t(y) * width + x]; };
        Image result(source.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int kx0 = std::max(-k, -x), kx1 = std::min(k, width - 1 - x);
                const int ky0 = std::max(-k, -y), ky1 = std::min(k, height - 1 - y);
                const std::vector<patch_reference::PatchPoint> patch =
                    patch_reference::DiamondPatch(k, kx0, kx1, ky0, ky1);
                double sums[3] = {0.0, 0.0, 0.0}, norm = 0.0;
                for (int oy = -l; oy <= l; ++oy)
                    for (int ox = -(l - std::abs(oy)); ox <= l - std::abs(oy); ++ox) {
                        const int xc = x + ox, yc = y + oy;
                        if (xc + kx0 < 0 || xc + kx1 >= width || yc + ky0 < 0 || yc + ky1 >= height)
                            continue;
                        float distance = 0.0f;
                        for (const patch_reference::PatchPoint &p : patch) {
                            const float d = luminance(xc + p.dx, yc + p.dy) - luminance(x + p.dx, y + p.dy);
                            distance += p.w * (d * d);
                        }
                        const double s = similarity(std::min(double(int(distance)), 65535.0) / 65535.0, 0.09, strength);
                        for (int c = 0; c < 3; ++c)
                            sums[c] += s * double(value(xc, yc, c));
                        norm += s;
                    }
                for (int c = 0; c < 3; ++c) {
                    const double own = value(x, y, c), mean = sums[c] / norm;
                    const double v = op.kind == Kind::Sharpen ? own + 1.2 * (own - mean) : mean;
                    result[(size_t(y) * width + x) * 3 + c] = uint16_t(std::clamp(v, 0.0, 1.0) * 65535.0);
                }
            }
        return result;
    };
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1100, 36}, Size{3, 40}, Size{40, 3}})
        for (float quality : {0.0f, 0.3f}) {
            Image source(size_t(size.width) * size.height * 3);
            for (size_t i = 0; i < source.size(); ++i)
                source[i] = uint16_t(30000 + int((i * 7919u + (i / 3) * 104729u) % 12000u) - 6000 + 400 * int(i % 3));
            const int k = quality > 0.1f ? 2 : 1, l = int(quality * 9.0f + 0.1f) + 1;
            for (const Operator *op : {&kLumHD, &kSharpenHD}) {
                const Image expected = reference(*op, source, size.width, size.height, k, l);
                const Image result =
                    runInPlace(op->entry, *patchParams(*op, strength, quality, 1.0f), source, size.width, size.height);
                int worst = 0;
                for (size_t i = 0; i < result.size(); ++i)
                    worst = std::max(worst, std::abs(int(result[i]) - int(expected[i])));
                EXPECT_LE(worst, 2) << op->name << " " << size.width << " x " << size.height << " at quality "
                                    << quality;
            }
        }
}

// A single pixel, a flat picture and a masking curve at 0 keep their colours up to the
// float conversion (257 comes back as 256), in every grade.
TEST_F(PatchFilters, FlatPicturesSinglePixelsAndAZeroMaskStay)
{
    constexpr int width = 13, height = 11;
    const Image flat = imageOf(std::vector<Pixel>(size_t(width) * height, Pixel{257, 40000, 777}));
    const Image picture = gentleImage(width, height);
    Image convertedPicture = picture;
    for (uint16_t &v : convertedPicture)
        v = converted(v);
    for (const Operator &op : kOperators) {
        const Image single = runInPlace(op.entry, *patchParams(op, 0.8f, 0.6f, 1.0f), Image{257, 65535, 0}, 1, 1);
        EXPECT_EQ(single, (Image{256, converted(65535), 0})) << op.name;
        // The mean of equal values may lose its last bit in the sums.
        const Image result = runInPlace(op.entry, *patchParams(op, 0.8f, 0.6f, 1.0f), flat, width, height);
        for (size_t i = 0; i < flat.size(); ++i)
            ASSERT_LE(std::abs(int(result[i]) - int(converted(flat[i]))), 1) << op.name << " value " << i;
        EXPECT_EQ(runInPlace(op.entry, *patchParams(op, 0.8f, 0.6f, 0.0f), picture, width, height), convertedPicture)
            << op.name;
    }
}

// Every operator in place and between two buffers alike, the direct and the mixing path
// alike (layer mode 48 has no meaning); geometry once per family.
TEST_F(PatchFilters, PathsAgreeInPlaceAndGeometryGates)
{
    constexpr int width = 37, height = 29;
    const Image source = patternImage(width, height);
    for (const Operator &op : kOperators) {
        auto params = patchParams(op, 0.7f, 0.5f, 0.9f);
        expectInPlaceMatchesSeparate(op.name, *params, source, width, height);
        expectDirectMatchesMixed(op.name, *params, op.layerRow, 0, source, width, height);
    }
    for (const Operator *op : {&kChromaHD, &kLumIter, &kSharpenHD})
        expectGeometryGates(op->entry, *patchParams(*op, 0.7f, 0.5f, 0.9f), op->geometryRow, converted);
    // The luminance filters' inner path forms its similarities itself, eight at a time with
    // AVX2: both levels give the same bits.
    const mp_simd::Level saved = mp_simd::level();
    for (const Operator *op : {&kLumHD, &kSharpenHD}) {
        auto params = patchParams(*op, 0.7f, 0.5f, 0.9f);
        mp_simd::setLevel(mp_simd::Level::Baseline);
        const Image baseline = runInPlace(op->entry, *params, source, width, height);
        mp_simd::setLevel(mp_simd::Level::Avx2);
        EXPECT_EQ(runInPlace(op->entry, *params, source, width, height), baseline) << op->name;
    }
    mp_simd::setLevel(saved);
}

// The widest grades on tiny and one-pixel-wide pictures: windows shrink to what the
// picture holds. Settings a preset may hold outside the controls' ranges (and a preview
// factor above 1, which the engine never sets) run as their nearest ends.
TEST_F(PatchFilters, ExtremeSizesAndSettings)
{
    struct Size {
        int width, height;
    };
    for (const Operator &op : kOperators)
        for (const Size size : {Size{1, 7}, Size{7, 1}, Size{2, 2}, Size{3, 60}})
            for (float quality : {0.0f, 1.0f}) {
                const Image source = gentleImage(size.width, size.height);
                const Image result =
                    runInPlace(op.entry, *patchParams(op, 1.0f, quality, 1.0f), source, size.width, size.height);
                EXPECT_EQ(result.size(), source.size());
            }

    constexpr int width = 17, height = 9;
    const Image source = gentleImage(width, height);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Operator *op : {&kChromaHD, &kLumHD, &kSharpenHD}) {
        const Image full = runInPlace(op->entry, *patchParams(*op, 1.0f, 1.0f, 1.0f), source, width, height);
        auto beyond = patchParams(*op, 5.0f, 9.0f, 1.0f);
        beyond->previewscalingfactor = 3.0f;
        EXPECT_EQ(runInPlace(op->entry, *beyond, source, width, height), full) << op->name;
        const Image none = runInPlace(op->entry, *patchParams(*op, 0.0f, 0.0f, 1.0f), source, width, height);
        EXPECT_EQ(runInPlace(op->entry, *patchParams(*op, nan, nan, 1.0f), source, width, height), none) << op->name;
    }
}

// Pinned outputs of every grade on a random picture of odd size, with a border wider than
// the largest window and an inside worked in runs along the rows: at their catalogue
// defaults, the smallest HD window, a half-opaque mix gated by shapes, and the preview's
// scaling factor (a steep similarity: many candidates weightless). One, three and eight
// threads (tiles cut at other rows and columns), on every instruction set: speed work on the
// sums must not change one bit.
TEST_F(PatchFilters, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 101, height = 67;
    const Image source = detail_test::randomPicture(width, height, 0x5EED1234u);
    // The same in an eighth of the range: at the preview's factor most of its candidates
    // keep some weight.
    Image gentle(source);
    for (uint16_t &value : gentle)
        value = uint16_t(value / 8 + 20000);
    const HashCase cases[] = {
        {&kOperators[0], 0.3f, 0.223f, false, 0x55b29a4307cde078ull},
        {&kOperators[0], 0.6f, 0.0f, false, 0x54972b61b382c08eull},
        {&kOperators[1], 0.3f, 0.5f, false, 0x73f40a90b6a35d34ull},
        {&kOperators[1], 0.5f, 0.5f, true, 0xb085722e74e7c1c8ull},
        {&kOperators[2], 0.3f, 0.195f, false, 0x7cc6410ee2dd3418ull},
        // At full strength no similarity underflows to 0: every candidate keeps a weight.
        {&kOperators[2], 1.0f, 0.195f, false, 0x24e6529d2a1ef5e5ull},
        {&kOperators[3], 0.3f, 0.223f, false, 0x2efd8f3bd6a960c8ull},
        {&kOperators[4], 0.3f, 0.5f, false, 0xa36e0a1664e0d407ull},
        {&kOperators[5], 0.3f, 0.195f, true, 0x8646ebfc4397cde9ull},
        {&kOperators[6], 0.3f, 0.223f, false, 0x6798c4faf008d594ull},
        {&kOperators[7], 0.5f, 0.223f, false, 0xe5ba276fd1c4a4ddull},
        {&kOperators[8], 0.5f, 0.5f, false, 0x77c389f55a152132ull},
        {&kOperators[9], 0.5f, 0.195f, false, 0xd4fc251005c24a82ull},
        {&kOperators[1], 0.3f, 0.5f, false, 0x058aadf474327e7full, 0.27f},
        {&kOperators[4], 0.3f, 0.5f, false, 0xc3df33754733a8f2ull, 0.27f},
        {&kOperators[8], 0.5f, 0.5f, true, 0xba4060900c1204d1ull, 0.27f},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const HashCase &c : cases)
            expectRecordedHash(c, c.scaling < 1.0f ? gentle : source, width, height, setting);
    });
}

// A smooth picture with fine noise and one hard-edged block: most patch distances are a few
// steps of the 16-bit scale, with runs of large ones along the block's edges, so that the
// similarities of near and of far patches both take their share. The wide windows, whose
// candidates the luminance tiles do not take, at full size and at the preview's factor.
TEST_F(PatchFilters, SmoothPicturesMatchTheRecordedHashes)
{
    constexpr int width = 157, height = 71;
    const Image smooth =
        detail_test::smoothBlockPicture({width, height, 0x2468ACE1u, 12000, 150, 200, 60, 110, 20, 50, 9000});
    struct Case {
        const Operator *op;
        float strength, quality, scaling;
        uint64_t hash;
    };
    const Case cases[] = {
        {&kOperators[1], 0.3f, 0.5f, 1.0f, 0xe87620f517c102cbull},
        {&kOperators[1], 0.3f, 0.5f, 0.27f, 0x9ed667a498fde211ull},
        {&kOperators[0], 0.3f, 1.0f, 1.0f, 0xab9c9421fa04d6a0ull},
        {&kOperators[2], 0.3f, 0.195f, 0.27f, 0x69aa547066747b19ull},
        {&kOperators[4], 0.3f, 0.5f, 1.0f, 0x9a4ed97a807f35e6ull},
        {&kOperators[8], 0.5f, 0.5f, 0.27f, 0xa491837e097b170eull},
        // Search radius 25: window rows of up to 51 candidates.
        {&kOperators[2], 0.3f, 0.5f, 1.0f, 0x2d7ca621c01906c7ull},
        {&kOperators[5], 0.3f, 0.5f, 0.27f, 0x8f2d9da63743bd52ull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = patchParams(*c.op, c.strength, c.quality, 1.0f);
            params->previewscalingfactor = c.scaling;
            const Image result = runInPlace(c.op->entry, *params, smooth, width, height);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            std::string(c.op->name) + " quality " + std::to_string(c.quality) +
                                                " scaling " + std::to_string(c.scaling) + setting);
        }
    });
}

// A strip lower than the chroma grades' windows: along its top and bottom rows the patch is
// cut off on one side and the window on both, and the middle rows are worked in tiles.
// Plain and mixed through shapes, at full size and at the preview's factor.
TEST_F(PatchFilters, StripsLowerThanTheWindowMatchTheRecordedHashes)
{
    constexpr int width = 90, height = 7;
    const Image source = detail_test::randomPicture(width, height, 0x13579BDFu);
    const HashCase cases[] = {
        {&kOperators[1], 0.3f, 0.5f, false, 0x3d6c0bb6c8e17f08ull},
        {&kOperators[1], 0.5f, 0.5f, true, 0x1e6baacbc5587479ull},
        {&kOperators[2], 0.3f, 0.195f, false, 0x606ae3d35a790e1dull, 0.27f},
        {&kOperators[0], 0.6f, 0.0f, false, 0x72de9f657cd4567full},
    };
    detail_test::forEachEngineSetting({1, 3}, [&](const std::string &setting) {
        for (const HashCase &c : cases)
            expectRecordedHash(c, source, width, height, setting);
    });
}

std::vector<float> g_patchFractions;
void recordPatchFraction(int, float fraction)
{
    g_patchFractions.push_back(fraction);
}

// Progress inside the stored window: the chroma grades after every fourth slice at low
// quality and after every slice above quality index 4, the luminance grades after every
// slice (one for a small picture, two for a search radius of 16). An aborted run reports
// it and leaves a separate destination alone.
TEST_F(PatchFilters, ProgressAndAbort)
{
    struct Case {
        const Operator *op;
        float quality;
        int width, height;
        size_t reports;
        float last;
    };
    // Four threads: a chroma HD slice is 64 rows, so 400 rows make 6 slices; at quality
    // index 0 the reports come after slices 0 and 4, which ends at row 333.
    const Case cases[] = {
        {&kChromaHD, 0.0f, 2, 400, 2, 0.2f + 0.4f * (333.0f / 400.0f)},
        {&kChromaHD, 0.6f, 2, 400, 6, 0.6f},
        {&kLumHD, 1.0f, 2, 400, 1, 0.6f},
        {&kOperators[4], 0.5f, 30, 30, 1, 0.6f}, // UHD, search radius 15
        {&kOperators[4], 0.6f, 30, 30, 2, 0.6f}, // 16
        {&kSharpenHD, 0.5f, 30, 30, 1, 0.6f},
    };
    for (const Case &c : cases) {
        Image image = gentleImage(c.width, c.height);
        auto params = patchParams(*c.op, 0.5f, c.quality, 1.0f);
        g_patchFractions.clear();
        MP_SetProgressReporter(recordPatchFraction);
        ASSERT_EQ(MP_CalcPixelByName(c.op->name, c.width, c.height, image.data(), image.data(), 6, 6, params.get(), 3,
                                     0.2f, 0.4f),
                  0);
        MP_SetProgressReporter(nullptr);
        EXPECT_EQ(g_patchFractions.size(), c.reports) << c.op->name << " at " << c.quality;
        ASSERT_FALSE(g_patchFractions.empty());
        EXPECT_FLOAT_EQ(g_patchFractions.back(), c.last) << c.op->name << " at " << c.quality;
    }

    for (const Operator &op : kOperators) {
        const Image source = gentleImage(8, 6);
        Image input = source, destination(source.size(), 7);
        auto params = patchParams(op, 0.5f, 0.5f, 1.0f);
        MP_UI_SetAbort(1);
        const int result =
            MP_CalcPixelByName(op.name, 8, 6, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED) << op.name;
        EXPECT_EQ(destination, Image(source.size(), 7)) << op.name;
    }
}

} // namespace patch_filters_test
