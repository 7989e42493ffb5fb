#include "core/unit_roots.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace unit_roots_test
{

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx512f")]] void rootsOf(int first, float *roots)
{
    const __m512i v = _mm512_add_epi32(_mm512_set1_epi32(first),
                                       _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    _mm512_storeu_ps(roots, mp_unit_roots::unitRoots(v));
}

// Every 16-bit value's root has the library's bits: the noise weights computed from it
// must equal the table filled by the library.
TEST(UnitRoots, EveryValueGivesTheLibrarysRoot)
{
    if (!__builtin_cpu_supports("avx512f"))
        GTEST_SKIP() << "no AVX-512 on this processor";
    int wrong = 0, firstWrong = -1;
    for (int first = 0; first < 65536; first += 16) {
        float roots[16];
        rootsOf(first, roots);
        for (int k = 0; k < 16; ++k) {
            const int v = first + k;
            if (std::bit_cast<uint32_t>(roots[k]) != std::bit_cast<uint32_t>(std::sqrt(float(v) / 65535.0f)) &&
                wrong++ == 0)
                firstWrong = v;
        }
    }
    EXPECT_EQ(wrong, 0) << "first at " << firstWrong;
}
#endif

} // namespace unit_roots_test
