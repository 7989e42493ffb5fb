#include "operators/effects/keystone.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <cmath>

namespace
{

constexpr int kKeystoneProgressInterval = 8;
// Rows shared by all four operators: the zoom, the centre (not Trapez), the layer effect
// and the geometry.
constexpr int kKeystoneZoomRow = 2, kKeystoneCentreRow = 3, kKeystoneLayerRow = 4, kKeystoneGeometryRow = 5;

// The keystone step on the coordinate a along a side of length A: moves a and returns the
// margin f by which the coordinate across it (on a side of length B) is then pulled in,
// b := f + (B - 2f) b / B. It depends on a alone, so a row computes it once.
inline float keystoneAlong(float k, float A, float B, float &a)
{
    if (k < 0.0f) {
        a = (2.0f / (2.0f - a / A) - 1.0f) * -k * A + (k + 1.0f) * a;
        return (1.0f - a / A) * (B * 0.25f * -k);
    }
    if (k > 0.0f) {
        a = (1.0f - (2.0f / (a / A + 1.0f) - 1.0f)) * k * A + (1.0f - k) * a;
        return B * 0.25f * k * (a / A);
    }
    return 0.0f;
}

inline float keystoneAcross(float k, float f, float B, float b)
{
    return k != 0.0f ? f + (B - 2.0f * f) * (b / B) : b;
}

// The stretch of coordinate c on a side of length L: s < 0 pulls it towards the far end.
inline float keystoneStretch(float s, float L, float c)
{
    if (s < 0.0f)
        return L - (1.0f - -s * 0.5f) * (L - c);
    if (s > 0.0f)
        return c * (1.0f - s * 0.5f);
    return c;
}

// The passes of one operator into a result image of its own, then the copy into the
// destination. rowOf(y) gives the mapping of row y, a callable (x, sx, sy) that sets the
// sample point of pixel x, with the work that depends on the row alone done once. A point
// that is no number fails the inside test too, so that values from a preset far outside
// their ranges give black rather than a read off the picture.
template <class RowFn>
int32_t keystoneRun(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t sourceBytesPerPixel,
                    int32_t destinationBytesPerPixel, MP_Params *params, const RowFn &rowOf)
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
    MP_OperatorFrame frame(width, height, source, built, params, kKeystoneLayerRow, kKeystoneGeometryRow);
    const float w = float(width), h = float(height);
    const auto inside = [w, h](float sx, float sy) { return sx >= 0.0f && sx < w && sy >= 0.0f && sy < h; };
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, built,
            [&](int x, int y, const uint16_t *) {
                float sx, sy;
                rowOf(y)(x, sx, sy);
                MP_Color c{0.0f, 0.0f, 0.0f};
                if (inside(sx, sy))
                    MP_tex2D16intBilinear(sx, sy, width, height, source, &c.r, &c.g, &c.b);
                return c;
            },
            kKeystoneProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&](int firstRow, int endRow) {
                uint16_t *out = built + size_t(firstRow) * size_t(width) * 3;
                for (int y = firstRow; y < endRow; ++y) {
                    const auto point = rowOf(y);
                    for (int x = 0; x < width; ++x, out += 3) {
                        float sx, sy;
                        point(x, sx, sy);
                        if (inside(sx, sy))
                            MP_tex2D16intBilinearShort(sx, sy, width, height, source, out);
                        else
                            out[0] = out[1] = out[2] = 0;
                    }
                }
            },
            kKeystoneProgressInterval);
    }
    return MP_CopyBuiltResult(destination, built, pixels);
}

// The inverse zoom and the centre of Perspective, Scissor and Stretch.
struct KeystoneCentre {
    float q, cx, cy;

    KeystoneCentre(const MP_Params *params, int width, int height)
        : q(1.0f / (params->p[kKeystoneZoomRow][0] + 1.0f)), cx(float(width) * params->p[kKeystoneCentreRow][0]),
          cy(float(height) * params->p[kKeystoneCentreRow][1])
    {
    }
};

} // namespace

int32_t MP_calcPixelTrapez(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    const float k0 = (params->p[0][0] - 0.5f) * 2.0f, k1 = (params->p[1][0] - 0.5f) * 2.0f;
    const float s2 = (params->p[2][0] - 0.5f) * 2.0f, s3 = (params->p[3][0] - 0.5f) * 2.0f;
    const float w = float(width), h = float(height);
    return keystoneRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                       [=](int y) {
                           // The step along the height moves the row and narrows it.
                           float ay = float(y);
                           const float fy = keystoneAlong(k0, h, w, ay);
                           return [=](int x, float &sx, float &sy) {
                               sx = keystoneAcross(k0, fy, w, float(x));
                               sy = ay;
                               const float fx = keystoneAlong(k1, w, h, sx);
                               sy = keystoneAcross(k1, fx, h, sy);
                               sy = keystoneStretch(s2, h, sy);
                               sx = keystoneStretch(s3, w, sx);
                           };
                       });
}

int32_t MP_calcPixelPerspective(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    const float kv = -(params->p[0][0] - 0.5f), kh = -(params->p[1][0] - 0.5f);
    const KeystoneCentre c(params, width, height);
    const float w = float(width), h = float(height);
    return keystoneRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                       [=](int y) {
                           const float y0 = (float(y) - c.cy) * c.q + c.cy;
                           const float ly = std::log(1.0f + kv * (y0 - c.cy) / h);
                           const float y1 = y0 - (y0 - c.cy) * ly;
                           return [=](int x, float &sx, float &sy) {
                               const float x0 = (float(x) - c.cx) * c.q + c.cx;
                               const float x1 = x0 - (x0 - c.cx) * ly;
                               const float lx = std::log(1.0f + kh * (x1 - c.cx) / w);
                               sx = x1 - (x1 - c.cx) * lx;
                               sy = y1 - (y1 - c.cy) * lx;
                           };
                       });
}

int32_t MP_calcPixelScissor(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    const float sh = params->p[0][0] - 0.5f, sv = 1.0f - params->p[1][0] - 0.5f;
    const KeystoneCentre c(params, width, height);
    const float w = float(width), h = float(height);
    return keystoneRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                       [=](int y) {
                           const float dy = float(y) - c.cy;
                           const float shift = 1.0f / h * sh * w * dy;
                           return [=](int x, float &sx, float &sy) {
                               const float dx = float(x) - c.cx;
                               sx = (dx + shift) * c.q + c.cx;
                               sy = (1.0f / w * sv * h * dx + dy) * c.q + c.cy;
                           };
                       });
}

int32_t MP_calcPixelStretch(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    const float gh = 1.0f - params->p[0][0] - 0.5f, gv = 1.0f - params->p[1][0] - 0.5f;
    const KeystoneCentre c(params, width, height);
    return keystoneRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                       [=](int y) {
                           const float dy = float(y) - c.cy;
                           const float sy0 = (dy * gv + dy) * c.q + c.cy;
                           return [=](int x, float &sx, float &sy) {
                               const float dx = float(x) - c.cx;
                               sx = (dx * gh + dx) * c.q + c.cx;
                               sy = sy0;
                           };
                       });
}
