/*
 * Reads the processor's features and QM_SIMD_LEVEL once, during static initialisation, into two
 * constant limits. Beside each limit sits an atomic choice that starts equal to it. The setters
 * can lower a choice or raise it again, but not past its limit.
 */
#include "core/simd_dispatch.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace mp_simd
{

namespace
{

Level detect()
{
    // QM_SIMD_LEVEL=baseline keeps the baseline forms, for comparisons on one machine;
    // QM_SIMD_LEVEL=avx2 keeps AVX2 without the AVX-512 dot products.
    if (const char *wanted = std::getenv("QM_SIMD_LEVEL"); wanted && std::strcmp(wanted, "baseline") == 0)
        return Level::Baseline;
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return Level::Avx2;
#endif
    return Level::Baseline;
}

bool detectDotProducts()
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (const char *wanted = std::getenv("QM_SIMD_LEVEL"); wanted && std::strcmp(wanted, "avx2") == 0)
        return false;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vnni");
#else
    return false;
#endif
}

// Initialisers run from top to bottom here, so each limit must stay above the choice that copies
// it.
const Level g_supported = detect();
std::atomic<Level> g_level{g_supported};
const bool g_dotProductsSupported = detectDotProducts();
std::atomic<bool> g_dotProducts{g_dotProductsSupported};

} // namespace

Level level()
{
    return g_level.load(std::memory_order_relaxed);
}

Level supportedLevel()
{
    return g_supported;
}

Level setLevel(Level wanted)
{
    const Level chosen = int(wanted) <= int(g_supported) ? wanted : g_supported;
    g_level.store(chosen, std::memory_order_relaxed);
    return chosen;
}

bool avx512()
{
    // With QM_SIMD_LEVEL=baseline the flag can still be true on a capable processor; the level
    // test is what gives false then.
    return g_dotProducts.load(std::memory_order_relaxed) && level() == Level::Avx2;
}

bool setAvx512(bool wanted)
{
    // Returns the stored flag, which may be true while avx512() is false at Baseline.
    return g_dotProducts.exchange(wanted && g_dotProductsSupported, std::memory_order_relaxed);
}

} // namespace mp_simd
