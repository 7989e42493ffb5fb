// The history: a record of the image sets loaded into the window and of the projects
// saved, kept in "History/" of the user folder as one small ini file and one thumbnail
// per entry, with "index.ini" holding the newest number given out. Recording drops older
// entries that describe the same thing and keeps at most 100 project and 250 image
// entries, the oldest going first.

#include "shell/main_window.h"

#include "model/exposure_series.h"
#include "postprocessing/presets_dock.h"
#include "projects/history_view.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/resample.h"
#include "files/image_writer.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/atomic_files.h"
#include "foundation/progress_service.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace
{

constexpr uint32_t kHistoryListStep = 27;
constexpr int kMissingDayNumber = 134217727;
constexpr int kProductFamily = 2;
constexpr double kThumbnailPixels = 50000.0;

const QString kIsProject = QStringLiteral("IsProject");
const QString kProjectPath = QStringLiteral("ProjectPath");
const QString kImages = QStringLiteral("Images");

QString ImagePathKey(int index)
{
    return QStringLiteral("ImagePath_%1").arg(index, 5, 10, QLatin1Char('0'));
}

QString ThumbnailPathOf(const QString &entryPath)
{
    QFileInfo info(entryPath);
    QString name = info.fileName();
    name.replace(QStringLiteral("hist_"), QStringLiteral("image_"));
    name.replace(QStringLiteral(".ini"), QStringLiteral(".png"));
    return info.path() + QLatin1Char('/') + name;
}

// The numbers of the entry files in the folder, ascending, up to last. The folder is
// listed instead of every number being tried: the index is a number of the file
// "index.ini", which may be far beyond the few hundred entries that the limits keep.
QList<int> HistoryEntryNumbersUpTo(const QString &folder, int last)
{
    QList<int> numbers;
    const QStringList names = QDir(folder).entryList({QStringLiteral("hist_*.ini")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        bool ok = false;
        const int number = name.mid(5, name.size() - 9).toInt(&ok);
        // The format's own file name of the number, so that it names this file.
        if (ok && number > 0 && number <= last && number < std::numeric_limits<int>::max() &&
            name == QStringLiteral("hist_%1.ini").arg(number, 9, 10, QLatin1Char('0')))
            numbers.append(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QString LogLine()
{
    return QString(63, QLatin1Char('-'));
}

// The viewer's view of the history: the main window's readers of the entry files.
class CMainWindowHistoryEntries final : public IHistoryEntries
{
public:
    explicit CMainWindowHistoryEntries(HDRMainWindow &window) : m_Window(window) {}

    void CreateHistoryLists(QStringList *projectList, QStringList *imageList, bool wantProjects, bool wantImages,
                            bool showProgress) override
    {
        m_Window.CreateHistoryLists(projectList, imageList, wantProjects, wantImages, showProgress);
    }
    void ClearHistory() override { m_Window.ClearHistory(); }
    QString GetHistoryEntryDateTime(const QString &path) const override
    {
        return m_Window.GetHistoryEntryDateTime(path);
    }
    int GetHistoryEntryImageCount(const QString &path) const override
    {
        return m_Window.GetHistoryEntryImageCount(path);
    }
    int GetHistoryEntryDayNumber(const QString &path) const override
    {
        return m_Window.GetHistoryEntryDayNumber(path);
    }
    QString GetHistoryEntryCameraData(const QString &path) const override
    {
        return m_Window.GetHistoryEntryCameraData(path);
    }
    QString GetHistoryEntryProjectPath(const QString &path) const override
    {
        return m_Window.GetHistoryEntryProjectPath(path);
    }
    int GetHistoryEntryWidth(const QString &path) const override { return m_Window.GetHistoryEntryWidth(path); }
    int GetHistoryEntryHeight(const QString &path) const override { return m_Window.GetHistoryEntryHeight(path); }
    QStringList GetHistoryEntryImagePaths(const QString &path) const override
    {
        return m_Window.GetHistoryEntryImagePaths(path);
    }

private:
    HDRMainWindow &m_Window;
};

} // namespace

QString HDRMainWindow::GetHistoryFolder() const
{
    return m_sUserDataPath + QStringLiteral("History/");
}

int HDRMainWindow::GetHistoryIndex() const
{
    QSettings index(GetHistoryFolder() + QStringLiteral("index.ini"), QSettings::IniFormat);
    bool ok = false;
    const int stored = index.value(QStringLiteral("Index"), 0).toInt(&ok);
    if (!ok || stored <= 0)
        return 0;
    // Never beyond the newest entry the folder holds: a damaged or foreign index would
    // otherwise have every list walk to it, and the next number overflow.
    const QList<int> numbers = HistoryEntryNumbersUpTo(GetHistoryFolder(), stored);
    return numbers.isEmpty() ? 0 : numbers.last();
}

void HDRMainWindow::SetHistoryIndex(int index) const
{
    GUI::UpdateSettingsFile(GetHistoryFolder() + QStringLiteral("index.ini"),
                            [&](QSettings &settings) { settings.setValue(QStringLiteral("Index"), index); });
}

QString HDRMainWindow::GetHistoryEntryPath(int number) const
{
    return GetHistoryFolder() + QStringLiteral("hist_%1.ini").arg(number, 9, 10, QLatin1Char('0'));
}

bool HDRMainWindow::IsHistoryProjectEntry(int number) const
{
    QSettings entry(GetHistoryEntryPath(number), QSettings::IniFormat);
    return entry.value(kIsProject, false).toBool();
}

bool HDRMainWindow::IsValidHistoryEntryFile(const QString &path) const
{
    if (!QFileInfo(path).isFile())
        return false;
    QSettings entry(path, QSettings::IniFormat);
    if (!entry.contains(kIsProject))
        return false;
    if (!entry.contains(QStringLiteral("ProductFamily")) ||
        entry.value(QStringLiteral("ProductFamily")).toInt() != kProductFamily)
        return false;
    if (entry.value(kIsProject).toBool())
        return entry.contains(kProjectPath) && QFileInfo::exists(entry.value(kProjectPath).toString());
    if (!entry.contains(kImages))
        return false;
    const int count = entry.value(kImages).toInt();
    for (int i = 0; i < count; ++i)
        if (!entry.contains(ImagePathKey(i)) || !QFileInfo::exists(entry.value(ImagePathKey(i)).toString()))
            return false;
    return true;
}

bool HDRMainWindow::IsValidHistoryEntry(int number) const
{
    return IsValidHistoryEntryFile(GetHistoryEntryPath(number));
}

QString HDRMainWindow::GetHistoryEntryDateTime(const QString &path) const
{
    QSettings entry(path, QSettings::IniFormat);
    return entry.value(QStringLiteral("Date")).toString() + QStringLiteral(", ") +
           entry.value(QStringLiteral("Time")).toString();
}

int HDRMainWindow::GetHistoryEntryImageCount(const QString &path) const
{
    QSettings entry(path, QSettings::IniFormat);
    return entry.value(kImages, 1).toInt();
}

int HDRMainWindow::GetHistoryEntryDayNumber(const QString &path) const
{
    QSettings entry(path, QSettings::IniFormat);
    return entry.value(QStringLiteral("NumberOfDay"), kMissingDayNumber).toInt();
}

QString HDRMainWindow::GetHistoryEntryCameraData(const QString &path) const
{
    QSettings entry(path, QSettings::IniFormat);
    return entry.value(QStringLiteral("CameraData")).toString();
}

QString HDRMainWindow::GetHistoryEntryProjectPath(const QString &path) const
{
    QSettings entry(path, QSettings::IniFormat);
    return entry.value(kProjectPath).toString();
}

int HDRMainWindow::GetHistoryEntryWidth(const QString &path) const
{
    QSettings entry(path, QSettings::IniFormat);
    return entry.value(QStringLiteral("Width"), -1).toInt();
}

int HDRMainWindow::GetHistoryEntryHeight(const QString &path) const
{
    QSettings entry(path, QSettings::IniFormat);
    return entry.value(QStringLiteral("Height"), -1).toInt();
}

QStringList HDRMainWindow::GetHistoryEntryImagePaths(const QString &path) const
{
    QSettings entry(path, QSettings::IniFormat);
    const int count = entry.value(kImages, 0).toInt();
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << entry.value(ImagePathKey(i)).toString();
    return paths;
}

void HDRMainWindow::CreateHistoryLists(QStringList *projectList, QStringList *imageList, bool wantProjects,
                                       bool wantImages, bool showProgress)
{
    const double stamp = MP_GetTimeStamp();
    const int count = GetHistoryIndex();
    std::optional<HDRProgressThread> progress;
    if (showProgress) {
        progress.emplace(1, 125);
        HDRProgressThread::RegisterStep(kHistoryListStep, false);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Verlauf aktualisieren"));
    }
    const QList<int> numbers = HistoryEntryNumbersUpTo(GetHistoryFolder(), count);
    for (qsizetype n = 0; n < numbers.size(); ++n) {
        const int i = numbers[n];
        if (IsValidHistoryEntry(i)) {
            const QString path = GetHistoryEntryPath(i);
            if (IsHistoryProjectEntry(i)) {
                if (wantProjects && projectList)
                    projectList->append(path);
            } else if (wantImages && imageList) {
                imageList->append(path);
            }
        }
        if (progress && (n + 1 == numbers.size() || n % 64 == 0))
            HDRProgressThread::SetProgress(kHistoryListStep, float(n + 1) / float(numbers.size()));
    }
    if (progress) {
        HDRProgressThread::SetProgress(kHistoryListStep, 1.0f);
        progress.reset();
    }
    if (MP_UI_GetLogOutput())
        std::printf("CreateHistoryLists: %.0f ms\n", MP_GetElapsedMs(stamp));
}

void HDRMainWindow::ClearHistory() const
{
    QDir folder(GetHistoryFolder());
    if (!folder.exists())
        return;
    const QStringList names = folder.entryList({QStringLiteral("*.*")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names)
        QFile::remove(folder.filePath(name));
}

void HDRMainWindow::AddHistoryEntry(bool isProject)
{
    if (MP_UI_GetBatchMode() != 0 || MP_UI_GetHistoryReady() != 1)
        return;
    const QString folder = GetHistoryFolder();
    QDir().mkpath(folder);
    const int number = GetHistoryIndex() + 1;
    SetHistoryIndex(number);

    QString cause;
    const bool written = Helper::WriteIniFileAtomically(
        GetHistoryEntryPath(number),
        [&](QSettings &entry) {
            entry.setValue(kIsProject, isProject);
            if (isProject)
                entry.setValue(kProjectPath, m_sProjectPath);
            const QDate today = QDate::currentDate();
            const QLocale locale = QLocale::system();
            entry.setValue(QStringLiteral("Date"), locale.toString(today, QLocale::LongFormat));
            entry.setValue(QStringLiteral("Time"), locale.toString(QTime::currentTime(), QLocale::LongFormat));
            entry.setValue(QStringLiteral("NumberOfDay"), int(today.toJulianDay()));
            entry.setValue(QStringLiteral("ProductFamily"), kProductFamily);
            if (m_pExposureSeries) {
                int k = 0;
                const QString automatic = tr("Automatic exposure");
                for (const CExposure *exposure : std::as_const(m_pExposureSeries->m_Exposures)) {
                    if (!exposure || exposure->m_bSynthetic)
                        continue;
                    const QString path = exposure->GetFilePath();
                    if (path.contains(automatic))
                        continue;
                    entry.setValue(ImagePathKey(k), path);
                    ++k;
                }
                entry.setValue(kImages, k);
                if (const CExposure *master = m_pExposureSeries->m_pMaster) {
                    entry.setValue(QStringLiteral("CameraData"), m_pExposureSeries->GetCameraName(false));
                    entry.setValue(QStringLiteral("Width"), master->m_iWidth);
                    entry.setValue(QStringLiteral("Height"), master->m_iHeight);
                }

                // The thumbnail: the image shown now, at about 50000 pixels.
                int width = 0, height = 0;
                const uint16_t *source = GetCurrentImage(&width, &height);
                if (source && width > 0 && height > 0) {
                    const float scale = std::sqrt(float(double(width) * height / kThumbnailPixels));
                    const int tw = std::max(1, int(float(width) / scale));
                    const int th = std::max(1, int(float(height) / scale));
                    std::vector<uint16_t> thumbnail;
                    bool allocated = true;
                    try {
                        thumbnail.resize(size_t(tw) * th * 3);
                    } catch (const std::bad_alloc &) {
                        allocated = false;
                    }
                    if (allocated) {
                        MP_MT_ResampleRGB16(float(tw), float(th), float(tw), float(width), float(height), 0.0f, 0.0f,
                                            float(width), float(height), source, thumbnail.data());
                        SaveImage(folder + QStringLiteral("image_%1.pn8").arg(number, 9, 10, QLatin1Char('0')),
                                  thumbnail.data(), 100, false, nullptr, tw, th, QString(), nullptr);
                    }
                }
            }
        },
        &cause, Helper::FileAccess::Private);
    if (!written)
        GUI::ShowWriteFailure(this, GetHistoryEntryPath(number), cause);

    RemoveDuplicateHistoryEntries(GetHistoryIndex());
    CleanupHistoryEntries();
    if (m_pHistoryView)
        m_pHistoryView->markNewEntry(isProject);
}

void HDRMainWindow::RemoveDuplicateHistoryEntries(int number) const
{
    QSettings newest(GetHistoryEntryPath(number), QSettings::IniFormat);
    const bool isProject = newest.value(kIsProject, false).toBool();
    const int count = newest.value(kImages, 0).toInt();
    const QString projectPath = newest.value(kProjectPath).toString();
    QStringList images;
    for (int j = 0; j < count; ++j)
        images << newest.value(ImagePathKey(j)).toString();

    for (const int i : HistoryEntryNumbersUpTo(GetHistoryFolder(), GetHistoryIndex())) {
        if (i == number)
            continue;
        const QString path = GetHistoryEntryPath(i);
        bool equal;
        {
            QSettings entry(path, QSettings::IniFormat);
            equal = entry.value(kIsProject, false).toBool() == isProject && entry.value(kImages, 0).toInt() == count &&
                    entry.value(kProjectPath).toString() == projectPath;
            for (int j = 0; equal && j < count; ++j)
                equal = entry.value(ImagePathKey(j)).toString() == images.at(j);
        }
        if (equal) {
            QFile::remove(path);
            QFile::remove(ThumbnailPathOf(path));
        }
    }
}

void HDRMainWindow::CleanupHistoryEntries()
{
    const bool log = MP_UI_GetLogOutput();
    if (log)
        std::printf("%s\nCleanupHistoryEntries\n", qPrintable(LogLine()));
    QStringList projects, images;
    CreateHistoryLists(&projects, &images, true, true, false);
    std::printf("Project entries found: %d - %d allowed\n", int(projects.size()), kHistoryProjectLimit);
    std::printf("Image entries found: %d - %d allowed\n", int(images.size()), kHistoryImageLimit);
    const auto prune = [](const QStringList &entries, int limit) {
        for (qsizetype i = 0; i < entries.size() - limit; ++i) {
            const QString thumbnail = ThumbnailPathOf(entries.at(i));
            std::printf("Remove: %s\n", qPrintable(entries.at(i)));
            std::printf("Remove: %s\n", qPrintable(thumbnail));
            QFile::remove(entries.at(i));
            QFile::remove(thumbnail);
        }
    };
    prune(projects, kHistoryProjectLimit);
    prune(images, kHistoryImageLimit);
    if (log)
        std::printf("%s\n", qPrintable(LogLine()));
    std::fflush(stdout);
}

void HDRMainWindow::CreateHistoryView()
{
    m_pHistoryView = new HDRHistoryView(this, std::make_unique<CMainWindowHistoryEntries>(*this));
    m_pHistoryView->setObjectName(QStringLiteral("history_window"));
}

void HDRMainWindow::historyShow()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(3);
        return;
    }
    if (!m_pHistoryView)
        return;
    addStatistic(QStringLiteral("m_iHistoryBrowserOpened"), 1);
    ReportUsageEvent(QStringLiteral("0201_HistoryBrowser"));
    const bool previews = postProcessingAct && postProcessingAct->isChecked() && m_pPresetsDockWidget;
    PausePresetPreviews();
    m_pHistoryView->exec();
    ResumePresetPreviews();
    const QString chosen = m_pHistoryView->chosenEntryPath();
    if (!chosen.isEmpty())
        LoadHistoryEntry(chosen);
    else if (previews)
        m_pPresetsDockWidget->restartPreviews(true);
}

void HDRMainWindow::LoadHistoryEntry(const QString &entryPath)
{
    // The load must not record itself as a new entry.
    MP_UI_SetHistoryReady(0);
    bool isProject = false;
    QString projectPath;
    QStringList images;
    {
        QSettings entry(entryPath, QSettings::IniFormat);
        isProject = entry.value(kIsProject, false).toBool();
        projectPath = entry.value(kProjectPath).toString();
        const int count = entry.value(kImages, 0).toInt();
        for (int i = 0; i < count; ++i)
            images << entry.value(ImagePathKey(i)).toString();
    }
    if (isProject) {
        ReportUsageEvent(QStringLiteral("0111_HistoryLoadProject"));
        openProject(projectPath);
    } else {
        ReportUsageEvent(QStringLiteral("0110_HistoryLoadImage"));
        loadExposureLatitude(images, true);
    }
    MP_UI_SetHistoryReady(1);
}
