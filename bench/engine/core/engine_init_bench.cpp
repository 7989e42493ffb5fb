#include "core/engine_init.h"
#include "core/engine_state.h"

#include <benchmark/benchmark.h>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Sends standard output to /dev/null while it lives: the start-up lines would otherwise
// be printed on every iteration.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        close(devNull);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }

private:
    int m_saved;
};

// Start-up cost the user waits for before the main window: all lookup tables plus the
// sample picture, with the thread count the program passes.
void BM_EngineStartUp(benchmark::State &state)
{
    const int threads = QThread::idealThreadCount();
    for (auto _ : state) {
        QuietStdout quiet;
        MP_UI_Init("textures/", threads, 1920, 1080);
        benchmark::DoNotOptimize(MP_HSVTable[0]);
    }
}
BENCHMARK(BM_EngineStartUp)->Unit(benchmark::kMillisecond);

// The largest table alone: 128^3 colour conversions.
void BM_HSVTable(benchmark::State &state)
{
    for (auto _ : state) {
        MP_CM_InitHSVTable();
        benchmark::DoNotOptimize(MP_HSVTable[0]);
    }
}
BENCHMARK(BM_HSVTable)->Unit(benchmark::kMillisecond);

} // namespace
