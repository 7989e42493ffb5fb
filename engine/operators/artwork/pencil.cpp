#include "operators/artwork/pencil.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/simd_dispatch.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kPencilLineRow = 0, kPencilHardnessRow = 1, kPencilMaskRow = 2, kPencilLayerRow = 3,
              kPencilGeometryRow = 4;
// The kernel rows lx cover offsets -500..500; their half-widths may pass the reach by one.
constexpr int kPencilMaxReach = 500;
constexpr int kPencilMaxHalfWidth = 501;
// The difference table covers d = -65535 .. 65535.
constexpr int kPencilDifferenceSize = 2 * 65535 + 1;
// Pixels whose discs are summed side by side.
constexpr int kPencilLanes = 16;

// The run's three tables, in one block: the difference table Td (entry d at
// difference[d]), the stroke table Ts and the mask curve, 65536 entries each.
struct PencilTables {
    MP_WorkBuffer block;
    float *difference = nullptr;
    float *stroke = nullptr;
    float *share = nullptr;

    bool allocate()
    {
        block = MP_GetWorkBuffer<float>(size_t(kPencilDifferenceSize) + 2 * size_t(MP_TONE_TABLE_SIZE));
        if (!block)
            return false;
        float *base = block.as<float>();
        difference = base + 65535;
        stroke = base + kPencilDifferenceSize;
        share = stroke + MP_TONE_TABLE_SIZE;
        return true;
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
// The sums of sixteen pixels side by side over the columns -half .. half of one row:
// `levels` the row's luminances from the first pixel on, `centre` the pixels' own ones,
// `differences` the table Td from d = -65535 on. Each lane adds in the order of the
// scalar loop, so the sums are the same bits; two groups of eight take turns, so that one
// group's gather runs while the other adds. The table is read with gathers, which the
// compiler does not use by itself.
[[gnu::target("avx2")]] void pencilSumsAvx2(const float *differences, const uint16_t *levels, const int *centre,
                                            int half, float *sums)
{
    const __m256i offset = _mm256_set1_epi32(65535);
    const __m256i ownLow = _mm256_sub_epi32(offset, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(centre)));
    const __m256i ownHigh = _mm256_sub_epi32(offset, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(centre + 8)));
    __m256 sumsLow = _mm256_loadu_ps(sums);
    __m256 sumsHigh = _mm256_loadu_ps(sums + 8);
    for (int kx = -half; kx <= half; ++kx) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(levels + kx));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(levels + kx + 8));
        const __m256i indexLow = _mm256_add_epi32(_mm256_cvtepu16_epi32(low), ownLow);
        const __m256i indexHigh = _mm256_add_epi32(_mm256_cvtepu16_epi32(high), ownHigh);
        sumsLow = _mm256_add_ps(sumsLow, _mm256_i32gather_ps(differences, indexLow, 4));
        sumsHigh = _mm256_add_ps(sumsHigh, _mm256_i32gather_ps(differences, indexHigh, 4));
    }
    _mm256_storeu_ps(sums, sumsLow);
    _mm256_storeu_ps(sums + 8, sumsHigh);
}
#endif

struct PencilWalk {
    const uint16_t *luminance;
    const int16_t *halfWidths; // lx + 500
    const float *difference;
    const float *stroke;
    int width, height, reach;
    bool panorama;
    bool avx2; // the sums with gathers

    // The stroke values f of the `count` (up to kPencilLanes) pixels from x0 of row y,
    // whose luminances are centre[i]. Each pixel's disc is summed row by row, column by
    // column.
    void strokes(int x0, int y, int count, const int *centre, float *f) const
    {
        float sums[kPencilLanes] = {};
        int samples[kPencilLanes] = {};
        const int firstRow = std::max(-reach, -y);
        const int lastRow = y + reach >= height - 1 ? height - 1 - y : reach;
        for (int ky = firstRow; ky <= lastRow; ++ky) {
            const int half = std::clamp(int(halfWidths[ky]), 0, kPencilMaxHalfWidth);
            const uint16_t *row = luminance + size_t(y + ky) * size_t(width);
            if (!panorama && count == kPencilLanes && x0 - half >= 0 && x0 + kPencilLanes - 1 + half <= width - 1) {
                // Every disc of the group lies inside the row: the same offsets for all.
#if defined(__x86_64__) && defined(__GNUC__)
                if (avx2) {
                    pencilSumsAvx2(difference - 65535, row + x0, centre, half, sums);
                } else
#endif
                {
                    for (int kx = -half; kx <= half; ++kx) {
                        const uint16_t *at = row + x0 + kx;
                        for (int i = 0; i < kPencilLanes; ++i)
                            sums[i] += difference[int(at[i]) - centre[i]];
                    }
                }
                for (int i = 0; i < kPencilLanes; ++i)
                    samples[i] += 2 * half + 1;
                continue;
            }
            for (int i = 0; i < count; ++i) {
                const int x = x0 + i;
                const float *centred = difference - centre[i]; // centred[g] = Td[g - c]
                if (panorama) {
                    // A true remainder: a half-width wider than the picture wraps more
                    // than once.
                    int column = (x - half) % width;
                    if (column < 0)
                        column += width;
                    for (int kx = -half; kx <= half; ++kx) {
                        sums[i] += centred[row[column]];
                        if (++column == width)
                            column = 0;
                    }
                    samples[i] += 2 * half + 1;
                    continue;
                }
                const int first = std::max(-half, -x);
                const int last = x + half >= width - 1 ? width - 1 - x : half;
                for (int kx = first; kx <= last; ++kx)
                    sums[i] += centred[row[x + kx]];
                samples[i] += last - first + 1;
            }
        }
        for (int i = 0; i < count; ++i) {
            // Every disc holds the pixel itself: samples >= 1.
            const float a = (sums[i] / float(samples[i]) - 0.4f) * 1.66666f;
            // a stays below 1 as Td does; the bound holds whatever the record.
            f[i] = a >= 0.0f ? stroke[std::min(int(a * 65535.0f), 65535)] : 0.0f;
        }
    }
};

enum class PencilKind { Grey, Colour };

int32_t pencilRun(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t sourceBytesPerPixel,
                  int32_t destinationBytesPerPixel, MP_Params *params, PencilKind kind)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer plane = MP_GetWorkBuffer<uint16_t>(pixels);
    PencilTables tables;
    if (!plane || !tables.allocate())
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kPencilLayerRow, kPencilGeometryRow);
    uint16_t *luminance = plane.as<uint16_t>();
    MP_FillLuminancePlane(width, height, source, luminance, params, MP_BandsPerThread * MP_UI_GetThreadCount());

    // A reduced preview keeps a disc of at least 2; no record reaches past the kernel rows.
    const float wanted = params->previewscalingfactor * 25.0f * params->unit_kernel_multiplier;
    const int reach = wanted >= 2.0f ? int(std::min(wanted, float(kPencilMaxReach))) : 2;

    const float differenceExponent = 1.0f - (0.16f * MP_Clamp01(params->p[kPencilLineRow][0]) + 0.74f) + 0.001f;
    const float strokeExponent = (1.0f - MP_Clamp01(params->p[kPencilHardnessRow][0])) * 0.5f + 0.4f;
    const float *curve = params->p[kPencilMaskRow];
    MP_RunTableSlices(MP_UI_GetThreadCount(), [&tables, curve, differenceExponent, strokeExponent](int first, int end) {
        float *difference = tables.difference;
        for (int i = first; i < end; ++i) {
            const float value = std::pow(float(i) * MP_CURVE_K, differenceExponent);
            difference[i] = value;
            difference[-i] = value;
            tables.stroke[i] = std::pow(float(i) * MP_CURVE_K, strokeExponent);
        }
        MP_cubicSplineToLUT(first, end, tables.share, curve[0], curve[2], curve[4], curve[6], curve[8], curve[10],
                            curve[1], curve[3], curve[5], curve[7], curve[9], curve[11]);
    });

    const PencilWalk walk{luminance,
                          params->lx + MP_MAX_KERNEL_HEIGHT,
                          tables.difference,
                          tables.stroke,
                          width,
                          height,
                          reach,
                          MP_UI_GetPanoramaMode() != 0,
                          mp_simd::level() == mp_simd::Level::Avx2};
    const float *share = tables.share;
    constexpr int kPencilProgressInterval = 1;
    if (frame.mixNeeded()) {
        // No work for a group of pixels outside every geometry set: they keep their colour.
        const bool geometry = params->geometry_needed != 0;
        mp_frame::runEffectMixChunks(
            frame, destination,
            [&](MP_MixChunk &chunk, int x0, int y, int count, size_t rowStart) {
                for (int i = 0; i < count; ++i) {
                    const MP_Color s = MP_ColorFromRGB16(source + rowStart + size_t(x0 + i) * 3);
                    chunk.original[0][i] = chunk.processed[0][i] = s.r;
                    chunk.original[1][i] = chunk.processed[1][i] = s.g;
                    chunk.original[2][i] = chunk.processed[2][i] = s.b;
                }
                const uint16_t *levels = luminance + size_t(y) * size_t(width) + size_t(x0);
                int centre[kPencilLanes];
                float f[kPencilLanes];
                for (int g0 = 0; g0 < count; g0 += kPencilLanes) {
                    const int lanes = std::min(kPencilLanes, count - g0);
                    bool wanted = !geometry;
                    for (int i = 0; i < lanes && !wanted; ++i)
                        wanted = chunk.geometry[g0 + i] > 0.0f;
                    if (!wanted)
                        continue;
                    for (int i = 0; i < lanes; ++i)
                        centre[i] = levels[g0 + i];
                    walk.strokes(x0 + g0, y, lanes, centre, f);
                    for (int i = 0; i < lanes; ++i) {
                        const float e = share[centre[i]];
                        const float stroke = f[i];
                        for (int c = 0; c < 3; ++c) {
                            const float s = chunk.original[c][g0 + i];
                            chunk.processed[c][g0 + i] = kind == PencilKind::Grey
                                                             ? (1.0f - stroke) * e + (1.0f - e) * s
                                                             : (s * stroke + (1.0f - stroke)) * e + (1.0f - e) * s;
                        }
                    }
                }
            },
            kPencilProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&walk, luminance, share, source, destination, width, kind](int firstRow, int endRow) {
                int centre[kPencilLanes];
                float f[kPencilLanes];
                for (int y = firstRow; y < endRow; ++y) {
                    const size_t rowStart = size_t(y) * size_t(width);
                    for (int x0 = 0; x0 < width; x0 += kPencilLanes) {
                        const int count = std::min(kPencilLanes, width - x0);
                        for (int i = 0; i < count; ++i)
                            centre[i] = luminance[rowStart + size_t(x0 + i)];
                        walk.strokes(x0, y, count, centre, f);
                        const uint16_t *in = source + (rowStart + size_t(x0)) * 3;
                        uint16_t *out = destination + (rowStart + size_t(x0)) * 3;
                        for (int i = 0; i < count; ++i, in += 3, out += 3) {
                            const float e = share[centre[i]];
                            if (kind == PencilKind::Grey) {
                                const float line = (1.0f - f[i]) * 65535.0f * e;
                                for (int c = 0; c < 3; ++c)
                                    out[c] = uint16_t(std::clamp(int(float(in[c]) * (1.0f - e) + line), 0, 65535));
                            } else {
                                const MP_Color s = MP_ColorFromRGB16(in);
                                const float stroke = f[i];
                                out[0] = MP_StoreUnit((s.r * stroke + (1.0f - stroke)) * e + (1.0f - e) * s.r);
                                out[1] = MP_StoreUnit((s.g * stroke + (1.0f - stroke)) * e + (1.0f - e) * s.g);
                                out[2] = MP_StoreUnit((s.b * stroke + (1.0f - stroke)) * e + (1.0f - e) * s.b);
                            }
                        }
                    }
                }
            },
            kPencilProgressInterval);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelPencilPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return pencilRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                     PencilKind::Grey);
}

int32_t MP_calcPixelColorPencilPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return pencilRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                     PencilKind::Colour);
}
