// Feeds arbitrary bytes as the files of a project and of an undo point that came with it:
// the project file, the series' image and de-ghost files, "timeline.ini", and an undo
// folder's "datetime.ini" and "undo.dat". Projects and their undo points travel between
// machines and are edited by hand.
//
//   byte 0      bit 0: the engine's project compression
//   the rest    the files in the order of kProjectFuzzFiles, each ended by kProjectFuzzCut
//               (a missing one is not written)
//
// Beyond not crashing: the guarded reader's verdict is the same asked directly or through
// the settings object and a refused file gives no keys; the header reads as a known
// packing mode or the unknown one; every key through every typed reader gives a value of
// the asked range or the fallback; every key of the docks' sections, put through a
// slider's position arithmetic as the docks put their positions, stays within its range; an image the checks accept
// is one the files back (no count above what deflate can make of them) and reads into a
// buffer of the keys' size; the undo level lies within its range; a thumbnail is taken
// only whole.

#include "foundation/hdr_slider.h"
#include "foundation/project_keys.h"
#include "foundation/project_participants.h"
#include "model/buffer_files.h"
#include "model/series_project_image.h"
#include "pipeline/guarded_ini.h"
#include "projects/project_files.h"
#include "projects/undo_points.h"

#include "core/engine_state.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

// Ends each file of the input (also in project_files.dict).
const QByteArray kProjectFuzzCut("\n%%QMFILE%%\n");

// Where each file of the input goes, relative to the project's folder.
constexpr std::array<const char *, 7> kProjectFuzzFiles{
    "p.quillmereProject",
    "p.quillmeredata/CMap0000.dat",
    "p.quillmeredata/CMap0000.dat1",
    "p.quillmeredata/MWMap0000.dat",
    "p.quillmeredata/timeline.ini",
    "p.quillmeredata/temp0/datetime.ini",
    "p.quillmeredata/temp0/undo.dat",
};

constexpr int kProjectFuzzMaxUndoLevel = 49999;

[[noreturn]] void projectFuzzFail(const char *what)
{
    std::fprintf(stderr, "project files: %s\n", what);
    std::abort();
}

bool projectFuzzWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

const QString kProjectFuzzDockPrefixes[] = {QStringLiteral("OperatorDock/"), QStringLiteral("PostProcessingDock/"),
                                            QStringLiteral("PresetsDock/"), QStringLiteral("ExposureDock/"),
                                            QStringLiteral("Filter/")};

bool projectFuzzDockKey(const QString &key)
{
    for (const QString &prefix : kProjectFuzzDockPrefixes)
        if (key.startsWith(prefix))
            return true;
    return false;
}

// Every key outside the docks' sections (the header, the series and its exposure, and
// whatever else a file holds) through every typed reader: in range, or the fallback.
void projectFuzzReadEveryKey(const QSettings &settings)
{
    const CProjectKeys keys(settings);
    for (const QString &key : settings.allKeys()) {
        if (projectFuzzDockKey(key))
            continue;
        const int i = keys.Int(key, 77, CProjectKeys::Required, -5, 5);
        if (i != 77 && (i < -5 || i > 5))
            projectFuzzFail("int out of range");
        const uint32_t u = keys.UInt(key, 99u, CProjectKeys::Required, 1u, 3u);
        if (u != 99u && (u < 1u || u > 3u))
            projectFuzzFail("uint out of range");
        const float f = keys.Float(key, 0.5f, CProjectKeys::Required, -1.0f, 1.0f);
        if (!std::isfinite(f) || f < -1.0f || f > 1.0f)
            projectFuzzFail("float out of range");
        keys.Bool(key, false, CProjectKeys::Required);
        keys.String(key, QString(), CProjectKeys::Required);
    }
    IProject::ClearProblems();
}

// The docks' sections as the docks read them: positions through the slider's arithmetic
// for a relative value and a default (on the ranges of a percent slider and of a wide
// one with hundredths), rows and switches as numbers and booleans.
void projectFuzzReadDockSections(const QSettings &settings)
{
    struct SRange {
        int minimum, maximum, divisor;
    };
    static const SRange ranges[] = {{0, 100, 1}, {-500, 20000, 100}};
    for (const QString &key : settings.allKeys()) {
        if (!projectFuzzDockKey(key))
            continue;
        const QVariant value = settings.value(key);
        for (const SRange &range : ranges) {
            const int extra = std::max(1, range.divisor / 100);
            const int position = HDRSlider::RelativePositionValue(value.toFloat(), range.minimum, range.maximum,
                                                                  range.divisor);
            if (position < range.minimum || position > range.maximum + extra)
                projectFuzzFail("a slider position out of range");
            const int fallback = HDRSlider::RelativeDefaultValue(value.toFloat(), range.minimum, range.maximum);
            if (fallback < range.minimum || fallback > range.maximum)
                projectFuzzFail("a slider default out of range");
        }
        value.toInt();
        value.toBool();
    }
}

// The series' image as a project load takes it: checked, then read into buffers of the
// keys' size.
void projectFuzzReadImage(const QSettings &settings, const QString &dataFolder, qint64 filesBytes)
{
    const uint64_t pixels = SeriesProjectPicturePixels(settings);
    if (pixels > kMaxSeriesPixels)
        projectFuzzFail("picture beyond the series' limit");
    if (!SeriesProjectImageProblem(settings, dataFolder).isEmpty())
        return;
    if (pixels == 0)
        projectFuzzFail("an image without pixels accepted");
    const uint64_t bytes = pixels * 6;
    // Deflate makes at most 1032 bytes of one; anything above was a forged count.
    if (bytes > uint64_t(filesBytes) * 1032)
        projectFuzzFail("an image larger than its files can hold accepted");
    const QString imageFile = IProject::DataFilePath(dataFolder, SeriesProjectDataFileName("CMap", 0));
    if (StoredBufferLength(imageFile, bytes) != bytes)
        projectFuzzFail("accepted image files of another length");
    std::vector<uint8_t> image(bytes, 0xA5);
    if (ReadBufferFiles(image.data(), bytes, imageFile) != 0)
        for (uint8_t b : image)
            if (b != 0)
                projectFuzzFail("a refused read left bytes behind");
    std::vector<uint8_t> plane(pixels * 2, 0xA5);
    ReadBufferFiles(plane.data(), plane.size(),
                    IProject::DataFilePath(dataFolder, SeriesProjectDataFileName("MWMap", 0)));
}

void projectFuzzReadProject(const QString &projectFile, const QString &dataFolder, qint64 filesBytes)
{
    const bool accepted = CheckGuardedIniFile(projectFile);
    const QSettings settings(projectFile, GuardedIniFormat());
    if ((settings.status() == QSettings::NoError) != accepted)
        projectFuzzFail("verdicts differ");
    if (!accepted) {
        if (!settings.allKeys().isEmpty())
            projectFuzzFail("a refused file gave keys");
        return;
    }
    const SProjectHeader header = ReadProjectHeader(settings);
    if (header.saveMode != kUnknownSaveMode && !IsKnownPackMode(header.saveMode))
        projectFuzzFail("unknown packing mode taken");
    if (header.videoFrameNr < 0 || !std::isfinite(header.videoDuration) || header.videoDuration < 0.0f)
        projectFuzzFail("video keys out of range");
    CheckProjectCompatibility(header);
    IProject::ClearProblems();
    projectFuzzReadEveryKey(settings);
    projectFuzzReadDockSections(settings);
    projectFuzzReadImage(settings, dataFolder, filesBytes);
}

void projectFuzzReadUndoPoint(const QString &dataFolder, qint64 thumbnailBytes)
{
    int level = -2;
    const bool read = UndoPoints::ReadTimelineLevel(dataFolder + QStringLiteral("/timeline.ini"),
                                                    kProjectFuzzMaxUndoLevel, &level);
    if (level < -1 || level > kProjectFuzzMaxUndoLevel || (!read && level != -1))
        projectFuzzFail("undo level out of range");
    IProject::ClearProblems();
    const QString folder = dataFolder + QStringLiteral("/temp0/");
    UndoPoints::ReadCaption(folder);
    std::vector<uint16_t> thumbnail(3, 7);
    const bool whole = UndoPoints::ReadThumbnail(folder, thumbnail);
    if (thumbnail.size() != size_t(UndoPoints::kThumbnailBytes) / 2)
        projectFuzzFail("thumbnail of another size");
    if (whole != (thumbnailBytes >= UndoPoints::kThumbnailBytes))
        projectFuzzFail("thumbnail taken although cut short, or refused although whole");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static int argc = 1;
    static char name[] = "project_files_fuzzer";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static QTemporaryDir root;
    static unsigned run = 0;
    // The inputs take turns in a ring of folders made once (making and removing folders is
    // slow on some file systems): Qt's settings cache would hand out what it read from the
    // input before in the same folder if that had the same size and time, and a folder
    // comes round again only many inputs, and so milliseconds, later.
    const QString folder = QDir(root.path()).filePath(QString::number(run++ % 64));
    const QString dataFolder = folder + QStringLiteral("/p.quillmeredata");
    if (!QDir().mkpath(dataFolder + QStringLiteral("/temp0")))
        return 0;
    for (const char *name : kProjectFuzzFiles)
        QFile::remove(folder + QLatin1Char('/') + QLatin1String(name));
    MP_UI_SetCompression((data[0] & 1) ? 1 : 0);

    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    qsizetype start = 0;
    qint64 imageBytes = 0, thumbnailBytes = -1;
    for (size_t f = 0; f < kProjectFuzzFiles.size() && start <= input.size(); ++f) {
        qsizetype end = input.indexOf(kProjectFuzzCut, start);
        if (end < 0)
            end = input.size();
        const QByteArray bytes = input.mid(start, end - start);
        if (!projectFuzzWrite(folder + QLatin1Char('/') + QLatin1String(kProjectFuzzFiles[f]), bytes))
            return 0;
        if (f >= 1 && f <= 2)
            imageBytes += bytes.size();
        if (f == 6)
            thumbnailBytes = bytes.size();
        start = end + kProjectFuzzCut.size();
    }

    projectFuzzReadProject(folder + QLatin1Char('/') + QLatin1String(kProjectFuzzFiles[0]), dataFolder, imageBytes);
    projectFuzzReadUndoPoint(dataFolder, thumbnailBytes);
    return 0;
}
