#include "operators/effects/rotate_zoom.h"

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
#include <cstring>

namespace
{

constexpr int kRotateZoomProgressInterval = 8;
constexpr float kRotateZoomPi = 3.14159265f;
// Slightly below 1: the sample point of a corner stays inside the picture at zoom 1.
constexpr float kRotateZoomInside = 0.9995f;

constexpr int kHorizonAngleRow = 0, kHorizonZoomRow = 1, kHorizonCentreRow = 2, kHorizonLayerRow = 3,
              kHorizonGeometryRow = 4;
constexpr int kRotateAngleRow = 0, kRotateTwistRow = 1, kRotateZoomRow = 2, kRotateCentreRow = 3, kRotateLayerRow = 4,
              kRotateGeometryRow = 5;
constexpr int kTwirlSizeRow = 0, kTwirlTwistRow = 1, kTwirlZoomRow = 2, kTwirlCentreRow = 3, kTwirlLayerRow = 4,
              kTwirlGeometryRow = 5;
constexpr int kAddFrameZoomRow = 0, kAddFrameCentreRow = 1, kAddFrameLayerRow = 2, kAddFrameGeometryRow = 3;

// The work of one run: the result image and, for the turning operators, the sine table.
struct RotateZoomWork {
    MP_WorkBuffer result;
    MP_EffectTable sine;

    bool allocate(int width, int height, bool withTable)
    {
        result = MP_GetWorkBuffer<uint16_t>(std::max<size_t>(size_t(width) * size_t(height), 1) * 3);
        return result && (!withTable || sine.allocate());
    }
};

// The twist in radians per pixel of scaled length, (1 - p - 0.5) x 0.01 over the preview's
// scale; a record without a usable scale counts as full size.
float rotateZoomTwist(const MP_Params *params, int row)
{
    const float scale = params->previewscalingfactor;
    return (1.0f - params->p[row][0] - 0.5f) * 0.01f / (scale > 0.0f && std::isfinite(scale) ? scale : 1.0f);
}

// The point of a turn about the centre: x' = cx - L sin(phi), y' = cy + L cos(phi), the
// sine and cosine from the run's table. False where the point leaves the picture.
struct RotateZoomTurn {
    const float *sine;
    float cx, cy, width, height;

    bool point(float length, float phi, float &sx, float &sy) const
    {
        const int index = MP_RotateZoomAngleIndex(phi);
        sx = cx - length * sine[index];
        if (!(sx >= 0.0f && sx < width))
            return false;
        sy = cy + length * sine[(index + 16384) & 0xFFFF];
        return sy >= 0.0f && sy < height;
    }
};

// The frame's passes over a result of its own: point(x, y, sx, sy) gives the sample point
// of pixel (x, y), false where it leaves the picture (black). rowInside(y) false blanks
// the whole row on the plain path without asking for its points.
template <class PointFn, class RowFn>
void rotateZoomPasses(const MP_OperatorFrame &frame, const uint16_t *source, uint16_t *built, const PointFn &point,
                      const RowFn &rowInside)
{
    const int width = frame.width(), height = frame.height();
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, built,
            [&](int x, int y, const uint16_t *) {
                float sx, sy;
                MP_Color c{0.0f, 0.0f, 0.0f};
                if (point(x, y, sx, sy))
                    MP_tex2D16intBilinear(sx, sy, width, height, source, &c.r, &c.g, &c.b);
                return c;
            },
            kRotateZoomProgressInterval);
        return;
    }
    MP_RunEffectRows(
        frame,
        [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                uint16_t *out = built + size_t(y) * size_t(width) * 3;
                if (!rowInside(y)) {
                    std::memset(out, 0, size_t(width) * 3 * sizeof(uint16_t));
                    continue;
                }
                for (int x = 0; x < width; ++x, out += 3) {
                    float sx, sy;
                    if (point(x, y, sx, sy)) {
                        MP_tex2D16intBilinearShort(sx, sy, width, height, source, out);
                    } else {
                        out[0] = out[1] = out[2] = 0;
                    }
                }
            }
        },
        kRotateZoomProgressInterval);
}

// One of the turning operators: the sine table in `slices` slices, then the passes.
// turn(len, theta, length) gives the angle phi of the pixel at distance len and direction
// theta from the centre and sets its scaled length.
template <class TurnFn>
int32_t rotateZoomTurnRun(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                          int layerRow, int geometryRow, int centreRow, int slices, const TurnFn &turn)
{
    if (!MP_EffectPixelSizesAre6(sourceBytesPerPixel, destinationBytesPerPixel))
        return MP_BADSIZE;
    RotateZoomWork work;
    if (!work.allocate(std::max(width, 0), std::max(height, 0), true))
        return MP_OUTOFMEMORY;
    uint16_t *built = work.result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, layerRow, geometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    MP_MT_RunEffectTable(MP_calcSineTableTask, work.sine.data(), 0.0f, slices);
    // A table stage cut short by an abort leaves entries unwritten: nothing may read them.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    RotateZoomTurn at{work.sine.data(), float(width) * params->p[centreRow][0], float(height) * params->p[centreRow][1],
                      float(width), float(height)};
    rotateZoomPasses(
        frame, source, built,
        [&at, &turn](int x, int y, float &sx, float &sy) {
            const float dx = float(x) - at.cx, dy = float(y) - at.cy;
            const float len = std::sqrt(dx * dx + dy * dy);
            float length;
            const float phi = turn(len, std::atan2(dy, dx), length);
            return at.point(length, phi, sx, sy);
        },
        [](int) { return true; });
    return MP_CopyBuiltResult(destination, built, size_t(width) * size_t(height));
}

} // namespace

int MP_RotateZoomAngleIndex(float phi)
{
    float v = phi * 10430.378f;
    // Beyond 2^31 the conversion to int is undefined; such a product is a whole number
    // already, and its remainder by 65536 has the same low 16 bits.
    if (!(std::fabs(v) < 2147483520.0f)) {
        if (!std::isfinite(v))
            return 0;
        v = std::fmod(v, 65536.0f);
    }
    return int(v) & 0xFFFF;
}

int32_t MP_calcPixelHorizon(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const float a = (1.0f - (params->p[kHorizonAngleRow][0] - 0.5f) / 18.0f + 0.5f - 0.75f) * 2.0f * kRotateZoomPi;
    const float scale = 1.0f / (params->p[kHorizonZoomRow][0] + 1.0f) * kRotateZoomInside;
    return rotateZoomTurnRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             kHorizonLayerRow, kHorizonGeometryRow, kHorizonCentreRow, MP_UI_GetThreadCount(),
                             [a, scale](float len, float theta, float &length) {
                                 length = scale * len;
                                 return theta + a;
                             });
}

int32_t MP_calcPixelRotate(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const float a = (1.0f - params->p[kRotateAngleRow][0] - 0.75f) * 2.0f * kRotateZoomPi;
    const float twist = rotateZoomTwist(params, kRotateTwistRow);
    const float scale = 1.0f / (params->p[kRotateZoomRow][0] + 1.0f) * kRotateZoomInside;
    return rotateZoomTurnRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             kRotateLayerRow, kRotateGeometryRow, kRotateCentreRow, MP_ToneTableSlices(),
                             [a, twist, scale](float len, float theta, float &length) {
                                 length = scale * len;
                                 return theta + a + length * twist;
                             });
}

int32_t MP_calcPixelTwirl(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const float size = params->p[kTwirlSizeRow][0] + 0.001f;
    const float twist = rotateZoomTwist(params, kTwirlTwistRow);
    const float inverseZoom = 1.0f / (params->p[kTwirlZoomRow][0] + 1.0f);
    const float radius = MP_MinF(float(width), float(height)) * size * 0.5f;
    return rotateZoomTurnRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             kTwirlLayerRow, kTwirlGeometryRow, kTwirlCentreRow, MP_UI_GetThreadCount(),
                             [twist, inverseZoom, radius](float len, float theta, float &length) {
                                 float phi = theta - 1.5707964f;
                                 if (radius > len) {
                                     const float inside = 1.0f - len / radius;
                                     phi = phi + len * twist * (inside * inside);
                                 }
                                 length = len * inverseZoom * kRotateZoomInside;
                                 return phi;
                             });
}

int32_t MP_calcPixelAddFrame(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    if (!MP_EffectPixelSizesAre6(sourceBytesPerPixel, destinationBytesPerPixel))
        return MP_BADSIZE;
    RotateZoomWork work;
    if (!work.allocate(std::max(width, 0), std::max(height, 0), false))
        return MP_OUTOFMEMORY;
    uint16_t *built = work.result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kAddFrameLayerRow, kAddFrameGeometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const float e = 1.0f / (params->p[kAddFrameZoomRow][0] * 0.5f + 0.5f) * kRotateZoomInside;
    const float cx = float(width) * params->p[kAddFrameCentreRow][0];
    const float cy = float(height) * params->p[kAddFrameCentreRow][1];
    const float w = float(width), h = float(height);
    const auto rowPoint = [e, cy](int y) { return (float(y) - cy) * e + cy; };
    rotateZoomPasses(
        frame, source, built,
        [=](int x, int y, float &sx, float &sy) {
            sy = rowPoint(y);
            sx = (float(x) - cx) * e + cx;
            return sx >= 0.0f && sx < w && sy >= 0.0f && sy < h;
        },
        [=](int y) {
            const float sy = rowPoint(y);
            return sy >= 0.0f && sy < h;
        });
    return MP_CopyBuiltResult(destination, built, size_t(width) * size_t(height));
}
