#include "operators/operator_frame.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace operator_frame_bench {

constexpr size_t kRowValues = size_t(qm_bench::kFixtureWidth) * 3;

// The cost of the frame itself: an operator whose rows only copy, run through the
// multi-pass band split with its waits and progress reports.
void BM_FrameCopyPass(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size());
    MP_Params params{};
    params.p[0][1] = 100.0f; // layer row: no mode, full opacity
    for (auto _ : state) {
        MP_OperatorFrame frame(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, src.data(), dst.data(), &params, 0,
                               -1);
        frame.runRows(
            [&](int first, int end) {
                std::memcpy(dst.data() + size_t(first) * kRowValues, src.data() + size_t(first) * kRowValues,
                            size_t(end - first) * kRowValues * sizeof(uint16_t));
            },
            8);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size() * 2));
}
BENCHMARK(BM_FrameCopyPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same copy as one memcpy on one thread, for comparison.
void BM_PlainMemcpy(benchmark::State &state)
{
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size() * 2));
}
BENCHMARK(BM_PlainMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The one-pass mixing form with an operator that returns its source colour at 50 %
// opacity: the per-pixel cost of the frame's float conversion and final mix.
void BM_FrameMixedPass(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size());
    MP_Params params{};
    params.p[0][1] = 50.0f;
    for (auto _ : state) {
        MP_OperatorFrame frame(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, src.data(), dst.data(), &params, 0,
                               -1);
        frame.runMixed([](int, int, const uint16_t *px) { return MP_ColorFromRGB16(px); }, 8);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * qm_bench::kFixtureWidth * qm_bench::kFixtureHeight);
}
BENCHMARK(BM_FrameMixedPass)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace operator_frame_bench
