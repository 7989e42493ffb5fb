/*
 * Reduces banding, colour noise or luminance noise by comparing each pixel with the neighbours on
 * a stepped grid around it. One routine serves the three kinds: it derives reach and step, fills a
 * luminance plane and lookup tables, and then walks each pixel's neighbourhood to gather sums.
 * Those sums give a smoothed value, which strength, local detail and a luminance mask blend with
 * the original. The pixel formulas exist twice, in floats for runs that need mixing and in 16-bit
 * units for the rest, so a change to one usually belongs in the other too. Plane, tables and
 * weights are complete before the first pixel and only read afterwards.
 */
#include "operators/detail/noise_reduction.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/simd_dispatch.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/channel_planes.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

// Rows of params->p. The first three are read here, while the layer and geometry rows are only
// handed on to the operator frame.
constexpr int kNoiseRadiusRow = 0;
constexpr int kNoiseStrengthRow = 1;
constexpr int kNoiseMaskRow = 2;
constexpr int kNoiseLayerRow = 3;
constexpr int kNoiseGeometryRow = 4;
constexpr int kNoiseTableSize = MP_TONE_TABLE_SIZE;

// Banding moves the colour toward a weighted mean of the neighbours, Colour takes the neighbours'
// mean colour but keeps the pixel's own luminance, and Flatten scales the three channels by one
// gain toward the plain mean luminance.
enum class NoiseKind { Banding, Colour, Flatten };

struct NoiseReach {
    int reach;
    int step;
};

// The reach of the radius row at `maximum` pixels, lowered to a multiple of the step;
// never beyond the 500 rows the kernel shape describes.
NoiseReach noiseReachOf(NoiseKind kind, const MP_Params *params)
{
    const float radius = params->p[kNoiseRadiusRow][0];
    if (kind == NoiseKind::Colour) {
        int reach =
            std::clamp(int(radius * 50.0f / 3.0f * params->previewscalingfactor * params->unit_kernel_multiplier), 0,
                       MP_MAX_KERNEL_HEIGHT);
        // Colour uses a fixed grid of every 4th pixel. At a scale of 1 a slider of 1 gives 16.67,
        // cut to 16, and 0.5 gives 8. A slider of 0.2 gives 3, which drops to 0 here and falls
        // back to reach 1 with step 1.
        reach -= reach % 4;
        return reach < 1 ? NoiseReach{1, 1} : NoiseReach{reach, 4};
    }
    const float maximum = kind == NoiseKind::Banding ? 500.0f : 50.0f;
    int reach = std::clamp(int(radius * maximum * params->previewscalingfactor * params->unit_kernel_multiplier), 0,
                           MP_MAX_KERNEL_HEIGHT);
    const MP_SteppedReach stepped = MP_StepReach(reach, params);
    return {stepped.reach, stepped.step};
}

// The tables of one run.
struct NoiseTables {
    // Weight of the effect by the pixel's luminance, from the curve of the mask row: 0 leaves the
    // pixel as it was, 1 applies the full effect. Each kind fills this table, but of the others
    // only those it reads; the rest stay uninitialised.
    alignas(64) float mask[kNoiseTableSize];
    // Banding and flatten: the detail measure's power curve.
    alignas(64) float detail[kNoiseTableSize];
    // Banding: the weight of a luminance difference.
    alignas(64) float difference[kNoiseTableSize];
    // Colour: entry 65536 + d, the weight of a signed luminance difference d.
    alignas(64) float signedDifference[2 * kNoiseTableSize];
};

// The walk over a pixel's neighbourhood: rows -r..r and in row ky the columns -h..h
// (h from the kernel rows, at most `columnLimit`), both on the step's grid from their
// first value. Without panorama mode the walk starts at the first grid offset inside the
// image and stops at its edge; in panorama mode the rows start at the image's top edge
// (off the grid) and the columns wrap.
struct NoiseWalk {
    const int16_t *halfWidths; // centred: entry ky
    int width, height, reach, step, columnLimit;
    bool panorama;

    int firstOnGrid(int pos, int r) const
    {
        // Skips whole steps, so that a walk cut by the edge keeps the grid of an uncut one.
        // Position 3 with r = 10 and step 4 lies 7 short: 7 rounds up to 8, and the walk starts at
        // -2, which is column 1.
        const int outside = r - pos;
        return outside > 0 ? -r + (outside + step - 1) / step * step : -r;
    }

    // sample(ky, kx, index of the neighbour's pixel).
    template <class SampleFn> void visit(int x, int y, SampleFn &&sample) const
    {
        const int firstRow = panorama ? (y - reach < 0 ? -y : -reach) : firstOnGrid(y, reach);
        const int lastRow = std::min(reach, height - 1 - y);
        for (int ky = firstRow; ky <= lastRow; ky += step) {
            // The limit keeps the columns inside the radial weight table, which reaches no further
            // than the walk's reach. A kernel row may be wider than that.
            const int h = std::clamp(int(halfWidths[ky]), 0, columnLimit);
            const size_t rowStart = size_t(y + ky) * size_t(width);
            if (panorama) {
                for (int kx = -h; kx <= h; kx += step) {
                    // The remainder of a negative column is negative in C++, so the width is added
                    // once: column -3 of 100 becomes 97. If a row is wider than the picture, some
                    // pixels are sampled more than once.
                    int column = (x + kx) % width;
                    column += column < 0 ? width : 0;
                    sample(ky, kx, rowStart + size_t(column));
                }
            } else {
                // A row may yield no sample at all: in a picture one pixel wide, h = 5 with step 4
                // starts at offset 3, already past the last column. Callers must therefore cope
                // with empty sums.
                const int last = std::min(h, width - 1 - x);
                for (int kx = firstOnGrid(x, h); kx <= last; kx += step)
                    sample(ky, kx, rowStart + size_t(x + kx));
            }
        }
    }
};

// The spatial weights of a run: exp(-(dx^2 + dy^2) / (2 r^2)) through the engine's
// exponential table, for offsets -r..r.
struct NoiseRadialWeights {
    std::vector<float> weights;
    int reach = 0;
    // Valid for offsets within -reach..reach only, as nothing is checked here. The walk's column
    // limit and row range have to keep to that.
    float at(int ky, int kx) const { return weights[size_t(ky + reach) * size_t(2 * reach + 1) + size_t(kx + reach)]; }
};

// Holds (2 reach + 1)^2 floats, about 4 MB at reach 500. A failed allocation is turned into false,
// so that the caller can give up before writing the destination.
bool buildRadialWeights(NoiseRadialWeights &radial, int reach)
{
    const size_t side = size_t(2 * reach + 1);
    try {
        radial.weights.resize(side * side);
    } catch (const std::bad_alloc &) {
        return false;
    }
    radial.reach = reach;
    // With reach 16 this is about 128 per squared pixel, so a neighbour 16 pixels away reads entry
    // 32767, about exp(-0.5).
    const float scale = 65535.0f / float(reach * 2 * reach);
    float *weights = radial.weights.data();
    MP_RunBandPass(int(side), std::min(16, MP_UI_GetThreadCount()), [&](int first, int end) {
        for (int row = first; row < end; ++row) {
            const int ky = row - reach;
            for (int kx = -reach; kx <= reach; ++kx)
                weights[size_t(row) * side + size_t(kx + reach)] = MP_ExpTableAt(float(kx * kx + ky * ky) * scale);
        }
    });
    return true;
}

void buildLuminancePlane(const uint16_t *source, uint16_t *plane, int width, int height, MP_Params *params)
{
    // One band per thread, as the work per row is even.
    MP_FillLuminancePlane(width, height, source, plane, params, MP_UI_GetThreadCount());
}

void buildNoiseTables(NoiseKind kind, NoiseTables &tables, const MP_Params *params, float strength)
{
    const float *row = params->p[kNoiseMaskRow];
    const int slices = kind == NoiseKind::Flatten ? MP_UI_GetThreadCount() : std::min(16, MP_UI_GetThreadCount());
    // The exponent sets how readily detail protects a pixel. For banding at a quarter of the
    // scale, strength 0 gives 0.25^0.05 = 0.93, nearly all original, while strength 1 gives
    // 0.25^1.5 = 0.125, mostly the mean.
    const float exponent = kind == NoiseKind::Banding ? strength * 1.45f + 0.05f : strength * 1.49f + 0.01f;
    MP_RunTableSlices(slices, [&](int first, int end) {
        MP_cubicSplineToLUT(first, end, tables.mask, row[0], row[2], row[4], row[6], row[8], row[10], row[1], row[3],
                            row[5], row[7], row[9], row[11]);
        for (int i = first; i < end; ++i) {
            const float level = float(i) * MP_INV_65535;
            if (kind == NoiseKind::Colour) {
                // Falls from 1000 for equal luminance to about 1 for the full range, and the added
                // 0.001 keeps the division finite at 0. Both signs are stored so that the pixel
                // loop needs no absolute value. Slices stay apart, since each i owns its two
                // entries; entry 0 of the table is never filled or read.
                const float w = 1.0f / (level + 0.001f);
                tables.signedDifference[kNoiseTableSize + i] = w;
                tables.signedDifference[kNoiseTableSize - i] = w;
                continue;
            }
            // A weight of about 100 at no difference, halved at 655 levels and close to 1 at
            // 65535, so similar neighbours dominate the mean.
            if (kind == NoiseKind::Banding)
                tables.difference[i] = 1.0f / (level + 0.010000001f);
            tables.detail[i] = std::pow(level, exponent);
        }
    });
}

// A table index of a float luminance in 0..1: trunc(x 65535), kept inside the table for
// weights that add up to more than 1.
inline int noiseLevelIndex(float luminance)
{
    return std::clamp(int(luminance * 65535.0f), 0, 65535);
}

// Running totals over one walk. Divided by weight, difference becomes the weighted mean luminance
// difference in 16-bit levels, and channel the weighted mean colour.
struct BandingSums {
    float weight = 0.0f, difference = 0.0f, channel[3] = {0.0f, 0.0f, 0.0f};
};

// The widest column reach of any row of a walk.
int noiseWidestRow(const NoiseWalk &walk)
{
    int widest = 0;
    // Looks at rows the step would skip too. That can only make the result too wide, which costs
    // some vector pixels but never lets a lane leave the picture.
    for (int ky = -walk.reach; ky <= walk.reach; ++ky)
        widest = std::max(widest, std::clamp(int(walk.halfWidths[ky]), 0, walk.columnLimit));
    return widest;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen 32-bit values fill one 512-bit register.
constexpr int kBandingLanes = 16;

// The banding sums of the sixteen pixels x .. x + 15 of row y, whose walks (outside
// panorama mode) stay inside the picture's columns: every lane visits the same offsets in
// the same order as the plain walk, so each lane's sums are that walk's, sample for
// sample. planes: the source's channels each in a plane of its own.
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline __m512i
bandingSamples(const uint16_t *at)
{
    // Reads 16 consecutive values from any alignment and widens them to 32 bits, so that
    // differences can be negative. The caller must make sure that all 16 lie inside the plane.
    return _mm512_maskz_cvtepu16_epi32(__mmask16(0xffff), _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)));
}

[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] void
bandingSumsWide(const NoiseWalk &walk, const NoiseRadialWeights &radial, const float *difference,
                const uint16_t *plane, const uint16_t *const (&planes)[3], int x, int y, BandingSums *sums)
{
    const size_t width = size_t(walk.width);
    // The masked forms with every lane set: the plain ones start from a register this
    // compiler takes for unset.
    const __mmask16 all = 0xffff;
    const __m512i centre = bandingSamples(plane + size_t(y) * width + size_t(x));
    __m512 weight = _mm512_setzero_ps(), spread = weight, red = weight, green = weight, blue = weight;
    // The lanes share row y, so the vertical cut is the same for them all. Columns are not cut
    // here: the caller must choose x so that no lane comes nearer to a side than the widest row.
    const int firstRow = walk.firstOnGrid(y, walk.reach);
    const int lastRow = std::min(walk.reach, walk.height - 1 - y);
    for (int ky = firstRow; ky <= lastRow; ky += walk.step) {
        const int h = std::clamp(int(walk.halfWidths[ky]), 0, walk.columnLimit);
        const size_t rowStart = size_t(y + ky) * width + size_t(x);
        for (int kx = -h; kx <= h; kx += walk.step) {
            const size_t n = rowStart + size_t(ptrdiff_t(kx));
            // The sixteen centres are adjacent, so their neighbours at one offset are adjacent as
            // well and a single load fetches them. The differences still vary by lane, which is
            // why the table lookup below has to be a gather; the radial weight is common to the
            // lanes.
            const __m512i a = _mm512_maskz_abs_epi32(all, _mm512_sub_epi32(centre, bandingSamples(plane + n)));
            const __m512 e = _mm512_mul_ps(_mm512_mask_i32gather_ps(_mm512_setzero_ps(), all, a, difference, 4),
                                           _mm512_set1_ps(radial.at(ky, kx)));
            weight = _mm512_add_ps(weight, e);
            spread = _mm512_add_ps(spread, _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, a), e));
            red = _mm512_add_ps(red, _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, bandingSamples(planes[0] + n)), e));
            green =
                _mm512_add_ps(green, _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, bandingSamples(planes[1] + n)), e));
            blue = _mm512_add_ps(blue, _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(all, bandingSamples(planes[2] + n)), e));
        }
    }
    alignas(64) float lanes[5][kBandingLanes];
    _mm512_store_ps(lanes[0], weight);
    _mm512_store_ps(lanes[1], spread);
    _mm512_store_ps(lanes[2], red);
    _mm512_store_ps(lanes[3], green);
    _mm512_store_ps(lanes[4], blue);
    // Turns five registers of one quantity each into sixteen records of one pixel each.
    for (int l = 0; l < kBandingLanes; ++l)
        sums[l] = {lanes[0][l], lanes[1][l], {lanes[2][l], lanes[3][l], lanes[4][l]}};
}
#endif

int32_t runNoiseReduction(NoiseKind kind, int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                          MP_Params *params)
{
    const NoiseReach reach = noiseReachOf(kind, params);
    const float f = params->p[kNoiseStrengthRow][0];
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const bool flatten = kind == NoiseKind::Flatten;

    // Banding and colour write a result image into the scratch buffer and keep their
    // plane on the heap; flatten writes the destination and keeps its plane in the scratch.
    std::unique_ptr<uint16_t, MP_FreeDeleter> ownPlane;
    uint16_t *plane = nullptr;
    uint16_t *output = destination;
    // Flatten takes its neighbours from the plane and only the pixel itself from the source, so it
    // can write the destination directly. The other two read neighbouring source pixels
    // throughout, and writing into a destination that is also the source would feed them filtered
    // values.
    if (flatten) {
        plane = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 2));
    } else {
        output = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 6));
        // Asks for at least one pixel, because malloc may return null for a size of 0 and null is
        // taken for a failure below.
        ownPlane.reset(static_cast<uint16_t *>(std::malloc(std::max<size_t>(pixels, 1) * 2)));
        plane = ownPlane.get();
    }
    std::unique_ptr<NoiseTables> tables(new (std::nothrow) NoiseTables);
    NoiseRadialWeights radial;
    // Flatten weighs its neighbours equally and needs no radial table, so the test skips building
    // one. The destination is still untouched when this returns.
    if (!plane || !output || !tables || (!flatten && !buildRadialWeights(radial, reach.reach)))
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, output, params, kNoiseLayerRow, kNoiseGeometryRow);
    buildLuminancePlane(source, plane, width, height, params);
    buildNoiseTables(kind, *tables, params, f);

    const NoiseWalk walk{params->lx + MP_MAX_KERNEL_HEIGHT,
                         width,
                         height,
                         reach.reach,
                         reach.step,
                         flatten ? MP_MAX_KERNEL_HEIGHT : reach.reach,
                         MP_UI_GetPanoramaMode() != 0};
    const NoiseTables &t = *tables;
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    const size_t rowLength = size_t(std::max(width, 0));
    const int progress = kind == NoiseKind::Colour ? 4 : 1;

    // Mixed runs compute each pixel as a float colour in 0..1 and return it to the frame, with the
    // unchanged colour standing for no effect.
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) -> MP_Color {
                const MP_Color c0 = MP_ColorFromRGB16(px);
                const size_t centre = size_t(y) * rowLength + size_t(x);
                if (kind == NoiseKind::Banding) {
                    // Taken from the float colour, not from the plane, whose weights are truncated
                    // to 14 bits; the two can differ by a few levels.
                    const int d = noiseLevelIndex(c0.g * lumg + c0.r * lumr + c0.b * lumb);
                    BandingSums sums;
                    walk.visit(x, y, [&](int ky, int kx, size_t n) {
                        const int a = std::abs(d - int(plane[n]));
                        const float e = t.difference[a] * radial.at(ky, kx);
                        sums.weight += e;
                        sums.difference += float(a) * e;
                        for (int ch = 0; ch < 3; ++ch)
                            sums.channel[ch] += float(source[3 * n + size_t(ch)]) * e;
                    });
                    // Written as a negation so that NaN sums also end here, along with walks that
                    // found no neighbour.
                    if (!(sums.weight > 0.0f))
                        return c0;
                    const float v = (1.0f / sums.weight) * MP_INV_65535;
                    // This is the weighted mean difference in levels times 32, capped at the
                    // table's end. From 2048 levels on the lookup gives 1 and the pixel stays as
                    // it was; a mean of 512 levels reads entry 16384, where full strength leaves
                    // only an eighth of the original.
                    const float q = std::min(sums.difference * v * 32.0f * 65535.0f, 65535.0f);
                    const float u = t.detail[int(q)];
                    const float m = t.mask[d];
                    const auto effect = [&](float c, float sum) {
                        return (u * c + sum * v * (1.0f - u)) * m + (1.0f - m) * c;
                    };
                    return {effect(c0.r, sums.channel[0]), effect(c0.g, sums.channel[1]),
                            effect(c0.b, sums.channel[2])};
                }
                if (kind == NoiseKind::Colour) {
                    const int I = plane[centre];
                    // Moves the table's middle to the centre's luminance, so that a neighbour's
                    // luminance indexes it directly. The index into the full table runs from 1 to
                    // 131071 and stays inside it.
                    const float *difference = t.signedDifference + kNoiseTableSize - I;
                    float weight = 0.0f, channel[3] = {0.0f, 0.0f, 0.0f};
                    walk.visit(x, y, [&](int ky, int kx, size_t n) {
                        const float e = difference[plane[n]] * radial.at(ky, kx);
                        weight += e;
                        for (int ch = 0; ch < 3; ++ch)
                            channel[ch] += float(source[3 * n + size_t(ch)]) * e;
                    });
                    if (!(weight > 0.0f))
                        return c0;
                    const float U = MP_INV_65535 / weight;
                    const float m[3] = {channel[0] * U, channel[1] * U, channel[2] * U};
                    // Scales the mean colour to the pixel's own luminance, so that only colour
                    // changes. With luminance 0.5, a mean of 0.25 and full strength the factor is
                    // 0.5 / 0.251 = 1.99. The 0.001 keeps a black neighbourhood from dividing by
                    // zero.
                    const float S = (float(I) * MP_INV_65535) / (m[1] * lumg + m[0] * lumr + m[2] * lumb + 0.001f) * f;
                    const float mask = t.mask[I];
                    const float original[3] = {c0.r, c0.g, c0.b};
                    float out[3];
                    for (int ch = 0; ch < 3; ++ch) {
                        const float denoised = std::min(1.0f, m[ch] * S + (1.0f - f) * original[ch]);
                        out[ch] = mask < 1.0f ? mask * denoised + (1.0f - mask) * original[ch] : denoised;
                    }
                    return {out[0], out[1], out[2]};
                }
                const float F = c0.g * lumg + c0.r * lumr + c0.b * lumb;
                const int K = noiseLevelIndex(F);
                // 64-bit totals, since 101 rows of 1001 white pixels would add up to about 6.6
                // billion.
                int64_t count = 0, spread = 0, sum = 0;
                walk.visit(x, y, [&](int, int, size_t n) {
                    ++count;
                    spread += std::abs(K - int(plane[n]));
                    sum += plane[n];
                });
                if (count == 0)
                    return c0;
                const float w = MP_INV_65535 / float(count);
                // 1048560 is 16 x 65535, so this is the mean absolute difference in levels times
                // 16. It reaches the cap at 4096 levels, where lambda is 1 and the gain leaves the
                // pixel alone.
                const float q = std::min(float(spread) * w * 1048560.0f, 65535.0f);
                const float lambda = t.detail[int(q)];
                const float m = t.mask[K];
                // One gain for the three channels keeps their ratios until one is capped. With F =
                // 0.4, a mean of 0.5, lambda 0.25 and a full mask it is 0.5 / 0.401 x 0.75 + 0.25
                // = 1.19.
                const float g = ((float(sum) * w) / (F + 0.001f) * (1.0f - lambda) + lambda) * m + (1.0f - m);
                return {std::min(1.0f, g * c0.r), std::min(1.0f, g * c0.g), std::min(1.0f, g * c0.b)};
            },
            progress);
    } else {
        // Written in 16-bit units; results are capped at 65535 where float rounding could
        // reach one level beyond.
        const auto store = [](float v) { return uint16_t(int(std::clamp(v, 0.0f, 65535.0f))); };
        // Shared by the plain and the vector walk, so that both finish a pixel in the same way.
        const auto writeBanding = [&](size_t centre, const BandingSums &sums) {
            const uint16_t *px = source + 3 * centre;
            uint16_t *out = output + 3 * centre;
            if (!(sums.weight > 0.0f)) {
                std::copy_n(px, 3, out);
                return;
            }
            const float B = 1.0f / sums.weight;
            const float q = std::min(sums.difference * B * 32.0f, 65535.0f);
            const float u = t.detail[int(q)];
            const float m = t.mask[plane[centre]];
            // The factors of the original and of the mean add up to 1, so an even area keeps its
            // level apart from rounding.
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = store(float(px[ch]) * (1.0f - m + m * u) + sums.channel[ch] * B * (1.0f - u) * m);
        };
        // The banding walks of sixteen neighbours at once in vector lanes where the
        // processor has AVX-512 and the walks stay inside the picture's columns; the
        // lanes read each channel from a plane of its own.
        int wideFrom = width, wideEnd = 0;
        MP_WorkBuffer channelBuffer;
        const uint16_t *planes[3] = {nullptr, nullptr, nullptr};
#if defined(__x86_64__) && defined(__GNUC__)
        if (kind == NoiseKind::Banding && !walk.panorama && mp_simd::avx512()) {
            const int widest = noiseWidestRow(walk);
            // Needs room for at least one block of sixteen between the two margins. If the buffer
            // cannot be had, the run simply goes on with the plain walk.
            if (width - 2 * widest >= kBandingLanes)
                channelBuffer = MP_MT_SplitChannelPlanes(source, width, height);
            if (channelBuffer) {
                // With width 1000 and a widest row of 200 the range is 200..799. The last possible
                // block starts at 784, and its rightmost neighbour is column 799 + 200 = 999.
                wideFrom = widest;
                wideEnd = width - widest;
                for (int ch = 0; ch < 3; ++ch)
                    planes[ch] = channelBuffer.as<uint16_t>() + size_t(ch) * pixels;
            }
        }
#endif
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y)
                    for (int x = 0; x < width; ++x) {
                        const size_t centre = size_t(y) * rowLength + size_t(x);
                        const uint16_t *px = source + 3 * centre;
                        uint16_t *out = output + 3 * centre;
                        const int L = plane[centre];
                        if (kind == NoiseKind::Banding) {
#if defined(__x86_64__) && defined(__GNUC__)
                            if (x >= wideFrom && x + kBandingLanes <= wideEnd) {
                                BandingSums lanes[kBandingLanes];
                                bandingSumsWide(walk, radial, t.difference, plane, planes, x, y, lanes);
                                for (int l = 0; l < kBandingLanes; ++l)
                                    writeBanding(centre + size_t(l), lanes[l]);
                                // The loop's own increment adds the sixteenth pixel. Pixels left
                                // over before wideEnd, too few for a block, go through the plain
                                // walk.
                                x += kBandingLanes - 1;
                                continue;
                            }
#endif
                            BandingSums sums;
                            walk.visit(x, y, [&](int ky, int kx, size_t n) {
                                const int a = std::abs(L - int(plane[n]));
                                const float e = t.difference[a] * radial.at(ky, kx);
                                sums.weight += e;
                                sums.difference += float(a) * e;
                                for (int ch = 0; ch < 3; ++ch)
                                    sums.channel[ch] += float(source[3 * n + size_t(ch)]) * e;
                            });
                            writeBanding(centre, sums);
                        } else if (kind == NoiseKind::Colour) {
                            const float *difference = t.signedDifference + kNoiseTableSize - L;
                            float weight = 0.0f, channel[3] = {0.0f, 0.0f, 0.0f};
                            walk.visit(x, y, [&](int ky, int kx, size_t n) {
                                const float e = difference[plane[n]] * radial.at(ky, kx);
                                weight += e;
                                for (int ch = 0; ch < 3; ++ch)
                                    channel[ch] += float(source[3 * n + size_t(ch)]) * e;
                            });
                            if (!(weight > 0.0f)) {
                                std::copy_n(px, 3, out);
                                continue;
                            }
                            const float m[3] = {channel[0] / weight, channel[1] / weight, channel[2] / weight};
                            const float mean = m[0] * lumr + m[2] * lumb + m[1] * lumg + 0.001f;
                            const float mask = t.mask[L];
                            // Joins the luminance ratio, the strength and the mask in one factor
                            // for the mean colour. The original keeps the share 1 - f x mask, so
                            // strength 0 or mask 0 returns it unchanged.
                            const float k = float(L) / mean * f * mask;
                            for (int ch = 0; ch < 3; ++ch)
                                out[ch] = store(
                                    std::min(65535.0f, float(px[ch]) * (1.0f - mask + (1.0f - f) * mask) + m[ch] * k));
                        } else {
                            int64_t count = 0, spread = 0, sum = 0;
                            walk.visit(x, y, [&](int, int, size_t n) {
                                ++count;
                                spread += std::abs(L - int(plane[n]));
                                sum += plane[n];
                            });
                            if (count == 0) {
                                std::copy_n(px, 3, out);
                                continue;
                            }
                            // Brought to 0..1 to match the scaled mean below; the gain itself has
                            // no unit and applies directly to 16-bit channels.
                            const float F = float(L) * MP_INV_65535;
                            const float w = MP_INV_65535 / float(count);
                            const float q = std::min(float(spread) * w * 1048560.0f, 65535.0f);
                            const float lambda = t.detail[int(q)];
                            const float m = t.mask[L];
                            const float g =
                                ((float(sum) * w) / (F + 0.001f) * (1.0f - lambda) + lambda) * m + (1.0f - m);
                            for (int ch = 0; ch < 3; ++ch)
                                out[ch] = store(std::min(65535.0f, float(px[ch]) * g));
                        }
                    }
            },
            progress);
    }
    // Copied only after the last row, when no walk needs the source any more. Flatten has already
    // written its result in place.
    if (!flatten)
        std::memcpy(destination, output, pixels * 3 * sizeof(uint16_t));
    return MP_SUCCESS;
}

} // namespace

// Ignores both bytes-per-pixel arguments: source and destination are taken as three interleaved
// 16-bit channels without row padding. The same holds for the two entry points below.
int32_t MP_calcPixelDeNoiseBanding(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    return runNoiseReduction(NoiseKind::Banding, width, height, source, destination, params);
}

// Uses the strength row as a direct blend factor between original and result, where the other two
// kinds turn it into the exponent of the detail curve.
int32_t MP_calcPixelDeNoiseColor(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    return runNoiseReduction(NoiseKind::Colour, width, height, source, destination, params);
}

// Reads its plane from the shared scratch buffer, so nothing else may use that buffer until the
// run is over.
int32_t MP_calcPixelDeNoiseFlatten(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    return runNoiseReduction(NoiseKind::Flatten, width, height, source, destination, params);
}
