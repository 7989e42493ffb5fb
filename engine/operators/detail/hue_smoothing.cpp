/*
 * Draws each pixel towards a weighted mean of its surroundings, as strongly as the direction of
 * that mean colour agrees with a target direction. One run obtains its buffers, fills the lookup
 * tables and a luminance plane, then gathers five sums per pixel by walking its neighbourhood. The
 * sums come pixel by pixel in smooth() or for a stretch of a row at once, and both ways end in
 * finish(). Tables, plane and target must be complete before the first walk. Results collect in a
 * scratch buffer, since later walks still need unchanged source samples.
 */
#include "operators/detail/hue_smoothing.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr int kHueRadiusRow = 0;
constexpr int kHueSharpnessRow = 1;
constexpr int kHueTargetRow = 2;
constexpr int kHueLayerRow = 3;
constexpr int kHueGeometryRow = 4;
constexpr int kHueLevels = MP_TONE_TABLE_SIZE; // 65536
constexpr int kHueSignedSize = 2 * kHueLevels; // entry 65536 + d for a difference d

// Decides only the formula of the hue-weight index, and only where the frame needs no mixing; the
// target colour comes from the parameters for both kinds.
enum class HueTarget { Colour, Sky };

// The tables of one run, indexed by a signed luminance difference (power, reciprocal) or
// by a 16-bit level (hue weight).
struct HueTables {
    // (|d| / 65535)^exponent: 0 for equal luminance, 1 for the largest difference. The three
    // arrays hold 5 x 65536 floats, about 1.3 MB, so they belong in a work buffer rather than on a
    // stack.
    float power[kHueSignedSize];
    // 1 / (|d| / 65535 + 0.05), from 20 for equal luminance down to about 0.95; the 0.05 keeps the
    // first of these finite.
    float reciprocal[kHueSignedSize];
    float hueWeight[kHueLevels];
};

// Each i writes its own mirrored pair of entries, so slices do not touch each other's. Entry 0 of
// the signed tables stays unset: it would stand for a difference of -65536, which two 16-bit
// levels cannot have.
void fillHueTables(HueTables &tables, float exponent)
{
    MP_RunTableSlices(MP_UI_GetThreadCount(), [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            const float power = std::pow(float(i) * (1.0f / 65535.0f), exponent);
            const float reciprocal = 1.0f / (float(i) / 65535.0f + 0.05f);
            tables.power[kHueLevels + i] = power;
            tables.power[kHueLevels - i] = power;
            tables.reciprocal[kHueLevels + i] = reciprocal;
            tables.reciprocal[kHueLevels - i] = reciprocal;
            tables.hueWeight[i] = std::pow(float(i) / 65535.0f, 24.0f);
        }
    });
}

// What every pixel of one run reads; owned by the entry's stack frame.
struct HueRun {
    MP_SuperquadricWalk walk;
    const HueTables *tables;
    const uint16_t *source;
    float target[3]; // unit direction of the target colour

    // The smoothed colour of pixel (x, y) with source colour c (0..1 units); `sky` picks
    // the sky operator's form of the hue-weight index.
    MP_Color smooth(int x, int y, const MP_Color &c, bool sky) const
    {
        const int centre = walk.luminance[size_t(y) * size_t(walk.width) + size_t(x)];
        // Shifted by the centre, the tables can be indexed by the neighbour's luminance itself:
        // with centre 20000, power[21000] is entry 66536, the one for d = 1000.
        const float *power = tables->power + kHueLevels - centre;
        const float *reciprocal = tables->reciprocal + kHueLevels - centre;
        float weightSum = 0.0f, keepSum = 0.0f, channel[3] = {0.0f, 0.0f, 0.0f};
        auto visit = [&](size_t n, int luminance, float spatial) {
            const float w = spatial * reciprocal[luminance];
            weightSum += w;
            // Averaged with the same weights as the colour, so that finish() gets a keep share
            // between 0 and 1.
            keepSum += w * power[luminance];
            const uint16_t *px = source + 3 * n;
            channel[0] += w * float(px[0]);
            channel[1] += w * float(px[1]);
            channel[2] += w * float(px[2]);
        };
        walk.walk(x, y, visit);
        return finish(weightSum, keepSum, channel, c, sky);
    }

    // The smoothed colour of a pixel with source colour c from its walk's sums.
    MP_Color finish(float weightSum, float keepSum, const float (&channel)[3], const MP_Color &c, bool sky) const
    {
        // Without weight there is no mean and the divisions below would be by zero; the negated
        // test catches NaN as well.
        if (!(weightSum > 0.0f))
            return c;
        const float r = keepSum / weightSum;
        // Mixes the mean with the pixel's own value by r: with r = 0.25, a mean of 0.6 and v = 0.4
        // the result is 0.75 x 0.6 + 0.25 x 0.4 = 0.55.
        const auto smoothed = [&](float sum, float v) { return (1.0f - r) * sum / weightSum / 65535.0f + r * v; };

        // The sums need no division by the weight, as normalising removes the scale anyway. The
        // offset gives a black neighbourhood a grey direction instead of a vector of length zero.
        float mean[3] = {channel[0] + 0.001f, channel[1] + 0.001f, channel[2] + 0.001f};
        float unit[3];
        MP_Normalize3(unit, mean);
        const float h =
            std::fabs(target[0] - unit[0]) + std::fabs(target[1] - unit[1]) + std::fabs(target[2] - unit[2]);
        // Both forms map h = 0 to the top level and fall by about 21845 levels per unit of h. For
        // h = 0.3 the index is about 58981, or 0.9 of the range, and the weight 0.9^24 is only
        // about 0.08.
        const int index = sky ? int((3.0f - h) * 21845.0f) : int((1.0f - 0.33333f * h) * 65535.0f);
        const float g = tables->hueWeight[std::clamp(index, 0, kHueLevels - 1)];
        return {g * smoothed(channel[0], c.r) + (1.0f - g) * c.r, g * smoothed(channel[1], c.g) + (1.0f - g) * c.g,
                g * smoothed(channel[2], c.b) + (1.0f - g) * c.b};
    }
};

int32_t runHueSmoothing(HueTarget kind, int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                        MP_Params *params)
{
    // Leaving here also keeps negative sizes out of the size_t products below.
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const MP_SteppedReach reach = MP_StepReach(
        MP_SliderReach(params, kHueRadiusRow, float(MP_MAX_BL_KERNELSIZE), float(MP_MAX_KERNEL_HEIGHT)), params);
    // Slider and colour values from a preset are held to the ranges the tables cover.
    const float exponent = (MP_Clamp01(params->p[kHueSharpnessRow][0]) * (1.0f - MP_EPSILON) + MP_EPSILON) * 2.0f;
    const size_t pixels = size_t(width) * size_t(height);

    // The plane takes one 16-bit level per pixel, the scratch buffer three samples, hence 2 and 6
    // bytes.
    std::unique_ptr<uint16_t, MP_FreeDeleter> plane(static_cast<uint16_t *>(std::malloc(pixels * 2)));
    auto *scratch = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 6));
    MP_WorkBuffer tableBlock = MP_GetWorkBuffer<HueTables>(1);
    MP_SpatialWeights spatial;
    if (!plane || !scratch || !tableBlock || !MP_FillSpatialWeights(reach.reach, params->lx_max, spatial))
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, scratch, params, kHueLayerRow, kHueGeometryRow);
    auto *tables = tableBlock.as<HueTables>();
    fillHueTables(*tables, exponent);
    MP_FillLuminancePlane(width, height, source, plane.get(), params, MP_BandsPerThread * MP_UI_GetThreadCount());

    HueRun run{MP_WalkWithWeights(spatial, plane.get(), width, height, reach.reach, reach.step, params),
               tables,
               source,
               {0.0f, 0.0f, 0.0f}};
    float target[3];
    // The colour sits in entries 2 to 4 of its row. The offset matches the one in finish() and
    // keeps a black target from having length zero.
    for (int ch = 0; ch < 3; ++ch)
        target[ch] = MP_Clamp01(params->p[kHueTargetRow][2 + ch]) + 0.001f;
    MP_Normalize3(run.target, target);

    if (frame.mixNeeded()) {
        // The mixing path forms the hue-weight index alike for both operators.
        frame.runMixed([&](int x, int y, const uint16_t *px) { return run.smooth(x, y, MP_ColorFromRGB16(px), false); },
                       1);
    } else {
        const bool sky = kind == HueTarget::Sky;
        // The walks' sums of a row's inner pixels go together where the processor can; the
        // same sums, so the same values as pixel by pixel.
        std::atomic<bool> failed{false};
        frame.runRows(
            [&](int firstRow, int endRow) {
                // Five floats per pixel, indexed by the absolute column: weight, red, green, blue,
                // keep. Each band has its own, so bands never share sums.
                std::vector<float> sums;
                try {
                    sums.resize(5 * size_t(width));
                } catch (const std::bad_alloc &) {
                    // The band ends normally and leaves a mark; the run turns it into a return
                    // code once the rows are through.
                    failed.store(true);
                    return;
                }
                for (int y = firstRow; y < endRow; ++y) {
                    const auto store = [&](int x, const MP_Color &out) {
                        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
                        scratch[at] = MP_StoreUnit(out.r);
                        scratch[at + 1] = MP_StoreUnit(out.g);
                        scratch[at + 2] = MP_StoreUnit(out.b);
                    };
                    const auto colourAt = [&](int x) {
                        return MP_ColorFromRGB16(source + (size_t(y) * size_t(width) + size_t(x)) * 3);
                    };
                    int x = 0;
                    // Near the left side a walk may reach past the picture, so these pixels go
                    // singly; the minimum covers pictures narrower than the reach.
                    for (; x < std::min(run.walk.columnReach, width); ++x)
                        store(x, run.smooth(x, y, colourAt(x), sky));
                    const int first = x;
                    // Returns the first column it did not handle, possibly x itself. The tables
                    // are passed centred on difference 0, not shifted by a pixel's luminance as in
                    // smooth().
                    x = MP_WalkColourSumsInterior(run.walk, source, tables->reciprocal + kHueLevels, y, x, sums.data(),
                                                  tables->power + kHueLevels);
                    for (int i = first; i < x; ++i) {
                        const float *at = sums.data() + 5 * size_t(i);
                        const float channel[3] = {at[1], at[2], at[3]};
                        store(i, run.finish(at[0], at[4], channel, colourAt(i), sky));
                    }
                    // Takes whatever is left, up to the whole rest of the row if nothing was done
                    // together.
                    for (; x < width; ++x)
                        store(x, run.smooth(x, y, colourAt(x), sky));
                }
            },
            1);
        // The scratch buffer then lacks rows, so it must not be copied; an abort takes precedence
        // over the memory error.
        if (failed.load())
            return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_OUTOFMEMORY;
    }
    // The only step that is given the destination, which is what allows it to be the source
    // buffer.
    return MP_CopyBuiltResult(destination, scratch, pixels);
}

} // namespace

// The two bytes-per-pixel arguments are ignored here and in the sky entry: pixels are taken as
// three 16-bit samples.
int32_t MP_calcPixelColorSmooth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                int32_t, MP_Params *params)
{
    return runHueSmoothing(HueTarget::Colour, width, height, source, destination, params);
}

int32_t MP_calcPixelSkySmooth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    return runHueSmoothing(HueTarget::Sky, width, height, source, destination, params);
}
