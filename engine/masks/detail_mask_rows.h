#pragma once
// The detail mask's arithmetic for a row of pixels, shared by the mask pass and by passes
// that make the mask of a few rows themselves as they go, so that it never goes through
// memory. Inline, so that it is compiled for the instruction set of the loop it sits in;
// every lane does the scalar operations in their order, so the values are the same bits
// at every level.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mp_detail_mask
{

// The curve of sensitivity s: (variance / 65535^2 (1 - floor) + floor)^exponent.
struct DetailCurve {
    float floor, exponent;
};

// The sensitivity is held to 0..1 (NaN to 0) first: a record's slider just outside its
// range gave the root of a negative number, or a negative floor under a negative exponent,
// and so a mask of NaN.
inline DetailCurve detailCurveOf(float sensitivity)
{
    const float s = sensitivity > 0.0f ? std::min(sensitivity, 1.0f) : 0.0f;
    return {((1.0f - s) * 0.99f + 0.01f) * 0.0001f, 0.8f - 0.799f * std::sqrt(s)};
}

// The approximation below holds for the curve's range of exponents only.
inline bool detailCurveApproximates(DetailCurve curve)
{
    return curve.exponent >= 0.0009f && curve.exponent <= 0.8f && curve.floor >= 1.0e-7f;
}

// The curve's value by the library's power.
inline float detailCurveExact(DetailCurve curve, float variance)
{
    return std::pow(variance / 4294836225.0f * (1.0f - curve.floor) + curve.floor, curve.exponent);
}

// The weighted variance of an edge column's pixel (x, y): neighbours outside the plane
// are left out of both means; with wrapColumns the columns wrap round instead. sample(x, y)
// gives a luminance inside the plane.
template <class SampleFn> float detailEdgeVariance(SampleFn &&sample, int x, int y, int w, int h, bool wrapColumns)
{
    static constexpr int kWeights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    int values[9], weights[9], count = 0, sum = 0, weightSum = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= h)
            continue;
        for (int dx = -1; dx <= 1; ++dx) {
            int xx = x + dx;
            if (wrapColumns)
                xx = (xx + w) % w;
            else if (xx < 0 || xx >= w)
                continue;
            values[count] = sample(xx, yy);
            weights[count] = kWeights[dy + 1][dx + 1];
            sum += values[count];
            weightSum += weights[count];
            ++count;
        }
    }
    const float mean = float(sum) / float(count);
    float variance = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float d = mean - float(values[i]);
        variance += float(weights[i]) * d * d;
    }
    return variance / float(weightSum);
}

// The weighted variances of the inner columns 1 .. w - 2 of one row. Plain arrays, so that
// the loop goes eight pixels wide where the processor allows; every lane does the scalar
// operations in their order, so the values are the same bits either way. The samples are
// 16-bit luminances, or the same values already as floats (a block that reads each sample
// nine times converts it once).
template <class Sample>
inline void detailMaskVariances(const Sample *__restrict above, const Sample *__restrict row,
                                const Sample *__restrict below, float *__restrict variances, int w)
{
    for (int x = 1; x < w - 1; ++x) {
        const float v0 = float(above[x - 1]), v1 = float(above[x]), v2 = float(above[x + 1]);
        const float v3 = float(row[x - 1]), v4 = float(row[x]), v5 = float(row[x + 1]);
        const float v6 = float(below[x - 1]), v7 = float(below[x]), v8 = float(below[x + 1]);
        const float sum = v0 + v1 + v2 + v3 + v4 + v5 + v6 + v7 + v8;
        const float mean = sum * 0.11111111f;
        const float d0 = mean - v0, d1 = mean - v1, d2 = mean - v2, d3 = mean - v3, d4 = mean - v4, d5 = mean - v5,
                    d6 = mean - v6, d7 = mean - v7, d8 = mean - v8;
        float variance = 1.0f * d0 * d0;
        variance += 2.0f * d1 * d1;
        variance += 1.0f * d2 * d2;
        variance += 2.0f * d3 * d3;
        variance += 4.0f * d4 * d4;
        variance += 2.0f * d5 * d5;
        variance += 1.0f * d6 * d6;
        variance += 2.0f * d7 * d7;
        variance += 1.0f * d8 * d8;
        variances[x] = variance * 0.0625f;
    }
}

// The curve's exponent split so that its product with a binary exponent (|E| < 64) is
// exact in single precision: the high part keeps 17 significant bits.
struct DetailCurveSplit {
    float high, low;
};

inline DetailCurveSplit detailCurveSplit(float exponent)
{
    uint32_t bits;
    std::memcpy(&bits, &exponent, sizeof bits);
    bits &= ~uint32_t(0x7f);
    DetailCurveSplit split;
    std::memcpy(&split.high, &bits, sizeof bits);
    split.low = exponent - split.high;
    return split;
}

// 65535 x e^g x 2^n for g = f ln 2, f in (-1, 1), and n clamped to -126 .. 0: e^g by its
// Taylor series up to g^Degree (Horner's steps from the highest term), 2^n from the
// exponent bits.
template <int Degree> inline float detailExp2Scaled(float g, int32_t n)
{
    static_assert(Degree >= 2 && Degree <= 10);
    constexpr float kInverseFactorials[] = {1.0f,
                                            1.0f,
                                            0.5f,
                                            1.0f / 6.0f,
                                            1.0f / 24.0f,
                                            1.0f / 120.0f,
                                            1.0f / 720.0f,
                                            1.0f / 5040.0f,
                                            1.0f / 40320.0f,
                                            1.0f / 362880.0f,
                                            1.0f / 3628800.0f};
    float p = kInverseFactorials[Degree];
#pragma GCC unroll 10
    for (int k = Degree - 1; k >= 0; --k)
        p = p * g + kInverseFactorials[k];
    const int32_t scaleBits = (std::min(std::max(n, -126), 0) + 127) << 23;
    float scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    return 65535.0f * (p * scale);
}

// A positive normal float a as 2^binary x m with m in [sqrt(1/2), sqrt(2)]: returns
// u = (m - 1) / (m + 1), whose odd series gives log2 m.
inline float detailLog2Split(float a, int32_t &binary)
{
    int32_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    binary = (bits >> 23) - 127;
    const int32_t mantissaBits = (bits & 0x7fffff) | 0x3f800000;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    const int32_t upper = m > 1.41421356f;
    m *= 1.0f - 0.5f * float(upper);
    binary += upper;
    return (m - 1.0f) / (m + 1.0f);
}

// 65535 a^e of the detail curve for the inner columns from their variances, without a
// library call so that the loop runs eight pixels wide: log2 of the mantissa by its odd
// series, exp2 of the rest by its Taylor polynomial, the binary exponent's share kept
// exact. Within 2 units in the last place of 65535 a^e for a in the curve's range
// (checked over every float of that range for the sensitivities 0 .. 1; a never leaves it,
// as the variance is a bounded sum of squares and the floor is positive).
inline void detailMaskCurveApprox(const float *__restrict variances, float *__restrict values, int w, float floor,
                                  float exponent, DetailCurveSplit split)
{
    for (int x = 1; x < w - 1; ++x) {
        const float a = variances[x] / 4294836225.0f * (1.0f - floor) + floor;
        int32_t binary;
        const float u = detailLog2Split(a, binary), u2 = u * u;
        const float log2m =
            u * (2.8853900817779268f +
                 u2 * (0.96179669392597560f +
                       u2 * (0.57707801635558536f + u2 * (0.41219858311113240f + u2 * 0.32059889797532520f))));
        const float e = float(binary);
        const float whole = split.high * e;
        const float n = float(int(whole));
        const float f = (whole - n) + (split.low * e + exponent * log2m);
        values[x] = detailExp2Scaled<10>(f * 0.69314718055994531f, int32_t(n));
    }
}

// The mask values of the inner columns from their curve values: the approximation decides
// the truncation to an integer unless it lies within its error (with a wide margin) of a
// whole number; those columns are marked, and the caller gives them the library's power,
// so the mask keeps the bits of the plain formula. The emphasis term picks its half of
// the luminance by factors of 0 and 1, which leave the product as the branches form it.
inline void detailMaskCompose(const float *__restrict curve, const uint16_t *__restrict row, uint16_t *__restrict out,
                              uint8_t *__restrict doubtful, int w, float emphasis, bool invert)
{
    const float brightShare = emphasis > 0.0f ? 1.0f : 0.0f, darkShare = emphasis < 0.0f ? 1.0f : 0.0f;
    // No half (an emphasis of 0 or NaN) adds nothing.
    const float factor = brightShare + darkShare > 0.0f ? emphasis : 0.0f;
    // The marks and the values in loops of their own, each of one element width, so that
    // both go eight pixels wide; the inversion as 65535 - value or 0 + value, taken modulo
    // 2^16 as the 16-bit store takes it.
    for (int x = 1; x < w - 1; ++x) {
        const float approx = curve[x];
        const float fraction = approx - float(int(approx));
        const float margin = approx * 5.0e-7f + 1.0e-3f;
        doubtful[x] = uint8_t(!(approx >= 0.0f) | (fraction < margin) | (fraction > 1.0f - margin));
    }
    const uint32_t base = invert ? 65535u : 0u, sign = invert ? ~0u : 1u;
    for (int x = 1; x < w - 1; ++x) {
        const int l = row[x];
        const float half =
            float(2 * std::max(0, l - 32768)) * brightShare + float(2 * std::min(32767, l) - 65534) * darkShare;
        const int value = std::min(65535, int(curve[x]) + int(factor * half));
        out[x] = uint16_t(base + sign * uint32_t(value));
    }
}

// The mask value of curve value a (the curve's power of the variance's share, at least the
// floor) by the library's power: min(65535, trunc(65535 a^exponent)). As a grows, so does
// the value (the power rounds a result of higher precision to single, which keeps the
// order; the products and the truncation keep it too).
inline int detailCurveValue(DetailCurve curve, float a)
{
    return std::min(65535, int(65535.0f * std::pow(a, curve.exponent)));
}

// The curve's mask values as steps over a: thresholds()[k] is the smallest a of the
// curve's range whose value is k or more (0 where every a has it, infinity for 65536), so
// that from a guess within 0.5 of 65535 a^exponent, rounded to the whole number r, the
// value is r - (a < thresholds[r]): the library's power for every pixel at the price of
// one table read, which only guesses close to a whole number need (see kGuessMargin).
// (Checked against detailCurveValue over every float of the range for the detail mask's
// default sensitivity.)
//
// The guess splits a into 2^E m with m in [1, 2): 65535 2^(E exponent) from a table over
// -E (0 .. 31, which holds every curve's floor), m^exponent by a cubic about the middle of
// m's sixteenth of [1, 2) (its top four mantissa bits), whose next term stays below 1e-7
// of the value. Both tables are small enough for a register's lanes, so the wide forms
// look them up by permutes rather than memory reads.
class DetailCurveSteps
{
public:
    static constexpr int kBinaries = 32, kPieces = 16;

    explicit DetailCurveSteps(DetailCurve curve);

    const float *thresholds() const { return m_thresholds.data(); }
    DetailCurve curve() const { return m_curve; }

    // The guess's tables: scaledPowers()[i] = 65535 2^(-i exponent); the cubic of piece k
    // is ((cubic3 y + cubic2) y + cubic1) y + cubic0 for y = m - centres[k].
    const float *scaledPowers() const { return m_scaledPowers; }
    const float *centres() const { return m_centres; }
    const float *cubic(int degree) const { return m_cubic[degree]; }

    // The guess at 65535 a^exponent (a positive and normal). The wide forms do these
    // operations lane by lane.
    float guessOf(float a) const
    {
        uint32_t bits;
        std::memcpy(&bits, &a, sizeof bits);
        const int piece = int((bits >> 19) & 15u);
        const uint32_t mantissaBits = (bits & 0x7fffffu) | 0x3f800000u;
        float m;
        std::memcpy(&m, &mantissaBits, sizeof m);
        const int binary = std::min(127 - int(bits >> 23), kBinaries - 1) & (kBinaries - 1);
        const float y = m - m_centres[piece];
        float p = m_cubic[3][piece] * y + m_cubic[2][piece];
        p = p * y + m_cubic[1][piece];
        p = p * y + m_cubic[0][piece];
        return p * m_scaledPowers[binary];
    }

    // The guess's error stays below this share of it over the default curve's range (about
    // 2.9e-7 at most): a guess farther than that from a whole number has the power's value
    // below it, and only the rest need the step table, whose reads cost more than the guess.
    static constexpr float kGuessMargin = 4.0e-7f;

    // The whole part of the guess, and whether the step table must decide instead.
    static int wholeOf(float guess, bool &doubtful)
    {
        const int whole = std::clamp(int(guess), 0, 65535);
        const float fraction = guess - float(whole), margin = guess * kGuessMargin;
        doubtful = !(fraction >= margin) || !(fraction <= 1.0f - margin);
        return whole;
    }

    // The value of a by the step table from the guess rounded: the power's value is the
    // guess's whole number or the one below.
    int stepValue(float a, float guess) const
    {
        const int step = std::clamp(int(guess + 0.5f), 0, 65535);
        return step - int(a < m_thresholds[size_t(step)]);
    }

    // The value of a, as the wide forms take it lane by lane.
    int value(float a) const
    {
        const float guess = guessOf(a);
        bool doubtful;
        const int whole = wholeOf(guess, doubtful);
        return doubtful ? stepValue(a, guess) : whole;
    }

private:
    DetailCurve m_curve;
    std::vector<float> m_thresholds; // 65537 entries
    alignas(64) float m_scaledPowers[kBinaries];
    alignas(64) float m_centres[kPieces];
    alignas(64) float m_cubic[4][kPieces];
};

// The steps of the default sensitivity 0.5, made once.
const DetailCurveSteps &detailCurveStepsOfDefault();

} // namespace mp_detail_mask
