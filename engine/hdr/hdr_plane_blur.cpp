/*
 * Blurs a 16-bit plane with running box sums, so the cost per pixel does not grow with the radius.
 * Each pass goes from the source through an intermediate plane to the destination, horizontally
 * and then vertically. The intermediate is what makes in-place use work, because the source is
 * fully read before the destination is written.
 */
#include "hdr/hdr_plane_blur.h"

#include "core/engine_state.h"
#include "core/types.h"
#include "core/work_buffers.h"

#include <algorithm>
#include <cstring>

namespace
{

// Both shifts cut downwards, so results can fall below the true mean. For r = 2 the scale is
// 16384, and four samples of 1000 give 4000 >> 8 = 15, then 960.
inline uint16_t boxMean(int64_t sum, int64_t scale)
{
    return uint16_t((scale * (sum >> 8)) >> 8);
}

// Position p of a line of n samples: the nearest edge sample, or wrapped when `wrap`.
inline int linePosition(int p, int n, bool wrap)
{
    if (wrap) {
        p %= n;
        // The remainder of a negative position is negative in C++: -3 in a line of 10 must become
        // 7.
        return p < 0 ? p + n : p;
    }
    return std::clamp(p, 0, n - 1);
}

void horizontalPass(const uint16_t *source, uint16_t *target, int width, int height, int r, bool wrap)
{
    const int64_t scale = 65536 / (2 * r);
    for (int y = 0; y < height; ++y) {
        const uint16_t *in = source + size_t(y) * size_t(width);
        uint16_t *out = target + size_t(y) * size_t(width);
        int64_t sum = 0;
        // Seeds the window belonging to position -1, so the loop below can add the entering sample
        // and drop the leaving one from x = 0 on.
        for (int p = -r; p < r; ++p)
            sum += in[linePosition(p, width, wrap)];
        for (int x = 0; x < width; ++x) {
            sum += in[linePosition(x + r, width, wrap)];
            sum -= in[linePosition(x - r, width, wrap)];
            out[x] = boxMean(sum, scale);
        }
    }
}

// Column by column over all columns at once: one running sum per column, walking the
// planes row by row.
void verticalPass(const uint16_t *source, uint16_t *target, int width, int height, int r, int64_t *sums)
{
    const int64_t scale = 65536 / (2 * r);
    const auto row = [&](int y) { return source + size_t(std::clamp(y, 0, height - 1)) * size_t(width); };
    // The same sums buffer serves every pass, so it must be cleared first.
    std::fill(sums, sums + width, 0);
    for (int y = -r; y < r; ++y) {
        const uint16_t *in = row(y);
        for (int x = 0; x < width; ++x)
            sums[x] += in[x];
    }
    for (int y = 0; y < height; ++y) {
        const uint16_t *entering = row(y + r), *leaving = row(y - r);
        uint16_t *out = target + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            sums[x] += int64_t(entering[x]) - int64_t(leaving[x]);
            out[x] = boxMean(sums[x], scale);
        }
    }
}

} // namespace

int32_t MP_calcPixelHDRlinBlurHorVer(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params)
{
    if (!params || !source || !destination)
        return MP_ZEROPOINTER;
    const float passCount = params->p[1][0];
    const float perPass = params->p[0][0] / passCount;
    // The range tests also catch the infinity or NaN from a pass count of 0 and keep the
    // conversion to int defined. A total of 10 over 3 passes gives r = 3.
    int r = perPass >= 1.0f && perPass < 1.0e9f ? int(perPass) : 0;
    const int passes = passCount >= 1.0f && passCount < 1.0e9f ? int(passCount) : 0;
    if (r <= 0 || passes <= 0 || width < 1 || height < 1)
        return MP_SUCCESS;
    const size_t values = size_t(width) * size_t(height);
    MP_WorkBuffer sums = MP_GetWorkBuffer<int64_t>(size_t(width));
    MP_WorkBuffer intermediate = MP_GetWorkBuffer<uint16_t>(values);
    if (!sums || !intermediate)
        return MP_OUTOFMEMORY;
    const bool wrap = MP_UI_GetPanoramaMode() != 0;
    for (int pass = 0; pass < passes; ++pass) {
        r = std::min(r, width - 1);
        if (r <= 0) {
            if (source != destination)
                std::memcpy(destination, source, values * sizeof(uint16_t));
            break;
        }
        // Source and target must differ here and in the vertical step: the sample leaving the
        // window lies behind the write position and would already be overwritten.
        horizontalPass(source, intermediate.as<uint16_t>(), width, height, r, wrap);
        verticalPass(intermediate.as<uint16_t>(), destination, width, height, r, sums.as<int64_t>());
    }
    return MP_SUCCESS;
}
