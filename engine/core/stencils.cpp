#include "core/stencils.h"

#include "core/blur.h"
#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/resample.h"
#include "core/stencil_settings.h"
#include "core/task_queue.h"
#include "core/types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr int kStencilsMaxSlices = 64;
constexpr float kTwoPi = 6.2831853f;

int sliceCount()
{
    return std::clamp(MP_UI_GetThreadCount(), 1, kStencilsMaxSlices);
}

bool inUnitRange(float v)
{
    return v >= 0.0f && v <= 1.0f; // false for NaN
}

// Truncates a pixel coordinate computed in floating point; far-off values are pinned
// well outside any image instead of overflowing the conversion.
int64_t truncCoordinate(float v)
{
    if (std::isnan(v))
        return std::numeric_limits<int32_t>::min();
    return int64_t(std::clamp(v, -1.0e9f, 1.0e9f));
}

// ---- Source search

// One ring sample of the destination, fixed for the whole search.
struct DestinationSample {
    int r, g, b;
    int dirR, dirG, dirB;
};

struct SearchJob : MP_JobBlock {
    const uint16_t *image = nullptr; // working image, w x h
    const uint8_t *forbidden = nullptr;
    int rings = 0;
    int angles = 0;
    const int *offsets = nullptr; // (dx, dy) per angle and ring, ring 0 first
    const DestinationSample *destination = nullptr;
    const uint8_t *angleUsable = nullptr; // destination's outer sample lies inside
    int extent = 0;                       // candidates keep this distance from every edge (>= 0)
    int64_t initialBest = 0;
    float resultX[kStencilsMaxSlices] = {};
    float resultY[kStencilsMaxSlices] = {};
    float meanError[kStencilsMaxSlices] = {};
};

void colourDirection(const uint16_t *p, int &r, int &g, int &b)
{
    const int32_t packed = MP_NormalTable[(p[0] >> 11) * 1024 + (p[1] >> 11) * 32 + (p[2] >> 11)];
    r = (packed >> 16) & 0xff;
    g = (packed >> 8) & 0xff;
    b = packed & 0xff;
}

// The candidates of slice s are the columns s, s + T, ... of every row. A candidate is
// dropped as soon as its running cost reaches the best so far, so most are settled after
// a few angles. One that compares no point at all (every ring leaves the image) cannot
// be judged and is not taken.
void searchSlice(TaskFuncParams task)
{
    const auto *job = static_cast<const SearchJob *>(task.job);
    const int w = job->width;
    const int h = job->height;
    const int n = job->rings;
    const int e = job->extent;
    const int T = task.sliceCount;
    const size_t stride = size_t(w) * 3;

    int64_t best = job->initialBest;
    int bestPoints = 0;
    int bestX = -1, bestY = -1;
    int firstX = task.sliceIndex;
    while (firstX < e)
        firstX += T;
    for (int y = e; y + e < h; ++y) {
        const uint8_t *forbiddenRow = job->forbidden + size_t(y) * size_t(w);
        for (int x = firstX; x + e < w; x += T) {
            if (forbiddenRow[x] != 0)
                continue;
            int64_t sum = 0;
            int points = 0;
            bool beaten = false;
            for (int a = 0; a < job->angles && !beaten; ++a) {
                if (job->angleUsable[a] == 0)
                    continue;
                const int *ring = job->offsets + size_t(a) * size_t(n) * 2;
                const int ox = x + ring[0], oy = y + ring[1];
                if (ox < 0 || ox >= w || oy < 0 || oy >= h)
                    continue;
                const DestinationSample *d = job->destination + size_t(a) * size_t(n);
                for (int k = 0; k < n; ++k, ring += 2, ++d) {
                    const uint16_t *p = job->image + size_t(y + ring[1]) * stride + size_t(x + ring[0]) * 3;
                    int dr, dg, db;
                    colourDirection(p, dr, dg, db);
                    sum += 256 * (std::abs(dr - d->dirR) + std::abs(dg - d->dirG) + std::abs(db - d->dirB)) +
                           std::abs(int(p[0]) - d->r) + std::abs(int(p[1]) - d->g) + std::abs(int(p[2]) - d->b);
                }
                points += n;
                beaten = sum >= best;
            }
            if (!beaten && points > 0 && sum < best) {
                best = sum;
                bestPoints = points;
                bestX = x;
                bestY = y;
            }
        }
    }
    auto *out = static_cast<SearchJob *>(task.job);
    out->resultX[task.sliceIndex] = float(bestX) / float(w);
    out->resultY[task.sliceIndex] = float(bestY) / float(h);
    out->meanError[task.sliceIndex] =
        bestPoints > 0 ? float(best) / 65535.0f / 3.0f / float(bestPoints) : std::numeric_limits<float>::infinity();
}

// Marks every pixel of the disk around (cx, cy) whose row and column offsets stay within
// trunc(R) and for which dx^2 < R^2 - dy^2.
void markDisk(uint8_t *mask, int w, int h, int64_t cx, int64_t cy, float R)
{
    if (!(R > 0.0f))
        R = 0.001f;
    const int64_t m = int64_t(std::min(R, 4.0e9f));
    const float R2 = R * R;
    const int64_t dyFirst = std::max(-m, -cy), dyLast = std::min(m, int64_t(h) - 1 - cy);
    const int64_t dxFirst = std::max(-m, -cx), dxLast = std::min(m, int64_t(w) - 1 - cx);
    for (int64_t dy = dyFirst; dy <= dyLast; ++dy) {
        const float limit = R2 - float(dy * dy);
        uint8_t *row = mask + size_t(cy + dy) * size_t(w);
        for (int64_t dx = dxFirst; dx <= dxLast; ++dx)
            if (float(dx * dx) < limit)
                row[cx + dx] = 1;
    }
}

struct SearchOutcome {
    int code = -3;
    float x = -1.0f;
    float y = -1.0f;
    float meanError = 0.0f;
};

SearchOutcome searchBestSource(float scale, int count, int index, const float *dstX, const float *dstY,
                               const float *radius, int W, int H, const uint16_t *image)
{
    SearchOutcome outcome;
    // Working size: shrink in 1 % steps down to the share of pixels the scale allows.
    float fw = float(W), fh = float(H);
    if (scale < 1.0f) {
        const float share = 0.9f * std::max(scale, 0.0f) + 0.1f;
        const float budget = share * float(W) * float(H);
        while (fw * fh > budget) {
            fw *= 0.99f;
            fh *= 0.99f;
        }
    }
    const int w = std::max(1, int(fw));
    const int h = std::max(1, int(fh));

    std::unique_ptr<uint16_t[]> reduced;
    const uint16_t *work = image;
    if (scale < 1.0f) {
        reduced.reset(new (std::nothrow) uint16_t[size_t(w) * size_t(h) * 3]);
        if (!reduced) {
            outcome.code = -1;
            return outcome;
        }
        MP_MT_ResampleRGB16(float(w), float(h), float(w), float(W), float(H), 0.0f, 0.0f, float(W), float(H), image,
                            reduced.get());
        work = reduced.get();
    }
    std::unique_ptr<uint8_t[]> forbidden(new (std::nothrow) uint8_t[size_t(w) * size_t(h)]());
    if (!forbidden) {
        outcome.code = -1;
        return outcome;
    }

    // Forbidden area: a source centre here would put its disk onto a destination disk.
    const float side = float(std::min(w, h));
    const float onePixel = 1.0f / float(std::min(W, H));
    const int tableSize = std::clamp(count, 0, MP_MAX_STENCILS);
    auto forbid = [&](int i) {
        if (!std::isfinite(radius[i]) || !std::isfinite(dstX[i]) || !std::isfinite(dstY[i]))
            return;
        const float R = (radius[i] + radius[index] + onePixel) * side;
        markDisk(forbidden.get(), w, h, truncCoordinate(float(w) * dstX[i]), truncCoordinate(float(h) * dstY[i]), R);
    };
    for (int i = 0; i < tableSize; ++i)
        forbid(i);
    if (index >= tableSize)
        forbid(index);

    const MP_StencilSearchSettingsRecord settings = MP_StencilSearchSettings;
    const int n = std::max(2, settings.ringCount);
    const float Rp = radius[index] * side;
    if (!std::isfinite(Rp))
        return outcome;
    // Candidates keep trunc(Rp) pixels from every edge; a negative radius limits nothing.
    const int E = std::max(0, int(std::min(Rp, 1.0e9f)));
    if (2 * int64_t(E) >= w || 2 * int64_t(E) >= h)
        return outcome;
    const float o = std::max(1.0f, settings.sampleDensity * kTwoPi * Rp);
    const int A = int(o);
    const int cx = int(float(w) * dstX[index]);
    const int cy = int(float(h) * dstY[index]);

    std::vector<int> offsets(size_t(A) * size_t(n) * 2);
    std::vector<DestinationSample> destination(size_t(A) * size_t(n));
    std::vector<uint8_t> angleUsable(static_cast<size_t>(A));
    for (int a = 0; a < A; ++a) {
        const float theta = float(a) / o * kTwoPi;
        const float s = std::sin(theta), c = std::cos(theta);
        for (int k = 0; k < n; ++k) {
            const float rho =
                (float(k) * settings.innerRingFactor + float(n - 1 - k) * settings.outerRingFactor) * Rp / float(n - 1);
            const size_t i = size_t(a) * size_t(n) + size_t(k);
            offsets[2 * i] = int(rho * s);
            offsets[2 * i + 1] = int(rho * c);
        }
        const int ox = cx + offsets[size_t(a) * size_t(n) * 2], oy = cy + offsets[size_t(a) * size_t(n) * 2 + 1];
        angleUsable[size_t(a)] = ox >= 0 && ox < w && oy >= 0 && oy < h;
        if (!angleUsable[size_t(a)])
            continue;
        for (int k = 0; k < n; ++k) {
            const size_t i = size_t(a) * size_t(n) + size_t(k);
            const int px = cx + offsets[2 * i], py = cy + offsets[2 * i + 1];
            // Inner rings lie inside the outer one, so they are inside the image too.
            const uint16_t *p = work + (size_t(py) * size_t(w) + size_t(px)) * 3;
            DestinationSample &d = destination[i];
            d.r = p[0];
            d.g = p[1];
            d.b = p[2];
            colourDirection(p, d.dirR, d.dirG, d.dirB);
        }
    }

    // The search's own record: a search on another thread fills its own.
    SearchJob job;
    job.width = w;
    job.height = h;
    job.image = work;
    job.forbidden = forbidden.get();
    job.rings = n;
    job.angles = A;
    job.offsets = offsets.data();
    job.destination = destination.data();
    job.angleUsable = angleUsable.data();
    job.extent = E;
    job.initialBest = int64_t(std::ceil(double(n) * double(o) * 3.0 * 65535.0));
    const int T = sliceCount();
    for (int s = 0; s < T; ++s) {
        job.resultX[s] = -1.0f / float(w);
        job.resultY[s] = -1.0f / float(h);
        job.meanError[s] = std::numeric_limits<float>::infinity();
    }
    TaskFuncParams task{};
    task.job = &job;
    task.firstRow = 0;
    task.endRow = h;
    task.sliceCount = T;
    for (int s = 0; s < T; ++s) {
        task.sliceIndex = s;
        MP_MT_AddTask(searchSlice, &task);
    }
    MP_MT_WaitForTasks();

    int chosen = 0;
    for (int s = 1; s < T; ++s)
        if (job.meanError[s] < job.meanError[chosen])
            chosen = s;
    outcome.x = job.resultX[chosen];
    outcome.y = job.resultY[chosen];
    outcome.code = (outcome.x < 0.0f || outcome.y < 0.0f) ? -3 : 0;
    outcome.meanError = outcome.code == 0 ? job.meanError[chosen] : 0.0f;
    return outcome;
}

// ---- Variation view

struct VariationJob : MP_JobBlock {
    const uint16_t *source = nullptr;
    uint16_t *destination = nullptr;
    int16_t *grey = nullptr;
    float *curve = nullptr;
    float exponent = 1.0f;
    int blend = 0; // share of the relief in 1/256
};

void greyBand(TaskFuncParams task)
{
    const auto *job = static_cast<const VariationJob *>(task.job);
    const size_t first = size_t(task.firstRow) * size_t(job->width);
    const size_t end = size_t(task.endRow) * size_t(job->width);
    const uint16_t *p = job->source + first * 3;
    for (size_t i = first; i < end; ++i, p += 3)
        job->grey[i] = int16_t((int(p[0]) + 2 * int(p[1]) + int(p[2])) >> 3);
}

void stencilsCurveSlice(TaskFuncParams task)
{
    const auto *job = static_cast<const VariationJob *>(task.job);
    for (int i = task.firstRow; i < task.endRow; ++i)
        job->curve[i] = std::pow(float(i) / 65535.0f, job->exponent) * 65535.0f;
}

void reliefBand(TaskFuncParams task)
{
    const auto *job = static_cast<const VariationJob *>(task.job);
    const int w = job->width;
    const int h = job->height;
    const int b = job->blend;
    // 16385 x 2^-47 is about 1 / (8 x 32767^2): the largest sum maps to just below 1.
    const float sumScale = 16385.0f * 7.105427357601002e-15f;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const int16_t *rows[3] = {job->grey + size_t(std::max(y - 1, 0)) * size_t(w), job->grey + size_t(y) * size_t(w),
                                  job->grey + size_t(std::min(y + 1, h - 1)) * size_t(w)};
        const uint16_t *src = job->source + size_t(y) * size_t(w) * 3;
        uint16_t *dst = job->destination + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; ++x) {
            const int xs[3] = {std::max(x - 1, 0), x, std::min(x + 1, w - 1)};
            const int g = rows[1][x];
            int64_t S = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    const int64_t diff = g - rows[j][xs[i]];
                    S += diff * diff; // the centre adds 0
                }
            const float d = std::sqrt(float(S) * sumScale) * 65535.0f;
            const int m = b * int(job->curve[std::min(int(d), 65535)]);
            for (int c = 0; c < 3; ++c)
                dst[3 * x + c] = uint16_t((int(src[3 * x + c]) * (256 - b) + m) >> 8);
        }
    }
}

} // namespace

int MP_StencilFindBestMatch(float scale, int count, int index, const float *dstX, const float *dstY,
                            const float *radius, int width, int height, const uint16_t *image, float *outX, float *outY)
{
    const double start = MP_GetTimeStamp();
    SearchOutcome outcome;
    if (dstX == nullptr || dstY == nullptr || radius == nullptr || outX == nullptr || outY == nullptr ||
        image == nullptr || index < 0 || index >= MP_MAX_STENCILS) {
        outcome.code = -2;
    } else if (!inUnitRange(dstX[index]) || !inUnitRange(dstY[index]) || width < 1 || height < 1) {
        *outX = -1.0f;
        *outY = -1.0f;
    } else {
        outcome = searchBestSource(scale, count, index, dstX, dstY, radius, width, height, image);
        *outX = outcome.x;
        *outY = outcome.y;
    }
    if (MP_UI_GetLogOutput() != 0 && radius != nullptr && index >= 0 && index < MP_MAX_STENCILS)
        std::printf("%6.2f ms - MP_StencilFindBestMatch - r=%5.3f - ME: %8.6f - Circle: %d \n", MP_GetElapsedMs(start),
                    radius[index], outcome.meanError, MP_StencilSearchSettings.ringCount);
    return outcome.code;
}

void MP_ApplyStencils(int count, const float *dstX, const float *dstY, const float *radius, const float *srcX,
                      const float *srcY, int width, int height, uint16_t *destination, const uint16_t *source)
{
    if (dstX == nullptr || dstY == nullptr || radius == nullptr || srcX == nullptr || srcY == nullptr ||
        destination == nullptr || source == nullptr || width < 1 || height < 1)
        return;
    const float side = float(std::min(width, height));
    const size_t stride = size_t(width) * 3;
    for (int i = 0; i < std::min(count, MP_MAX_STENCILS); ++i) {
        if (!inUnitRange(dstX[i]) || !inUnitRange(dstY[i]) || !inUnitRange(srcX[i]) || !inUnitRange(srcY[i]) ||
            !std::isfinite(radius[i]))
            continue;
        float R = side * radius[i];
        const int64_t m = int64_t(std::clamp(R, -1.0f, 4.0e9f));
        if (R <= 0.0f)
            R = 0.001f;
        const float R2 = R * R;
        const int64_t dcx = int64_t(float(width) * dstX[i]), dcy = int64_t(float(height) * dstY[i]);
        const int64_t scx = int64_t(float(width) * srcX[i]), scy = int64_t(float(height) * srcY[i]);
        // Offsets for which both pixels lie inside the image; the rest would be skipped.
        const int64_t dyFirst = std::max({-m, -dcy, -scy});
        const int64_t dyLast = std::min({m, int64_t(height) - 1 - dcy, int64_t(height) - 1 - scy});
        const int64_t dxFirst = std::max({-m, -dcx, -scx});
        const int64_t dxLast = std::min({m, int64_t(width) - 1 - dcx, int64_t(width) - 1 - scx});
        for (int64_t dy = dyFirst; dy <= dyLast; ++dy) {
            uint16_t *dstRow = destination + size_t(dcy + dy) * stride;
            const uint16_t *srcRow = source + size_t(scy + dy) * stride;
            for (int64_t dx = dxFirst; dx <= dxLast; ++dx) {
                const float r2 = float(dx * dx + dy * dy);
                if (!(r2 < R2))
                    continue;
                const float q = r2 / R2;
                const int weight = int((1.0f - q * q) * 4096.0f);
                uint16_t *d = dstRow + size_t(dcx + dx) * 3;
                const uint16_t *s = srcRow + size_t(scx + dx) * 3;
                for (int c = 0; c < 3; ++c)
                    d[c] = uint16_t((weight * int(s[c]) + (4096 - weight) * int(d[c])) >> 12);
            }
        }
    }
}

void MP_CalcStencilVariation(float strength, int width, int height, const uint16_t *source, uint16_t *destination)
{
    if (source == nullptr || destination == nullptr || width < 1 || height < 1)
        return;
    const size_t pixels = size_t(width) * size_t(height);
    std::unique_ptr<int16_t[]> grey(new (std::nothrow) int16_t[pixels]);
    std::unique_ptr<float[]> curve(new (std::nothrow) float[MP_LUT_SIZE]);
    const auto params = std::unique_ptr<MP_Params>(new (std::nothrow) MP_Params{});
    if (!grey || !curve || !params)
        return;
    // Strengths outside 0..1 would give the relief a share above 256/256.
    const float x = std::clamp(strength, 0.0f, 1.0f);
    const int T = sliceCount();

    VariationJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.destination = destination;
    job.grey = grey.get();
    job.curve = curve.get();
    job.exponent = 2.0f * (0.8f - 0.5f * x);
    job.blend = int((0.04f * x + 0.96f) * 256.0f);
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(greyBand, &task, height, T);

    // Kernel size 6 in 2 passes. The banded blur gives the same plane as the
    // single-threaded one; that one only steps in when its work plane cannot be had.
    if (MP_MT_BlurShortBufferKernelSize(6, 2, width, height, grey.get(), grey.get(), 0, 2) != MP_SUCCESS) {
        params->p[0][0] = 6.0f;
        params->p[1][0] = 2.0f;
        MP_BlurShortBuffer(width, height, grey.get(), grey.get(), 0, 2, params.get());
    }

    MP_MT_RunTableSlices(stencilsCurveSlice, &task, T);
    MP_MT_RunRowBands(reliefBand, &task, height, T);
    grey.reset();
    curve.reset();

    // Stretch the relief to the full range.
    *params = MP_Params{};
    params->loopstep = MP_UI_GetLoopstep();
    MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
    params->kernel_exponent = MP_UI_GetKernelExponent();
    params->previewscalingfactor = 1.0f;
    MP_GetLuminanceMinMax(width, height, destination, &params->lummin, &params->lummax);
    params->p[0][0] = 0.0f;   // layer mode
    params->p[0][1] = 100.0f; // opacity
    MP_DispatchKernel(MP_KernelTable(), "MP_calcPixelautomaticbwpoint", width, height, destination, destination, 6, 6,
                      params.get());
}
