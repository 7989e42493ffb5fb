// A video as an image sequence: the external program ffmpeg writes the video's frames
// as still images into a folder beside the video, and every frame, or every n-th, is
// loaded as one series, the last frame first. ffmpeg is no part of the program: it is
// looked for in the folder "ffmpeg" of the program's folder, then on the search path.
// ffmpeg writes into a fresh folder, whose frames replace those of an earlier conversion
// only when there are any: a missing or failing ffmpeg, or a video without frames, is
// said and leaves the earlier frames as they were.

#include "shell/main_window.h"

#include "shell/decision_boxes.h"

#include "foundation/desktop_queries.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/options_access.h"
#include "foundation/progress_service.h"
#include "model/exposure_series.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace
{

QString VideoText(const char *text)
{
    return QCoreApplication::translate("CExposureSeries", text);
}

QString FindConverter()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/ffmpeg/ffmpeg");
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

// The frames a conversion wrote into the folder, by name, which is frame order.
QStringList ListFrames(const QString &folder, const QString &extension)
{
    return QDir(folder).entryList({QStringLiteral("frame_*") + extension}, QDir::Files, QDir::Name);
}

// Puts the frames of a finished conversion in place of the folder's frames of the same
// extension; other files of the folder stay. False when a frame could not be moved.
bool ReplaceFrames(const QString &converted, const QStringList &frames, const QString &folder, const QString &extension)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &name : ListFrames(folder, extension))
        QFile::remove(folder + name);
    bool moved = true;
    for (const QString &name : frames)
        moved = QFile::rename(converted + name, folder + name) && moved;
    return moved;
}

// Runs ffmpeg with an empty input (it must never wait for an answer) and reports a
// creeping progress while it works, which keeps the window painted. True when it ran to
// its end without an error.
bool RunConverter(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning)
            break;
        // The length of the video is not known: the bar approaches 0.9 over half a minute.
        const double seconds = double(clock.elapsed()) / 1000.0;
        HDRProgressThread::SetProgress(1, float(0.02 + 0.87 * (1.0 - std::exp(-seconds / 30.0))));
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

void HDRMainWindow::loadVideoExposureLatitudeFromAction(bool bForceNewProject)
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(1);
        return;
    }
    if (m_bVideoWarningArmed) {
        QMessageBox warning;
        warning.setIcon(QMessageBox::Warning);
        warning.setText(VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "Video in Bildsequenz umwandeln")));
        warning.setInformativeText(
            VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "Video als Sequenz einladen Warnungen")));
        warning.setStyleSheet(ReplaceStyleTags(CDecisionBox::StyleSheet(220)));
        // Both reject: the box closes only by one of its buttons.
        QPushButton *accept =
            warning.addButton(VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "Akzeptieren")), QMessageBox::RejectRole);
        QPushButton *cancel =
            warning.addButton(VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "Abbrechen")), QMessageBox::RejectRole);
        SetGreenButtonStyle(accept);
        SetRedButtonStyle(cancel);
        warning.setEscapeButton(cancel);
        warning.exec();
        if (warning.clickedButton() != accept)
            return;
        m_bVideoWarningArmed = false;
    }

    const QString fixedFolder = g_OptionSwitches ? g_OptionSwitches->GetSingleFolder() : QString();
    QString startFolder =
        fixedFolder.isEmpty() ? CFileDialogMemory::GetLastDialogPath(QStringLiteral("lastDialogPath")) : fixedFolder;
    if (startFolder.isEmpty())
        startFolder = Helper::GetMoviesLocation();
    QString filter = CFileDialogMemory::GetLastVideoFileFilter();
    const QString video = QFileDialog::getOpenFileName(this, tr("Video in Bildsequenz umwandeln"), startFolder,
                                                       m_sVideoFileFilter, &filter);
    CFileDialogMemory::SetLastVideoFileFilter(filter);
    if (video.isEmpty())
        return;
    if (fixedFolder.isEmpty())
        CFileDialogMemory::SetLastDialogPath(video, QStringLiteral("lastDialogPath"), true);

    CDecisionBox preparationBox(
        VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "Bildvorbereitung anzeigen")),
        VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "Wollen Sie die Bildvorbeitung öffnen?")), 220);
    preparationBox.AddChoice(VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "ohne Bildvorbereitung")), 0, true);
    preparationBox.AddChoice(VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "mit Bildvorbereitung")), 1);
    preparationBox.AddCancel(VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "Abbrechen")));
    const int preparation = preparationBox.Ask(CDecisionBox::kCancel);
    if (preparation == CDecisionBox::kCancel)
        return;
    // The image preparation's settings, changed here or not, apply to the frames' load.
    if (preparation == 1)
        rawDevelopment();

    CDecisionBox formatBox(
        VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "Bildformat wählen")),
        VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "In welchem Bildformat möchten Sie die Bildsequenz erzeugen?")),
        220);
    static const char *const kFormats[] = {"jpg", "bmp", "png"};
    for (int n = 0; n < 3; ++n)
        formatBox.AddChoice(QString::fromLatin1(kFormats[n]).toUpper(), n, n == 0);
    formatBox.AddCancel(VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "Abbrechen")));
    const int format = formatBox.Ask(CDecisionBox::kCancel);
    if (format == CDecisionBox::kCancel)
        return;
    const QString extension = QLatin1Char('.') + QLatin1String(kFormats[format]);

    const QFileInfo videoInfo(video);
    // Only the file name's dots become underscores, not the folder's.
    const QString folder = videoInfo.path() + QLatin1Char('/') +
                           videoInfo.fileName().replace(QLatin1Char('.'), QLatin1Char('_')) + QLatin1Char('_') +
                           QLatin1String(kFormats[format]) + QLatin1Char('/');
    const QString converter = FindConverter();
    if (converter.isEmpty()) {
        ShowWarningBox(tr("Video in Bildsequenz umwandeln"),
                       tr("Das Programm ffmpeg wurde nicht gefunden. Ohne ffmpeg können keine Videos umgewandelt "
                          "werden."));
        return;
    }

    // ffmpeg writes into a folder of its own beside the frame folder (on the same disk, so
    // that the frames move by renaming); it goes with everything in it when it is not used.
    const QString frameFolderName = QFileInfo(folder.chopped(1)).fileName();
    QTemporaryDir conversion(videoInfo.path() + QStringLiteral("/.") + frameFolderName + QStringLiteral("-XXXXXX"));
    const QString converted = conversion.path() + QLatin1Char('/');
    QStringList frames;
    bool ran = false;
    {
        HDRProgressThread progress(1, 0);
        HDRProgressThread::RegisterStep(1);
        HDRProgressThread::SetTitle(
            QCoreApplication::translate("ProgressWindowTitle", "Video in Bildsequenz umwandeln"));
        HDRProgressThread::SetProgress(1, 0.0f);
        if (conversion.isValid()) {
            HDRProgressThread::SetProgress(1, 0.02f);
            ran = RunConverter(converter, {QStringLiteral("-i"), video, QStringLiteral("-q:v"), QStringLiteral("2"),
                                           converted + QStringLiteral("frame_%05d") + extension});
            HDRProgressThread::SetProgress(1, 0.9f);
            frames = ListFrames(converted, extension);
        }
        HDRProgressThread::SetProgress(1, 1.0f);
    }
    if (!ran || frames.isEmpty() || !ReplaceFrames(converted, frames, folder, extension)) {
        ShowWarningBox(tr("Video in Bildsequenz umwandeln"),
                       ran && frames.isEmpty() ? tr("Das Video enthält keine Bilder.")
                                               : tr("Das Video konnte nicht in Bilder umgewandelt werden."));
        return;
    }

    // A translation may show the number of frames.
    QString question = VideoText(
        QT_TRANSLATE_NOOP("CExposureSeries", "Möchten Sie die aus dem Video erzeugte Bildsequenz direkt einladen?"));
    if (question.contains(QLatin1String("%1")))
        question = question.arg(frames.size());
    CDecisionBox stepBox(VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "Bildsequenz aus Video direkt einladen?")),
                         question, 120);
    static const struct {
        const char *caption;
        int step;
    } kSteps[] = {
        {QT_TRANSLATE_NOOP("CExposureSeries", "Jedes Bild"), 1},
        {QT_TRANSLATE_NOOP("CExposureSeries", "Jedes 2-te Bild"), 2},
        {QT_TRANSLATE_NOOP("CExposureSeries", "Jedes 5-te Bild"), 5},
        {QT_TRANSLATE_NOOP("CExposureSeries", "Jedes 10-te Bild"), 10},
        {QT_TRANSLATE_NOOP("CExposureSeries", "Jedes 30-te Bild"), 30},
        {QT_TRANSLATE_NOOP("CExposureSeries", "Jedes 50-te Bild"), 50},
    };
    for (const auto &choice : kSteps)
        stepBox.AddChoice(VideoText(choice.caption), choice.step, choice.step == 1);
    stepBox.AddCancel(VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "Abbrechen")));
    const int step = stepBox.Ask(CDecisionBox::kCancel);
    // The frames stay on disk for a later load.
    if (step == CDecisionBox::kCancel)
        return;

    QStringList paths;
    for (qsizetype n = 0; n < frames.size(); n += step)
        paths << folder + frames[n];
    // The series lists the last frame first.
    std::sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) { return a.toLower() > b.toLower(); });
    // The loader reads every file of a list before the series takes what it can hold: a
    // long video would fill the memory with frames that are then thrown away.
    if (paths.size() > CExposureSeries::kLoadedFileLimit) {
        QString note = VideoText(QT_TRANSLATE_NOOP(
            "CExposureSeries", "Eine Bildserie nimmt nicht alle %1 gewählten Bilder der Sequenz auf. Eingeladen "
                               "werden nur %2, das letzte Bild des Videos zuerst."));
        note = note.arg(paths.size()).arg(CExposureSeries::kLoadedFileLimit);
        CDecisionBox limitBox(VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "Mehr Bilder als die Bildserie aufnimmt")),
                              note, 220);
        limitBox.AddChoice(VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "Einladen")), 0, true);
        limitBox.AddCancel(VideoText(QT_TRANSLATE_NOOP("CExposureSeries", "Abbrechen")));
        if (limitBox.Ask(CDecisionBox::kCancel) == CDecisionBox::kCancel)
            return;
        paths = paths.mid(0, CExposureSeries::kLoadedFileLimit);
    }
    loadExposureLatitude(paths, bForceNewProject);
}
