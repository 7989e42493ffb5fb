/*
 * Finds the small rotation that lays an exposure best onto the reference and redraws the exposure
 * turned by it. MP_AlignRotate tries angles of both signs around a grid of centres; each trial
 * turns the frame's corners with MP_RotatedFrameCorners and counts equal bitmap samples between
 * them. The best score so far goes into the next trial, which may then give up early. The winning
 * corners drive warpRows, which reads the exposure and writes the frame's work image, and
 * afterwards give the crop rectangle.
 */
#include "hdr/align_rotate.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/samplers.h"
#include "hdr/align_bitmaps.h"
#include "hdr/align_settings.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kAlignRotatePi = 3.1415927f;

// With y pointing down, a positive angle turns clockwise. Because of the quarter turn taken off,
// -sin and cos of turned equal cos and sin of phi + angle. A point on the centre has r = 0 and
// stays there.
void rotatePoint(float px, float py, float cx, float cy, float angle, float *ox, float *oy)
{
    const float dx = px - cx, dy = py - cy;
    const float r = sqrtf(dx * dx + dy * dy);
    const float phi = atan2f(dy, dx);
    const float turned = phi + angle - kAlignRotatePi * 0.5f;
    *ox = cx - sinf(turned) * r;
    *oy = cy + cosf(turned) * r;
}

struct RotatedCount {
    int64_t matches = 0;
    int64_t inside = 0; // samples whose source lies in the exposure
    int64_t total = 0;  // all samples of the grid
};

// The sample walk of both measures. With early stop (best > 0) the walk ends after a row
// once the matches cannot reach best x total any more.
RotatedCount countRotatedSamples(const uint8_t *reference, const uint8_t *bitmap, int w, int h, float angle, float cx,
                                 float cy, bool earlyStop, float best)
{
    float c[8];
    MP_RotatedFrameCorners(w, h, angle, cx, cy, c);
    const int rate = MP_AlignAtMiddle(w, h, cx, cy) ? MP_align_rotate_center_abtastrate : MP_align_rotate_abtastrate;
    // A rate of 300 gives a width of 1000 step 3 and 334 samples, but a width of 599 step 1 and
    // 599 samples. The inner limit avoids a division by zero, the outer one a step of zero that
    // would never end the walk.
    const int sx = std::max(1, w / std::max(1, rate));
    const int sy = std::max(1, h / std::max(1, rate));
    const int64_t nc = (w + sx - 1) / sx;
    const int64_t nr = (h + sy - 1) / sy;
    RotatedCount count;
    count.total = nc * nr;
    const int64_t need = earlyStop && best > 0.0f ? int64_t(float(count.total) * best) : 0;
    // One sample step along the turned top edge. Rows start along the left edge, and since a
    // turned frame stays a parallelogram the fourth corner is not needed.
    const float stepX = float(sx) * (c[2] - c[0]) / float(w);
    const float stepY = float(sx) * (c[3] - c[1]) / float(w);
    int64_t rowsDone = 0;
    for (int y = 0; y < h; y += sy) {
        const float t = float(y) / float(h);
        float px = c[0] + t * (c[4] - c[0]);
        float py = c[1] + t * (c[5] - c[1]);
        const uint8_t *ref = reference + size_t(y) * size_t(w);
        for (int x = 0; x < w; x += sx, px += stepX, py += stepY) {
            const int ix = int(px), iy = int(py);
            if (ix < 0 || ix >= w || iy < 0 || iy >= h)
                continue;
            ++count.inside;
            count.matches += ref[x] == bitmap[size_t(iy) * size_t(w) + size_t(ix)];
        }
        ++rowsDone;
        // Even if all remaining samples matched, need would be missed; the two extra rows are
        // slack for the rounding in need. A walk cut here reports only the matches counted so far,
        // which is a share below best. With need = 0 the test never holds.
        if (count.matches + (nr - rowsDone + 2) * nc < need)
            break;
    }
    return count;
}

void warpRows(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_AlignJobRecord *>(task.job);
    MP_WarpQuadRGB16Rows(job->interpolation, job->width, job->height, task.firstRow, task.endRow, job->corners,
                         job->destination, job->source);
}

} // namespace

// Order: top left, top right, bottom left, bottom right. The far corners lie at w and h, not one
// less, so an edge divided by w gives steps of one pixel. A 4 x 2 frame turned 90 degrees about
// (2, 1) has its top left at (3, -1) and its top right at (3, 3).
void MP_RotatedFrameCorners(int w, int h, float angle, float cx, float cy, float corners[8])
{
    rotatePoint(0.0f, 0.0f, cx, cy, angle, &corners[0], &corners[1]);
    rotatePoint(float(w), 0.0f, cx, cy, angle, &corners[2], &corners[3]);
    rotatePoint(0.0f, float(h), cx, cy, angle, &corners[4], &corners[5]);
    rotatePoint(float(w), float(h), cx, cy, angle, &corners[6], &corners[7]);
}

// Samples whose source falls outside the exposure count as mismatches, which holds back large
// turns: 10000 samples with 8000 inside and 7200 equal give 0.72 here but 0.9 in the overlap
// measure.
float MP_CalcRotatedMTBEqualityAll(const uint8_t *reference, const uint8_t *bitmap, int w, int h, float angle, float cx,
                                   float cy, float best)
{
    const RotatedCount count = countRotatedSamples(reference, bitmap, w, h, angle, cx, cy, true, best);
    return float(count.matches) / float(std::max<int64_t>(1, count.total));
}

// There is no early stop because the divisor is known only at the end of the walk. A turn that
// leaves no sample inside scores 0.
float MP_CalcRotatedMTBEqualityOverlap(const uint8_t *reference, const uint8_t *bitmap, int w, int h, float angle,
                                       float cx, float cy)
{
    const RotatedCount count = countRotatedSamples(reference, bitmap, w, h, angle, cx, cy, false, 0.0f);
    return count.inside > 0 ? float(count.matches) / float(count.inside) : 0.0f;
}

float MP_CalcRotatedMTBEquality(int, const void *, const uint8_t *reference, const uint8_t *bitmap, int w, int h,
                                float angle, float cx, float cy, float best)
{
    if (MP_align_rotate_singleskip != 0)
        return MP_CalcRotatedMTBEqualityAll(reference, bitmap, w, h, angle, cx, cy, best);
    return MP_CalcRotatedMTBEqualityOverlap(reference, bitmap, w, h, angle, cx, cy);
}

void MP_WarpQuadRGB16Rows(int interpolation, int w, int h, int firstRow, int endRow, const float c[8], uint16_t *dst,
                          const uint16_t *src)
{
    for (int y = firstRow; y < endRow; ++y) {
        const float t = float(y) / float(h);
        const float leftX = (1.0f - t) * c[0] + t * c[4], leftY = (1.0f - t) * c[1] + t * c[5];
        const float rightX = (1.0f - t) * c[2] + t * c[6], rightY = (1.0f - t) * c[3] + t * c[7];
        const float stepX = (rightX - leftX) / float(w), stepY = (rightY - leftY) / float(w);
        uint16_t *out = dst + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; ++x, out += 3) {
            const float sx = leftX + float(x) * stepX;
            const float sy = leftY + float(x) * stepY;
            const int ix = int(sx), iy = int(sy);
            // Pixels without a source are skipped and keep what dst held before.
            if (ix < 0 || ix >= w || iy < 0 || iy >= h)
                continue;
            if (interpolation < 1) {
                const uint16_t *in = src + (size_t(iy) * size_t(w) + size_t(ix)) * 3;
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            } else {
                const MP_RGB16 p = MP_tex2D16intBilinearTable(sx, sy, w, h, src);
                out[0] = p.r;
                out[1] = p.g;
                out[2] = p.b;
            }
        }
    }
}

// The three unnamed floats are not read; the search limits come from the MP_align_rotate settings.
// Null images return before the timing line, while later failures still print it.
int MP_AlignRotate(int pass, int group, MP_AlignScratch *scratch, const uint16_t *referenceImage, uint16_t *exposure,
                   int w, int h, int interpolation, float, float, float, float *before, float *after, int *left,
                   int *top, int *right, int *bottom, const uint8_t *referenceBitmap)
{
    const double stamp = MP_GetTimeStamp();
    if (!referenceImage || !exposure)
        return MP_ZEROPOINTER;

    MP_AlignSearchFrame frame(group, scratch, w, h);
    float beforeValue = 0.0f, afterValue = 0.0f;
    int result = frame.prepare(exposure, referenceBitmap);
    const uint8_t *bitmap = frame.bitmap();
    const float middleX = float(w) * 0.5f, middleY = float(h) * 0.5f;
    auto measure = [&](float angle, float cx, float cy, float best) {
        return MP_CalcRotatedMTBEquality(group, nullptr, referenceBitmap, bitmap, w, h, angle, cx, cy, best);
    };
    float start = 0.0f;
    if (result == MP_SUCCESS)
        result =
            frame.beforeAndStart([&] { return measure(0.0f, middleX, middleY, 0.0f); }, &beforeValue, before, &start);
    if (result == MP_SUCCESS) {
        float overall = start;
        float bestAngle = 0.0f, bestX = middleX, bestY = middleY;
        const int n = MP_AlignCentreSteps(MP_align_rotate_centersteps, pass);
        const int steps = MP_align_rotate_anglesteps;
        // Rounded cube root: 100 steps give 4.64 and so a coarse step of 5.
        const int coarse = std::max(1, int(powf(float(steps), 0.33333334f) + 0.5f));
        const float maxAngle = MP_align_rotate_maxangle / 180.0f;
        auto angleOf = [&](int sign, int a) {
            // The square packs the angles densely around zero: with 100 steps and a largest angle
            // of 10 degrees, step 50 is 2.5 degrees and step 1 is 0.001 degrees.
            return float(sign) * powf(float(a) / float(steps), 2.0f) * maxAngle * kAlignRotatePi;
        };
        auto consider = [&](float angle, float cx, float cy) {
            // Passing overall lets hopeless angles end early. On a tie the earlier angle and
            // centre stay.
            const float v = measure(angle, cx, cy, overall);
            if (v > overall) {
                overall = v;
                bestAngle = angle;
                bestX = cx;
                bestY = cy;
            }
            return v;
        };
        for (int k = 0; k <= 2 * n; ++k) {
            const float cy = MP_AlignCentre(k, n, h, MP_align_rotate_centerspan);
            for (int m = 0; m <= 2 * n; ++m) {
                const float cx = MP_AlignCentre(m, n, w, MP_align_rotate_centerspan);
                for (int sign : {-1, 1}) {
                    // Coarse steps grow towards the largest angle; the sweep stops after
                    // three falling values clearly below the start.
                    float localBest = start, previous = start;
                    int falling = 0, bestIndex = 0;
                    for (int a = coarse; a <= steps; a += coarse) {
                        const float v = consider(angleOf(sign, a), cx, cy);
                        if (v > localBest) {
                            localBest = v;
                            bestIndex = a;
                        }
                        falling = v < previous ? falling + 1 : 0;
                        previous = v;
                        if (falling >= 3 && v < 0.95f * start)
                            break;
                    }
                    // Tries the fine steps on both sides of the best coarse one: with coarse 5 and
                    // best 20 these are 16 to 24 without 20, which is already measured. If no
                    // coarse step beat the start, bestIndex is 0 and steps 1 to 4 are tried.
                    for (int a = std::max(1, bestIndex - coarse + 1); a <= std::min(steps, bestIndex + coarse - 1);
                         ++a) {
                        if (a % coarse != 0)
                            consider(angleOf(sign, a), cx, cy);
                    }
                }
            }
        }

        // bestAngle is still exactly 0 when no trial beat the start.
        if (std::fabs(bestAngle / kAlignRotatePi * 180.0f) <= 0.0001f) {
            result = MP_ALIGN_NO_IMPROVEMENT;
        } else {
            MP_AlignJobRecord job;
            job.width = w;
            job.height = h;
            job.interpolation = interpolation;
            job.source = exposure;
            job.destination = frame.work();
            MP_RotatedFrameCorners(w, h, bestAngle, bestX, bestY, job.corners);
            result = frame.finish(warpRows, &job, true, beforeValue,
                                  MP_align_use_self_congruence == 1 ? overall : -1.0f, &afterValue, after);
            const float *c = job.corners;
            // The crop is the box inside all four corners, truncated and cut to the image: 1000 x
            // 600 turned by 1 degree about its middle gives 5, 8, 994, 591. It is set only after a
            // successful warp.
            if (result == MP_SUCCESS)
                MP_SetAlignCrop(left, top, right, bottom, std::max(0, int(std::max(c[0], c[4]))),
                                std::max(0, int(std::max(c[1], c[3]))), std::min(w, int(std::min(c[2], c[6]))),
                                std::min(h, int(std::min(c[5], c[7]))));
        }
    }
    MP_PrintAlignTiming("AlignRotate", beforeValue, afterValue, stamp);
    return result;
}
