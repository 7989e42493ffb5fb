#pragma once
// Set-up of the tone-mapper benchmarks: the record as the pipeline fills it with the
// engine's default quality settings, and the peer program the mappers are held against,
// run on the same 24-megapixel picture written as a Radiance HDR file.

#include "core/engine_state.h"
#include "core/image_conversion.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"

#include <FreeImage.h>
#include <QDir>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace tm_bench
{

// Radius slider 0.5, strength 0.65, light compression 0.25, full mask curve, no layer
// mode: the gradient-compression mapper's catalogue defaults. Quality as the engine starts
// (kernel multiplier 0.5, sample rate 0.65, kernel exponent 4) and the loop-step divisor
// the kernel runner derives from them, so the radius is 125 and the loop step 13.
inline std::unique_ptr<MP_Params> defaultParams(const char *kernelName)
{
    auto params = qm_bench::kernelParams(kernelName);
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.65f;
    params->p[2][0] = 0.25f;
    qm_bench::setCurve(*params, 5, 1.0f, 0.0f);
    params->p[6][1] = 100.0f;
    qm_bench::setKernelRows(*params, kernelName);
    return params;
}

} // namespace tm_bench

// A mapper in place on the fixture with the defaults above; registered per mapper with
// BENCHMARK_CAPTURE(BM_TM, name, kernel name, entry).
inline void BM_TM(benchmark::State &state, const char *kernelName, qm_bench::OperatorEntry entry)
{
    qm_bench::runOperator(state, entry, *tm_bench::defaultParams(kernelName));
}

namespace tm_bench
{

// The fixture as a Radiance HDR file, written once per process.
inline const std::string &peerInput()
{
    static const std::string path = [] {
        const std::string file = QDir(qm_bench::peerFolder(QStringLiteral("qm_tonemapping_bench")))
                                     .filePath(QStringLiteral("fixture.hdr"))
                                     .toStdString();
        FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGBF, qm_bench::kFixtureWidth, qm_bench::kFixtureHeight);
        if (bitmap == nullptr)
            return std::string();
        MP_MT_RGB16ToFreeImageRGBF(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, bitmap,
                                   qm_bench::fixtureRGB16().data());
        const bool saved = FreeImage_Save(FIF_HDR, bitmap, file.c_str(), 0) != 0;
        FreeImage_Unload(bitmap);
        return saved ? file : std::string();
    }();
    return path;
}

// Runs luminance-hdr-cli on the fixture with the given operator options, with as many
// OpenMP threads as the engine has, writing an uncompressed 8-bit TIFF. Its threads wait
// passively, as the engine's pool threads do: spinning threads lose most of their time
// on a machine shared with other work. The wall time includes reading the HDR file and
// writing the result; the "drago" global operator measures that share.
inline void runPeer(benchmark::State &state, const QStringList &operatorOptions)
{
    qm_bench::PeerRunner peer(QStringLiteral("luminance-hdr-cli"));
    peer.setEnvironment(QStringLiteral("OMP_WAIT_POLICY"), QStringLiteral("PASSIVE"));
    if (!peer.ready(state))
        return;
    if (peerInput().empty()) {
        state.SkipWithError("the HDR input could not be written");
        return;
    }
    const QString output =
        QDir(qm_bench::peerFolder(QStringLiteral("qm_tonemapping_bench"))).filePath(QStringLiteral("peer.tif"));
    peer.run(state,
             QStringList{QStringLiteral("-l"), QString::fromStdString(peerInput())} + operatorOptions +
                 QStringList{QStringLiteral("--ldrTiff"), QStringLiteral("8b"), QStringLiteral("--ldrTiffDeflate"),
                             QStringLiteral("false"), QStringLiteral("-o"), output});
}

} // namespace tm_bench
