#pragma once
// Scalar maths shared by every operator. They are inline because operators call them
// per pixel; all work on single-precision floats except the int variants, and the
// precision of each (double log and exp, float powers) is part of the bit-exact result.

#include <bit>
#include <cmath>
#include <cstdint>

inline float MP_Abs(float x) { return std::fabs(x); }

inline float MP_Log(float x) { return float(std::log(double(x))); }

inline float MP_Log2(float x) { return float(std::log(x)) / float(std::log(2.0)); }

inline float MP_LogBase(float a, float b) { return float(std::log(a)) / float(std::log(b)); }

inline float MP_Exp(float x) { return float(std::exp(double(x))); }

inline float MP_Sqrt(float x) { return std::sqrt(x); }

inline float MP_Pow(float a, float b) { return std::pow(a, b); }

inline float MP_MinF(float a, float b) { return a <= b ? a : b; }

inline float MP_MaxF(float a, float b) { return a >= b ? a : b; }

// std::fmax and std::fmin as the C library computes them (a NaN operand gives the other
// one; of two equal values, zeros of either sign included, the second), written as
// selects so that loops calling them stay vectorisable instead of calling the library.
// The NaN test is a select of its own rather than part of the condition: nested calls
// otherwise leave the vectoriser a select between two truth values, which it cannot do.
inline float MP_FMax(float a, float b)
{
    const float larger = a > b ? a : b;
    return b != b ? a : larger;
}

inline float MP_FMin(float a, float b)
{
    const float smaller = a < b ? a : b;
    return b != b ? a : smaller;
}

// condition ? a : b by the bits of the two values, for values read from tables: both
// reads stay unconditional, where a select lets the compiler move each read into its
// branch (a masked read, which keeps the loop from vectorising).
inline float MP_SelectBits(bool condition, float a, float b)
{
    const uint32_t mask = 0u - uint32_t(condition);
    return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & mask) | (std::bit_cast<uint32_t>(b) & ~mask));
}

inline int MP_Min(int a, int b) { return b < a ? b : a; }

inline int MP_Max(int a, int b) { return a < b ? b : a; }

inline float MP_Sign(float x)
{
    if (x == 0.0f)
        return 0.0f;
    return x > 0.0f ? 1.0f : -1.0f;
}

inline float MP_ClampF(float x, float lo, float hi)
{
    // Selects rather than early returns (the same values, NaN passed through), so that
    // pixel loops calling it vectorise.
    return x < lo ? lo : (x > hi ? hi : x);
}

inline int MP_Clamp(int x, int lo, int hi)
{
    if (x < lo)
        return lo;
    if (x > hi)
        return hi;
    return x;
}

// clamp(int(x), lo, hi) for every x, NaN and values beyond the int range included (which
// int(x) alone leaves undefined): a count or size computed from a record's value, which a
// stored preset may set to anything. NaN gives lo.
inline int MP_TruncToInt(float x, int lo, int hi)
{
    // int(x) is defined from -2^31 up to below 2^31.
    if (!(x >= -2147483648.0f))
        return lo;
    if (!(x < 2147483648.0f))
        return hi;
    return MP_Clamp(int(x), lo, hi);
}

// Normalises v (three floats) in place and copies it to out. A zero vector has no
// direction; it becomes the unit diagonal so that callers never divide by zero.
inline void MP_Normalize3(float *out, float *v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) {
        v[0] = v[1] = v[2] = 0.57734996f;
    } else {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}
