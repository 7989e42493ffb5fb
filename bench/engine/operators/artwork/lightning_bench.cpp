#include "core/params.h"
#include "operators/artwork/lightning.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace lightning_bench
{

// The operator with its timing lines kept out of the benchmark table.
int32_t quietFlash(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t sourceBytesPerPixel,
                   int32_t destinationBytesPerPixel, MP_Params *params)
{
    const qm_bench::QuietStdout quiet;
    return MP_calcPixelFlash(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params);
}

// In place on a copy of the fixture at the catalogue defaults (a bolt from the top tenth
// down to 80 % of the height, "Breite" 0.25, "Energie" 0.75, "Teilung" 0.20, "Aura" 0.5,
// "Dynamik" 0.5), at full size. Timed against a one-thread copy of the fixture (counter
// x_copy).
void BM_Lightning(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelFlash");
    const float sliders[] = {0.25f, 0.75f, 0.20f, 0.5f, 0.5f, 0.0f};
    for (int r = 0; r < 6; ++r)
        params->p[r][0] = sliders[r];
    params->p[6][0] = 0.5f;
    params->p[6][1] = 0.10f;
    params->p[6][2] = 0.5f;
    params->p[6][3] = 0.80f;
    params->p[7][2] = 0.31f;
    params->p[7][3] = 0.31f;
    params->p[7][4] = 0.35f;
    params->p[8][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, quietFlash, *params);
}
BENCHMARK(BM_Lightning)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace lightning_bench
