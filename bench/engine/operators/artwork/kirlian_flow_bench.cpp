#include "core/params.h"
#include "operators/artwork/kirlian_flow.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace kirlian_flow_bench
{

// In place on a copy of the fixture at the catalogue defaults, at full size with the
// kernel rows of the reach of 25. Timed against a one-thread copy of the fixture (counter
// x_copy).
void kirlianFlowCase(benchmark::State &state, const char *kernel, qm_bench::OperatorEntry entry, float smoothing,
                     float length, float cohesion)
{
    auto params = qm_bench::kernelParams(kernel);
    params->p[0][0] = smoothing;
    params->p[1][0] = length;
    params->p[2][0] = cohesion;
    params->p[3][1] = 100.0f;
    qm_bench::setKernelRows(*params, kernel);
    qm_bench::runOperatorAgainstCopy(state, entry, *params);
}

void BM_SoftKirlian(benchmark::State &state)
{
    kirlianFlowCase(state, "MP_calcPixelSoftKirlian", MP_calcPixelSoftKirlian, 0.40f, 0.495f, 0.25f);
}
BENCHMARK(BM_SoftKirlian)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_FluidKirlian(benchmark::State &state)
{
    kirlianFlowCase(state, "MP_calcPixelFluidKirlian", MP_calcPixelFluidKirlian, 0.35f, 0.748f, 0.95f);
}
BENCHMARK(BM_FluidKirlian)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace kirlian_flow_bench
