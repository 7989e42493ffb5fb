// Undo points: the whole document written as a project into a numbered folder of the
// user folder, with a preview, a thumbnail and a caption; the newest point taken back by
// the get-undo command; the storage limits of the options kept after each new point; and
// every point removed when the window closes.

#include "shell/main_window.h"

#include "projects/project_files.h"
#include "projects/timeline_dock.h"
#include "projects/undo_points.h"

#include "model/exposure_series.h"
#include "model/series_project_image.h"
#include "options/options_model.h"
#include "views/compare_dock.h"

#include "core/engine_state.h"
#include "core/resample.h"
#include "files/image_writer.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/atomic_files.h"
#include "foundation/dialog_bases.h"
#include "foundation/options_access.h"
#include "foundation/progress_service.h"
#include "pipeline/guarded_ini.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

namespace
{

// Step number under which both clean-ups of the undo folders, CheckUndoSpace and clearUndo,
// register and report their progress. Each registers it anew on its own progress object.
constexpr uint32_t kCleanUpStep = 17;

// The icon shows how many points exist, not the zero-based level: level -1 (no point) gives the
// plain icon, level 0 gives "01", level 4 gives "05" and level 9 gives "10". From level 10 on the
// icon stays at "10p".
QString UndoIconName(int level)
{
    if (level < 0)
        return QStringLiteral("UndoLaden");
    if (level == 0)
        return QStringLiteral("UndoLaden01");
    if (level <= 9)
        return QStringLiteral("UndoLaden%1").arg(level + 1, 2, 10, QLatin1Char('0'));
    return QStringLiteral("UndoLaden10p");
}

// The date and time a point is captioned with: the toolkit's text forms.
QString UndoCaption()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.date().toString(Qt::TextDate) + QStringLiteral(" - ") + now.time().toString(Qt::TextDate);
}

// The point by its place in the timeline, counted from 1 at the oldest, and its caption.
QString UndoPointRefusal(int level, const QString &caption, const QString &cause)
{
    QString point = QString::number(level + 1);
    if (!caption.isEmpty())
        point += QStringLiteral(" (\"%1\")").arg(caption);
    QString text = HDRMainWindow::tr("Der Undo-Punkt %1 konnte nicht gelöscht werden.").arg(point);
    if (!cause.isEmpty())
        text += QLatin1Char('\n') + HDRMainWindow::tr("Ursache: %1").arg(cause);
    return text;
}

// Brings the thumbnail samples into the byte order of undo.dat, in place. On a big-endian machine
// 0x1234 becomes 0x3412; on a little-endian one the loop is not compiled in and the samples stay
// as they are.
void StoreLittleEndian(std::vector<uint16_t> &samples)
{
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        for (uint16_t &value : samples)
            value = uint16_t((value >> 8) | (value << 8));
}

} // namespace

// Connects the undo and timeline commands and creates the timeline dock, hidden at first. The
// level starts at -1, so the get-undo command is disabled until a point exists. The dock only
// sends requests: loading and deleting are done by the window, which then tells the dock what
// changed.
void HDRMainWindow::ConnectUndoCommands()
{
    const auto connectCommand = [this](QAction *action, auto slot) {
        m_CommandsNotBuilt.remove(action);
        connect(action, &QAction::triggered, this, slot);
    };
    connectCommand(setUndoAct, &HDRMainWindow::setUndo);
    connectCommand(getUndoAct, &HDRMainWindow::getUndo);
    // In no menu: its shortcut reaches it through the window.
    addAction(getUndoAct);
    SetUndoLevel(-1);

    m_pTimelineDock = new HDRTimelineDockWidget(tr("Timeline Window"), m_sUserDataPath, this);
    m_pTimelineDock->setObjectName(QStringLiteral("timeline_window"));
    addDockWidget(Qt::BottomDockWidgetArea, m_pTimelineDock);
    m_pTimelineDock->hide();
    connect(m_pTimelineDock, &HDRTimelineDockWidget::SigClosed, this, &HDRMainWindow::OnTimelineWindowClosed);
    connect(m_pTimelineDock, &HDRTimelineDockWidget::loadRequested, this, &HDRMainWindow::LoadTimelineEntry);
    connect(m_pTimelineDock, &HDRTimelineDockWidget::deleteRequested, this, &HDRMainWindow::RemoveUndoPoint);
    connectCommand(timelineWindowAct, &HDRMainWindow::OnTimelineWindowAct);
}

// Removes one point and keeps the folders, the level, the dock and the timeline command in step.
// False means that nothing was changed: either the level is out of range, and refusal is left
// untouched, or the folder could not be removed, and refusal, if given, receives the text for the
// user. No message is shown here, so that CheckUndoSpace can collect several refusals into one.
bool HDRMainWindow::TakeOutUndoPoint(int level, QString *refusal)
{
    if (level < 0 || level > m_iUndoLevel)
        return false;
    // Read before the removal, because the caption lies in the folder that is about to go and the
    // refusal text needs it.
    const QString caption = UndoPoints::ReadCaption(UndoPoints::Folder(m_sUserDataPath, level));
    QString cause;
    if (!UndoPoints::RemoveLevel(m_sUserDataPath, level, m_iUndoLevel, &cause)) {
        // The folders stay in their row; lowering the level now would leave every entry
        // above this one naming the folder of its neighbour.
        std::printf("removeDir: %s failed: %s\n", qPrintable(UndoPoints::Folder(m_sUserDataPath, level)),
                    qPrintable(cause));
        std::fflush(stdout);
        if (refusal)
            *refusal = UndoPointRefusal(level, caption, cause);
        return false;
    }
    // Only after the folder is gone. Taking out level 1 of levels 0 to 4 leaves 3 as the highest
    // level, and the dock drops the entry of the same number.
    SetUndoLevel(m_iUndoLevel - 1);
    if (m_pTimelineDock)
        m_pTimelineDock->RemoveEntry(level);
    SyncTimelineAction();
    return true;
}

// The removal for a single point, with a message on failure. The range is checked here as well
// because TakeOutUndoPoint returns false for a bad level without filling the refusal, which would
// bring up an empty message.
void HDRMainWindow::RemoveUndoPoint(int level)
{
    if (level < 0 || level > m_iUndoLevel)
        return;
    QString refusal;
    if (!TakeOutUndoPoint(level, &refusal))
        ShowProjectRefusal(refusal);
}

// Loads a point picked in the timeline; unlike getUndo it leaves the point in place. The current
// work is written with WriteUndoPoint and not with setUndo: the storage limits are not applied in
// between, so no older point is removed and the requested level still names the same point. The
// new point is added above it.
void HDRMainWindow::LoadTimelineEntry(int level)
{
    // Work done since the last point is kept as a point of its own first; work that
    // could not be kept is not replaced.
    if (m_iChangeCount > 3 && !WriteUndoPoint()) {
        if (level >= 0)
            ShowProjectRefusal(tr("Der aktuelle Stand konnte nicht als Undo-Punkt gesichert werden. Der "
                                  "Timeline-Punkt wurde nicht geladen, damit keine Arbeit verloren geht."));
        return;
    }
    if (level < 0 || !LoadUndoPoint(level))
        return;
    if (m_pTimelineDock) {
        m_pTimelineDock->resetLabelHighlights();
        m_pTimelineDock->HighlightEntry(level);
    }
}

// Rebuilds the dock from the folders on disk, for levels 0 to m_iUndoLevel. A point whose
// thumbnail cannot be read still gets an entry, with a null picture, so that it remains reachable
// by its level. Only the newest entry gets true as the last argument.
void HDRMainWindow::RestoreTimelineEntries()
{
    if (!m_pTimelineDock)
        return;
    m_pTimelineDock->Clear();
    for (int level = 0; level <= m_iUndoLevel; ++level) {
        const QString folder = UndoPoints::Folder(m_sUserDataPath, level);
        std::vector<uint16_t> thumbnail;
        const bool read = UndoPoints::ReadThumbnail(folder, thumbnail);
        m_pTimelineDock->AddEntry(read ? thumbnail.data() : nullptr, level, UndoPoints::ReadCaption(folder),
                                  level == m_iUndoLevel);
        // The entries fill the last fifth of the recovery step: with four points the values are
        // 0.85, 0.9, 0.95 and 1.0. Without points the loop does not run, so the divisor is never
        // 0.
        HDRProgressThread::SetProgress(ProgressSteps::kUndoRecovery,
                                       0.8f + 0.2f * float(level + 1) / float(m_iUndoLevel + 1));
    }
    SyncTimelineAction();
}

// WriteUndoPoint sets the change count to 2, so a higher count means that the document has moved
// on since then and no longer matches a highlighted entry.
void HDRMainWindow::ResetTimelineHighlights()
{
    if (m_iChangeCount > 2 && m_pTimelineDock)
        m_pTimelineDock->resetLabelHighlights();
}

// Keeps the number of the newest point, with -1 for none; any lower value is stored as -1. The
// availability and the icon of the get-undo command follow from it, so the level should be changed
// through this method and not by writing the member.
void HDRMainWindow::SetUndoLevel(int level)
{
    m_iUndoLevel = level < 0 ? -1 : level;
    if (!getUndoAct)
        return;
    SetCommandEnabled(getUndoAct, m_iUndoLevel >= 0);
    getUndoAct->setIcon(QIcon::fromTheme(UndoIconName(m_iUndoLevel)));
}

// Writes a point and then applies the storage limits, which may ask the user first. Without a
// loaded series there is nothing to keep.
void HDRMainWindow::setUndo()
{
    if (!m_pExposureSeries)
        return;
    WriteUndoPoint();
    CheckUndoSpace(true);
}

// Sets an automatic point before a tool changes the document, if the option for that tool is on.
// Every value other than RawDevelopment and StencilPainter falls to the selective paint option, so
// a new tool needs its own branch here.
void HDRMainWindow::SetUndoPointBefore(EUndoBefore tool)
{
    if (!m_pOptionsModel)
        return;
    const OptionValues &options = m_pOptionsModel->Values();
    const bool wanted = tool == EUndoBefore::RawDevelopment   ? options.autoUndoRAW
                        : tool == EUndoBefore::StencilPainter ? options.autoUndoStencil
                                                              : options.autoUndoSelectivePaint;
    if (wanted)
        setUndo();
}

// Writes the document as the new highest level. The normal project writer is used: the project
// path, the undo flag and some engine settings are switched to the point for the time of the
// writing and put back on both ways out. A new early return must restore them too, or later saves
// would go into the undo folder. Only a failed project write makes the result false; a failed
// preview, thumbnail or caption is reported and the point stays.
bool HDRMainWindow::WriteUndoPoint()
{
    const QString keptPath = m_sProjectPath;
    const bool keptModified = HasUnsavedChanges();
    const int keptUndoSave = MP_UI_GetUndoSave();
    MP_UI_SetUndoSave(0);

    // Needed for the failure path alone. After success the count stays at 2, which
    // LoadTimelineEntry and ResetTimelineHighlights take as their starting value.
    const int keptChangeCount = m_iChangeCount;
    SetUndoLevel(m_iUndoLevel + 1);
    const int level = m_iUndoLevel;
    m_iChangeCount = 2;
    m_bIsActualProjectUndo = true;
    const QString folder = UndoPoints::Folder(m_sUserDataPath, level);
    // A folder left from before a reset must not mix its files into the new point.
    removeDir(folder);
    m_sProjectPath = UndoPoints::ProjectPath(m_sUserDataPath, level);

    // The point is written with its own compression settings. The user's values return directly
    // after the writing, before the result is looked at, so both outcomes restore them.
    const int keptCompression = MP_UI_GetCompression();
    const int keptMultiThread = MP_UI_GetMultiThreadCompression();
    MP_UI_SetCompression(1);
    MP_UI_SetMultiThreadCompression(1);
    const bool written = WriteProject();
    MP_UI_SetCompression(keptCompression);
    MP_UI_SetMultiThreadCompression(keptMultiThread);

    // Writing a point is not saving the project: work that was unsaved before must still count as
    // unsaved afterwards.
    SetWorkChanged(keptModified);
    if (!written) {
        // A point that could not be read back must not be offered: taking it would empty
        // the document. The writer has told the user why.
        removeDir(folder);
        SetUndoLevel(level - 1);
        m_iChangeCount = keptChangeCount;
        m_bIsActualProjectUndo = false;
        MP_UI_SetUndoSave(keptUndoSave);
        m_sProjectPath = keptPath;
        UpdateWindowTitle();
        SyncTimelineAction();
        return false;
    }
    SetCommandEnabled(getUndoAct, true);

    // The preview canvas has a third of the screen width and the proportions 4:3, so a screen 1920
    // wide gives 640 x 480. The lower bound of 1 keeps the buffers from being empty. Without a
    // current image the scaled size stays 0 x 0 and the canvas shows the background colour alone.
    int sourceWidth = 0, sourceHeight = 0;
    const uint16_t *source = GetCurrentImage(&sourceWidth, &sourceHeight);
    const int canvasWidth = std::max(1, MP_UI_GetScreenWidth() / 3);
    const int canvasHeight = std::max(1, canvasWidth * 3 / 4);
    int scaledWidth = 0, scaledHeight = 0;
    if (source)
        UndoPoints::FitToCanvas(sourceWidth, sourceHeight, canvasWidth, canvasHeight, &scaledWidth, &scaledHeight);
    else
        sourceWidth = sourceHeight = 0;

    std::vector<uint16_t> scaled, canvas, thumbnail;
    // The project is on disk by now. If memory runs out here, the preview, the thumbnail, the
    // timeline entry and the caption are left out, but the point itself stays and the method still
    // returns true.
    bool buffers = true;
    try {
        scaled.resize(size_t(scaledWidth) * scaledHeight * 3);
        canvas.resize(size_t(canvasWidth) * canvasHeight * 3);
        thumbnail.resize(size_t(UndoPoints::kThumbnailBytes) / 2);
    } catch (const std::bad_alloc &) {
        buffers = false;
    }
    if (buffers) {
        if (source && scaledWidth > 0 && scaledHeight > 0)
            MP_MT_ResampleRGB16(float(scaledWidth), float(scaledHeight), float(scaledWidth), float(sourceWidth),
                                float(sourceHeight), 0.0f, 0.0f, float(sourceWidth), float(sourceHeight), source,
                                scaled.data());
        // The colour is packed as 0xRRGGBB with 8 bits a channel. Each channel moves into the high
        // byte of a 16-bit sample, so 0x80 becomes 0x8000 and 0xFF becomes 0xFF00.
        const int background = MP_UI_GetBackgroundColor();
        const uint16_t red = uint16_t(((background >> 16) & 0xFF) << 8);
        const uint16_t green = uint16_t(((background >> 8) & 0xFF) << 8);
        const uint16_t blue = uint16_t((background & 0xFF) << 8);
        for (size_t i = 0; i < canvas.size(); i += 3) {
            canvas[i] = red;
            canvas[i + 1] = green;
            canvas[i + 2] = blue;
        }
        // Centres the scaled image: 640 x 426 on a canvas of 640 x 480 gives left 0 and top 27.
        // The scaled size must not exceed the canvas, since a negative margin would make the row
        // copy start outside the canvas buffer.
        const int left = (canvasWidth - scaledWidth) / 2;
        const int top = (canvasHeight - scaledHeight) / 2;
        for (int row = 0; row < scaledHeight; ++row)
            std::copy_n(scaled.data() + size_t(row) * scaledWidth * 3, size_t(scaledWidth) * 3,
                        canvas.data() + (size_t(row + top) * canvasWidth + left) * 3);
        // The file name is appended without a separator, so the folder text has to end with one.
        // The same holds for undo.dat and datetime.ini below.
        const QString picturePath = folder + QStringLiteral("undo.pn8");
        if (!SaveImage(picturePath, canvas.data(), 98, false, nullptr, canvasWidth, canvasHeight, QString(), nullptr))
            GUI::ShowWriteFailure(this, picturePath, QString());
        // Made from the finished canvas and not from the source image, so the thumbnail shows the
        // same background margins as the preview.
        MP_MT_ResampleRGB16(float(UndoPoints::kThumbnailWidth), float(UndoPoints::kThumbnailHeight),
                            float(UndoPoints::kThumbnailWidth), float(canvasWidth), float(canvasHeight), 0.0f,
                            0.0f, float(canvasWidth), float(canvasHeight), canvas.data(), thumbnail.data());
        // A copy, because the dock below needs the thumbnail in the machine's own byte order.
        std::vector<uint16_t> stored = thumbnail;
        StoreLittleEndian(stored);
        QString cause;
        const QString dataPath = folder + QStringLiteral("undo.dat");
        // The byte array only refers to the samples and does not own them, so the vector must stay
        // alive and unchanged until the file is written.
        if (!Helper::WriteFileAtomically(dataPath,
                                         QByteArray::fromRawData(reinterpret_cast<const char *>(stored.data()),
                                                                 qsizetype(UndoPoints::kThumbnailBytes)),
                                         &cause))
            GUI::ShowWriteFailure(this, dataPath, cause);
        if (m_pTimelineDock)
            m_pTimelineDock->AddEntry(thumbnail.data(), level, UndoCaption(), true);
        const QString captionPath = folder + QStringLiteral("datetime.ini");
        if (!Helper::WriteIniFileAtomically(
                captionPath, [&](QSettings &caption) { caption.setValue(QStringLiteral("datetime"), UndoCaption()); },
                &cause))
            GUI::ShowWriteFailure(this, captionPath, cause);
    }

    addStatistic(QStringLiteral("m_iUndoSaved"), 1);
    ReportUsageEvent(QStringLiteral("0109_SaveUndo"));
    m_bIsActualProjectUndo = false;
    MP_UI_SetUndoSave(keptUndoSave);
    m_sProjectPath = keptPath;
    UpdateWindowTitle();
    SyncTimelineAction();
    return true;
}

// Tells whether a point can be loaded, without touching the document. The checks build on each
// other: the project file and data folder must exist before the settings are read, and the
// settings must parse before the header is judged. The two problem functions return a text, and an
// empty one means that nothing was found.
bool HDRMainWindow::UndoPointReadable(int level) const
{
    const SProjectPaths paths = ProjectPathsFor(UndoPoints::ProjectPath(m_sUserDataPath, level));
    if (!QFileInfo(paths.projectFile).isFile() || !QFileInfo(paths.dataFolder).isDir())
        return false;
    const QSettings settings(paths.projectFile, GuardedIniFormat());
    if (settings.status() != QSettings::NoError)
        return false;
    const SProjectHeader header = ReadProjectHeader(settings);
    return CheckProjectCompatibility(header) == EProjectCompatibility::Compatible &&
           ProjectDataFolderProblem(header, paths.dataFolder).isEmpty() &&
           SeriesProjectImageProblem(settings, paths.dataFolder).isEmpty();
}

// Opens a point through the normal openProject and then gives the session back what belongs to it
// and not to the point: project name, unsaved state, undo level, plug-in hand-over and settings.
// Returns whether a series is there afterwards; getUndo deletes the point only then.
bool HDRMainWindow::LoadUndoPoint(int level)
{
    // Loading empties the document first: a point that cannot give it back is refused
    // while the document is still there.
    if (!UndoPointReadable(level)) {
        ShowProjectRefusal(tr("Der Undo-Punkt ist unvollständig und kann nicht geladen werden. Das Bild bleibt "
                              "unverändert."));
        return false;
    }
    // All values restored further down are read before openProject, which replaces the document
    // and the state that goes with it.
    const bool keptModified = HasUnsavedChanges();
    const QString keptPath = m_sProjectPath;
    const QString path = UndoPoints::ProjectPath(m_sUserDataPath, level);
    const int keptAsk = MP_UI_GetAskSaveProject();
    MP_UI_SetAskSaveProject(0);
    const int keptCompression = MP_UI_GetCompression();
    MP_UI_SetCompression(1);
    const int keptLevel = m_iUndoLevel;
    const bool keptExample = m_bExampleProject;
    // The reset empties the plug-in hand-over; the result must still go back to the host.
    const QString keptApplication = m_sImportApplication;
    const QString keptPluginType = m_sPluginType;
    const QString keptSourcePath = m_sSourcePath;
    const QString keptExportImage = m_sExportImage;
    const QString keptImportPath = m_sImportPath;
    const QString keptExportPath = m_sExportPath;

    // The flag and the lock of the compare dock cover openProject alone. They must be released
    // before the state below is restored, whatever the result of the loading.
    m_bLoadingUndoPoint = true;
    if (m_pCompareDock)
        m_pCompareDock->SetUpdateLocked(true, false);
    openProject(path);
    if (m_pCompareDock)
        m_pCompareDock->SetUpdateLocked(false, false);
    m_bLoadingUndoPoint = false;
    // Success is judged by the document itself: after a failed loading there is no series.
    const bool loaded = m_pExposureSeries != nullptr;

    m_sImportPath = keptImportPath;
    SetPluginHandOver(keptSourcePath, keptPluginType, keptExportImage, keptExportPath);
    SetImportApplication(keptApplication, keptPluginType);
    // The points on disk are still the same, so the level from before the loading applies again.
    SetUndoLevel(keptLevel);
    MP_UI_SetCompression(keptCompression);
    MP_UI_SetAskSaveProject(keptAsk);
    SetCommandEnabled(getUndoAct, m_iUndoLevel >= 0);
    // Without a series there is no work that could be unsaved, even if there was some before.
    SetWorkChanged(keptModified && m_pExposureSeries);
    addStatistic(QStringLiteral("m_iUndoLoaded"), 1);
    ReportUsageEvent(QStringLiteral("0108_LoadUndo"));
    // The work goes on under its own project name, not under the point's.
    m_sProjectPath = m_pExposureSeries ? keptPath : QString();
    m_bExampleProject = m_pExposureSeries ? keptExample : false;
    UpdateWindowTitle();
    if (m_pTimelineDock)
        m_pTimelineDock->UpdateTitle();
    SyncTimelineAction();
    return loaded;
}

// Takes back the newest point and then removes it, so repeated calls go back one point at a time.
// LoadUndoPoint restores the undo level, so the level kept here is still the highest one when the
// point is removed.
void HDRMainWindow::getUndo()
{
    if (m_iUndoLevel < 0)
        return;
    const int level = m_iUndoLevel;
    // A point that did not load stays, so that nothing of it is lost.
    if (LoadUndoPoint(level))
        RemoveUndoPoint(level);
}

// Measures the used and the free space afresh on each call, so CheckUndoSpace sees the effect of
// each removal. The free space starts at -1, which is passed on if the query does not fill it in.
int HDRMainWindow::CountUndoPointsToRemove(int maxLevels, double minFreeGB) const
{
    double freeGB = -1.0;
    MP_UI_GetDiskSpace(QFile::encodeName(m_sUserDataPath).constData(), nullptr, &freeGB);
    return UndoPoints::CountPointsToRemove(m_iUndoLevel, maxLevels, minFreeGB,
                                           UndoPoints::UsedSpaceGB(m_sUserDataPath, m_iUndoLevel), freeGB);
}

// Applies the limits for the number of points and the free space by removing points from the
// oldest end. With ask set, and if the security queries are switched on, the user can decline, and
// then all points stay.
void HDRMainWindow::CheckUndoSpace(bool ask)
{
    // Without an options model the limits are one point and no reserved space. They are read a
    // second time after the question, because events are handled while the box is open and the
    // options may differ by then.
    const auto limits = [this](int *maxLevels, double *minFreeGB) {
        *maxLevels = m_pOptionsModel ? m_pOptionsModel->GetUndoAmount() : 1;
        *minFreeGB = m_pOptionsModel ? m_pOptionsModel->Values().undoSafetyMem.value : 0.0;
    };
    int maxLevels = 1;
    double minFreeGB = 0.0;
    limits(&maxLevels, &minFreeGB);
    // Serves twice: a value of 0 or less ends the check, and a positive one is later the divisor
    // of the progress.
    const int estimate = CountUndoPointsToRemove(maxLevels, minFreeGB);
    if (estimate <= 0)
        return;
    if (ask && g_OptionSwitches && g_OptionSwitches->AlwaysShowSecurityQueries()) {
        HDRMessageBox box(this, QMessageBox::Question, tr("Undo-Speicherplatz"),
                          tr("Es steht nur noch wenig Speicher für weitere Undo-Punkte zur Verfügung. Wollen Sie "
                             "die Undo-Punkte automatisch bereinigen lassen?"),
                          tr("Ja"), tr("Nein"));
        box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
        box.SetYesButtonDefault();
        box.exec();
        if (!box.IsYesClicked())
            return;
    }
    limits(&maxLevels, &minFreeGB);
    // Measured again after every removal; the newest point always stays. A point that
    // cannot be removed is kept and passed over: the next oldest goes in its place, and
    // every point is tried at most once, so the clean-up ends.
    int removed = 0;
    int oldest = 0;
    QStringList refusals;
    {
        // The inner block ends the progress display before the refusals are shown.
        HDRProgressThread progress(1, 0);
        HDRProgressThread::RegisterStep(kCleanUpStep, 0);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Undo-Daten bereinigen"));
        while (oldest < m_iUndoLevel && CountUndoPointsToRemove(maxLevels, minFreeGB) >= 0) {
            QString refusal;
            // After a removal the next oldest point has the same number, so the index moves on
            // only after a failure. With levels 0 to 4, removing 0 leaves 0 to 3 and the next turn
            // takes 0 again; if 0 cannot be removed, the next turn takes 1. Each turn lowers the
            // level or raises the index, until they meet at the newest point.
            if (TakeOutUndoPoint(oldest, &refusal)) {
                ++removed;
            } else {
                refusals << refusal;
                ++oldest;
            }
            // Capped at 1, since failed attempts count too and the turns can exceed the estimate.
            HDRProgressThread::SetProgress(kCleanUpStep, std::min(1.0f, float(removed + oldest) / float(estimate)));
        }
        HDRProgressThread::SetProgress(kCleanUpStep, 1.0f);
    }
    if (!refusals.isEmpty())
        ShowProjectRefusal(refusals.join(QStringLiteral("\n\n")));
}

// Goes by the folder names on disk and not by the undo level, so folders with numbers above the
// current level are removed as well. Hidden folders are included in the listing.
void HDRMainWindow::clearUndo()
{
    const QStringList folders =
        QDir(m_sUserDataPath).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    HDRProgressThread progress(1, 0);
    HDRProgressThread::RegisterStep(kCleanUpStep, 0);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Undo-Daten bereinigen"));
    for (int i = 0; i < folders.size(); ++i) {
        // Only the numbered undo folders; anything else of the user folder stays.
        const QString &name = folders[i];
        bool numbered = false;
        if (name.startsWith(QLatin1String("temp"))) {
            // The number is the text between "temp" and the first dot. "temp12" gives 12 and is
            // removed; "template" gives no number and stays. A name with a dot, such as
            // "temp12.x", must also match exactly the name that AsideFolderName forms for 12.
            const int number = name.mid(4).section(QLatin1Char('.'), 0, 0).toInt(&numbered);
            // A deleted point that could not be removed at once.
            if (name.contains(QLatin1Char('.')))
                numbered = numbered && name == UndoPoints::AsideFolderName(number);
        }
        if (numbered) {
            const QString path = m_sUserDataPath + name;
            removeDir(path);
            std::printf("removeDir: %s\n", qPrintable(path));
        }
        HDRProgressThread::SetProgress(kCleanUpStep, float(i + 1) / float(folders.size()));
    }
    std::fflush(stdout);
    if (m_pTimelineDock)
        m_pTimelineDock->Clear();
}
