#include "operators/tonemapping/iterative_pass.h"

#include "engine/operators/tonemapping/tone_mapping_bench.h"

#include <vector>

namespace iterative_pass_bench {

// One pass of the iterative mapper on 24 megapixels, with its planes held by the caller
// as the iterative mappers hold them, and its flat mask curve.
void BM_TMIterativePass(benchmark::State &state)
{
    static std::vector<uint16_t> luminance(size_t(qm_bench::kFixtureWidth) * qm_bench::kFixtureHeight);
    static std::vector<uint16_t> colmap(luminance.size() * 3);
    auto params = tm_bench::defaultParams("MP_calcPixelTMitercontrast");
    qm_bench::setCurve(*params, 5, 0.4f, 0.0f);
    qm_bench::runOperator(
        state,
        [](int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t sourceBytes,
           int32_t destinationBytes, MP_Params *record) {
            return MP_TMcalcIterPass(width, height, source, destination, sourceBytes, destinationBytes, record,
                                     luminance.data(), colmap.data());
        },
        *params);
}
BENCHMARK(BM_TMIterativePass)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace iterative_pass_bench
