#include "hdr/reexpose_luminance.h"

#include "core/image_statistics.h"
#include "core/resample.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/tone/synthetic_exposure.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

namespace
{

constexpr float kReexposeLuminanceNeutral = 0.5f;
constexpr float kTolerance = 0.0001f;
// Halving from a first step of 0.25 leaves a step below 2^-20 after this many trials,
// finer than the 16-bit table can tell apart.
constexpr int kSteps = 20;

// The re-exposure curve from the neutral level to `level`, as a 16-bit table.
void FillCurve(float level, uint16_t *table)
{
    const float exponent = MP_ReExposeExponent(kReexposeLuminanceNeutral, level);
    for (int i = 0; i < 65536; ++i) {
        float x = std::pow(float(i) * MP_CURVE_K, exponent);
        x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
        table[i] = uint16_t(int(x * 65535.0f));
    }
}

void ApplyCurve(const uint16_t *table, const uint16_t *source, uint16_t *destination, size_t samples)
{
    for (size_t i = 0; i < samples; ++i)
        destination[i] = table[source[i]];
}

} // namespace

int MP_ReExposeToLuminance(int w, int h, int pw, int ph, float present, float target, uint16_t *image, uint16_t *,
                           uint16_t *preview, uint16_t *)
{
    if (!preview)
        return MP_ZEROPOINTER;
    if (pw < 1 || ph < 1)
        return MP_BADSIZE;
    // A quarter of the preview's pixels measures the mean well enough at a quarter of the cost.
    const int qw = std::max(2, pw / 2), qh = std::max(2, ph / 2);
    const size_t reducedSamples = size_t(qw) * size_t(qh) * 3;
    std::unique_ptr<uint16_t[]> reduced(new (std::nothrow) uint16_t[reducedSamples]);
    std::unique_ptr<uint16_t[]> trial(new (std::nothrow) uint16_t[reducedSamples]);
    std::unique_ptr<uint16_t[]> table(new (std::nothrow) uint16_t[65536]);
    if (!reduced || !trial || !table)
        return MP_OUTOFMEMORY;
    MP_ResampleRGB16(float(qw), float(qh), float(qw), float(pw), float(ph), 0.0f, 0.0f, float(pw), float(ph), preview,
                     reduced.get());

    float best = kReexposeLuminanceNeutral;
    float bestError = std::fabs(present - target);
    float level = kReexposeLuminanceNeutral;
    float measured = present;
    float step = 0.25f;
    for (int i = 0; i < kSteps && bestError >= kTolerance; ++i, step *= 0.5f) {
        // A larger level brightens: move towards the target by the present step.
        level += measured < target ? step : -step;
        FillCurve(level, table.get());
        ApplyCurve(table.get(), reduced.get(), trial.get(), reducedSamples);
        measured = MP_GetAverageLuminance(qw, qh, trial.get());
        const float error = std::fabs(measured - target);
        if (error < bestError) {
            bestError = error;
            best = level;
        }
    }
    if (best == kReexposeLuminanceNeutral)
        return MP_SUCCESS;
    FillCurve(best, table.get());
    ApplyCurve(table.get(), preview, preview, size_t(pw) * size_t(ph) * 3);
    if (image && w > 0 && h > 0)
        ApplyCurve(table.get(), image, image, size_t(w) * size_t(h) * 3);
    return MP_SUCCESS;
}
