/*
 * Dims the pixels around a caption by the share of text in their neighbourhood. The entry point
 * cuts the widened text box down to the area and the mask, stores the result in a job and hands
 * its rows to the band runner. Each band then handles its rows independently: it reads the mask,
 * builds running text counts for one row and scales that row's image pixels in place.
 */
#include "views/caption_shadow.h"

#include "core/engine_state.h"
#include "core/task_queue.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr int kShadowRadius = 5;

struct CaptionShadowJob : MP_JobBlock {
    uint16_t *image = nullptr;
    const uint16_t *mask = nullptr;
    int imageWidth = 0;
    int maskWidth = 0;
    int maskHeight = 0;
    int maskLeft = 0;
    int maskTop = 0;
    int left = 0; // columns left..right-1
    int right = 0;
    int firstRow = 0; // band rows are counted from here
};

// Does no bounds check, so callers must pass a position inside the mask. The widening to size_t
// comes before the multiplication, which keeps the index of a large mask from overflowing int.
bool isText(const CaptionShadowJob &job, int mx, int my)
{
    return job.mask[(size_t(my) * size_t(job.maskWidth) + size_t(mx)) * 3] != 0;
}

void captionShadowBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const CaptionShadowJob *>(task.job);
    // Every window of a row spans the same mask rows, so the text pixels are counted once
    // per column over those rows and summed along the row: the same counts as a walk over
    // each 11 x 11 window, at a fraction of the reads.
    const int columnStart = std::max(0, job.left - job.maskLeft - kShadowRadius);
    const int columnEnd = std::min(job.maskWidth, job.right - job.maskLeft + kShadowRadius); // exclusive
    if (columnEnd <= columnStart)
        return;
    // The extra leading zero lets the text in columns a..b be read as sums[b + 1] - sums[a], even
    // when a is the first column.
    std::vector<int> columnText(size_t(columnEnd - columnStart) + 1, 0); // running sums, [0] = 0
    for (int y = job.firstRow + task.firstRow; y < job.firstRow + task.endRow; ++y) {
        const int my = y - job.maskTop;
        const int rowFirst = std::max(0, my - kShadowRadius);
        const int rowLast = std::min(job.maskHeight - 1, my + kShadowRadius);
        // Not reset between columns; each entry holds the text of its column and of those before
        // it.
        int running = 0;
        for (int mx = columnStart; mx < columnEnd; ++mx) {
            for (int wy = rowFirst; wy <= rowLast; ++wy)
                running += isText(job, mx, wy) ? 1 : 0;
            columnText[size_t(mx - columnStart) + 1] = running;
        }
        uint16_t *row = job.image + size_t(y) * size_t(job.imageWidth) * 3;
        for (int x = job.left; x < job.right; ++x) {
            const int mx = x - job.maskLeft;
            if (isText(job, mx, my))
                continue;
            const int columnFirst = std::max(0, mx - kShadowRadius);
            const int columnLast = std::min(job.maskWidth - 1, mx + kShadowRadius);
            // The window shrinks at the mask's border: a corner pixel of a large mask has 6 x 6 =
            // 36 pixels instead of 121.
            const int area = (rowLast - rowFirst + 1) * (columnLast - columnFirst + 1);
            if (area <= 0)
                continue;
            const int text =
                columnText[size_t(columnLast - columnStart) + 1] - columnText[size_t(columnFirst - columnStart)];
            // With 30 text pixels among 121 the factor is int(91 / 121 * 256) = 192, and a channel
            // of 40000 becomes 30000. Without text it is 256, which leaves the pixel unchanged.
            const int factor = int(float(area - text) / float(area) * 256.0f);
            uint16_t *pixel = row + size_t(x) * 3;
            for (int c = 0; c < 3; ++c)
                pixel[c] = uint16_t((factor * int(pixel[c])) >> 8);
        }
    }
}

} // namespace

void MP_UI_PaintSubtitleShadow(uint16_t *image, const uint16_t *mask, int imageWidth, int maskWidth, int maskHeight,
                               int textLeft, int textRight, int textTop, int textBottom, int areaLeft, int areaRight,
                               int areaTop, int areaBottom)
{
    if (!image || !mask || maskWidth < 1 || maskHeight < 1)
        return;
    CaptionShadowJob job;
    job.image = image;
    job.mask = mask;
    job.imageWidth = imageWidth;
    job.maskWidth = maskWidth;
    job.maskHeight = maskHeight;
    job.maskLeft = areaLeft;
    job.maskTop = areaTop;
    job.left = std::clamp(textLeft - kShadowRadius, areaLeft, areaRight);
    job.right = std::clamp(textRight + kShadowRadius, areaLeft, areaRight);
    job.firstRow = std::clamp(textTop - kShadowRadius, areaTop, areaBottom);
    const int endRow = std::clamp(textBottom + kShadowRadius, areaTop, areaBottom);
    // The mask covers the area only; a pass region outside it has nothing to judge.
    job.right = std::min(job.right, areaLeft + maskWidth);
    // Rows are counted from firstRow, the origin that the bands add back to get image rows.
    const int rows = std::min(endRow, areaTop + maskHeight) - job.firstRow;
    if (rows <= 0 || job.right <= job.left)
        return;
    job.width = job.right - job.left;
    job.height = rows;
    TaskFuncParams task{};
    // The job lives on this stack frame, so the bands must be finished before the function
    // returns.
    task.job = &job;
    MP_MT_RunRowBands(captionShadowBand, &task, rows, MP_UI_GetThreadCount());
}
