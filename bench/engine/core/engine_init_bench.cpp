#include "core/engine_init.h"
#include "core/engine_state.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>
#include <QThread>

namespace engine_init_bench {

// Start-up cost the user waits for before the main window: all lookup tables plus the
// sample picture, with the thread count the program passes.
void BM_EngineStartUp(benchmark::State &state)
{
    const int threads = QThread::idealThreadCount();
    for (auto _ : state) {
        qm_bench::QuietStdout quiet; // the start-up lines would be printed on every iteration
        MP_UI_Init("textures/", threads, 1920, 1080);
        benchmark::DoNotOptimize(MP_SamplePicture[0]);
    }
}
BENCHMARK(BM_EngineStartUp)->Unit(benchmark::kMillisecond);

// The largest table alone: 128^3 colour conversions.
void BM_HSVTable(benchmark::State &state)
{
    for (auto _ : state) {
        MP_CM_InitHSVTable();
        benchmark::DoNotOptimize(MP_GetHSVTable()[0]);
    }
}
BENCHMARK(BM_HSVTable)->Unit(benchmark::kMillisecond);

} // namespace engine_init_bench
