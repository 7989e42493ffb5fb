// The luminance plane shared by the neighbourhood steps of the local-effect composite.

#include "masks/sp_luminance_map.h"

#include "masks/sp_effects.h"

#include <algorithm>
#include <cstddef>

namespace
{

// Clips the requested rectangle to the image, then turns the destination's three channels into a
// one-value-per-pixel plane, each band writing its own rows. Everything the bands need travels in
// one job record that they only read.
struct SPLumMapJob : MP_JobBlock {
    const uint16_t *image = nullptr;
    uint16_t *plane = nullptr;
    int32_t xa = 0; // columns xa <= x < xb
    int32_t xb = 0;
};

void spLumMapBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPLumMapJob *>(task.job);
    const size_t w = size_t(job.width);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint16_t *pixel = job.image + (size_t(y) * w + size_t(job.xa)) * 3;
        uint16_t *out = job.plane + size_t(y) * w;
        for (int x = job.xa; x < job.xb; ++x, pixel += 3) {
            // 5461 / 16384 is a third; the sum of three 16-bit values times 5461 fits 31 bits.
            const int32_t sum = int32_t(pixel[0]) + int32_t(pixel[1]) + int32_t(pixel[2]);
            // The factor falls just short of a third, so white gives 65531, not 65535: 196605 x
            // 5461 >> 14.
            out[x] = uint16_t((sum * 5461) >> 14);
        }
    }
}

} // namespace

void MP_CalcSPLuminanceMap(SPEffectParams *params, uint16_t *scratch, int x0, int y0, int x1, int y1, int radius)
{
    if (!params || !params->destination || !scratch)
        return;
    // 64-bit sums keep x1 + reach from overflowing before the clamp; a rectangle wholly outside
    // the image collapses to an empty range and returns below.
    const int64_t w = params->out_width;
    const int64_t h = params->out_height;
    const int64_t reach = std::max(radius, 0);
    const int xa = int(std::clamp(int64_t(x0) - reach, int64_t(0), w));
    const int xb = int(std::clamp(int64_t(x1) + reach, int64_t(0), w));
    const int ya = int(std::clamp(int64_t(y0) - reach, int64_t(0), h));
    const int yb = int(std::clamp(int64_t(y1) + reach, int64_t(0), h));
    if (xb <= xa || yb <= ya)
        return;

    SPLumMapJob job;
    job.width = int32_t(w);
    job.height = int32_t(h);
    job.image = params->destination;
    job.plane = scratch;
    job.xa = xa;
    job.xb = xb;
    TaskFuncParams task{};
    task.job = &job;
    // The job lives on this stack frame, which holds because the band runner waits for its tasks
    // before it returns.
    MP_MT_RunSPEffectsBands(spLumMapBand, &task, ya, yb);
}
