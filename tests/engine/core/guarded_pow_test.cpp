#include "core/guarded_pow.h"
#include "core/simd_dispatch.h"
#include "operators/operator_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace guarded_pow_test {

constexpr int kRow = 128;

// The e-th of the exponents the sample tests take over the centre light's range 0..8: the
// whole powers 0..3 first, then spread pseudo-randomly.
float sampleExponent(int e)
{
    return e < 4 ? float(e) : 8.0f * float(uint32_t(e) * 2654435761u % 1000003u) / 1000003.0f;
}

// Samples first..first+count-1 as the operator takes them (xs x k), each to `exponent`,
// with the logarithms it computes.
void fillSampleRow(int first, int count, float exponent, float k, float *xs, float *ys, double *t)
{
    for (int i = 0; i < count; ++i) {
        xs[i] = float(first + i);
        ys[i] = exponent;
        t[i] = double(exponent) * mp_pow::log2Positive(xs[i] * k);
    }
}

uint32_t bitsOf(float x) { return std::bit_cast<uint32_t>(x); }

// Runs `values` through MP_WholePowRow in rows and counts the results that differ in any
// bit from std::pow.
template <int Power> int wholePowMismatches(const std::vector<float> &values)
{
    int mismatches = 0;
    for (size_t first = 0; first < values.size(); first += kRow) {
        const int count = int(std::min<size_t>(kRow, values.size() - first));
        alignas(64) float row[kRow];
        for (int i = 0; i < count; ++i)
            row[i] = values[first + i];
        MP_WholePowRow<Power>(row, count);
        for (int i = 0; i < count; ++i)
            if (bitsOf(row[i]) != bitsOf(std::pow(values[first + i], float(Power)))) {
                if (mismatches < 5)
                    ADD_FAILURE() << values[first + i] << "^" << Power << ": " << row[i];
                ++mismatches;
            }
    }
    return mismatches;
}

// The same for MP_PowRow over pairs (x scaled by `scale`, y); also counts the values the
// library had to compute.
struct PowRowResult {
    int mismatches = 0;
    int64_t flagged = 0;
};

PowRowResult powRow(const std::vector<float> &x, const std::vector<float> &y, float scale)
{
    PowRowResult result;
    for (size_t first = 0; first < x.size(); first += kRow) {
        const int count = int(std::min<size_t>(kRow, x.size() - first));
        alignas(64) float xs[kRow], ys[kRow], out[kRow];
        for (int i = 0; i < count; ++i) {
            xs[i] = x[first + i];
            ys[i] = y[first + i];
            int32_t library = 0;
            MP_GuardedPow(xs[i] * scale, ys[i], library);
            result.flagged += library;
        }
        MP_PowRow(xs, scale, ys, out, count);
        for (int i = 0; i < count; ++i)
            if (bitsOf(out[i]) != bitsOf(std::pow(xs[i] * scale, ys[i]))) {
                if (result.mismatches < 5)
                    ADD_FAILURE() << xs[i] * scale << "^" << ys[i] << ": " << out[i];
                ++result.mismatches;
            }
    }
    return result;
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(GuardedPow, SpecialValuesAreTheLibrarys)
{
    const float xs[] = {0.0f, -0.0f, FLT_TRUE_MIN, FLT_MIN, 1e-5f, 0.5f,  1.0f, 1.5f,  65535.0f,
                        FLT_MAX, kInf, -kInf,     kNaN,    -0.5f, -2.0f, -FLT_MIN, 1.0f - FLT_EPSILON / 2};
    const float ys[] = {0.0f,  -0.0f, 1e-7f, 0.5f, 1.0f,  3.0f, 8.0f, 8.0001f,
                        -1.0f, -2.5f, 200.0f, -200.0f, kInf, -kInf, kNaN};
    std::vector<float> x, y;
    for (float a : xs)
        for (float b : ys) {
            x.push_back(a);
            y.push_back(b);
        }
    EXPECT_EQ(powRow(x, y, 1.0f).mismatches, 0);
    const std::vector<float> whole(std::begin(xs), std::end(xs));
    EXPECT_EQ(wholePowMismatches<4>(whole), 0);
    EXPECT_EQ(wholePowMismatches<8>(whole), 0);
}

// A sample of the values the colour key's weights take (|w| up to 1.2, both signs), every
// 251st float: a library whose powers stray further from the exact ones than the guard
// allows shows up here.
TEST(GuardedPow, WholePowersMatchTheLibraryOnASample)
{
    std::vector<float> values;
    for (uint32_t bits = 0; bits <= bitsOf(1.25f); bits += 251) {
        values.push_back(std::bit_cast<float>(bits));
        values.push_back(-std::bit_cast<float>(bits));
    }
    EXPECT_EQ(wholePowMismatches<4>(values), 0);
    EXPECT_EQ(wholePowMismatches<8>(values), 0);
}

// Every 16-bit sample value to 64 exponents over 0..8 (the centre light's range), as the
// operator computes them (sample x k); the library computes only about 7 in a hundred.
TEST(GuardedPow, PowersOfSamplesMatchTheLibraryOnASample)
{
    std::vector<float> x, y;
    for (int e = 0; e < 64; ++e) {
        const float exponent = sampleExponent(e);
        for (int v = 0; v < 65536; ++v) {
            x.push_back(float(v));
            y.push_back(exponent);
        }
    }
    const PowRowResult result = powRow(x, y, 1.0f / 65535.0f);
    EXPECT_EQ(result.mismatches, 0);
    EXPECT_LT(double(result.flagged) / double(x.size()), 0.15);
}

// The same pairs for a caller that keeps only the stored samples, stored plainly or faded
// at 60 % into a source colour: they are the library's samples, though the library
// computes only the few values whose tie the store does not settle.
TEST(GuardedPow, StoredPowersOfSamplesMatchTheLibrarysSamples)
{
    constexpr float k = 1.0f / 65535.0f;
    const auto sourceOf = [](int i) { return float(uint32_t(i) * 2654435761u >> 16) * k; };
    const auto plain = [](int, float power) { return MP_StoreUnit(power); };
    int64_t mismatches = 0, misrounded = 0;
    const auto check = [&](const char *what, int first, int exponentStep, const auto &keep) {
        const float exponent = sampleExponent(exponentStep);
        alignas(64) float xs[kRow], ys[kRow], out[kRow];
        alignas(64) double t[kRow];
        fillSampleRow(first, kRow, exponent, k, xs, ys, t);
        MP_KeptPowRowFromLogs(xs, k, ys, t, out, kRow, keep);
        for (int i = 0; i < kRow; ++i) {
            const float expected = std::pow(xs[i] * k, exponent);
            int32_t flagged = 0;
            misrounded += bitsOf(MP_GuardedPowFromLog(xs[i] * k, exponent, t[i], flagged)) != bitsOf(expected);
            if (keep(i, out[i]) != keep(i, expected)) {
                if (mismatches < 5)
                    ADD_FAILURE() << what << ": " << xs[i] * k << "^" << exponent << ": " << out[i] << ", library "
                                  << expected;
                ++mismatches;
            }
        }
    };
    for (int e = 0; e < 96; ++e)
        for (int first = 0; first < 65536; first += kRow) {
            check("stored", first, e, plain);
            check("faded", first, e, [&](int i, float power) { return MP_FadeStore(sourceOf(first + i), power, 0.6f); });
        }
    EXPECT_EQ(mismatches, 0);
    // The sample must hold powers the library rounds away from the float nearest the
    // double power, or a wrong choice of the other candidate would go unseen.
    EXPECT_GT(misrounded, 0);
}

#if defined(__x86_64__) && defined(__GNUC__)
QM_AVX512_INTRINSICS_BEGIN
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized" // the intrinsics' undefined sources, as in the engine
// The AVX-512 power of eight logarithms at a time, written to memory for a test compiled
// for any processor.
[[gnu::target("avx2,fma,avx512f,avx512bw,avx512dq,avx512vl"), gnu::noinline]] void exp2Sixteenths(const double *t,
                                                                                                  double *r)
{
    _mm512_storeu_pd(r, mp_pow::exp2SixteenthsAvx512(_mm512_loadu_pd(t)));
}
#pragma GCC diagnostic pop
QM_AVX512_INTRINSICS_END

// Its bound, on which the band of the stored powers rests: every step of 2^-12 over the
// range the powers use, and the doubles either side of each point halfway between two
// sixteenths, where the reduced argument is largest and the rounding of 16t picks the
// neighbouring table entry.
TEST(GuardedPow, SixteenthsPowerStaysWithinItsBound)
{
    if (!mp_simd::avx512())
        GTEST_SKIP() << "no AVX-512 on this processor";
    std::vector<double> ts;
    for (double t = -150.0; t < 150.0; t += 0x1p-12)
        ts.push_back(t);
    for (int k = -150 * 32 + 1; k < 150 * 32; k += 2) // k / 32 halfway between sixteenths
        for (double side : {-1.0, 1.0})
            ts.push_back(std::nextafter(double(k) / 32.0, side * 200.0));
    double worst = 0.0;
    alignas(64) double r[8];
    for (size_t first = 0; first + 8 <= ts.size(); first += 8) {
        exp2Sixteenths(ts.data() + first, r);
        for (int i = 0; i < 8; ++i) {
            const long double exact = std::exp2l(static_cast<long double>(ts[first + size_t(i)]));
            worst = std::max(worst, double(std::fabs((static_cast<long double>(r[i]) - exact) / exact)));
        }
    }
    EXPECT_LT(worst, 4.3e-11) << worst;
    // The band allows the coarse power's 1.1e-8: the bound must not come near it.
    EXPECT_GT(worst, 0.0);
}

// The stored powers of the AVX-512 rows, plain and faded as above: every sample to 96
// exponents over the centre light's range, in rows of every length up to 128 in turn, so
// that the lanes past the row's end are exercised too; the samples are the library's.
TEST(GuardedPow, StoredPowersOfTheWideRowsMatchTheLibrarysSamples)
{
    if (!mp_simd::avx512())
        GTEST_SKIP() << "no AVX-512 on this processor";
    constexpr float k = 1.0f / 65535.0f;
    constexpr float opacity = 0.6f;
    int64_t mismatches = 0;
    int length = 1;
    for (int e = 0; e < 96; ++e) {
        const float exponent = sampleExponent(e);
        for (int first = 0; first < 65536; first += length, length = length % kRow + 1) {
            const int count = std::min(length, 65536 - first);
            alignas(64) float xs[kRow], ys[kRow], sources[kRow], stored[kRow], faded[kRow];
            alignas(64) double t[kRow];
            fillSampleRow(first, count, exponent, k, xs, ys, t);
            for (int i = 0; i < count; ++i)
                sources[i] = float(uint32_t(first + i) * 2654435761u >> 16) * k;
            // Must stay: the rows write only their own lanes.
            stored[count % kRow] = faded[count % kRow] = -1.0f;
            mp_pow::storedPowRowFromLogsAvx512(xs, k, ys, t, stored, count);
            mp_pow::fadedPowRowFromLogsAvx512(xs, k, ys, t, faded, count, sources, opacity);
            if (count < kRow) {
                EXPECT_EQ(stored[count], -1.0f);
                EXPECT_EQ(faded[count], -1.0f);
            }
            for (int i = 0; i < count; ++i) {
                const float expected = std::pow(xs[i] * k, exponent);
                const bool wrong =
                    MP_StoreUnit(stored[i]) != MP_StoreUnit(expected) ||
                    MP_FadeStore(sources[i], faded[i], opacity) != MP_FadeStore(sources[i], expected, opacity);
                if (wrong && mismatches++ < 5)
                    ADD_FAILURE() << xs[i] * k << "^" << exponent << ": " << stored[i] << " and " << faded[i]
                                  << ", library " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}
#endif

} // namespace guarded_pow_test
