#include "model/exposure_series.h"
#include "model/raw_module_data.h"

#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace exposure_series_raw_bench
{

// The RAW development of one 24-megapixel buffer with every stage of the chain switched
// on (the source copied into the result, then each operator in place), as the
// development of a series runs it on each exposure.

using V = SRawModuleData;

SRawModuleData EveryStageOn()
{
    SRawModuleData block;
    // Away from 0 for the stages neutral at 0, away from 0.5 for those neutral at 0.5.
    for (int id = 0; id < V::eVALUEFLOAT_COUNT; ++id)
        block.SetFloat(id, 0.3f);
    const int half[] = {V::eEXPOSE_EV,         V::eEXPOSE_EV_FINE,  V::eEXPOSE_GAMMA,  V::eEXPOSE_DYN_BRIGHTNESS,
                        V::eEXPOSE_CONTRAST,   V::eEXPOSE_SHADOWS,  V::eEXPOSE_LIGHTS, V::eEXPOSE_SOFTCONTRAST,
                        V::eDETAIL_SOFTDETAIL, V::eCOLOR_CA_GREEN,  V::eCOLOR_CA_BLUE, V::eCOLOR_CA_RED,
                        V::eCOLOR_DYNAMIC,     V::eCOLOR_INTENSITY, V::eCOLOR_SHADOWS, V::eCOLOR_LIGHTS,
                        V::eCOLOR_HUE,         V::eFX_ND_TOP,       V::eFX_ND_BOTTOM,  V::eFX_ND_LEFT,
                        V::eFX_ND_RIGHT};
    for (int id : half)
        block.SetFloat(id, 0.6f);
    for (int id = V::eCOLORBALANCE_CR; id <= V::eCOLORBALANCE_BLACK_YB; ++id)
        block.SetFloat(id, 0.55f);
    for (int id = V::ePALETTE_RED; id <= V::eDISTORTION_SCROLLV; ++id)
        block.SetFloat(id, 0.5f);
    block.SetFloat(V::ePALETTE_BLUE, 0.6f);
    block.SetFloat(V::eDISTORTION_VIGNETTE, 0.65f);
    block.SetFloat(V::eDISTORTION_ZOOM, 0.55f);
    block.SetFloat(V::eWHITEBALANCE_TEMPERATURE, 0.45f);
    block.SetFloat(V::eWHITEBALANCE_RED, 0.6f);
    block.SetFloat(V::eWHITEBALANCE_GREEN, 0.5f);
    block.SetFloat(V::eWHITEBALANCE_BLUE, 0.45f);
    block.SetFloat(V::eDETAIL_CLARITY, 0.4f);
    block.SetFloat(V::eDETAIL_MICRODETAIL, 0.4f);
    block.SetFloat(V::eEXPOSE_WHITEPOINT, 0.95f);
    block.SetFloat(V::eDENOISE_QUALITY, 0.5f);
    return block;
}

void BM_RawDevelopmentEveryStage(benchmark::State &state)
{
    qm_bench::startEngine();
    constexpr int W = qm_bench::kFixtureWidth;
    constexpr int H = qm_bench::kFixtureHeight;
    CExposureSeries series;
    series.m_iWidth = W;
    series.m_iHeight = H;
    const SRawModuleData block = EveryStageOn();
    const std::vector<uint16_t> &fixture = qm_bench::fixtureRGB16();
    std::vector<uint16_t> result(fixture.size());
    for (auto _ : state) {
        series.CalcRAWAdjustOnBuffer(&block, W, H, fixture.data(), result.data(), -1, 0.0f, 1.0f, 1.0f);
        benchmark::DoNotOptimize(result.data());
    }
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_RawDevelopmentEveryStage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace exposure_series_raw_bench
