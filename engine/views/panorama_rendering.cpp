#include "views/panorama_rendering.h"

#include "core/engine_state.h"
#include "core/samplers.h"
#include "views/view_jobs.h"

#include <algorithm>
#include <cmath>

namespace
{

struct Vec3 {
    float x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, float f)
{
    return {a.x * f, a.y * f, a.z * f};
}

// The view directions through the view's four corners; any pixel's direction is their
// bilinear interpolation, which equals the direction of the screen point itself because
// the view plane is flat.
struct Corners {
    Vec3 topLeft, topRight, bottomLeft, bottomRight;

    Vec3 At(float fx, float fy) const
    {
        const Vec3 top = topLeft + (topRight - topLeft) * fx;
        const Vec3 bottom = bottomLeft + (bottomRight - bottomLeft) * fx;
        return top + (bottom - top) * fy;
    }
};

Corners cameraCorners(float yaw, float pitch, float zoom)
{
    const float sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch);
    const Vec3 forward = Vec3{-sy * cp, -sp, cy * cp} * 0.7f;
    const Vec3 right{cy, 0.0f, sy};
    const Vec3 down{sy * sp, -cp, -cy * sp};
    // Screen x runs -1..1 from left to right, y -0.5..0.5 from top to bottom.
    const auto direction = [&](float a, float b) { return forward + right * (a / zoom) + down * (b / zoom); };
    return {direction(-1.0f, -0.5f), direction(1.0f, -0.5f), direction(-1.0f, 0.5f), direction(1.0f, 0.5f)};
}

struct SourcePos {
    float u, v;
};

// Longitude over the source width (u grows to the right of the view), latitude over its
// height (top row up).
SourcePos sourcePosition(Vec3 d, float srcWidth, float srcHeight)
{
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float sine = std::clamp(d.y / length, -1.0f, 1.0f);
    return {(0.5f - std::atan2(d.z, d.x) * 0.15915494f) * srcWidth, (0.5f - std::asin(sine) * 0.31830987f) * srcHeight};
}

uint32_t panoramaRenderingOpaque(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// One tile (columns [c0, c1), rows [r0, r1) of a tile of `tile` pixels starting at
// (c0, r0)), stepped between the corners' source positions with nearest fetches.
void fastTile(const MP_ViewJobBlock &job, int tile, int c0, int c1, int r0, int r1, SourcePos tl, SourcePos tr,
              SourcePos bl)
{
    const int srcWidth = job.srcWidth, srcHeight = job.srcHeight;
    const float step = 1.0f / float(tile);
    const float du = (tr.u - tl.u) * step, dv = (tr.v - tl.v) * step;
    for (int r = r0; r < r1; ++r) {
        const float i = float(r - r0) * step;
        float u = tl.u + i * (bl.u - tl.u);
        float v = tl.v + i * (bl.v - tl.v);
        uint32_t *out = job.dstARGB + size_t(r) * size_t(job.dstRowLength);
        for (int c = c0; c < c1; ++c, u += du, v += dv) {
            // The steps may carry u a little past either end of the panorama: it wraps.
            int x = int(u);
            x = x < 0 ? x + srcWidth : (x >= srcWidth ? x - srcWidth : x);
            x = std::clamp(x, 0, srcWidth - 1);
            const int y = std::clamp(int(v), 0, srcHeight - 1);
            const uint16_t *p = job.rgb48 + (size_t(y) * size_t(srcWidth) + size_t(x)) * 3;
            out[c] = panoramaRenderingOpaque(p[0] >> 8, p[1] >> 8, p[2] >> 8);
        }
    }
}

// The exact projection of every pixel, sampled with wrap-around.
void exactTile(const MP_ViewJobBlock &job, const Corners &corners, int c0, int c1, int r0, int r1)
{
    const float viewWidth = float(job.width), viewHeight = float(job.height);
    const float srcWidth = float(job.srcWidth), srcHeight = float(job.srcHeight);
    for (int r = r0; r < r1; ++r) {
        uint32_t *out = job.dstARGB + size_t(r) * size_t(job.dstRowLength);
        const float fy = float(r) / viewHeight;
        for (int c = c0; c < c1; ++c) {
            const SourcePos pos = sourcePosition(corners.At(float(c) / viewWidth, fy), srcWidth, srcHeight);
            // Columns wrap round the panorama, rows do not: the bottom pole (v = height)
            // is the last row, not the first.
            const float v = std::min(pos.v, srcHeight - 1.0f);
            float red, green, blue;
            MP_tex2D16intSeemless(pos.u, v, job.srcWidth, job.srcHeight, job.rgb48, &red, &green, &blue);
            out[c] = panoramaRenderingOpaque(uint32_t(int(red * 65535.0f)) >> 8, uint32_t(int(green * 65535.0f)) >> 8,
                                             uint32_t(int(blue * 65535.0f)) >> 8);
        }
    }
}

void panoramaRowsTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_ViewJobBlock *>(task.job);
    const int tile = job.width < 1600 ? 16 : 32;
    const Corners corners = cameraCorners(job.yaw, job.pitch, job.zoom);
    const float viewWidth = float(job.width), viewHeight = float(job.height);
    const float srcWidth = float(job.srcWidth), srcHeight = float(job.srcHeight);
    const auto positionAt = [&](int c, int r) {
        return sourcePosition(corners.At(float(c) / viewWidth, float(r) / viewHeight), srcWidth, srcHeight);
    };
    for (int r0 = task.firstRow; r0 < task.endRow; r0 += tile) {
        const int r1 = std::min(r0 + tile, task.endRow);
        for (int c0 = 0; c0 < job.width; c0 += tile) {
            const int c1 = std::min(c0 + tile, job.width);
            const SourcePos tl = positionAt(c0, r0), bl = positionAt(c0, r0 + tile);
            const SourcePos tr = positionAt(c0 + tile, r0), br = positionAt(c0 + tile, r0 + tile);
            const float uMin = std::min({tl.u, tr.u, bl.u, br.u}), uMax = std::max({tl.u, tr.u, bl.u, br.u});
            const float vMin = std::min({tl.v, tr.v, bl.v, br.v}), vMax = std::max({tl.v, tr.v, bl.v, br.v});
            // A tile across the seam would step the long way round; near the poles the
            // corners say little about the pixels between them.
            const bool fast = uMax - uMin < 0.5f * srcWidth && vMin > 0.05f * srcHeight && vMax < 0.95f * srcHeight;
            if (fast)
                fastTile(job, tile, c0, c1, r0, r1, tl, tr, bl);
            else
                exactTile(job, corners, c0, c1, r0, r1);
        }
    }
}

} // namespace

void MP_UI_RenderPanoramaView(float yaw, float pitch, float zoom, int viewWidth, int viewHeight, int dstRowLength,
                              int srcWidth, int srcHeight, const uint16_t *src, uint32_t *dst)
{
    if (!src || !dst || viewWidth <= 0 || viewHeight <= 0 || dstRowLength < viewWidth || srcWidth <= 0 ||
        srcHeight <= 0)
        return;
    // A camera that cannot be placed would give no source positions at all.
    if (!std::isfinite(yaw) || !std::isfinite(pitch) || !std::isfinite(zoom) || !(zoom > 0.0f))
        return;
    MP_ViewJobBlock &job = MP_ViewJob;
    job.width = viewWidth;
    job.height = viewHeight;
    job.dstRowLength = dstRowLength;
    job.dstARGB = dst;
    job.rgb48 = src;
    job.srcWidth = srcWidth;
    job.srcHeight = srcHeight;
    job.yaw = yaw;
    job.pitch = pitch;
    job.zoom = zoom;
    // Band ends on multiples of 32, so that no tile is cut by a band.
    MP_MT_RunViewBands(panoramaRowsTask, 0, viewHeight, MP_UI_GetThreadCount(), 32);
}
