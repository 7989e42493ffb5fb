#include "hdr/brush_spots.h"

#include "core/blur.h"
#include "core/engine_state.h"
#include "core/params.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace
{

constexpr int kSoftenMargin = 35; // the blur radius: every blurred value inside the spot has real neighbours

// Integer centre and radius of a spot, or false for coordinates no plane can hold (or
// not numbers), which would not survive the conversion to int.
bool spotGeometry(float x, float y, float radius, int64_t *cx, int64_t *cy, int64_t *r)
{
    constexpr float kLimit = 1.0e9f;
    if (!(std::fabs(x) < kLimit && std::fabs(y) < kLimit && std::fabs(radius) < kLimit))
        return false;
    *cx = int64_t(x);
    *cy = int64_t(y);
    *r = int64_t(radius);
    return true;
}

// Calls visit(value, px, py, q - dx^2) for every pixel of the disc of integer radius r
// about (cx, cy) that lies in the plane, with q = r^2 - dy^2: the row's half-width is the
// truncated square root of q.
template <class Visit>
void forEachSpotPixel(int16_t *plane, int width, int height, int64_t cx, int64_t cy, int64_t r, Visit visit)
{
    const int64_t rowEnd = std::min<int64_t>(height - 1, cy + r);
    for (int64_t py = std::max<int64_t>(0, cy - r); py <= rowEnd; ++py) {
        const int64_t dy = py - cy;
        const int64_t q = r * r - dy * dy;
        const auto half = int64_t(sqrtf(float(q)));
        const int64_t columnEnd = std::min<int64_t>(width - 1, cx + half);
        int16_t *row = plane + size_t(py) * size_t(width);
        for (int64_t px = std::max<int64_t>(0, cx - half); px <= columnEnd; ++px)
            visit(row[px], px, py, q - (px - cx) * (px - cx));
    }
}

} // namespace

void MP_PaintGrey16BrushSpot(int width, int height, float x, float y, int16_t *plane, float radius, float strength)
{
    int64_t cx, cy, r;
    if (!plane || !(strength == strength) || !spotGeometry(x, y, radius, &cx, &cy, &r))
        return;
    const float s = std::clamp(strength, -1.0f, 1.0f);
    if (cx + r < 0 || cy + r < 0 || cx - r >= width || cy - r >= height)
        return;
    const float k = radius > 0.0f ? s / (radius * radius) : s;
    const float scaled = k * 32767.0f;
    forEachSpotPixel(plane, width, height, cx, cy, r, [scaled](int16_t &value, int64_t, int64_t, int64_t weight) {
        value = int16_t(std::clamp(int(value) + int(scaled * float(weight)), -32767, 32767));
    });
}

void MP_BlurGrey16BrushSpot(int width, int height, float x, float y, int16_t *plane, float radius)
{
    int64_t cx, cy, r;
    if (!plane || width < 1 || height < 1 || !spotGeometry(x, y, radius, &cx, &cy, &r) || r < 1)
        return;
    const int64_t side = 2 * r + 2 * kSoftenMargin;
    if (side > 32767)
        return; // a patch that large cannot be blurred as one plane
    std::unique_ptr<int16_t[]> patch(new (std::nothrow) int16_t[size_t(side) * size_t(side)]);
    std::unique_ptr<MP_Params> params(new (std::nothrow) MP_Params{});
    if (!patch || !params)
        return;

    const int64_t originX = cx - r - kSoftenMargin;
    const int64_t originY = cy - r - kSoftenMargin;
    if (originX >= 0 && cx + r + kSoftenMargin < width && originY >= 0 && cy + r + kSoftenMargin < height) {
        for (int64_t j = 0; j < side; ++j)
            std::memcpy(patch.get() + size_t(j * side), plane + size_t(originY + j) * size_t(width) + size_t(originX),
                        size_t(side) * sizeof(int16_t));
    } else {
        const bool wrap = MP_UI_GetPanorama360() != 0;
        for (int64_t j = 0; j < side; ++j) {
            const int64_t row = std::clamp<int64_t>(originY + j, 0, height - 1);
            const int16_t *line = plane + size_t(row) * size_t(width);
            for (int64_t i = 0; i < side; ++i) {
                int64_t column = originX + i;
                if (wrap) {
                    column %= width;
                    if (column < 0)
                        column += width;
                } else {
                    column = std::clamp<int64_t>(column, 0, width - 1);
                }
                patch[size_t(j * side + i)] = line[column];
            }
        }
    }
    params->p[0][0] = float(kSoftenMargin);
    params->p[1][0] = 1.0f;
    if (MP_BlurShortBuffer(int(side), int(side), patch.get(), patch.get(), 2, 2, params.get()) != 0)
        return;

    const float inverse = 1.0f / (radius * radius);
    const int16_t *blurred = patch.get();
    forEachSpotPixel(plane, width, height, cx, cy, r, [&](int16_t &value, int64_t px, int64_t py, int64_t weight) {
        const float a = float(weight) * inverse;
        const int16_t soft = blurred[size_t((py - cy + r + kSoftenMargin) * side + (px - cx + r + kSoftenMargin))];
        value = int16_t(int((1.0f - a) * float(value) + a * float(soft)));
    });
}
