#pragma once
// Run-time choice of the instruction set the pixel loops run with. The default build
// targets the baseline of the architecture; the band functions of the operator frame are
// compiled a second time for AVX2, where the compiler vectorises their loops eight pixels
// wide, and the processor's support picks one of the two at run time. (The compiler's
// generic tuning still reads tables lane by lane there, without gather instructions; a
// loop that needs gathers asks for them itself.)
//
// Both forms compute the same bits: the engine is compiled without contraction into fused
// multiply-adds (-ffp-contract=off) and without reassociation, so a vector lane performs
// exactly the single-precision operations of the scalar code, in the same order. The
// tests run both levels and compare.

namespace mp_simd
{

enum class Level {
    Baseline, // what the build targets (SSE2 on x86-64)
    Avx2,
};

// The level in use: the best the processor supports, unless lowered by setLevel.
Level level();
// The best level the processor supports.
Level supportedLevel();
// Chooses the level for the following calls, limited to the supported one; returns the
// level now in use. For tests and comparisons; not to be changed while bands run.
Level setLevel(Level wanted);

// Whether the loops written or compiled for AVX-512 (with its 16-bit dot products, VNNI)
// use it: at the AVX2 level, where the processor has it, unless turned off. Among them are
// the band functions of the operator frame. They compute the same bits as the AVX2 forms.
// setAvx512 is for tests and comparisons, like setLevel; it returns the previous choice.
bool avx512();
bool setAvx512(bool wanted);

#if defined(__x86_64__) && defined(__GNUC__)
template <class Fn, class... Args> [[gnu::target("avx2"), gnu::flatten]] void runAvx2(Fn &fn, Args... args)
{
    fn(args...);
}

template <class Fn, class... Args>
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::flatten]] void runAvx512(Fn &fn, Args... args)
{
    fn(args...);
}
#endif

template <class Fn, class... Args> [[gnu::flatten]] void runBaseline(Fn &fn, Args... args)
{
    fn(args...);
}

} // namespace mp_simd

// Calls fn(args...) compiled for the level in use: everything the call inlines (the
// band's loops and the per-pixel lambdas they call) is generated for that level.
template <class Fn, class... Args> inline void MP_RunSimd(Fn &&fn, Args... args)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (mp_simd::level() == mp_simd::Level::Avx2) {
        mp_simd::runAvx2(fn, args...);
        return;
    }
#endif
    mp_simd::runBaseline(fn, args...);
}

// MP_RunSimd, compiled for AVX-512's registers where avx512() allows it.
template <class Fn, class... Args> inline void MP_RunSimdWide(Fn &&fn, Args... args)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (mp_simd::avx512()) {
        mp_simd::runAvx512(fn, args...);
        return;
    }
#endif
    MP_RunSimd(fn, args...);
}

// GCC 12's AVX-512 header starts some conversions from a self-initialised register, which
// its uninitialised-use check then reports wherever such a conversion is inlined. Code
// written with those intrinsics sits between these two.
#if defined(__GNUC__) && !defined(__clang__)
#define QM_AVX512_INTRINSICS_BEGIN                                                                                     \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define QM_AVX512_INTRINSICS_END _Pragma("GCC diagnostic pop")
#else
#define QM_AVX512_INTRINSICS_BEGIN
#define QM_AVX512_INTRINSICS_END
#endif
