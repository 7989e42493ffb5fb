#include "core/simd_dispatch.h"

#include <atomic>

namespace mp_simd
{

namespace
{

Level detect()
{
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
