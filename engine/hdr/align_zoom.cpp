/*
 * Searches for the scale factor and centre at which the exposure's bitmap best matches the
 * reference, then resamples the exposure through the box found. A factor z maps output position x
 * to cx + (x - cx) z in the source, so factors below 1 enlarge the picture and factors above 1
 * shrink it. MP_AlignZoom scores a coarse grid of centres and factors, refines the factor at the
 * winning centre and hands the box to the warp as frame corners. The running best goes into each
 * of these measurements as the bar to beat, which lets weak candidates stop early.
 */
#include "hdr/align_zoom.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "hdr/align_bitmaps.h"
#include "hdr/align_settings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{

struct SourceBox {
    float left, right, top, bottom;
};

// For w = 1000 and cx = 500, z = 0.9 gives left 50 and right 950, and z = 1.1 gives -50 and 1050.
SourceBox sourceBox(int w, int h, float z, float cx, float cy)
{
    return SourceBox{(0.0f - cx) * z + cx, (float(w) - cx) * z + cx, (0.0f - cy) * z + cy, (float(h) - cy) * z + cy};
}

void zoomRows(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_AlignJobRecord *>(task.job);
    MP_ZoomRGB16Rows(job->interpolation, job->width, job->height, task.firstRow, task.endRow, job->corners,
                     job->destination, job->source, job->columns);
}

} // namespace

// Returns the share of matching samples among those whose source lies inside the bitmap. A run cut
// short returns a value that is not above best and serves only to reject the candidate; pass best
// = 0 to get the full value.
float MP_CalcZoomedMTBEquality(int *columns, const uint8_t *reference, const uint8_t *bitmap, int w, int h, float z,
                               float cx, float cy, float best)
{
    const SourceBox box = sourceBox(w, h, z, cx, cy);
    const int rate = MP_AlignAtMiddle(w, h, cx, cy) ? MP_align_zoom_center_abtastrate : MP_align_zoom_abtastrate;
    const int sx = std::max(1, w / std::max(1, rate));
    const int sy = std::max(1, h / std::max(1, rate));
    // The column count never exceeds w, so this test also keeps the writes inside the buffer. When
    // it fails, columns are recomputed for each row and early stopping is off.
    const bool buffered = columns && w < MP_ZOOM_COLUMN_BUFFER && h < MP_ZOOM_COLUMN_BUFFER;

    // Sample columns: leading ones whose source column is negative are skipped, then they
    // run until x or the source column reaches w.
    const float columnStep = float(sx) * (box.right - box.left) / float(w);
    float position = box.left;
    int x = 0;
    while (x < w && int(position) < 0) {
        x += sx;
        position += columnStep;
    }
    // With w = 1000, sx = 10 and z = 1.1 about the middle, positions run -50, -39, -28, -17, -6,
    // 5, so sampling starts at x = 50.
    const int firstX = x;
    const float firstPosition = position;
    int columnCount = 0;
    for (; x < w && int(position) < w; x += sx, position += columnStep, ++columnCount) {
        if (buffered)
            columns[columnCount] = int(position);
    }

    const float rowStep = float(sy) * (box.bottom - box.top) / float(h);
    // Counting the rows first fixes the denominator before any comparison. The later loop must
    // step position in the same way, or it would keep other rows than those counted.
    int64_t rowsKept = 0;
    position = box.top;
    for (int y = 0; y < h; y += sy, position += rowStep)
        rowsKept += int(position) >= 0 && int(position) < h;
    const int64_t inside = rowsKept * columnCount;
    if (inside == 0)
        return 0.0f;
    // For a best of 0.75 and 10000 samples, 2500 misses are allowed; with one more the candidate
    // cannot reach best.
    const int64_t allowed = buffered ? (best > 0.0f ? int64_t((1.0f - best) * float(inside)) : inside) : inside;

    int64_t matches = 0, misses = 0;
    position = box.top;
    for (int y = 0; y < h && misses <= allowed; y += sy, position += rowStep) {
        const int sourceRow = int(position);
        if (sourceRow < 0 || sourceRow >= h)
            continue;
        const uint8_t *ref = reference + size_t(y) * size_t(w) + size_t(firstX);
        const uint8_t *src = bitmap + size_t(sourceRow) * size_t(w);
        int64_t rowMatches = 0;
        if (buffered) {
            for (int k = 0; k < columnCount; ++k)
                rowMatches += ref[size_t(k) * size_t(sx)] == src[columns[k]];
        } else {
            float column = firstPosition;
            for (int k = 0; k < columnCount; ++k, column += columnStep)
                rowMatches += ref[size_t(k) * size_t(sx)] == src[int(column)];
        }
        matches += rowMatches;
        misses += columnCount - rowMatches;
    }
    return float(matches) / float(inside);
}

void MP_ZoomRGB16Rows(int interpolation, int w, int h, int firstRow, int endRow, const float c[8], uint16_t *dst,
                      const uint16_t *src, const MP_ResampleColumn *columns)
{
    // A zoom keeps the frame upright, so four of the eight corner values describe it.
    const float left = c[0], top = c[1], right = c[2], bottom = c[5];
    const float step = (right - left) / float(w);
    // Decides once per call whether the span leaves the image; a right edge at w already counts as
    // leaving.
    const bool clipped = int(left) < 0 || int(left + float(w) * step) >= w;
    for (int y = firstRow; y < endRow; ++y) {
        const float t = float(y) / float(h);
        const float sy = (1.0f - t) * top + t * bottom;
        // Skipped rows and columns stay as dst had them, so the caller has to fill dst beforehand.
        if (int(sy) < 0 || int(sy) >= h)
            continue;
        uint16_t *out = dst + size_t(y) * size_t(w) * 3;
        if (interpolation < 1) {
            const uint16_t *in = src + size_t(int(sy)) * size_t(w) * 3;
            float position = left;
            for (int x = 0; x < w; ++x, position += step) {
                const int column = int(position);
                if (column < 0 || column >= w)
                    continue;
                out[size_t(x) * 3] = in[size_t(column) * 3];
                out[size_t(x) * 3 + 1] = in[size_t(column) * 3 + 1];
                out[size_t(x) * 3 + 2] = in[size_t(column) * 3 + 2];
            }
        } else if (columns) {
            if (clipped)
                MP_ResampleRow16TableClipped(columns, sy, w, h, src, out);
            else
                MP_ResampleRow16Table(columns, sy, w, h, src, out);
        } else if (clipped) {
            MP_ResampleRow16Clipped(left, step, sy, w, h, src, out);
        } else {
            MP_ResampleRow16(left, step, sy, w, h, src, out);
        }
    }
}

int MP_AlignZoom(int pass, int group, MP_AlignScratch *scratch, const uint16_t *referenceImage, uint16_t *exposure,
                 int w, int h, int interpolation, float, float, float, float *before, float *after, int *left, int *top,
                 int *right, int *bottom, const uint8_t *referenceBitmap)
{
    const double stamp = MP_GetTimeStamp();
    if (!referenceImage || !exposure)
        return MP_ZEROPOINTER;

    MP_AlignSearchFrame frame(group, scratch, w, h);
    float beforeValue = 0.0f, afterValue = 0.0f;
    int result = frame.prepare(exposure, referenceBitmap);
    std::vector<int> columns;
    // measure reads columns.data() at call time, so it sees the buffer once this has run; after a
    // failed prepare nothing is measured.
    if (result == MP_SUCCESS)
        columns.resize(MP_ZOOM_COLUMN_BUFFER);
    const uint8_t *bitmap = frame.bitmap();
    const float middleX = float(w) * 0.5f, middleY = float(h) * 0.5f;
    auto measure = [&](float z, float cx, float cy, float best) {
        return MP_CalcZoomedMTBEquality(columns.data(), referenceBitmap, bitmap, w, h, z, cx, cy, best);
    };
    float start = 0.0f;
    // The start value comes from this search's own sampling at factor 1, so candidates compete
    // with a figure obtained in the same way as theirs.
    if (result == MP_SUCCESS)
        result =
            frame.beforeAndStart([&] { return measure(1.0f, middleX, middleY, 0.0f); }, &beforeValue, before, &start);
    if (result == MP_SUCCESS) {
        float overall = start;
        float bestZ = 1.0f, bestX = middleX, bestY = middleY;
        auto consider = [&](float z, float cx, float cy) {
            const float v = measure(z, cx, cy, overall);
            // On a tie the earlier candidate stays, and the loops begin at the middle centre and
            // the smallest changes of scale.
            if (v > overall) {
                overall = v;
                bestZ = z;
                bestX = cx;
                bestY = cy;
            }
        };
        const int n = MP_AlignCentreSteps(MP_align_zoom_centersteps, pass);
        const int steps = std::max(1, MP_align_zoom_steps);
        const float percent = MP_align_zoom_percent;

        // d = -1 searches only factors above 1, +1 only factors below 1.
        int direction = 0;
        if (MP_align_zoom_predict_direction == 1) {
            // A best of 0 yields full values that can be added. Two sums closer than 0.005 leave
            // both directions open.
            const float down = measure(0.99f, middleX, middleY, 0.0f) + measure(0.98f, middleX, middleY, 0.0f);
            const float up = measure(1.01f, middleX, middleY, 0.0f) + measure(1.02f, middleX, middleY, 0.0f);
            if (up > down && std::fabs(down - up) >= 0.005f)
                direction = -1;
            else if (down > up && std::fabs(down - up) >= 0.005f)
                direction = 1;
        }

        for (int k = 0; k <= 2 * n; ++k) {
            const float cy = MP_AlignCentre(k, n, h, MP_align_zoom_centerspan);
            for (int m = 0; m <= 2 * n; ++m) {
                const float cx = MP_AlignCentre(m, n, w, MP_align_zoom_centerspan);
                for (int i = 0; i <= 2 * steps; ++i) {
                    const int q = MP_AlignZig(i);
                    if (q == 0 || (direction == 1 && q < 0) || (direction == -1 && q > 0))
                        continue;
                    // With percent 0.10 and 20 steps, q = -1 gives 1.005, q = 1 gives 0.995 and q
                    // = 20 gives 0.90.
                    consider(1.0f - (float(q) * percent) / float(steps), cx, cy);
                }
            }
        }
        // Copied because consider moves the best values during the refinement. The fine step is
        // the coarse one divided by steps: 0.10 / 20 / 20 = 0.00025, taken up to 19 times or
        // 0.00475 either way, just short of the next coarse factor 0.005 off.
        const float coarseZ = bestZ, coarseX = bestX, coarseY = bestY;
        for (int i = 0; i <= 2 * steps - 2; ++i) {
            const int q = MP_AlignZig(i);
            if (q != 0)
                consider(coarseZ - (float(q) * percent / float(steps)) / float(steps), coarseX, coarseY);
        }

        if (std::fabs(bestZ - 1.0f) <= 0.0001f) {
            result = MP_ALIGN_NO_IMPROVEMENT;
        } else {
            const SourceBox box = sourceBox(w, h, bestZ, bestX, bestY);
            MP_AlignJobRecord job;
            job.width = w;
            job.height = h;
            job.interpolation = interpolation;
            job.source = exposure;
            job.destination = frame.work();
            const float corners[8] = {box.left, box.top,    box.right, box.top,
                                      box.left, box.bottom, box.right, box.bottom};
            std::copy(corners, corners + 8, job.corners);
            // Declared outside the condition so that it outlives finish, as the job holds only a
            // raw pointer to it. If the allocation fails, the job gets null and MP_ZoomRGB16Rows
            // samples without a table.
            std::unique_ptr<MP_ResampleColumn[]> table;
            if (interpolation > 0) {
                table.reset(new (std::nothrow) MP_ResampleColumn[size_t(w)]);
                if (table)
                    MP_CalcResampleColumnTable(box.left, (box.right - box.left) / float(w), w, table.get());
            }
            job.columns = table.get();
            // Output pixels whose source falls outside keep the exposure's own values (with
            // a centre off the image that can happen below a factor of 1 too).
            result = frame.finish(zoomRows, &job, true, beforeValue,
                                  MP_align_use_self_congruence == 1 ? overall : -1.0f, &afterValue, after);
            // Above 1 the box is larger than the frame: left -50 and right 1050 at w = 1000 give a
            // crop from 50 to 950. In other cases the caller's crop values stay as they were.
            if (result == MP_SUCCESS && bestZ > 1.0f)
                MP_SetAlignCrop(left, top, right, bottom, int(0.0f - box.left), int(0.0f - box.top),
                                w - int(box.right - float(w)), h - int(box.bottom - float(h)));
        }
    }
    MP_PrintAlignTiming("AlignZoom  ", beforeValue, afterValue, stamp);
    return result;
}
