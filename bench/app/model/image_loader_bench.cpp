#include "model/image_loader.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace image_loader_bench {

// Reading 24-megapixel JPEG files through the parallel loader: one file, and eight files
// in one list, which the loader reads in parallel waves. On a machine with enough cores
// eight take little longer than one.

// Eight JPEG copies of the fixture (8 bits, quality 90), written once per process.
const QStringList &jpegFiles()
{
    static QTemporaryDir folder;
    static QStringList files;
    if (files.isEmpty()) {
        const auto &image = qm_bench::fixtureRGB16();
        FIBITMAP *bitmap = FreeImage_Allocate(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, 24);
        for (int y = 0; y < qm_bench::kFixtureHeight; ++y) {
            BYTE *line = FreeImage_GetScanLine(bitmap, unsigned(qm_bench::kFixtureHeight - 1 - y));
            const uint16_t *row = image.data() + size_t(y) * qm_bench::kFixtureWidth * 3;
            for (int x = 0; x < qm_bench::kFixtureWidth; ++x) {
                line[x * 3 + FI_RGBA_RED] = BYTE(row[x * 3] >> 8);
                line[x * 3 + FI_RGBA_GREEN] = BYTE(row[x * 3 + 1] >> 8);
                line[x * 3 + FI_RGBA_BLUE] = BYTE(row[x * 3 + 2] >> 8);
            }
        }
        for (int i = 0; i < 8; ++i) {
            const QString path = folder.filePath(QStringLiteral("exposure%1.jpg").arg(i));
            FreeImage_Save(FIF_JPEG, bitmap, QFile::encodeName(path).constData(), 90);
            files << path;
        }
        FreeImage_Unload(bitmap);
    }
    return files;
}

void BM_LoadJpegFiles(benchmark::State &state)
{
    qm_bench::startEngine();
    const QStringList files = jpegFiles().mid(0, int(state.range(0)));
    for (auto _ : state) {
        CImageLoader loader;
        for (const QString &file : files)
            loader.AddFile(file, true);
        loader.Run();
        for (FIBITMAP *bitmap : loader.m_vBitmaps) {
            if (!bitmap)
                state.SkipWithError("a file was not read");
            FreeImage_Unload(bitmap);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * int64_t(qm_bench::kFixtureWidth) *
                            qm_bench::kFixtureHeight);
}
BENCHMARK(BM_LoadJpegFiles)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace image_loader_bench
