#include "core/engine_init.h"
#include "core/params.h"
#include "operators/tone/red_eyes.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace red_eyes_bench {

// Red-eye correction at full strength in place on 24 megapixels; range(0) is the opacity,
// so 100 measures the fast rows and 50 the mixing path.
void BM_RedEyes(benchmark::State &state)
{
    qm_bench::startEngine();
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    for (auto _ : state) {
        MP_Params params{};
        params.p[0][0] = 1.0f;
        params.p[1][1] = float(state.range(0));
        MP_calcPixelRedEyes(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, image.data(), image.data(), 6, 6,
                            &params);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * qm_bench::kFixtureWidth * qm_bench::kFixtureHeight);
}
BENCHMARK(BM_RedEyes)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace red_eyes_bench
