/*
 * Replaces a pixel by the mean of a disc of samples around it, unless the pixel's brightness lies
 * in the middle range of that disc. For each pixel the disc is walked over the untouched source,
 * giving channel sums, a sample count and the number of samples darker than the pixel; the
 * majority rule then picks the mean or the pixel itself. Results go to a work buffer, because
 * later pixels still need the original neighbours, and are copied to the destination at the end.
 * Without layer mixing, stretches of sixteen pixels may be summed together in vector lanes, by the
 * same rule and with the same whole-number sums.
 */
#include "operators/artwork/oil_painting.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/channel_planes.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstddef>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

constexpr int kOilPaintRadiusRow = 0, kOilPaintLayerRow = 1, kOilPaintGeometryRow = 2;
// The kernel rows lx cover offsets -500..500; their half-widths are odd and may pass the
// reach by one.
constexpr int kOilPaintMaxReach = 500;
constexpr int kOilPaintMaxHalfWidth = 501;

// What the samples of one pixel's disc add up to.
struct OilPaintSums {
    // 64 bits are needed over the whole disc: up to 1001 rows of 1003 samples at 65535 come to
    // about 6.6e10, past the 32-bit range.
    int64_t channel[3] = {0, 0, 0};
    int count = 0;
    int darker = 0; // samples whose channel sum lies below the threshold
};

// The read-only description of the disc shared by the pixel walks. halfWidths points at the middle
// of its table, so it is indexed directly with row offsets from -reach to reach, negative ones
// included; reach must therefore not exceed 500. step is the spacing of the samples in both
// directions and must be at least 1, since it is a divisor and the loop increment.
struct OilPaintWalk {
    const uint16_t *source;
    const int16_t *halfWidths; // lx + 500
    int width, height, reach, step;
    bool panorama;

    // The sums of pixel (x, y), darker counted against `threshold` (a channel sum).
    OilPaintSums sums(int x, int y, int threshold) const
    {
        OilPaintSums s;
        int firstDy = -reach;
        if (!panorama) {
            // Rows above the picture are skipped in whole steps, so the remaining samples stay on
            // the grid that starts at -reach. With y = 2, reach = 7 and step = 3 the first row
            // would be -5; (5 + 2) / 3 * 3 = 6 moves firstDy to -1, and rows 1, 4 and 7 are read.
            if (y + firstDy < 0)
                firstDy += (-(y + firstDy) + step - 1) / step * step;
        } else if (y - reach < 0) {
            // In a panorama the walk starts at row 0 itself, off the -reach grid: the same y = 2,
            // reach = 7 and step = 3 read rows 0, 3, 6 and 9. Rows are clipped at top and bottom
            // here too; only columns wrap.
            firstDy = -y;
        }
        const int lastDy = y + reach >= height - 1 ? height - 1 - y : reach;
        const size_t rowValues = size_t(width) * 3;
        for (int dy = firstDy; dy <= lastDy; dy += step) {
            const int half = std::clamp(int(halfWidths[dy]), 0, kOilPaintMaxHalfWidth);
            const uint16_t *row = source + size_t(y + dy) * rowValues;
            // A row holds at most 1003 samples: its sums fit 32 bits.
            int32_t r = 0, g = 0, b = 0, darker = 0, count = 0;
            if (!panorama) {
                int firstDx = -half;
                // The left edge is handled like the top one, in whole steps. In a very narrow
                // picture the first column can land beyond the last, and the row then adds no
                // samples.
                if (x + firstDx < 0)
                    firstDx += (-(x + firstDx) + step - 1) / step * step;
                const int lastDx = x + half >= width - 1 ? width - 1 - x : half;
                const size_t stride = size_t(step) * 3;
                const uint16_t *px = row + size_t(x + firstDx) * 3;
                for (int dx = firstDx; dx <= lastDx; dx += step, px += stride) {
                    const int32_t pr = px[0], pg = px[1], pb = px[2];
                    r += pr;
                    g += pg;
                    b += pb;
                    // The comparison is strict, so samples as bright as the pixel, and the pixel
                    // itself when the grid meets it, do not count as darker.
                    darker += pr + pg + pb < threshold;
                    ++count;
                }
            } else {
                // A true remainder: a half-width wider than the picture wraps more than once.
                for (int dx = -half; dx <= half; dx += step) {
                    // The remainder of a negative column is negative or zero in C++, hence the
                    // correction below: with width 10, x = 2 and dx = -15 gives -13, remainder -3,
                    // column 7.
                    int column = (x + dx) % width;
                    if (column < 0)
                        column += width;
                    const uint16_t *px = row + size_t(column) * 3;
                    const int32_t pr = px[0], pg = px[1], pb = px[2];
                    r += pr;
                    g += pg;
                    b += pb;
                    darker += pr + pg + pb < threshold;
                    ++count;
                }
            }
            s.channel[0] += r;
            s.channel[1] += g;
            s.channel[2] += b;
            s.darker += darker;
            s.count += count;
        }
        return s;
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
// A 512-bit register holds sixteen 32-bit sums, one for each neighbouring pixel.
constexpr int kOilPaintLanes = 16;

[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline __m512i
oilPaintSamples(const uint16_t *at)
{
    return _mm512_maskz_cvtepu16_epi32(__mmask16(0xffff), _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)));
}

// The sums of the sixteen pixels x .. x + 15 of row y, whose walks (outside panorama mode)
// stay inside the picture's columns, darker counted against thresholds[l]: every lane
// visits the same samples as the plain walk, and its sums are whole numbers, the same in
// any order. planes: the source's channels each in a plane of its own.
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] void
oilPaintSumsWide(const OilPaintWalk &walk, const uint16_t *const (&planes)[3], int x, int y, const int *thresholds,
                 OilPaintSums *sums)
{
    const __mmask16 all = 0xffff;
    const __mmask8 all8 = 0xff;
    int firstDy = -walk.reach;
    if (y + firstDy < 0)
        firstDy += (-(y + firstDy) + walk.step - 1) / walk.step * walk.step;
    const int lastDy = y + walk.reach >= walk.height - 1 ? walk.height - 1 - y : walk.reach;
    const size_t width = size_t(walk.width);
    const __m512i threshold = _mm512_loadu_si512(thresholds);
    const __m512i zero = _mm512_setzero_si512();
    __m512i wide[3][2] = {{zero, zero}, {zero, zero}, {zero, zero}};
    __m512i darker = zero;
    // One count serves all lanes: they share the same rows, and no lane is clipped at the sides,
    // so each takes equally many samples.
    int count = 0;
    for (int dy = firstDy; dy <= lastDy; dy += walk.step) {
        const int half = std::clamp(int(walk.halfWidths[dy]), 0, kOilPaintMaxHalfWidth);
        const size_t rowStart = size_t(y + dy) * width + size_t(x);
        // A row holds at most 1003 samples: its sums fit 32 bits.
        __m512i r = zero, g = zero, b = zero;
        for (int dx = -half; dx <= half; dx += walk.step) {
            // A negative dx becomes a huge unsigned value, but the addition wraps round and gives
            // the intended index to the left.
            const size_t at = rowStart + size_t(ptrdiff_t(dx));
            const __m512i pr = oilPaintSamples(planes[0] + at), pg = oilPaintSamples(planes[1] + at),
                          pb = oilPaintSamples(planes[2] + at);
            r = _mm512_add_epi32(r, pr);
            g = _mm512_add_epi32(g, pg);
            b = _mm512_add_epi32(b, pb);
            const __m512i total = _mm512_add_epi32(_mm512_add_epi32(pr, pg), pb);
            // Subtracting -1 under the mask adds one in just those lanes whose sample is below
            // their own threshold.
            darker =
                _mm512_mask_sub_epi32(darker, _mm512_cmplt_epi32_mask(total, threshold), darker, _mm512_set1_epi32(-1));
            ++count;
        }
        const __m512i rows[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) {
            // The 32-bit row sums are widened before they are added up, lanes 0 to 7 into the
            // first half and 8 to 15 into the second; the stores below rely on that order.
            wide[c][0] = _mm512_add_epi64(
                wide[c][0], _mm512_maskz_cvtepi32_epi64(all8, _mm512_maskz_extracti64x4_epi64(all8, rows[c], 0)));
            wide[c][1] = _mm512_add_epi64(
                wide[c][1], _mm512_maskz_cvtepi32_epi64(all8, _mm512_maskz_extracti64x4_epi64(all8, rows[c], 1)));
        }
    }
    alignas(64) int64_t channels[3][kOilPaintLanes];
    alignas(64) int32_t darkerLanes[kOilPaintLanes];
    for (int c = 0; c < 3; ++c) {
        _mm512_store_si512(channels[c], wide[c][0]);
        _mm512_store_si512(channels[c] + 8, wide[c][1]);
    }
    _mm512_store_si512(darkerLanes, _mm512_maskz_mov_epi32(all, darker));
    for (int l = 0; l < kOilPaintLanes; ++l) {
        sums[l].channel[0] = channels[0][l];
        sums[l].channel[1] = channels[1][l];
        sums[l].channel[2] = channels[2][l];
        sums[l].darker = darkerLanes[l];
        sums[l].count = count;
    }
}
#endif

// The majority rule: the mean replaces the pixel unless between a quarter and three
// quarters of the samples are darker. A walk without samples keeps the pixel.
inline bool oilPaintTakesMean(const OilPaintSums &s)
{
    // With 100 samples the pixel is kept for 26 to 74 darker ones; 25 or 75 already give the mean.
    // In a flat area none is darker, so the mean is taken and equals the pixel's value.
    return s.count > 0 && !(s.darker < (3 * s.count) >> 2 && (s.count >> 2) < s.darker);
}

} // namespace

int32_t MP_calcPixelOilpaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const MP_SteppedReach reach =
        MP_StepReach(MP_SliderReach(params, kOilPaintRadiusRow, 500.0f, float(kOilPaintMaxReach)), params);
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!result)
        return MP_OUTOFMEMORY;
    uint16_t *built = result.as<uint16_t>();

    MP_OperatorFrame frame(width, height, source, built, params, kOilPaintLayerRow, kOilPaintGeometryRow);
    // The cap on reach keeps the row offsets inside the table's -500..500.
    const OilPaintWalk walk{
        source,     params->lx + MP_MAX_KERNEL_HEIGHT, width, height, std::min(reach.reach, kOilPaintMaxReach),
        reach.step, MP_UI_GetPanoramaMode() != 0};
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, built,
            [&walk](int x, int y, const uint16_t *px) {
                const MP_Color centre = MP_ColorFromRGB16(px);
                // The threshold is brought back to the 16-bit scale, 0 to 196605, because the walk
                // compares it with sums of raw samples.
                const int threshold = int((centre.r + centre.g + centre.b) * 65535.0f);
                const OilPaintSums s = walk.sums(x, y, threshold);
                if (!oilPaintTakesMean(s))
                    return centre;
                const float n = float(s.count);
                return MP_Color{float(s.channel[0]) * MP_INV_65535 / n, float(s.channel[1]) * MP_INV_65535 / n,
                                float(s.channel[2]) * MP_INV_65535 / n};
            },
            1);
    } else {
        // The mean's fraction is cut off, not rounded: 100.75 is stored as 100.
        const auto write = [](const OilPaintSums &s, const uint16_t *in, uint16_t *out) {
            if (!oilPaintTakesMean(s)) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                return;
            }
            const float inverse = 1.0f / float(s.count);
            for (int c = 0; c < 3; ++c)
                out[c] = uint16_t(std::min(int(float(s.channel[c]) * inverse), 65535));
        };
        // The walks of sixteen neighbours at once in vector lanes where the processor has
        // AVX-512 and the walks stay inside the picture's columns.
        int wideFrom = width, wideEnd = 0;
        MP_WorkBuffer channelBuffer;
        const uint16_t *planes[3] = {nullptr, nullptr, nullptr};
#if defined(__x86_64__) && defined(__GNUC__)
        if (!walk.panorama && mp_simd::avx512()) {
            int widest = 0;
            // Every row offset is examined, even those the step skips, so the margin covers the
            // widest row of any walk.
            for (int dy = -walk.reach; dy <= walk.reach; ++dy)
                widest = std::max(widest, std::clamp(int(walk.halfWidths[dy]), 0, kOilPaintMaxHalfWidth));
            // The planes are split only if at least one group of sixteen fits between the margins.
            // With a widest half-width of 20 the picture must be 56 columns wide.
            if (width - 2 * widest >= kOilPaintLanes)
                channelBuffer = MP_MT_SplitChannelPlanes(source, width, height);
            if (channelBuffer) {
                wideFrom = widest;
                wideEnd = width - widest;
                for (int c = 0; c < 3; ++c)
                    planes[c] = channelBuffer.as<uint16_t>() + size_t(c) * pixels;
            }
        }
#endif
        MP_RunEffectRows(
            frame,
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const size_t rowStart = size_t(y) * size_t(width) * 3;
                    const uint16_t *in = source + rowStart;
                    uint16_t *out = built + rowStart;
                    for (int x = 0; x < width; ++x, in += 3, out += 3) {
#if defined(__x86_64__) && defined(__GNUC__)
                        // The last lane, x + 15, still has the widest half-width of columns to its
                        // right. Pixels in the margins, and a remainder of fewer than sixteen,
                        // fall through to the plain walk.
                        if (x >= wideFrom && x + kOilPaintLanes <= wideEnd) {
                            int thresholds[kOilPaintLanes];
                            for (int l = 0; l < kOilPaintLanes; ++l)
                                thresholds[l] = int(in[3 * l]) + int(in[3 * l + 1]) + int(in[3 * l + 2]);
                            OilPaintSums lanes[kOilPaintLanes];
                            oilPaintSumsWide(walk, planes, x, y, thresholds, lanes);
                            for (int l = 0; l < kOilPaintLanes; ++l)
                                write(lanes[l], in + 3 * l, out + 3 * l);
                            // Fifteen pixels are skipped here and the loop header adds the
                            // sixteenth; x, in and out must move together.
                            x += kOilPaintLanes - 1;
                            in += 3 * (kOilPaintLanes - 1);
                            out += 3 * (kOilPaintLanes - 1);
                            continue;
                        }
#endif
                        write(walk.sums(x, y, int(in[0]) + int(in[1]) + int(in[2])), in, out);
                    }
                }
            },
            1);
    }
    // The source is read until the passes are over, so copying only now lets source and
    // destination be the same buffer.
    return MP_CopyBuiltResult(destination, built, pixels);
}
