#pragma once
// sqrt(v / 65535) of 16-bit integers v, sixteen lanes at a time, with the bits of the
// library's division and root (std::sqrt(float(v) / 65535.0f)) but without the divider,
// whose two long operations cost more than the few short ones here.

#if defined(__x86_64__) && defined(__GNUC__)
#include "core/simd_dispatch.h"

#include <immintrin.h>

namespace mp_unit_roots
{

QM_AVX512_INTRINSICS_BEGIN
// Lanes of v outside 0 .. 65535 give no meaningful root. The quotient by the product with
// the divisor's reciprocal and one correction by its residual (exact by the fused
// operations); the root by the estimate of the reciprocal root, refined once as a
// reciprocal and once as the root. Checked against the library for every v.
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 unitRoots(__m512i v)
{
    const __m512 value = _mm512_maskz_cvtepi32_ps(0xffff, v);
    const __m512 divisor = _mm512_set1_ps(65535.0f), reciprocal = _mm512_set1_ps(1.0f / 65535.0f);
    const __m512 guess = _mm512_mul_ps(value, reciprocal);
    const __m512 q = _mm512_fmadd_ps(_mm512_fnmadd_ps(guess, divisor, value), reciprocal, guess);
    const __m512 estimate = _mm512_maskz_rsqrt14_ps(0xffff, q);
    const __m512 square = _mm512_mul_ps(_mm512_mul_ps(q, estimate), estimate);
    const __m512 inverse =
        _mm512_mul_ps(estimate, _mm512_fnmadd_ps(_mm512_set1_ps(0.5f), square, _mm512_set1_ps(1.5f)));
    const __m512 root = _mm512_mul_ps(q, inverse);
    const __m512 refined =
        _mm512_fmadd_ps(_mm512_fnmadd_ps(root, root, q), _mm512_mul_ps(inverse, _mm512_set1_ps(0.5f)), root);
    // The estimate of 0 is infinite, which leaves no number: the root of 0 is 0.
    return _mm512_mask_mov_ps(refined, _mm512_cmp_ps_mask(q, _mm512_setzero_ps(), _CMP_EQ_OQ), _mm512_setzero_ps());
}
QM_AVX512_INTRINSICS_END

} // namespace mp_unit_roots
#endif
