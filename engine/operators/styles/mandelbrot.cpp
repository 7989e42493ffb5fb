#include "operators/styles/mandelbrot.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "operators/effects/effect_frame.h"

#include <cmath>

namespace
{

constexpr int kMandelbrotGeometryRow = 9;
constexpr int kMandelbrotPasses = 8;

struct MandelbrotJob : MP_JobBlock {
    const uint16_t *source = nullptr;
    uint16_t *destination = nullptr;
    int layerMode = 0;
    float opacity = 1.0f;
    int maxIter = 0;
    int alias = 1;
    float offset = 0.0f;
    float spread = 0.0f;
    float twirl = 0.0f;
    float cxMin = 0.0f;
    float cyMin = 0.0f;
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
    float weightR = 0.0f;
    float weightG = 0.0f;
    float weightB = 0.0f;
};

// Iterations until the orbit of c leaves the radius-2 disc; maxIter + 1 for an orbit
// found periodic. The reference point moves to the orbit at ever longer intervals
// (Brent-style), so a cycle of any length is caught without storing the orbit.
int mandelbrotEscapeIterations(float cx, float cy, int maxIter)
{
    float zx = 0.0f, zy = 0.0f;
    float refX = 1.0f, refY = 1.0f;
    int cycleLength = 1, cycleCount = 0;
    int iter = 0;
    while (iter < maxIter && zx * zx + zy * zy < 4.0f) {
        const float nextY = 2.0f * zx * zy + cy;
        zx = zx * zx - zy * zy + cx;
        zy = nextY;
        if (std::fabs(zx - refX) < 1e-8f && std::fabs(zy - refY) < 1e-8f)
            return maxIter + 1;
        if (++cycleCount == cycleLength) {
            cycleCount = 0;
            ++cycleLength;
            refX = zx;
            refY = zy;
        }
        ++iter;
    }
    return iter;
}

// Triangle wave of period 2 that starts at 1: 1 - v for v in 0..1, v - 1 for v in 1..2.
float mandelbrotFold(float v)
{
    v = fmodf(v, 2.0f);
    if (v > 1.0f)
        v = 2.0f - v;
    return 1.0f - v;
}

MP_Color mandelbrotColor(const MandelbrotJob &job, int x, int y)
{
    MP_Color sum{0.0f, 0.0f, 0.0f};
    const float alias = float(job.alias);
    for (int yy = 0; yy < job.alias; ++yy) {
        float cy = job.cyMin + (float(y) + float(yy) / alias) * job.pixelHeight;
        if (std::fabs(cy) < job.pixelHeight / 2.0f)
            cy = 0.0f; // hit the real axis exactly: it is the set's line of symmetry
        for (int xx = 0; xx < job.alias; ++xx) {
            const float cx = job.cxMin + (float(x) + float(xx) / alias) * job.pixelWidth;
            const int iter = mandelbrotEscapeIterations(cx, cy, job.maxIter);
            if (iter >= job.maxIter)
                continue; // inside the set: black
            const float n = float(iter);
            sum.r += job.weightR * mandelbrotFold(n / (job.spread * job.twirl) + job.offset);
            sum.g += job.weightG * mandelbrotFold(n / job.spread + job.offset);
            sum.b += job.weightB * mandelbrotFold(n / (job.spread * (2.0f - job.twirl)) + job.offset);
        }
    }
    const float samples = alias * alias;
    return {sum.r / samples, sum.g / samples, sum.b / samples};
}

void mandelbrotPlainRows(TaskFuncParams task)
{
    const auto &job = *static_cast<const MandelbrotJob *>(task.job);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        uint16_t *out = job.destination + size_t(y) * size_t(job.width) * 3;
        for (int x = 0; x < job.width; ++x, out += 3)
            MP_StoreRGB16(mandelbrotColor(job, x, y), out);
    }
}

void mandelbrotBlendRows(TaskFuncParams task)
{
    const auto &job = *static_cast<const MandelbrotJob *>(task.job);
    const MP_Params *params = task.params;
    const MP_GeometryTables *geometry = params->geometry_needed != 0 ? MP_CalcGeometryTables() : nullptr;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const size_t rowStart = size_t(y) * size_t(job.width) * 3;
        const uint16_t *in = job.source + rowStart;
        uint16_t *out = job.destination + rowStart;
        for (int x = 0; x < job.width; ++x, in += 3, out += 3) {
            const MP_Color source = MP_ColorFromRGB16(in);
            const float g = params->geometry_needed != 0 ? MP_calcGeometryMethodOpacity(geometry, x, y, params) : 1.0f;
            // Outside every geometry set the fractal is not computed at all.
            const MP_Color effect = g > 0.0f ? mandelbrotColor(job, x, y) : source;
            MP_StoreRGB16(MP_FinalMixColor(source, effect, g, job.layerMode, job.opacity), out);
        }
    }
}

} // namespace

int32_t MP_calcPixelMandelbrot(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    if (!destination || !params)
        return MP_ZEROPOINTER;
    // The workers walk RGB16 pixels; any other layout would be read and written wrongly.
    if (!MP_EffectPixelSizesAre6(sourceBytesPerPixel, destinationBytesPerPixel))
        return MP_BADSIZE;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS; // nothing to draw

    const auto &p = params->p;
    MandelbrotJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.destination = destination;

    // A preset may hold anything: the iteration limit and the sample count are held to
    // their ranges (16..10000, 1..10), so that a stray value neither overflows nor runs
    // for hours.
    job.maxIter = int(MP_Clamp01(p[0][0]) * 9984.0f + 16.0f);
    const float zoom = (p[1][0] * p[1][0] * p[1][0] * 649900.0f + 100.0f) / 100.0f;
    job.offset = p[2][0] * 2.0f;
    job.spread = 64.0f + powf(p[3][0], 1.5f) * 1024.0f;
    job.twirl = 0.2f + p[4][0] * 1.6f;
    job.alias = int(MP_Clamp01(p[5][0]) * 9.0f + 1.0f + 0.001f);

    const float aspect = float(width) / float(height);
    const float px = p[6][0] * 3.3f - 2.3f;
    const float py = p[6][1] * 3.3f / aspect - 1.65f / aspect;
    job.cxMin = px - 1.65f / zoom;
    const float cxMax = px + 1.65f / zoom;
    job.cyMin = py - 1.65f / aspect / zoom;
    const float cyMax = py + 1.65f / aspect / zoom;
    job.pixelWidth = (cxMax - job.cxMin) / float(width);
    job.pixelHeight = (cyMax - job.cyMin) / float(height);

    const float colR = p[7][2] + 0.001f;
    const float colG = p[7][3] + 0.001f;
    const float colB = p[7][4] + 0.001f;
    float strongest = std::fmax(colR, std::fmax(colG, colB));
    if (!(strongest > 0.0f))
        strongest = 0.001f;
    job.weightR = colR / strongest;
    job.weightG = colG / strongest;
    job.weightB = colB / strongest;

    MP_GetLayerSettings(params, 8, &job.layerMode, &job.opacity);
    MP_PrepareGeometrySets(width, height, kMandelbrotGeometryRow, params);
    const bool blend = MP_FinalMixNeeded(job.layerMode, job.opacity, params);
    if (blend && !source)
        return MP_ZEROPOINTER; // the mix reads the source picture
    const MP_TaskFunc worker = blend ? mandelbrotBlendRows : mandelbrotPlainRows;

    // A fixed eight passes whatever the height, each split into one band per thread,
    // so the progress moves evenly even on small pictures.
    const int bandsPerPass = MP_BandsPerThread * MP_UI_GetThreadCount();
    const int bands = kMandelbrotPasses * bandsPerPass;
    TaskFuncParams task{};
    task.params = params;
    task.job = &job;
    int first = 0;
    for (int pass = 0; pass < kMandelbrotPasses; ++pass) {
        for (int k = pass * bandsPerPass + 1; k <= (pass + 1) * bandsPerPass; ++k) {
            const int end = int(int64_t(k) * height / bands);
            if (end <= first)
                continue;
            task.firstRow = first;
            task.endRow = end;
            MP_MT_AddTask(worker, &task);
            first = end;
        }
        MP_MT_WaitForTasks();
        MP_ReportOperatorProgress(float(first) / float(height));
    }
    // Bands the abort flag kept from running left their rows of the destination unwritten.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
