/*
 * Turns each RGB16 pixel into one encoded weight by table lookup, so that powers and logarithms
 * are not evaluated per pixel. Five of the kernels hand runWeightTable one callable for an entry's
 * weight and one for a pixel's entry; MP_calcPixelFastHDRrgrbgb depends on two values per pixel
 * and runs its own passes over two float tables. Either way the table pass has to be finished
 * before the row passes read its entries.
 */
#include "hdr/table_weight_maps.h"

#include "core/engine_buffers.h"
#include "core/types.h"
#include "hdr/weight_map_frame.h"

namespace
{

constexpr uint64_t kWeightTableBytes = 65536 * sizeof(uint16_t);

// The five members with a table of encoded weights: weight(i) gives the weight of table
// entry i before encoding, index(pixel) a pixel's entry.
template <class WeightFn, class IndexFn>
int32_t runWeightTable(int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                       WeightFn &&weight, IndexFn &&index)
{
    auto *table = static_cast<uint16_t *>(MP_GetScratchBuffer(kWeightTableBytes));
    if (!table)
        return MP_OUTOFMEMORY;
    // Each entry depends on i alone, so the ranges can be filled in any order. Encoding here
    // leaves the pixel loop a plain copy.
    MP_RunHDRTablePass([&](int first, int end) {
        for (int i = first; i < end; ++i)
            table[i] = MP_EncodeHDRWeight(weight(i));
    });
    // Has to precede the cast below: a width of -1 would become a huge size_t and throw the row
    // offsets out of the images.
    if (width < 1)
        return MP_SUCCESS;
    const size_t w = size_t(width);
    // Source rows hold three samples per pixel, destination rows one: at width 100 a range from
    // row 10 starts at source sample 3000 and destination word 1000.
    MP_RunHDRMainPasses(height, [&](int firstRow, int endRow) {
        const uint16_t *px = source + size_t(firstRow) * w * 3;
        uint16_t *out = destination + size_t(firstRow) * w;
        const size_t count = size_t(endRow - firstRow) * w;
        for (size_t i = 0; i < count; ++i, px += 3)
            out[i] = table[index(px)];
    });
    return MP_SUCCESS;
}

// The absolute-distance weight of both absdist members.
float absoluteDistance(const MP_HDRWeightSettings &s, int i)
{
    const float x = MP_HDRTableValue(i);
    const float n = s.dayNight;
    // The quotient is 1 at black and falls as x grows, which pulls the peak from N down to 0.75 N.
    // With N = 0.5 and E = F = 1, x = 0 gives 0.5, x = 0.375 gives 0.6125, x = 0.5 gives 0.6 and x
    // = 1 gives 0.1.
    return (1.0f - MP_Abs(n - x)) * s.weightFactor * MP_Abs(n * 0.5f + 1.0f - x) * s.exponent / (n * 0.5f + 1.0f);
}

} // namespace

int32_t MP_calcPixelFastHDRentropy(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    const MP_HDRWeightSettings s = MP_ReadHDRWeightSettings(params);
    return runWeightTable(
        width, height, source, destination,
        [&](int i) {
            const float c = MP_Pow(MP_HDRTableValue(i), s.exponent);
            // White (c = 1) gets 0 whatever N is; with N = 0.5 and E = F = 1, c = 0.25 gives 0.75
            // x 0.75 = 0.5625.
            return (1.0f - MP_Abs(s.dayNight - c)) * MP_Abs(1.0f - c) * s.exponent * s.weightFactor;
        },
        MP_HDRLuminance(params, 16383.0f));
}

int32_t MP_calcPixelFastHDRmaxentropy(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t, int32_t, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    const MP_HDRWeightSettings s = MP_ReadHDRWeightSettings(params);
    return runWeightTable(
        width, height, source, destination,
        [&](int i) {
            // Offset by 0.001 so that a black pixel's c stays positive and its log2 finite.
            const float c = MP_Pow((0.999f * float(i) + 0.001f) / 65535.0f, s.exponent);
            // Peaks at about 0.531 where c = 1/e and nears 0 at both ends, so an N above that is
            // never met exactly.
            const float entropy = -c * MP_Log2(c);
            return (1.0f - MP_Abs(s.dayNight - entropy)) * entropy * s.weightFactor;
        },
        MP_HDRLargestChannel);
}

int32_t MP_calcPixelFastHDRabsdist(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    const MP_HDRWeightSettings s = MP_ReadHDRWeightSettings(params);
    return runWeightTable(
        width, height, source, destination, [&](int i) { return absoluteDistance(s, i); },
        MP_HDRLuminance(params, 16383.0f));
}

int32_t MP_calcPixelFastHDRrgbabsdist(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t, int32_t, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    const MP_HDRWeightSettings s = MP_ReadHDRWeightSettings(params);
    return runWeightTable(
        width, height, source, destination, [&](int i) { return absoluteDistance(s, i); },
        MP_HDRLargestChannel);
}

int32_t MP_calcPixelFastHDRdistance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                    int32_t, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    const MP_HDRWeightSettings s = MP_ReadHDRWeightSettings(params);
    return runWeightTable(
        width, height, source, destination,
        [&](int i) {
            // 1 at mid-grey (x^E = 0.5), 0 at black and white.
            const float powered = MP_Pow(MP_HDRTableValue(i), s.exponent);
            const float c = MP_Pow(MP_Log2(2.0f - 2.0f * MP_Abs(0.5f - powered)), s.bilateral);
            // N = 1 leaves c x c x F, which favours mid-grey; N = 0 gives (1 - c) c F, which is 0
            // at mid-grey too.
            return (1.0f - MP_Abs(s.dayNight - c)) * c * s.weightFactor;
        },
        MP_HDRLuminance(params, 16383.0f));
}

int32_t MP_calcPixelFastHDRrgrbgb(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    const MP_HDRWeightSettings s = MP_ReadHDRWeightSettings(params);
    // Chroma and luminance vary independently, so each factor has its own table; the entries stay
    // unencoded because the product is encoded per pixel.
    float *chromaPower = MP_ToneTableA;
    float *dayNight = MP_ToneTableB;
    MP_RunHDRTablePass([&](int first, int end) {
        for (int i = first; i < end; ++i) {
            const float x = MP_HDRTableValue(i);
            chromaPower[i] = MP_Pow(x, s.bilateral);
            dayNight[i] = (1.0f - MP_Abs(s.dayNight - MP_Pow(x, s.exponent))) * s.weightFactor;
        }
    });
    if (width < 1)
        return MP_SUCCESS;
    const MP_HDRLuminance luminance(params, 16384.0f);
    const size_t w = size_t(width);
    MP_RunHDRMainPasses(height, [&](int firstRow, int endRow) {
        const uint16_t *px = source + size_t(firstRow) * w * 3;
        uint16_t *out = destination + size_t(firstRow) * w;
        const size_t count = size_t(endRow - firstRow) * w;
        for (size_t i = 0; i < count; ++i, px += 3) {
            // Grey pixels get chroma 0. With wr = 4096, wg = 8192 and wb = 4096, pure red (65535,
            // 0, 0) gives 65535 x 12288 >> 14 = 49151. The mask keeps the index inside the 65536
            // entries.
            const int r = px[0], g = px[1], b = px[2];
            // Each channel difference weighed by the luminance weight of the channel it leaves out.
            const int chroma = int((uint32_t(std::abs(r - g)) * luminance.wb + uint32_t(std::abs(r - b)) * luminance.wg +
                                    uint32_t(std::abs(g - b)) * luminance.wr) >>
                                   14) &
                               0xFFFF;
            out[i] = MP_EncodeHDRWeight(chromaPower[chroma] * dayNight[luminance(px)]);
        }
    });
    return MP_SUCCESS;
}
