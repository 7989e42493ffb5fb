/*
 * Two warps that resample an RGB16 picture about its centre. One scales each channel by its own
 * factor, which falls with distance from a chosen point, so the colours drift apart; the other
 * scales all three channels alike to bend the picture either way. Each entry point turns its
 * sliders into constants, builds the shared geometry and hands a per-pixel function to a common
 * runner. The runner fills a work buffer and copies it to the destination last, so sampling reads
 * unchanged source pixels even when both pointers name one buffer.
 */
#include "operators/effects/chromatic_move.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kChromaticMoveProgressInterval = 8;
// Rows 1 to 3 hold one shift per channel and are read as first shift row + channel, so they must
// stay consecutive and in channel order.
constexpr int kChromaticMoveSpreadRow = 0, kChromaticMoveFirstShiftRow = 1, kChromaticMovePositionRow = 4,
              kChromaticMoveLayerRow = 5, kChromaticMoveGeometryRow = 6;
constexpr int kLensCorrectionStrengthRow = 0, kLensCorrectionPositionRow = 1, kLensCorrectionLayerRow = 2,
              kLensCorrectionGeometryRow = 3;

// A NaN here would pass through the radius into the sample points, fail the inside tests and turn
// pixels black, so the middle is used instead. Finite values beyond 0..1 are kept: the point may
// lie outside the picture.
float chromaticMovePosition(float v)
{
    return std::isfinite(v) ? v : 0.5f;
}

// The geometry both operators share: the radius from the position point in units of the
// shorter side, and the scaling about the picture's centre.
struct ChromaticMoveGeometry {
    float w, h, inverseW, inverseH, wOverM, hOverM, px, py;

    // Runs before the runner's check for an empty picture. A zero side makes some fields infinite
    // or NaN, but the runner returns before any pixel uses them.
    ChromaticMoveGeometry(int width, int height, const float *position)
    {
        w = float(width);
        h = float(height);
        const float m = MP_MinF(w, h);
        inverseW = 1.0f / w;
        inverseH = 1.0f / h;
        wOverM = w / m;
        hOverM = h / m;
        px = chromaticMovePosition(position[0]);
        py = chromaticMovePosition(position[1]);
    }
    // Equals (x - px * w) / m, m the shorter side, so circles stay round on oblong pictures. At
    // 3000 x 2000 with px = 0.5, column 0 gives -0.5 * 1.5 = -0.75, and row 0 gives -0.5.
    float dx(int x) const { return (float(x) * inverseW - px) * wOverM; }
    float dy(int y) const { return (float(y) * inverseH - py) * hOverM; }
    // The fixed point is the picture's centre, not the position point, which only shapes f. A
    // factor below 1 reads nearer the centre and so magnifies; one above 1 shrinks.
    float scaledX(int x, float f) const { return (float(x) - 0.5f * w) * f + 0.5f * w; }
    float scaledY(int y, float f) const { return (float(y) - 0.5f * h) * f + 0.5f * h; }
};

// The taps of the inline bilinear sample at (sx, sy), whose integer parts lie inside the
// picture: the right and lower neighbours held to the last column and row, the weights
// the fractions x 16384 truncated (0 for a point just left of or above the first pixel,
// whose truncation is still 0).
inline mp_sampler::Taps chromaticMoveTaps(float sx, float sy, int width, int height)
{
    // The cast truncates towards zero, so anything in (-1, 0) lands on column or row 0. Callers
    // must test the range first, as converting NaN or a huge value to int is undefined.
    const int ix = int(sx), iy = int(sy);
    const int ix1 = std::min(ix + 1, width - 1), iy1 = std::min(iy + 1, height - 1);
    mp_sampler::Taps t;
    // Offsets count 16-bit values and point at channel 0; the channel is added by the blend. The
    // first digit of a name steps in x, the second in y.
    t.o00 = (iy * width + ix) * 3;
    t.o01 = (iy1 * width + ix) * 3;
    t.o10 = (iy * width + ix1) * 3;
    t.o11 = (iy1 * width + ix1) * 3;
    t.wx = mp_sampler::directWeight(sx - float(ix));
    t.wy = mp_sampler::directWeight(sy - float(iy));
    return t;
}

// The frame's passes over a result of its own: pixel(x, y, dy2, out) writes the three
// integer channels (0..65535) of pixel (x, y), dy2 the square of the row's dy.
template <class PixelFn>
int32_t chromaticMoveRun(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params, int layerRow,
                         int geometryRow, const ChromaticMoveGeometry &geometry, const PixelFn &pixel)
{
    if (!MP_EffectPixelSizesAre6(sourceBytesPerPixel, destinationBytesPerPixel))
        return MP_BADSIZE;
    // At least one pixel is requested, so an empty picture still gets a buffer and reaches the
    // success return below.
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!result)
        return MP_OUTOFMEMORY;
    uint16_t *built = result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, layerRow, geometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, built,
            [&](int x, int y, const uint16_t *) {
                const float dy = geometry.dy(y);
                int out[3];
                pixel(x, y, dy * dy, out);
                // The mixed pass works on floats, so the integer channels are scaled here; the
                // plain pass below stores them as they are.
                return MP_Color{float(out[0]) * MP_SAMPLER_K, float(out[1]) * MP_SAMPLER_K,
                                float(out[2]) * MP_SAMPLER_K};
            },
            kChromaticMoveProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const float dy = geometry.dy(y);
                    const float dy2 = dy * dy;
                    uint16_t *px = built + size_t(y) * size_t(width) * 3;
                    for (int x = 0; x < width; ++x, px += 3) {
                        int out[3];
                        pixel(x, y, dy2, out);
                        px[0] = uint16_t(out[0]);
                        px[1] = uint16_t(out[1]);
                        px[2] = uint16_t(out[2]);
                    }
                }
            },
            kChromaticMoveProgressInterval);
    }
    return MP_CopyBuiltResult(destination, built, size_t(width) * size_t(height));
}

} // namespace

int32_t MP_calcPixelChromaticMove(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    // c between 0.4217 and 1.0001, so every k stays positive and every factor in (0, 1]:
    // each channel is magnified about the centre and its sample point stays inside.
    const float c = std::pow(MP_Clamp01(params->p[kChromaticMoveSpreadRow][0]) + 0.001f, 0.125f);
    const float spread = 8.0f * c;
    float k[3], k2[3];
    for (int ch = 0; ch < 3; ++ch) {
        // The divisor is c again. With the spread slider at 1, shifts of 0 and 1 give k = 2.0 and
        // 2.25. On a 2000 pixel square with the point in the middle, the middle of an edge has r =
        // 0.5, so f is 0.970 and 0.976: the channels sample 970 and 976 pixels from the centre.
        const float shift = 0.25f * MP_Clamp01(params->p[kChromaticMoveFirstShiftRow + ch][0]) / (spread * 0.125f);
        k[ch] = shift + 10.0f - spread;
        k2[ch] = k[ch] * k[ch];
    }
    const ChromaticMoveGeometry geometry(width, height, params->p[kChromaticMovePositionRow]);
    const uint16_t *image = source;
    return chromaticMoveRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                            kChromaticMoveLayerRow, kChromaticMoveGeometryRow, geometry,
                            [&geometry, &k, &k2, image, width, height](int x, int y, float dy2, int *out) {
                                const float dx = geometry.dx(x);
                                const float r2 = dx * dx + dy2;
                                // Channels with equal shifts (green and blue at the
                                // catalogue's defaults) share their point.
                                mp_sampler::Taps taps{};
                                bool inside = false;
                                for (int ch = 0; ch < 3; ++ch) {
                                    // Equal sliders give bit-equal k, so an exact comparison is
                                    // enough. Only the preceding channel is compared, and both the
                                    // taps and the inside flag carry over.
                                    if (ch == 0 || k[ch] != k[ch - 1]) {
                                        const float f = k[ch] / std::sqrt(k2[ch] + r2);
                                        const float sx = geometry.scaledX(x, f), sy = geometry.scaledY(y, f);
                                        // Integer parts in 0..w-1 and 0..h-1; a point that is
                                        // no number is outside.
                                        inside = sx > -1.0f && sx < geometry.w && sy > -1.0f && sy < geometry.h;
                                        if (inside)
                                            taps = chromaticMoveTaps(sx, sy, width, height);
                                    }
                                    out[ch] = inside ? mp_sampler::blend16(image, taps, ch) : 0;
                                }
                            });
}

int32_t MP_calcPixelLensCorrection(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const float raw = MP_Clamp01(params->p[kLensCorrectionStrengthRow][0]);
    const float s = raw - 0.5f;
    const float spread = 2.0f * std::fabs(s);
    // Runs from 10 at neutral to 0.5 at either end, so it can divide safely. The eighth root makes
    // it drop quickly: raw = 0.55 gives spread 0.1 and already d = 2.9.
    const float d = 10.0f - 9.5f * std::pow(spread, 0.125f);
    const float d2 = d * d;
    // Counteracts the change of size that the bend brings. At raw = 1 the zoom is 1.4 and f at r =
    // 0.5 is 0.707, together 0.99; at raw = 0 they are 0.714 and 1.414, together 1.01. That radius
    // therefore stays nearly in place.
    float zoom = 1.0f / (0.4f * std::pow(spread, 4.0f) + 1.0f);
    if (raw > 0.5f)
        zoom = 1.0f / zoom;
    const float sign = MP_Sign(s);
    const ChromaticMoveGeometry geometry(width, height, params->p[kLensCorrectionPositionRow]);
    const float lastX = geometry.w - 1.0f, lastY = geometry.h - 1.0f;
    const uint16_t *image = source;
    return chromaticMoveRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                            kLensCorrectionLayerRow, kLensCorrectionGeometryRow, geometry,
                            [=, &geometry](int x, int y, float dy2, int *out) {
                                float f = 1.0f;
                                if (sign != 0.0f) {
                                    const float dx = geometry.dx(x);
                                    const float hypotenuse = std::sqrt(dx * dx + dy2 + d2);
                                    // Above 0.5 the factor falls with the radius, below 0.5 it is
                                    // the reciprocal and grows, so the two slider halves bend in
                                    // opposite directions.
                                    f = sign > 0.0f ? d / hypotenuse : hypotenuse / d;
                                }
                                const float sx = geometry.scaledX(x, f * zoom), sy = geometry.scaledY(y, f * zoom);
                                // Strictly below the last column and row.
                                if (sx >= 0.0f && sx < lastX && sy >= 0.0f && sy < lastY) {
                                    const mp_sampler::Taps t = chromaticMoveTaps(sx, sy, width, height);
                                    for (int ch = 0; ch < 3; ++ch)
                                        out[ch] = mp_sampler::blend16(image, t, ch);
                                } else {
                                    // Points beyond the picture become black rather than repeating
                                    // the edge; a NaN point fails the comparisons and ends here
                                    // too.
                                    out[0] = out[1] = out[2] = 0;
                                }
                            });
}
