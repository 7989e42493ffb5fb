/*
 * Fits a natural cubic spline through six curve points and evaluates it for single values, lookup
 * tables and parameter records. The functions that take points start with construct, which fills a
 * Spline on their own stack; segmentOf then picks the polynomial for an x, and clampUnit limits
 * the result where clamping applies. A record has to be filled by MP_CalcSplineCoefficients before
 * MP_EvalSplineCoefficients can read it.
 */
#include "core/tone_curve.h"

#include "core/engine_state.h"
#include "core/params.h"
#include "core/task_queue.h"

#include <algorithm>

namespace
{

// Coefficients of segments 1..6 (index 0 unused), x[i] the segment starts.
struct Spline {
    // In segment i the curve is a + b t + c t t + d t t t, with t = x - x[i].
    float x[7];
    float a[7], b[7], c[7], d[7];
};

// The fixed five-segment tridiagonal solve. Coinciding x give a zero segment width; the
// guard of the back substitution (width 0.001) is applied before the forward sweep too, so
// that such curves stay finite instead of filling tables with infinities.
void construct(float x2, float x3, float x4, float x5, float y1, float y2, float y3, float y4, float y5, float y6,
               Spline &s)
{
    float *x = s.x;
    const float y[7] = {0.0f, y1, y2, y3, y4, y5, y6};
    x[0] = 0.0f;
    x[1] = -0.01f;
    x[2] = x2;
    x[3] = x3;
    x[4] = x4;
    x[5] = x5;
    x[6] = 1.01f;

    float T[7] = {};
    for (int i = 1; i <= 5; ++i) {
        T[i] = x[i + 1] - x[i];
        if (T[i] == 0.0f)
            T[i] = 0.001f;
    }

    // For distinct x this is three times the change of slope at point i, brought over one common
    // denominator.
    float alpha[7] = {};
    for (int i = 2; i <= 5; ++i)
        alpha[i] = 3.0f * (y[i + 1] * T[i - 1] - y[i] * (x[i + 1] - x[i - 1]) + y[i - 1] * T[i]) / (T[i] * T[i - 1]);

    // Index 1 stays 0 in all three arrays, which makes c[1] come out as 0 below: together with
    // c[6] = 0 the curve has no curvature at either end.
    float l[7] = {}, mu[7] = {}, z[7] = {};
    for (int i = 2; i <= 5; ++i) {
        l[i] = 2.0f * (x[i + 1] - x[i - 1]) - T[i - 1] * mu[i - 1];
        if (l[i] == 0.0f)
            l[i] = 0.001f;
        mu[i] = T[i] / l[i];
        z[i] = (alpha[i] - T[i - 1] * z[i - 1]) / l[i];
    }

    s.c[6] = 0.0f;
    s.b[6] = 0.0f;
    s.d[6] = 0.0f;
    s.a[6] = y6;
    // Runs backwards because c[j] depends on c[j + 1]. Segment 6 has only a = y6, so the curve is
    // level from x = 1.01 on.
    for (int j = 5; j >= 1; --j) {
        s.c[j] = z[j] - mu[j] * s.c[j + 1];
        s.b[j] = (y[j + 1] - y[j]) / T[j] - T[j] * (s.c[j + 1] + 2.0f * s.c[j]) / 3.0f;
        s.d[j] = (s.c[j + 1] - s.c[j]) / (3.0f * T[j]);
        s.a[j] = y[j];
    }
}

// Segment of x: the last i whose start x[i] is <= x, segment 1 below x2.
inline int segmentOf(const float *x, float v)
{
    // The tests are not chained, so the last one that holds wins: with x3 = x4 = 0.5 and x5 = 0.8,
    // v = 0.5 lands in segment 4 and the zero-width segment 3 is skipped.
    int i = 1;
    if (v >= x[2])
        i = 2;
    if (v >= x[3])
        i = 3;
    if (v >= x[4])
        i = 4;
    if (v >= x[5])
        i = 5;
    if (v >= x[6])
        i = 6;
    return i;
}

// Clamp to 0..1; NaN (from curves with crossing points) counts as 0.
inline float clampUnit(float v)
{
    if (!(v >= 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

struct CurveSliceJob : MP_JobBlock {
    const float *row;
    float *table;
};

void toneCurveCurveSlice(TaskFuncParams task)
{
    // The row alternates x and y, so even entries go to the x parameters and odd ones to y. Each
    // slice fits the spline anew and shares no fitted state.
    const auto *job = static_cast<const CurveSliceJob *>(task.job);
    const float *r = job->row;
    MP_cubicSplineToLUT(task.firstRow, task.endRow, job->table, r[0], r[2], r[4], r[6], r[8], r[10], r[1], r[3], r[5],
                        r[7], r[9], r[11]);
}

} // namespace

float MP_cubicSpline(float x, float x1, float x2, float x3, float x4, float x5, float x6, float y1, float y2, float y3,
                     float y4, float y5, float y6, int clamp)
{
    if (y1 == y2 && y1 == y3 && y1 == y4 && y1 == y5 && y1 == y6)
        return y1;
    Spline s;
    construct(x2, x3, x4, x5, y1, y2, y3, y4, y5, y6, s);
    const int i = segmentOf(s.x, x);
    const float t = x - s.x[i];
    const float v = (s.a[i] + s.b[i] * t) + s.c[i] * t * t + s.d[i] * t * t * t;
    return clamp != 0 ? clampUnit(v) : v;
}

void MP_cubicSplineToLUT(int first, int end, float *table, float x1, float x2, float x3, float x4, float x5, float x6,
                         float y1, float y2, float y3, float y4, float y5, float y6)
{
    Spline s;
    construct(x2, x3, x4, x5, y1, y2, y3, y4, y5, y6, s);
    // Keeps the range inside the table; one that is empty after this writes nothing.
    first = std::max(first, 0);
    end = std::min(end, MP_CURVE_TABLE_SIZE);
    for (int i = first; i < end; ++i) {
        const float v = float(i) * MP_CURVE_K;
        const int seg = segmentOf(s.x, v);
        const float t = v - s.x[seg];
        table[i] = clampUnit(((s.d[seg] * t + s.c[seg]) * t + s.b[seg]) * t + s.a[seg]);
    }
}

void MP_CalcSplineCoefficients(float x2, float x3, float x4, float x5, float x6, float y1, float y2, float y3, float y4,
                               float y5, float y6, MP_Params *record)
{
    Spline s;
    construct(x2, x3, x4, x5, y1, y2, y3, y4, y5, y6, s);
    for (int i = 1; i <= 6; ++i) {
        record->a[i] = s.a[i];
        record->b[i] = s.b[i];
        record->c[i] = s.c[i];
        record->d[i] = s.d[i];
    }
    record->a[0] = record->b[0] = record->c[0] = record->d[0] = 0.0f;
    record->xp[0] = -0.02f;
    record->xp[1] = -0.01f;
    for (int i = 2; i <= 5; ++i)
        record->xp[i] = s.x[i];
    record->xp[6] = 1.01f;
}

float MP_EvalSplineCoefficients(const MP_Params *record, float x)
{
    const int i = segmentOf(record->xp, x);
    const float t = x - record->xp[i];
    return clampUnit(((record->d[i] * t + record->c[i]) * t + record->b[i]) * t + record->a[i]);
}

void MP_MT_CurveRowToLUT(const float *row, float *table, int slices)
{
    // The job lives on this stack frame, so no slice may still use it once the call below returns.
    CurveSliceJob job;
    job.row = row;
    job.table = table;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunTableSlices(toneCurveCurveSlice, &task, slices > 0 ? slices : std::min(16, MP_UI_GetThreadCount()));
}
