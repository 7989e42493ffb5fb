#include "hdr/rgb16_packing.h"

#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace rgb16_packing_bench {

// Packing and unpacking one 24-megapixel exposure in place, by the mode the program stores
// (24: exact blocks in coefficient order) and the two older modes it still reads: 8 (DCT
// in coefficient order) and 3 (row differences and byte planes, projects without the
// key). Each runs on the calling thread, as one job per exposure does.

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

void BM_PackRGB16(benchmark::State &state)
{
    const int mode = int(state.range(0));
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    for (auto _ : state) {
        state.PauseTiming();
        image = qm_bench::fixtureRGB16();
        state.ResumeTiming();
        MP_PackRGB16ForCompression(image.data(), W, H, mode);
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_PackRGB16)->Arg(MP_PACKMODE_STORAGE)->Arg(8)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnpackRGB16(benchmark::State &state)
{
    const int mode = int(state.range(0));
    std::vector<uint16_t> packed = qm_bench::fixtureCopy();
    MP_PackRGB16ForCompression(packed.data(), W, H, mode);
    std::vector<uint16_t> image(packed.size());
    for (auto _ : state) {
        state.PauseTiming();
        image = packed;
        state.ResumeTiming();
        MP_UnpackRGB16AfterDecompression(image.data(), W, H, mode);
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_UnpackRGB16)->Arg(MP_PACKMODE_STORAGE)->Arg(8)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace rgb16_packing_bench
