// The exposure-series export: every exposure of the series, active or not, as a TIFF
// file of its own with its HDR weight as alpha, handed to the selected external editor,
// which can stack them as layers over the opaque first one.

#include "shell/main_window.h"

#include "views/image_preview.h"

#include "model/exposure_series.h"

#include "core/engine_state.h"
#include "files/exposure_export.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "options/options_model.h"
#include "foundation/file_dialog_memory.h"

#include <QDir>

#include <cstdio>

namespace
{


} // namespace

void HDRMainWindow::exportExposureSeries()
{
    exportExposureSeries(QString());
}

void HDRMainWindow::exportExposureSeries(QString FilePath)
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(5);
        return;
    }
    if (!m_pExposureSeries || m_pExposureSeries->m_Exposures.isEmpty())
        return;
    if (FilePath.isEmpty()) {
        const QString resultsFolder = m_pOptionsModel->GetResultsFolder();
        const QString folder = resultsFolder.isEmpty() ? GetLastDialogPath(CFileDialogMemory::DefaultKey()) : resultsFolder;
        const QString name = ResultBaseName();
        QString filter = QStringLiteral("TIFF 16-Bit (*.tiff)");
        // The question before files are replaced names the numbered files that are written.
        const int count = int(m_pExposureSeries->m_Exposures.size());
        FilePath = AskImageSavePath(
            tr("Belichtungsreihe exportieren"), folder.isEmpty() ? name : folder + QLatin1Char('/') + name,
            QStringLiteral("TIF 8-Bit (*.tif);;TIFF 16-Bit (*.tiff)"), &filter, [count](const QString &path) {
                QStringList files;
                for (int i = 0; i < count; ++i)
                    files << ExposureExportFileName(path, i);
                return files;
            });
        if (FilePath.isEmpty())
            return;
        if (resultsFolder.isEmpty())
            SetLastDialogPath(FilePath, CFileDialogMemory::DefaultKey(), true);
    }
    // Any other name would write nothing and hand the editor files that do not exist.
    if (ExposureExportFormat(FilePath) == EExposureExportFormat::eNone) {
        ShowWarningBox(tr("Warnung"), tr("Belichtungsreihen werden als TIF- oder TIFF-Dateien exportiert."));
        return;
    }

    if (m_pImagePreview)
        m_pImagePreview->saveViewState();
    // The files are written at full size.
    const bool switchPreview = CProgramState::Instance()->m_bPreviewMode && MP_UI_GetPreviewScalingFactor() < 1.0f;
    if (switchPreview)
        TogglePreviewModeButton();

    QStringList exported;
    {
        HDRProgressThread progress(1, 0);
        HDRProgressThread::RegisterStep(ProgressSteps::kSaveImage);
        HDRProgressThread::AddMessage(ProgressSteps::kSaveImage, tr("Belichtungsreihe wird exportiert."), 0);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Belichtungsreihe exportieren"));
        HDRProgressThread::SetProgress(ProgressSteps::kSaveImage, 0.0f);
        const CExposure *master = m_pExposureSeries->m_pMaster;
        const QString masterPath = master ? master->GetFilePath() : QString();
        const int masterDpi = master ? master->m_iResolutionX : 0;
        const int count = int(m_pExposureSeries->m_Exposures.size());
        for (int i = 0; i < count; ++i) {
            const CExposure *exposure = m_pExposureSeries->m_Exposures[i];
            const QString file = ExposureExportFileName(FilePath, i);
            // The full-size data where the exposure keeps them; in preview mode at a scaling
            // of 1 only the preview data exist, and they are the full size then.
            const bool fullSize = exposure->m_pImage != nullptr;
            const bool written = fullSize ? ExportExposureImage(file, exposure->m_pImage, exposure->m_pWeight,
                                                                exposure->m_pDeGhost, int(exposure->m_iWidth),
                                                                int(exposure->m_iHeight), i, masterPath, masterDpi)
                                          : ExportExposureImage(file, exposure->m_pImagePrev, exposure->m_pWeightPrev,
                                                                exposure->m_pDeGhostPrev, int(exposure->m_iWidthPrev),
                                                                int(exposure->m_iHeightPrev), i, masterPath, masterDpi);
            std::printf("Exportiere %s\n", qPrintable(file));
            std::fflush(stdout);
            HDRProgressThread::SetProgress(ProgressSteps::kSaveImage, float(i + 1) / float(count));
            if (written)
                exported << QDir::toNativeSeparators(file);
        }
        HDRProgressThread::SetProgress(ProgressSteps::kSaveImage, 1.0f);
    }
    if (switchPreview && !CProgramState::Instance()->m_bPreviewMode)
        TogglePreviewModeButton();
    if (m_pImagePreview)
        m_pImagePreview->restoreViewState();

    // The files that failed were reported; the editor gets the ones that stand.
    if (exported.isEmpty())
        return;
    QString editor = m_pOptionsModel->GetSelectedEditorPath();
    if (editor.isEmpty())
        editor = AskForSelectedEditor();
    if (editor.isEmpty())
        return;
    addStatistic(QStringLiteral("m_iExposureSeriesExported"), 1);
    const QString program = QDir::toNativeSeparators(editor);
    if (!StartDetached(program, exported))
        ShowWarningBox(tr("Warnung"), tr("Das Programm konnte nicht gestartet werden:") + QLatin1Char(' ') + program);
}
