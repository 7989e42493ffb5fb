// One frame of the benchmark window per phase, as its timer runs them: the 768 x 768 grey
// window copied out of the test picture and the phase's operators run on it in place.
// x_copy compares the frame with a one-thread copy of as many pixels (ratios of one run
// compare, absolute times of different runs on a shared machine do not).

#include "support/fixture.h"
#include "support/gui_application.h"
#include "support/operator_bench.h"

#include "batch/benchmark_window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace benchmark_window_bench
{

void BM_BenchmarkWindowFrame(benchmark::State &state)
{
    qm_bench::guiApplication();
    qm_bench::startEngine();
    HDRBenchmarkWindow window(nullptr);
    window.show(); // loads the test picture
    window.done(0);
    // The middle of the phase: a phase's frames all do the same work.
    const double t = state.range(0) <= 5 ? 5000.0 * double(state.range(0)) - 2500.0 : 30000.0;
    double fastest = std::numeric_limits<double>::max();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window.RunFrame(t);
        fastest = std::min(fastest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double pixels = double(HDRBenchmarkWindow::kSide) * HDRBenchmarkWindow::kSide;
    const double copyMs = qm_bench::oneThreadCopyMilliseconds() * pixels /
                          (double(qm_bench::kFixtureWidth) * double(qm_bench::kFixtureHeight));
    state.counters["x_copy"] = fastest / copyMs;
    state.SetItemsProcessed(state.iterations() * int64_t(pixels));
}
BENCHMARK(BM_BenchmarkWindowFrame)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace benchmark_window_bench
