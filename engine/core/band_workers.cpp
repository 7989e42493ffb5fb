/*
 * Works through bands of image rows, or of table entries, and computes how many pixels one kernel
 * launch covers. Each worker casts the task's job pointer to the job type it expects, so the
 * caller must pair worker and job correctly. A worker writes only inside its own half-open range,
 * so bands do not depend on each other's output. The pack functions are separate: one reads the
 * radius and exponent from the record, the other turns them into a clamped count.
 */
#include "core/band_workers.h"

#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/kernel_info.h"
#include "core/kernel_shape.h"
#include "core/params.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kBandWorkersUnit = 1.5259022e-5f; // single-precision 1/65535

inline float luminance(const MP_Params *params, float r, float g, float b)
{
    return params->lumr * r + params->lumg * g + params->lumb * b;
}

} // namespace

void MP_ShowMaskBand(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_ShowMaskJob *>(task.job);
    const MP_Params *params = task.params;
    const int width = job->width;
    const int s = job->strength;
    // The pointer stays null when no geometry is needed; the loop reads it only under the same
    // condition, so the two tests must stay in step.
    const MP_GeometryTables *geometry = params->geometry_needed != 0 ? MP_CalcGeometryTables() : nullptr;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const size_t rowStart = size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            float e = 1.0f;
            if (params->geometry_needed != 0) {
                e = MP_calcGeometryMethodOpacity(geometry, x, y, params);
                if (e <= 0.0f)
                    continue;
            }
            const size_t i = rowStart + size_t(x);
            // 16383, not 16384: a full curve value times a full mask stays below 2^30.
            const int grey = (int(job->curve[job->luminance[i]] * 16383.0f) * int(job->mask[i])) >> 14;
            uint16_t *px = job->destination + i * 3;
            for (int c = 0; c < 3; ++c) {
                // The two weights add up to 16384, which keeps the sum below 2^31. With s = 8192,
                // a grey of 40000 over a pixel of 20000 shows 30000.
                const int shown = (s * grey + (16384 - s) * int(px[c])) >> 14;
                const float mixed =
                    (1.0f - e) * (float(px[c]) * kBandWorkersUnit) + e * (float(shown) * kBandWorkersUnit);
                px[c] = uint16_t(int(mixed * 65535.0f));
            }
        }
    }
}

void MP_MT_ShowMask(MP_ShowMaskJob *job, MP_Params *params)
{
    // A strength of 2 out of 16384 would move a pixel by at most about 8 of 65535.
    if (job->strength <= 2)
        return;
    TaskFuncParams task{};
    task.params = params;
    task.job = job;
    MP_MT_RunRowBands(MP_ShowMaskBand, &task, job->height, MP_BandsPerThread * MP_UI_GetThreadCount());
}

void MP_CombinedPrePassBand(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_CombinedPrePassJob *>(task.job);
    const MP_Params *params = task.params;
    const int width = job->width;
    const int height = job->height;
    const int e = job->radius;
    const float s = job->strength;
    const float q = job->shadowWeight;
    const bool panorama = MP_UI_GetPanoramaMode() != 0;
    // Integer luminance weights of the window walk.
    const int wr = int(params->lumr * 16383.0f);
    const int wg = int(params->lumg * 16383.0f);
    const int wb = int(params->lumb * 16383.0f);
    // Falls from 11 at s = 0 to 1 at s = 1, so a weak setting treats even a small brightness range
    // as full contrast.
    const float contrastGain = (1.0f - std::pow(s, 4.0f)) * 10.0f + 1.0f;
    // A negative s makes this NaN; it is read only inside the s >= 0 branch below, and that guard
    // has to stay.
    const float g = std::pow(s, 0.25f);
    // One plus the mean offset, so equal offsets leave the channels nearly unchanged. Offsets 0.3,
    // 0, 0 give W = 1.1 and gains of 0.8, 1.1 and 1.1.
    const float W = (job->offsets[0] + job->offsets[1] + job->offsets[2]) * 0.33333f + 1.0f;
    const float *m1 = params->p[3];
    const float *m2 = params->p[4];

    for (int y = task.firstRow; y < task.endRow; ++y) {
        const int rowFirst = std::max(0, y - e);
        const int rowLast = std::min(height - 1, y + e);
        for (int x = 0; x < width; ++x) {
            const uint16_t *px = job->source + (size_t(y) * size_t(width) + size_t(x)) * 3;
            float X[3] = {float(px[0]), float(px[1]), float(px[2])};

            if (s >= 0.0f) {
                const int l = int(luminance(params, X[0], X[1], X[2]) * kBandWorkersUnit * 65535.0f);
                int maximum = 0, minimum = 0x7fffffff, count = 0;
                int64_t sum = 0;
                for (int wy = rowFirst; wy <= rowLast; ++wy) {
                    const uint16_t *row = job->source + size_t(wy) * size_t(width) * 3;
                    for (int wx = x - e; wx <= x + e; ++wx) {
                        int column = wx;
                        if (panorama) {
                            // The remainder keeps the sign of a negative column: with width 100,
                            // column -2 stays -2 and becomes 98 after the addition.
                            column %= width;
                            if (column < 0)
                                column += width;
                        } else if (column < 0 || column >= width) {
                            // Columns beyond the edge are left out rather than repeated, so count
                            // shrinks near the border and the mean must divide by it, not by the
                            // full window size.
                            continue;
                        }
                        const uint16_t *w = row + size_t(column) * 3;
                        const int m = (wr * int(w[0]) + wg * int(w[1]) + wb * int(w[2])) >> 14;
                        maximum = std::max(maximum, m);
                        minimum = std::min(minimum, m);
                        sum += m;
                        ++count;
                    }
                }
                // A flat window has no contrast to normalise, so its pixel passes through
                // unchanged.
                if (maximum - minimum > 0) {
                    // K is the share of the pixel that is kept: 1 in high-contrast windows, near 0
                    // in flat ones, where the pixel is scaled toward the window mean by L instead.
                    const float K = std::min(contrastGain * float(maximum - minimum) * kBandWorkersUnit, 1.0f);
                    // The added 0.001 keeps the quotient finite for a black pixel.
                    const float L =
                        (float(sum) / float(count)) * kBandWorkersUnit / (float(l) * kBandWorkersUnit + 0.001f);
                    for (float &v : X)
                        v = (1.0f - g) * v + (L * v * (1.0f - K) + K * v) * g;
                }
            }

            const float E = luminance(params, X[0], X[1], X[2]) * kBandWorkersUnit;
            if (E < 0.5f) {
                // F rises from 0 at half brightness to 1 at black, so the pull toward grey has no
                // step at 0.5. E = 0.25 gives F2 = 0.25, a quarter of the way when q is 1.
                const float F = (0.5f - E) * 2.0f;
                const float F2 = F * F;
                for (float &v : X)
                    v = (1.0f - q) * v + ((1.0f - F2) * v + E * F2 * 65535.0f) * q;
            }

            for (int c = 0; c < 3; ++c)
                X[c] *= W - job->offsets[c];

            float u[3];
            for (int r = 0; r < 3; ++r)
                u[r] = m1[r * 3] * X[0] + m1[r * 3 + 1] * X[1] + m1[r * 3 + 2] * X[2];
            uint16_t *out = job->destination + (size_t(y) * size_t(width) + size_t(x)) * 3;
            for (int r = 0; r < 3; ++r) {
                const float v = m2[r * 3] * u[0] + m2[r * 3 + 1] * u[1] + m2[r * 3 + 2] * u[2];
                // Neither matrix result is limited before this point; the clamp has to come before
                // the narrowing to 16 bits, which would otherwise wrap.
                out[r] = uint16_t(int(std::clamp(v, 0.0f, 65535.0f)));
            }
        }
    }
}

void MP_CombinedPrePassPowerTable(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_CombinedPrePassJob *>(task.job);
    // The small addition keeps the exponent above zero at strength 0, so entry 0 is 0 and not
    // pow(0, 0) = 1.
    const float exponent = job->strength + 0.001f;
    for (int i = task.firstRow; i < task.endRow; ++i)
        job->powerTable[i] = std::pow(float(i) * kBandWorkersUnit, exponent);
}

int32_t MP_KernelPackCount(int radius, float kernelExponent, int packOverride)
{
    struct Step {
        int upTo;
        int count;
    };
    // Sorted by reach, and the first step that fits wins: radius 10 takes 112, radius 11 takes 96,
    // and anything above 450 keeps 32.
    static constexpr Step steps[] = {{2, 128},  {10, 112}, {20, 96},  {30, 88},  {50, 80}, {70, 72},
                                     {110, 64}, {150, 56}, {250, 48}, {350, 40}, {450, 36}};
    int n = 32;
    for (const Step &step : steps) {
        if (radius <= step.upTo) {
            n = step.count;
            break;
        }
    }
    // An exponent of 1 keeps the count and 0 halves it, so radius 60 gives 72 or 36. The smallest
    // kernels are exempt.
    if (radius > 2)
        n = int((kernelExponent + 1.0f) * 0.5f * float(n));
    // The override replaces the computed count entirely, but still passes through the clamp.
    if (packOverride > 0)
        n = packOverride;
    return std::clamp(n, 2, 256);
}

int32_t MP_GetKernelPackSize(const char *kernelName, const MP_Params *record)
{
    // The scaled reach is cut to a whole number before the lookup: 7 times 1.5 is 10.5, which
    // counts as 10.
    const int radius = int(float(MP_GetKernelRadius(kernelName, record)) * record->unit_kernel_multiplier);
    const int n = MP_KernelPackCount(radius, record->kernel_exponent, MP_GetDeNoiseHDPackFactor(kernelName, record));
    return n * MP_UI_GetMaxPixelPerKernelPack();
}
