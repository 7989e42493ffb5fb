#pragma once
// Pixel samplers: reading interleaved three-channel images (rows packed, no stride) at
// non-integer positions. 16-bit images hold 0..65535, 8-bit images (textures) 0..255.
// Pixel (i, j) sits at position (i, j). Interpolation is bilinear in 14-bit fixed point
// (16384 = 1.0), vertical first, then horizontal, truncating at each stage; float results
// are the integer result times MP_SAMPLER_K (not divided by 65535).
//
// Edges: "clamp" members hold positions to the outermost pixels; "Seemless" members wrap
// around (tiling textures). A position left of or above the image (negative fraction)
// reads the edge pixel, as one right of or below it does: extrapolating from the first two
// columns or rows would give values outside 0..65535, which the integer sums and the
// callers' 16-bit stores have no room for, and the two sides would differ for no reason a
// picture shows. "Table" members take their weights from MP_ZoomTable, whose curve
// decides how the weight grows between two pixels.
//
// Everything here runs per pixel inside band workers: no allocation, no state.

#include "core/types.h"

#include <cmath>
#include <cstdint>

constexpr float MP_SAMPLER_K = 1.5259022e-5f; // bits 0x37800080

// The zoom table: 256 interpolation weights (0..16384) indexed by trunc(fraction x 255)
// & 255. Engine start-up fills it with the linear curve (MP_UI_CalcZoomTable(1)); the
// alignment may refill it with another curve.
extern int32_t MP_ZoomTable[256];

// One entry of a column table for the row resamplers (16 bytes).
struct MP_ResampleColumn {
    int32_t first;  // first source column x 3
    int32_t second; // second source column x 3
    int32_t weight; // weight of the second column, from MP_ZoomTable
    int32_t valid;  // 0: the column lies outside the image
};
static_assert(sizeof(MP_ResampleColumn) == 16);

namespace mp_sampler
{

// Source offsets (in values) of the four neighbours and the two weights of one position.
struct Taps {
    int o00, o01, o10, o11; // (x0,y0), (x0,y1), (x1,y0), (x1,y1)
    int wx, wy;
};

inline int directWeight(float fraction)
{
    return fraction > 0.0f ? int(fraction * 16384.0f) : 0;
}
inline int tableWeight(float fraction)
{
    return fraction > 0.0f ? MP_ZoomTable[int(fraction * 255.0f) & 255] : 0;
}

inline int clampIndex(int i, int n)
{
    return i < 0 ? 0 : (i > n - 1 ? n - 1 : i);
}

template <bool Table> inline Taps clampTaps(float x, float y, int w, int h)
{
    const int ix = int(x);
    const int iy = int(y);
    const int x0 = clampIndex(ix, w);
    const int y0 = clampIndex(iy, h);
    const int x1 = x0 + 1 < w ? x0 + 1 : w - 1;
    const int y1 = y0 + 1 < h ? y0 + 1 : h - 1;
    const float fx = x - float(ix);
    const float fy = y - float(iy);
    Taps t;
    t.o00 = (y0 * w + x0) * 3;
    t.o01 = (y1 * w + x0) * 3;
    t.o10 = (y0 * w + x1) * 3;
    t.o11 = (y1 * w + x1) * 3;
    t.wx = Table ? tableWeight(fx) : directWeight(fx);
    t.wy = Table ? tableWeight(fy) : directWeight(fy);
    return t;
}

// Brings a coordinate into 0..n by adding whole periods. Coordinates more than ten
// periods away are first reduced by a remainder, so no position costs a long loop (or
// never ends, where adding n no longer changes a huge float).
inline float wrapCoordinate(float v, int n)
{
    const float period = float(n);
    if (std::fabs(v) > 10.0f * period)
        v = std::fmod(v, period);
    while (v < 0.0f)
        v += period;
    return v;
}

inline int wrapIndex(int i, int n)
{
    i %= n;
    return i < 0 ? i + n : i;
}

inline Taps wrapTaps(float x, float y, int w, int h)
{
    x = wrapCoordinate(x, w);
    y = wrapCoordinate(y, h);
    const int ix = int(x);
    const int iy = int(y);
    const int x0 = wrapIndex(ix, w);
    const int y0 = wrapIndex(iy, h);
    const int x1 = x0 + 1 < w ? x0 + 1 : 0;
    const int y1 = y0 + 1 < h ? y0 + 1 : 0;
    Taps t;
    t.o00 = (y0 * w + x0) * 3;
    t.o01 = (y1 * w + x0) * 3;
    t.o10 = (y0 * w + x1) * 3;
    t.o11 = (y1 * w + x1) * 3;
    t.wx = directWeight(x - float(ix));
    t.wy = directWeight(y - float(iy));
    return t;
}

// Channel c: vertical blend of both columns, then horizontal. 16-bit images shift the
// first stage by 14; 8-bit images by 6, which scales 0..255 to 0..65280.
template <int FirstShift, class Pixel> inline int blend(const Pixel *img, const Taps &t, int c)
{
    const int a = (int(img[t.o00 + c]) * (16384 - t.wy) + int(img[t.o01 + c]) * t.wy) >> FirstShift;
    const int b = (int(img[t.o10 + c]) * (16384 - t.wy) + int(img[t.o11 + c]) * t.wy) >> FirstShift;
    return (a * (16384 - t.wx) + b * t.wx) >> 14;
}

inline int blend16(const uint16_t *img, const Taps &t, int c)
{
    return blend<14>(img, t, c);
}
inline int blend8(const uint8_t *img, const Taps &t, int c)
{
    return blend<6>(img, t, c);
}

} // namespace mp_sampler

// ---- Bilinear, 16-bit, clamped edges, direct weights.

inline void MP_tex2D16intBilinear(float x, float y, int w, int h, const uint16_t *img, float *r, float *g, float *b)
{
    const auto t = mp_sampler::clampTaps<false>(x, y, w, h);
    *r = float(mp_sampler::blend16(img, t, 0)) * MP_SAMPLER_K;
    *g = float(mp_sampler::blend16(img, t, 1)) * MP_SAMPLER_K;
    *b = float(mp_sampler::blend16(img, t, 2)) * MP_SAMPLER_K;
}

inline float MP_tex2D16intBilinearR(float x, float y, int w, int h, const uint16_t *img)
{
    return float(mp_sampler::blend16(img, mp_sampler::clampTaps<false>(x, y, w, h), 0)) * MP_SAMPLER_K;
}

inline float MP_tex2D16intBilinearG(float x, float y, int w, int h, const uint16_t *img)
{
    return float(mp_sampler::blend16(img, mp_sampler::clampTaps<false>(x, y, w, h), 1)) * MP_SAMPLER_K;
}

inline float MP_tex2D16intBilinearB(float x, float y, int w, int h, const uint16_t *img)
{
    return float(mp_sampler::blend16(img, mp_sampler::clampTaps<false>(x, y, w, h), 2)) * MP_SAMPLER_K;
}

inline void MP_tex2D16intBilinearInt(float x, float y, int w, int h, const uint16_t *img, int *r, int *g, int *b)
{
    const auto t = mp_sampler::clampTaps<false>(x, y, w, h);
    *r = mp_sampler::blend16(img, t, 0);
    *g = mp_sampler::blend16(img, t, 1);
    *b = mp_sampler::blend16(img, t, 2);
}

inline void MP_tex2D16intBilinearShort(float x, float y, int w, int h, const uint16_t *img, uint16_t *out)
{
    const auto t = mp_sampler::clampTaps<false>(x, y, w, h);
    out[0] = uint16_t(mp_sampler::blend16(img, t, 0));
    out[1] = uint16_t(mp_sampler::blend16(img, t, 1));
    out[2] = uint16_t(mp_sampler::blend16(img, t, 2));
}

// Channels 0 and 1 into out[0], out[1].
inline void MP_tex2D16intBilinearRGShort(float x, float y, int w, int h, const uint16_t *img, uint16_t *out)
{
    const auto t = mp_sampler::clampTaps<false>(x, y, w, h);
    out[0] = uint16_t(mp_sampler::blend16(img, t, 0));
    out[1] = uint16_t(mp_sampler::blend16(img, t, 1));
}

inline int MP_tex2D16intBilinearGInt(float x, float y, int w, int h, const uint16_t *img)
{
    return mp_sampler::blend16(img, mp_sampler::clampTaps<false>(x, y, w, h), 1);
}

// Adds the sampled channels to three accumulators.
inline void MP_tex2D16intBilinearAdd(float x, float y, int w, int h, const uint16_t *img, int *accR, int *accG,
                                     int *accB)
{
    const auto t = mp_sampler::clampTaps<false>(x, y, w, h);
    *accR += mp_sampler::blend16(img, t, 0);
    *accG += mp_sampler::blend16(img, t, 1);
    *accB += mp_sampler::blend16(img, t, 2);
}

// Bilinear with the weights of MP_ZoomTable.
inline MP_RGB16 MP_tex2D16intBilinearTable(float x, float y, int w, int h, const uint16_t *img)
{
    const auto t = mp_sampler::clampTaps<true>(x, y, w, h);
    return MP_RGB16{uint16_t(mp_sampler::blend16(img, t, 0)), uint16_t(mp_sampler::blend16(img, t, 1)),
                    uint16_t(mp_sampler::blend16(img, t, 2))};
}

// ---- Bilinear, 16-bit, wrapped edges.

inline void MP_tex2D16intBilinearSeemless(float x, float y, int w, int h, const uint16_t *img, float *r, float *g,
                                          float *b)
{
    const auto t = mp_sampler::wrapTaps(x, y, w, h);
    *r = float(mp_sampler::blend16(img, t, 0)) * MP_SAMPLER_K;
    *g = float(mp_sampler::blend16(img, t, 1)) * MP_SAMPLER_K;
    *b = float(mp_sampler::blend16(img, t, 2)) * MP_SAMPLER_K;
}

inline void MP_tex2D16intBilinearSeemlessInt(float x, float y, int w, int h, const uint16_t *img, int *r, int *g,
                                             int *b)
{
    const auto t = mp_sampler::wrapTaps(x, y, w, h);
    *r = mp_sampler::blend16(img, t, 0);
    *g = mp_sampler::blend16(img, t, 1);
    *b = mp_sampler::blend16(img, t, 2);
}

inline float MP_tex2D16intBilinearSeemlessG(float x, float y, int w, int h, const uint16_t *img)
{
    return float(mp_sampler::blend16(img, mp_sampler::wrapTaps(x, y, w, h), 1)) * MP_SAMPLER_K;
}

// ---- Bilinear, 8-bit textures (results in the 16-bit range, at most 65280).

inline void MP_tex2D8intBilinear(float x, float y, int w, int h, const uint8_t *img, float *r, float *g, float *b)
{
    const auto t = mp_sampler::clampTaps<false>(x, y, w, h);
    *r = float(mp_sampler::blend8(img, t, 0)) * MP_SAMPLER_K;
    *g = float(mp_sampler::blend8(img, t, 1)) * MP_SAMPLER_K;
    *b = float(mp_sampler::blend8(img, t, 2)) * MP_SAMPLER_K;
}

inline void MP_tex2D8intBilinearRG(float x, float y, int w, int h, const uint8_t *img, float *r, float *g)
{
    const auto t = mp_sampler::clampTaps<false>(x, y, w, h);
    *r = float(mp_sampler::blend8(img, t, 0)) * MP_SAMPLER_K;
    *g = float(mp_sampler::blend8(img, t, 1)) * MP_SAMPLER_K;
}

inline int MP_tex2D8intBilinearGInt(float x, float y, int w, int h, const uint8_t *img)
{
    return mp_sampler::blend8(img, mp_sampler::clampTaps<false>(x, y, w, h), 1);
}

inline void MP_tex2D8intBilinearSeemless(float x, float y, int w, int h, const uint8_t *img, float *r, float *g,
                                         float *b)
{
    const auto t = mp_sampler::wrapTaps(x, y, w, h);
    *r = float(mp_sampler::blend8(img, t, 0)) * MP_SAMPLER_K;
    *g = float(mp_sampler::blend8(img, t, 1)) * MP_SAMPLER_K;
    *b = float(mp_sampler::blend8(img, t, 2)) * MP_SAMPLER_K;
}

inline float MP_tex2D8intBilinearSeemlessG(float x, float y, int w, int h, const uint8_t *img)
{
    return float(mp_sampler::blend8(img, mp_sampler::wrapTaps(x, y, w, h), 1)) * MP_SAMPLER_K;
}

inline int MP_tex2D8intBilinearSeemlessGInt(float x, float y, int w, int h, const uint8_t *img)
{
    return mp_sampler::blend8(img, mp_sampler::wrapTaps(x, y, w, h), 1);
}

// Two textures of one size at one position: acc[0..2] += channels 0..2 of the first,
// acc[3] += channel 0 and acc[4] += channel 2 of the second.
inline void MP_tex2D8intBilinearSeemlessAdd(float x, float y, int w, int h, const uint8_t *first, const uint8_t *second,
                                            int *acc)
{
    const auto t = mp_sampler::wrapTaps(x, y, w, h);
    acc[0] += mp_sampler::blend8(first, t, 0);
    acc[1] += mp_sampler::blend8(first, t, 1);
    acc[2] += mp_sampler::blend8(first, t, 2);
    acc[3] += mp_sampler::blend8(second, t, 0);
    acc[4] += mp_sampler::blend8(second, t, 2);
}

// ---- Nearest pixel.

inline void MP_tex2D16intClip(float x, float y, int w, int h, const uint16_t *img, int *r, int *g, int *b)
{
    const int o = (mp_sampler::clampIndex(int(y), h) * w + mp_sampler::clampIndex(int(x), w)) * 3;
    *r = img[o];
    *g = img[o + 1];
    *b = img[o + 2];
}

// Each 8-bit value shifted into the 16-bit range (x 256).
inline void MP_tex2D8intClip(float x, float y, int w, int h, const uint8_t *img, int *r, int *g, int *b)
{
    const int o = (mp_sampler::clampIndex(int(y), h) * w + mp_sampler::clampIndex(int(x), w)) * 3;
    *r = int(img[o]) << 8;
    *g = int(img[o + 1]) << 8;
    *b = int(img[o + 2]) << 8;
}

inline void MP_tex2D16intSeemless(float x, float y, int w, int h, const uint16_t *img, float *r, float *g, float *b)
{
    const int ix = mp_sampler::wrapIndex(int(mp_sampler::wrapCoordinate(x, w)), w);
    const int iy = mp_sampler::wrapIndex(int(mp_sampler::wrapCoordinate(y, h)), h);
    const int o = (iy * w + ix) * 3;
    *r = float(img[o]) * MP_SAMPLER_K;
    *g = float(img[o + 1]) * MP_SAMPLER_K;
    *b = float(img[o + 2]) * MP_SAMPLER_K;
}

// ---- Row resamplers (rotation and zoom of a 16-bit image row by row). Each fills w
// output pixels from the two source rows around row position y; the source column of
// output pixel i is x0 + i x step, accumulated in single precision. Weights come from
// MP_ZoomTable in both directions.

namespace mp_sampler
{

struct RowPair {
    const uint16_t *top;
    const uint16_t *bottom;
    int wy;
};

inline RowPair rowPair(float y, int w, int h, const uint16_t *img)
{
    const int iy = int(y);
    const int y0 = clampIndex(iy, h);
    const int y1 = y0 + 1 < h ? y0 + 1 : h - 1;
    return RowPair{img + size_t(y0) * size_t(w) * 3, img + size_t(y1) * size_t(w) * 3, tableWeight(y - float(iy))};
}

inline void resamplePixel(const RowPair &rows, int first, int second, int wx, uint16_t *out)
{
    for (int c = 0; c < 3; ++c) {
        const int a = (int(rows.top[first + c]) * (16384 - rows.wy) + int(rows.bottom[first + c]) * rows.wy) >> 14;
        const int b = (int(rows.top[second + c]) * (16384 - rows.wy) + int(rows.bottom[second + c]) * rows.wy) >> 14;
        out[c] = uint16_t((a * (16384 - wx) + b * wx) >> 14);
    }
}

} // namespace mp_sampler

// Every output pixel written; columns outside the image clamp to the edge.
inline void MP_ResampleRow16(float x0, float step, float y, int w, int h, const uint16_t *img, uint16_t *out)
{
    const auto rows = mp_sampler::rowPair(y, w, h, img);
    float x = x0;
    for (int i = 0; i < w; ++i, x += step) {
        const int ix = int(x);
        const int c0 = mp_sampler::clampIndex(ix, w);
        const int c1 = c0 + 1 < w ? c0 + 1 : w - 1;
        mp_sampler::resamplePixel(rows, c0 * 3, c1 * 3, mp_sampler::tableWeight(x - float(ix)), out + i * 3);
    }
}

// Output pixels whose column truncates outside 0..w-1 are left untouched.
inline void MP_ResampleRow16Clipped(float x0, float step, float y, int w, int h, const uint16_t *img, uint16_t *out)
{
    const auto rows = mp_sampler::rowPair(y, w, h, img);
    float x = x0;
    for (int i = 0; i < w; ++i, x += step) {
        const int ix = int(x);
        if (ix < 0 || ix >= w)
            continue;
        const int c1 = ix + 1 < w ? ix + 1 : w - 1;
        mp_sampler::resamplePixel(rows, ix * 3, c1 * 3, mp_sampler::tableWeight(x - float(ix)), out + i * 3);
    }
}

// Column table for x0 and step over w output pixels (table has w entries).
inline void MP_CalcResampleColumnTable(float x0, float step, int w, MP_ResampleColumn *table)
{
    float x = x0;
    for (int i = 0; i < w; ++i, x += step) {
        const int ix = int(x);
        if (ix < 0 || ix >= w) {
            table[i].valid = 0;
            continue;
        }
        table[i].first = ix * 3;
        table[i].second = (ix + 1 < w ? ix + 1 : w - 1) * 3;
        table[i].weight = mp_sampler::tableWeight(x - float(ix));
        table[i].valid = 1;
    }
}

// From a column table built for a row whose whole source range lies inside the image.
inline void MP_ResampleRow16Table(const MP_ResampleColumn *table, float y, int w, int h, const uint16_t *img,
                                  uint16_t *out)
{
    const auto rows = mp_sampler::rowPair(y, w, h, img);
    for (int i = 0; i < w; ++i)
        mp_sampler::resamplePixel(rows, table[i].first, table[i].second, table[i].weight, out + i * 3);
}

// Entries with valid flag 0 leave their output pixel untouched.
inline void MP_ResampleRow16TableClipped(const MP_ResampleColumn *table, float y, int w, int h, const uint16_t *img,
                                         uint16_t *out)
{
    const auto rows = mp_sampler::rowPair(y, w, h, img);
    for (int i = 0; i < w; ++i) {
        if (table[i].valid)
            mp_sampler::resamplePixel(rows, table[i].first, table[i].second, table[i].weight, out + i * 3);
    }
}
