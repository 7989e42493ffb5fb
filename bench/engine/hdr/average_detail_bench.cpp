#include "hdr/average_detail.h"

#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace average_detail_bench {

// The detail measure of the 24-megapixel fixture with a flat weight plane: every fifth row
// and column at this size.

void BM_AverageDetail(benchmark::State &state)
{
    qm_bench::startEngine();
    const std::vector<uint16_t> weights(size_t(qm_bench::kFixtureWidth) * qm_bench::kFixtureHeight, 32768);
    for (auto _ : state)
        benchmark::DoNotOptimize(MP_UI_CalcAverageDetail(qm_bench::fixtureRGB16().data(), weights.data(),
                                                         qm_bench::kFixtureWidth, qm_bench::kFixtureHeight));
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_AverageDetail)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace average_detail_bench
