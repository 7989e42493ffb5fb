#include "model/buffer_files.h"

#include "core/engine_state.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace buffer_files_bench {

// Writing and reading one 24-megapixel RGB16 image (144 MB) as piece files, as projects
// and undo points store exposure images: compressed at the engine's default level 1 or
// raw, in up to 8 pieces at once (the options' default).

void BM_WriteBufferFiles(benchmark::State &state)
{
    qm_bench::startEngine();
    MP_UI_SetCompression(int(state.range(0)));
    QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("CMap0000.dat"));
    const auto &image = qm_bench::fixtureRGB16();
    const auto *bytes = reinterpret_cast<const uint8_t *>(image.data());
    for (auto _ : state)
        if (WriteBufferFiles(bytes, image.size() * 2, base) != 0)
            state.SkipWithError("a piece was not written");
    MP_UI_SetCompression(1);
    qm_bench::setFixturePixelsProcessed(state);
}
// Arguments: compression off and on.
BENCHMARK(BM_WriteBufferFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBufferFiles(benchmark::State &state)
{
    qm_bench::startEngine();
    MP_UI_SetCompression(int(state.range(0)));
    QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("CMap0000.dat"));
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    WriteBufferFiles(reinterpret_cast<const uint8_t *>(image.data()), image.size() * 2, base);
    for (auto _ : state)
        if (ReadBufferFiles(reinterpret_cast<uint8_t *>(image.data()), image.size() * 2, base) != 0)
            state.SkipWithError("the pieces were not read");
    MP_UI_SetCompression(1);
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_ReadBufferFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace buffer_files_bench
