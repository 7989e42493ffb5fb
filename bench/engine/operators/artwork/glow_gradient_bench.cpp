#include "core/params.h"
#include "operators/artwork/glow_gradient.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace glow_gradient_bench
{

// The front end as an operator entry: the map written over the picture.
int32_t glowGradientEntry(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                          MP_Params *params)
{
    return MP_MT_GlowGradientMap(width, height, source, destination, params);
}

// The glow gradient map of the fixture at full size as the Kirlian glow builds it at its
// catalogue default ("Glättung" 0.4: direction blur of 50 pixels in five passes), the
// kernel rows of its reach of 25; in place, timed against a one-thread copy of the
// fixture (counter x_copy).
void BM_GlowGradientMap(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelKirlian");
    params->p[0][0] = 0.4f;
    qm_bench::setKernelRows(*params, "MP_calcPixelKirlian");
    qm_bench::runOperatorAgainstCopy(state, glowGradientEntry, *params);
}
BENCHMARK(BM_GlowGradientMap)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace glow_gradient_bench
