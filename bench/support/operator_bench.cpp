#include "support/operator_bench.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "support/fixture.h"

#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace qm_bench {

void startEngine()
{
    static const bool started = [] {
        MP_UI_Init("", QThread::idealThreadCount(), 1920, 1080);
        MP_UI_SetLogOutput(0);
        return true;
    }();
    (void)started;
}

void runOperator(benchmark::State &state, OperatorEntry entry, const MP_Params &params, Target target)
{
    startEngine();
    std::vector<uint16_t> source = fixtureCopy();
    std::vector<uint16_t> separate;
    if (target == Target::SeparateDestination)
        separate.resize(source.size());
    uint16_t *destination = target == Target::InPlace ? source.data() : separate.data();
    // The record is 13776 bytes: keep it off the stack.
    auto work = std::make_unique<MP_Params>();
    for (auto _ : state) {
        *work = params;
        entry(kFixtureWidth, kFixtureHeight, source.data(), destination, 6, 6, work.get());
        benchmark::DoNotOptimize(destination);
        benchmark::ClobberMemory();
    }
    setFixturePixelsProcessed(state);
}

void setFixturePixelsProcessed(benchmark::State &state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFixtureWidth) * kFixtureHeight);
}

QuietStdout::QuietStdout()
{
    std::fflush(stdout);
    m_saved = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
        close(devNull);
    }
}

QuietStdout::~QuietStdout()
{
    std::fflush(stdout);
    if (m_saved >= 0) {
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }
}

} // namespace qm_bench
