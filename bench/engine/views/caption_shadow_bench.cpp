// The shadow around a caption burnt into a 24-megapixel export: a caption mask of the
// image's size with 4000 x 300 pixels of letter-like strokes near the bottom, as the
// image writer hands it over. The image is darkened in place again on every pass, which
// costs the same as the first.

#include "support/fixture.h"
#include "support/operator_bench.h"
#include "views/caption_shadow.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace caption_shadow_bench {

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;
constexpr int kTextLeft = 1000, kTextRight = 4999, kTextTop = 3500, kTextBottom = 3799;

std::vector<uint16_t> captionMask()
{
    std::vector<uint16_t> mask(size_t(W) * H * 3, 0);
    for (int y = kTextTop; y <= kTextBottom; ++y)
        for (int x = kTextLeft; x <= kTextRight; ++x)
            if ((x / 6) % 3 == 0 && (y / 8) % 4 != 3)
                mask[(size_t(y) * W + size_t(x)) * 3] = 65535;
    return mask;
}

void BM_CaptionShadow(benchmark::State &state)
{
    qm_bench::startEngine();
    auto image = qm_bench::fixtureCopy();
    const auto mask = captionMask();
    for (auto _ : state) {
        MP_UI_PaintSubtitleShadow(image.data(), mask.data(), W, W, H, kTextLeft, kTextRight, kTextTop, kTextBottom, 0,
                                  W, 0, H);
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_CaptionShadow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace caption_shadow_bench
