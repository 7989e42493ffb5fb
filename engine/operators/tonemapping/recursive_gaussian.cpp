#include "operators/tonemapping/recursive_gaussian.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// One step of either recursion: the three previous outputs, nearest first, and the input.
inline float recursionStep(const MP_GaussCoef &c, float inverseB0, float p1, float p2, float p3, float x)
{
    return (c.b1 * p1 + c.b2 * p2 + c.b3 * p3) * inverseB0 + c.B * x;
}

// The line filter over `count` lines at once: sample i of line k is at
// k x lineStep + i x stride. Per line it computes exactly what MP_RecursiveGaussColumn
// computes, but the lines' recursions run side by side instead of one after another (for
// neighbouring columns that also keeps the walk down the plane on whole cache lines). The
// forward results are parked in the output, which the backward pass then reads and
// overwrites sample by sample.
constexpr int kRowBlock = 16;

template <bool neighbouringLines>
void lineBlock(const float *input, float *output, int n, size_t stride, size_t step, int count, const MP_GaussCoef &c)
{
    // Neighbouring lines (columns) lie side by side: known to the compiler, the inner loops
    // become vector code.
    const size_t lineStep = neighbouringLines ? 1 : step;
    const float inverseB0 = 1.0f / c.b0;
    // The three previous outputs of every line, grown once per pool thread.
    thread_local std::vector<float> history;
    if (history.size() < 3 * size_t(count))
        history.resize(3 * size_t(count));
    float *p1 = history.data(), *p2 = p1 + count, *p3 = p2 + count;
    for (int k = 0; k < count; ++k)
        p1[k] = p2[k] = p3[k] = input[size_t(k) * lineStep];
    for (int i = 0; i < n; ++i) {
        const float *in = input + size_t(i) * stride;
        float *out = output + size_t(i) * stride;
        for (int k = 0; k < count; ++k) {
            const float w = recursionStep(c, inverseB0, p1[k], p2[k], p3[k], in[size_t(k) * lineStep]);
            p3[k] = p2[k];
            p2[k] = p1[k];
            p1[k] = w;
            out[size_t(k) * lineStep] = w;
        }
    }
    for (int k = 0; k < count; ++k)
        p2[k] = p3[k] = p1[k]; // p1 holds w[n - 1]
    for (int i = n - 1; i >= 0; --i) {
        float *out = output + size_t(i) * stride;
        for (int k = 0; k < count; ++k) {
            const float y = recursionStep(c, inverseB0, p1[k], p2[k], p3[k], out[size_t(k) * lineStep]);
            p3[k] = p2[k];
            p2[k] = p1[k];
            p1[k] = y;
            out[size_t(k) * lineStep] = y;
        }
    }
}

// Task i of n over m items: [(int)(i m / n), min(m, (int)((i + 1) m / n))), in floats.
int splitEnd(int i, int m, int n)
{
    return std::min(m, int(float(i) * float(m) / float(n)));
}

} // namespace

void MP_RetinexScaleSigmas(float *sigmas, int S, int L)
{
    for (int i = 0; i < S; ++i) {
        const double t = double(i) / std::max(1.0, double(S - 1));
        sigmas[i] = float(double(float(L)) * 0.5 * std::pow(t, 2.0) + 2.0);
    }
}

float MP_RecursiveGaussCoefficients(MP_GaussCoef *coef, float sigma)
{
    float q;
    if (sigma >= 2.5f)
        q = 0.98711f * sigma - 0.96330f;
    else if (sigma >= 0.5f)
        q = 3.97156f - 4.14554f * float(std::sqrt(1.0 - 0.26891 * double(sigma)));
    else
        q = 0.1147705f;
    const float q2 = q * q, q3 = q2 * q;
    coef->b0 = 1.57825f + 2.44413f * q + 1.4281f * q2 + 0.422205f * q3;
    coef->b1 = 2.44413f * q + 2.85619f * q2 + 1.26661f * q3;
    coef->b2 = -(1.4281f * q2 + 1.26661f * q3);
    coef->b3 = 0.422205f * q3;
    coef->B = 1.0f - (coef->b1 + coef->b2 + coef->b3) / coef->b0;
    return coef->B;
}

void MP_RecursiveGaussRow(const float *input, float *output, float *forward, float *backward, int n,
                          const MP_GaussCoef *coef)
{
    MP_RecursiveGaussColumn(input, output, forward, backward, n, coef, 1);
}

void MP_RecursiveGaussColumn(const float *input, float *output, float *forward, float *backward, int n,
                             const MP_GaussCoef *coef, int stride)
{
    if (n <= 0)
        return;
    const MP_GaussCoef &c = *coef;
    const float inverseB0 = 1.0f / c.b0;
    const size_t step = size_t(stride);
    // Forward: history in slots 0..2, w[i] in slot i + 3.
    forward[0] = forward[1] = forward[2] = input[0];
    for (int i = 0; i < n; ++i)
        forward[i + 3] =
            recursionStep(c, inverseB0, forward[i + 2], forward[i + 1], forward[i], input[size_t(i) * step]);
    // Backward: boundary in slots n..n + 2, y[i] in slot i; it reads the forward result of
    // the same index, so the filter has no shift.
    backward[n] = backward[n + 1] = backward[n + 2] = forward[n + 2];
    for (int i = n - 1; i >= 0; --i) {
        const float y = recursionStep(c, inverseB0, backward[i + 1], backward[i + 2], backward[i + 3], forward[i + 3]);
        backward[i] = y;
        output[size_t(i) * step] = y;
    }
}

void MP_RecursiveGaussTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_GaussPassJob *>(task.job);
    if (job.lineLength <= 0)
        return;
    // Lines side by side, each with the arithmetic of the one-line filters; the task's line
    // buffers are not needed for that.
    const size_t stride = size_t(job.elementStride), lineStep = size_t(job.lineStep);
    // Rows: 16 at a time already hide the recursion's latency. Neighbouring columns: the
    // whole band at once, so that the walk down the plane reads each row's part in one
    // sequential sweep.
    const bool neighbouring = job.lineStep == 1;
    const int block = neighbouring ? std::max(1, task.endRow - task.firstRow) : kRowBlock;
    for (int l = task.firstRow; l < task.endRow; l += block) {
        const float *in = job.source + size_t(l) * lineStep;
        float *out = job.destination + size_t(l) * lineStep;
        const int count = std::min(block, task.endRow - l);
        if (neighbouring)
            lineBlock<true>(in, out, job.lineLength, stride, lineStep, count, *job.coef);
        else
            lineBlock<false>(in, out, job.lineLength, stride, lineStep, count, *job.coef);
    }
}

void MP_MT_RecursiveGauss2D(float *plane, float *temporary, int width, int height, const MP_GaussCoef *coef, int bands)
{
    if (width < 1 || height < 1)
        return;
    bands = std::clamp(bands, 1, MP_TASK_LISTS);
    MP_GaussPassJob job;
    job.width = width;
    job.height = height;
    job.coef = coef;
    TaskFuncParams task{};
    task.job = &job;
    auto runPass = [&](int lines) {
        for (int i = 0; i < bands; ++i) {
            task.firstRow = splitEnd(i, lines, bands);
            task.endRow = splitEnd(i + 1, lines, bands);
            task.sliceIndex = i;
            task.sliceCount = bands;
            MP_MT_AddTask(MP_RecursiveGaussTask, &task);
        }
        MP_MT_WaitForTasks();
    };
    // Rows: plane into temporary.
    job.lineLength = width;
    job.elementStride = 1;
    job.lineStep = width;
    job.source = plane;
    job.destination = temporary;
    runPass(height);
    // Columns: temporary back into the plane.
    job.lineLength = height;
    job.elementStride = width;
    job.lineStep = 1;
    job.source = temporary;
    job.destination = plane;
    runPass(width);
}
