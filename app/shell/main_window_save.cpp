// The save-result dialog: asks for name and format (both remembered in
// "lastsaveformat.ini"), offers to recalculate a preview-size result at full size, and
// hands the picture to the image writer under a progress window. With a given path (the
// hand-over to an external program) nothing is asked and nothing remembered.

#include "shell/main_window.h"

#include "shell/save_formats.h"

#include "model/exposure_series.h"
#include "postprocessing/post_processing_dock.h"

#include "core/engine_state.h"
#include "files/image_writer.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/dialog_bases.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "tools/crop_window.h"
#include "views/image_preview.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace
{

const QString kFormatFile = QStringLiteral("lastsaveformat.ini");
const QString kFormatKey = QStringLiteral("lastSavedFormat");

unsigned LastSavedFormat()
{
    const QSettings settings(Helper::UserFilePath(kFormatFile), QSettings::IniFormat);
    return settings.value(kFormatKey, 1u).toUInt();
}

// A path whose extension is not in the table leaves the stored index as it was.
void RememberSavedFormat(const QString &path)
{
    if (const int index = SaveFormatIndexOfPath(path); index >= 0)
        GUI::UpdateSettingsFile(Helper::UserFilePath(kFormatFile),
                                [&](QSettings &settings) { settings.setValue(kFormatKey, unsigned(index)); });
}

// What the writer asks of the series: the master's resolution, and for a 32-bit file of
// the series' own picture the fusion of its exposures at the size shown.
class CWriterSeries : public IImageWriterSeries
{
public:
    explicit CWriterSeries(const CExposureSeries &series) : m_Series(series) {}
    int MasterResolutionDpi() const override { return m_Series.m_pMaster ? m_Series.m_pMaster->m_iResolutionX : 0; }
    bool FillFusionRecord(HDRFusionParams &record) override
    {
        return m_Series.FillFusionRecord(record, CProgramState::Instance()->m_bPreviewMode);
    }

private:
    const CExposureSeries &m_Series;
};

// Holds the preset previews off while a picture is saved: the writer converts the
// picture with the engine on this thread, and a preview-size result is first calculated
// again at full size.
class CSavePreviewPause
{
public:
    explicit CSavePreviewPause(HDRMainWindow &window) : m_Window(window) { m_Window.PausePresetPreviews(); }
    ~CSavePreviewPause() { m_Window.ResumePresetPreviews(); }
    CSavePreviewPause(const CSavePreviewPause &) = delete;
    CSavePreviewPause &operator=(const CSavePreviewPause &) = delete;

private:
    HDRMainWindow &m_Window;
};

// The preview switch of a save shows the picture at its actual size; the user gets the view
// back as it was, fitted to the window or at its zoom and scroll position.
class CKeptView
{
public:
    explicit CKeptView(HDRImagePreview *view)
        : m_pView(view), m_bFitted(view && view->fitButton() && view->fitButton()->isChecked())
    {
        if (m_pView)
            m_pView->saveViewState();
    }
    void Restore() const
    {
        if (m_pView && m_bFitted)
            m_pView->enableFitToScreen();
        else if (m_pView)
            m_pView->restoreViewState();
    }

private:
    HDRImagePreview *m_pView;
    bool m_bFitted;
};

} // namespace

void HDRMainWindow::saveResultImage()
{
    saveResultImage(QString(), false);
}

void HDRMainWindow::saveResultImage(QString FilePath)
{
    saveResultImage(FilePath, false);
}

void HDRMainWindow::saveResultImage(const QString &givenPath, bool bSendTo)
{
    // Every save that starts, even one whose file dialog is then cancelled, teaches the
    // optimizer assistant the offsets in use.
    if (m_pPostProcessingDockWidget)
        m_pPostProcessingDockWidget->SaveOptimizerTrends();
    WriteResultImage(givenPath, bSendTo);
}

const uint16_t *HDRMainWindow::ResultPixelsOfMode(int *width, int *height) const
{
    const uint16_t *pixels = SeriesImageOfMode(width, height);
    if (IsExposureStage())
        return pixels;
    // The result buffer holds the last run at the size it was run at; only a result of
    // this picture's size is handed out, anything else would be read beyond its end.
    const bool resultMatches =
        CPostProcessing::GetResultBuffer() && CPostProcessing::GetResultSize() == QSize(*width, *height);
    return resultMatches ? CPostProcessing::GetResultBuffer() : nullptr;
}

bool HDRMainWindow::WriteResultImage(QString FilePath, bool bSendTo)
{
    // The commands that lead here are enabled only while a series is shown.
    if (!m_pExposureSeries)
        return false;
    const CSavePreviewPause pause(*this);
    const unsigned formatIndex = LastSavedFormat();
    // Asked for a file, the save of a result first lets the user choose its crop and
    // caption when the options say so; a crop window that was not accepted ends the save.
    SCropData cropData;
    if (FilePath.isEmpty() && !IsExposureStage() && m_pCropWindow &&
        m_pOptionsModel->Values().autoSaveImageCropWindow) {
        const SCropWindowResult chosen = m_pCropWindow->Show(CCropWindow::eModeSave);
        if (chosen.bCancelled)
            return false;
        cropData = chosen.cropData;
    }
    const SCropData *crop = CropDataHasWork(cropData) ? &cropData : nullptr;
    if (FilePath.isEmpty()) {
        // Indices of the 32-bit formats are not among the dialog's filters: it then opens
        // on its first entry.
        QString filter = SaveFormatFilter(formatIndex);
        const QString resultsFolder = m_pOptionsModel->GetResultsFolder();
        QString folder = resultsFolder.isEmpty() ? GetLastDialogPath(CFileDialogMemory::DefaultKey()) : resultsFolder;
        // The first save of all starts beside the picture, not in the program's folder.
        if (folder.isEmpty() && m_pExposureSeries->m_pMaster) {
            const QFileInfo picture(m_pExposureSeries->m_pMaster->GetFilePath());
            if (!picture.filePath().isEmpty() && picture.dir().exists())
                folder = picture.absolutePath();
        }
        QString name = m_pExposureSeries->GetResultBaseName(30);
        if (name.isEmpty())
            name = tr("MyImage");
        // Without a known folder the dialog opens in the working folder, not in the root.
        const QString start = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
        // A name typed without an ending gets the chosen filter's; one typed with an ending
        // goes to the writer as typed (which says so when it cannot write that format). An
        // existing file of the final name (the photograph itself, say) is replaced only
        // when the user says so.
        FilePath = AskImageSavePath(tr("Ergebnisbild speichern"), start, m_sSaveImageFileFilter, &filter, {}, {}, true);
        if (!FilePath.isEmpty() && resultsFolder.isEmpty() && !bSendTo)
            SetLastDialogPath(FilePath, CFileDialogMemory::DefaultKey(), true);
    }
    if (FilePath.isEmpty())
        return false;
    if (!bSendTo)
        RememberSavedFormat(FilePath);

    // A result shown at preview size is recalculated at full size on request.
    bool switchedPreviewOff = false;
    const CKeptView view(m_pImagePreview);
    if (CProgramState::Instance()->m_bPreviewMode && MP_UI_GetPreviewScalingFactor() < 1.0f) {
        // A scaled save needs the full size and does not ask.
        bool recalculate = m_pOptionsModel->Values().autoSaveImagePreviewMode || (crop && crop->bScaleUsed);
        if (!recalculate) {
            HDRMessageBox question(this, QMessageBox::Question, tr("Warnung"),
                                   bSendTo ? tr("Preview-Modus! Neu berechnen für SendTo?")
                                           : tr("Preview-Modus! Neu berechnen?"),
                                   tr("Ja"), tr("Nein"));
            question.SetYesButtonDefault();
            question.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
            question.exec();
            recalculate = question.IsYesClicked();
        }
        if (recalculate) {
            TogglePreviewModeButton();
            switchedPreviewOff = true;
        }
    }

    int width = 0, height = 0;
    const uint16_t *pixels = ResultPixelsOfMode(&width, &height);
    const bool hdrSource = IsExposureStage();
    bool written = false;
    addStatistic(QStringLiteral("m_iImagesSaved"), 1);
    {
        HDRProgressThread progress(1, 0);
        HDRProgressThread::RegisterStep(ProgressSteps::kSaveImage);
        HDRProgressThread::AddMessage(ProgressSteps::kSaveImage, tr("Speichern wird vorbereitet."), 0);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Bild speichern"));
        if (pixels) {
            CWriterSeries series(*m_pExposureSeries);
            const QString masterPath =
                m_pExposureSeries->m_pMaster ? m_pExposureSeries->m_pMaster->GetFilePath() : QString();
            written = SaveImage(FilePath, pixels, 100, hdrSource, nullptr, width, height, masterPath, crop, &series);
        } else {
            HDRProgressThread::AddMessage(ProgressSteps::kSaveImage,
                                          tr("Es ist kein berechnetes Ergebnisbild vorhanden."), 2);
        }
    }
    if (switchedPreviewOff) {
        TogglePreviewModeButton();
        view.Restore();
    }
    return written;
}

bool HDRMainWindow::SaveImageFile(const QString &path, const uint16_t *image, int width, int height, int quality)
{
    if (!image || width <= 0 || height <= 0)
        return false;
    const CSavePreviewPause pause(*this);
    const QString masterPath =
        m_pExposureSeries && m_pExposureSeries->m_pMaster ? m_pExposureSeries->m_pMaster->GetFilePath() : QString();
    return SaveImage(path, image, quality, false, nullptr, width, height, masterPath, nullptr);
}
