#include "core/engine_state.h"
#include "pipeline/post_processing.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "tests/pipeline/pipeline_fakes.h"

#include <benchmark/benchmark.h>

namespace pipeline_bench {

// A whole full-size run on 24 megapixels: grey conversion, a stack of three operators
// (the last with its end-point stretch) and the stages around them, on the processor.
// Filling the result buffer is not timed.
void BM_PipelineThreeOperators(benchmark::State &state)
{
    qm_bench::startEngine();
    const std::vector<uint16_t> &source = qm_bench::fixtureRGB16();
    const QSize size(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight);
    CPostProcessing set;
    set.Operators().append(basicTools(0.6f, 0.5f, 0.5f));
    set.Operators().append(basicTools(0.5f, 0.7f, 0.5f));
    SPPOperator last = basicTools(0.5f, 0.5f, 0.35f);
    last.bCalcBW = true;
    set.Operators().append(last);
    for (auto _ : state) {
        state.PauseTiming();
        CPostProcessing::PrepareResultBuffer(source.data(), size, QSize(-1, -1), false);
        state.ResumeTiming();
        set.Process(size.width(), size.height(), false);
        benchmark::ClobberMemory();
    }
    CPostProcessing::ReleaseResultBuffers();
    state.SetItemsProcessed(state.iterations() * size.width() * size.height());
}
BENCHMARK(BM_PipelineThreeOperators)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace pipeline_bench
