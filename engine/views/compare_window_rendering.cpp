/*
 * Renders a section of two images, which may differ in size, into one ARGB picture divided at a
 * split column. The horizontal mapping is the same for each row, so it is worked out once per
 * output column and stored in a table. The row task combines that table with the vertical position
 * of its row and samples the nearest pixel or bilinearly. Record and table reach the task through
 * a file-wide static, so only one render may run at a time.
 */
#include "views/compare_window_rendering.h"

#include "core/engine_state.h"
#include "core/samplers.h"
#include "views/view_jobs.h"

#include <algorithm>
#include <vector>

namespace
{

// What each output column reads: its image (or none, transparent) and its position in
// that image, both as a nearest column and as a bilinear coordinate.
struct SColumnSource {
    int32_t image; // 0 original, 1 processed, -1 none
    // Clamped to the image's columns even when image is -1, in which case it is not read.
    int32_t nearest;
    float bilinear;
};

struct SCompareJob {
    const SSRCompareData *record = nullptr;
    const SColumnSource *columns = nullptr;
};

// Set before the bands start and cleared after them; the pointers are borrowed and valid only in
// between.
SCompareJob s_CompareJob;

inline uint32_t compareWindowRenderingOpaque(const uint16_t *rgb)
{
    return 0xFF000000u | uint32_t(rgb[0] >> 8) << 16 | uint32_t(rgb[1] >> 8) << 8 | uint32_t(rgb[2] >> 8);
}

void compareRowsTask(TaskFuncParams task)
{
    const SSRCompareData &rec = *s_CompareJob.record;
    const SColumnSource *columns = s_CompareJob.columns;
    const uint16_t *images[2] = {rec.m_pOriginal, rec.m_pProcessed};
    const int widths[2] = {rec.m_iOriginalWidth, rec.m_iProcessedWidth};
    const int heights[2] = {rec.m_iOriginalHeight, rec.m_iProcessedHeight};
    const bool sideBySide = rec.m_iDisplayMode == 2 || rec.m_iDisplayMode == 3;
    const bool bilinear = rec.m_iSampling == 1;
    const float rowStep = (rec.m_fBottom - rec.m_fTop) / float(rec.m_iOutputHeight);
    for (int r = task.firstRow; r < task.endRow; ++r) {
        uint32_t *out = rec.m_pOutput + size_t(r) * size_t(rec.m_iOutputWidth);
        // Samples at the centre of the output row: a section of 0..1 on 4 rows gives 0.125, 0.375,
        // 0.625 and 0.875.
        const float y = rec.m_fTop + (float(r) + 0.5f) * rowStep;
        // Only the side-by-side modes leave space outside the image transparent; in the others the
        // clamped nearest position repeats the border pixels.
        if (sideBySide && (y < 0.0f || y > 1.0f)) {
            std::fill_n(out, rec.m_iOutputWidth, 0u);
            continue;
        }
        int nearestRow[2];
        float bilinearRow[2];
        for (int i = 0; i < 2; ++i) {
            nearestRow[i] = std::clamp(int(float(heights[i]) * y), 0, heights[i] - 1);
            // Bilinear coordinates count from pixel centres, hence the half pixel less. For height
            // 100 and y = 0.125 the nearest row is 12 and the bilinear row 12.0.
            bilinearRow[i] = std::max(0.0f, float(heights[i]) * y - 0.5f);
        }
        for (int c = 0; c < rec.m_iOutputWidth; ++c) {
            const SColumnSource &col = columns[c];
            if (col.image < 0) {
                out[c] = 0;
                continue;
            }
            const int i = col.image;
            if (bilinear) {
                uint16_t rgb[3];
                MP_tex2D16intBilinearShort(col.bilinear, bilinearRow[i], widths[i], heights[i], images[i], rgb);
                out[c] = compareWindowRenderingOpaque(rgb);
            } else {
                out[c] = compareWindowRenderingOpaque(
                    images[i] + (size_t(nearestRow[i]) * size_t(widths[i]) + size_t(col.nearest)) * 3);
            }
        }
    }
}

} // namespace

int MP_UI_RenderCompareImage(SSRCompareData *record)
{
    // Sizes must be positive because they serve as divisors and as upper clamp limits of size - 1.
    if (!record || !record->m_pOutput || !record->m_pOriginal || !record->m_pProcessed || record->m_iOutputWidth <= 0 ||
        record->m_iOutputHeight <= 0 || record->m_iOriginalWidth <= 0 || record->m_iOriginalHeight <= 0 ||
        record->m_iProcessedWidth <= 0 || record->m_iProcessedHeight <= 0)
        return -2;
    const SSRCompareData &rec = *record;
    const int width = rec.m_iOutputWidth;
    const int split = rec.m_iSplitColumn;
    const float step = (rec.m_fRight - rec.m_fLeft) / float(width);
    const int widths[2] = {rec.m_iOriginalWidth, rec.m_iProcessedWidth};
    // Which image lies left of the split; the other lies right of it.
    const int leftImage = (rec.m_iDisplayMode == 1 || rec.m_iDisplayMode == 3) ? 0 : 1;
    const bool sideBySide = rec.m_iDisplayMode == 2 || rec.m_iDisplayMode == 3;

    std::vector<SColumnSource> columns(static_cast<size_t>(width));
    for (int c = 0; c < width; ++c) {
        const bool left = c < split;
        const int image = left ? leftImage : 1 - leftImage;
        // Side by side, the right part counts its columns from the split, so both parts start at
        // the same image position. With width 200, split 100 and a section of 0..1, column 100
        // reads x = 0.0025 there and 0.5025 in the other modes.
        const float x = rec.m_fLeft + (float(sideBySide && !left ? c - split : c) + 0.5f) * step;
        SColumnSource &col = columns[size_t(c)];
        col.image = sideBySide && (x < 0.0f || x > 1.0f) ? -1 : image;
        col.nearest = std::clamp(int(float(widths[image]) * x), 0, widths[image] - 1);
        col.bilinear = std::max(0.0f, float(widths[image]) * x - 0.5f);
    }

    s_CompareJob.record = record;
    s_CompareJob.columns = columns.data();
    // compareRowsTask takes its sizes and buffers from the record and does not read these fields.
    MP_ViewJob.width = width;
    MP_ViewJob.height = rec.m_iOutputHeight;
    MP_ViewJob.dstARGB = rec.m_pOutput;
    MP_MT_RunViewBands(compareRowsTask, 0, rec.m_iOutputHeight, MP_UI_GetThreadCount());
    // The table dies with this call, so the static must not keep pointing at it.
    s_CompareJob = SCompareJob();
    return 0;
}
