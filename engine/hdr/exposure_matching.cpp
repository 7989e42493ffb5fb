/*
 * Brings one exposure to a target brightness, by a power curve or by a plain gain. Both matchers
 * resample the preview into a small SearchCopy, try parameters on that alone, then change the full
 * image and the preview in place with the best one. A parameter of 0.5 means no change, and the
 * images are then left untouched. The MP_Apply functions run the same conversions directly from a
 * parameter record.
 */
#include "hdr/exposure_matching.h"

#include "core/color_math.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/resample.h"
#include "core/types.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace
{

constexpr float kExposureMatchingUnit = 1.5259022e-05f; // 1 / 65535 in single precision

// A curve or gain value as a 16-bit word: truncated, limited to 0..65535. Records outside
// the sliders' range (p0 near 1.5, a NaN) must still give words, never a wrapped value.
inline uint16_t toWord(float v)
{
    // NaN fails both comparisons and ends as 0. The limits come before the cast because converting
    // an out-of-range float to int is undefined.
    if (v >= 65535.0f)
        return 65535;
    return v > 0.0f ? uint16_t(int(v)) : 0;
}

inline uint16_t gainWord(uint16_t value, float gain)
{
    return toWord(std::min(65535.0f, float(value) * gain));
}

// The curve is computed once per possible word and then looked up. With e = 2, entry 32768 is
// about 0.25 x 65535 and is stored as 16384.
void fillCurveTable(float p0, float p1, uint16_t *table)
{
    const float e = MP_ExposureCurveExponent(p0, p1);
    for (int i = 0; i < 65536; ++i)
        table[i] = toWord(powf(float(i) * kExposureMatchingUnit, e) * 65535.0f);
}

void applyTable(int w, int h, const uint16_t *source, uint16_t *destination, const uint16_t *table)
{
    if (w <= 0 || h <= 0)
        return;
    const size_t values = size_t(w) * size_t(h) * 3;
    // Each value is read before the same index is written, so source and destination may be one
    // image, as in the matchers.
    for (size_t i = 0; i < values; ++i)
        destination[i] = table[source[i]];
}

void applyGain(int w, int h, const uint16_t *source, uint16_t *destination, float gain)
{
    if (w <= 0 || h <= 0)
        return;
    const size_t values = size_t(w) * size_t(h) * 3;
    for (size_t i = 0; i < values; ++i)
        destination[i] = gainWord(source[i], gain);
}

float gainLuminance(int w, int h, const uint16_t *image, float gain)
{
    if (!image || w <= 0 || h <= 0)
        return 0.0f;
    float lr, lg, lb;
    MP_UI_GetLuminanceWeights(&lr, &lg, &lb);
    // The weights become 12-bit fixed point, 0.25 turning into 1024; the return line divides by
    // 4096 again.
    const int64_t ir = int64_t(lr * 4096.0f), ig = int64_t(lg * 4096.0f), ib = int64_t(lb * 4096.0f);
    float sum = 0.0f;
    const size_t pixels = size_t(w) * size_t(h);
    for (size_t i = 0; i < pixels; ++i) {
        const uint16_t *px = image + i * 3;
        // The gain is limited before weighting, so clipped highlights count in the measure as they
        // will in the result.
        sum += float(int64_t(gainWord(px[0], gain)) * ir + int64_t(gainWord(px[1], gain)) * ig +
                     int64_t(gainWord(px[2], gain)) * ib);
    }
    return sum / float(int64_t(w) * int64_t(h)) / 65535.0f / 4096.0f;
}

// The preview at a quarter of its size in each direction (at least 2 x 2), the only
// image the searches measure.
struct SearchCopy {
    // Width and height must stay declared before pixels: members are initialised in this order and
    // the allocation uses both.
    int width;
    int height;
    std::unique_ptr<uint16_t[]> pixels;

    SearchCopy(int wp, int hp)
        : width(std::max(2, wp / 4)), height(std::max(2, hp / 4)),
          pixels(new (std::nothrow) uint16_t[size_t(width) * size_t(height) * 3])
    {
    }
    std::unique_ptr<uint16_t[]> another() const
    {
        return std::unique_ptr<uint16_t[]>(new (std::nothrow) uint16_t[size_t(width) * size_t(height) * 3]);
    }
    // Writes into pixels, so callers test the allocation first.
    void resampleFrom(const uint16_t *preview, int wp, int hp)
    {
        MP_ResampleRGB16(float(width), float(height), float(width), float(wp), float(hp), 0.0f, 0.0f, float(wp),
                         float(hp), preview, pixels.get());
    }
};

bool validImages(int w, int h, int wp, int hp, const uint16_t *full, const uint16_t *preview)
{
    return full && preview && w > 0 && h > 0 && wp > 0 && hp > 0;
}

} // namespace

float MP_ExposureCurveExponent(float p0, float p1)
{
    // With p0 = 0.5 the divisor is 1: p1 = 1 gives 0.5^1.3, about 0.41, and brightens, while p1 =
    // 0 gives about 1.69 and darkens.
    return powf(1.5f - p1, 1.3f) / powf(1.5f - p0, 1.3f);
}

float MP_ExposureGain(float p1)
{
    const float a = (p1 - 0.5f) * 2.0f;
    // Values equally far from 0.5 give reciprocal gains: 0.75 gives 6 and 0.25 gives 1/6. The ends
    // of the range are 11 and 1/11.
    return a >= 0.0f ? 1.0f + 10.0f * a : 1.0f / (1.0f + 10.0f * std::fabs(a));
}

int MP_ApplyExposureCurveRGB16(int w, int h, const uint16_t *source, uint16_t *destination, int, int,
                               const MP_Params *params)
{
    if (!source || !destination || !params)
        return MP_ZEROPOINTER;
    std::unique_ptr<uint16_t[]> table(new (std::nothrow) uint16_t[65536]);
    if (!table)
        return MP_OUTOFMEMORY;
    fillCurveTable(params->p[0][0], params->p[1][0], table.get());
    applyTable(w, h, source, destination, table.get());
    return MP_SUCCESS;
}

int MP_ApplyGainRGB16(int w, int h, const uint16_t *source, uint16_t *destination, int, int, const MP_Params *params)
{
    if (!source || !destination || !params)
        return MP_ZEROPOINTER;
    applyGain(w, h, source, destination, MP_ExposureGain(params->p[1][0]));
    return MP_SUCCESS;
}

float MP_CalcGainLuminance(int w, int h, const uint16_t *image, const MP_Params *params)
{
    return params ? gainLuminance(w, h, image, MP_ExposureGain(params->p[1][0])) : 0.0f;
}

int MP_MatchExposureCurve(int w, int h, int wp, int hp, float current, float target, uint16_t *full, const void *,
                          uint16_t *preview)
{
    if (!validImages(w, h, wp, hp, full, preview))
        return MP_ZEROPOINTER;
    SearchCopy copy(wp, hp);
    std::unique_ptr<uint16_t[]> trial = copy.another();
    std::unique_ptr<uint16_t[]> table(new (std::nothrow) uint16_t[65536]);
    if (!copy.pixels || !trial || !table)
        return MP_OUTOFMEMORY;
    copy.resampleFrom(preview, wp, hp);

    // Bisection on q (u = 0.5 +- q / 1024): the step halves from 512 to 1 and turns toward
    // the target after every trial, so at most ten trials are made.
    int step = 512, q = 512;
    // The search starts from the unchanged image, so a trial is taken only when it comes closer.
    // current must be on the scale of MP_GetAverageLuminance, as both are compared with target.
    float best = current, bestU = 0.5f;
    float distance = std::fabs(current - target);
    while (distance > 0.0001f) {
        float u = 0.5f;
        // For a dark image the first trial is u = 1. Overshooting makes q = 256 and u = 0.75;
        // falling short makes q = 768 and u = 1.25. q can't pass 1023, which holds u under 1.5,
        // where the exponent would reach 0.
        if (current < target)
            u = 0.5f + float(q) * 0.5f * 0.001953125f;
        else if (current > target)
            u = 0.5f - float(q) * 0.5f * 0.001953125f;
        fillCurveTable(0.5f, u, table.get());
        applyTable(copy.width, copy.height, copy.pixels.get(), trial.get(), table.get());
        const float v = MP_GetAverageLuminance(copy.width, copy.height, trial.get());
        distance = std::fabs(v - target);
        if (std::fabs(best - target) > distance) {
            best = v;
            bestU = u;
        }
        step = std::abs(step) == 1 ? 0 : step / 2;
        step = v >= target ? -std::abs(step) : std::abs(step);
        // A larger q moves u further from 0.5, which darkens when the image was too bright, hence
        // the opposite sign.
        q = current > target ? q - step : q + step;
        if (step == 0)
            break;
    }
    if (bestU != 0.5f) {
        // The table still holds the last trial's curve, which need not be the best one.
        fillCurveTable(0.5f, bestU, table.get());
        applyTable(w, h, full, full, table.get());
        applyTable(wp, hp, preview, preview, table.get());
    }
    return MP_SUCCESS;
}

int MP_MatchExposureGain(int w, int h, int wp, int hp, float current, float target, uint16_t *full, const void *,
                         uint16_t *preview)
{
    if (!validImages(w, h, wp, hp, full, preview))
        return MP_ZEROPOINTER;
    SearchCopy copy(wp, hp);
    if (!copy.pixels)
        return MP_OUTOFMEMORY;
    copy.resampleFrom(preview, wp, hp);

    float bestU = 0.5f;
    if (std::fabs(current - target) > 0.001f) {
        // Coarse to fine: each stage scans around the best parameter index of the last.
        struct Stage {
            int step;
            int halfRange; // 0: the whole range 0..10000
        };
        // At most 11 + 3 x 19 = 68 trials instead of 10001. A best index of 3000 is followed by
        // 2100..3900 in hundreds, so each window stops one fine step short of the neighbours
        // already tried.
        constexpr Stage stages[] = {{1000, 0}, {100, 900}, {10, 90}, {1, 9}};
        float bestDistance = 1.0f;
        int bestK = 1000;
        for (const Stage &stage : stages) {
            const int first = stage.halfRange ? std::max(0, bestK - stage.halfRange) : 0;
            const int last = stage.halfRange ? std::min(10000, bestK + stage.halfRange) : 10000;
            for (int k = first; k <= last; k += stage.step) {
                const float u = std::clamp(float(k) / 10000.0f, 0.0f, 1.0f);
                const float d =
                    std::fabs(gainLuminance(copy.width, copy.height, copy.pixels.get(), MP_ExposureGain(u)) - target);
                // A tie keeps the candidate found first. The best distance carries over between
                // stages, so a finer stage moves the result only when it comes closer.
                if (d < bestDistance) {
                    bestDistance = d;
                    bestU = u;
                    bestK = k;
                }
            }
        }
    }
    if (bestU != 0.5f) {
        const float gain = MP_ExposureGain(bestU);
        applyGain(w, h, full, full, gain);
        applyGain(wp, hp, preview, preview, gain);
    }
    return MP_SUCCESS;
}
