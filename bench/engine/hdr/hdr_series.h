#pragma once
// The exposure series of the HDR benchmarks and the peer programs they are held against.
// Three exposures one stop apart made from the 24-megapixel fixture (a quarter, half and
// all of its brightness, so only the brightest holds the fixture's own highlights); the
// outer two have their content moved by known shifts against the middle one, the
// reference. The series is written once per process as uncompressed 16-bit TIFF files
// into a temporary folder, which both our file cases and the peers read.
//
// Peers run as separate processes with OMP_NUM_THREADS set to the engine's thread count;
// their wall time, process start and file input and output included, is the iteration
// time.

#include "core/engine_state.h"
#include "core/image_conversion.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"

#include <FreeImage.h>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace hdr_bench
{

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;
constexpr int kExposures = 3;
constexpr int kReference = 1;
constexpr float kGains[kExposures] = {0.25f, 0.5f, 1.0f};
// Content offsets (dx, dy): exposure(x, y) = scene(x - dx, y - dy).
constexpr int kShifts[kExposures][2] = {{7, -5}, {0, 0}, {-4, 6}};

using Image = std::vector<uint16_t>;

inline Image makeExposure(int k)
{
    const auto &fixture = qm_bench::fixtureRGB16();
    Image image(fixture.size());
    const int dx = kShifts[k][0], dy = kShifts[k][1];
    for (int y = 0; y < H; ++y) {
        const uint16_t *row = fixture.data() + size_t(std::clamp(y - dy, 0, H - 1)) * W * 3;
        uint16_t *out = image.data() + size_t(y) * W * 3;
        for (int x = 0; x < W; ++x) {
            const uint16_t *px = row + size_t(std::clamp(x - dx, 0, W - 1)) * 3;
            for (int c = 0; c < 3; ++c)
                out[size_t(x) * 3 + c] = uint16_t(std::min(65535.0f, float(px[c]) * kGains[k]));
        }
    }
    return image;
}

// The series in memory, built once.
inline const std::array<Image, kExposures> &series()
{
    static const std::array<Image, kExposures> images = {makeExposure(0), makeExposure(1), makeExposure(2)};
    return images;
}

inline QTemporaryDir &workFolder()
{
    static QTemporaryDir folder;
    return folder;
}

inline std::string workPath(const char *name)
{
    return workFolder().filePath(QString::fromLatin1(name)).toStdString();
}

// A 16-bit TIFF file into an engine image; false when it cannot be read.
inline bool loadTiff16(const std::string &path, Image &image)
{
    FIBITMAP *bitmap = FreeImage_Load(FIF_TIFF, path.c_str(), 0);
    if (!bitmap)
        return false;
    image.resize(size_t(W) * H * 3);
    MP_MT_FreeImageRGB16ToRGB16(W, H, bitmap, int(FreeImage_GetPitch(bitmap)), image.data());
    FreeImage_Unload(bitmap);
    return true;
}

// The series' files, written once; empty when they cannot be written.
inline const std::vector<std::string> &seriesFiles()
{
    static const std::vector<std::string> files = [] {
        std::vector<std::string> paths;
        if (!workFolder().isValid())
            return paths;
        for (int k = 0; k < kExposures; ++k) {
            const std::string path = workPath(("exposure" + std::to_string(k) + ".tif").c_str());
            if (!qm_bench::saveRGB16Tiff(series()[k].data(), QString::fromStdString(path)))
                return std::vector<std::string>{};
            paths.push_back(path);
        }
        return paths;
    }();
    return files;
}

// The series read back from its files; false when they cannot be written or read.
inline bool loadSeries(std::array<Image, kExposures> &images)
{
    const auto &files = seriesFiles();
    if (files.size() != size_t(kExposures))
        return false;
    for (int k = 0; k < kExposures; ++k) {
        if (!loadTiff16(files[size_t(k)], images[size_t(k)]))
            return false;
    }
    return true;
}

// Runs `program` with the series' files after `arguments` once per iteration and times
// the whole process. Skips when the program is missing or fails.
inline void runPeer(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    qm_bench::PeerRunner peer(program);
    peer.setWorkingDirectory(workFolder().path());
    if (!peer.ready(state))
        return;
    QStringList all = arguments;
    for (const std::string &file : seriesFiles())
        all << QString::fromStdString(file);
    if (all.size() != arguments.size() + kExposures) {
        state.SkipWithError("the series files could not be written");
        return;
    }
    if (peer.run(state, all) >= 0.0)
        state.SetLabel(std::to_string(MP_UI_GetThreadCount()) + " threads");
}

} // namespace hdr_bench
