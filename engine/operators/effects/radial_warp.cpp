#include "operators/effects/radial_warp.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kWarpLengthRow = 0, kWarpGlowRow = 1, kWarpCentreRow = 2, kWarpLayerRow = 4, kWarpGeometryRow = 5;
// Progress after every pass of the eightfold schedule.
constexpr int kWarpProgressInterval = 1;
// The longest reach of a streak in tenths of the diagonal: L = p x 500 + 1.
constexpr float kWarpMaxLength = 500.0f;

// One coordinate of the centre: `extent` x p, held to the picture's pixels. At or beyond
// the far edge it is the last column or row; before the first one it is 0, so that every
// point of a path lies between two points of the picture; no number is the middle.
float warpCentre(float p, int extent)
{
    const float e = float(extent);
    if (!std::isfinite(p))
        return e * 0.5f;
    const float c = e * p;
    if (!(c < e))
        return e - 1.0f;
    return std::max(c, 0.0f);
}

// The walk of one pixel towards the centre: its point, its step fraction, the steps
// left to take and the channel sums so far.
struct WarpWalk {
    float sx, sy, a;
    int steps, count;
    // Sums of at most 5011 samples of 65535: well inside 32 bits.
    int sum[3];
};

constexpr int kWarpLanes = 4;
// The columns a tile walks row by row (two vector groups of sixteen).
constexpr int kWarpGroup = 32;

struct WarpRun {
    const uint16_t *image;
    int width, lastX, lastY;
    float cx, cy;
    float perDistance; // F / D: samples per pixel of distance
    float a0;          // F x 0.0003
    float glow;
    const float *mask;
    float lumr, lumg, lumb;

    // Fills w in place: a walk built elsewhere and copied whole would be read as one wide
    // load of its narrow field stores, which waits for them to reach the cache.
    void start(WarpWalk &w, int x, int y, const uint16_t *px) const
    {
        const float dx = cx - float(x), dy = cy - float(y);
        const int n = int(perDistance * std::sqrt(dx * dx + dy * dy));
        w.count = std::max(n, 1);
        w.steps = n > 1 ? w.count - 1 : 0;
        w.a = a0 / float(w.count);
        w.sx = float(x);
        w.sy = float(y);
        w.sum[0] = px[0];
        w.sum[1] = px[1];
        w.sum[2] = px[2];
    }

    void step(WarpWalk &w) const
    {
        w.sx += (cx - w.sx) * w.a;
        w.sy += (cy - w.sy) * w.a;
        // The point stays between the pixel and the centre; the bound only guards against
        // a rounding step past a centre just short of the far edge.
        const uint16_t *q =
            image + (size_t(std::min(int(w.sy), lastY)) * size_t(width) + size_t(std::min(int(w.sx), lastX))) * 3;
        w.sum[0] += q[0];
        w.sum[1] += q[1];
        w.sum[2] += q[2];
    }

    // The effect colour (0..1) of a pixel from its finished walk, px its samples.
    MP_Color colour(const WarpWalk &w, const uint16_t *px) const
    {
        const float divisor = float(65535 * w.count);
        const float s[3] = {float(px[0]) * MP_INV_65535, float(px[1]) * MP_INV_65535, float(px[2]) * MP_INV_65535};
        const float weight = mask[MP_ToneIndex(lumr * s[0] + lumg * s[1] + lumb * s[2])];
        float e[3];
        for (int c = 0; c < 3; ++c) {
            const float m = float(w.sum[c]) / divisor;
            const float q = std::min((m * m + s[c] * s[c]) * 0.707f, 1.0f);
            e[c] = (1.0f - weight) * s[c] + weight * (glow * q + (1.0f - glow) * m);
        }
        return MP_Color{e[0], e[1], e[2]};
    }

    // The walks of pixels xs[0 .. count - 1] of row y (row: its first pixel), into walks.
    // Each walk is a chain of dependent single-precision steps: four of them side by side
    // keep the processor busy while each step waits for the one before. Neighbours take
    // nearly as many steps, so the shortest count is walked together and the rest lane by
    // lane.
    void walkPlain(int y, const uint16_t *row, const int *xs, int count, WarpWalk *walks) const
    {
        int i = 0;
        for (; i + kWarpLanes <= count; i += kWarpLanes) {
            WarpWalk *w = walks + i;
            int together = std::numeric_limits<int>::max();
            for (int l = 0; l < kWarpLanes; ++l) {
                start(w[l], xs[i + l], y, row + size_t(xs[i + l]) * 3);
                together = std::min(together, w[l].steps);
            }
            for (int k = 0; k < together; ++k)
                for (int l = 0; l < kWarpLanes; ++l)
                    step(w[l]);
            for (int l = 0; l < kWarpLanes; ++l)
                for (int k = together; k < w[l].steps; ++k)
                    step(w[l]);
        }
        for (; i < count; ++i) {
            start(walks[i], xs[i], y, row + size_t(xs[i]) * 3);
            for (int k = 0; k < walks[i].steps; ++k)
                step(walks[i]);
        }
    }

#if defined(__x86_64__) && defined(__GNUC__)
    // Sixteen walks side by side in vector lanes, each lane doing a plain step's
    // single-precision operations in their order.
    struct WideLanes {
        __m512 px, py, fraction;
        __m512i steps;
        // Per 64-bit lane, lanes 0..7 and 8..15: `even` sums channels 0 and 2 alone, in
        // its two halves; `all` sums the whole samples, channel 1 from bit 16 up with the
        // next pixel's first channel above it. At most 5010 samples of 65535 fit 32 bits
        // (29 bits), so channel 1 is bits 16..47 of all - even and no field carries into
        // the next.
        __m512i evenLow, allLow, evenHigh, allHigh;
    };

    struct WideConstants {
        __m512 centreX, centreY;
        __m512i lastColumn, lastRow, rowLength, lastSamples, lastAt, evenFields;
        const long long *samples;
    };

    // Starts the walks of pixels xs[0 .. count - 1] (at most 16) of row y; the lanes past
    // `count` take no step. Sets the fewest and the most steps a lane takes.
    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] void wideStart(WideLanes &v, int y, const uint16_t *row,
                                                                              const int *xs, int count, WarpWalk *walks,
                                                                              int &shortest, int &longest) const
    {
        alignas(64) float sx[16], sy[16], a[16];
        alignas(64) int steps[16];
        shortest = std::numeric_limits<int>::max();
        longest = 0;
        WarpWalk idle;
        for (int l = 0; l < 16; ++l) {
            // The lanes past `count` walk the last pixel's path but take no step.
            WarpWalk &w = l < count ? walks[l] : idle;
            start(w, xs[std::min(l, count - 1)], y, row + size_t(xs[std::min(l, count - 1)]) * 3);
            sx[l] = w.sx;
            sy[l] = w.sy;
            a[l] = w.a;
            steps[l] = l < count ? w.steps : 0;
            shortest = std::min(shortest, steps[l]);
            longest = std::max(longest, steps[l]);
        }
        v.px = _mm512_load_ps(sx);
        v.py = _mm512_load_ps(sy);
        v.fraction = _mm512_load_ps(a);
        v.steps = _mm512_load_si512(steps);
        v.evenLow = v.allLow = v.evenHigh = v.allHigh = _mm512_setzero_si512();
    }

    // Step k of every lane; with Tail, a lane past its own step count moves on but adds
    // nothing. A pixel's three samples come with one gather of 64 bits (its three channels
    // and the next pixel's first): the loads bound the walk. The last pixel of the picture
    // has no next one, so where a walk can reach it (Guarded) its lanes take its samples
    // from a register instead of reading past the end.
    template <bool Guarded, bool Tail>
    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] static inline void
    wideStep(const WideConstants &c, WideLanes &v, __m512i k)
    {
        // The masked forms with every lane set: the plain ones start from a register
        // this compiler takes for unset.
        const __mmask16 all = 0xffff;
        const __mmask8 all8 = 0xff;
        v.px = _mm512_add_ps(v.px, _mm512_mul_ps(_mm512_sub_ps(c.centreX, v.px), v.fraction));
        v.py = _mm512_add_ps(v.py, _mm512_mul_ps(_mm512_sub_ps(c.centreY, v.py), v.fraction));
        const __mmask16 live = Tail ? _mm512_cmpgt_epi32_mask(v.steps, k) : all;
        const __m512i column = _mm512_maskz_min_epi32(all, _mm512_maskz_cvttps_epi32(all, v.px), c.lastColumn);
        const __m512i line = _mm512_maskz_min_epi32(all, _mm512_maskz_cvttps_epi32(all, v.py), c.lastRow);
        const __m512i pixel = _mm512_add_epi32(_mm512_mullo_epi32(line, c.rowLength), column);
        // Sample index 3 p, read as 2-byte units.
        const __m512i at = _mm512_add_epi32(_mm512_add_epi32(pixel, pixel), pixel);
        const __m256i atLow = _mm512_maskz_extracti64x4_epi64(all8, at, 0);
        const __m256i atHigh = _mm512_maskz_extracti64x4_epi64(all8, at, 1);
        __m512i first, second;
        if constexpr (Guarded) {
            const __mmask16 inside = _mm512_cmpneq_epi32_mask(at, c.lastAt);
            first = _mm512_mask_i32gather_epi64(c.lastSamples, __mmask8(inside), atLow, c.samples, 2);
            second = _mm512_mask_i32gather_epi64(c.lastSamples, __mmask8(inside >> 8), atHigh, c.samples, 2);
        } else {
            first = _mm512_mask_i32gather_epi64(c.lastSamples, all8, atLow, c.samples, 2);
            second = _mm512_mask_i32gather_epi64(c.lastSamples, all8, atHigh, c.samples, 2);
        }
        const __mmask8 liveLow = __mmask8(live), liveHigh = __mmask8(live >> 8);
        v.evenLow = _mm512_mask_add_epi64(v.evenLow, liveLow, v.evenLow, _mm512_and_si512(first, c.evenFields));
        v.allLow = _mm512_mask_add_epi64(v.allLow, liveLow, v.allLow, first);
        v.evenHigh = _mm512_mask_add_epi64(v.evenHigh, liveHigh, v.evenHigh, _mm512_and_si512(second, c.evenFields));
        v.allHigh = _mm512_mask_add_epi64(v.allHigh, liveHigh, v.allHigh, second);
    }

    // Every lane walks the first `shortest` steps; the rest only the lanes with steps left.
    template <bool Guarded>
    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] static void
    wideWalk(const WideConstants &c, WideLanes &v, int shortest, int longest)
    {
        __m512i k = _mm512_set1_epi32(shortest);
        for (int s = 0; s < shortest; ++s)
            wideStep<Guarded, false>(c, v, k);
        const __m512i one = _mm512_set1_epi32(1);
        for (int s = shortest; s < longest; ++s) {
            wideStep<Guarded, true>(c, v, k);
            k = _mm512_add_epi32(k, one);
        }
    }

    // The walks of pixels xs[0 .. count - 1] of row y, sixteen at a time: lanes whose walk
    // is shorter than the longest of their group add nothing for the steps past their own,
    // which costs less than walking the rest of each lane alone. Returns the walks done
    // (all of them).
    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] int walkWide(int y, const uint16_t *row, const int *xs,
                                                                            int count, WarpWalk *walks) const
    {
        const int lastPixel = lastY * width + lastX;
        const uint16_t *last = image + size_t(lastPixel) * 3;
        const WideConstants c{
            _mm512_set1_ps(cx),
            _mm512_set1_ps(cy),
            _mm512_set1_epi32(lastX),
            _mm512_set1_epi32(lastY),
            _mm512_set1_epi32(width),
            _mm512_set1_epi64(int64_t(uint64_t(last[0]) | uint64_t(last[1]) << 16 | uint64_t(last[2]) << 32)),
            _mm512_set1_epi32(lastPixel * 3),
            _mm512_set1_epi64(0x0000ffff0000ffffll),
            reinterpret_cast<const long long *>(image),
        };
        // A walk moves from its pixel towards the centre and passes it by at most a
        // rounding, so it reaches the last row only from that row or with the centre
        // within a pixel of it; the same for the last column.
        const bool rowMayBeLast = y == lastY || cy + 1.0f >= float(lastY);
        const bool centreNearLastColumn = cx + 1.0f >= float(lastX);
        for (int i = 0; i < count; i += 16) {
            const int lanes = std::min(16, count - i);
            WideLanes v;
            int shortest, longest;
            wideStart(v, y, row, xs + i, lanes, walks + i, shortest, longest);
            if (rowMayBeLast && (centreNearLastColumn || xs[i + lanes - 1] == lastX))
                wideWalk<true>(c, v, shortest, longest);
            else
                wideWalk<false>(c, v, shortest, longest);
            alignas(64) unsigned long long even[16], all[16];
            _mm512_store_si512(even, v.evenLow);
            _mm512_store_si512(even + 8, v.evenHigh);
            _mm512_store_si512(all, v.allLow);
            _mm512_store_si512(all + 8, v.allHigh);
            for (int l = 0; l < lanes; ++l) {
                walks[i + l].sum[0] += int(even[l] & 0xffffffffu);
                walks[i + l].sum[1] += int(((all[l] - even[l]) >> 16) & 0xffffffffu);
                walks[i + l].sum[2] += int(even[l] >> 32);
            }
        }
        return count;
    }

    [[gnu::target("avx2")]] int walkAvx2(int y, const uint16_t *row, const int *xs, int count, WarpWalk *walks) const
    {
        const __m256 centreX = _mm256_set1_ps(cx), centreY = _mm256_set1_ps(cy);
        const __m256i lastColumn = _mm256_set1_epi32(lastX), lastRow = _mm256_set1_epi32(lastY);
        const __m256i rowLength = _mm256_set1_epi32(width), low = _mm256_set1_epi32(0xffff);
        const int *samples = reinterpret_cast<const int *>(image);
        int i = 0;
        for (; i + 8 <= count; i += 8) {
            WarpWalk *w = walks + i;
            alignas(32) float sx[8], sy[8], a[8];
            int together = std::numeric_limits<int>::max();
            for (int l = 0; l < 8; ++l) {
                start(w[l], xs[i + l], y, row + size_t(xs[i + l]) * 3);
                together = std::min(together, w[l].steps);
                sx[l] = w[l].sx;
                sy[l] = w[l].sy;
                a[l] = w[l].a;
            }
            __m256 px = _mm256_load_ps(sx), py = _mm256_load_ps(sy);
            const __m256 fraction = _mm256_load_ps(a);
            __m256i sum0 = _mm256_setzero_si256(), sum1 = sum0, sum2 = sum0;
            for (int k = 0; k < together; ++k) {
                px = _mm256_add_ps(px, _mm256_mul_ps(_mm256_sub_ps(centreX, px), fraction));
                py = _mm256_add_ps(py, _mm256_mul_ps(_mm256_sub_ps(centreY, py), fraction));
                const __m256i column = _mm256_min_epi32(_mm256_cvttps_epi32(px), lastColumn);
                const __m256i line = _mm256_min_epi32(_mm256_cvttps_epi32(py), lastRow);
                const __m256i pixel = _mm256_add_epi32(_mm256_mullo_epi32(line, rowLength), column);
                const __m256i at = _mm256_add_epi32(_mm256_add_epi32(pixel, pixel), pixel);
                const __m256i first = _mm256_i32gather_epi32(samples, at, 2);
                const __m256i second = _mm256_i32gather_epi32(samples, _mm256_add_epi32(at, _mm256_set1_epi32(1)), 2);
                sum0 = _mm256_add_epi32(sum0, _mm256_and_si256(first, low));
                sum1 = _mm256_add_epi32(sum1, _mm256_srli_epi32(first, 16));
                sum2 = _mm256_add_epi32(sum2, _mm256_srli_epi32(second, 16));
            }
            alignas(32) int sums[3][8];
            _mm256_store_ps(sx, px);
            _mm256_store_ps(sy, py);
            _mm256_store_si256(reinterpret_cast<__m256i *>(sums[0]), sum0);
            _mm256_store_si256(reinterpret_cast<__m256i *>(sums[1]), sum1);
            _mm256_store_si256(reinterpret_cast<__m256i *>(sums[2]), sum2);
            for (int l = 0; l < 8; ++l) {
                w[l].sx = sx[l];
                w[l].sy = sy[l];
                for (int c = 0; c < 3; ++c)
                    w[l].sum[c] += sums[c][l];
                for (int k = together; k < w[l].steps; ++k)
                    step(w[l]);
            }
        }
        return i;
    }
#endif

    // The effect colours of pixels xs[0 .. count - 1] of row y (row: its first pixel).
    void effects(int y, const uint16_t *row, const int *xs, int count, MP_Color *out) const
    {
        WarpWalk walks[kWarpGroup];
        int done = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        if (mp_simd::avx512())
            done = walkWide(y, row, xs, count, walks);
        else if (mp_simd::level() == mp_simd::Level::Avx2)
            done = walkAvx2(y, row, xs, count, walks);
#endif
        walkPlain(y, row, xs + done, count - done, walks + done);
        for (int i = 0; i < count; ++i)
            out[i] = colour(walks[i], row + size_t(xs[i]) * 3);
    }
};

} // namespace

int32_t MP_calcPixelWarp(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer work = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    MP_EffectTable mask;
    if (!work || !mask.allocate())
        return MP_OUTOFMEMORY;
    uint16_t *built = work.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kWarpLayerRow, kWarpGeometryRow);

    // The mask curve of row 3, complete before the first pass reads it.
    MP_MT_RunEffectTable(MP_calcSplineTableTask, mask.data(), 0.0f, MP_ToneTableSlices(), params);
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    const float length = MP_Clamp01(params->p[kWarpLengthRow][0]) * kWarpMaxLength + 1.0f;
    const int reach = std::max(int(length * 10.0f), 1);
    const float diagonal = std::sqrt(float(height) * float(height) + float(width) * float(width));
    const WarpRun run{source,
                      width,
                      width - 1,
                      height - 1,
                      warpCentre(params->p[kWarpCentreRow][0], width),
                      warpCentre(params->p[kWarpCentreRow][1], height),
                      float(reach) / diagonal,
                      float(reach) * 0.0003f,
                      MP_Clamp01(params->p[kWarpGlowRow][0]),
                      mask.data(),
                      params->lumr,
                      params->lumg,
                      params->lumb};

    // Tiles of columns walked row by row (see mp_frame::runTilePasses): the walks of one
    // row's group read much of what the same group of the row before has just read.
    if (frame.mixNeeded()) {
        // Only pixels inside a geometry set walk; the others keep their source colour.
        const bool geometry = params->geometry_needed != 0;
        mp_frame::runEffectMixTiles(
            frame, built,
            [&run, geometry](MP_MixChunk &chunk, int x0, int y, int count, size_t rowStart) {
                const uint16_t *row = run.image + rowStart;
                int xs[kWarpGroup];
                MP_Color effect[kWarpGroup];
                int walking = 0;
                for (int i = 0; i < count; ++i) {
                    const uint16_t *px = row + size_t(x0 + i) * 3;
                    for (int c = 0; c < 3; ++c)
                        chunk.original[c][i] = chunk.processed[c][i] = float(px[c]) * MP_INV_65535;
                    if (!geometry || chunk.geometry[i] > 0.0f)
                        xs[walking++] = x0 + i;
                }
                run.effects(y, row, xs, walking, effect);
                for (int j = 0; j < walking; ++j) {
                    const int i = xs[j] - x0;
                    chunk.processed[0][i] = effect[j].r;
                    chunk.processed[1][i] = effect[j].g;
                    chunk.processed[2][i] = effect[j].b;
                }
            },
            kWarpGroup, kWarpProgressInterval);
    } else {
        mp_frame::runTilePasses(width, height, kWarpGroup, kWarpProgressInterval,
                                [&run, built, width](int firstColumn, int endColumn, int firstRow, int endRow) {
                                    int xs[kWarpGroup];
                                    MP_Color effect[kWarpGroup];
                                    for (int x0 = firstColumn; x0 < endColumn; x0 += kWarpGroup) {
                                        const int count = std::min(kWarpGroup, endColumn - x0);
                                        for (int i = 0; i < count; ++i)
                                            xs[i] = x0 + i;
                                        for (int y = firstRow; y < endRow; ++y) {
                                            const size_t rowStart = size_t(y) * size_t(width) * 3;
                                            run.effects(y, run.image + rowStart, xs, count, effect);
                                            uint16_t *out = built + rowStart + size_t(x0) * 3;
                                            for (int i = 0; i < count; ++i, out += 3) {
                                                out[0] = MP_StoreUnit(effect[i].r);
                                                out[1] = MP_StoreUnit(effect[i].g);
                                                out[2] = MP_StoreUnit(effect[i].b);
                                            }
                                        }
                                    }
                                });
    }
    frame.reportDone();
    return MP_CopyBuiltResult(destination, built, pixels);
}
