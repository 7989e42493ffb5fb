/*
 * Times the blur functions one by one, with a benchmark case for each. A case readies its buffers
 * ahead of the timing loop, calls its blur in the loop with the radius taken from the benchmark
 * argument, and ends with setCounters. Cases that call an MP_MT_ function start the engine first;
 * the plain MP_Blur ones run without it. The fixture and the green plane are shared between cases,
 * so a case that blurs in place works on its own copy, and each iteration there blurs the result
 * of the one before.
 */
#include "core/blur.h"
#include "core/params.h"
#include "core/work_buffers.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace blur_bench {

// Every blur on the 24-megapixel fixture at radius 10 and 100 (one pass), in place where
// the callers blur in place. The running sums should make both radii cost the same.

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;
// The cast comes first so that the product is formed in size_t, not in int. This counts pixels; an
// RGB buffer holds three times as many values.
constexpr size_t kPixels = size_t(W) * H;

// The fixture's green channel as a plane.
const std::vector<uint16_t> &greenPlane()
{
    // Built on the first call and kept for the rest of the run, so later cases don't pay for the
    // extraction again.
    static const std::vector<uint16_t> plane = [] {
        const auto &rgb = qm_bench::fixtureRGB16();
        std::vector<uint16_t> p(kPixels);
        // The samples are interleaved, three to a pixel, with green second: pixel 2 takes rgb[7].
        for (size_t i = 0; i < kPixels; ++i)
            p[i] = rgb[i * 3 + 1];
        return p;
    }();
    return plane;
}

// A fresh plane of type T with the offset added to each green value. The sum is formed in int
// before the cast, so with -32768 the range 0 to 65535 maps onto -32768 to 32767 and fits int16_t
// exactly.
template <typename T> std::vector<T> planeAs(int offset)
{
    const auto &g = greenPlane();
    std::vector<T> p(kPixels);
    for (size_t i = 0; i < kPixels; ++i)
        p[i] = T(int(g[i]) + offset);
    return p;
}

void setCounters(benchmark::State &state)
{
    qm_bench::setFixturePixelsProcessed(state);
    state.counters["radius"] = double(state.range(0));
}

MP_Params record(int radius)
{
    // The braces zero the whole record, so just the two values set below differ from zero.
    MP_Params p{};
    p.p[0][0] = float(radius);
    p.p[1][0] = 1.0f;
    return p;
}

void BM_BlurRGB16BufferKernelSize(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size());
    // The destination is separate, so every iteration blurs the same unchanged fixture. The
    // closing 6, 6 match the bytes of one pixel, three 16-bit samples; the plane cases pass 2 or 4
    // and the float RGB case 12 in the same way.
    for (auto _ : state)
        MP_MT_BlurRGB16BufferKernelSize(int(state.range(0)), 1, W, H, src.data(), dst.data(), 6, 6);
    setCounters(state);
}

void BM_BlurRGB16BufferKernelSizeTmp(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size());
    // The work image belongs to the case and is allocated before the loop, so its allocation is
    // not timed.
    std::vector<uint16_t> work(src.size());
    for (auto _ : state)
        MP_MT_BlurRGB16BufferKernelSizeTmp(int(state.range(0)), 1, W, H, src.data(), dst.data(), 6, 6, work.data());
    setCounters(state);
}

// An allocating member run twice on a fresh pool: the time is the second run's, which
// should cost what the ...Tmp form costs; the first run's (with the work image's page
// faults) is the "first_ms" counter.
void BM_BlurRGB16BufferKernelSizeSecondRun(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size());
    double firstSeconds = 0.0;
    for (auto _ : state) {
        // Emptied in every iteration, otherwise the first call would find the buffers left by the
        // previous iteration. It stands before the first clock reading and counts in neither time.
        MP_ReleaseWorkBuffers();
        const auto start = Clock::now();
        MP_MT_BlurRGB16BufferKernelSize(int(state.range(0)), 1, W, H, src.data(), dst.data(), 6, 6);
        const auto between = Clock::now();
        MP_MT_BlurRGB16BufferKernelSize(int(state.range(0)), 1, W, H, src.data(), dst.data(), 6, 6);
        const auto end = Clock::now();
        firstSeconds += std::chrono::duration<double>(between - start).count();
        // Replaces the library's own measurement of the iteration, which would cover the release
        // and both runs.
        state.SetIterationTime(std::chrono::duration<double>(end - between).count());
    }
    setCounters(state);
    // kAvgIterations divides the sum by the iteration count: first runs adding up to 0.6 s over
    // three iterations show as 200 ms.
    state.counters["first_ms"] = benchmark::Counter(firstSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}

void BM_BlurRGB16Horizontal(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state)
        MP_MT_BlurRGB16Horizontal(int(state.range(0)), W, H, src.data(), dst.data());
    setCounters(state);
}

void BM_BlurRGB16Vertical(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state)
        MP_MT_BlurRGB16Vertical(int(state.range(0)), W, H, src.data(), dst.data());
    setCounters(state);
}

void BM_BlurRGB16RedBlue(benchmark::State &state)
{
    qm_bench::startEngine();
    auto image = qm_bench::fixtureCopy();
    for (auto _ : state)
        MP_MT_BlurRGB16RedBlue(int(state.range(0)), 1, W, H, image.data(), image.data(), 6, 6);
    setCounters(state);
}

void BM_BoxFilterRGB16(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size());
    std::vector<uint16_t> work(src.size());
    for (auto _ : state)
        MP_MT_BoxFilterRGB16(int(state.range(0)), 1, W, H, src.data(), dst.data(), work.data());
    setCounters(state);
}

void BM_BlurShortBufferKernelSize(benchmark::State &state)
{
    qm_bench::startEngine();
    auto plane = planeAs<int16_t>(-32768);
    for (auto _ : state)
        MP_MT_BlurShortBufferKernelSize(int(state.range(0)), 1, W, H, plane.data(), plane.data(), 2, 2);
    setCounters(state);
}

void BM_BlurUnsignedShortBufferKernelSize(benchmark::State &state)
{
    qm_bench::startEngine();
    // auto drops the const reference and copies, which keeps the shared plane intact for later
    // cases.
    auto plane = greenPlane();
    for (auto _ : state)
        MP_MT_BlurUnsignedShortBufferKernelSize(int(state.range(0)), 1, W, H, plane.data(), plane.data(), 2, 2);
    setCounters(state);
}

void BM_BlurShortBuffer(benchmark::State &state)
{
    auto plane = planeAs<int16_t>(-32768);
    const MP_Params p = record(int(state.range(0)));
    for (auto _ : state)
        MP_BlurShortBuffer(W, H, plane.data(), plane.data(), 2, 2, &p);
    setCounters(state);
}

void BM_BlurUnsignedShortBuffer(benchmark::State &state)
{
    auto plane = planeAs<int16_t>(-32768);
    const MP_Params p = record(int(state.range(0)));
    for (auto _ : state)
        MP_BlurUnsignedShortBuffer(W, H, plane.data(), plane.data(), 2, 2, &p);
    setCounters(state);
}

void BM_BlurUnsignedShortBufferSplit(benchmark::State &state)
{
    auto plane = greenPlane();
    const MP_Params p = record(int(state.range(0)));
    for (auto _ : state)
        MP_BlurUnsignedShortBufferSplit(W, H, plane.data(), plane.data(), 2, 2, &p);
    setCounters(state);
}

void BM_BlurFloatBuffer(benchmark::State &state)
{
    auto plane = planeAs<float>(0);
    for (auto _ : state)
        MP_BlurFloatBuffer(int(state.range(0)), 1, W, H, plane.data(), plane.data(), 4, 4);
    setCounters(state);
}

void BM_BlurFloatRGBBufferKernelSize(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &rgb = qm_bench::fixtureRGB16();
    // The 16-bit values become floats unscaled, so they stay within 0 to 65535.
    std::vector<float> image(rgb.begin(), rgb.end());
    for (auto _ : state)
        MP_MT_BlurFloatRGBBufferKernelSize(int(state.range(0)), 1, W, H, image.data(), image.data(), 12, 12);
    setCounters(state);
}

// Real time is the wall clock, which includes waiting for work on other threads; the calling
// thread's CPU time would miss that.
#define QM_BLUR_BENCH(fn) BENCHMARK(fn)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()
QM_BLUR_BENCH(BM_BlurRGB16BufferKernelSize);
QM_BLUR_BENCH(BM_BlurRGB16BufferKernelSizeTmp);
// Registered without the macro because its time comes from SetIterationTime, which needs
// UseManualTime.
BENCHMARK(BM_BlurRGB16BufferKernelSizeSecondRun)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime();
QM_BLUR_BENCH(BM_BlurRGB16Horizontal);
QM_BLUR_BENCH(BM_BlurRGB16Vertical);
QM_BLUR_BENCH(BM_BlurRGB16RedBlue);
QM_BLUR_BENCH(BM_BoxFilterRGB16);
QM_BLUR_BENCH(BM_BlurShortBufferKernelSize);
QM_BLUR_BENCH(BM_BlurUnsignedShortBufferKernelSize);
QM_BLUR_BENCH(BM_BlurShortBuffer);
QM_BLUR_BENCH(BM_BlurUnsignedShortBuffer);
QM_BLUR_BENCH(BM_BlurUnsignedShortBufferSplit);
QM_BLUR_BENCH(BM_BlurFloatBuffer);
QM_BLUR_BENCH(BM_BlurFloatRGBBufferKernelSize);

} // namespace blur_bench
