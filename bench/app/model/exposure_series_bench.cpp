#include "model/exposure_series.h"

#include "core/engine_state.h"
#include "core/resample.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace exposure_series_bench {

// The series operations that run one worker job per exposure: mirror, flip and the
// rotations of a series of one 24-megapixel exposure (a job per exposure: more exposures
// run in parallel), the exposure optimisation of three 24-megapixel exposures, and the
// global weights of three exposures (at their 1-megapixel previews).

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;
constexpr int PW = 1224, PH = 816;

// An exposure with the fixture scaled by `gain` as its image and preview; with planes
// only when asked, to keep the memory of the three-exposure series down.
CExposure *FixtureExposure(float gain, bool planes)
{
    auto *e = new CExposure;
    e->m_iWidth = W;
    e->m_iHeight = H;
    e->m_iWidthPrev = PW;
    e->m_iHeightPrev = PH;
    if (planes) {
        e->Allocate();
    } else {
        e->m_pImage = static_cast<uint16_t *>(std::malloc(size_t(W) * H * 6));
        e->m_pImagePrev = static_cast<uint16_t *>(std::malloc(size_t(PW) * PH * 6));
    }
    const std::vector<uint16_t> &fixture = qm_bench::fixtureRGB16();
    for (size_t i = 0; i < fixture.size(); ++i)
        e->m_pImage[i] = uint16_t(float(fixture[i]) * gain);
    MP_ResampleRGB16(PW, PH, PW, W, H, 0, 0, W, H, e->m_pImage, e->m_pImagePrev);
    return e;
}

std::unique_ptr<CExposureSeries> FixtureSeries(std::initializer_list<float> gains, bool planes)
{
    auto series = std::make_unique<CExposureSeries>();
    series->m_iWidth = W;
    series->m_iHeight = H;
    series->m_iWidthPrev = PW;
    series->m_iHeightPrev = PH;
    for (float gain : gains)
        series->m_Exposures.append(FixtureExposure(gain, planes));
    return series;
}

void BM_SeriesTurn(benchmark::State &state)
{
    qm_bench::startEngine();
    auto series = FixtureSeries({1.0f}, true);
    int (CExposureSeries::*const turns[])() = {&CExposureSeries::Mirror, &CExposureSeries::Flip,
                                               &CExposureSeries::RotateLeft};
    const auto turn = turns[state.range(0)];
    for (auto _ : state) {
        qm_bench::QuietStdout quiet;
        ((*series).*turn)();
    }
    qm_bench::setFixturePixelsProcessed(state);
}
// Arguments: 0 mirror, 1 flip, 2 rotate left.
BENCHMARK(BM_SeriesTurn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SeriesOptimizeLatitude(benchmark::State &state)
{
    qm_bench::startEngine();
    auto series = FixtureSeries({0.5f, 0.8f, 1.0f}, false);
    std::vector<std::vector<uint16_t>> images, previews;
    for (const CExposure *e : std::as_const(series->m_Exposures)) {
        images.emplace_back(e->m_pImage, e->m_pImage + size_t(W) * H * 3);
        previews.emplace_back(e->m_pImagePrev, e->m_pImagePrev + size_t(PW) * PH * 3);
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < images.size(); ++i) {
            std::memcpy(series->m_Exposures[qsizetype(i)]->m_pImage, images[i].data(), images[i].size() * 2);
            std::memcpy(series->m_Exposures[qsizetype(i)]->m_pImagePrev, previews[i].data(), previews[i].size() * 2);
        }
        state.ResumeTiming();
        qm_bench::QuietStdout quiet;
        series->OptimizeLatitude();
    }
    MP_UI_SetLogOutput(0);
    state.SetItemsProcessed(state.iterations() * 3 * int64_t(W) * H);
}
BENCHMARK(BM_SeriesOptimizeLatitude)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SeriesGlobalWeights(benchmark::State &state)
{
    qm_bench::startEngine();
    auto series = FixtureSeries({0.5f, 0.8f, 1.0f}, false);
    series->m_Exposures[1]->m_bMaster = true;
    const int index = int(state.range(0));
    for (auto _ : state) {
        qm_bench::QuietStdout quiet;
        series->CalcGlobalHDRWeights(index);
    }
    state.SetItemsProcessed(state.iterations() * 3 * int64_t(PW) * PH);
}
// Arguments: rule 2 (luminance) and rule 4 (luminance and congruence).
BENCHMARK(BM_SeriesGlobalWeights)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace exposure_series_bench
