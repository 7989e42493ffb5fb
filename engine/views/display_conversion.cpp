/*
 * Reduces 16-bit RGB to 8 bits per channel. The public functions check their arguments, fill the
 * shared MP_ViewJob and start a row function in bands; each band reads that record and works out
 * its own offsets from its first row, so bands write to separate rows. The record has to be
 * complete before the bands start, and a second conversion would overwrite it.
 */
#include "views/display_conversion.h"

#include <cstddef>

#include "core/engine_state.h"
#include "views/view_jobs.h"

MP_AmbientColorRecord g_AmbientColor;

namespace {

void argbRowsTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_ViewJobBlock *>(task.job);
    // Source and target rows are both packed, so a band is one unbroken run of pixels and needs no
    // inner loop per row.
    const size_t first = size_t(task.firstRow) * size_t(job.width);
    const size_t end = size_t(task.endRow) * size_t(job.width);
    const uint16_t *src = job.rgb48 + first * 3;
    for (size_t i = first; i < end; ++i, src += 3)
        job.dstARGB[i] = 0xFF000000u | uint32_t(src[0] >> 8) << 16 | uint32_t(src[1] >> 8) << 8 | uint32_t(src[2] >> 8);
}

void rgb24RowsTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_ViewJobBlock *>(task.job);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        // Source rows advance by srcRowLength but target rows by width, which drops the pixels
        // beyond width.
        const uint16_t *src = job.rgb48 + size_t(y) * size_t(job.srcRowLength) * 3;
        uint8_t *dst = job.dstBytes + size_t(y) * size_t(job.width) * 3;
        for (int i = 0; i < job.width * 3; ++i)
            dst[i] = uint8_t(src[i] >> 8);
    }
}

} // namespace

void MP_UI_ConvertRGB48ToARGB32(int width, int height, const uint16_t *src, uint32_t *dst)
{
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0)
        return;
    MP_ViewJob.width = width;
    MP_ViewJob.height = height;
    MP_ViewJob.rgb48 = src;
    MP_ViewJob.dstARGB = dst;
    MP_MT_RunViewBands(argbRowsTask, 0, height, MP_UI_GetThreadCount());
}

void MP_UI_ConvertRGB48ToRGB24(int width, int height, int srcRowLength, int /*srcHeight*/, const uint16_t *src,
                               uint8_t *dst)
{
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0)
        return;
    const int threads = MP_UI_GetThreadCount();
    const int64_t pixels = int64_t(width) * height;
    // The first matching limit wins: with 32 threads, 800 x 600 = 480000 pixels passes the first
    // test and gets 16 bands, while 12 threads keep 12 bands for the same image.
    int bands = threads;
    if (threads > 8 && pixels < 250000)
        bands = 8;
    else if (threads > 16 && pixels < 1000000)
        bands = 16;
    else if (threads > 32 && pixels < 1500000)
        bands = 32;
    MP_ViewJob.width = width;
    MP_ViewJob.height = height;
    MP_ViewJob.srcRowLength = srcRowLength;
    MP_ViewJob.rgb48 = src;
    MP_ViewJob.dstBytes = dst;
    MP_MT_RunViewBands(rgb24RowsTask, 0, height, bands);
}
