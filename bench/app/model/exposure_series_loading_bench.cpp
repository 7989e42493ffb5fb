#include "model/exposure_series.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include "foundation/program_state.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace exposure_series_loading_bench {

// The road of three loaded files, whole: a bracket of 24-megapixel 16-bit TIFF files
// (the fixture at three brightnesses) read from disk in parallel, brought to one size,
// prepared, and the series' image computed at preview and at full size. The series takes
// the first file; the other two are read and given back, as a user's bracket would be.

const QStringList &bracketFiles()
{
    static QTemporaryDir folder;
    static QStringList files;
    if (files.isEmpty()) {
        const auto &image = qm_bench::fixtureRGB16();
        const int w = qm_bench::kFixtureWidth, h = qm_bench::kFixtureHeight;
        for (float gain : {1.0f, 0.5f, 1.6f}) {
            FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGB16, w, h);
            for (int y = 0; y < h; ++y) {
                auto *line = reinterpret_cast<FIRGB16 *>(FreeImage_GetScanLine(bitmap, unsigned(h - 1 - y)));
                const uint16_t *row = image.data() + size_t(y) * w * 3;
                for (int x = 0; x < w; ++x) {
                    line[x].red = uint16_t(std::min(65535.0f, float(row[x * 3]) * gain));
                    line[x].green = uint16_t(std::min(65535.0f, float(row[x * 3 + 1]) * gain));
                    line[x].blue = uint16_t(std::min(65535.0f, float(row[x * 3 + 2]) * gain));
                }
            }
            const QString path = folder.filePath(QStringLiteral("bracket%1.tif").arg(files.size()));
            FreeImage_Save(FIF_TIFF, bitmap, QFile::encodeName(path).constData(), TIFF_NONE);
            FreeImage_Unload(bitmap);
            files << path;
        }
    }
    return files;
}

void BM_LoadAndFuseBracketFromDisk(benchmark::State &state)
{
    qm_bench::startEngine();
    // With the factory import adjustments, and both sizes of the series' image.
    CProgramState::Instance()->m_bPreviewMode = false;
    const QStringList &files = bracketFiles();
    for (auto _ : state) {
        qm_bench::QuietStdout quiet;
        CExposureSeries series;
        VecSExp list;
        for (const QString &file : files)
            list.append(SExp{file});
        series.LoadFiles(list);
        if (series.m_Exposures.size() != 1 || !series.m_pImage)
            state.SkipWithError("the bracket was not loaded");
    }
    CProgramState::Instance()->m_bPreviewMode = true;
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_LoadAndFuseBracketFromDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace exposure_series_loading_bench
