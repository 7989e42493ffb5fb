/*
 * Hashes one signed noise value per pixel into a 16-bit plane, smooths the plane in place and adds
 * it to the picture. The three channels of a pixel share that value, so the grain shifts
 * brightness rather than adding coloured specks. The seed and the mask tables are ready before the
 * row passes start, and the smoothing needs the complete plane. The result then goes either
 * through the frame's float mix or, when no mix is needed, through direct integer rows.
 */
#include "operators/effects/film_grain.h"

#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/random.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace
{

constexpr int kGrainAmountRow = 0;
constexpr int kGrainSmoothingRow = 1;
constexpr int kGrainMaskRow = 2;
constexpr int kGrainLayerRow = 3;
constexpr int kGrainGeometryRow = 4;
constexpr int32_t kGrainBaseSeed = 305419896;

inline int32_t grainedSample(int32_t value, int32_t noise)
{
    // The noise comes from 16 bits, so the sum cannot overflow, and the clamp makes the callers'
    // casts to uint16_t lossless.
    return std::clamp(value + noise, 0, 65535);
}

} // namespace

// With weights that add up to 1, white reaches at most 65535 x 16383 >> 14 = 65531. indexOf masks
// larger sums to 16 bits.
MP_GrainLuminance::MP_GrainLuminance(const MP_Params *params)
    : r(int64_t(params->lumr * 16383.0f)), g(int64_t(params->lumg * 16383.0f)), b(int64_t(params->lumb * 16383.0f))
{
}

std::unique_ptr<MP_GrainMaskTables> MP_GrainMaskFromRow(const float *row)
{
    std::unique_ptr<MP_GrainMaskTables> tables(new (std::nothrow) MP_GrainMaskTables);
    if (!tables)
        return tables;
    MP_GrainMaskTables &mask = *tables;
    MP_RunTableSlices(MP_UI_GetThreadCount(), [&](int first, int end) {
        MP_cubicSplineToLUT(first, end, mask.weight, row[0], row[2], row[4], row[6], row[8], row[10], row[1], row[3],
                            row[5], row[7], row[9], row[11]);
        // Reads only entries this slice has just written, so no slice waits for another. A weight
        // of 0.5 becomes 8192, full weight 16384.
        for (int i = first; i < end; ++i)
            mask.weight14[i] = int32_t(mask.weight[i] * 16384.0f);
    });
    return tables;
}

int32_t MP_GrainSeedOfFrame()
{
    // Restarting from the fixed seed makes the chain below depend on the frame number alone, not
    // on earlier use of the generator.
    MP_SetRandomSeed(kGrainBaseSeed);
    int32_t seed = kGrainBaseSeed;
    // The product is truncated to a whole frame: 25 frames per second at 2.5 s give 62 steps. The
    // cap is the largest float below 2^31, so the conversion to int stays in range.
    const float frames = MP_UI_GetVideoFrameRate() * MP_UI_GetVideoPosInSeconds();
    // A position that is no number or negative counts as the first frame.
    const int n = frames > 0.0f ? int(std::min(frames, 2147483520.0f)) : 0;
    // Each seed comes from the one before, so frames cannot be skipped and the time grows with the
    // position in the video.
    for (int i = 0; i < n; ++i) {
        const int32_t hi = MP_Random() & 0x7FFF;
        const int32_t lo = MP_Random() & 0x7FFF;
        seed = (hi << 16) + lo;
        MP_SetRandomSeed(seed);
    }
    return seed;
}

int32_t MP_GrainNoise(int32_t x, int32_t y, int32_t a, int32_t s)
{
    // The hash wraps in 32 bits, as the stored grains were made.
    const uint32_t ux = uint32_t(x), uy = uint32_t(y);
    const uint32_t ha = 7u * uy + 236u + ux * (uy + 17u);
    const uint32_t hb = 13u * uy + 246u + ux * (uy + 11u);
    const int32_t mixed = int32_t(ha * hb * 51379u - uint32_t(s) * 12727479u);
    const int32_t h = (mixed >> 16) & 0x7FFF;
    // Scales h from 0..32767 to the signed range: for a = 100, h = 0 gives -100, 16384 gives 0 and
    // 32767 gives 99. With a at most 32767 the product stays within 32 bits.
    return ((h * 2 * a) >> 15) - a;
}

int32_t MP_calcPixelAddGrain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                             MP_Params *params)
{
    const float larger = MP_MaxF(float(width), float(height));
    // Strength follows the image size: amount 0.5 gives 16384 at 4000 pixels and 8192 at 2000.
    // Amount 0 still gives amplitude 1. The limit keeps the noise within int16_t.
    const int32_t amplitude =
        MP_TruncToInt(larger * (params->p[kGrainAmountRow][0] * 32766.0f) / 4000.0f + 1.0f, -32767, 32767);
    const float reach = MP_MaxF(larger * (params->p[kGrainSmoothingRow][0] * 0.05f) * 0.48f - 1.0f, 1.0f);
    const int32_t seed = MP_GrainSeedOfFrame();

    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    auto *noise = static_cast<int16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 2));
    const std::unique_ptr<MP_GrainMaskTables> tables = MP_GrainMaskFromRow(params->p[kGrainMaskRow]);
    if (!noise || !tables)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kGrainLayerRow, kGrainGeometryRow);
    const MP_GrainMaskTables &mask = *tables;

    const size_t rowLength = size_t(std::max(width, 0));
    // A pixel's noise needs only its own coordinates, so the bands may run in any order.
    MP_RunRowPasses(height, 0, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            int16_t *out = noise + size_t(y) * rowLength;
            for (int x = 0; x < width; ++x)
                out[x] = int16_t(MP_GrainNoise(x, y, amplitude, seed));
        }
    });

    // Even "Glättung" 0 smooths once with a 3 x 3 box. A blur that cannot get its work
    // memory leaves the grain unsmoothed.
    const int passes = reach < 2.0f ? 1 : reach < 3.0f ? 2 : 3;
    if (MP_UI_GetPanoramaMode() != 0) {
        // The blur takes its reach and passes from rows 0 and 1, which hold the grain's own
        // settings here, so it gets a copy and the caller's record stays unchanged.
        auto record = std::make_unique<MP_Params>(*params);
        record->p[0][0] = reach;
        record->p[1][0] = float(passes);
        MP_BlurUnsignedShortBuffer(width, height, noise, noise, 2, 2, record.get());
    } else {
        MP_MT_BlurShortBufferKernelSize(int(reach), passes, width, height, noise, noise, 2, 2);
    }

    const MP_GrainLuminance luminance(params);
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const int32_t n = noise[size_t(y) * rowLength + size_t(x)];
                const float m = mask.weight[luminance.indexOf(px)];
                // The clamp comes before the mask: v = 60000 with n = 10000 and m = 0.5 mixes
                // 65535 with 60000, not 70000.
                const auto grained = [&](uint16_t v) {
                    return float(grainedSample(v, n)) * m * MP_INV_65535 + (1.0f - m) * (float(v) * MP_INV_65535);
                };
                return MP_Color{grained(px[0]), grained(px[1]), grained(px[2])};
            },
            8);
        return MP_SUCCESS;
    }

    // Only the six y values of the curve are tested. When none is below 1, the rows skip the
    // luminance lookup.
    bool maskEverywhere = true;
    for (int i = 0; i < 6; ++i)
        maskEverywhere = maskEverywhere && params->p[kGrainMaskRow][2 * i + 1] >= 1.0f;
    frame.runRows(
        [&](int firstRow, int endRow) {
            for (size_t p = size_t(firstRow) * rowLength; p < size_t(endRow) * rowLength; ++p) {
                const uint16_t *px = source + 3 * p;
                uint16_t *out = destination + 3 * p;
                const int32_t n = noise[p];
                if (maskEverywhere) {
                    for (int c = 0; c < 3; ++c)
                        out[c] = uint16_t(grainedSample(px[c], n));
                    continue;
                }
                // The weight must be read before the first channel is written, since the
                // destination may be the source.
                const int32_t w = mask.weight14[luminance.indexOf(px)];
                // At w = 8192, a sample of 20000 with noise 4000 becomes 22000. The two weights
                // add up to 16384, so the sum fits in 32 bits.
                for (int c = 0; c < 3; ++c)
                    out[c] = uint16_t((grainedSample(px[c], n) * w + (16384 - w) * int32_t(px[c])) >> 14);
            }
        },
        8);
    return MP_SUCCESS;
}
