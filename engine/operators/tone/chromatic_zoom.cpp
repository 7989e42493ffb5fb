/*
 * Resamples red, green and blue at slightly different radii around a chosen centre. The operator
 * turns the sliders into a Zoom, whose colour method is then called for each output pixel by
 * either the mixing or the direct pass. Both passes write to a scratch image, because pixels read
 * from other positions in the source, and the result is copied out last.
 */
#include "operators/tone/chromatic_zoom.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr int kGreenRow = 0, kBlueRow = 1, kChromaticZoomRedRow = 2, kCentreRow = 4, kChromaticZoomLayerRow = 5,
              kChromaticZoomGeometryRow = 6;

float channelCoefficient(float s)
{
    // Squaring makes the slider fine near its centre but loses the direction, which the sign
    // restores: 0.75 gives 0.00625 and 0.25 gives -0.00625.
    const float d = std::fabs(s - 0.5f);
    return d * d * MP_Sign(s - 0.5f) * 2.0f * 0.05f;
}

// Filled once before the pass and then just read, so rows can share it. It borrows the source,
// which must stay unchanged until the pass ends.
struct Zoom {
    const uint16_t *source;
    int width, height;
    float cx, cy, inverseZoom, inverseDiagonal;
    float k[3]; // red, green, blue

    // One channel's sample at pixel (x, y) for radius fraction r.
    template <float (*Sample)(float, float, int, int, const uint16_t *)>
    float channel(float dx, float dy, float r, float coefficient) const
    {
        // With coefficient 0.025, r = 0.5 and zoom 1.015, a pixel 1000 from the centre samples at
        // 1000 x 1.0125 / 1.015 = 997.5.
        const float f = r * coefficient + 1.0f;
        const float xs = f * dx * inverseZoom + cx;
        const float ys = f * dy * inverseZoom + cy;
        // Tested before sampling; a NaN position fails the test too and gives 0.
        if (xs >= 0.0f && xs < float(width) && ys >= 0.0f && ys < float(height))
            return Sample(xs, ys, width, height, source);
        return 0.0f;
    }

    MP_Color colour(int x, int y) const
    {
        const float dx = float(x) - cx, dy = float(y) - cy;
        const float r = std::sqrt(dx * dx + dy * dy) * inverseDiagonal;
        return {channel<MP_tex2D16intBilinearR>(dx, dy, r, k[0]), channel<MP_tex2D16intBilinearG>(dx, dy, r, k[1]),
                channel<MP_tex2D16intBilinearB>(dx, dy, r, k[2])};
    }
};

} // namespace

int32_t MP_calcPixelChromaticZoom(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    const float sliders[3] = {params->p[kGreenRow][0], params->p[kBlueRow][0], params->p[kChromaticZoomRedRow][0]};
    float spread = 0.0f;
    // Channels at or below 0.5 add no zoom; without any above it the factor stays exactly 1.
    for (const float s : sliders)
        if (s > 0.5f)
            spread = MP_MaxF(spread, (2.0f * std::fabs(s - 0.5f)) * (2.0f * std::fabs(s - 0.5f)));
    const float zoom = spread * 0.015f + 1.0f;

    Zoom job{};
    job.source = source;
    job.width = width;
    job.height = height;
    job.cx = float(width) * params->p[kCentreRow][0];
    job.cy = float(height) * params->p[kCentreRow][1];
    job.inverseZoom = 1.0f / zoom;
    job.inverseDiagonal = 1.0f / std::sqrt(float(width) * float(width) + float(height) * float(height));
    // The rows hold green, blue, red, whereas k is ordered red, green, blue to match the samplers.
    job.k[0] = channelCoefficient(params->p[kChromaticZoomRedRow][0]);
    job.k[1] = channelCoefficient(params->p[kGreenRow][0]);
    job.k[2] = channelCoefficient(params->p[kBlueRow][0]);

    // The scratch image holds RGB16 whatever the caller's pixel size says: that is what
    // every task writes and what the final copy moves.
    const uint64_t bytes = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * 6;
    auto *scratch = static_cast<uint16_t *>(MP_GetScratchBuffer(bytes));
    if (!scratch)
        return MP_OUTOFMEMORY;

    // The frame gets the scratch image as its destination, so mixed pixels land there too and the
    // source stays readable.
    MP_OperatorFrame frame(width, height, source, scratch, params, kChromaticZoomLayerRow, kChromaticZoomGeometryRow);
    if (frame.mixNeeded()) {
        frame.runMixed([&](int x, int y, const uint16_t *) { return job.colour(x, y); }, 8);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    uint16_t *out = scratch + size_t(y) * size_t(width) * 3;
                    for (int x = 0; x < width; ++x, out += 3)
                        MP_StoreRGB16(job.colour(x, y), out);
                }
            },
            8);
    }
    // Must follow the whole pass: an earlier copy could overwrite source pixels that other rows
    // still sample.
    std::memcpy(destination, scratch, bytes);
    return MP_SUCCESS;
}
