#pragma once
// Powers of floats computed in double precision and rounded to float, for pixel loops
// that would otherwise call the C library's powf once per value. Their loops vectorise;
// the results must still be powf's bit for bit.
//
// powf is not correctly rounded: where the exact power lies very close to a tie between
// two neighbouring floats it may round either way (and its FMA and non-FMA forms may
// differ there). The double results below are within 2^-40 of the exact power (2^12
// units of the double's last place), far inside that band. Rounding to float drops the
// 29 low mantissa bits of the double, and they read 1 << 28 exactly at a tie; a result
// whose dropped bits lie within MP_POW_TIE_MARGIN of that (0.035 of a float step, so
// about 7 values in 100), or outside the normal floats, is flagged, and the caller
// computes that value with std::pow. Everywhere else both round to the same float. The
// margin is eleven times the largest distance from a tie (1.71e6 units) at which powf
// was seen to round the other way, over every float for the whole-number powers and
// over two billion pairs for the general one, with both forms of the library;
// guarded_pow_test.cpp repeats a sample, so that a library with a larger error is
// noticed.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

inline constexpr int32_t MP_POW_TIE_MARGIN = (1 << 24) + (1 << 21);

namespace mp_pow
{

// 1 where r is not in the range of normal floats (negative, zero, subnormal, too large,
// NaN).
inline int32_t outsideFloats(double r)
{
    const int32_t biased = int32_t(std::bit_cast<uint64_t>(r) >> 52); // with the sign bit: negative r is out of range
    return int32_t(biased < 1023 - 126) | int32_t(biased > 1023 + 127);
}

// 1 where r lies within `margin` (in units of the double's last place) of a tie between
// two neighbouring floats.
inline int32_t inTieBand(double r, int32_t margin = MP_POW_TIE_MARGIN)
{
    const int32_t dropped = int32_t(uint32_t(std::bit_cast<uint64_t>(r)) & 0x1FFFFFFFu) - (1 << 28);
    return int32_t(dropped > -margin) & int32_t(dropped < margin);
}

// 1 where the float nearest r might not be powf's result: r near a tie, or not in the
// range of normal floats.
inline int32_t nearTie(double r) { return outsideFloats(r) | inTieBand(r); }

// log2 x for a positive normal float: x = 2^k m with m in [sqrt(1/2), sqrt(2)), ln m =
// 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.1716, by its series up to s^17 (the rest
// below 2^-50 of the sum). The series in s^2 is evaluated in pairs of terms and powers
// of s^2 (Estrin's scheme) rather than by Horner's rule: shorter chains of dependent
// operations, which the processor overlaps better.
inline double log2Positive(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const int32_t k = int32_t(bits - 0x3F3504F3u) >> 23; // 0x3F3504F3: sqrt(1/2)
    const double m = double(std::bit_cast<float>(bits - (uint32_t(k) << 23)));
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double p01 = 1.0 + z * (1.0 / 3.0);
    const double p23 = 1.0 / 5.0 + z * (1.0 / 7.0);
    const double p45 = 1.0 / 9.0 + z * (1.0 / 11.0);
    const double p67 = 1.0 / 13.0 + z * (1.0 / 15.0);
    const double p03 = p01 + z2 * p23;
    const double p47 = p45 + z2 * p67;
    const double series = (p03 + z4 * p47) + (z4 * z4) * (1.0 / 17.0);
    constexpr double kTwoOverLn2 = 2.0 / 0.693147180559945309417232121458176568;
    return double(k) + s * series * kTwoOverLn2;
}

// t = n + f with n the nearest integer: f ln 2 and 2^n, for the series below.
struct Exp2Split
{
    double y;     // (t - n) ln 2
    double scale; // 2^n
};

inline Exp2Split exp2Split(double t)
{
    constexpr double kShifter = 0x1.8p52; // t + kShifter holds round(t) in its low bits
    const double shifted = t + kShifter;
    const double n = shifted - kShifter;
    return {(t - n) * 0.693147180559945309417232121458176568,
            std::bit_cast<double>((std::bit_cast<uint64_t>(shifted) + 1023u) << 52)};
}

// e^y's Taylor series to the 7th power (y2 = y^2, y4 = y^4), in Estrin's scheme.
inline double exp2Series7(double y, double y2, double y4)
{
    const double q01 = 1.0 + y;
    const double q23 = 1.0 / 2.0 + y * (1.0 / 6.0);
    const double q45 = 1.0 / 24.0 + y * (1.0 / 120.0);
    const double q67 = 1.0 / 720.0 + y * (1.0 / 5040.0);
    return (q01 + y2 * q23) + y4 * (q45 + y2 * q67);
}

// 2^t for |t| < 1000 (other t give some value): t = n + f with n the nearest integer,
// |f| <= 1/2, 2^f = e^(f ln 2) by its Taylor series to the 10th power (the rest below
// 2^-42), in Estrin's scheme as above; 2^n put into the exponent bits.
inline double exp2Bounded(double t)
{
    const Exp2Split split = exp2Split(t);
    const double y = split.y;
    const double y2 = y * y;
    const double y4 = y2 * y2;
    const double q89 = 1.0 / 40320.0 + y * (1.0 / 362880.0);
    const double q810 = q89 + y2 * (1.0 / 3628800.0);
    const double series = exp2Series7(y, y2, y4) + (y4 * y4) * q810;
    return series * split.scale;
}

// 2^t as exp2Bounded, to the 7th power of the series only: within 1.1e-8 of 2^t
// (relative; 0.18 of a float step, under kCoarseError units of the double's last place),
// for callers that widen their tie band by that much.
inline constexpr int32_t kCoarseError = 1 << 27;

inline double exp2Coarse(double t)
{
    const Exp2Split split = exp2Split(t);
    const double y = split.y;
    const double y2 = y * y;
    return exp2Series7(y, y2, y2 * y2) * split.scale;
}

// fn(i) for every lane i < count whose flag library[i] (0 or 1) is set, in order. The
// flags are gathered into bit masks of 32 lanes first, in a loop that vectorises, and
// the set bits visited: the few flagged lanes then cost no branch per lane.
template <class Fn> inline void forFlagged(const int32_t *library, int count, Fn &&fn)
{
    for (int first = 0; first < count; first += 32) {
        const int lanes = count - first < 32 ? count - first : 32;
        uint32_t bits = 0;
        for (int b = 0; b < lanes; ++b)
            bits |= uint32_t(library[first + b]) << b;
        while (bits) {
            fn(first + std::countr_zero(bits));
            bits &= bits - 1;
        }
    }
}

} // namespace mp_pow

// The rest of std::pow(x, y) from t = y log2 x (mp_pow::log2Positive): the power where
// `library` comes back 0; where it comes back 1 the caller must call std::pow(x, y)
// itself. +0 to a positive power is exact (+0); other x that are not positive normal
// floats, and every non-finite case, are flagged.
inline float MP_GuardedPowFromLog(float x, float y, double t, int32_t &library)
{
    const int32_t normal = int32_t(x >= FLT_MIN) & int32_t(x <= FLT_MAX);
    // Flagged rather than clamped: clamps next to the other tests keep the loop from
    // vectorising. The bound also keeps the error of the double power (which grows with
    // |t|) far below the margin.
    const int32_t bounded = int32_t(t > -150.0) & int32_t(t < 150.0); // past the float range
    const double r = mp_pow::exp2Bounded(t);
    const int32_t zeroToPositive = int32_t(std::bit_cast<uint32_t>(x) == 0u) & int32_t(y > 0.0f); // not -0
    library = (mp_pow::nearTie(r) | ((normal & bounded) ^ 1)) & (zeroToPositive ^ 1);
    return zeroToPositive ? 0.0f : float(r);
}

inline float MP_GuardedPow(float x, float y, int32_t &library)
{
    return MP_GuardedPowFromLog(x, y, double(y) * mp_pow::log2Positive(x), library);
}

// std::pow(x, 8.0f) and std::pow(x, 4.0f) likewise, by squaring: x^2 is exact in double,
// x^8 within 3 units of its last place.
inline float MP_GuardedPow4(float x, int32_t &library)
{
    const double x2 = double(x) * double(x);
    const double r = x2 * x2;
    library = mp_pow::nearTie(r);
    return float(r);
}

inline float MP_GuardedPow8(float x, int32_t &library)
{
    const double x2 = double(x) * double(x);
    const double x4 = x2 * x2;
    const double r = x4 * x4;
    library = mp_pow::nearTie(r);
    return float(r);
}

// Rows of powers for the pixel loops: the guarded powers in a loop that vectorises, then
// the flagged values (about 7 in a hundred) through the library.

// out[i] = std::pow(x[i] * scale, y[i]) for i < count, given t[i] = y[i] log2(x[i] x
// scale) as mp_pow::log2Positive computes it (or from a table of its values).
template <int N>
inline void MP_PowRowFromLogs(const float (&x)[N], float scale, const float (&y)[N], const double (&t)[N],
                              float (&out)[N], int count)
{
    alignas(64) int32_t library[N];
    int32_t anyLibrary = 0;
    for (int i = 0; i < count; ++i) {
        out[i] = MP_GuardedPowFromLog(x[i] * scale, y[i], t[i], library[i]);
        anyLibrary |= library[i];
    }
    if (anyLibrary)
        mp_pow::forFlagged(library, count, [&](int i) { out[i] = std::pow(x[i] * scale, y[i]); });
}

// For a caller that uses only keep(i, power) of each power (the sample it stores, say):
// out[i] for i < count a float whose keep(i, out[i]) is keep(i, std::pow(x[i] * scale,
// y[i])), t as for MP_PowRowFromLogs. Within the tie band powf's error leaves it one of
// the two floats either side of the tie; where keep gives both the same value there is
// nothing for the library to decide. So the power can be coarser (exp2Coarse) and the band wider: only
// the values whose two candidates keep apart (about one in a thousand for 16-bit
// samples) and those outside the normal floats go to std::pow.
template <int N, class KeepFn>
inline void MP_KeptPowRowFromLogs(const float (&x)[N], float scale, const float (&y)[N], const double (&t)[N],
                                  float (&out)[N], int count, const KeepFn &keep)
{
    // The power may lie up to kCoarseError from r: outside the widened band it is still
    // further than the margin from the tie, on r's side; inside, the exact power stays
    // nearer than 0.54 of a float step to the tie, so powf still gives one of its two
    // floats.
    constexpr int32_t kBand = MP_POW_TIE_MARGIN + mp_pow::kCoarseError;
    alignas(64) int32_t library[N];
    int32_t anyLibrary = 0;
    for (int i = 0; i < count; ++i) {
        const float base = x[i] * scale;
        const int32_t normal = int32_t(base >= FLT_MIN) & int32_t(base <= FLT_MAX);
        const int32_t bounded = int32_t(t[i] > -150.0) & int32_t(t[i] < 150.0); // as in MP_GuardedPowFromLog
        const double r = mp_pow::exp2Coarse(t[i]);
        const int32_t zeroToPositive = int32_t(std::bit_cast<uint32_t>(base) == 0u) & int32_t(y[i] > 0.0f);
        const float nearest = float(r);
        // The neighbour of `nearest` on r's side: the other end of the tie r lies next to.
        const float other =
            std::bit_cast<float>(std::bit_cast<uint32_t>(nearest) + (r > double(nearest) ? 1u : 0xFFFFFFFFu));
        const int32_t undecided = mp_pow::inTieBand(r, kBand) & int32_t(keep(i, nearest) != keep(i, other));
        library[i] = (mp_pow::outsideFloats(r) | undecided | ((normal & bounded) ^ 1)) & (zeroToPositive ^ 1);
        out[i] = zeroToPositive ? 0.0f : nearest;
        anyLibrary |= library[i];
    }
    if (anyLibrary)
        mp_pow::forFlagged(library, count, [&](int i) { out[i] = std::pow(x[i] * scale, y[i]); });
}

// out[i] = std::pow(x[i] * scale, y[i]) for i < count. The logarithms and the powers in
// loops of their own: each loop's chain of dependent operations is then short enough
// for the processor to overlap several iterations.
template <int N>
inline void MP_PowRow(const float (&x)[N], float scale, const float (&y)[N], float (&out)[N], int count)
{
    alignas(64) double t[N];
    for (int i = 0; i < count; ++i)
        t[i] = double(y[i]) * mp_pow::log2Positive(x[i] * scale);
    MP_PowRowFromLogs(x, scale, y, t, out, count);
}

// values[i] = std::pow(values[i], float(Power)) for i < count, Power 4 or 8.
template <int Power, int N> inline void MP_WholePowRow(float (&values)[N], int count)
{
    static_assert(Power == 4 || Power == 8);
    alignas(64) int32_t library[N];
    alignas(64) float power[N];
    int32_t anyLibrary = 0;
    for (int i = 0; i < count; ++i) {
        power[i] = Power == 8 ? MP_GuardedPow8(values[i], library[i]) : MP_GuardedPow4(values[i], library[i]);
        anyLibrary |= library[i];
    }
    if (anyLibrary)
        mp_pow::forFlagged(library, count, [&](int i) { power[i] = std::pow(values[i], float(Power)); });
    for (int i = 0; i < count; ++i)
        values[i] = power[i];
}
