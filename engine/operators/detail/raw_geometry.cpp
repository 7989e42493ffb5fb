#include "operators/detail/raw_geometry.h"

#include "core/engine_state.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{

// The bisection of the automatic fit: zoom factors from 0.01 to 10.01 in twenty halvings.
constexpr int kRawFitIterations = 20;
constexpr int kRawFitMaxBands = 64;

// The backward mapping of one run: output pixel to source position, all in single
// precision and in the order the corrections are applied.
struct RawGeometryMap {
    float width = 0.0f, height = 0.0f;
    float cx = 0.0f, cy = 0.0f;
    float angle = 0.0f; // c: the rotation plus three quarter turns
    float zoom = 1.0f;
    float lens = 0.5f; // lambda
    float lensT = 0.0f, lensF = 1.0f;
    float vert = 0.0f, horiz = 0.0f;
    float trapezTop = 0.0f, trapezLeft = 0.0f; // th, tv
    float stretchV = 0.0f, stretchH = 0.0f;    // ev, eh
    float aspect = 0.0f, shiftH = 0.0f, shiftV = 0.0f;

    // The source position of output pixel (x, y); false when it lies outside the area
    // that the bilinear sample can cover (or is not a number).
    bool map(float x, float y, float &xs, float &ys) const
    {
        const float W = width, H = height;
        float x1 = x, y1 = y;
        if (lens != 0.5f) {
            const float u = 10.0f - std::fabs(lensT);
            const float m = MP_MinF(W, H);
            const float nx = (x - cx) / m;
            const float ny = (y - cy) / m;
            const float n = std::sqrt(nx * nx + ny * ny + u * u);
            const float k = lens > 0.5f ? u / n : n / u;
            x1 = (x - W / 2.0f) * k * lensF + W / 2.0f;
            y1 = (y - H / 2.0f) * k * lensF + H / 2.0f;
        }
        // A perspective of 0 would multiply by ln(1) = 0: the point stays where it is.
        float x2 = x1, y2 = y1;
        if (vert != 0.0f) {
            const float M = std::log((y1 - cy) * vert / H + 1.0f);
            y2 = y1 - (y1 - cy) * M;
            x2 = x1 - (x1 - cx) * M;
        }
        float x3 = x2, y3 = y2;
        if (horiz != 0.0f) {
            const float X = std::log((x2 - cx) * horiz / W + 1.0f);
            x3 = x2 - (x2 - cx) * X;
            y3 = y2 - (y2 - cy) * X;
        }
        const float dx = x3 - cx, dy = y3 - cy;
        const float rho = std::sqrt(dx * dx + dy * dy) * (1.0f / zoom) * 0.9995f;
        const float theta = std::atan2(dy, dx) + angle;
        xs = cx - std::sin(theta) * rho;
        ys = std::cos(theta) * rho + cy;

        if (trapezTop < 0.0f) {
            const float k = -trapezTop;
            ys = (2.0f / (2.0f - ys / H) - 1.0f) * k * H + (1.0f - k) * ys;
            const float S = (1.0f - ys / H) * W * 0.25f * k;
            xs = (W - 2.0f * S) * xs / W + S;
        } else if (trapezTop > 0.0f) {
            ys = (1.0f - (2.0f / (ys / H + 1.0f) - 1.0f)) * trapezTop * H + (1.0f - trapezTop) * ys;
            const float S = W * 0.25f * trapezTop * ys / H;
            xs = (W - 2.0f * S) * xs / W + S;
        }
        if (trapezLeft < 0.0f) {
            const float k = -trapezLeft;
            xs = (2.0f / (2.0f - xs / W) - 1.0f) * k * W + (1.0f - k) * xs;
            const float S = (1.0f - xs / W) * H * 0.25f * k;
            ys = (H - 2.0f * S) * ys / H + S;
        } else if (trapezLeft > 0.0f) {
            xs = (1.0f - (2.0f / (xs / W + 1.0f) - 1.0f)) * trapezLeft * W + (1.0f - trapezLeft) * xs;
            const float S = H * 0.25f * trapezLeft * xs / W;
            ys = (H - 2.0f * S) * ys / H + S;
        }
        if (stretchV < 0.0f)
            ys = H - (1.0f - (-stretchV) * 0.5f) * (H - ys);
        else if (stretchV > 0.0f)
            ys = ys * (1.0f - stretchV * 0.5f);
        if (stretchH < 0.0f)
            xs = W - (1.0f - (-stretchH) * 0.5f) * (W - xs);
        else if (stretchH > 0.0f)
            xs = xs * (1.0f - stretchH * 0.5f);
        ys = (ys - cy) * (aspect + 1.0f) + cy - H * shiftV;
        xs = (xs - cx) / (aspect + 1.0f) + cx - W * shiftH;
        // Written so that a position that is not a number counts as outside.
        return xs >= 0.0f && ys >= 0.0f && xs < W - 1.0f && ys < H - 1.0f;
    }
};

RawGeometryMap rawGeometryMapOf(int width, int height, const MP_Params *params)
{
    constexpr float kTwoPi = 6.28318548f;
    RawGeometryMap g;
    g.width = float(width);
    g.height = float(height);
    g.cx = g.width * params->p[7][0];
    g.cy = g.height * params->p[7][1];
    g.angle = (1.0f - (params->p[3][0] - 0.5f) / 9.0f + 0.5f - 0.75f) * kTwoPi;
    g.vert = params->p[1][0] - 0.5f;
    g.horiz = params->p[2][0] - 0.5f;
    g.aspect = (params->p[5][0] - 0.5f) * 2.0f * 0.2f;
    g.shiftH = (params->p[6][0] - 0.5f) * 2.0f * 0.2f;
    g.shiftV = (params->p[6][1] - 0.5f) * 2.0f * 0.2f;
    g.trapezTop = ((1.0f - params->p[9][0]) - 0.5f) * 2.0f;
    g.trapezLeft = ((1.0f - params->p[9][1]) - 0.5f) * 2.0f;
    g.stretchV = ((1.0f - params->p[9][2]) - 0.5f) * 2.0f;
    g.stretchH = ((1.0f - params->p[9][3]) - 0.5f) * 2.0f;

    const float lambda = params->p[0][0];
    g.lens = lambda;
    const float away = std::fabs(lambda - 0.5f) * 2.0f;
    const float d = std::pow(away, 0.5f);
    g.lensT = 9.5f * std::pow(std::fabs((d * MP_Sign(lambda - 0.5f) * 0.5f + 0.5f) - 0.5f) * 2.0f, 0.25f);
    const float f0 = 1.0f / (std::pow(away, 4.0f) * 0.4f + 1.0f);
    g.lensF = lambda > 0.5f ? 1.0f / f0 : f0;
    return g;
}

// True when some pixel of the picture's border maps outside the source at this zoom:
// the top and bottom rows are tested whole, the other rows at their two ends. Each band
// stops at its first such pixel, and every band once one is found.
bool rawBorderLeavesSource(const RawGeometryMap &map, int width, int height)
{
    std::atomic<bool> found{false};
    const int bands = std::min(kRawFitMaxBands, MP_UI_GetThreadCount());
    MP_RunBandPass(height, bands, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow && !found.load(std::memory_order_relaxed); ++y) {
            const bool whole = y == 0 || y == height - 1;
            const int step = whole ? 1 : std::max(1, width - 1);
            for (int x = 0; x < width; x += step) {
                float xs, ys;
                if (!map.map(float(x), float(y), xs, ys)) {
                    found.store(true, std::memory_order_relaxed);
                    break;
                }
            }
        }
    });
    return found.load();
}

} // namespace

int32_t MP_calcPixelRAWGeometry(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                int32_t, MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const size_t pixels = size_t(width) * size_t(height);
    // Every output position of a picture one pixel wide or high lies on its last column
    // or row, where the bilinear sample has no neighbour: it would come back black.
    if (width == 1 || height == 1) {
        if (destination != source)
            std::memcpy(destination, source, pixels * 3 * sizeof(uint16_t));
        return MP_SUCCESS;
    }
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!result)
        return MP_OUTOFMEMORY;

    RawGeometryMap map = rawGeometryMapOf(width, height, params);
    float fit = 1.0f;
    // |p| >= 1 is trunc(p) != 0, and false for a value that is not a number.
    if (std::fabs(params->p[8][0]) >= 1.0f) {
        float candidate = 5.01f, step = 5.0f;
        fit = 5.01f;
        for (int i = 0; i < kRawFitIterations; ++i) {
            map.zoom = candidate;
            if (!rawBorderLeavesSource(map, width, height)) {
                fit = candidate;
                step = -std::fabs(step);
            } else {
                step = std::fabs(step);
            }
            candidate += step;
            step *= 0.5f;
        }
    }
    map.zoom = (params->p[4][0] + 1.0f) - 1.0f + fit;

    uint16_t *built = result.as<uint16_t>();
    const uint16_t *from = source;
    MP_RunRowPasses(height, 1, [&, map](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            uint16_t *out = built + size_t(y) * size_t(width) * 3;
            for (int x = 0; x < width; ++x, out += 3) {
                float xs, ys;
                if (!map.map(float(x), float(y), xs, ys)) {
                    out[0] = out[1] = out[2] = 0;
                    continue;
                }
                float r, g, b;
                MP_tex2D16intBilinear(xs, ys, width, height, from, &r, &g, &b);
                out[0] = uint16_t(int(r * 65535.0f));
                out[1] = uint16_t(int(g * 65535.0f));
                out[2] = uint16_t(int(b * 65535.0f));
            }
        }
    });
    return MP_CopyBuiltResult(destination, built, pixels);
}
