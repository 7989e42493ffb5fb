// Image files opened as the document. The files chosen or named are checked in parallel,
// and the readable ones go as one list through the document's own loading road, which
// reads, prepares and adds them to a new series and computes its image. Only a series
// that received an exposure replaces the document; the save question for the document
// it replaces comes before the files are read. A list of unusable files, or a cancelled
// question, leaves the document as it was. A shown document then gets the docks of its work stage.

#include "shell/main_window.h"

#include "hdr/operator_dock.h"

#include "model/exposure_series.h"
#include "model/hdr_operator_settings.h"
#include "model/image_loader.h"
#include "model/raw_import_settings.h"
#include "raw/development/raw_development_window.h"

#include "views/compare_dock.h"
#include "views/image_preview.h"
#include "views/info_docks.h"

#include "core/engine_state.h"
#include "files/image_file_reading.h"
#include "foundation/dialog_bases.h"
#include "foundation/dock_widgets.h"
#include "foundation/document_work.h"
#include "foundation/progress_service.h"
#include "pipeline/post_processing.h"

#include <QAction>
#include <QFileInfo>

#include <memory>

namespace
{

// Files that lie beside photographs and come along when a whole folder is chosen.
bool IsSideFile(const QString &path)
{
    static const char *const kExtensions[] = {".ini", ".txt",  ".log", ".xmp", ".tmp",  ".temp", ".exe",  ".dll",
                                              ".nfo", ".info", ".xml", ".htm", ".html", ".doc",  ".docx", ".xmlx"};
    for (const char *extension : kExtensions)
        if (path.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return true;
    return false;
}

// The usage event of the file format, by the extension of the path.
QString FormatEvent(const QString &path)
{
    static const struct {
        const char *extensions;
        const char *event;
    } kFormats[] = {
        {".jpeg .jpg .jif", "0051_Format_jpg"},
        {".jp2", "0052_Format_jp2"},
        {".jxr .hdp .wdp", "0053_Format_jpgxr"},
        {".tif .tiff .tif32", "0054_Format_tif"},
        {".bmp", "0055_Format_bmp"},
        {".png", "0056_Format_png"},
        {".psd", "0057_Format_psd"},
        {".pcx", "0058_Format_pcx"},
        {".tga", "0059_Format_tga"},
        {".koa", "0060_Format_koa"},
        {".iff", "0061_Format_iff"},
        {".lbm", "0062_Format_lbm"},
        {".pict", "0063_Format_pict"},
        {".pic", "0064_Format_pic"},
        {".pct", "0065_Format_pct"},
        {".sgi", "0066_Format_sgi"},
        {".ppm", "0067_Format_ppm"},
        {".pcd", "0068_Format_pcd"},
        {".exr", "0071_Format_exr"},
        {".hdr", "0072_Format_hdr"},
        {".pfm", "0073_Format_pfm"},
        {".dng", "0080_Format_dng"},
        {".cr2 .crw", "0081_Format_RawCanon"},
        {".raf", "0082_Format_RawFuji"},
        {".fff .3fr", "0083_Format_RawHasselblad"},
        {".rwl", "0084_Format_RawLeica"},
        {".kdc .dcr", "0085_Format_RawKodak"},
        {".iiq", "0086_Format_RawMamiya"},
        {".mrw", "0087_Format_RawMinolta"},
        {".nef .nrw .nrf", "0088_Format_RawNikon"},
        {".orf", "0089_Format_RawOlympus"},
        {".rw2 .raw", "0090_Format_RawPanasonic"},
        {".pef", "0091_Format_RawPentax"},
        {".x3f", "0092_Format_RawSigma"},
        {".srw", "0093_Format_RawSamsung"},
        {".sr2 .srf .arw", "0094_Format_RawSony"},
    };
    for (const auto &format : kFormats)
        for (const QString &extension : QString::fromLatin1(format.extensions).split(QLatin1Char(' ')))
            if (path.endsWith(extension, Qt::CaseInsensitive))
                return QLatin1String(format.event);
    return QStringLiteral("0099_Format_unknown");
}

} // namespace

void HDRMainWindow::loadImageFromAction()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(1);
        return;
    }
    loadImage(QString(), true);
}

bool HDRMainWindow::loadImage(QString FilePath, bool bForceNewProject)
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(1);
        return false;
    }
    if (FilePath.isEmpty()) {
        QStringList chosen;
        FilePath = SelectSingleImageToLoad(this, m_sImageFileFilter, m_sSourcePath, &chosen);
        // Several names typed into the one-file dialog: one picture is loaded, the first,
        // and the user hears of it before anything happens.
        if (chosen.size() > 1 && !ConfirmFirstOfSeveralFiles(chosen))
            return false;
    }
    if (FilePath.isEmpty())
        return false;
    addStatistic(QStringLiteral("m_iSingleImagesLoaded"), 1);
    ReportUsageEvent(QStringLiteral("0101_LoadSingleImage"));
    return loadExposureLatitude(QStringList{FilePath}, bForceNewProject);
}

bool HDRMainWindow::ConfirmFirstOfSeveralFiles(const QStringList &chosen)
{
    HDRMessageBox question(this, QMessageBox::Information, tr("Einzelbild laden"),
                           tr("Als Einzelbild wird nur eine Datei geladen: die erste der %1 gewählten Dateien, "
                              "\"%2\". Die übrigen werden nicht geladen.")
                               .arg(chosen.size())
                               .arg(QFileInfo(chosen.first()).fileName()),
                           tr("Einladen"), tr("Abbrechen"));
    question.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
    question.SetYesButtonDefault();
    question.exec();
    return question.IsYesClicked();
}

bool HDRMainWindow::loadExposureLatitude(QStringList FilePaths, bool bForceNewProject)
{
    // Reading, the questions, the textures and the first result let the event loop run.
    const CDocumentWorkScope loading;
    if (FilePaths.isEmpty()) {
        FilePaths = SelectImageFilesToLoad(this, m_sImageFileFilter, m_sSourcePath);
        if (!FilePaths.isEmpty()) {
            addStatistic(QStringLiteral("m_iExposureSeriesLoaded"), 1);
            addStatistic(QStringLiteral("m_iExposureSeriesImagesLoaded"), int(FilePaths.size()));
            addStatistic(QStringLiteral("m_iSeriesHighestImageAmount"), int(FilePaths.size()));
            ReportUsageEvent(QStringLiteral("0102_LoadImageSeries"));
        }
    }
    FilePaths.removeIf(IsSideFile);
    if (FilePaths.isEmpty())
        return false;
    ReportUsageEvent(FormatEvent(FilePaths.first()));

    VecSExp files;
    {
        // Reading runs engine code; the preset previews wait meanwhile.
        PausePresetPreviews();
        const std::unique_ptr<HDRMainWindow, void (*)(HDRMainWindow *)> resume(
            this, [](HDRMainWindow *window) { window->ResumePresetPreviews(); });
        HDRProgressThread progress(1, 1000);
        CImageLoader loader;
        for (const QString &path : std::as_const(FilePaths))
            loader.AddFile(path, false);
        loader.Run();
        for (size_t i = 0; i < loader.m_vBitmaps.size(); ++i)
            if (loader.m_vBitmaps[i] == kReadableImageMarker)
                files.append(SExp{FilePaths[qsizetype(i)]});
    }
    if (files.isEmpty())
        return false;
    return loadExposureLatitudeVecSExp(files, bForceNewProject);
}

bool HDRMainWindow::loadExposureLatitudeVecSExp(VecSExp &vSExp, bool bForceNewProject)
{
    const CDocumentWorkScope loading;
    // A list that starts a new document, whether or not one is shown now, is prepared as
    // the RAW development window says; a list that joins the current series was.
    // The save question for the work being replaced comes first: the series joins the
    // project's participants when it is made, and a "Ja" would write it into the project
    // of the work being replaced.
    const bool joinSeries = !bForceNewProject && m_pExposureSeries;
    if (!joinSeries && m_pExposureSeries && !MayDiscardWork())
        return false;
    if (!joinSeries && !ConfirmRAWDevelopmentBeforeLoad())
        return false;
    const IRawImportSettings &raw = RawImportSettings();
    int steps = 3;
    if (raw.IsChecked(ERawCheck::AlignmentGroup) &&
        (raw.IsChecked(ERawCheck::AlignmentDisplacement) || raw.IsChecked(ERawCheck::AlignmentDetail) ||
         raw.IsChecked(ERawCheck::AlignmentMicroDetails)))
        ++steps;
    if (raw.IsChecked(ERawCheck::OptimizeGroup))
        ++steps;
    if (raw.IsChecked(ERawCheck::DeGhostGroup))
        ++steps;

    if (joinSeries) {
        const qsizetype before = m_pExposureSeries->m_Exposures.size();
        RunCalculation([&] {
            HDRProgressThread progress(steps, 0);
            m_pExposureSeries->StoreCalculationState();
            m_pExposureSeries->LoadFiles(vSExp);
        });
        if (m_pExposureSeries->m_Exposures.size() == before)
            return false;
        updateExposureDisplay(false, true, false);
        SetupViewsAfterLoad(false, false);
        RecordLoadInHistory();
        return true;
    }

    // Loaded into a series of its own, which becomes the document only when it holds an
    // exposure: a list of unusable files leaves the document as it was. The new series is
    // prepared with the RAW development settings' de-ghosting.
    // Computing the new series marks the window's document as changed; a series that is
    // not taken leaves the mark and the count of results as they were.
    const bool keptModified = HasUnsavedChanges();
    const int keptChangeCount = m_iChangeCount;
    const auto dropSeries = [&](std::unique_ptr<CExposureSeries> &series) {
        series.reset();
        // The new series was the current one while it loaded; the document is current
        // again, read now, after the questions' event loops, rather than remembered.
        g_pCurrentExposureSeries = m_pExposureSeries;
        m_iChangeCount = keptChangeCount;
        SetWorkChanged(keptModified);
        return false;
    };
    if (m_pHDROperatorDock)
        m_pHDROperatorDock->SetDeGhostValuesFromRAWDevelopment();
    auto series = std::make_unique<CExposureSeries>();
    {
        const IHDROperatorSettings &settings = HDROperatorSettings();
        series->m_sOperatorName = settings.GetCurrentKernel();
        settings.GetParameters(series->m_fOperatorParams);
    }
    RunCalculation([&] {
        HDRProgressThread progress(steps, 0);
        series->StoreCalculationState();
        series->LoadFiles(vSExp);
    });
    // A file the libraries found damaged loads as far as it could be read (a cut JPEG
    // ends in grey): only the user can say whether that picture is worth working on.
    if (series->m_Exposures.isEmpty() ||
        (!series->m_DamagedFileReports.isEmpty() && !AcceptDamagedImage(series->m_DamagedFileReports)))
        return dropSeries(series);
    if (m_pExposureSeries) {
        if (m_pCompareDock)
            m_pCompareDock->SetUpdateLocked(true, false);
        ResetDocument(false);
        if (m_pCompareDock)
            m_pCompareDock->SetUpdateLocked(false, false);
    }
    // The motif chosen in the RAW development window, 0 for none.
    const int motif = m_pRAWDevelopmentWindow ? m_pRAWDevelopmentWindow->GetImageType() : 0;
    addStatistic(QStringLiteral("m_iRawDevMotiv%1").arg(motif), 1);
    m_bFitToScreenPending = true;
    TakeExposureSeries(series.release(), false);
    SetupViewsAfterLoad(false, false);
    // The series' first HDR image and first post-processing result count as new results,
    // but they only show the pictures as loaded: an untouched document has nothing to
    // save, and replacing it asks nothing.
    m_iChangeCount = 0;
    SetWorkChanged(false);
    RecordLoadInHistory();
    return true;
}

bool HDRMainWindow::AcceptDamagedImage(const QStringList &reports)
{
    HDRMessageBox question(this, QMessageBox::Warning, tr("Beschädigte Bilddatei"),
                           tr("Die Bilddatei ist beschädigt und konnte nur teilweise gelesen werden:") +
                               QStringLiteral("\n\n") + reports.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
                               tr("Das unvollständige Bild trotzdem laden?"),
                           tr("Ja"), tr("Nein"));
    question.setStyleSheet(MP_UI_GetScreenWidth() >= 3840
                               ? QStringLiteral("QPushButton{min-width:110px; min-height: 30px}")
                               : QStringLiteral("QPushButton{min-width:80px; min-height: 20px}"));
    question.exec();
    return question.IsYesClicked();
}

void HDRMainWindow::RecordLoadInHistory()
{
    const CExposure *master = m_pExposureSeries ? m_pExposureSeries->m_pMaster : nullptr;
    const auto known = [](uint32_t side) { return side != 0 && side != 0xFFFFFFFFu; };
    if (master && known(master->m_iWidth) && known(master->m_iHeight))
        AddHistoryEntry(false);
}

void HDRMainWindow::SetupViewsAfterLoad(bool fromProject, bool postProcessing)
{
    if (!m_pExposureSeries)
        return;
    const bool exposureStage = fromProject && !postProcessing;
    MP_UI_SetEditMode(0);
    updateExposureDisplay(false, true, false);
    if (m_pExifDock)
        m_pExifDock->setExposure(m_pExposureSeries->m_pMaster);
    // The next post-processing run chooses its settings again.
    m_pCurrentPostProcessing = nullptr;
    if (m_pImagePreview) {
        m_pImagePreview->setPreviewModeButtonVisible(MP_UI_GetPreviewScalingFactor() < 1.0f);
        if (m_pExposureSeries->HasCalculationStateChanged(true))
            setRecalcEnabled(false);
    }
    m_pInfoDockWidget->SetFixedDockSize(true);
    SetCommandEnabled(showInfoAct, true);
    m_pInfoDockWidget->setVisible(showInfoAct && showInfoAct->isChecked());
    m_pInfoDockWidgetStart->hide();
    for (QAction *action : {saveProjectAsAct, frameColorAct, setUndoAct, timelineWindowAct})
        SetCommandEnabled(action, true);
    if (exposureStage)
        SetViewMode(1);
    else
        this->postProcessing();
    ShowDocumentDocks();
}
