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
    // QM_SIMD_LEVEL=baseline keeps the baseline forms, for comparisons on one machine.
    if (const char *wanted = std::getenv("QM_SIMD_LEVEL"); wanted && std::strcmp(wanted, "baseline") == 0)
        return Level::Baseline;
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return Level::Avx2;
#endif
    return Level::Baseline;
}

const Level g_supported = detect();
std::atomic<Level> g_level{g_supported};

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

} // namespace mp_simd
