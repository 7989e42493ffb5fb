// The mask passes on the 24-megapixel fixture: the painter's erosion, dilation, median
// and gamma of a whole mask (the fixture's green channel as the mask) and the detail mask
// operator, each against a one-thread copy of the fixture (counter x_copy).

#include "core/engine_buffers.h"
#include "core/params.h"
#include "masks/mask_editing.h"
#include "masks/selection_masks.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace mask_editing_bench
{

std::vector<uint16_t> fixtureMask()
{
    const std::vector<uint16_t> &image = qm_bench::fixtureRGB16();
    std::vector<uint16_t> mask(size_t(qm_bench::kFixtureWidth) * qm_bench::kFixtureHeight);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = image[3 * i + 1];
    return mask;
}

using MaskEdit = int32_t (*)(uint16_t *mask);
const MaskEdit kEdits[] = {
    [](uint16_t *m) { return MP_MT_CalcSPGrey16Erode(1, qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, m); },
    [](uint16_t *m) { return MP_MT_CalcSPGrey16Dilate(3, qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, m); },
    [](uint16_t *m) { return MP_MT_CalcSPGrey16Median(1, qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, m); },
    [](uint16_t *m) { return MP_MT_CalcSPGrey16Gamma(1.5f, qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, m); },
};
const char *const kEditNames[] = {"Erode x1", "Dilate x3", "Median x1", "Gamma 1.5"};

// range(0): the edit, in the order of kEdits.
void BM_MaskEditing(benchmark::State &state)
{
    qm_bench::startEngine();
    state.SetLabel(kEditNames[state.range(0)]);
    std::vector<uint16_t> mask = fixtureMask();
    const double copy = qm_bench::oneThreadCopyMilliseconds();
    double best = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        kEdits[state.range(0)](mask.data());
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(mask.data());
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
    state.counters["x_copy"] = best / copy;
}
BENCHMARK(BM_MaskEditing)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The detail mask operator with smoothing, as a stack runs it: luminance plane, detail
// mask, stretch, blur, stretch, minimum into the selection, stretch.
void BM_DetailMaskOperator(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.2f;
    params->p[2][0] = 0.5f;
    MP_UI_AllocMaskBuffers(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, 1);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelMaskDetail, *params);
    MP_UI_ReleaseMaskBuffers(1);
}
BENCHMARK(BM_DetailMaskOperator)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace mask_editing_bench
