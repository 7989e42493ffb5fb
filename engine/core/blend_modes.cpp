/*
 * Mixes a processed image back over its source by blend mode, opacity and optional geometry, and
 * writes 16-bit RGB. MP_FinalMixRows sends rows without mode or geometry to a flat walk over
 * single values; other rows are split into chunks of channel arrays and go to a mixer picked from
 * tables built at compile time. A mixer applies mode, fade, clamp, geometry and truncation in that
 * order. The scalar and vector paths must keep the same arithmetic, or the stored values would
 * depend on the processor. A mode number outside the table acts as no mode.
 */
#include "core/blend_modes.h"

#include "core/simd_dispatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QM_MIX_AVX2 1
#endif
#endif

namespace {

// Added to divisors in the quotient modes, so that a channel at exactly 0 or 1 does not divide by
// zero.
constexpr float kEps = MP_EPSILON;

// Mean of a triple as the blend modes take it (0.333, not a third).
inline float mean(MP_Color c)
{
    // White therefore has a mean of 0.999, and weights such as 1 - mean never quite reach zero for
    // colours within 0..1.
    return (c.r + c.g + c.b) * 0.333f;
}

// The soft limiter of the "limit the difference" modes.
inline float sigma(float d, float k)
{
    // Lies between 0.5 and 1 and depends only on the size of d. With k = 1, a tiny difference
    // passes at half strength and a difference of 1 at about 0.73.
    return 1.0f / (1.0f + std::exp(-std::fabs(d) * k));
}

// w is the share of the effect e: 1 returns e and 0 returns o. It is not limited here, so callers
// must form a weight within 0..1.
inline MP_Color mixBy(MP_Color o, MP_Color e, float w)
{
    const float keep = 1.0f - w;
    return {e.r * w + o.r * keep, e.g * w + o.g * keep, e.b * w + o.b * keep};
}

// f gets the source value first and the effect value second, so a is the source and b the effect
// in the mode lambdas below. Many modes are not symmetric, so the order matters.
template <typename F>
inline MP_Color perChannel(MP_Color o, MP_Color e, F f)
{
    return {f(o.r, e.r), f(o.g, e.g), f(o.b, e.b)};
}

// Also carries HSL triples, in which case v holds the lightness.
struct Hsv {
    float h, s, v;
};

inline Hsv toHsv(MP_Color c)
{
    Hsv x;
    MP_RGBtoHSV(c.r, c.g, c.b, &x.h, &x.s, &x.v);
    return x;
}

inline MP_Color fromHsv(float h, float s, float v)
{
    MP_Color c;
    MP_HSVtoRGB(h, s, v, &c.r, &c.g, &c.b);
    return c;
}

inline Hsv toHsl(MP_Color c)
{
    Hsv x;
    MP_RGBtoHSL(c.r, c.g, c.b, &x.h, &x.s, &x.v);
    return x;
}

inline MP_Color fromHsl(float h, float s, float l)
{
    MP_Color c;
    MP_HSLtoRGB(h, s, l, &c.r, &c.g, &c.b);
    return c;
}

// Band weights of a hue: 0 at the band's centre, 1 outside the band.
inline float warmBand(float h)
{
    if (h >= 0.9444444f)
        return 1.0f - (h + 0.055555556f - 1.0f) / 0.055555556f;
    if (h < 0.22222222f)
        return h / 0.22222222f;
    return 1.0f;
}

// The centre is at 0.6389. The weight falls slowly from 1 at 0.3889 and climbs back faster to 1 at
// 0.7222, so hue 0.5139 gives 0.5.
inline float coolBand(float h)
{
    if (h >= 0.3888889f && h < 0.7222222f)
        return h >= 0.6388889f ? (h - 0.6388889f) / 0.083333336f : 1.0f - (h - 0.3888889f) * 4.0f;
    return 1.0f;
}

// The centre is at 0.25, with the lower edge at 0.1389 and the upper edge at 0.4167. Both slopes
// reach 1 at their edge, so the weight has no jump there.
inline float greenBand(float h)
{
    if (h >= 0.1388889f && h < 0.41666666f)
        return h >= 0.25f ? (h - 0.25f) / 0.16666667f : 1.0f - (h - 0.1388889f) / 0.11111111f;
    return 1.0f;
}

// The source picks the formula: a burn up to 0.5, a dodge above. With o = 0.25 and e = 0.8 the
// result is 1 - 0.2 / 0.5 = 0.6; with o = 0.75 and e = 0.3 it is 0.3 / 0.5 = 0.6. Results may
// leave 0..1.
inline float vividLight(float o, float e)
{
    return o <= 0.5f ? 1.0f - (1.0f - e) / (2.0f * o + kEps) : e / (2.0f * (1.0f - o) + kEps);
}

// Moves only part of the way to the effect: from 0.2 toward 0.8 the factor is about 0.65, giving
// about 0.59.
inline float limitDifference(float o, float e)
{
    return o + (e - o) * sigma(e - o, 1.0f);
}

// The mode table. Inlined into each per-mode row kernel with a constant mode, so the
// switch disappears from the pixel loops.
[[gnu::always_inline]] inline MP_Color applyMode(MP_Color o, MP_Color e, int mode)
{
    // Results are not clamped as a rule, because the mixers fade first and clamp afterwards.
    // Numbers without a case, such as 0, 48, 49 and 59, return the effect unchanged.
    switch (mode) {
    case 1: return perChannel(o, e, [](float a, float b) { return a >= b ? a : b; });
    case 2: return perChannel(o, e, [](float a, float b) { return a <= b ? a : b; });
    case 3: return perChannel(o, e, [](float a, float b) { return a * b; });
    case 4: return perChannel(o, e, [](float a, float b) { return (a + b) * 0.5f; });
    case 5: return perChannel(o, e, [](float a, float b) { return std::sqrt((a + b) * (a * b) * 0.5f); });
    // Goes past the effect by the same distance again: 0.4 and 0.5 give 0.6.
    case 6: return perChannel(o, e, [](float a, float b) { return (b - a) * 2.0f + a; });
    case 7: return perChannel(o, e, [](float a, float b) { return std::fabs(b - a); });
    case 8: return perChannel(o, e, [](float a, float b) { return 1.0f - std::fabs(1.0f - b - a); });
    case 9: return perChannel(o, e, [](float a, float b) { return 1.0f - (1.0f - a) * (1.0f - b); });
    case 10: return perChannel(o, e, [](float a, float b) { return a + b - 2.0f * a * b; });
    case 11:
        // The smaller value squared over the larger one, so 0.2 and 0.4 give about 0.1 in either
        // order.
        return perChannel(o, e, [](float a, float b) { return a < b ? a * a / (b + kEps) : b * b / (a + kEps); });
    case 12: {
        // The square root below would be NaN for a negative effect value, so those are raised to
        // zero first.
        e = {e.r > 0.0f ? e.r : 0.0f, e.g > 0.0f ? e.g : 0.0f, e.b > 0.0f ? e.b : 0.0f};
        return perChannel(o, e, [](float a, float b) {
            // Both formulas return b at a = 0.5, so the switch between them leaves no step. With a
            // = 0.75 and b = 0.25 the result is 0.25 + 0.25 * 0.5 = 0.375.
            return a <= 0.5f ? b + (b - b * b) * (2.0f * a - 1.0f) : b + (std::sqrt(b) - b) * (2.0f * a - 1.0f);
        });
    }
    case 13:
        return perChannel(o, e, [](float a, float b) {
            return a <= 0.5f ? 2.0f * a * b : 1.0f - 2.0f * (1.0f - a) * (1.0f - b);
        });
    case 14: return perChannel(o, e, [](float a, float b) { return b / (1.0f - a + kEps); });
    case 15: return perChannel(o, e, [](float a, float b) { return 1.0f - (1.0f - b) / (a + kEps); });
    case 16: return perChannel(o, e, [](float a, float b) { return a + b; });
    case 17: return perChannel(o, e, [](float a, float b) { return a + b - 1.0f; });
    case 18: return perChannel(o, e, [](float a, float b) { return 2.0f * a + b - 1.0f; });
    case 19: return perChannel(o, e, vividLight);
    case 20:
        return perChannel(o, e, [](float a, float b) {
            // Limits the effect to the span from 2a - 1 to 2a. A source of 0.7 lifts an effect of
            // 0.2 to 0.4, while a source of 0.3 cuts an effect of 0.9 to 0.6.
            if (b < 2.0f * a - 1.0f)
                return 2.0f * a - 1.0f;
            if (b > 2.0f * a)
                return 2.0f * a;
            return b;
        });
    case 21: return perChannel(o, e, [](float a, float b) { return vividLight(a, b) < 0.5f ? 0.0f : 1.0f; });
    case 22: return perChannel(o, e, [](float a, float b) { return b * b / (1.0f - a + kEps); });
    case 23:
        return perChannel(o, e, [](float a, float b) {
            // An effect above 1 would make the divisor negative and flip the sign of the result,
            // so the remainder stops at zero.
            const float rest = 1.0f - b;
            return a * a / ((rest > 0.0f ? rest : 0.0f) + kEps);
        });
    case 24:
        // Minimum minus maximum plus one, which equals one minus the absolute difference: equal
        // values give 1.
        return perChannel(o, e, [](float a, float b) { return (a <= b ? a : b) - (a >= b ? a : b) + 1.0f; });
    case 25: return perChannel(o, e, [](float a, float b) { return b / (a + kEps); });
    case 26: return perChannel(o, e, [](float a, float b) { return std::sqrt(b * b * b + a * a * a); });
    case 27: return perChannel(o, e, [](float a, float b) { return std::sqrt((b * b + a * a) * 0.5f); });
    case 28: {
        // One mean of the effect serves the three channels, while a is still the source channel.
        // Case 29 differs only in the sign of the correction.
        const float m = mean(e);
        return perChannel(o, e, [m](float a, float b) { return b - (m - a) * 0.5f; });
    }
    case 29: {
        const float m = mean(e);
        return perChannel(o, e, [m](float a, float b) { return b + (m - a) * 0.5f; });
    }
    case 30:
        // One decision per pixel from the effect's brightness, unlike hard light (13).
        if ((e.r + e.g + e.b) * 0.33333f < 0.5f)
            return perChannel(o, e, [](float a, float b) { return 2.0f * a * b; });
        return perChannel(o, e, [](float a, float b) { return 1.0f - 2.0f * (1.0f - a) * (1.0f - b); });
    case 31: return perChannel(o, e, [](float a, float b) { return (1.0f - b) * b + a; });
    case 32: return mixBy(o, e, 1.0f - mean(o));
    // Weight for mid tones: 1 at a mean of 0.5, 0.5 at a mean of 0.25, and 0 at black.
    case 33: return mixBy(o, e, 1.0f - std::fabs(0.5f - mean(o)) * 2.0f);
    case 34: return mixBy(o, e, mean(o));
    case 35:
    case 36: {
        // How far the source is from grey.
        const float m = mean(o);
        // Mean distance of the channels from their mean. Pure red gives about 0.44, so mode 36
        // takes about 0.82 of the effect and mode 35 only about 0.1.
        const float d = (std::fabs(m - o.g) + std::fabs(m - o.r) + std::fabs(m - o.b)) * 0.333f;
        if (mode == 36)
            return mixBy(o, e, std::sqrt(std::sqrt(d)));
        const float near = 1.0f - d;
        const float near2 = near * near;
        return mixBy(o, e, near2 * near2);
    }
    case 37: return {e.r, o.g, o.b};
    case 38: return {o.r, e.g, o.b};
    case 39: return {o.r, o.g, e.b};
    case 40: return {o.r, e.g, e.b};
    case 41: return {e.r, o.g, e.b};
    case 42: return {e.r, e.g, o.b};
    case 43: {
        // Squaring narrows the weight of mode 32 to the darker tones: a mean of 0.5 gives about
        // 0.25 instead of 0.5.
        const float dark = 1.0f - mean(o);
        return mixBy(o, e, dark * dark);
    }
    case 44: {
        const float m = mean(o);
        return mixBy(o, e, m * m);
    }
    case 45:
        return perChannel(o, e, [](float a, float b) {
            // Unlike mode 16, the sum is limited before the fade. For 0.8 and 0.8 at opacity 0.5
            // this gives 0.4 + 0.5 = 0.9, where mode 16 gives 0.4 + 0.8 and clamps to 1.
            const float sum = a + b;
            return sum <= 1.0f ? sum : 1.0f;
        });
    case 46: {
        // The effect is scaled by the brightness the source has left: a grey source of 0.5 with an
        // effect of 0.6 gives about 0.8.
        const float room = 1.0f - mean(o);
        return perChannel(o, e, [room](float a, float b) {
            const float sum = b * room + a;
            return sum <= 1.0f ? sum : 1.0f;
        });
    }
    case 47:
        return perChannel(o, e, [](float a, float b) {
            const float sum = b + std::fabs(b - a);
            return sum <= 1.0f ? sum : 1.0f;
        });
    // These modes rebuild the pixel in HSV from parts of source and effect. The conversions are
    // shared, and the inner default stands for mode 58, so a new number in this case list needs
    // its own inner case.
    case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 57: case 58: {
        const Hsv so = toHsv(o);
        const Hsv se = toHsv(e);
        switch (mode) {
        case 50: return fromHsv(se.h, so.s, so.v);
        case 51: return fromHsv(so.h, se.s, so.v);
        case 52: return fromHsv(se.h, se.s, so.v);
        case 53: return fromHsv(so.h, so.s, se.v);
        case 54: return fromHsv(so.h, std::sqrt(so.s * se.s), std::sqrt(so.v * se.v));
        case 55: return fromHsv(so.h, so.s, so.v <= se.v ? so.v : se.v);
        case 56: return fromHsv(so.h, so.s, so.v >= se.v ? so.v : se.v);
        case 57: return fromHsv(so.h, so.s <= se.s ? so.s : se.s, so.v);
        default: return fromHsv(so.h, so.s >= se.s ? so.s : se.s, so.v);
        }
    }
    // The same nine combinations in HSL, in the same order ten numbers higher; the inner default
    // is mode 68.
    case 60: case 61: case 62: case 63: case 64: case 65: case 66: case 67: case 68: {
        const Hsv so = toHsl(o);
        const Hsv se = toHsl(e);
        switch (mode) {
        case 60: return fromHsl(se.h, so.s, so.v);
        case 61: return fromHsl(so.h, se.s, so.v);
        case 62: return fromHsl(se.h, se.s, so.v);
        case 63: return fromHsl(so.h, so.s, se.v);
        case 64: return fromHsl(so.h, std::sqrt(so.s * se.s), std::sqrt(so.v * se.v));
        case 65: return fromHsl(so.h, so.s, so.v <= se.v ? so.v : se.v);
        case 66: return fromHsl(so.h, so.s, so.v >= se.v ? so.v : se.v);
        case 67: return fromHsl(so.h, so.s <= se.s ? so.s : se.s, so.v);
        default: return fromHsl(so.h, so.s >= se.s ? so.s : se.s, so.v);
        }
    }
    case 69: {
        const Hsv so = toHsv(o);
        const Hsv se = toHsv(e);
        // Hue and saturation come from the effect, while brightness moves only part of the way: a
        // difference of 0.4 is applied at about 0.55.
        const float dv = se.v - so.v;
        return fromHsv(se.h, se.s, so.v + dv * sigma(dv, 0.5f));
    }
    case 70: {
        const Hsv so = toHsv(o);
        const Hsv se = toHsv(e);
        // Here saturation is the limited part, with hue and brightness taken over in full.
        const float ds = se.s - so.s;
        return fromHsv(se.h, so.s + ds * sigma(ds, 1.0f), se.v);
    }
    case 71: {
        // Keep near-neutral and extreme tones of the source, let saturated mid tones change.
        const Hsv so = toHsv(o);
        // The weight is zero at black, at full value and for grey, and is largest at value 0.5.
        // There a saturation of 0.64 gives 0.8.
        return mixBy(o, e, std::sqrt((1.0f - std::fabs(0.5f - so.v) * 2.0f) * so.s));
    }
    case 72: return perChannel(o, e, limitDifference);
    case 73: return {limitDifference(o.r, e.r), e.g, e.b};
    case 74: return {e.r, limitDifference(o.g, e.g), e.b};
    case 75: return {e.r, e.g, limitDifference(o.b, e.b)};
    case 76: case 77: case 78: case 79: case 80: case 81: {
        const Hsv so = toHsv(o);
        const float band = mode <= 77 ? warmBand(so.h) : (mode <= 79 ? coolBand(so.h) : greenBand(so.h));
        // Saturation counts as well as hue, since the hue of a near-grey pixel means little. A
        // grey pixel gets 0, so odd modes leave it alone and even modes apply the whole effect.
        const float inBand = std::sqrt(1.0f - band) * std::sqrt(so.s);
        // Even numbers protect the band, odd numbers act only inside it.
        return mixBy(o, e, (mode % 2 == 0) ? 1.0f - inBand : inBand);
    }
    case 82: return mixBy(o, e, std::sqrt(1.0f - mean(o)));
    case 83: return mixBy(o, e, std::sqrt(mean(o)));
    default: return e;
    }
}

// Without a mode and without geometry every channel value is mixed on its own, so the
// rows are walked as flat value arrays, eight values at a time where SSE2 is there. The
// arithmetic is the scalar one step for step (no fused operations), and max/min take
// their second operand for NaN, so the vector path stores exactly what the scalar path
// stores, NaN included.
void mixValuesOpacityOnly(size_t first, size_t end, const uint16_t *source, const uint16_t *processed,
                          uint16_t *destination, float opacity)
{
    // Both loops share this index: the vector loop stops when fewer than eight values remain, and
    // the scalar loop finishes from there.
    size_t i = first;
    // At full opacity the source is left out of the arithmetic; an opacity above 1 is treated the
    // same way and never extrapolates.
    const bool fade = opacity < 1.0f;
    const float keep = 1.0f - opacity;
#if defined(__SSE2__)
    const __m128 toUnit = _mm_set1_ps(MP_INV_65535);
    const __m128 keepV = _mm_set1_ps(keep);
    const __m128 opacityV = _mm_set1_ps(opacity);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 to16 = _mm_set1_ps(65535.0f);
    const __m128i zeroI = _mm_setzero_si128();
    // SSE2 packs with signed saturation only: shift 0..65535 down by 32768 and back.
    const __m128i bias32 = _mm_set1_epi32(32768);
    // Flipping the top bit undoes the shift: 65535 becomes 32767, packs without saturating and
    // returns as 65535, while 0 travels as -32768.
    const __m128i bias16 = _mm_set1_epi16(int16_t(-32768));
    const auto mix4 = [&](__m128i source32, __m128i processed32) {
        const __m128 o = _mm_mul_ps(_mm_cvtepi32_ps(source32), toUnit);
        __m128 x = _mm_mul_ps(_mm_cvtepi32_ps(processed32), toUnit);
        if (fade)
            x = _mm_add_ps(_mm_mul_ps(keepV, o), _mm_mul_ps(opacityV, x));
        x = _mm_min_ps(_mm_max_ps(x, zero), one);
        // The conversion truncates, as the int cast in the scalar loop does; a rounding conversion
        // would store different values.
        return _mm_sub_epi32(_mm_cvttps_epi32(_mm_mul_ps(x, to16)), bias32);
    };
    // Loads and stores are unaligned because the first index depends on the row and width.
    for (; i + 8 <= end; i += 8) {
        const __m128i s16 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + i));
        const __m128i p16 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(processed + i));
        const __m128i low = mix4(_mm_unpacklo_epi16(s16, zeroI), _mm_unpacklo_epi16(p16, zeroI));
        const __m128i high = mix4(_mm_unpackhi_epi16(s16, zeroI), _mm_unpackhi_epi16(p16, zeroI));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(destination + i), _mm_xor_si128(_mm_packs_epi32(low, high), bias16));
    }
#endif
    for (; i < end; ++i) {
        const float o = float(source[i]) * MP_INV_65535;
        float x = float(processed[i]) * MP_INV_65535;
        if (fade)
            x = keep * o + opacity * x;
        destination[i] = uint16_t(int(MP_Clamp01(x) * 65535.0f));
    }
}

// The chunk mix, channel arrays in, RGB16 out. Branch-free per lane, so that the compiler
// vectorises it; the steps and their order are those of MP_FinalMixColor.
template <int Mode, bool Geometry, bool Fade>
inline void mixChunkLoop(const MP_MixChunk &chunk, int count, uint16_t *destination, float opacity)
{
    const float keep = 1.0f - opacity;
    for (int i = 0; i < count; ++i) {
        const MP_Color o{chunk.original[0][i], chunk.original[1][i], chunk.original[2][i]};
        MP_Color e{chunk.processed[0][i], chunk.processed[1][i], chunk.processed[2][i]};
        if constexpr (Mode > 0)
            e = applyMode(o, e, Mode);
        if constexpr (Fade)
            e = {keep * o.r + opacity * e.r, keep * o.g + opacity * e.g, keep * o.b + opacity * e.b};
        e = {MP_Clamp01(e.r), MP_Clamp01(e.g), MP_Clamp01(e.b)};
        if constexpr (Geometry) {
            // Without geometry the blend with g = 1 would return e itself.
            const float g = chunk.geometry[i];
            // Computed even where g is not above zero, so that the loop stays free of branches;
            // the next line then picks the source for those pixels. No clamp follows, so the blend
            // has to return values within 0..1.
            const MP_Color blended = MP_calcGeometryMethodBlend(o, e, g);
            e = g > 0.0f ? blended : o;
        }
        uint16_t *px = destination + 3 * i;
        px[0] = uint16_t(int(e.r * 65535.0f));
        px[1] = uint16_t(int(e.g * 65535.0f));
        px[2] = uint16_t(int(e.b * 65535.0f));
    }
}

#if defined(QM_MIX_AVX2)
// The pixels past the last whole register of the plain mixes below, one at a time with
// the same steps.
template <bool Fade>
inline void mixPlainTail(const MP_MixChunk &chunk, int first, int count, uint16_t *destination, float opacity)
{
    const float keep = 1.0f - opacity;
    for (int i = first; i < count; ++i) {
        for (int c = 0; c < 3; ++c) {
            float e = chunk.processed[c][i];
            if constexpr (Fade)
                e = keep * chunk.original[c][i] + opacity * e;
            destination[3 * i + c] = uint16_t(int(MP_Clamp01(e) * 65535.0f));
        }
    }
}

// The chunk mix without a mode and without geometry, eight pixels at a time, for AVX2:
// the steps of mixChunkLoop, the clamp as one max and one min (max(x, 0) is x > 0 ? x : 0
// and min(y, 1) is y < 1 ? y : 1, NaN included), and the three channels interleaved with
// byte shuffles per four pixels instead of the compiler's general stride-3 store.
// One channel of eight pixels: the fade, the clamp and the conversion to 0..65535.
template <bool Fade>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i mixChannelAvx2(const float *original,
                                                                       const float *processed, __m256 keep,
                                                                       __m256 opacity)
{
    __m256 e = _mm256_loadu_ps(processed);
    // Multiply and add stay separate steps. A fused operation rounds only once, which could push a
    // value across a whole number and change the truncated result.
    if constexpr (Fade)
        e = _mm256_add_ps(_mm256_mul_ps(keep, _mm256_loadu_ps(original)), _mm256_mul_ps(opacity, e));
    e = _mm256_min_ps(_mm256_max_ps(e, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    return _mm256_cvttps_epi32(_mm256_mul_ps(e, _mm256_set1_ps(65535.0f)));
}

// Four pixels from r0..r3 g0..g3 (one register) and b0..b3 (another) into
// r0 g0 b0 r1 g1 b1 r2 g2 and b2 r3 g3 b3.
[[gnu::target("avx2"), gnu::always_inline]] inline void storeFourAvx2(__m128i rg, __m128i b, uint16_t *px)
{
    // An index of -1 writes a zero byte, so each mask leaves gaps that the other register fills
    // and a plain OR joins them. Bytes 8 and 9 of rg, which are g0, land in output value 1.
    const __m128i rgFirst = _mm_setr_epi8(0, 1, 8, 9, -1, -1, 2, 3, 10, 11, -1, -1, 4, 5, 12, 13);
    const __m128i bFirst = _mm_setr_epi8(-1, -1, -1, -1, 0, 1, -1, -1, -1, -1, 2, 3, -1, -1, -1, -1);
    const __m128i rgSecond = _mm_setr_epi8(-1, -1, 6, 7, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i bSecond = _mm_setr_epi8(4, 5, -1, -1, -1, -1, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i first = _mm_or_si128(_mm_shuffle_epi8(rg, rgFirst), _mm_shuffle_epi8(b, bFirst));
    const __m128i second = _mm_or_si128(_mm_shuffle_epi8(rg, rgSecond), _mm_shuffle_epi8(b, bSecond));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(px), first);
    // Only the low eight bytes are stored. With the sixteen before them that makes exactly the
    // twelve values of four pixels, so nothing past them is overwritten.
    _mm_storel_epi64(reinterpret_cast<__m128i *>(px + 8), second);
}

template <bool Fade>
[[gnu::target("avx2")]] void mixChunkPlainAvx2(const MP_MixChunk &chunk, int count, uint16_t *destination,
                                               float opacity)
{
    const float keep = 1.0f - opacity;
    const __m256 keepV = _mm256_set1_ps(keep);
    const __m256 opacityV = _mm256_set1_ps(opacity);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i r = mixChannelAvx2<Fade>(chunk.original[0] + i, chunk.processed[0] + i, keepV, opacityV);
        const __m256i g = mixChannelAvx2<Fade>(chunk.original[1] + i, chunk.processed[1] + i, keepV, opacityV);
        const __m256i b = mixChannelAvx2<Fade>(chunk.original[2] + i, chunk.processed[2] + i, keepV, opacityV);
        // Per 128-bit half: r0..r3 g0..g3 and b0..b3 twice (pixels 0..3, then 4..7).
        const __m256i rg = _mm256_packus_epi32(r, g);
        const __m256i bb = _mm256_packus_epi32(b, b);
        uint16_t *px = destination + 3 * i;
        storeFourAvx2(_mm256_castsi256_si128(rg), _mm256_castsi256_si128(bb), px);
        // The upper half holds pixels 4..7, whose output begins twelve values further on.
        storeFourAvx2(_mm256_extracti128_si256(rg, 1), _mm256_extracti128_si256(bb, 1), px + 12);
    }
    // Takes the last 0 to 7 pixels, since a full register would read and write past count.
    mixPlainTail<Fade>(chunk, i, count, destination, opacity);
}

QM_AVX512_INTRINSICS_BEGIN
// The same sixteen pixels at a time where the engine uses AVX-512: the lanes do the steps
// of mixChannelAvx2, the 32-bit results (0..65535 after the clamp) narrow to 16 bits, and
// one two-table permutation interleaves the channels.
template <bool Fade>
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline __m256i
mixChannelAvx512(const float *original, const float *processed, __m512 keep, __m512 opacity)
{
    __m512 e = _mm512_loadu_ps(processed);
    if constexpr (Fade)
        e = _mm512_add_ps(_mm512_mul_ps(keep, _mm512_loadu_ps(original)), _mm512_mul_ps(opacity, e));
    e = _mm512_min_ps(_mm512_max_ps(e, _mm512_setzero_ps()), _mm512_set1_ps(1.0f));
    // Narrowing keeps the low 16 bits without saturating, which is enough because the clamp has
    // already bounded the values.
    return _mm512_cvtepi32_epi16(_mm512_cvttps_epi32(_mm512_mul_ps(e, _mm512_set1_ps(65535.0f))));
}

template <bool Fade>
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] void
mixChunkPlainAvx512(const MP_MixChunk &chunk, int count, uint16_t *destination, float opacity)
{
    // Output value j of sixteen pixels is channel j % 3 of pixel j / 3: red at index p,
    // green at 16 + p (the first table), blue at 32 + p (the second).
    alignas(64) static constexpr uint16_t kFirst[32] = {0,  16, 32, 1,  17, 33, 2,  18, 34, 3,  19,
                                                         35, 4,  20, 36, 5,  21, 37, 6,  22, 38, 7,
                                                         23, 39, 8,  24, 40, 9,  25, 41, 10, 26};
    // Continues at output value 32, the blue of pixel 10, hence index 42. Only the first sixteen
    // entries matter; the zeros fill the register and their results are not stored.
    alignas(64) static constexpr uint16_t kSecond[32] = {42, 11, 27, 43, 12, 28, 44, 13, 29, 45, 14,
                                                          30, 46, 15, 31, 47, 0,  0,  0,  0,  0,  0,
                                                          0,  0,  0,  0,  0,  0,  0,  0,  0,  0};
    // These loads require 64-byte alignment, which the alignas on the tables provides.
    const __m512i first = _mm512_load_si512(kFirst);
    const __m512i second = _mm512_load_si512(kSecond);
    const __m512 keepV = _mm512_set1_ps(1.0f - opacity);
    const __m512 opacityV = _mm512_set1_ps(opacity);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i r = mixChannelAvx512<Fade>(chunk.original[0] + i, chunk.processed[0] + i, keepV, opacityV);
        const __m256i g = mixChannelAvx512<Fade>(chunk.original[1] + i, chunk.processed[1] + i, keepV, opacityV);
        const __m256i b = mixChannelAvx512<Fade>(chunk.original[2] + i, chunk.processed[2] + i, keepV, opacityV);
        const __m512i rg = _mm512_inserti64x4(_mm512_castsi256_si512(r), g, 1);
        // The cast leaves the upper half undefined. The blue indices run from 32 to 47 and so read
        // only the lower half.
        const __m512i bb = _mm512_castsi256_si512(b);
        uint16_t *px = destination + 3 * i;
        _mm512_storeu_si512(px, _mm512_permutex2var_epi16(rg, first, bb));
        // The second store is half as wide: 32 values and then 16 make the 48 values of sixteen
        // pixels.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(px + 32),
                            _mm512_castsi512_si256(_mm512_permutex2var_epi16(rg, second, bb)));
    }
    mixPlainTail<Fade>(chunk, i, count, destination, opacity);
}
QM_AVX512_INTRINSICS_END
#endif

template <int Mode, bool Geometry>
void mixChunk(const MP_MixChunk &chunk, int count, uint16_t *destination, float opacity)
{
#if defined(QM_MIX_AVX2)
    // Decided at compile time, so the other mode and geometry combinations carry no trace of these
    // kernels and go straight to the general loop.
    if constexpr (Mode == 0 && !Geometry) {
        // Has to be tested before the plain AVX2 branch, which would also accept this case.
        // Because the level is part of the test, a lower level switches off the wider kernel too.
        if (mp_simd::level() == mp_simd::Level::Avx2 && mp_simd::avx512()) {
            if (opacity < 1.0f)
                mixChunkPlainAvx512<true>(chunk, count, destination, opacity);
            else
                mixChunkPlainAvx512<false>(chunk, count, destination, opacity);
            return;
        }
        if (mp_simd::level() == mp_simd::Level::Avx2) {
            if (opacity < 1.0f)
                mixChunkPlainAvx2<true>(chunk, count, destination, opacity);
            else
                mixChunkPlainAvx2<false>(chunk, count, destination, opacity);
            return;
        }
    }
#endif
    // The fade is chosen once per chunk and becomes a template constant, which keeps the test out
    // of the pixel loop.
    if (opacity < 1.0f)
        MP_RunSimd([&] { mixChunkLoop<Mode, Geometry, true>(chunk, count, destination, opacity); });
    else
        MP_RunSimd([&] { mixChunkLoop<Mode, Geometry, false>(chunk, count, destination, opacity); });
}

template <bool Geometry, size_t... Modes>
constexpr std::array<MP_MixChunkFn, sizeof...(Modes)> makeChunkMixers(std::index_sequence<Modes...>)
{
    // The position in the array is the mode number, so a lookup needs no further mapping.
    return {&mixChunk<int(Modes), Geometry>...};
}

constexpr auto kPlainChunkMixers = makeChunkMixers<false>(std::make_index_sequence<MP_LAYER_MODE_COUNT>());
constexpr auto kGeometryChunkMixers = makeChunkMixers<true>(std::make_index_sequence<MP_LAYER_MODE_COUNT>());

// Folds negative and too large numbers to 0, which keeps the table lookup within bounds for
// whatever a parameter record contains.
inline int mixerIndex(int mode)
{
    return (mode > 0 && mode < MP_LAYER_MODE_COUNT) ? mode : 0;
}

// The two-pass mix with a mode or geometry: the rows in chunks, the source and the
// processed image converted to channel arrays, then the chunk mix.
void mixRowsInChunks(int firstRow, int endRow, int width, const uint16_t *source, const uint16_t *processed,
                     uint16_t *destination, int mode, float opacity, const MP_Params *params)
{
    const bool geometry = params->geometry_needed != 0;
    // Mode and geometry are the same for all rows of the call, so the mixer is looked up once.
    const MP_MixChunkFn mix = MP_SelectMixChunk(mode, geometry);
    MP_RunSimd([&] {
        MP_MixChunk chunk;
        for (int y = firstRow; y < endRow; ++y) {
            const size_t rowOffset = size_t(y) * size_t(width) * 3;
            for (int x0 = 0; x0 < width; x0 += MP_MixChunk::kSize) {
                // The last chunk of a row may be shorter: with chunks of 64, a width of 100 is
                // handled as 64 and 36.
                const int count = std::min(MP_MixChunk::kSize, width - x0);
                const size_t at = rowOffset + size_t(x0) * 3;
                if (geometry) {
                    MP_calcGeometryRowOpacity(y, x0, x0 + count, params, chunk.geometry);
                    // Whole chunks outside every shape keep the source; whole chunks fully
                    // inside need no geometry blend. Both take the flat path (with opacity 0
                    // it stores the source value, as the pixel path does).
                    bool outside = true;
                    bool inside = true;
                    for (int i = 0; i < count; ++i) {
                        outside = outside && chunk.geometry[i] <= 0.0f;
                        // Compares with exactly 1, because even a slightly lower opacity still
                        // needs the geometry blend.
                        inside = inside && chunk.geometry[i] == 1.0f;
                    }
                    // Outside the shapes the source is the result in every mode, so the flat path
                    // always fits. Fully inside it fits only without a mode, since the flat path
                    // applies none.
                    if (outside || (inside && mixerIndex(mode) == 0)) {
                        mixValuesOpacityOnly(at, at + size_t(count) * 3, source, processed, destination,
                                             outside ? 0.0f : opacity);
                        continue;
                    }
                }
                const uint16_t *src = source + at;
                const uint16_t *eff = processed + at;
                for (int i = 0; i < count; ++i)
                    for (int c = 0; c < 3; ++c) {
                        // Uses the same scale factor as the flat path, so chunks that take
                        // different paths within one row agree.
                        chunk.original[c][i] = float(src[3 * i + c]) * MP_INV_65535;
                        chunk.processed[c][i] = float(eff[3 * i + c]) * MP_INV_65535;
                    }
                mix(chunk, count, destination + at, opacity);
            }
        }
    });
}

} // namespace

// Blends a single colour with the mode chosen at run time. Opacity and clamping are left to the
// caller, and the result may lie outside 0..1.
MP_Color MP_calcLayerMethodOpacity(MP_Color color0, MP_Color colore, int mode)
{
    return applyMode(color0, colore, mode);
}

void MP_GetLayerSettings(const MP_Params *params, int row, int *mode, float *opacity)
{
    // A row outside the record reads as no mode at full opacity, so the processed image is used as
    // it is.
    if (row < 0 || row >= MP_MAX_PARAMETER) {
        *mode = 0;
        *opacity = 1.0f;
        return;
    }
    // NaN fails both comparisons below and so also ends up as mode 0. Ordinary values are cut
    // toward zero: 12.9 becomes 12.
    const float modeValue = params->p[row][0];
    // A damaged preset may hold anything; converting it unchecked would be undefined.
    *mode = (modeValue > -1.0e6f && modeValue < 1.0e6f) ? int(modeValue) : 0;
    *opacity = params->p[row][1] * 0.01f;
}

MP_MixChunkFn MP_SelectMixChunk(int mode, bool geometry)
{
    // The returned mixer expects its geometry array to be filled exactly when geometry was true
    // here.
    return (geometry ? kGeometryChunkMixers : kPlainChunkMixers)[size_t(mixerIndex(mode))];
}

bool MP_MixIsPlainFade(int mode, bool geometry)
{
    // Goes by the folded index, so an unknown mode number counts as a plain fade, in line with the
    // mixer that would be selected for it.
    return mixerIndex(mode) == 0 && !geometry;
}

void MP_FinalMixRows(int firstRow, int endRow, int width, const uint16_t *source, const uint16_t *processed,
                     uint16_t *destination, int mode, float opacity, const MP_Params *params)
{
    // Rows are half open, and the image pointers refer to row 0 of the whole image, not to the
    // band. The flat walk needs value indices, hence the factor 3: rows 2 to 4 at width 100 cover
    // values 600 to 1199.
    if (mixerIndex(mode) == 0 && params->geometry_needed == 0) {
        mixValuesOpacityOnly(size_t(firstRow) * size_t(width) * 3, size_t(endRow) * size_t(width) * 3, source,
                             processed, destination, opacity);
        return;
    }
    mixRowsInChunks(firstRow, endRow, width, source, processed, destination, mode, opacity, params);
}
