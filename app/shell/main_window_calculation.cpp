// The one place where a changed document or setting becomes the new main picture: the
// post-processing result in preview or full size, at once in real-time mode and otherwise
// on the recalculate button, the HDR image of the series, and the work stages. Every
// calculation runs on the GUI thread under a progress display and holds the calculation
// guard, which keeps the preset previews from starting between its steps.

#include "shell/main_window.h"

#include "hdr/exposure_dock.h"
#include "hdr/operator_dock.h"
#include "model/exposure_series.h"
#include "model/hdr_operator_settings.h"
#include "model/mask_presets.h"
#include "model/raw_import_settings.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"
#include "tools/geometry_painter.h"
#include "views/info_docks.h"

#include "core/engine_state.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "foundation/project_participants.h"
#include "foundation/view_only_work.h"
#include "pipeline/post_processing.h"

#include <QAction>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// Progress step of a post-processing run.
constexpr uint32_t kPostProcessingStep = 5;

// Holds the calculation guard for a scope, also when an exception leaves it.
class CCalculationGuard
{
public:
    explicit CCalculationGuard(HDRMainWindow &window) : m_Window(window) { m_Window.PausePresetPreviews(); }
    ~CCalculationGuard() { m_Window.ResumePresetPreviews(); }
    CCalculationGuard(const CCalculationGuard &) = delete;
    CCalculationGuard &operator=(const CCalculationGuard &) = delete;

private:
    HDRMainWindow &m_Window;
};

bool RealTime()
{
    return CProgramState::Instance()->m_bRealTime;
}

} // namespace

void HDRMainWindow::PausePresetPreviews()
{
    // The presets dock's previews stop when the outermost calculation begins (the
    // picture being rendered in the background is finished first) and go on when the
    // last pause ends; the dock keeps the one count.
    if (m_pPresetsDockWidget)
        m_pPresetsDockWidget->pausePreviews();
}

void HDRMainWindow::ResumePresetPreviews()
{
    if (m_pPresetsDockWidget)
        m_pPresetsDockWidget->resumePreviews();
}

bool HDRMainWindow::DeferWhileRunning(const char *request, std::function<void()> call)
{
    if (!m_bRunInProgress)
        return false;
    // The newest request of a kind replaces an older one: it carries the newest state.
    auto pending = std::find_if(m_DeferredRequests.begin(), m_DeferredRequests.end(),
                                [request](const SDeferredRequest &r) { return std::strcmp(r.name, request) == 0; });
    if (pending != m_DeferredRequests.end())
        m_DeferredRequests.erase(pending);
    m_DeferredRequests.push_back({request, std::move(call)});
    return true;
}

void HDRMainWindow::RunCalculation(const std::function<void()> &run)
{
    // Reports of a run let the event loop deliver timers and queued signals, which may
    // ask for another calculation; that one would rebuild the buffers under this run, so
    // it waits until this run is over.
    const bool outermost = !m_bRunInProgress;
    m_bRunInProgress = true;
    CCalculationGuard guard(*this);
    try {
        run();
    } catch (...) {
        if (outermost)
            m_bRunInProgress = false;
        throw;
    }
    if (!outermost)
        return;
    m_bRunInProgress = false;
    while (!m_DeferredRequests.empty()) {
        const SDeferredRequest request = m_DeferredRequests.front();
        m_DeferredRequests.erase(m_DeferredRequests.begin());
        request.call();
    }
}

void HDRMainWindow::setProgress(int step, float fraction)
{
    HDRProgressThread::SetProgress(uint32_t(step), fraction);
}

void HDRMainWindow::addProgressMessage(int step, const QString &text, int severity, float progress)
{
    HDRProgressThread::AddMessage(uint32_t(step), text, uint32_t(severity), progress);
}

void HDRMainWindow::calcPresetMask(CExposureSeries *series, uint16_t *image, int width, int height, int fullWidth,
                                   int fullHeight, int code)
{
    // The passes never show the mask and never smooth it.
    CalcPresetMask(series, image, width, height, fullWidth, fullHeight, 0, code, 0.0f);
}

int HDRMainWindow::GetProgressDelay() const
{
    int width = 0, height = 0;
    if (!m_pExposureSeries)
        return 0;
    SeriesImageOfMode(&width, &height);
    const float megapixels = float(unsigned(width)) * float(unsigned(height)) / 1000000.0f;
    return megapixels > MP_UI_GetPreviewSize() ? 0 : 500;
}

int HDRMainWindow::PostProcessingStepCount() const
{
    // One more each for the noise optimiser, the other optimisers and virtual detail,
    // when the post-processing dock has them on.
    const HDRPostProcessingDockWidget *dock = m_pPostProcessingDockWidget;
    if (!dock)
        return 1;
    return 1 + (dock->isDenoiseOptimizerActive() ? 1 : 0) + (dock->isOtherOptimizerActive() ? 1 : 0) +
           (dock->isVirtualDetailActive() ? 1 : 0);
}

void HDRMainWindow::AnnouncePostProcessingSteps() const
{
    // The pipeline reports the noise optimiser as step 12, the other optimisers as 13
    // and virtual detail as 44.
    if (const HDRPostProcessingDockWidget *dock = m_pPostProcessingDockWidget) {
        if (dock->isDenoiseOptimizerActive())
            HDRProgressThread::RegisterStep(12);
        if (dock->isOtherOptimizerActive())
            HDRProgressThread::RegisterStep(13);
        if (dock->isVirtualDetailActive())
            HDRProgressThread::RegisterStep(44);
    }
    HDRProgressThread::RegisterStep(kPostProcessingStep);
    HDRProgressThread::AddMessage(kPostProcessingStep, tr("Berechne Post Processing"), 0);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Tonemapping"));
}

void HDRMainWindow::RunPostProcessing(CPostProcessing *postProcessing, bool small)
{
    int width = 0, height = 0;
    const uint16_t *source = SeriesImageOfMode(&width, &height);
    if (small) {
        source = m_pExposureSeries->m_pImagePrev;
        width = int(m_pExposureSeries->m_iWidthPrev);
        height = int(m_pExposureSeries->m_iHeightPrev);
    }
    RunCalculation([&] {
        postProcessing->SetExposureSeries(m_pExposureSeries);
        CPostProcessing::PrepareResultBuffer(source, QSize(width, height), QSize(width, height), small);
        postProcessing->Process(int(m_pExposureSeries->m_iWidth), int(m_pExposureSeries->m_iHeight), small);
    });
}

bool HDRMainWindow::CalcSeriesHDRImage(bool force, bool fullSizeOnlyWhenBusy)
{
    bool calculated = false;
    RunCalculation([&] { calculated = m_pExposureSeries->CalcHDRImage(force, fullSizeOnlyWhenBusy); });
    // The series' image changed in place: the preset pictures show the old one.
    if (calculated && m_pPresetsDockWidget)
        m_pPresetsDockWidget->invalidatePreviews();
    return calculated;
}

void HDRMainWindow::ShowResultPicture()
{
    const QPixmap picture = CPostProcessing::CreateResultPixmap(true, false);
    if (!picture.isNull())
        ViewSetPixmap(picture);
    const QSize histogram = HistogramSize();
    DrawHistogram(nullptr, true, histogram.width(), histogram.height(), true);
    if (UpdateCompareDockIfVisible()) {
        std::printf("m_pCompareDock->Refresh()\n");
        std::fflush(stdout);
    }
}

void HDRMainWindow::updateCurrentPostProcessing()
{
    // The run in progress clears the change flag when it ends, so a change that asked
    // for this request meanwhile would be lost: the deferred request marks it again.
    if (DeferWhileRunning("updateCurrentPostProcessing", [this] {
            if (m_pCurrentPostProcessing)
                m_pCurrentPostProcessing->settingsChanged = true;
            updateCurrentPostProcessing();
        }))
        return;
    CCalculationGuard guard(*this);
    int width = 0, height = 0;
    // The result is computed also while the window has no view: saving reads it.
    if (!m_pCurrentPostProcessing || !m_pExposureSeries || !SeriesImageOfMode(&width, &height))
        return;
    SetViewMode(4);
    CPostProcessing *current = m_pCurrentPostProcessing;
    HDRPresetGroupBox *box = m_pPresetsDockWidget ? m_pPresetsDockWidget->getSelectedPresetBox() : nullptr;
    // A change that a preset file holds lets the highlighted preset go back to its file
    // or be saved to it.
    const auto offerResetAndSave = [box, current] {
        if (!box || current->changeOutsidePreset)
            return;
        box->setResetEnabled(true);
        if (box->saveButton)
            box->saveButton->setEnabled(true);
    };
    if (!RealTime()) {
        setRecalcEnabled(true);
        offerResetAndSave();
        return;
    }
    if (box && MP_UI_GetRealtimePreview() == 0) {
        // Its picture is rendered again with the next previews.
        if (current->settingsChanged || current->recalcRequested)
            box->isPreviewDone = false;
        if (current->settingsChanged)
            offerResetAndSave();
    }
    if (current->settingsChanged || current->recalcRequested) {
        {
            HDRProgressThread progress(PostProcessingStepCount(), GetProgressDelay());
            AnnouncePostProcessingSteps();
            RunPostProcessing(current, false);
        }
        ShowResultPicture();
        // The geometry painter's preview shows the result with the edited shapes.
        if (m_pGeometryPainter && !MP_UI_GetBusy())
            m_pGeometryPainter->UpdateIfVisible();
    }
    RefreshCompareDock();
    UpdateRadar(-1.0f, -1.0f);
    current->changeOutsidePreset = false;
}

void HDRMainWindow::updatePostProcessing(CPostProcessing *pPostProcessing, HDRPresetGroupBox *pPresetGroupBox,
                                         bool bPreview)
{
    if (DeferWhileRunning("updatePostProcessing",
                          [=, this] { updatePostProcessing(pPostProcessing, pPresetGroupBox, bPreview); }))
        return;
    CCalculationGuard guard(*this);
    if (!pPostProcessing || !m_pExposureSeries)
        return;
    // Only the box's preview is wanted: nothing here becomes current.
    if (bPreview && !pPostProcessing->recalcRequested) {
        RefreshCompareDock();
        return;
    }
    // Handing the same preset over again would rebuild the dock's stack list and lose
    // its selected row.
    if (m_pPostProcessingDockWidget && m_pPostProcessingDockWidget->currentPostProcessing() != pPostProcessing)
        m_pPostProcessingDockWidget->setCurrentPostProcessing(pPostProcessing);
    if (pPostProcessing != m_pCurrentPostProcessing || pPostProcessing->recalcRequested) {
        RunPostProcessing(pPostProcessing, bPreview);
        const QPixmap picture = CPostProcessing::CreateResultPixmap(true, bPreview);
        if (!picture.isNull())
            ViewSetPixmap(picture);
        const QSize histogram = HistogramSize();
        DrawHistogram(nullptr, true, histogram.width(), histogram.height(), true);
    }
    if (m_pPresetsDockWidget)
        m_pPresetsDockWidget->resetCalculatedStates();
    if (pPresetGroupBox)
        pPresetGroupBox->isCalculated = true;
    m_pCurrentPostProcessing = pPostProcessing;
    RefreshCompareDock();
    UpdateRadar(-1.0f, -1.0f);
    if (!bPreview && ViewShowsHistogram()) {
        const QPixmap picture = CPostProcessing::CreateResultPixmap(true, false);
        if (!picture.isNull())
            ViewSetPixmap(picture);
    }
    pPostProcessing->recalcRequested = false;
    if (m_pExposureSeriesDock)
        m_pExposureSeriesDock->resetLabelHighlights();
}

void HDRMainWindow::updatePostProcessing(CPostProcessing *pPostProcessing, HDRPresetGroupBox *pPresetGroupBox)
{
    if (DeferWhileRunning("updatePostProcessing",
                          [=, this] { updatePostProcessing(pPostProcessing, pPresetGroupBox); }))
        return;
    CCalculationGuard guard(*this);
    SetViewMode(3);
    setRecalcEnabled(false);
    if (!pPostProcessing)
        return;
    HDRProgressThread progress(PostProcessingStepCount(), GetProgressDelay());
    AnnouncePostProcessingSteps();
    if (!RealTime())
        pPostProcessing->recalcRequested = true;
    updatePostProcessing(pPostProcessing, pPresetGroupBox, false);
}

void HDRMainWindow::previewModeToggled(bool bEnabled)
{
    if (DeferWhileRunning("previewModeToggled", [=, this] { previewModeToggled(bEnabled); }))
        return;
    // The same work at the other size.
    const CViewOnlyScope looking;
    CCalculationGuard guard(*this);
    CProgramState::Instance()->m_bPreviewMode = bEnabled;
    if (!m_pExposureSeries || m_pExposureSeries->m_Exposures.isEmpty())
        return;
    const bool redoPostProcessing = m_pCurrentPostProcessing && !IsExposureStage();
    {
        // The delay already for the new mode's image.
        HDRProgressThread progress(redoPostProcessing ? 1 + PostProcessingStepCount() : 1, GetProgressDelay());
        m_pExposureSeries->HasCalculationStateChanged(true);
        CalcSeriesHDRImage(false, true);
        if (redoPostProcessing) {
            AnnouncePostProcessingSteps();
            RunPostProcessing(m_pCurrentPostProcessing, false);
            RefreshCompareDock();
        }
    }
    if (redoPostProcessing)
        ShowResultPicture();
    else
        updateExposureDisplay(true, true, true);
    setRecalcEnabled(false);
    ViewActualSize();
    UpdateRadar(-1.0f, -1.0f);
}

void HDRMainWindow::realTimeModeToggled(bool bEnabled)
{
    CProgramState::Instance()->m_bRealTime = bEnabled;
    if (bEnabled)
        refreshClicked();
    else
        setRecalcEnabled(false);
}

void HDRMainWindow::refreshClicked()
{
    if (DeferWhileRunning("refreshClicked", [this] { refreshClicked(); }))
        return;
    // What changed was marked when it changed; the button only brings the picture up to it.
    const CViewOnlyScope looking;
    if (IsExposureStage()) {
        if (m_pExposureSeries && !m_pExposureSeries->m_Exposures.isEmpty() && HasImageView()) {
            {
                HDRProgressThread progress(1, GetProgressDelay());
                CalcSeriesHDRImage(false, true);
            }
            updateExposureDisplay(true, true, true);
        }
    } else {
        // Recalculated even when no setting changed.
        RefreshPostProcessingForced();
    }
    setSkipNextEnable(false);
    setRecalcEnabled(false);
}

void HDRMainWindow::operatorUpdated()
{
    if (DeferWhileRunning("operatorUpdated", [this] { operatorUpdated(); }))
        return;
    ApplyOperatorChange(false);
}

void HDRMainWindow::operatorUpdatedForced()
{
    if (DeferWhileRunning("operatorUpdatedForced", [this] { operatorUpdatedForced(); }))
        return;
    ApplyOperatorChange(true);
}

void HDRMainWindow::ApplyOperatorChange(bool force)
{
    if (m_pExposureSeries) {
        m_pExposureSeries->StoreCalculationState();
        ApplyHDROperatorToSeries();
        if (force || m_pExposureSeries->HasCalculationStateChanged(false)) {
            if (RealTime()) {
                HDRProgressThread progress(1, GetProgressDelay());
                // A shown weight map follows the operator; a shown colour picture gives
                // way to the series.
                if (CalcSeriesHDRImage(force, true))
                    updateExposureDisplay(!m_bShownExposureColour, true, true);
            } else {
                setRecalcEnabled(true);
            }
        }
    }
    SetViewMode(2);
}

bool HDRMainWindow::ApplyHDROperatorToSeries()
{
    // The RAW import settings may first be asked for, when the program was started to
    // develop RAW files; their confirmation is then the result.
    if (!m_pExposureSeries) {
        // The new series is de-ghosted as the RAW development settings say.
        if (m_pHDROperatorDock)
            m_pHDROperatorDock->SetDeGhostValuesFromRAWDevelopment();
        m_pExposureSeries = new CExposureSeries;
    }
    // The HDR operator dock names the method and writes its parameters into the series.
    const IHDROperatorSettings &settings = HDROperatorSettings();
    m_pExposureSeries->m_sOperatorName = settings.GetCurrentKernel();
    settings.GetParameters(m_pExposureSeries->m_fOperatorParams);
    return true;
}

void HDRMainWindow::RecalcHDR(bool showSeries, bool fullSizeOnlyWhenBusy)
{
    if (DeferWhileRunning("RecalcHDR", [=, this] { RecalcHDR(showSeries, fullSizeOnlyWhenBusy); }))
        return;
    if (!m_pExposureSeries)
        return;
    {
        HDRProgressThread progress(1, GetProgressDelay());
        CalcSeriesHDRImage(true, fullSizeOnlyWhenBusy);
    }
    if (showSeries) {
        updateExposureDisplay(false, true, false);
        SetViewMode(1);
    }
}

void HDRMainWindow::RecalcDeGhosting(bool operatorUpdate)
{
    if (DeferWhileRunning("RecalcDeGhosting", [=, this] { RecalcDeGhosting(operatorUpdate); }))
        return;
    if (!m_pExposureSeries)
        return;
    {
        const SRawDeGhostValues values = RawImportSettings().GetDeGhostValues();
        HDRProgressThread progress(1, 0);
        RunCalculation([&] {
            m_pExposureSeries->ClearDeGhostCorrections();
            m_pExposureSeries->AutoDeGhost(values.sharpness, values.gradient, values.gradientMinimum,
                                           values.gradientFlags);
        });
    }
    if (operatorUpdate)
        operatorUpdatedForced();
}

void HDRMainWindow::ResetDeGhosting(bool operatorUpdate)
{
    if (!m_pExposureSeries)
        return;
    m_pExposureSeries->ClearDeGhostCorrections();
    if (operatorUpdate)
        operatorUpdatedForced();
}

void HDRMainWindow::ForceOperatorUpdate()
{
    if (m_pExposureSeries)
        operatorUpdatedForced();
}

void HDRMainWindow::FitToScreenIfPending()
{
    if (MP_UI_GetBatchMode() == 0 && m_bFitToScreenPending && HasImageView()) {
        ViewFitToScreen();
        m_bFitToScreenPending = false;
    }
}

void HDRMainWindow::SetViewMode(int mode)
{
    // Each mode shows its set of the work docks (exposure and HDR operator docks for 1
    // and 2, presets and post-processing docks for 3 and 4) and switches
    // postProcessingAct on for 3 and 4.
    if (!m_pExposureSeriesDock || !m_pHDROperatorDock || !m_pPresetsDockWidget || !m_pPostProcessingDockWidget)
        return;
    const bool postStage = mode == 3 || mode == 4;
    const bool exposureStage = mode == 1 || mode == 2;
    {
        const QSignalBlocker exposureBlocker(m_pExposureSeriesDock);
        const QSignalBlocker operatorBlocker(m_pHDROperatorDock);
        const QSignalBlocker presetsBlocker(m_pPresetsDockWidget);
        const QSignalBlocker postBlocker(m_pPostProcessingDockWidget);
        m_pExposureSeriesDock->setVisible(exposureStage);
        m_pHDROperatorDock->setVisible(exposureStage);
        if (mode == 2)
            m_pHDROperatorDock->raise();
        m_pPresetsDockWidget->setVisible(postStage);
        m_pPostProcessingDockWidget->setVisible(postStage);
        m_pPresetsDockWidget->SetHighlighted(mode == 3);
        m_pPostProcessingDockWidget->SetHighlighted(mode == 4);
        if (mode == 3)
            m_pPresetsDockWidget->raise();
        else if (mode == 4)
            m_pPostProcessingDockWidget->raise();
    }
    if (postProcessingAct)
        postProcessingAct->setChecked(postStage);
    // An exposure picked in the exposure stage is no longer shown: the result is the master's.
    if (postStage && m_pExifDock && m_pExposureSeries && m_pExposureSeries->m_pMaster)
        m_pExifDock->setExposure(m_pExposureSeries->m_pMaster);
    m_pHDROperatorDock->UpdateDynamicRangeLabel();
}

void HDRMainWindow::editExposureLatitude()
{
    MP_UI_SetEditMode(1);
    ViewDisableShowLimits();
    updateExposureDisplay(false, true, false);
    if (!IsExposureStage())
        showResultImage();
    m_pCurrentPostProcessing = nullptr;
    SetViewMode(1);
    RefreshCompareDock();
}

void HDRMainWindow::editWeightMaps()
{
    MP_UI_SetEditMode(1);
    ViewDisableShowLimits();
    updateExposureDisplay(false, true, false);
    RefreshCompareDock();
}

bool HDRMainWindow::IsPostProcessingStageActive() const
{
    return postProcessingAct && postProcessingAct->isChecked();
}

void HDRMainWindow::postProcessing()
{
    // A click on the action while it was on keeps the stage.
    if (sender() == postProcessingAct && !postProcessingAct->isChecked()) {
        SetViewMode(3);
        postProcessingAct->setChecked(true);
        return;
    }
    MP_UI_SetEditMode(0);
    ViewShowLimitsButton();
    if (!RealTime() && IsExposureStage())
        refreshClicked();
    HDRProgressThread progress(PostProcessingStepCount(), GetProgressDelay());
    AnnouncePostProcessingSteps();
    if (m_pPresetsDockWidget)
        m_pPresetsDockWidget->restartPreviews(true);
    setRecalcEnabled(false);
    SetViewMode(3);
    RefreshCompareDock();
    UpdateRadar(-1.0f, -1.0f);
}

// A project being read sets the docks' controls; that is no choice of the user's.
void HDRMainWindow::highlightPresetsDockWidget()
{
    if (!IProject::IsProjectLoading() && postProcessingAct->isChecked())
        SetViewMode(3);
}

void HDRMainWindow::highlightPostProcessingDockWidget()
{
    if (!IProject::IsProjectLoading())
        SetViewMode(4);
}
