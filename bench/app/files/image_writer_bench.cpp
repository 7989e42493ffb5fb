#include "files/image_writer.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace image_writer_bench {

// Writing the 24-megapixel result as the save dialog does, with the options' defaults
// (uncompressed TIFF, JPEG quality 95), thumbnail and the flush to the disk included.

void BM_SaveImage(benchmark::State &state, const char *extension)
{
    qm_bench::startEngine();
    const auto &image = qm_bench::fixtureRGB16();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("result") + QLatin1String(extension));
    for (auto _ : state)
        if (!SaveImage(path, image.data(), 100, false, nullptr, qm_bench::kFixtureWidth, qm_bench::kFixtureHeight,
                       QString(), nullptr))
            state.SkipWithError("the file was not written");
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK_CAPTURE(BM_SaveImage, Tiff16, ".tiff")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveImage, Jpeg, ".jpg")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace image_writer_bench
