#include "operators/effects/magnet_airbag.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kMagnetAirbagProgressInterval = 8;
constexpr int kMagnetStrengthRow = 0, kMagnetSizeRow = 1, kMagnetZoomRow = 2, kMagnetCentreRow = 3, kMagnetLayerRow = 4,
              kMagnetGeometryRow = 5;
constexpr int kAirbagPowerRow = 0, kAirbagZoomRow = 1, kAirbagPositionRow = 2, kAirbagLayerRow = 3,
              kAirbagGeometryRow = 4;

// The passes of one operator into a result image of its own, then the copy into the
// destination. point(x, y, sx, sy) sets the sample point of pixel (x, y) and returns false
// for a pixel that is black whatever the point. A point that is no number fails the inside
// test too, so that values from a preset far outside their ranges give black rather than
// a read off the picture.
template <class PointFn>
void magnetAirbagPasses(const MP_OperatorFrame &frame, const uint16_t *source, uint16_t *built, const PointFn &point)
{
    const int width = frame.width(), height = frame.height();
    const float w = float(width), h = float(height);
    const auto at = [&](int x, int y, float &sx, float &sy) {
        return point(x, y, sx, sy) && sx >= 0.0f && sx < w && sy >= 0.0f && sy < h;
    };
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, built,
            [&](int x, int y, const uint16_t *) {
                float sx, sy;
                MP_Color c{0.0f, 0.0f, 0.0f};
                if (at(x, y, sx, sy))
                    MP_tex2D16intBilinear(sx, sy, width, height, source, &c.r, &c.g, &c.b);
                return c;
            },
            kMagnetAirbagProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&](int firstRow, int endRow) {
                uint16_t *out = built + size_t(firstRow) * size_t(width) * 3;
                for (int y = firstRow; y < endRow; ++y)
                    for (int x = 0; x < width; ++x, out += 3) {
                        float sx, sy;
                        if (at(x, y, sx, sy))
                            MP_tex2D16intBilinearShort(sx, sy, width, height, source, out);
                        else
                            out[0] = out[1] = out[2] = 0;
                    }
            },
            kMagnetAirbagProgressInterval);
    }
}

// Index of the radial table for distance r: the low 16 bits of trunc(r x 32767), or -1
// when the product is no number or infinite (a position far outside the picture).
int airbagTableIndex(float r)
{
    float v = r * 32767.0f;
    // Beyond 2^31 the conversion to int is undefined; such a product is a whole number
    // already, and its remainder by 65536 has the same low 16 bits.
    if (!(std::fabs(v) < 2147483520.0f)) {
        if (!std::isfinite(v))
            return -1;
        v = std::fmod(v, 65536.0f);
    }
    return int(v) & 0xFFFF;
}

} // namespace

int32_t MP_calcPixelMagnet(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer work = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!work)
        return MP_OUTOFMEMORY;
    uint16_t *built = work.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kMagnetLayerRow, kMagnetGeometryRow);

    const float s = (params->p[kMagnetStrengthRow][0] * 2.0f - 1.0f) * 0.05f;
    const float R = MP_MinF(float(width), float(height)) * params->p[kMagnetSizeRow][0];
    const float R2 = R * R;
    const float q = 1.0f / (params->p[kMagnetZoomRow][0] + 1.0f);
    const float cx = float(width) * params->p[kMagnetCentreRow][0];
    const float cy = float(height) * params->p[kMagnetCentreRow][1];
    magnetAirbagPasses(frame, source, built, [=](int x, int y, float &sx, float &sy) {
        const float ex = cx - float(x), ey = cy - float(y);
        const float t2 = ex * ex + ey * ey;
        float xs = float(x), ys = float(y);
        // The pixel on the centre stays where it is: its direction is no number (and with
        // R = 0 neither is t / R), and its displacement would be 0 anyway.
        if (R2 >= t2 && t2 > 0.0f) {
            const float t = std::sqrt(t2);
            const float u = std::fabs((t / R - 0.5f) * 2.0f);
            const float u2 = u * u, u4 = u2 * u2;
            const float d = R * s * (1.0f - u4 * u4);
            xs = float(x) + d * (ex / t);
            ys = float(y) + d * (ey / t);
        }
        sx = (xs - cx) * q + cx;
        sy = (ys - cy) * q + cy;
        return true;
    });
    return MP_CopyBuiltResult(destination, built, pixels);
}

int32_t MP_calcPixelAirbag(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer work = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    MP_EffectTable table;
    if (!work || !table.allocate())
        return MP_OUTOFMEMORY;
    uint16_t *built = work.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kAirbagLayerRow, kAirbagGeometryRow);

    // The power once per table entry: entry i holds (2i / 65535)^power / zoom, so that a
    // pixel costs one root and one look-up.
    const float power = params->p[kAirbagPowerRow][0] * 0.5f + 1.0f;
    const float inverseZoom = 1.0f / (params->p[kAirbagZoomRow][0] + 1.0f);
    float *T = table.data();
    MP_RunTableSlices(MP_UI_GetThreadCount(), [T, power, inverseZoom](int first, int end) {
        for (int i = std::max(first, 0); i < std::min(end, MP_EFFECT_TABLE_SIZE); ++i)
            T[i] = inverseZoom * std::pow(float(i) * 2.0f * (1.0f / 65535.0f), power);
    });
    // A table stage cut short by an abort leaves entries unwritten: nothing may read them.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    const float w = float(width), h = float(height);
    const float invW = 1.0f / w, invH = 1.0f / h;
    const float px = w * params->p[kAirbagPositionRow][0], py = h * params->p[kAirbagPositionRow][1];
    magnetAirbagPasses(frame, source, built, [=](int x, int y, float &sx, float &sy) {
        const float dx = invW * (float(x) - px), dy = invH * (float(y) - py);
        const float r = std::sqrt(dx * dx + dy * dy);
        const int index = airbagTableIndex(r);
        if (index < 0)
            return false;
        const float g = T[index] / (r + 0.0001f);
        sx = g * dx * w + px;
        sy = g * dy * h + py;
        return true;
    });
    return MP_CopyBuiltResult(destination, built, pixels);
}
