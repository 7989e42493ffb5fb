#include "model/exposure_series.h"
#include "raw/raw_module_calc_thread.h"

#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace raw_module_calc_thread_bench
{

// The RAW module's master preview of a 24-megapixel exposure (preview mode off): one
// calculation thread started and waited for, developing the fixture into the module's
// result buffer with a typical hand edit (exposure, contrast, shadows, colour intensity
// and white balance). x_copy is the fastest run over a one-thread copy of the fixture.

using V = SRawModuleData;

SRawModuleData rawPreviewBenchEdit()
{
    // Every stage at the point where it does nothing...
    SRawModuleData block;
    for (int id = 0; id < V::eVALUEFLOAT_COUNT; ++id)
        block.SetFloat(id, 0.0f);
    const int half[] = {V::eWHITEBALANCE_RED,
                        V::eWHITEBALANCE_GREEN,
                        V::eWHITEBALANCE_BLUE,
                        V::eEXPOSE_EV,
                        V::eEXPOSE_EV_FINE,
                        V::eEXPOSE_GAMMA,
                        V::eEXPOSE_DYN_BRIGHTNESS,
                        V::eEXPOSE_CONTRAST,
                        V::eEXPOSE_SHADOWS,
                        V::eEXPOSE_LIGHTS,
                        V::eEXPOSE_SOFTCONTRAST,
                        V::eDETAIL_SOFTDETAIL,
                        V::eCOLOR_CA_GREEN,
                        V::eCOLOR_CA_BLUE,
                        V::eCOLOR_CA_RED,
                        V::eCOLOR_DYNAMIC,
                        V::eCOLOR_INTENSITY,
                        V::eCOLOR_SHADOWS,
                        V::eCOLOR_LIGHTS,
                        V::eCOLOR_HUE,
                        V::eFX_ND_TOP,
                        V::eFX_ND_BOTTOM,
                        V::eFX_ND_LEFT,
                        V::eFX_ND_RIGHT};
    for (int id : half)
        block.SetFloat(id, 0.5f);
    for (int id = V::eCOLORBALANCE_CR; id <= V::eCOLORBALANCE_BLACK_YB; ++id)
        block.SetFloat(id, 0.5f);
    for (int id = V::ePALETTE_RED; id <= V::eDISTORTION_SCROLLV; ++id)
        block.SetFloat(id, 0.5f);
    block.SetFloat(V::eDETAIL_CLARITY, 0.25f);
    block.SetFloat(V::eDETAIL_MICRODETAIL, 0.25f);
    block.SetFloat(V::eEXPOSE_WHITEPOINT, 1.0f);
    block.SetFloat(V::eWHITEBALANCE_TEMPERATURE, 0.34814814f);
    // ...then the edit.
    block.SetFloat(V::eEXPOSE_EV, 0.55f);
    block.SetFloat(V::eEXPOSE_CONTRAST, 0.6f);
    block.SetFloat(V::eEXPOSE_SHADOWS, 0.6f);
    block.SetFloat(V::eCOLOR_INTENSITY, 0.6f);
    block.SetFloat(V::eWHITEBALANCE_TEMPERATURE, 0.45f);
    return block;
}

void BM_RawModuleMasterPreview(benchmark::State &state)
{
    qm_bench::startEngine();
    constexpr int W = qm_bench::kFixtureWidth;
    constexpr int H = qm_bench::kFixtureHeight;
    // The current series: the thread develops through it.
    CExposureSeries series;
    series.m_iWidth = W;
    series.m_iHeight = H;
    std::vector<uint16_t> source = qm_bench::fixtureCopy();
    std::vector<uint16_t> result(source.size());
    SRawModuleCalcParams params;
    params.sSource.Set(source.data(), QSize(W, H));
    params.sTarget.Set(result.data(), QSize(W, H));
    params.sData = rawPreviewBenchEdit();

    const double copy = qm_bench::oneThreadCopyMilliseconds();
    double best = 1e300;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CRawModuleCalcThread thread(nullptr, params);
        thread.start(QThread::InheritPriority);
        thread.wait();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ms);
        benchmark::DoNotOptimize(result.data());
    }
    qm_bench::setFixturePixelsProcessed(state);
    state.counters["x_copy"] = best / copy;
}
BENCHMARK(BM_RawModuleMasterPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace raw_module_calc_thread_bench
