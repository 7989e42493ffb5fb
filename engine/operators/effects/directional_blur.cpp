#include "operators/effects/directional_blur.h"

#include "core/blend_modes.h"
#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/simd_dispatch.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/sine_table.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kDirGlowRow = 0, kDirLineRow = 1, kDirMaskRow = 2, kDirLayerRow = 3, kDirGeometryRow = 4;
// The most samples a segment takes at full size.
constexpr float kDirMaxSamples = 500.0f;
// A line from a preset that reaches this far (in pixels) is held there, so that every
// sample position stays an int.
constexpr float kDirFarthest = 16777216.0f;
constexpr int kDirChunk = MP_MixChunk::kSize;

// A line coordinate in pixels: no number reads as 0, and a far one is held to kDirFarthest.
inline float dirPixels(float extent, float fraction)
{
    const float v = extent * fraction;
    return std::isfinite(v) ? std::clamp(v, -kDirFarthest, kDirFarthest) : 0.0f;
}

// The sampled segment of a drawn line: a quarter of the line, centred on the pixel.
struct DirSegment {
    float eighthX = 0.0f, eighthY = 0.0f; // the first sample lies this far before the pixel
    float stepX = 0.0f, stepY = 0.0f;     // from one sample to the next
    int count = 1;
    // Each sample's share, step / n on the 0..1 scale: when n is no multiple of the step
    // the shares add up to a little more than 1 (the final clamp takes it off).
    float weight = MP_INV_65535;
    // Columns from the pixel that the samples may reach, widened by the rounding of the
    // repeated additions: pixels farther than these from both sides need no edge rule.
    float reachBefore = 0.0f, reachAfter = 0.0f;

    DirSegment(int width, int height, const MP_Params *params)
    {
        const float *line = params->p[kDirLineRow];
        const float dx = dirPixels(float(width), line[2]) - dirPixels(float(width), line[0]);
        const float dy = dirPixels(float(height), line[3]) - dirPixels(float(height), line[1]);
        const float quarterX = 0.25f * dx, quarterY = 0.25f * dy;
        const int len = int(std::sqrt(quarterX * quarterX + quarterY * quarterY));
        const int step = std::max(1, int(std::pow(float(std::max(len - 1000, 0)), 0.125f)));
        // A record's scale outside 0..1 (or no number) is held to it: the sample count
        // stays bounded.
        const int maxlen = int(MP_Clamp01(params->previewscalingfactor) * kDirMaxSamples);
        const int n = std::max(1, std::min(len, maxlen));
        count = (n + step - 1) / step;
        stepX = quarterX * float(step) / float(n);
        stepY = quarterY * float(step) / float(n);
        weight = float(step) / float(n) / 65535.0f;
        eighthX = 0.125f * dx;
        eighthY = 0.125f * dy;
        // Every addition rounds by at most half a unit of the largest position's last
        // place; with the truncation's own column that bounds the drift.
        const double largest = double(width) + 2.0 * std::fabs(double(eighthX)) + 2.0;
        const double drift = double(count + 1) * largest * (1.0 / 8388608.0) + 1.0;
        const double last = double(count - 1) * double(stepX);
        reachBefore = float(double(eighthX) - std::min(0.0, last) + drift);
        reachAfter = float(-double(eighthX) + std::max(0.0, last) + drift);
    }
};

// What the band tasks of a directional run read.
struct DirRun {
    const uint16_t *source = nullptr;
    int width = 0, height = 0;
    bool wrap = false; // panorama: columns continue on the other side
    DirSegment segment;
    // Columns [interiorFirst, interiorEnd) reach no edge with any sample.
    int interiorFirst = 0, interiorEnd = 0;

    DirRun(const uint16_t *image, int w, int h, const MP_Params *params)
        : source(image), width(w), height(h), wrap(MP_UI_GetPanoramaMode() != 0), segment(w, h, params)
    {
        interiorFirst = int(std::clamp(std::ceil(double(segment.reachBefore)), 0.0, double(width)));
        interiorEnd = int(std::clamp(std::floor(double(width - 1) - double(segment.reachAfter)) + 1.0,
                                     double(interiorFirst), double(width)));
    }

    // The value offsets of the rows the samples of row y read (held to the picture in
    // every mode); count entries.
    void rowStarts(int y, size_t *starts) const
    {
        float py = float(y) - segment.eighthY;
        for (int j = 0; j < segment.count; ++j) {
            const int row = std::clamp(int(py), 0, height - 1);
            starts[j] = size_t(row) * size_t(width) * 3;
            py += segment.stepY;
        }
    }

    // The sums of pixel x, whose samples may leave the picture's columns.
    void edgeSums(int x, const size_t *starts, int32_t &red, int32_t &green, int32_t &blue) const
    {
        float px = float(x) - segment.eighthX;
        red = green = blue = 0;
        for (int j = 0; j < segment.count; ++j) {
            int column = int(px);
            if (wrap) {
                if (column < 0)
                    column += width;
                else if (column >= width)
                    column -= width;
            }
            // Wrapped once, a segment longer than the picture is wide may still lie beyond
            // it: held to the edge.
            column = std::clamp(column, 0, width - 1);
            const uint16_t *p = source + starts[j] + size_t(column) * 3;
            red += p[0];
            green += p[1];
            blue += p[2];
            px += segment.stepX;
        }
    }

    // The sums of `lanes` interior pixels from x on, each with the very additions of
    // edgeSums.
    void interiorSums(int x, int lanes, const size_t *starts, int32_t *red, int32_t *green, int32_t *blue) const;
};

#if defined(__x86_64__) && defined(__GNUC__)
// Eight interior pixels at a time with AVX2. Where the eight columns of a sample are
// neighbours (nearly always: they differ by the rounding of the positions only), the
// sample's 24 values are one run in memory and are added as they lie, interleaved, to
// sums that are sorted into channels once at the end. Otherwise the channels of the eight
// pixels are gathered from (R | G << 16) and (G | B << 16) of each, two reads that stay
// inside the pixel. Returns how many lanes it summed (a multiple of eight).
[[gnu::target("avx2")]] int dirInteriorSumsAvx2(const DirRun &run, int x, int lanes, const size_t *starts, int32_t *red,
                                                int32_t *green, int32_t *blue)
{
    const DirSegment &s = run.segment;
    const __m256 step = _mm256_set1_ps(s.stepX);
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int done = 0;
    for (; done + 8 <= lanes; done += 8) {
        const float first = float(x + done);
        __m256 px = _mm256_sub_ps(_mm256_setr_ps(first, first + 1.0f, first + 2.0f, first + 3.0f, first + 4.0f,
                                                 first + 5.0f, first + 6.0f, first + 7.0f),
                                  _mm256_set1_ps(s.eighthX));
        __m256i run0 = _mm256_setzero_si256(), run1 = _mm256_setzero_si256(), run2 = _mm256_setzero_si256();
        __m256i sumR = _mm256_setzero_si256(), sumG = _mm256_setzero_si256(), sumB = _mm256_setzero_si256();
        for (int j = 0; j < s.count; ++j) {
            const __m256i column = _mm256_cvttps_epi32(px);
            px = _mm256_add_ps(px, step);
            const uint16_t *row = run.source + starts[j];
            const int left = _mm256_cvtsi256_si32(column);
            const __m256i neighbours = _mm256_add_epi32(_mm256_set1_epi32(left), iota);
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(column, neighbours)) == -1) {
                const uint16_t *p = row + size_t(left) * 3;
                run0 = _mm256_add_epi32(run0,
                                        _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))));
                run1 = _mm256_add_epi32(
                    run1, _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8))));
                run2 = _mm256_add_epi32(
                    run2, _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16))));
                continue;
            }
            const __m256i offset = _mm256_add_epi32(column, _mm256_add_epi32(column, column));
            const __m256i rg = _mm256_i32gather_epi32(reinterpret_cast<const int *>(row), offset, 2);
            const __m256i gb = _mm256_i32gather_epi32(reinterpret_cast<const int *>(row + 1), offset, 2);
            sumR = _mm256_add_epi32(sumR, _mm256_and_si256(rg, low));
            sumG = _mm256_add_epi32(sumG, _mm256_srli_epi32(rg, 16));
            sumB = _mm256_add_epi32(sumB, _mm256_srli_epi32(gb, 16));
        }
        alignas(32) int32_t interleaved[24];
        _mm256_store_si256(reinterpret_cast<__m256i *>(interleaved), run0);
        _mm256_store_si256(reinterpret_cast<__m256i *>(interleaved + 8), run1);
        _mm256_store_si256(reinterpret_cast<__m256i *>(interleaved + 16), run2);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(red + done), sumR);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(green + done), sumG);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(blue + done), sumB);
        for (int i = 0; i < 8; ++i) {
            red[done + i] += interleaved[3 * i];
            green[done + i] += interleaved[3 * i + 1];
            blue[done + i] += interleaved[3 * i + 2];
        }
    }
    return done;
}
#endif

void DirRun::interiorSums(int x, int lanes, const size_t *starts, int32_t *red, int32_t *green, int32_t *blue) const
{
    int done = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (mp_simd::level() == mp_simd::Level::Avx2)
        done = dirInteriorSumsAvx2(*this, x, lanes, starts, red, green, blue);
#endif
    for (int i = done; i < lanes; ++i) {
        float px = float(x + i) - segment.eighthX;
        int32_t r = 0, g = 0, b = 0;
        for (int j = 0; j < segment.count; ++j) {
            const uint16_t *p = source + starts[j] + size_t(int(px)) * 3;
            r += p[0];
            g += p[1];
            b += p[2];
            px += segment.stepX;
        }
        red[i] = r;
        green[i] = g;
        blue[i] = b;
    }
}

// The segment means (0..1 units) of pixels x0 .. x0 + count - 1 of row y, count at most
// kDirChunk.
void dirChunkMeans(const DirRun &run, int y, int x0, int count, float (&mean)[3][kDirChunk])
{
    // At most 500 samples while the scale is at most 1.
    size_t starts[int(kDirMaxSamples)];
    run.rowStarts(y, starts);
    alignas(64) int32_t red[kDirChunk], green[kDirChunk], blue[kDirChunk];
    const int end = x0 + count;
    const int innerFirst = std::clamp(run.interiorFirst, x0, end);
    const int innerEnd = std::clamp(run.interiorEnd, innerFirst, end);
    for (int x = x0; x < innerFirst; ++x)
        run.edgeSums(x, starts, red[x - x0], green[x - x0], blue[x - x0]);
    if (innerEnd > innerFirst)
        run.interiorSums(innerFirst, innerEnd - innerFirst, starts, red + (innerFirst - x0), green + (innerFirst - x0),
                         blue + (innerFirst - x0));
    for (int x = innerEnd; x < end; ++x)
        run.edgeSums(x, starts, red[x - x0], green[x - x0], blue[x - x0]);
    const float w = run.segment.weight;
    for (int i = 0; i < count; ++i) {
        mean[0][i] = float(red[i]) * w;
        mean[1][i] = float(green[i]) * w;
        mean[2][i] = float(blue[i]) * w;
    }
}

// The brightened blur mixed into the source by the masking curve.
struct DirGlowMask {
    float glow;
    float lumr, lumg, lumb;
    const float *mask; // 65536 entries over the source's luminance

    // e from source colours c and blurs a (0..1 units) of count pixels.
    void apply(const float (&c)[3][kDirChunk], const float (&a)[3][kDirChunk], float (&e)[3][kDirChunk],
               int count) const
    {
        const MP_Table16<float> &maskOf = MP_AsTable16(mask);
        const float keep = 1.0f - glow;
        for (int i = 0; i < count; ++i) {
            const float lum = lumr * c[0][i] + lumg * c[1][i] + lumb * c[2][i];
            const float s = maskOf[MP_ToneIndex(lum)];
            for (int ch = 0; ch < 3; ++ch) {
                const float source = c[ch][i], blur = a[ch][i];
                const float bright = MP_MinF(1.0f, (source * source + blur * blur) * 0.707f);
                const float glowing = keep * blur + glow * bright;
                e[ch][i] = (1.0f - s) * source + s * glowing;
            }
        }
    }
};

// The masking curve of row 2 into a table of the run's own, in `slices` table slices.
std::unique_ptr<float[]> dirMaskTable(const MP_Params *params, int slices)
{
    std::unique_ptr<float[]> mask(new (std::nothrow) float[MP_CURVE_TABLE_SIZE]);
    if (mask)
        MP_MT_CurveRowToLUT(params->p[kDirMaskRow], mask.get(), slices);
    return mask;
}

DirGlowMask dirGlowMaskOf(const MP_Params *params, const float *mask)
{
    // A glow from a preset outside the slider's range is held to it.
    return {MP_Clamp01(params->p[kDirGlowRow][0]), params->lumr, params->lumg, params->lumb, mask};
}

// The row blurs: the box mean of 2r + 1 pixels along the rows (or the columns) as the
// blur, r an eighth of the line's extent that way.
int32_t dirRowBlur(bool horizontal, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                   MP_Params *params)
{
    const float *line = params->p[kDirLineRow];
    const float extent = horizontal ? float(width) * line[2] - float(width) * line[0]
                                    : float(height) * line[3] - float(height) * line[1];
    const float eighth = std::fabs(extent) * 0.125f;
    // The box step cuts the radius to the picture; no number means no blur.
    const int radius = eighth >= 0.0f ? int(std::min(eighth, 1073741824.0f)) : 0;
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const MP_WorkBuffer blurred = MP_GetWorkBuffer<uint16_t>(std::max<size_t>(pixels, 1) * 3);
    if (!blurred)
        return MP_OUTOFMEMORY;
    MP_OperatorFrame frame(width, height, source, destination, params, kDirLayerRow, kDirGeometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const std::unique_ptr<float[]> mask = dirMaskTable(params, MP_UI_GetThreadCount());
    if (!mask)
        return MP_OUTOFMEMORY;

    const uint16_t *blur = source;
    if (radius > 0) {
        const int result = horizontal ? MP_MT_BlurRGB16Horizontal(radius, width, height, source, blurred.as<uint16_t>())
                                      : MP_MT_BlurRGB16Vertical(radius, width, height, source, blurred.as<uint16_t>());
        // A column stripe whose running sums could not be had is unwritten: the run
        // fails before it has touched the destination.
        if (result != MP_SUCCESS)
            return result;
        blur = blurred.as<uint16_t>();
    }

    const DirGlowMask glowMask = dirGlowMaskOf(params, mask.get());
    const auto blurOf = [blur, width](int x0, int y, int count, float(&a)[3][kDirChunk]) {
        const uint16_t *px = blur + (size_t(y) * size_t(width) + size_t(x0)) * 3;
        for (int i = 0; i < count; ++i)
            for (int ch = 0; ch < 3; ++ch)
                a[ch][i] = float(px[3 * i + ch]) * MP_INV_65535;
    };
    if (frame.mixNeeded()) {
        frame.runMixedBlocks(
            [&](int x0, int y, const float(&in)[3][kDirChunk], float(&out)[3][kDirChunk], int count) {
                alignas(64) float a[3][kDirChunk];
                blurOf(x0, y, count, a);
                glowMask.apply(in, a, out, count);
            },
            1);
    } else {
        frame.runSampleBlocks(
            [&](int x0, int y, const float(&in)[3][kDirChunk], float(&out)[3][kDirChunk], int count) {
                alignas(64) float c[3][kDirChunk], a[3][kDirChunk];
                for (int ch = 0; ch < 3; ++ch)
                    for (int i = 0; i < count; ++i)
                        c[ch][i] = in[ch][i] * MP_INV_65535;
                blurOf(x0, y, count, a);
                glowMask.apply(c, a, out, count);
            },
            MP_StoreUnit, 1);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

constexpr int kDirSharpenStrengthRow = 0;
constexpr int kRadialLengthRow = 0, kRadialAngleRow = 1, kRadialLayerRow = 2, kRadialGeometryRow = 3;
// The most samples of an arc at full size.
constexpr float kRadialMaxSamples = 200.0f;
// Fixed-point angle units per radian: 65535 x 256 to a turn, so that bits 8 to 23 of an
// angle index the sine table.
constexpr float kRadialUnitsPerRadian = 2670136.0f;

// The arcs of one radial run.
struct RadialRun {
    // Sine and cosine of every table angle side by side (the sine table's entries k and
    // k + 16384), so that a sample reads one place of the table.
    const float *sineCosine = nullptr;
    const size_t *rowStarts = nullptr; // value offset of every row
    const uint16_t *source = nullptr;
    int width = 0, height = 0, samples = 0;
    uint32_t turnStep = 0; // angle units from one sample to the next
    float cx = 0.0f, cy = 0.0f, innerRadius = 0.0f;
    // How far the samples of a circle of radius r lie from its first one at most: r times
    // this plus 3 pixels. The chord is at most the arc, widened for the table's quantised
    // angles and its period of 65535 entries over 65536 places.
    float reachPerRadius = 0.0f;

    void setTurn(uint32_t step)
    {
        turnStep = step;
        const double arc =
            double(std::max(samples - 1, 0)) * std::fabs(double(int32_t(step))) / double(kRadialUnitsPerRadian);
        reachPerRadius = float(arc * 1.05 + 1e-3);
    }

    // The mean of pixel (x, y)'s arc into mean (0..1 units), or its source colour c when
    // no sample lies in the picture. Kept out of line: compiled for the baseline, its
    // table look-ups stay plain loads (gathers are slower here).
    [[gnu::noinline]] void meanOf(int x, int y, const float (&c)[3], float (&mean)[3]) const
    {
        const float dx = float(x) - cx, dy = float(y) - cy;
        const float r = std::sqrt(dx * dx + dy * dy);
        uint32_t angle = uint32_t(int((std::atan2(dy, dx) - 1.5707964f) * kRadialUnitsPerRadian));
        int32_t red = 0, green = 0, blue = 0, counted = 0;
        // Inside the inner circle every sample lies in the picture, and so it does for a
        // pixel farther from every edge than its samples reach.
        const float edge = float(std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y)));
        if (r < innerRadius || r * reachPerRadius + 3.0f <= edge) {
            for (int j = 0; j < samples; ++j, angle += turnStep) {
                const float *sc = sineCosine + 2 * (int(angle >> 8) & 0xFFFF);
                const int column = int(cx - r * sc[0]);
                const int row = int(r * sc[1] + cy);
                const uint16_t *p = source + rowStarts[row] + size_t(column) * 3;
                red += p[0];
                green += p[1];
                blue += p[2];
            }
            counted = samples;
        } else {
            for (int j = 0; j < samples; ++j, angle += turnStep) {
                const float *sc = sineCosine + 2 * (int(angle >> 8) & 0xFFFF);
                const float fx = cx - r * sc[0];
                const float fy = r * sc[1] + cy;
                // Tested as floats first: a position far outside is no int.
                if (!(fx > -1.0f && fx < float(width) && fy > -1.0f && fy < float(height)))
                    continue;
                const uint16_t *p = source + rowStarts[int(fy)] + size_t(int(fx)) * 3;
                red += p[0];
                green += p[1];
                blue += p[2];
                ++counted;
            }
        }
        if (counted == 0) {
            mean[0] = c[0], mean[1] = c[1], mean[2] = c[2];
            return;
        }
        const float n = float(counted);
        mean[0] = float(red) / n * MP_INV_65535;
        mean[1] = float(green) / n * MP_INV_65535;
        mean[2] = float(blue) / n * MP_INV_65535;
    }
};

} // namespace

int32_t MP_calcPixelDirBlur(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                            MP_Params *params)
{
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(std::max<size_t>(pixels, 1) * 3);
    if (!result)
        return MP_OUTOFMEMORY;
    uint16_t *built = result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kDirLayerRow, kDirGeometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const std::unique_ptr<float[]> mask = dirMaskTable(params, MP_ToneTableSlices());
    if (!mask)
        return MP_OUTOFMEMORY;

    const DirRun run(source, width, height, params);
    const DirGlowMask glowMask = dirGlowMaskOf(params, mask.get());
    if (frame.mixNeeded()) {
        frame.runMixedBlocks(
            [&](int x0, int y, const float(&in)[3][kDirChunk], float(&out)[3][kDirChunk], int count) {
                alignas(64) float a[3][kDirChunk];
                dirChunkMeans(run, y, x0, count, a);
                glowMask.apply(in, a, out, count);
            },
            1);
    } else {
        frame.runSampleBlocks(
            [&](int x0, int y, const float(&in)[3][kDirChunk], float(&out)[3][kDirChunk], int count) {
                alignas(64) float c[3][kDirChunk], a[3][kDirChunk];
                for (int ch = 0; ch < 3; ++ch)
                    for (int i = 0; i < count; ++i)
                        c[ch][i] = in[ch][i] * MP_INV_65535;
                dirChunkMeans(run, y, x0, count, a);
                glowMask.apply(c, a, out, count);
            },
            MP_StoreUnit, 1);
    }
    return MP_CopyBuiltResult(destination, built, pixels);
}

int32_t MP_calcPixelHorBlur(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                            MP_Params *params)
{
    return dirRowBlur(true, width, height, source, destination, params);
}

int32_t MP_calcPixelVerBlur(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                            MP_Params *params)
{
    return dirRowBlur(false, width, height, source, destination, params);
}

int32_t MP_calcPixelDirSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(std::max<size_t>(pixels, 1) * 3);
    std::unique_ptr<float[]> mask(new (std::nothrow) float[MP_CURVE_TABLE_SIZE]);
    std::unique_ptr<float[]> power(new (std::nothrow) float[MP_CURVE_TABLE_SIZE]);
    if (!result || !mask || !power)
        return MP_OUTOFMEMORY;
    uint16_t *built = result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kDirLayerRow, kDirGeometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    // How far a channel moves away from the mean: d^0.65 at distance d.
    float *powerTable = power.get(), *maskTable = mask.get();
    const float *curve = params->p[kDirMaskRow];
    MP_RunTableSlices(MP_UI_GetThreadCount(), [=](int first, int end) {
        for (int i = first; i < end; ++i)
            powerTable[i] = std::pow(float(i) * (1.0f / 65535.0f), 0.65f);
        MP_cubicSplineToLUT(first, end, maskTable, curve[0], curve[2], curve[4], curve[6], curve[8], curve[10],
                            curve[1], curve[3], curve[5], curve[7], curve[9], curve[11]);
    });

    const DirRun run(source, width, height, params);
    // A strength from a preset outside the slider's range is held to it.
    const float k = MP_Clamp01(params->p[kDirSharpenStrengthRow][0]);
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    const MP_Table16<float> &maskOf = MP_AsTable16(maskTable);
    const MP_Table16<float> &powerOf = MP_AsTable16(powerTable);
    // One worker, always through the mix: without mode, opacity or shapes it only clamps.
    frame.runMixedBlocks(
        [&](int x0, int y, const float(&in)[3][kDirChunk], float(&out)[3][kDirChunk], int count) {
            alignas(64) float a[3][kDirChunk];
            dirChunkMeans(run, y, x0, count, a);
            for (int i = 0; i < count; ++i) {
                const float s = maskOf[MP_ToneIndex(lumr * in[0][i] + lumg * in[1][i] + lumb * in[2][i])];
                for (int ch = 0; ch < 3; ++ch) {
                    const float c = in[ch][i], mean = a[ch][i];
                    // A mean a little above 1 (the weights of a thinned segment add up to
                    // more than 1) would index past the table: its last entry stands in.
                    const float t = powerOf[std::min(int(std::fabs(mean - c) * 65535.0f), 65535)];
                    const float sharpened = c <= mean ? c - t : c + t;
                    const float m = (1.0f - k) * c + k * sharpened;
                    out[ch][i] = s * m + (1.0f - s) * c;
                }
            }
        },
        1);
    return MP_CopyBuiltResult(destination, built, pixels);
}

int32_t MP_calcPixelRadialBlur(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(std::max<size_t>(pixels, 1) * 3);
    std::unique_ptr<float[]> sineCosine(new (std::nothrow) float[2 * MP_CURVE_LUT_SIZE]);
    std::unique_ptr<size_t[]> rowStarts(new (std::nothrow) size_t[size_t(std::max(height, 1))]);
    if (!result || !sineCosine || !rowStarts)
        return MP_OUTOFMEMORY;
    uint16_t *built = result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kRadialLayerRow, kRadialGeometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const int slices = MP_ToneTableSlices();
    TaskFuncParams sineTask{};
    MP_MT_RunTableSlices(&MP_FillSineTableTask, &sineTask, slices);
    const float *sine = MP_CalcCurveLUT();
    float *pairs = sineCosine.get();
    MP_RunTableSlices(slices, [=](int first, int end) {
        for (int k = first; k < end; ++k) {
            pairs[2 * k] = sine[k];
            pairs[2 * k + 1] = sine[(k + 16384) & 0xFFFF];
        }
    });
    for (int y = 0; y < height; ++y)
        rowStarts[size_t(y)] = size_t(y) * size_t(width) * 3;

    RadialRun run;
    run.sineCosine = pairs;
    run.rowStarts = rowStarts.get();
    run.source = source;
    run.width = width;
    run.height = height;
    // Preset values and scales outside their ranges are held to them: at most 200 samples,
    // and a step that stays an int.
    const float scale = MP_Clamp01(params->previewscalingfactor);
    run.samples = int(MP_Clamp01(params->p[kRadialLengthRow][0]) * kRadialMaxSamples * scale);
    const float turn = ((1.0f - MP_Clamp01(params->p[kRadialAngleRow][0])) - 0.5f) * 2.0f * 3.1415927f;
    if (run.samples > 0)
        run.setTurn(uint32_t(int((1.0f / scale) * 0.002f * turn * kRadialUnitsPerRadian)));
    run.cx = float(width) * 0.5f;
    run.cy = float(height) * 0.5f;
    run.innerRadius = float(std::min(width - 10, height - 10)) * 0.5f;

    const auto block = [&run](int x0, int y, const float(&c)[3][kDirChunk], float(&out)[3][kDirChunk], int count) {
        for (int i = 0; i < count; ++i) {
            const float colour[3] = {c[0][i], c[1][i], c[2][i]};
            float mean[3];
            run.meanOf(x0 + i, y, colour, mean);
            out[0][i] = mean[0], out[1][i] = mean[1], out[2][i] = mean[2];
        }
    };
    if (frame.mixNeeded()) {
        frame.runMixedBlocks(block, 1);
    } else {
        frame.runSampleBlocks(
            [&](int x0, int y, const float(&in)[3][kDirChunk], float(&out)[3][kDirChunk], int count) {
                alignas(64) float c[3][kDirChunk];
                for (int ch = 0; ch < 3; ++ch)
                    for (int i = 0; i < count; ++i)
                        c[ch][i] = in[ch][i] * MP_INV_65535;
                block(x0, y, c, out, count);
            },
            MP_StoreUnit, 1);
    }
    return MP_CopyBuiltResult(destination, built, pixels);
}
