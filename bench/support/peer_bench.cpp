/*
 * Times other image programs as child processes on files made from the fixture. The vips and gmic
 * entry points check that the program exists, convert the fixture to its native format, and only
 * then time the command through PeerRunner::run. Converted files are remembered per folder for the
 * life of the process. A negative time stands for a skipped case, and the label helper accepts it.
 */
#include "support/peer_bench.h"

#include "core/engine_state.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <FreeImage.h>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <mutex>

namespace qm_bench
{

PeerRunner::PeerRunner(QString program, QString package, QString threadVariable)
    : m_program(std::move(program)), m_package(std::move(package)),
      m_environment(QProcessEnvironment::systemEnvironment())
{
    // The thread count is the engine's, so the engine has to be running before it is asked. The
    // insert overrides a value inherited from the caller's environment.
    startEngine();
    m_environment.insert(threadVariable, QString::number(MP_UI_GetThreadCount()));
}

PeerRunner &PeerRunner::setEnvironment(const QString &name, const QString &value)
{
    m_environment.insert(name, value);
    return *this;
}

PeerRunner &PeerRunner::setWorkingDirectory(const QString &folder)
{
    // Left empty, the child starts in this process's current directory.
    m_workingDirectory = folder;
    return *this;
}

PeerRunner &PeerRunner::setKeep(Keep keep)
{
    m_keep = keep;
    return *this;
}

bool PeerRunner::ready(benchmark::State &state) const
{
    startEngine();
    if (!QStandardPaths::findExecutable(m_program).isEmpty())
        return true;
    // With no package name the message reads "gmic is not installed (tools/bench installs it)".
    const QString package = m_package.isEmpty() ? QStringLiteral("it") : m_package;
    state.SkipWithError(
        (m_program + QStringLiteral(" is not installed (tools/bench installs ") + package + ')').toStdString().c_str());
    return false;
}

double PeerRunner::run(benchmark::State &state, const QStringList &arguments) const
{
    // Checked before the loop, so a missing program ends the case without an iteration.
    if (!ready(state))
        return -1.0;
    double best = 1e30, total = 0.0;
    int runs = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        if (!m_workingDirectory.isEmpty())
            process.setWorkingDirectory(m_workingDirectory);
        // Merged so that the failure message below can quote what the program wrote to standard
        // error.
        process.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        process.start(m_program, arguments);
        // Waits without a time limit; a program that cannot be started also makes the wait return
        // false. The exit code means something only after a normal exit, so the status is tested
        // before it.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            // Only the last 300 bytes of output are quoted. Marking the state as skipped is also
            // what permits leaving the benchmark loop early.
            state.SkipWithError(
                (m_program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll().right(300)))
                    .toStdString()
                    .c_str());
            return -1.0;
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        best = std::min(best, ms);
        total += ms;
        ++runs;
    }
    setFixturePixelsProcessed(state);
    // Without a completed run the mean would divide by zero and the fastest would still be 1e30.
    if (runs == 0)
        return -1.0;
    // Runs of 10, 12 and 20 ms report 10 as Fastest and 14 as Mean.
    return m_keep == Keep::Fastest ? best : total / runs;
}

QString peerFolder(const QString &name)
{
    // One folder of this process's own, removed when it ends: two benchmark programs
    // running at once must not write each other's peer files.
    static const QTemporaryDir root(QDir::temp().filePath(QStringLiteral("qm_bench_XXXXXX")));
    const QString folder = QDir(root.path()).filePath(name);
    // Succeeds when the folder already exists, so repeated calls with one name give the same path.
    QDir().mkpath(folder);
    return folder;
}

namespace
{

// FreeImage keeps the bottom row first.
template <typename Sample>
bool savePeerTiff(FREE_IMAGE_TYPE type, const Sample *samples, int channels, const QString &path)
{
    constexpr int W = kFixtureWidth;
    constexpr int H = kFixtureHeight;
    // The type has to match Sample times channels, because the rows are copied into the bitmap as
    // raw samples.
    FIBITMAP *bitmap = FreeImage_AllocateT(type, W, H);
    if (!bitmap)
        return false;
    for (int y = 0; y < H; ++y)
        std::copy_n(samples + size_t(y) * W * channels, size_t(W) * channels,
                    reinterpret_cast<Sample *>(FreeImage_GetScanLine(bitmap, H - 1 - y)));
    // The result is held until the bitmap is released, so a failed save frees it as well.
    const bool saved = FreeImage_Save(FIF_TIFF, bitmap, path.toLocal8Bit().constData(), TIFF_NONE) != 0;
    FreeImage_Unload(bitmap);
    return saved;
}

// The fixture converted by `program` into `nativeName` in `folderName`, once per folder
// (the benchmarks keep their peers' files apart); empty on failure.
QString peerFixture(const QString &folderName, const QString &program, const QString &nativeName,
                    const std::function<QStringList(const QString &, const QString &)> &convertArguments)
{
    static std::mutex mutex;
    static std::map<QString, QString> made;
    // Held during the conversion too, so a second caller waits for the file instead of writing it
    // again.
    const std::lock_guard<std::mutex> lock(mutex);
    // The folder name alone is the key: two programs sharing a folder would both get the file made
    // for the first.
    const auto found = made.find(folderName);
    if (found != made.end())
        return found->second;
    const QDir folder(peerFolder(folderName));
    const QString tiff = folder.filePath(QStringLiteral("fixture.tif"));
    const QString native = folder.filePath(nativeName);
    QString result;
    // The program is not started when the TIFF could not be written. execute returns a negative
    // value when it cannot start or crashes, so comparing with 0 covers those cases as well.
    if (saveRGB16Tiff(fixtureRGB16().data(), tiff) && QProcess::execute(program, convertArguments(tiff, native)) == 0)
        result = native;
    // A failure is stored as an empty path and therefore not tried again in this process.
    made[folderName] = result;
    return result;
}

QStringList gmicArguments(const QString &input, const QStringList &commands, const QString &output)
{
    // The verbosity option comes first so that it already applies while the input is read. With no
    // commands the line is a plain format conversion, which is how the gmic fixture is made.
    return QStringList{QStringLiteral("-v"), QStringLiteral("-1"), input} + commands +
           QStringList{QStringLiteral("-o"), output};
}

} // namespace

bool saveRGB16Tiff(const uint16_t *rgb, const QString &path)
{
    return savePeerTiff(FIT_RGB16, rgb, 3, path);
}

bool saveFloatTiff(const float *plane, const QString &path)
{
    return savePeerTiff(FIT_FLOAT, plane, 1, path);
}

PeerRunner vipsPeer()
{
    // vips takes its thread count from its own variable, not from OMP_NUM_THREADS.
    return PeerRunner(QStringLiteral("vips"), QStringLiteral("libvips-tools"), QStringLiteral("VIPS_CONCURRENCY"));
}

double runVips(benchmark::State &state, const PeerRunner &vips, const std::function<QString()> &input,
               const QString &folder, const QStringList &arguments, const char *inputName)
{
    // Asked before input() is called, so no file is prepared for a program that is missing.
    if (!vips.ready(state))
        return -1.0;
    const QString path = input();
    if (path.isEmpty()) {
        state.SkipWithError((std::string("the ") + inputName + " could not be written for vips").c_str());
        return -1.0;
    }
    const QString output = QDir(folder).filePath(QStringLiteral("out.v"));
    // The list must not be empty: its first entry is the operation and the rest follow the files.
    // {"gaussblur", "5"} becomes `vips gaussblur input out.v 5`.
    return vips.run(state, QStringList{arguments.front(), path, output} + arguments.mid(1));
}

double runVipsOnFixture(benchmark::State &state, const QString &folderName, const QStringList &arguments)
{
    // Capturing by reference is enough, as runVips calls this before it returns.
    const auto input = [&folderName] {
        return peerFixture(folderName, QStringLiteral("vips"), QStringLiteral("fixture.v"),
                           [](const QString &tiff, const QString &native) {
                               return QStringList{QStringLiteral("copy"), tiff, native};
                           });
    };
    return runVips(state, vipsPeer(), input, peerFolder(folderName), arguments, "fixture");
}

double runGmicOnFixture(benchmark::State &state, const QString &folderName, const QStringList &commands)
{
    const PeerRunner gmic(QStringLiteral("gmic"));
    if (!gmic.ready(state))
        return -1.0;
    const QString input =
        peerFixture(folderName, QStringLiteral("gmic"), QStringLiteral("fixture.cimg"),
                    [](const QString &tiff, const QString &native) { return gmicArguments(tiff, {}, native); });
    // The conversion runs outside the timed loop, and its failure skips the case here.
    if (input.isEmpty()) {
        state.SkipWithError("the fixture could not be written for gmic");
        return -1.0;
    }
    const QString output = QDir(peerFolder(folderName)).filePath(QStringLiteral("out.cimg"));
    return gmic.run(state, gmicArguments(input, commands, output));
}

double peerCopy(benchmark::State &state, double ms)
{
    state.SetLabel("reading, writing and process start only");
    return ms;
}

std::string peerAloneLabel(const char *what, double ms, double copyMs)
{
    // Covers the -1 of a skipped case and a copy case that has not run, if its time is passed as
    // 0.
    if (ms <= 0.0 || copyMs <= 0.0)
        return {};
    // Both figures are truncated: 250.7 ms with a copy of 100.2 ms gives "150 ms of 250 ms".
    return std::string(what) + " alone " + std::to_string(int(ms - copyMs)) + " ms of " + std::to_string(int(ms)) +
           " ms";
}

} // namespace qm_bench
