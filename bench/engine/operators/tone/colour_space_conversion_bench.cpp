#include "core/params.h"
#include "operators/tone/colour_space_conversion.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace colour_space_conversion_bench {

// Adobe RGB to sRGB in place, as a loaded exposure is converted.
void BM_ColorSpaceConversion(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    std::memcpy(params->p[3], MP_WorkingSpaceMatrices[1], 9 * sizeof(float));
    std::memcpy(params->p[4], MP_XYZToSRGBMatrix, 9 * sizeof(float));
    qm_bench::runOperator(state, MP_calcPixelColorSpaceConversion, *params);
}
BENCHMARK(BM_ColorSpaceConversion)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace colour_space_conversion_bench
