// Five small services that choose a file for secondary data: three write a grey or
// given picture through the image writer (the depth map, a focus-peaking mask, a mask of
// the selective painter or the colour module), two only choose the name of a curve file
// that the position picker reads or writes itself. All start in the remembered folder
// unless the options fix one, and remember a chosen folder only when none is fixed.

#include "shell/main_window.h"

#include "model/exposure_series.h"

#include "files/image_writer.h"
#include "files/send_to.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/progress_service.h"
#include "foundation/save_file_dialog.h"
#include "options/options_model.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

namespace
{

const QString kImageSaveFilter = QStringLiteral("TIF 8-Bit (*.tif);;Jpeg 8-Bit (*.jpg);;TIFF 16-Bit (*.tiff)"
                                                ";;PNG 16-Bit (*.png)");

QString StartPath(QString folder, const QString &name)
{
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // Without a known folder the dialog opens in the working folder, not in the root.
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// Whether the name was typed with an ending of its own: one to five letters and digits
// after its last dot, at least one a letter ("r10.bmp", not "Hafen 1.5").
bool HasTypedEnding(const QString &path)
{
    static const QRegularExpression ending(QStringLiteral("\\.(?=[A-Za-z0-9]{0,4}[A-Za-z])[A-Za-z0-9]{1,5}$"));
    return ending.match(QFileInfo(path).fileName()).hasMatch();
}

struct SFreeDeleter {
    void operator()(void *block) const { std::free(block); }
};

} // namespace

QString HDRMainWindow::ResultBaseName() const
{
    const QString name = m_pExposureSeries ? m_pExposureSeries->GetResultBaseName(30) : QString();
    return name.isEmpty() ? tr("MyImage") : name;
}

QStringList HDRMainWindow::SourcePicturePaths() const
{
    QStringList paths;
    if (m_pExposureSeries)
        for (const CExposure *exposure : std::as_const(m_pExposureSeries->m_Exposures))
            if (exposure && !exposure->GetFilePath().isEmpty())
                paths << exposure->GetFilePath();
    if (m_bVideoLoaded && !m_sVideoFilePath.isEmpty())
        paths << m_sVideoFilePath;
    return paths;
}

QString HDRMainWindow::AskImageSavePath(const QString &caption, const QString &start, const QString &filters,
                                        QString *filter,
                                        const std::function<QStringList(const QString &)> &filesWritten,
                                        const QStringList &sourcePictures, bool keepTypedEnding)
{
    GUI::SSaveFileDialog dialog;
    dialog.parent = this;
    dialog.caption = caption;
    dialog.start = start;
    dialog.filters = filters;
    dialog.selectedFilter = filter ? *filter : QString();
    // A typed ending that the writer knows chooses the format itself (".jpeg", or a
    // 32-bit format that has no entry in the list).
    dialog.keepsEnding = [keepTypedEnding](const QString &path) {
        return IsWritableImagePath(path) || (keepTypedEnding && HasTypedEnding(path));
    };
    dialog.filesWritten = filesWritten;
    dialog.sourcePictures = sourcePictures;
    const QString path = GUI::AskSaveFilePath(dialog);
    if (filter)
        *filter = dialog.selectedFilter;
    return path;
}

QString HDRMainWindow::AskImageFileName(const QString &caption, const QString &preselectedFilter,
                                        const QString &proposedName, bool sourceFolderFirst)
{
    const QString resultsFolder = m_pOptionsModel->GetResultsFolder();
    QString folder = resultsFolder.isEmpty() ? GetLastDialogPath(CFileDialogMemory::DefaultKey()) : resultsFolder;
    // During a plug-in hand-over the host's source folder.
    if (sourceFolderFirst && !m_sSourcePath.isEmpty())
        folder = MasterFolder(m_sSourcePath);
    QString filter = preselectedFilter;
    const QString path = AskImageSavePath(caption, StartPath(folder, proposedName), kImageSaveFilter, &filter);
    if (!path.isEmpty() && resultsFolder.isEmpty())
        SetLastDialogPath(path, CFileDialogMemory::DefaultKey(), true);
    return path;
}

void HDRMainWindow::SaveGreyPicture(const QString &path, int width, int height,
                                    const std::function<uint16_t(size_t pixel)> &grey, const char *message,
                                    const char *title)
{
    HDRProgressThread progress(1, 0);
    HDRProgressThread::RegisterStep(ProgressSteps::kSaveImage);
    HDRProgressThread::AddMessage(ProgressSteps::kSaveImage, tr(message), 0);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", title));
    HDRProgressThread::SetProgress(ProgressSteps::kSaveImage, 0.0f);
    const size_t pixels = size_t(width) * size_t(height);
    const std::unique_ptr<uint16_t, SFreeDeleter> picture(static_cast<uint16_t *>(std::malloc(pixels * 6)));
    if (picture) {
        for (size_t i = 0; i < pixels; ++i)
            picture.get()[i * 3] = picture.get()[i * 3 + 1] = picture.get()[i * 3 + 2] = grey(i);
        SaveImage(path, picture.get(), 100, false, nullptr, width, height, QString(), nullptr);
    } else {
        // An error, so that the progress window stays until the user has read it.
        HDRProgressThread::AddMessage(ProgressSteps::kSaveImage, tr("Nicht genug RAM zum Speichern verfügbar."), 2);
    }
    HDRProgressThread::SetProgress(ProgressSteps::kSaveImage, 1.0f);
}

void HDRMainWindow::SaveDepthMap()
{
    // The series keeps its depth map as the bytes of an RGB16 picture.
    if (m_pExposureSeries)
        SaveDepthMap(m_pExposureSeries->m_iDepthMapWidth, m_pExposureSeries->m_iDepthMapHeight,
                     reinterpret_cast<const uint16_t *>(m_pExposureSeries->m_pDepthMap));
}

void HDRMainWindow::SaveDepthMap(int width, int height, const uint16_t *depthMap)
{
    if (!depthMap || width <= 0 || height <= 0)
        return;
    const QString path = AskImageFileName(tr("Tiefenkarte speichern"), QStringLiteral("TIFF 16-Bit (*.tiff)"),
                                          ResultBaseName() + QStringLiteral("_depthmap"), false);
    if (path.isEmpty())
        return;
    SaveGreyPicture(
        path, width, height, [depthMap](size_t pixel) { return depthMap[pixel * 3 + 1]; },
        QT_TR_NOOP("Tiefenkarte wird gespeichert"), QT_TRANSLATE_NOOP("ProgressWindowTitle", "Tiefenkarte speichern"));
}

void HDRMainWindow::SaveMask(int width, int height, const uint16_t *mask)
{
    if (!mask || width <= 0 || height <= 0)
        return;
    const QString path = AskImageFileName(tr("Maske speichern"), QStringLiteral("TIFF 16-Bit (*.tiff)"),
                                          ResultBaseName() + QStringLiteral("_mask"), true);
    if (path.isEmpty())
        return;
    SaveGreyPicture(
        path, width, height, [mask](size_t pixel) { return mask[pixel]; }, QT_TR_NOOP("Maske wird gespeichert"),
        QT_TRANSLATE_NOOP("ProgressWindowTitle", "Maske speichern"));
}

void HDRMainWindow::SaveFocusPeakingMask(int width, int height, const uint16_t *picture)
{
    if (!picture || width <= 0 || height <= 0)
        return;
    const QString path = AskImageFileName(tr("Focus-Peaking Maske speichern"), QStringLiteral("TIF 8-Bit (*.tif)"),
                                          tr("Focus Peaking Maske"), false);
    if (path.isEmpty())
        return;
    // The writer's messages go to whatever progress display runs.
    SaveImage(path, picture, 100, false, nullptr, width, height, QString(), nullptr);
}

QString HDRMainWindow::CurveFileFolder() const
{
    QString folder = GetLastDialogPath(CFileDialogMemory::DefaultKey());
    const QString presets = m_pOptionsModel->GetPresetsPath();
    if (!presets.isEmpty())
        folder = presets;
    return folder.isEmpty() ? GetUserDataPath() : folder;
}

QString HDRMainWindow::SelectCurveFileToLoad()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Kurvendatei einladen"), CurveFileFolder(),
                                                      tr("Kuvendatei") + QStringLiteral(" (*.ini)"));
    if (!path.isEmpty() && m_pOptionsModel->GetPresetsPath().isEmpty())
        SetLastDialogPath(path, CFileDialogMemory::DefaultKey(), true);
    return path;
}

QString HDRMainWindow::SelectCurveFileToSave()
{
    GUI::SSaveFileDialog dialog;
    dialog.parent = this;
    dialog.caption = tr("Kurvendatei speichern");
    dialog.start = StartPath(CurveFileFolder(), tr("My Curve"));
    dialog.filters = tr("Kuvendatei") + QStringLiteral(" (*.ini)");
    const QString path = GUI::AskSaveFilePath(dialog);
    if (!path.isEmpty() && m_pOptionsModel->GetPresetsPath().isEmpty())
        SetLastDialogPath(path, CFileDialogMemory::DefaultKey(), true);
    return path;
}
