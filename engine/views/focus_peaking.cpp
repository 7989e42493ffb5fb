/*
 * Measures sharpness on a grey copy of the image and turns it into a coloured overlay or a mask.
 * Both entry points first build the copy in the scratch buffer through greyPlane, then compute
 * each pixel's NeighbourContrast from it. Because the contrast is read from the copy, the overlay
 * can rewrite the image in place, in parallel bands, without disturbing the neighbours of pixels
 * still to come.
 */
#include "views/focus_peaking.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/task_queue.h"
#include "views/focus_peaking_contrast.h"

#include <algorithm>
#include <cmath>

namespace
{

struct FocusPeakingGreyJob : MP_JobBlock {
    const uint16_t *src = nullptr;
    uint16_t *dst = nullptr;
};

void focusPeakingGreyRows(TaskFuncParams task)
{
    const auto &job = *static_cast<const FocusPeakingGreyJob *>(task.job);
    const size_t end = size_t(task.endRow) * size_t(job.width);
    for (size_t i = size_t(task.firstRow) * size_t(job.width); i < end; ++i) {
        const uint16_t *px = job.src + i * 3;
        // The sum can reach 196605, more than 16 bits hold, so it is formed in int before
        // dividing.
        job.dst[i] = uint16_t((int(px[0]) + int(px[1]) + int(px[2])) / 3);
    }
}

struct OverlayJob : MP_JobBlock {
    const uint16_t *grey = nullptr;
    uint16_t *image = nullptr;
    int colour[3] = {};
    int threshold = 0;
};

void overlayRows(TaskFuncParams task)
{
    const auto &job = *static_cast<const OverlayJob *>(task.job);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        uint16_t *px = job.image + size_t(y) * size_t(job.width) * 3;
        for (int x = 0; x < job.width; ++x, px += 3) {
            const SNeighbourContrast contrast = NeighbourContrast(job.grey, job.width, job.height, x, y);
            const int h = job.grey[size_t(y) * size_t(job.width) + size_t(x)];
            if (contrast.largest < job.threshold) {
                px[0] = px[1] = px[2] = uint16_t(h);
                continue;
            }
            // s is the blend weight in 1/16384 steps, at most 16382, and the square root lifts
            // weak contrast. A mean difference of 16384 gives s = 8191; with colour 255 and grey
            // 32768 the channel becomes 49020. The largest blend stays below 2^31, so int
            // suffices.
            const int s = int(std::sqrt(float(contrast.sum) * 0.125f / 65536.0f) * 16383.0f);
            for (int c = 0; c < 3; ++c)
                px[c] = uint16_t((job.colour[c] * 256 * s + (16383 - s) * h) >> 14);
        }
    }
}

uint16_t *greyPlane(int width, int height, const uint16_t *image)
{
    if (!image || width <= 0 || height <= 0)
        return nullptr;
    // Two bytes per pixel, computed in 64 bits. The plane stays in the scratch buffer, so the
    // pointer holds good just until that buffer is used again.
    auto *grey = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(width) * uint64_t(height) * 2));
    if (grey)
        MP_MT_RGB16ToGrey16(width, height, image, grey);
    return grey;
}

} // namespace

void MP_MT_RGB16ToGrey16(int width, int height, const uint16_t *src, uint16_t *dst)
{
    if (!src || !dst || width <= 0 || height <= 0)
        return;
    // The job lives on this stack frame, so the bands must be finished by the time
    // MP_MT_RunRowBands returns.
    FocusPeakingGreyJob job;
    job.width = width;
    job.height = height;
    job.src = src;
    job.dst = dst;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(focusPeakingGreyRows, &task, height, MP_UI_GetThreadCount());
}

void MP_UI_CalcFocusPeakingOverlay(int width, int height, uint16_t *image, int red, int green, int blue,
                                   int threshold)
{
    const uint16_t *grey = greyPlane(width, height, image);
    if (!grey)
        return;
    OverlayJob job;
    job.width = width;
    job.height = height;
    job.grey = grey;
    job.image = image;
    job.colour[0] = red;
    job.colour[1] = green;
    job.colour[2] = blue;
    job.threshold = threshold;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(overlayRows, &task, height, MP_UI_GetThreadCount());
}

void MP_UI_CalcFocusPeakingMask(int width, int height, const uint16_t *image, uint16_t *mask, int exponentSlider)
{
    if (!mask)
        return;
    const uint16_t *grey = greyPlane(width, height, image);
    if (!grey)
        return;
    // The slider's range 0..65535 maps to exponents 0.5..1.5. A mean difference of 16384 is 0.25
    // of full scale: exponent 0.5 gives 32767, exponent 1.5 gives 8191, so higher settings
    // suppress weak contrast.
    const float exponent = float(exponentSlider) / 65535.0f + 0.5f;
    for (int y = 0; y < height; ++y) {
        uint16_t *out = mask + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, out += 3) {
            const SNeighbourContrast contrast = NeighbourContrast(grey, width, height, x, y);
            const int v = int(std::pow(float(contrast.sum) * 0.125f / 65536.0f, exponent) * 65535.0f);
            out[0] = out[1] = out[2] = uint16_t(std::clamp(v, 0, 65535));
        }
    }
}
