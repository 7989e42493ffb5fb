#include "addons/texture_loading.h"
#include "core/engine_buffers.h"
#include "support/operator_bench.h"

#include <FreeImage.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace texture_loading_bench
{

// Loading one 1024 x 1024 texture into a slot, as the painter's set does 64 times: from a
// texture file (".dat", read and byte-swapped), and from a ".tif" of another size standing
// in for it (decoded and rescaled to the slot); each with and without the reduction to
// 8-bit RGB.

constexpr int kBenchTextureSide = 1024;
constexpr int kBenchTextureSlot = 1279;

// A folder with "bench.dat" (1024 x 1024 RGB48) and "picture.tif" (1200 x 900 RGB16),
// written once per process.
const QTemporaryDir &textureFolder()
{
    static QTemporaryDir folder;
    static bool written = false;
    if (!written) {
        written = true;
        QByteArray bytes(qsizetype(kBenchTextureSide) * kBenchTextureSide * 6, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7 + i / 6144) & 0xff);
        QFile file(folder.filePath(QStringLiteral("bench.dat")));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGB16, 1200, 900, 48);
        for (unsigned y = 0; y < 900; ++y) {
            auto *line = reinterpret_cast<FIRGB16 *>(FreeImage_GetScanLine(bitmap, y));
            for (unsigned x = 0; x < 1200; ++x)
                line[x] = FIRGB16{WORD(x * 50), WORD(y * 70), WORD((x + y) * 20)};
        }
        FreeImage_Save(FIF_TIFF, bitmap, QFile::encodeName(folder.filePath(QStringLiteral("picture.tif"))).constData(),
                       TIFF_NONE);
        FreeImage_Unload(bitmap);
    }
    return folder;
}

void BM_LoadTexture(benchmark::State &state)
{
    qm_bench::startEngine();
    const QString name = state.range(0) ? QStringLiteral("picture.dat") : QStringLiteral("bench.dat");
    const bool reduce = state.range(1) != 0;
    const QStringList folders{textureFolder().path()};
    MP_UI_SetTextureNeeded(kBenchTextureSlot, 1);
    for (auto _ : state) {
        if (!CTextureLoading::LoadTexture(name, kBenchTextureSlot, kBenchTextureSide, kBenchTextureSide, 6, 1, reduce,
                                          folders))
            state.SkipWithError("the texture was not loaded");
    }
    MP_UI_FreeTexture(kBenchTextureSlot);
    state.SetItemsProcessed(state.iterations() * int64_t(kBenchTextureSide) * kBenchTextureSide);
}
// range(0): 0 texture file, 1 ".tif" stand-in; range(1): reduced to 8-bit RGB.
BENCHMARK(BM_LoadTexture)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace texture_loading_bench
