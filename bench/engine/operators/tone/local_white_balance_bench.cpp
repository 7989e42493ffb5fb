#include "core/engine_init.h"
#include "core/kernel_shape.h"
#include "core/params.h"
#include "operators/tone/local_white_balance.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace local_white_balance_bench {

// Local white balance in place on 24 megapixels with a 50-pixel radius sampled every
// seventh pixel (sample-rate factor 8); range(0) is the opacity, so 100 measures the
// fast rows and 50 the mixing path.
void BM_LocalWhitebalance(benchmark::State &state)
{
    qm_bench::startEngine();
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    for (auto _ : state) {
        MP_Params params{};
        params.lumr = 0.2125f;
        params.lumg = 0.7154f;
        params.lumb = 0.0721f;
        params.loopstep = 1;
        params.previewscalingfactor = 1.0f;
        params.unit_kernel_multiplier = 1.0f;
        params.cpu_loopstep_mulitplier = 8.0f;
        params.kernel_exponent = 4.0f;
        params.p[0][0] = 0.1f;
        params.p[1][0] = 0.5f;
        params.p[2][1] = float(state.range(0));
        MP_CalcKernelLx(49, &params);
        MP_calcPixelLocalWhitebalance(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, image.data(), image.data(), 6,
                                      6, &params);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * qm_bench::kFixtureWidth * qm_bench::kFixtureHeight);
}
BENCHMARK(BM_LocalWhitebalance)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace local_white_balance_bench
