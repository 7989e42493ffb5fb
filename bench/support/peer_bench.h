#pragma once
// Peer programs timed as black boxes on the benchmark fixture: each runs as a separate
// process with as many threads as the engine has, so its wall time includes the process
// start and the reading and writing of its files. A "copy" case (the same input and output
// without the operation) measures that share, and the operation's label gives its time
// without it. vips_in_process.h times the vips peer inside this process as well.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

namespace qm_bench
{

class PeerRunner
{
public:
    // Most peers report their fastest run, which a shared machine disturbs least; the
    // float blur's cases have always reported the mean, and keep it so their figures compare.
    enum class Keep { Fastest, Mean };

    // `package` names what tools/bench installs for the skip message; empty when it is the
    // program's own name. `threadVariable` carries the engine's thread count.
    PeerRunner(QString program, QString package = {}, QString threadVariable = QStringLiteral("OMP_NUM_THREADS"));

    PeerRunner &setEnvironment(const QString &name, const QString &value);
    PeerRunner &setWorkingDirectory(const QString &folder);
    PeerRunner &setKeep(Keep keep);

    // Starts the engine; skips `state` and returns false when the program is missing.
    bool ready(benchmark::State &state) const;

    // Runs the program with `arguments` once per iteration and counts the fixture's pixels.
    // Returns the fastest (or mean) wall time in milliseconds, or -1 after skipping `state`
    // when the program is missing or fails.
    double run(benchmark::State &state, const QStringList &arguments) const;

private:
    QString m_program;
    QString m_package;
    QProcessEnvironment m_environment;
    QString m_workingDirectory;
    Keep m_keep = Keep::Fastest;
};

// `name` below the temporary folder, created.
QString peerFolder(const QString &name);

// Interleaved RGB16 or a float plane of the fixture's size as an uncompressed TIFF file,
// top row first; false when it cannot be written.
bool saveRGB16Tiff(const uint16_t *rgb, const QString &path);
bool saveFloatTiff(const float *plane, const QString &path);

// The image peers several benchmarks share, each on the fixture converted once per folder
// into the peer's own uncompressed format (the conversion is not part of any timing).
//   vips:  `vips operation input output options..`
//   gmic:  `gmic -v -1 input commands.. -o output`
// The fastest wall time in milliseconds, or -1 after skipping `state`.
double runVipsOnFixture(benchmark::State &state, const QString &folderName, const QStringList &arguments);
double runGmicOnFixture(benchmark::State &state, const QString &folderName, const QStringList &commands);

PeerRunner vipsPeer();

// vips with `arguments` on an input of the caller's, made on first use by `input` (empty
// on failure, then `state` is skipped naming `inputName`) and written to `folder`'s out.v.
double runVips(benchmark::State &state, const PeerRunner &vips, const std::function<QString()> &input,
               const QString &folder, const QStringList &arguments, const char *inputName);

// Labels the copy case and passes its time on.
double peerCopy(benchmark::State &state, double ms);

// "what alone A ms of B ms": the operation's share when both times are known, else empty.
std::string peerAloneLabel(const char *what, double ms, double copyMs);

} // namespace qm_bench
