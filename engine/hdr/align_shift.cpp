/*
 * Finds a whole-pixel shift by trying candidates on the threshold bitmaps and then applies the
 * winner to the RGB16 image. MP_AlignScroll nests two sweeps, vertical outside and horizontal
 * inside, and each visited pair goes to one ShiftSearch. Both sweeps watch that object's best by
 * reference, so a gain found in the inner sweep also steers the outer one. Only a winner other
 * than (0, 0) reaches the banded row copy and the acceptance test.
 */
#include "hdr/align_shift.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "hdr/align_bitmaps.h"
#include "hdr/align_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

struct ShiftSearch {
    const uint8_t *reference;
    const uint8_t *bitmap;
    int w, h, sx, sy;
    float best = 0.0f;
    int bestX = 0, bestY = 0;

    // Agreement of the reference at (x, y) with the bitmap at (x + dx, y + dy) on the
    // sample grid of the overlap; abandoned once the remaining samples cannot reach the
    // best. A tie keeps the earlier candidate.
    void tryShift(int dx, int dy)
    {
        // For h = 100, dy = 3 gives rows 0..96 and dy = -3 gives rows 3..99, so y + dy stays
        // inside the bitmap; columns work alike.
        const int y0 = std::max(0, -dy), y1 = h - std::max(0, dy);
        const int x0 = std::max(0, -dx), x1 = w - std::max(0, dx);
        if (y1 <= y0 || x1 <= x0)
            return; // no overlap: nothing to compare
        // Rounded up: 97 columns at step 2 give 49 samples.
        const int nc = (x1 - x0 - 1 + sx) / sx;
        const int nr = (y1 - y0 - 1 + sy) / sy;
        const int64_t total = int64_t(nc) * nr;
        const float need = float(total) * best;
        // Truncating lets a candidate that could just tie run to the end, where the strict
        // comparison turns it down. With 1000 samples and a best of 0.8, 800 matches are needed,
        // so 290 matches with 500 samples left end the attempt.
        const auto needCount = int64_t(need);
        int64_t matches = 0;
        int64_t rowsDone = 0;
        for (int y = y0; y < y1; y += sy) {
            const uint8_t *ref = reference + size_t(y) * size_t(w);
            const uint8_t *cand = bitmap + size_t(y + dy) * size_t(w);
            for (int x = x0; x < x1; x += sx)
                matches += ref[x] == cand[x + dx];
            ++rowsDone;
            if (matches + (total - rowsDone * nc) < needCount)
                return;
        }
        if (need < float(matches)) {
            best = float(matches) / float(total);
            bestX = dx;
            bestY = dy;
        }
    }
};

// Sweeps -range .. range of one axis in three phases (0, the negative and the positive
// values, each from the middle outwards). A phase ends when the best has stayed the same
// for stallLimit consecutive values; the sweep ends once the best counts as equal.
template <class Visit> void sweepPhases(int range, int stallLimit, const float &best, Visit visit)
{
    for (int sign : {0, -1, 1}) {
        const int first = sign == 0 ? 0 : 1;
        const int last = sign == 0 ? 0 : range;
        int stalled = 0;
        // No agreement is negative, so the first value of a phase never counts as a stall; with a
        // limit of 15 a phase without a gain visits 16 values.
        float remembered = -1.0f;
        for (int m = first; m <= last; ++m) {
            if (best >= MP_def_pic_percentil_for_equal)
                return;
            visit(sign * m);
            if (best == remembered) {
                if (++stalled >= stallLimit)
                    break;
            } else {
                stalled = 0;
                remembered = best;
            }
        }
    }
}

void shiftRows(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_AlignJobRecord *>(task.job);
    MP_ShiftRGB16Rows(job->shiftX, job->shiftY, job->width, job->height, task.firstRow, task.endRow, job->destination,
                      job->source);
}

} // namespace

void MP_ShiftRGB16Rows(int dx, int dy, int w, int h, int firstRow, int endRow, uint16_t *dst, const uint16_t *src)
{
    // Columns whose source lies inside: x + dx in 0 .. w - 1.
    const int inFirst = std::clamp(-dx, 0, w);
    // For w = 10, dx = 3 copies columns 3..9 to 0..6 and repeats column 9 in 7..9. The lower bound
    // inFirst keeps the span from turning negative when the shift exceeds the width.
    const int inEnd = std::clamp(w - dx, inFirst, w);
    for (int y = firstRow; y < endRow; ++y) {
        const uint16_t *in = src + size_t(std::clamp(y + dy, 0, h - 1)) * size_t(w) * 3;
        uint16_t *out = dst + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < inFirst; ++x)
            std::memcpy(out + size_t(x) * 3, in, 3 * sizeof(uint16_t));
        if (inEnd > inFirst)
            std::memcpy(out + size_t(inFirst) * 3, in + size_t(inFirst + dx) * 3,
                        size_t(inEnd - inFirst) * 3 * sizeof(uint16_t));
        for (int x = inEnd; x < w; ++x)
            std::memcpy(out + size_t(x) * 3, in + size_t(w - 1) * 3, 3 * sizeof(uint16_t));
    }
}

int MP_AlignScroll(int group, MP_AlignScratch *scratch, const uint16_t *referenceImage, uint16_t *exposure, int w,
                   int h, float quality, float radius, float *before, float *after, int *left, int *top, int *right,
                   int *bottom, const uint8_t *referenceBitmap)
{
    const double stamp = MP_GetTimeStamp();
    // A 4000 x 3000 image with MP_align_scroll_radius 0.10 and radius 1 gives 3500 x 0.10 = 350
    // pixels each way.
    const int range = int(float(w + h) * 0.5f * MP_align_scroll_radius * radius);
    // Comes before the null check, so early returns also leave the full frame as the crop.
    MP_SetAlignCrop(left, top, right, bottom, 0, 0, w, h);
    if (!referenceImage || !exposure)
        return MP_ZEROPOINTER;

    MP_AlignSearchFrame frame(group, scratch, w, h);
    float low = 0.0f, middle = 0.0f, high = 0.0f;
    float beforeValue = 0.0f, afterValue = 0.0f;
    int result = frame.prepare(exposure, referenceBitmap, &low, &middle, &high);
    // Three coinciding levels mean the picture has next to no contrast to align by.
    if (result == MP_SUCCESS && std::fabs(low - middle) < 0.0001f && std::fabs(high - middle) < 0.0001f)
        result = MP_ALIGN_FLAT;
    if (result == MP_SUCCESS) {
        beforeValue = frame.subsampledAgreement();
        result = frame.checkBefore(beforeValue, before);
    }
    if (result == MP_SUCCESS) {
        ShiftSearch search{referenceBitmap,
                           frame.bitmap(),
                           w,
                           h,
                           std::max(1, w / MP_align_scroll_abtastrate),
                           std::max(1, h / MP_align_scroll_abtastrate)};
        // The outer limit counts whole horizontal sweeps that brought no gain, not single
        // candidates.
        sweepPhases(range, MP_align_scroll_maxstall_y / 2, search.best, [&](int dy) {
            sweepPhases(range, MP_align_scroll_maxstall_x / 2, search.best, [&](int dx) { search.tryShift(dx, dy); });
        });
        if (search.bestX == 0 && search.bestY == 0) {
            result = MP_ALIGN_NO_IMPROVEMENT;
        } else {
            MP_AlignJobRecord job;
            job.width = w;
            job.height = h;
            job.shiftX = search.bestX;
            job.shiftY = search.bestY;
            job.source = exposure;
            job.destination = frame.work();
            // No copy is needed first, as the shift writes each output pixel. The -1 makes finish
            // measure the result in the same way as beforeValue, not on the search's own overlap
            // grid.
            result = frame.finish(shiftRows, &job, false, beforeValue, -1.0f, &afterValue, after);
            if (result == MP_SUCCESS)
                MP_SetAlignCrop(left, top, right, bottom, -search.bestX, -search.bestY, w - search.bestX,
                                h - search.bestY);
        }
    }
    MP_PrintAlignTiming("AlignScroll", beforeValue, afterValue, stamp);
    return result;
}
