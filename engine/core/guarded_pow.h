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

#include "core/simd_dispatch.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__) && defined(__GNUC__)
QM_AVX512_INTRINSICS_BEGIN
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi" // the vectors pass only between inline functions
#define QM_POW_AVX512 gnu::target("avx2,fma,avx512f,avx512bw,avx512dq,avx512vl")
namespace mp_pow
{

// 2^(j/16) for j = 0..15, each the double nearest the exact value.
alignas(64) inline constexpr double kExp2Sixteenths[16] = {
    0x1.0000000000000p+0, 0x1.0b5586cf9890fp+0, 0x1.172b83c7d517bp+0, 0x1.2387a6e756238p+0,
    0x1.306fe0a31b715p+0, 0x1.3dea64c123422p+0, 0x1.4bfdad5362a27p+0, 0x1.5ab07dd485429p+0,
    0x1.6a09e667f3bcdp+0, 0x1.7a11473eb0187p+0, 0x1.8ace5422aa0dbp+0, 0x1.9c49182a3f090p+0,
    0x1.ae89f995ad3adp+0, 0x1.c199bdd85529cp+0, 0x1.d5818dcfba487p+0, 0x1.ea4afa2a490dap+0};

// 2^t for |t| < 1000 (other t give some value), eight at a time, with fewer operations
// than exp2Coarse and a tighter bound: t = (16n + j) / 16 + f with 16n + j the integer
// nearest 16t, j = 0..15, so |f| <= 1/32 and f = t - (16n + j) / 16 exactly (the two
// differ by at most 1/32 and are within a factor 2 of each other unless (16n + j) is 0).
// 2^t = 2^n 2^(j/16) e^y, y = f ln 2, |y| <= 0.02167; e^y by its Taylor series to y^4,
// whose rest is below |y|^5 / 120 x e^|y| < 4.2e-11; the table value, the four steps of
// the series and the product each round once (below 1e-15 together). So the result lies
// within 4.3e-11 of 2^t, relative: far inside kCoarseError, which MP_KeptPowRowFromLogs
// allows exp2Coarse. 2^n is added to the exponent bits, which holds while the result is
// a normal double.
[[QM_POW_AVX512, gnu::always_inline]] inline __m512d exp2SixteenthsAvx512(__m512d t)
{
    // The products by 16 and 1/16 are exact, so each fused step rounds once, as the sum or
    // difference alone would.
    const __m512d shifter = _mm512_set1_pd(0x1.8p52); // t x 16 + shifter holds round(16 t) in its low bits
    const __m512d shifted = _mm512_fmadd_pd(t, _mm512_set1_pd(16.0), shifter);
    const __m512d nearest16 = _mm512_sub_pd(shifted, shifter);
    const __m512d f = _mm512_fnmadd_pd(nearest16, _mm512_set1_pd(1.0 / 16.0), t);
    const __m512i bits = _mm512_castpd_si512(shifted);
    // The low four bits of each lane pick the table entry.
    const __m512d table =
        _mm512_permutex2var_pd(_mm512_load_pd(kExp2Sixteenths), bits, _mm512_load_pd(kExp2Sixteenths + 8));
    // e^(f ln 2) = 1 + f ln 2 + (f ln 2)^2 / 2 + ..., the coefficients ln 2^k / k!.
    __m512d series = _mm512_fmadd_pd(f, _mm512_set1_pd(0.009618129107628477), _mm512_set1_pd(0.05550410866482158));
    series = _mm512_fmadd_pd(f, series, _mm512_set1_pd(0.24022650695910072));
    series = _mm512_fmadd_pd(f, series, _mm512_set1_pd(0.6931471805599453));
    series = _mm512_fmadd_pd(f, series, _mm512_set1_pd(1.0));
    const __m512d mantissa = _mm512_mul_pd(table, series);
    // (16n + j) with j cleared, moved up by 48 bits: n in the exponent field. Bits above
    // the 16 kept wrap away, which is right for |n| < 2048.
    const __m512i scale = _mm512_slli_epi64(_mm512_andnot_si512(_mm512_set1_epi64(15), bits), 48);
    return _mm512_castsi512_pd(_mm512_add_epi64(_mm512_castpd_si512(mantissa), scale));
}

// MP_StoreUnit of 16 floats (as 32-bit integers).
[[QM_POW_AVX512, gnu::always_inline]] inline __m512i storeUnitAvx512(__m512 power)
{
    const __m512 held = _mm512_min_ps(_mm512_max_ps(power, _mm512_setzero_ps()), _mm512_set1_ps(1.0f));
    return _mm512_cvttps_epi32(_mm512_mul_ps(held, _mm512_set1_ps(65535.0f)));
}

// Lanes of r in the range of normal floats (outsideFloats' complement).
[[QM_POW_AVX512, gnu::always_inline]] inline __mmask8 inFloatsAvx512(__m512d r)
{
    return __mmask8(_mm512_cmp_pd_mask(r, _mm512_set1_pd(0x1p-126), _CMP_GE_OQ) &
                    _mm512_cmp_pd_mask(r, _mm512_set1_pd(0x1p128), _CMP_LT_OQ));
}

// Lanes of t within MP_GuardedPowFromLog's bound.
[[QM_POW_AVX512, gnu::always_inline]] inline __mmask8 boundedAvx512(__m512d t)
{
    return __mmask8(_mm512_cmp_pd_mask(t, _mm512_set1_pd(-150.0), _CMP_GT_OQ) &
                    _mm512_cmp_pd_mask(t, _mm512_set1_pd(150.0), _CMP_LT_OQ));
}

// MP_KeptPowRowFromLogs written out for AVX-512, for a keep that stores sixteen powers at
// a time: store(first, live, power) gives the samples (as 32-bit integers) of lanes
// first .. first + 15 (those past the row's end, outside `live`, count for nothing), and
// must be the scalar keep lane for lane. The same candidates, band and
// flags, with the powers from exp2SixteenthsAvx512, whose bound lies inside the one the
// band allows. The compiled general row mixes 16 floats with twice 8 doubles and spends
// much of its time moving masks between them; here each half stays in its registers.
template <class StoreFn>
[[QM_POW_AVX512, gnu::always_inline]] inline void keptPowRowFromLogsAvx512(const float *x, float scale, const float *y,
                                                                           const double *t, float *out, int count,
                                                                           const StoreFn &store)
{
    constexpr int32_t kBand = MP_POW_TIE_MARGIN + kCoarseError;
    const __m512i one = _mm512_set1_epi32(1);
    const __m512 zero = _mm512_setzero_ps();
    for (int first = 0; first < count; first += 16) {
        const __mmask16 live = count - first >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (count - first)) - 1u);
        const __m512 base = _mm512_mul_ps(_mm512_maskz_loadu_ps(live, x + first), _mm512_set1_ps(scale));
        const __m512 exponent = _mm512_maskz_loadu_ps(live, y + first);
        const __m512d t0 = _mm512_maskz_loadu_pd(__mmask8(live), t + first);
        const __m512d t1 = _mm512_maskz_loadu_pd(__mmask8(live >> 8), t + first + 8);
        const __m512d r0 = exp2SixteenthsAvx512(t0);
        const __m512d r1 = exp2SixteenthsAvx512(t1);
        const __m256 near0 = _mm512_cvtpd_ps(r0);
        const __m256 near1 = _mm512_cvtpd_ps(r1);
        const __m512 nearest = _mm512_insertf32x8(_mm512_zextps256_ps512(near0), near1, 1);
        // The neighbour of `nearest` on r's side: the other end of the tie r lies next to.
        const __mmask16 above = _mm512_kunpackb(_mm512_cmp_pd_mask(r1, _mm512_cvtps_pd(near1), _CMP_GT_OQ),
                                                _mm512_cmp_pd_mask(r0, _mm512_cvtps_pd(near0), _CMP_GT_OQ));
        const __m512i nearBits = _mm512_castps_si512(nearest);
        const __m512 other =
            _mm512_castsi512_ps(_mm512_mask_add_epi32(_mm512_sub_epi32(nearBits, one), above, nearBits, one));
        // The 29 bits rounding to float drops, against half a float step (inTieBand).
        const __m512i low = _mm512_inserti64x4(_mm512_zextsi256_si512(_mm512_cvtepi64_epi32(_mm512_castpd_si512(r0))),
                                               _mm512_cvtepi64_epi32(_mm512_castpd_si512(r1)), 1);
        const __m512i dropped =
            _mm512_sub_epi32(_mm512_and_si512(low, _mm512_set1_epi32(0x1FFFFFFF)), _mm512_set1_epi32(1 << 28));
        const __mmask16 inBand = _mm512_cmplt_epi32_mask(_mm512_abs_epi32(dropped), _mm512_set1_epi32(kBand));
        const __mmask16 undecided =
            inBand & _mm512_cmpneq_epi32_mask(store(first, live, nearest), store(first, live, other));
        const __mmask16 representable = _mm512_kunpackb(inFloatsAvx512(r1), inFloatsAvx512(r0));
        const __mmask16 normal = _mm512_cmp_ps_mask(base, _mm512_set1_ps(FLT_MIN), _CMP_GE_OQ) &
                                 _mm512_cmp_ps_mask(base, _mm512_set1_ps(FLT_MAX), _CMP_LE_OQ) &
                                 _mm512_kunpackb(boundedAvx512(t1), boundedAvx512(t0));
        const __mmask16 zeroToPositive = _mm512_testn_epi32_mask(_mm512_castps_si512(base), _mm512_castps_si512(base)) &
                                         _mm512_cmp_ps_mask(exponent, zero, _CMP_GT_OQ);
        _mm512_mask_storeu_ps(out + first, live, _mm512_mask_mov_ps(nearest, zeroToPositive, zero));
        uint32_t library = uint32_t(((~representable) | undecided | (~normal)) & ~zeroToPositive & live) & 0xFFFFu;
        while (library) {
            const int i = first + std::countr_zero(library);
            out[i] = std::pow(x[i] * scale, y[i]);
            library &= library - 1;
        }
    }
}

// The stores of keptPowRowFromLogsAvx512. The plain store of a sample, MP_StoreUnit:
struct StoreUnitLanes {
    [[QM_POW_AVX512, gnu::always_inline]] __m512i operator()(int, __mmask16, __m512 power) const
    {
        return storeUnitAvx512(power);
    }
};

// The plain fade below full opacity, MP_FadeStore(original[i], power, opacity)
// (core/blend_modes.h; its steps, in its order).
struct FadeStoreLanes {
    const float *original;
    __m512 keep;    // 1 - opacity
    __m512 opacity; // below 1
    [[QM_POW_AVX512, gnu::always_inline]] __m512i operator()(int first, __mmask16 live, __m512 power) const
    {
        const __m512 kept = _mm512_mul_ps(keep, _mm512_maskz_loadu_ps(live, original + first));
        return storeUnitAvx512(_mm512_add_ps(kept, _mm512_mul_ps(opacity, power)));
    }
};

[[QM_POW_AVX512, gnu::noinline]] inline void storedPowRowFromLogsAvx512(const float *x, float scale, const float *y,
                                                                        const double *t, float *out, int count)
{
    keptPowRowFromLogsAvx512(x, scale, y, t, out, count, StoreUnitLanes{});
}

// The row for the samples MP_FadeStore(original[i], power, opacity) stores.
[[QM_POW_AVX512, gnu::noinline]] inline void fadedPowRowFromLogsAvx512(const float *x, float scale, const float *y,
                                                                       const double *t, float *out, int count,
                                                                       const float *original, float opacity)
{
    if (opacity < 1.0f)
        keptPowRowFromLogsAvx512(x, scale, y, t, out, count,
                                 FadeStoreLanes{original, _mm512_set1_ps(1.0f - opacity), _mm512_set1_ps(opacity)});
    else
        keptPowRowFromLogsAvx512(x, scale, y, t, out, count, StoreUnitLanes{});
}

} // namespace mp_pow
#undef QM_POW_AVX512
#pragma GCC diagnostic pop
#endif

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
