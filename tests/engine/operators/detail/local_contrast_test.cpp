#include "operators/detail/local_contrast.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/progress.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "masks/grey16_masks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace local_contrast_test
{

using namespace tone_test;

constexpr int kRadiusRow = 0, kStrengthRow = 1, kMaskRow = 2, kLayerRow = 3;

class LocalContrast : public ToneOperatorTest
{
protected:
    // A small preview scale keeps the reach at 2 pixels and the mask unsmoothed (its
    // radius 20 x 0.02 is below 1); grey pixels have their value as luminance.
    static std::unique_ptr<MP_Params> contrastParams(float strength, float mask)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->previewscalingfactor = 0.02f;
        params->unit_kernel_multiplier = 0.5f;
        params->cpu_loopstep_mulitplier = 100.0f;
        params->kernel_exponent = 4.0f;
        params->p[kRadiusRow][0] = 0.5f;
        params->p[kStrengthRow][0] = strength;
        setFlatCurve(*params, kMaskRow, mask);
        setLayer(*params, kLayerRow);
        MP_CalcKernelLx(2, params.get());
        return params;
    }

    // A grey image, `dark` left of column `width / 2`, `bright` from there on.
    static Image step(int width, int height, uint16_t dark, uint16_t bright)
    {
        std::vector<Pixel> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(x < width / 2 ? Pixel{dark, dark, dark} : Pixel{bright, bright, bright});
        return imageOf(pixels);
    }

    // What the detail mask holds everywhere on a flat picture (normalising leaves a flat
    // mask as it is).
    static int flatMaskValue(float strength)
    {
        std::vector<uint16_t> luminance(9, 30000), mask(9, 0);
        auto params = makeParams();
        MP_MT_CalcGrey16DetailMask(0.8f, 0.0f, strength, 1, 1, 3, 3, luminance.data(), mask.data(), params.get());
        return mask[4];
    }
};

// On a flat picture the pre-denoise changes nothing, every mean equals its centre and the
// contrast push Z is 0, yet r = c / (c + 65.536) < 1: masked-in pixels darken a little,
// f = 1 - a + a r with a = mask x curve / 65535 (about 9 % at 655 under a full mask). The
// mixing worker's ratio is c0 / (c0 + 0.001), mixed back by a. A strength below 0 % only
// inverts the mask.
TEST_F(LocalContrast, FlatPicturesDarkenOnlyByTheRatio)
{
    struct Case {
        uint16_t grey;
        float strength, curve;
    };
    const Case cases[] = {{655, 0.5f, 1.0f}, {32768, 0.5f, 1.0f}, {60000, 1.0f, 1.0f},
                          {655, 0.5f, 0.5f}, {655, 0.0f, 1.0f},   {20000, 0.25f, 0.75f}};
    constexpr int width = 6, height = 5;
    for (const Case &c : cases) {
        auto params = contrastParams(c.strength, c.curve);
        const float e = c.strength - 0.25f;
        const int maskValue = flatMaskValue(e);
        const double a = double(maskValue) * c.curve / 65535.0;
        const double v = c.grey;
        const double plain = v * (1.0 - a + a * v / (v + 65.536));
        const double o = v / 65535.0;
        const double mixed = (a * o * (o / (o + 0.001)) + (1.0 - a) * o) * 65535.0;

        const Image source = step(width, height, c.grey, c.grey);
        EXPECT_NEAR(pixelAt(runInPlace(MP_calcPixelLocalContrast, *params, source, width, height), 14)[0], plain, 1.0)
            << c.grey << " at strength " << c.strength << ", curve " << c.curve;
        setLayer(*params, kLayerRow, 48.0f);
        EXPECT_NEAR(pixelAt(runInPlace(MP_calcPixelLocalContrast, *params, source, width, height), 14)[0], mixed, 1.0)
            << c.grey << " mixed";
    }
}

// A dark and a bright half: only the two columns at the step are detailed. A positive
// strength pushes them apart and leaves the flat parts exactly as they were (mask 0);
// below 0 % the inverted mask spares the step and gives the flat parts the full mask,
// where only the slight darkening of a zero push remains.
TEST_F(LocalContrast, TheDetailMaskDecidesWhereTheEffectGoes)
{
    constexpr int width = 24, height = 8;
    const Image source = step(width, height, 20000, 40000);
    const size_t row = 4 * width;
    const size_t far = row + 2, darkSide = row + width / 2 - 1, brightSide = row + width / 2;

    const Image raised = runInPlace(MP_calcPixelLocalContrast, *contrastParams(1.0f, 1.0f), source, width, height);
    EXPECT_EQ(pixelAt(raised, far), pixelAt(source, far));
    EXPECT_LT(pixelAt(raised, darkSide)[0], 20000 - 1000);
    EXPECT_GT(pixelAt(raised, brightSide)[0], 40000 + 1000);

    const Image lowered = runInPlace(MP_calcPixelLocalContrast, *contrastParams(0.0f, 1.0f), source, width, height);
    EXPECT_EQ(pixelAt(lowered, darkSide), pixelAt(source, darkSide));
    EXPECT_EQ(pixelAt(lowered, brightSide), pixelAt(source, brightSide));
    const double a = 65532.0 / 65535.0;
    EXPECT_NEAR(pixelAt(lowered, far)[0], 20000.0 * (1.0 - a + a * 20000.0 / (20000.0 + 65.536)), 1.0);

    // The mixing worker still applies the layer mode where the mask keeps the pixel:
    // multiply squares it.
    auto multiply = contrastParams(1.0f, 1.0f);
    setLayer(*multiply, kLayerRow, 3.0f);
    const Image multiplied = runInPlace(MP_calcPixelLocalContrast, *multiply, source, width, height);
    const float o = 20000.0f / 65535.0f;
    EXPECT_NEAR(pixelAt(multiplied, far)[0], double(o * o * 65535.0f), 1.0);
}

// A worked walk: vertical stripes two pixels wide at 10000, 30000 and 50000 give every
// 3 x 3 window a range beyond the pre-denoise's threshold, so the denoised luminance is
// the picture's own. Reach 4 in steps of 2 over kernel rows whose odd half-widths (5 at
// the centre row) pass the reach; each pixel's bilateral mean is summed here along the
// grid from -h (rows from -u), raised past the top and left edges and cut at the others,
// with the weight 1 / (|n - c| / 65535 + 0.01) x exp-table((dx^2 + dy^2) x 65535 / (2 u^2)),
// and pushed as the plain worker does.
TEST_F(LocalContrast, TheWalkFollowsTheKernelRowsOnItsGrid)
{
    constexpr int width = 40, height = 12;
    constexpr uint16_t levels[3] = {10000, 30000, 50000};
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint16_t v = levels[(x / 2) % 3];
            pixels.push_back({v, v, v});
        }
    const Image source = imageOf(pixels);
    auto params = contrastParams(1.0f, 1.0f);
    params->p[kRadiusRow][0] = 0.82f;       // trunc(0.82 x 500 x 0.02 x 0.5) = 4
    params->cpu_loopstep_mulitplier = 4.0f; // step 1 + 4 / 4 = 2
    MP_CalcKernelLx(4, params.get());
    ASSERT_EQ(params->lx[MP_MAX_KERNEL_HEIGHT], 5);
    const Image result = runInPlace(MP_calcPixelLocalContrast, *params, source, width, height);

    std::vector<uint16_t> luminance(size_t(width) * height), mask(luminance.size());
    for (size_t i = 0; i < luminance.size(); ++i)
        luminance[i] = source[3 * i];
    MP_MT_CalcGrey16DetailMask(0.8f, 0.0f, 1.0f, 1, 4, width, height, luminance.data(), mask.data(), params.get());
    MP_MT_NormalizeGrey16(mask.data(), width, height, params.get());
    MP_MT_NormalizeGrey16(mask.data(), width, height, params.get());

    constexpr int u = 4, step = 2;
    const float g = 65535.0f / ((float(u) * 2.0f) * float(u));
    const float strength = 5.0f * (2.0f * 0.75f * std::pow(0.75f / 0.75f, 0.75f));
    int checked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t p = size_t(y) * width + size_t(x);
            const int k = mask[p], c = luminance[p];
            const uint16_t v = source[3 * p];
            if (k <= 255) {
                EXPECT_EQ(result[3 * p], v) << x << ", " << y;
                continue;
            }
            float weightSum = 0.0f, weighted = 0.0f;
            int firstRow = -u;
            while (y + firstRow < 0)
                firstRow += step;
            const int lastRow = y + u >= height - 1 ? height - 1 - y : u;
            for (int dy = firstRow; dy <= lastRow; dy += step) {
                const int h = params->lx[MP_MAX_KERNEL_HEIGHT + dy];
                int first = -h;
                while (x + first < 0)
                    first += step;
                const int last = x + h >= width - 1 ? width - 1 - x : h;
                for (int dx = first; dx <= last; dx += step) {
                    const int n = luminance[size_t(y + dy) * width + size_t(x + dx)];
                    const float range = 1.0f / (float(std::abs(n - c)) * 1.5259022e-5f + 0.01f);
                    const float w = range * MP_ExpTable[std::min(int(float(dx * dx + dy * dy) * g), 65535)];
                    weightSum += w;
                    weighted += float(n) * w;
                }
            }
            const float m = weighted / weightSum;
            const int d = std::abs(int(float(c) - m));
            const float push =
                strength * 65535.0f * std::pow(float(d) * 1.5259022e-5f, 1.0f + 4.0f * float(d) * 1.5259022e-5f);
            const float pushed = m > float(c) ? float(c) - push : float(c) + push;
            const float r = pushed / (float(c) + 65.536f);
            const float a = float(k) * 1.5259022e-5f;
            const float f = std::max(0.0f, 1.0f - a + a * r);
            EXPECT_NEAR(result[3 * p], std::clamp(float(v) * f, 0.0f, 65535.0f), 1.0) << x << ", " << y;
            ++checked;
        }
    EXPECT_GT(checked, width * height / 2);
}

std::vector<float> g_fractions;
void recordFraction(int, float fraction)
{
    g_fractions.push_back(fraction);
}

// 0.2 after the luminance and 0.5 after the mask, in the stored window; the main pass
// reports in its second half and leaves the window halved behind it.
TEST_F(LocalContrast, ReportsAndLeavesTheSecondHalfOfItsWindow)
{
    constexpr int width = 24, height = 8;
    Image image = step(width, height, 20000, 40000);
    auto params = contrastParams(1.0f, 1.0f);
    g_fractions.clear();
    MP_SetProgressReporter(recordFraction);
    ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelLocalContrast", width, height, image.data(), image.data(), 6, 6,
                                 params.get(), 3, 0.2f, 0.4f),
              0);
    MP_SetProgressReporter(nullptr);
    EXPECT_FLOAT_EQ(MP_ProgressOffset, 0.4f);
    EXPECT_FLOAT_EQ(MP_ProgressScale, 0.2f);
    const auto reported = [&](float f) {
        return std::find_if(g_fractions.begin(), g_fractions.end(), [f](float r) { return std::abs(r - f) < 1e-6f; }) !=
               g_fractions.end();
    };
    EXPECT_TRUE(reported(0.2f + 0.4f * 0.2f));
    EXPECT_TRUE(reported(0.2f + 0.4f * 0.5f));
    ASSERT_FALSE(g_fractions.empty());
    EXPECT_FLOAT_EQ(g_fractions.back(), 0.6f);
}

// The neighbourhood takes its row widths from the record's kernel rows: a caller's wider
// kernel (odd widths up to 501 columns, far beyond a small picture) is walked at the edges
// of the picture, with the columns wrapped in panorama mode, and in place equals separate
// buffers. So it is under a loop-step divisor of 1, which cuts the reach to 1 under those
// rows: the outer columns' weights then lie far past the weight table.
TEST_F(LocalContrast, InPlaceMatchesSeparateForAnyKernelRows)
{
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    auto params = contrastParams(0.8f, 0.9f);
    expectInPlaceMatchesSeparate("MP_calcPixelLocalContrast", *params, source, width, height);
    setLayer(*params, kLayerRow, 9.0f, 70.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelLocalContrast", *params, source, width, height);

    auto wide = contrastParams(0.8f, 0.9f);
    wide->previewscalingfactor = 1.0f;
    wide->p[kRadiusRow][0] = 1.0f;
    MP_CalcKernelLx(500, wide.get());
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        wide->cpu_loopstep_mulitplier = 100.0f;
        expectInPlaceMatchesSeparate("MP_calcPixelLocalContrast", *wide, gentleImage(5, 4), 5, 4);
        wide->cpu_loopstep_mulitplier = 1.0f;
        for (auto [w, h] : {std::pair{5, 4}, std::pair{23, 17}}) {
            const Image source = gentleImage(w, h);
            Image input = source, separate(source.size(), 7);
            auto params = std::make_unique<MP_Params>(*wide);
            EXPECT_EQ(MP_calcPixelLocalContrast(w, h, input.data(), separate.data(), 6, 6, params.get()), MP_SUCCESS);
            EXPECT_EQ(runInPlace(MP_calcPixelLocalContrast, *wide, source, w, h), separate);
        }
    }
    MP_UI_SetPanoramaMode(0);
}

// A coarse loop step on a narrow picture: the columns of the walk's grid (every 23rd from
// -125) all fall outside the 8 columns, so no pixel has a neighbour to average. Such a
// pixel keeps its value (0 / 0 is no mean), on both paths.
TEST_F(LocalContrast, APixelWithoutNeighboursKeepsItsValue)
{
    constexpr int width = 8, height = 6;
    const Image source = gentleImage(width, height);
    auto params = contrastParams(1.0f, 1.0f);
    params->previewscalingfactor = 1.0f;
    params->p[kRadiusRow][0] = 1.0f;
    params->cpu_loopstep_mulitplier = 11.0f; // step 1 + 250 / 11 = 23, reach 230
    MP_CalcKernelLx(125, params.get());
    EXPECT_EQ(runInPlace(MP_calcPixelLocalContrast, *params, source, width, height), source);
    setLayer(*params, kLayerRow, 48.0f);
    Image converted = source;
    for (uint16_t &v : converted)
        v = tone_test::converted(v);
    EXPECT_EQ(runInPlace(MP_calcPixelLocalContrast, *params, source, width, height), converted);
}

// The tone mappers' form: the same pixels as the dispatched run, the detail mask and the
// denoised copy left in the caller's planes, no report and the progress window as it was;
// a missing plane is refused before anything is written.
TEST_F(LocalContrast, BufferedFormMatchesAndKeepsItsPlanes)
{
    constexpr int width = 24, height = 9;
    const Image source = step(width, height, 20000, 40000);
    auto params = contrastParams(1.0f, 1.0f);
    const Image dispatched = runInPlace(MP_calcPixelLocalContrast, *params, source, width, height);

    Image image = source;
    std::vector<uint16_t> mask(size_t(width) * height, 0), denoised(source.size(), 0);
    auto record = std::make_unique<MP_Params>(*params);
    g_fractions.clear();
    // Reports under no step only raise the engine's own value; none may name a step.
    MP_SetProgressReporter([](int stepId, float fraction) {
        if (stepId >= 0)
            g_fractions.push_back(fraction);
    });
    MP_ProgressStepId = 3;
    MP_ProgressOffset = 0.2f;
    MP_ProgressScale = 0.4f;
    EXPECT_EQ(MP_calcLocalContrastBuffered(width, height, image.data(), image.data(), 6, 6, record.get(), mask.data(),
                                           nullptr, denoised.data()),
              0);
    MP_SetProgressReporter(nullptr);
    EXPECT_EQ(image, dispatched);
    EXPECT_TRUE(g_fractions.empty());
    EXPECT_EQ(MP_ProgressStepId, 3);
    EXPECT_FLOAT_EQ(MP_ProgressOffset, 0.2f);
    EXPECT_FLOAT_EQ(MP_ProgressScale, 0.4f);
    EXPECT_NE(*std::max_element(mask.begin(), mask.end()), 0) << "the detail mask stays behind";
    EXPECT_EQ(denoised[0], 20000) << "the flat dark side comes through the pre-denoise";
    EXPECT_EQ(denoised[3 * (width - 1)], 40000);

    Image untouched = source;
    EXPECT_EQ(MP_calcLocalContrastBuffered(width, height, untouched.data(), untouched.data(), 6, 6, record.get(),
                                           nullptr, nullptr, denoised.data()),
              -1);
    EXPECT_EQ(MP_calcLocalContrastBuffered(width, height, untouched.data(), untouched.data(), 6, 6, record.get(),
                                           mask.data(), nullptr, nullptr),
              -1);
    EXPECT_EQ(untouched, source);
}

// An aborted run computes no band: it says so instead of reporting success, for the
// pre-denoise run by itself as well.
TEST_F(LocalContrast, AbortedRunsReportTheAbort)
{
    constexpr int width = 12, height = 6;
    const Image source = step(width, height, 20000, 40000);
    auto params = contrastParams(1.0f, 1.0f);
    for (const char *name : {"MP_calcPixelLocalContrast", "MP_calcPixelDeNoiseMinMax"}) {
        Image input = source, destination(source.size(), 7);
        auto record = std::make_unique<MP_Params>(*params);
        MP_UI_SetAbort(1);
        const int result =
            MP_CalcPixelByName(name, width, height, input.data(), destination.data(), 6, 6, record.get(), -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED) << name;
    }
}

// ---- "Local Contrast (Mask)"

constexpr int kMaskedDetailRow = 2, kMaskedSmoothRow = 3, kMaskedBrightnessRow = 4, kMaskedInvertRow = 5,
              kMaskedShowRow = 6, kMaskedCurveRow = 7, kMaskedLayerRow = 8, kMaskedGeometryRow = 9;

class MaskLocalContrast : public LocalContrast
{
protected:
    // The mask operator's record for the same run as contrastParams: sensitivity 0.8, no
    // brightness term, smoothing p x 50 where "Local Contrast" takes 20 (p = 0.4), no
    // inversion and no display, with the curve, layer and geometry rows moved to 7, 8, 9.
    static std::unique_ptr<MP_Params> maskedParams(float strength, float mask);
};

std::unique_ptr<MP_Params> MaskLocalContrast::maskedParams(float strength, float mask)
{
    auto params = contrastParams(strength, mask);
    std::fill(std::begin(params->p[kMaskRow]), std::end(params->p[kMaskRow]), 0.0f);
    std::fill(std::begin(params->p[kLayerRow]), std::end(params->p[kLayerRow]), 0.0f);
    params->p[kMaskedDetailRow][0] = 0.8f;
    params->p[kMaskedSmoothRow][0] = 0.4f;
    params->p[kMaskedBrightnessRow][0] = 0.5f;
    params->p[kMaskedInvertRow][0] = 0.0f;
    params->p[kMaskedShowRow][0] = 0.0f;
    setFlatCurve(*params, kMaskedCurveRow, mask);
    setLayer(*params, kMaskedLayerRow);
    return params;
}

// A picture with detail in some places and flat parts in others.
Image maskedPicture(int width, int height)
{
    Image image = gentleImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x > width / 2) {
                uint16_t *px = image.data() + 3 * (size_t(y) * width + x);
                px[0] = px[1] = px[2] = ((x / 3 + y / 2) % 2) ? 42000 : 18000;
            }
    return image;
}

// With its controls where "Local Contrast" keeps them, the mask operator is the same run
// for a strength above 0 %, and a display weight below 3 / 16384 shows nothing. Below 0 %
// "Local Contrast" inverts its mask and the mask operator does not; its own control
// inverts it from 0.6 on.
TEST_F(MaskLocalContrast, WithPlainControlsIsTheSameRun)
{
    constexpr int width = 40, height = 24;
    const Image source = maskedPicture(width, height);
    const auto masked = [&](float strength, float invert, float show) {
        auto params = maskedParams(strength, 0.9f);
        params->p[kMaskedInvertRow][0] = invert;
        params->p[kMaskedShowRow][0] = show;
        return runInPlace(MP_calcPixelMaskLocalContrast, *params, source, width, height);
    };
    const struct {
        float strength, show;
        bool same;
    } cases[] = {{1.0f, 0.0f, true}, {0.7f, 2.0f / 16384.0f, true}, {0.1f, 0.0f, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength);
        const Image plain =
            runInPlace(MP_calcPixelLocalContrast, *contrastParams(c.strength, 0.9f), source, width, height);
        const Image result = masked(c.strength, 0.0f, c.show);
        EXPECT_EQ(result == plain, c.same);
        EXPECT_NE(result, source);
    }
    const Image upright = masked(0.1f, 0.0f, 0.0f);
    EXPECT_EQ(masked(0.1f, 0.59f, 0.0f), upright);
    EXPECT_NE(masked(0.1f, 0.6f, 0.0f), upright);
    // The mixing path and the geometry rows are the mask operator's own.
    auto mixed = maskedParams(1.0f, 0.9f);
    setLayer(*mixed, kMaskedLayerRow, 3.0f, 60.0f);
    auto plainMixed = contrastParams(1.0f, 0.9f);
    setLayer(*plainMixed, kLayerRow, 3.0f, 60.0f);
    EXPECT_EQ(runInPlace(MP_calcPixelMaskLocalContrast, *mixed, source, width, height),
              runInPlace(MP_calcPixelLocalContrast, *plainMixed, source, width, height));
    detail_test::expectGeometryGates(MP_calcPixelMaskLocalContrast, *maskedParams(1.0f, 0.9f), kMaskedGeometryRow,
                                     converted);
}

// "Maske anzeigen" at 100 % shows the curve-weighted mask as grey everywhere. On a flat
// picture the mask is flat (normalising leaves it), the detail mask of the "Details"
// sensitivity plus the brightness term of "Luminanz addieren" (bright half at 1, dark
// half at 0, (2 (p - 0.5))^2 in between); a display weight past 100 % from a preset
// shows the same.
TEST_F(MaskLocalContrast, TheMaskDisplayShowsTheCurveWeightedMask)
{
    constexpr int width = 9, height = 7;
    const struct {
        uint16_t grey;
        float details, brightness, curve, show;
    } cases[] = {{30000, 0.5f, 0.5f, 1.0f, 1.0f},
                 {50000, 0.5f, 1.0f, 1.0f, 1.0f},
                 {12000, 0.2f, 0.0f, 0.5f, 1.0f},
                 {50000, 0.9f, 0.8f, 0.75f, 1.0f},
                 {40000, 0.5f, 1.0f, 1.0f, 30.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.grey << ", brightness " << c.brightness);
        auto params = maskedParams(1.0f, c.curve);
        params->p[kMaskedDetailRow][0] = c.details;
        params->p[kMaskedBrightnessRow][0] = c.brightness;
        params->p[kMaskedShowRow][0] = c.show;
        std::vector<uint16_t> luminance(9, c.grey), mask(9, 0);
        const float b = 2.0f * (c.brightness - 0.5f);
        MP_MT_CalcGrey16DetailMask(c.details, b * std::fabs(b), 1.0f, 1, 1, 3, 3, luminance.data(), mask.data(),
                                   params.get());
        const int curve16 = int(c.curve * 16383.0f);
        const uint16_t shown = uint16_t((curve16 * mask[4]) >> 14);
        const Image result = runInPlace(
            MP_calcPixelMaskLocalContrast, *params,
            imageOf(std::vector<Pixel>(size_t(width) * height, Pixel{c.grey, c.grey, c.grey})), width, height);
        for (size_t i = 0; i < result.size(); ++i)
            ASSERT_EQ(result[i], converted(shown)) << i;
    }
}

TEST_F(MaskLocalContrast, AbortsAndRunsInPlace)
{
    constexpr int width = 37, height = 29;
    auto params = maskedParams(0.9f, 0.9f);
    params->p[kMaskedShowRow][0] = 0.4f;
    params->p[kMaskedBrightnessRow][0] = 0.2f;
    expectInPlaceMatchesSeparate("MP_calcPixelMaskLocalContrast", *params, maskedPicture(width, height), width, height);
    Image input = maskedPicture(12, 6), destination(input.size(), 7);
    MP_UI_SetAbort(1);
    const int result = MP_CalcPixelByName("MP_calcPixelMaskLocalContrast", 12, 6, input.data(), destination.data(), 6,
                                          6, params.get(), -1, 0, 0);
    MP_UI_SetAbort(0);
    EXPECT_EQ(result, MP_ABORTED);
}

} // namespace local_contrast_test

namespace local_contrast_test
{

// Pinned outputs on a random picture of odd size, with reaches whose walk has interior
// blocks and edge pixels, loop steps 1 and above, both layer paths, panorama mode, a
// negative strength and the mask operator's display, at one, three and eight threads and
// on every instruction set: speed work on the means must not change one bit.
TEST_F(LocalContrast, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 211, height = 67;
    const Image source = detail_test::randomPicture(width, height, 0x10CA1C0u);
    struct Case {
        const char *entry;
        int reach;
        float divisor, strength, opacity;
        bool panorama;
        uint64_t hash;
    };
    const Case cases[] = {
        {"MP_calcPixelLocalContrast", 12, 1000.0f, 0.9f, 100.0f, false, 0x8c74804c256039fdull},
        {"MP_calcPixelLocalContrast", 33, 11.0f, 0.6f, 100.0f, false, 0x3fe4992c824705d0ull},
        {"MP_calcPixelLocalContrast", 21, 9.0f, 0.1f, 70.0f, false, 0xc030dcc238758b0dull},
        {"MP_calcPixelLocalContrast", 26, 12.0f, 0.8f, 100.0f, true, 0x9d2d66ee4aaa076cull},
        {"MP_calcPixelMaskLocalContrast", 17, 8.0f, 0.7f, 100.0f, false, 0x0eedf901e553b152ull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = detail_test::neighbourhoodParams(1, c.divisor);
            params->p[kRadiusRow][0] = float(c.reach) / 500.0f + 0.0001f;
            params->p[kStrengthRow][0] = c.strength;
            const bool masked = std::string(c.entry) == "MP_calcPixelMaskLocalContrast";
            const int curveRow = masked ? kMaskedCurveRow : kMaskRow;
            const float mask[12] = {0.0f, 0.3f, 0.2f, 0.8f, 0.4f, 1.0f, 0.6f, 0.9f, 0.8f, 0.6f, 1.0f, 0.2f};
            std::copy(std::begin(mask), std::end(mask), params->p[curveRow]);
            setLayer(*params, masked ? kMaskedLayerRow : kLayerRow, 0.0f, c.opacity);
            if (masked) {
                params->p[kMaskedDetailRow][0] = 0.6f;
                params->p[kMaskedSmoothRow][0] = 0.1f;
                params->p[kMaskedBrightnessRow][0] = 0.7f;
                params->p[kMaskedShowRow][0] = 0.3f;
            }
            MP_CalcKernelLx(c.reach, params.get());
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            Image image = source;
            EXPECT_EQ(
                MP_CalcPixelByName(c.entry, width, height, image.data(), image.data(), 6, 6, params.get(), -1, 0, 1),
                0);
            MP_UI_SetPanoramaMode(0);
            detail_test::expectRecordedHash(detail_test::imageHash(image), c.hash,
                                            std::string(c.entry) + " reach " + std::to_string(c.reach) + setting);
        }
    });
}

} // namespace local_contrast_test
