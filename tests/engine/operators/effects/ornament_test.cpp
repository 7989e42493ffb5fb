/*
 * Checks the ornament operator on small generated pictures, from the exact blend arithmetic
 * through mirror symmetry, repeatability, layer mixing and geometry to odd settings and aborts.
 * Settings become an MP_Params record in ornamentParams, and the operator then runs on that record
 * through runInPlace or a direct call. The strictest test compares it bit for bit with
 * referenceMask, a plain single-threaded walk that derives the same dots from the same rows. The
 * abort flag and the thread count belong to the engine, not to a test, so a change to either
 * outlasts the call that made it.
 */
#include "operators/effects/ornament.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/types.h"
#include "engine/operators/effects/block_picture.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "operators/effects/effect_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ornament_test
{

using namespace tone_test;

constexpr int kColourRow = 7, kLayerRow = 8;

class Ornament : public ToneOperatorTest
{
protected:
    // Clears the abort flag even when an ASSERT leaves a test early; a flag left set would make
    // the runs of later tests abort as well.
    void TearDown() override { MP_UI_SetAbort(0); }
};

struct Settings {
    float length = 0.5f, radius = 0.4f, extent = 0.35f, rays = 0.75f, fluctuation = 0.5f, attraction = 0.5f,
          variant = 0.5f;
    float colour[3] = {1.0f, 1.0f, 1.0f};
};

std::unique_ptr<MP_Params> ornamentParams(const Settings &s)
{
    auto params = makeParams();
    // The position in this list is the parameter row, and referenceMask reads rows 0 to 6 in the
    // same order. Swapping two entries would still compile but steer the wrong slider.
    const float sliders[] = {s.length, s.radius, s.extent, s.rays, s.fluctuation, s.attraction, s.variant};
    for (int row = 0; row < 7; ++row)
        params->p[row][0] = sliders[row];
    // The colour occupies columns 2 to 4 of its row; the reference comparison reads it back from
    // the same offset.
    for (int c = 0; c < 3; ++c)
        params->p[kColourRow][2 + c] = s.colour[c];
    setLayer(*params, kLayerRow);
    params->previewscalingfactor = 1.0f;
    return params;
}

// Settings that fill a small picture with dots: a long extent and a radius of about 8.
Settings denseSettings()
{
    // By the arithmetic in referenceMask this gives 0.15 x 49 + 1 = 8.35 pixels of radius, 0.1 x
    // 50000 x 1.5 + 1 = 7501 points a ray and, with the default 0.75, 30 rays.
    Settings s;
    s.radius = 0.15f;
    s.extent = 1.0f;
    s.length = 0.1f;
    return s;
}

Image flatImage(int width, int height, uint16_t value)
{
    return Image(size_t(width) * size_t(height) * 3, value);
}

// The mask lays the colour over the picture in 14-bit steps: (C m + v (16384 - m)) >> 14
// with m = mask >> 2. On black with white, a pixel shows 4m - 1 (0 for m = 0, 65531 for
// the full mask), so m can be read back and the same ornament on grey worked out exactly.
TEST_F(Ornament, TheMaskLaysTheColourInFourteenBitSteps)
{
    constexpr int W = 64, H = 48, kGrey = 20000;
    const auto params = ornamentParams(denseSettings());
    const Image black = runInPlace(MP_calcPixelOrnament, *params, flatImage(W, H, 0), W, H);
    const Image grey = runInPlace(MP_calcPixelOrnament, *params, flatImage(W, H, kGrey), W, H);
    int covered = 0, highest = 0;
    for (size_t i = 0; i < black.size(); ++i) {
        ASSERT_TRUE(black[i] == 0 || black[i] % 4 == 3) << i;
        // Inverts the blend on black: a value of 3 gives m = 1 and 40003 gives m = 10001, while 0
        // has to be taken apart because it does not follow 4m - 1.
        const uint32_t m = black[i] == 0 ? 0 : (black[i] + 1u) / 4u;
        // The two weights add up to 16384, so the sum stays below 2^30 and fits 32 bits. With m =
        // 8192 the grey becomes (65535 + 20000) / 2, truncated to 42767.
        ASSERT_EQ(grey[i], uint16_t((65535u * m + uint32_t(kGrey) * (16384u - m)) >> 14)) << i;
        covered += m > 0;
        highest = std::max<int>(highest, black[i]);
    }
    // An empty or a completely covered mask would satisfy the loop above without testing much, so
    // coverage must lie between a tenth of the values and all of them, with at least one dot near
    // full strength.
    EXPECT_GT(covered, int(black.size()) / 10);
    EXPECT_LT(covered, int(black.size()));
    EXPECT_GT(highest, 60000);

    // Another colour scales each channel by it.
    Settings tinted = denseSettings();
    tinted.colour[0] = 0.5f;
    tinted.colour[1] = 0.0f;
    const Image coloured = runInPlace(MP_calcPixelOrnament, *ornamentParams(tinted), flatImage(W, H, 0), W, H);
    for (size_t p = 0; p < size_t(W) * H; ++p) {
        // The mask is read from the white run's red channel and serves all three channels. Colour
        // 0.5 becomes level 32767, since 32767.5 is truncated, and the untouched blue must equal
        // the white run.
        const uint32_t m = black[3 * p] == 0 ? 0 : (black[3 * p] + 1u) / 4u;
        ASSERT_EQ(coloured[3 * p], uint16_t((32767u * m) >> 14)) << p;
        ASSERT_EQ(coloured[3 * p + 1], 0) << p;
        ASSERT_EQ(coloured[3 * p + 2], black[3 * p + 2]) << p;
    }
}

// Every dot is mirrored about both centre lines and, on a square picture, about the
// diagonal; on another picture the swapped copies land only where they fit.
TEST_F(Ornament, IsSymmetric)
{
    // One square, one wide picture with odd sides and one tall picture. With an odd width the
    // middle column is its own mirror image: column 30 of 61 maps to 60 - 30 = 30.
    for (const auto &size : {std::pair{48, 48}, std::pair{61, 37}, std::pair{30, 70}}) {
        const int w = size.first, h = size.second;
        const Image got = runInPlace(MP_calcPixelOrnament, *ornamentParams(denseSettings()), flatImage(w, h, 0), w, h);
        // Reading red alone is enough here, because white is laid over black and the three
        // channels follow the same mask.
        const auto at = [&](int x, int y) { return got[(size_t(y) * w + size_t(x)) * 3]; };
        int drawn = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(at(x, y), at(w - 1 - x, y)) << w << " x " << h << " at " << x << ", " << y;
                ASSERT_EQ(at(x, y), at(x, h - 1 - y)) << w << " x " << h << " at " << x << ", " << y;
                if (w == h) {
                    ASSERT_EQ(at(x, y), at(y, x)) << x << ", " << y;
                }
                drawn += at(x, y) != 0;
            }
        EXPECT_GT(drawn, 0) << w << " x " << h;
    }
}

// The dots of several tasks raise one mask: the result is the same on every run and for
// every thread count, in place or not; "Zufall" picks the ornament.
TEST_F(Ornament, SameOnEveryRunAndThreadCountAndPickedByTheVariant)
{
    constexpr int W = 96, H = 64;
    Settings many = denseSettings();
    many.rays = 1.0f;
    const auto params = ornamentParams(many);
    const Image source = gentleImage(W, H);
    const Image first = runInPlace(MP_calcPixelOrnament, *params, source, W, H);
    EXPECT_NE(first, source);
    // Each pass sets the engine's thread count anew and must reproduce the first picture exactly.
    // The loop leaves the engine at four threads for what follows.
    for (const int threads : {1, 7, 4}) {
        MP_UI_Init("", threads, 1920, 1080);
        EXPECT_EQ(runInPlace(MP_calcPixelOrnament, *params, source, W, H), first) << threads << " threads";
    }
    expectInPlaceMatchesSeparate("MP_calcPixelOrnament", *params, source, W, H);

    Settings other = many;
    // In the reference arithmetic the variant counts rounds of reseeding, so 0.5 and 0.6 stand for
    // 5000 and 6000 and lead to different frequencies.
    other.variant = 0.6f;
    EXPECT_NE(runInPlace(MP_calcPixelOrnament, *ornamentParams(other), source, W, H), first);
}

// "Länge" 0 leaves one point per ray, of radius 0: nothing is drawn, and the direct path
// keeps every value as it was.
TEST_F(Ornament, NoLengthDrawsNothing)
{
    constexpr int W = 23, H = 17;
    Settings none = denseSettings();
    none.length = 0.0f;
    const Image source = gentleImage(W, H);
    // Exact equality is possible because a zero mask gives (v x 16384) >> 14 = v.
    EXPECT_EQ(runInPlace(MP_calcPixelOrnament, *ornamentParams(none), source, W, H), source);
}

// The mix weighs the colour by mask / 65535 where the direct path takes mask >> 2 in
// 14-bit steps: the two agree within a few levels, and opacity and geometry act on the
// mixed colour (a set about the left edge keeps column 12 as it was).
TEST_F(Ornament, LayerOpacityAndGeometry)
{
    expectDirectMatchesMixed("MP_calcPixelOrnament", *ornamentParams(denseSettings()), kLayerRow, 6);
    constexpr int W = 16, H = 12;
    const Image source = block_picture::blockImage(W, H);
    const Image full = runInPlace(MP_calcPixelOrnament, *ornamentParams(denseSettings()), source, W, H);
    auto transparent = ornamentParams(denseSettings());
    setLayer(*transparent, kLayerRow, 0.0f, 0.0f);
    const Image kept = runInPlace(MP_calcPixelOrnament, *transparent, source, W, H);
    auto half = ornamentParams(denseSettings());
    setLayer(*half, kLayerRow, 0.0f, 50.0f);
    const Image mixed = runInPlace(MP_calcPixelOrnament, *half, source, W, H);
    for (size_t i = 0; i < source.size(); ++i) {
        // At opacity 0 the expected value is converted(source), not the raw source value, whereas
        // the direct path with an empty mask is held to the source itself.
        ASSERT_EQ(kept[i], converted(source[i])) << i;
        ASSERT_NEAR(mixed[i], (int(source[i]) + int(full[i])) / 2, 4) << i;
    }
    auto shaped = ornamentParams(denseSettings());
    const float set[8] = {1.0f, 0.12f, 2.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.5f};
    // The geometry set goes into the row right after the layer, row 9, which is also the last row
    // number handed to MP_OperatorFrame in the reference comparison.
    std::copy(set, set + 8, shaped->p[kLayerRow + 1]);
    const Image masked = runInPlace(MP_calcPixelOrnament, *shaped, source, W, H);
    int moved = 0;
    for (int y = 0; y < H; ++y)
        for (int c = 0; c < 3; ++c) {
            const size_t left = size_t(y) * W * 3 + c, inner = (size_t(y) * W + 12) * 3 + c;
            EXPECT_NEAR(masked[left], full[left], 12) << "row " << y;
            EXPECT_EQ(masked[inner], converted(source[inner])) << "row " << y;
            // Counts the left-edge values the full ornament changes. Without at least one, the
            // comparison of that column could not tell a shaped result from an untouched picture.
            moved += full[left] != source[left];
        }
    EXPECT_GT(moved, 0);
    MP_FreeGeometrySetBuffers();
}

// ---- The walk as it was first written, kept as the reference of the result

// The mask of the first walk: every dot pixel within the square of the longer side,
// raised at each of its eight mirror images that fall on the picture. One thread, the
// same ranges of points.
std::vector<uint16_t> referenceMask(int width, int height, const MP_Params &params)
{
    // The step is 1 / 50000, matching the 50000 points a ray has per unit of length and extent, so
    // fn * step grows to at most about the extent.
    constexpr float pi = 3.14159265358979f, step = 0.00002f;
    const auto slider = [&params](int row) { return MP_Clamp01(params.p[row][0]); };
    const float extent = slider(2) * 1.5f;
    // The added 1 keeps at least one point at length or extent 0, so the tables are not empty and
    // the division by points is defined.
    const int points = int(slider(0) * 50000.0f * extent + 1.0f);
    const float dotScale = (slider(1) * 49.0f + 1.0f) * MP_Clamp01(params.previewscalingfactor);
    // At least 1.1, so ray 0 is walked at every setting and the division by rayScale is defined.
    // The fraction counts too: 30.35 walks 30 rays, but the shares are k / 30.35.
    const float rayScale = slider(3) * 39.0f + 1.1f;
    const float f = (slider(4) * 2.0f + 0.05f) * 2.0f;
    const float attraction = slider(5);
    const int variant = int(slider(6) * 10000.0f);

    uint32_t state = 0x87654321u;
    const auto next = [&state] {
        // Unsigned arithmetic wraps at 2^32, which the generator relies on. The order of draws is
        // part of the result, so an extra call to next anywhere would change every later number.
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    };
    // Runs variant + 1 times, so variant 0 still reseeds once. The first draw forms the upper half
    // of the new state and the second the lower half; exchanging them gives another ornament.
    for (int i = 0; i <= variant; ++i) {
        const uint32_t a = uint32_t(next() & 32767), b = uint32_t(next() & 32767);
        state = (a << 16) + b;
    }
    std::vector<float> radius(static_cast<size_t>(points)), swing(static_cast<size_t>(points));
    for (int n = 0; n < points; ++n) {
        // Stays below 1, so the sine is not negative under the root. Dots grow from radius 0 at
        // the start to dotScale halfway and shrink again. The swing falls from 1: with attraction
        // 0.5 it is 0.75 a sixteenth of the way along.
        const float along = float(n) / float(points);
        radius[size_t(n)] = dotScale * std::sqrt(std::sin(pi * along));
        swing[size_t(n)] = (1.0f - attraction) + attraction * (1.0f - std::pow(along, 0.25f));
    }
    // Indexed by squared distance over squared radius, scaled to 65535. The inner root turns that
    // into distance over radius d, and the entry is sqrt(1 - d): 65535 at the centre, about 46340
    // at half the radius, 0 at the rim.
    std::vector<uint16_t> profile(65536);
    for (int i = 0; i < 65536; ++i)
        profile[size_t(i)] = uint16_t(int(std::sqrt(1.0f - std::sqrt(float(i) / 65535.0f)) * 65535.0f));
    // Scale and offset of each random factor: 0.25 to 1 for the first pair, 0.5 to 2 for the
    // second, 1 to 3 for the third. Even entries later drive x and odd ones y.
    const float spread[6][2] = {{0.75f, 0.25f}, {0.75f, 0.25f}, {1.5f, 0.5f}, {1.5f, 0.5f}, {2.0f, 1.0f}, {2.0f, 1.0f}};
    float frequencies[6];
    for (int i = 0; i < 6; ++i)
        frequencies[i] = (float(next() & 32767) / 32767.0f * spread[i][0] + spread[i][1]) * f;

    std::vector<uint16_t> mask(size_t(width) * size_t(height), 0);
    // Dots are followed over a square of the longer side, since a position outside the picture may
    // still land on it once its coordinates are swapped.
    const int span = std::max(width, height);
    // Taking the maximum makes the order of dots irrelevant and lets mirror images coincide on a
    // centre line or diagonal without counting twice.
    const auto raise = [&](int col, int r, uint16_t value) {
        const auto at = [&](int x, int y) -> uint16_t & { return mask[size_t(y) * size_t(width) + size_t(x)]; };
        const auto up = [](uint16_t &cell, uint16_t v) { cell = std::max(cell, v); };
        if (col < width && r < height) {
            up(at(col, r), value);
            up(at(width - 1 - col, r), value);
            up(at(col, height - 1 - r), value);
            up(at(width - 1 - col, height - 1 - r), value);
        }
        // The swapped copies need their own bounds test. On 61 x 37, column 50 of row 10 has its
        // four direct images, but swapped it would need row 50 and is dropped.
        if (r < width && col < height) {
            up(at(r, col), value);
            up(at(width - 1 - r, col), value);
            up(at(r, height - 1 - col), value);
            up(at(width - 1 - r, height - 1 - col), value);
        }
    };
    const auto dot = [&](float x, float y, float rho) {
        // Written as a negated comparison so that a radius that is not a number is turned away
        // along with zero.
        if (!(rho > 0.0f))
            return;
        // This box shapes the result and is more than a shortcut. With x = 10.9 and radius 8.35 it
        // ends at column 10 + 8 = 18, so column 19 stays out although it is only 8.1 away. A wider
        // box would break the exact comparison.
        const int u = int(rho + 0.5f), cx = int(x), cy = int(y);
        const float rho2 = rho * rho;
        const int rowLast = std::min(cy + u, span - 1), colLast = std::min(cx + u, span - 1);
        for (int r = std::max(0, cy - u); r <= rowLast; ++r) {
            const float dy = float(r) - y;
            for (int col = std::max(0, cx - u); col <= colLast; ++col) {
                const float dx = float(col) - x;
                const float delta = dx * dx + dy * dy;
                if (!(delta < rho2))
                    continue;
                const int index = std::min(65535, int(delta * 65535.0f / rho2));
                if (profile[size_t(index)] != 0)
                    raise(col, r, profile[size_t(index)]);
            }
        }
    };
    const int rays = int(rayScale);
    for (int range = 0; range < 64; ++range) {
        // Neighbouring ranges share their border, so no point is lost or repeated: 7501 points
        // give 0 to 117, then 117 to 234. The number 64 matters because the last drawn position is
        // forgotten at each range start. With fewer than 64 points some ranges are empty.
        const int first = int(int64_t(range) * points / 64), end = int(int64_t(range + 1) * points / 64);
        for (int k = 0; k < rays; ++k) {
            const float share = float(k) / rayScale;
            const float q = (float(k) * 0.5f + 1.9f) * share + 1.0f;
            float omega[6];
            for (int i = 0; i < 6; ++i)
                omega[i] = q * frequencies[i] * step * pi;
            const float s = (share + 0.5f) * extent;
            // Far outside any picture, so the first point of each ray in each range passes the
            // distance test below.
            float lastX = -1e8f, lastY = -1e8f;
            for (int n = first; n < end; ++n) {
                const float fn = float(n);
                // The order of the float operations is part of the reference, as regrouping the
                // factors can change the rounding and with it a pixel.
                const float x = s * 0.5f *
                                (0.4f * std::sin(fn * omega[0]) + fn * step + 0.2f * std::sin(fn * omega[2]) +
                                 0.1f * std::sin(fn * omega[4])) *
                                float(width);
                const float y =
                    s * 0.25f *
                    (0.2f * std::sin(fn * omega[3]) + 0.4f * std::sin(fn * omega[1]) + 0.1f * std::sin(fn * omega[5])) *
                    swing[size_t(n)] * float(height);
                // Points within half a pixel of the last accepted one on both axes are skipped. A
                // position is remembered even if its radius is 0 and dot draws nothing, so it can
                // still hold back its successors.
                if (std::fabs(x - lastX) > 0.5f || std::fabs(y - lastY) > 0.5f) {
                    dot(x, y, radius[size_t(n)]);
                    lastX = x;
                    lastY = y;
                }
            }
        }
    }
    return mask;
}

// The walk keeps to what lands on the picture and raises each dot pixel once: the
// pictures are those of the first walk, bit for bit, thin ones included, on the plain
// path (which shows mask >> 2) and through the mix (which weighs the whole mask).
TEST_F(Ornament, SameAsTheFirstWalkOnPicturesOfEveryShape)
{
    Settings large; // big dots, many rays, every slider but the length at its end
    // Keeps the walk at 3001 points a ray, because dots of radius 50 on 40 rays are costly in the
    // reference.
    large.length = 0.04f;
    large.radius = large.extent = large.rays = large.fluctuation = large.attraction = large.variant = 1.0f;
    Settings tinted = denseSettings();
    tinted.colour[0] = 0.25f;
    tinted.colour[2] = 0.75f;
    const std::pair<int, int> sizes[] = {{1, 1},  {299, 1}, {1, 199}, {2, 97},  {97, 3},
                                         {37, 5}, {48, 48}, {61, 40}, {40, 61}, {120, 9}};
    for (const Settings &settings : {denseSettings(), large, tinted})
        for (const auto &[w, h] : sizes)
            for (float opacity : {100.0f, 70.0f}) {
                SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", opacity " + std::to_string(opacity));
                auto params = ornamentParams(settings);
                setLayer(*params, kLayerRow, 0.0f, opacity);
                const Image source = gentleImage(w, h);
                const std::vector<uint16_t> mask = referenceMask(w, h, *params);

                Image expected(source.size());
                const float *colour = params->p[kColourRow] + 2;
                if (opacity == 100.0f) {
                    for (size_t i = 0; i < mask.size(); ++i) {
                        // The direct path drops the lowest two mask bits and truncates the colour
                        // to a level first, so 0.25 counts as 16383.
                        const uint32_t m = mask[i] >> 2;
                        for (size_t c = 0; c < 3; ++c) {
                            const uint32_t level = uint32_t(int(MP_Clamp01(colour[c]) * 65535.0f));
                            expected[3 * i + c] =
                                uint16_t((level * m + uint32_t(source[3 * i + c]) * (16384u - m)) >> 14);
                        }
                    }
                } else {
                    // The frame gets its own copy of the record, leaving the settings for the
                    // operator run below as they were.
                    auto record = std::make_unique<MP_Params>(*params);
                    MP_OperatorFrame frame(w, h, source.data(), expected.data(), record.get(), kLayerRow, 9);
                    // Makes sure that opacity 70 really goes through the mix; otherwise this
                    // branch would compare against the wrong formula.
                    ASSERT_TRUE(frame.mixNeeded());
                    MP_RunEffectMixed(
                        frame, source.data(), expected.data(),
                        [&](int x, int y, const uint16_t *px) {
                            // The mix uses all 16 bits of the mask as a float weight, so
                            // differences the direct path shifts away show up here.
                            const float weight = float(mask[size_t(y) * size_t(w) + size_t(x)]) * MP_INV_65535;
                            const MP_Color s = MP_ColorFromRGB16(px);
                            return MP_Color{(1.0f - weight) * s.r + weight * MP_Clamp01(colour[0]),
                                            (1.0f - weight) * s.g + weight * MP_Clamp01(colour[1]),
                                            (1.0f - weight) * s.b + weight * MP_Clamp01(colour[2])};
                        },
                        0);
                }
                ASSERT_EQ(runInPlace(MP_calcPixelOrnament, *params, source, w, h), expected);
            }
}

TEST_F(Ornament, RunsOnOddSettingsAndAnAbortLeavesTheDestination)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), huge = 1e30f;
    std::vector<std::unique_ptr<MP_Params>> settings;
    Settings largest;
    largest.length = largest.radius = largest.extent = largest.rays = largest.fluctuation = largest.attraction =
        largest.variant = 1.0f;
    // Must follow the chain above, which sets the length to 1. It cuts the reference count from
    // 75001 to 15001 points a ray.
    largest.length = 0.2f; // the longest rays only cost time
    settings.push_back(ornamentParams(largest));
    Settings wild;
    wild.length = huge;
    wild.radius = nan;
    // Clamped to 0 this leaves a single point a ray in the reference arithmetic, so the huge
    // length beside it costs no time.
    wild.extent = -huge;
    wild.rays = huge;
    wild.variant = huge;
    wild.colour[0] = nan;
    wild.colour[1] = -huge;
    settings.push_back(ornamentParams(wild));
    auto scaled = ornamentParams(denseSettings());
    scaled->previewscalingfactor = huge;
    settings.push_back(std::move(scaled));
    for (const auto &params : settings)
        for (const auto &[w, h] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}}) {
            Image image = gentleImage(w, h), separate(image.size(), 0);
            // Each call takes a changeable record, so both get a fresh copy and the second cannot
            // depend on what the first did to its own.
            auto first = std::make_unique<MP_Params>(*params), second = std::make_unique<MP_Params>(*params);
            // The separate run has to come first, because the in-place run overwrites the image
            // that both read as their source.
            ASSERT_EQ(MP_calcPixelOrnament(w, h, image.data(), separate.data(), 6, 6, first.get()), 0);
            ASSERT_EQ(MP_calcPixelOrnament(w, h, image.data(), image.data(), 6, 6, second.get()), 0);
            EXPECT_EQ(image, separate) << w << " x " << h;
        }

    constexpr int W = 21, H = 13;
    const Image source = gentleImage(W, H);
    // The fill of 5 is a marker: any write by the aborted run would show up as a different value.
    Image image = source, destination(source.size(), 5);
    auto params = ornamentParams(denseSettings());
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelOrnament(W, H, image.data(), destination.data(), 6, 6, params.get()), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(destination, Image(source.size(), 5));
    EXPECT_EQ(image, source);
}

} // namespace ornament_test
