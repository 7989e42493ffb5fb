// A single image file opened as the document: a series of one exposure, its master, read
// at full size and at the preview size, then shown in the exposure stage.

#include "shell/main_window.h"

#include "model/exposure_series.h"

#include "core/image_statistics.h"
#include "files/image_file_reading.h"
#include "foundation/progress_service.h"

#include <memory>

namespace
{

// Progress step of loading an image into a buffer.
constexpr uint32_t kLoadStep = 1;

// The exposure of the file, or null after an error line in the progress window.
std::unique_ptr<CExposure> LoadExposure(const QString &path)
{
    const QString name = FileNameFromPath(path);
    HDRProgressThread::AddMessage(kLoadStep, QCoreApplication::translate("CImageLoader", "Lade Bild") +
                                                 QStringLiteral(": ") + name, 0);
    int width = 0, height = 0;
    GetImageFileSize(path, &width, &height);
    if (width <= 0 || height <= 0) {
        HDRProgressThread::AddMessage(
            kLoadStep, name + QStringLiteral(": ") + QCoreApplication::translate("CLoadThread", "Datei ist kein Bild"),
            2);
        return nullptr;
    }
    auto exposure = std::make_unique<CExposure>();
    exposure->m_iWidth = uint32_t(width);
    exposure->m_iHeight = uint32_t(height);
    // The preview size first: Allocate makes the preview image at that size.
    if (!exposure->ResizePreview() || !exposure->Allocate())
        return nullptr;
    // Both sizes read from the file, so the preview is resampled from the original and
    // not from a second-hand copy.
    if (LoadImageToBuffer(path, width, height, exposure->m_pImage) != eLOAD_OK ||
        LoadImageToBuffer(path, int(exposure->m_iWidthPrev), int(exposure->m_iHeightPrev), exposure->m_pImagePrev) !=
            eLOAD_OK) {
        HDRProgressThread::AddMessage(
            kLoadStep, name + QStringLiteral(": ") + QCoreApplication::translate("CLoadThread", "Datei ist kein Bild"),
            2);
        return nullptr;
    }
    exposure->m_strFilePath = path;
    exposure->m_strFileName = name;
    exposure->m_bMaster = true;
    exposure->m_fAvgLuminance = MP_UI_GetAverageLuminance(width, height, exposure->m_pImage);
    return exposure;
}

} // namespace

void HDRMainWindow::loadImageFromAction()
{
    loadImage(QString(), true);
}

bool HDRMainWindow::loadImage(QString FilePath, bool /*bForceNewProject*/)
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(1);
        return false;
    }
    if (FilePath.isEmpty())
        FilePath = SelectImageFileToLoad(this, m_sImageFileFilter, m_sSourcePath);
    if (FilePath.isEmpty())
        return false;
    addStatistic(QStringLiteral("m_iSingleImagesLoaded"), 1);
    ReportUsageEvent(QStringLiteral("0101_LoadSingleImage"));

    std::unique_ptr<CExposure> exposure;
    {
        // Reading runs engine code; the preset previews wait meanwhile.
        PausePresetPreviews();
        const std::unique_ptr<HDRMainWindow, void (*)(HDRMainWindow *)> resume(
            this, [](HDRMainWindow *window) { window->ResumePresetPreviews(); });
        HDRProgressThread progress(1, 1000);
        HDRProgressThread::RegisterStep(kLoadStep);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Bilder laden"));
        exposure = LoadExposure(FilePath);
    }
    // An unreadable file leaves the document as it was.
    if (!exposure)
        return false;
    auto series = std::make_unique<CExposureSeries>();
    series->m_iWidth = exposure->m_iWidth;
    series->m_iHeight = exposure->m_iHeight;
    series->m_iWidthPrev = exposure->m_iWidthPrev;
    series->m_iHeightPrev = exposure->m_iHeightPrev;
    series->m_pMaster = exposure.get();
    series->m_Exposures.append(exposure.release());
    SetExposureSeries(series.release());
    return true;
}
