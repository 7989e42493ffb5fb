#include "core/params.h"
#include "operators/detail/combined_pre_pass.h"
#include "operators/tone/colour_space_conversion.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace combined_pre_pass_bench {

// Every correction at once in place, as a loaded exposure with denoise, dark areas, white
// balance and a colour space is prepared. x_copy: the fastest run over a one-thread copy
// of the fixture timed just before.
void BM_CombinedPrePass(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 1.0f;
    params->p[2][0] = 1.1f;
    params->p[2][1] = 1.0f;
    params->p[2][2] = 0.9f;
    std::memcpy(params->p[3], MP_WorkingSpaceMatrices[1], 9 * sizeof(float));
    std::memcpy(params->p[4], MP_XYZToSRGBMatrix, 9 * sizeof(float));
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelCombinedPrePass, *params);
}
BENCHMARK(BM_CombinedPrePass)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace combined_pre_pass_bench
