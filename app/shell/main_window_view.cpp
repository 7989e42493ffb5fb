// The central image view: the window's requests to it, what it asks of the window in
// return (the hooks it calls and the pictures of its before/after switch), and the
// window's answers to its limits, heat-map and geometry switches.

#include "shell/main_window.h"

#include "options/options_model.h"
#include "options/options_window.h"

#include "views/compare_dock.h"
#include "views/image_preview.h"
#include "views/preview_label.h"

#include "model/exposure_series.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"
#include "tools/crop_window.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/dock_style_interfaces.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "foundation/view_only_work.h"
#include "pipeline/post_processing.h"

#include <QAction>
#include <QToolBar>

#include <utility>

bool HDRMainWindow::HasImageView() const
{
    return m_pImagePreview != nullptr;
}

void HDRMainWindow::ViewSetPixmap(const QPixmap &pixmap)
{
    if (!m_pImagePreview)
        return;
    // The view and its tool bar stay hidden until there is a picture to show.
    m_pImagePreview->show();
    if (m_pToolBarImage)
        m_pToolBarImage->show();
    m_pImagePreview->setPixmap(pixmap);
}

bool HDRMainWindow::imageViewSize(int *width, int *height) const
{
    if (!m_pImagePreview || !m_pImagePreview->scrollArea())
        return false;
    const QSize visible = m_pImagePreview->scrollArea()->viewport()->size();
    *width = visible.width();
    *height = visible.height();
    return true;
}

void HDRMainWindow::refreshCompareDockAfterHDR()
{
    // The post-processing run refreshes the compare dock itself.
    const IPostProcessingDockStyle *dock = PostProcessingDockStyle();
    if (!dock || !dock->IsDockVisible())
        RefreshCompareDock();
}

bool HDRMainWindow::UpdateCompareDockIfVisible()
{
    return m_pCompareDock && m_pCompareDock->UpdateIfVisible();
}

void HDRMainWindow::ViewClearImage()
{
    if (m_pImagePreview)
        m_pImagePreview->clearPicture();
}

void HDRMainWindow::setRecalcEnabled(bool enabled)
{
    if (m_pImagePreview)
        m_pImagePreview->setRecalcEnabled(enabled);
}

void HDRMainWindow::setSkipNextEnable(bool skip)
{
    if (m_pImagePreview)
        m_pImagePreview->setSkipNextEnable(skip);
}

void HDRMainWindow::ViewActualSize()
{
    if (m_pImagePreview)
        m_pImagePreview->actualSizeClicked();
}

void HDRMainWindow::ViewFitToScreen()
{
    if (m_pImagePreview)
        m_pImagePreview->enableFitToScreen();
}

void HDRMainWindow::ViewDisableShowLimits()
{
    if (m_pImagePreview)
        m_pImagePreview->disableShowLimits();
}

void HDRMainWindow::ViewShowLimitsButton()
{
    if (m_pImagePreview)
        m_pImagePreview->enableShowLimits();
}

bool HDRMainWindow::ViewShowsHistogram() const
{
    return m_pImagePreview && m_pImagePreview->isFitToScreen();
}

void HDRMainWindow::TogglePreviewModeButton()
{
    // The button's own signal switches the mode and recalculates; without a view the
    // switch is made directly.
    if (m_pImagePreview)
        m_pImagePreview->previewModeButton()->toggle();
    else
        previewModeToggled(!CProgramState::Instance()->m_bPreviewMode);
}

void HDRMainWindow::SaveImageViewState()
{
    if (m_pImagePreview)
        m_pImagePreview->saveViewState();
}

void HDRMainWindow::RestoreImageViewState()
{
    if (m_pImagePreview)
        m_pImagePreview->restoreViewState();
}

bool HDRMainWindow::IsPreviewModeButtonVisible() const
{
    return m_pImagePreview && m_pImagePreview->previewModeButton()->isVisibleTo(m_pImagePreview);
}

void HDRMainWindow::UpdateImageViewFrameColor()
{
    if (m_pImagePreview)
        m_pImagePreview->updateFrameColor(m_pImagePreview->isAmbientFrame());
}

void HDRMainWindow::OnSwapImage(bool showSource)
{
    if (m_pImagePreview)
        m_pImagePreview->OnSwapImage(showSource);
}

void HDRMainWindow::frameColorClicked(bool bAmbient)
{
    frameColorAct->setText(bAmbient ? tr("Rahmenfarbe: Ambient") : tr("Rahmenfarbe: Graukarte"));
}

// ---- What the view asks of the window

void HDRMainWindow::MarkWorkChanged()
{
    if (CViewOnlyScope::IsAnyHeld())
        return;
    ++m_iChangeCount;
    // A change waiting for its recalculation already differs from the loaded undo point.
    ResetTimelineHighlights();
    SetWorkChanged(true);
}

bool HDRMainWindow::IsGreyPreview() const
{
    // A document reset sets the flag and only the presets dock's restart clears it: a
    // project saved in the exposure stage, which starts no previews, would stay grey.
    // The view keeps its colours until the flag has a clear end in every stage.
    return false;
}

QSize HDRMainWindow::CurrentSeriesSize(bool previewSize) const
{
    if (!m_pExposureSeries)
        return QSize();
    return previewSize ? QSize(int(m_pExposureSeries->m_iWidthPrev), int(m_pExposureSeries->m_iHeightPrev))
                       : QSize(int(m_pExposureSeries->m_iWidth), int(m_pExposureSeries->m_iHeight));
}

void HDRMainWindow::UpdateRadar(float x, float y)
{
    if (m_pPostProcessingDockWidget)
        m_pPostProcessingDockWidget->updateRadar(x, y);
}

bool HDRMainWindow::IsPointerOverImageView() const
{
    return m_pImagePreview && m_pImagePreview->previewLabel() && m_pImagePreview->previewLabel()->isPointerInside();
}

QPixmap HDRMainWindow::GetSourcePixmap()
{
    int width = 0, height = 0;
    // The exposure stage compares with the master exposure, the post-processing stage
    // with the fused image the post-processing starts from.
    const uint16_t *image = IsExposureStage() ? GetMasterImage(&width, &height) : GetSeriesImage(&width, &height);
    QPixmap picture;
    CreateImagePixmap(picture, image, width, height);
    return picture;
}

QPixmap HDRMainWindow::GetCurrentPixmap()
{
    if (IsExposureStage() && m_pShownExposure)
        return m_bShownExposureColour ? m_pShownExposure->GetPixmap(-1, -1)
                                      : m_pShownExposure->GetWeightMapPixmap(-1, -1);
    int width = 0, height = 0;
    const uint16_t *image = GetScreenResult(&width, &height);
    // Before any post-processing the view shows the fused image: that is the picture
    // to return to.
    if (!image)
        image = GetSeriesImage(&width, &height);
    QPixmap picture;
    CreateImagePixmap(picture, image, width, height);
    return picture;
}

// ---- The view's switches

void HDRMainWindow::RefreshPostProcessingForced()
{
    // Also with real-time mode off: what changed is the document itself (its geometry, the
    // options it is calculated with), and a result of the old one must not stay on show
    // with nothing left for the recalculate button to do.
    struct SRealTimeForRun {
        const bool kept = std::exchange(CProgramState::Instance()->m_bRealTime, true);
        ~SRealTimeForRun() { CProgramState::Instance()->m_bRealTime = kept; }
    } const realTime;
    if (m_pCurrentPostProcessing)
        m_pCurrentPostProcessing->recalcRequested = true;
    updateCurrentPostProcessing();
    if (m_pCurrentPostProcessing)
        m_pCurrentPostProcessing->recalcRequested = false;
}

void HDRMainWindow::showLimitsClicked()
{
    if (!m_pExposureSeries)
        return;
    const CViewOnlyScope looking;
    updateExposureDisplay(true, IsExposureStage(), false);
    if (!IsExposureStage()) {
        RefreshPostProcessingForced();
        setRecalcEnabled(false);
    }
}

void HDRMainWindow::showHeatmapClicked()
{
    if (!m_pExposureSeries)
        return;
    const CViewOnlyScope looking;
    {
        HDRProgressThread progress(1, GetProgressDelay() / 2);
        m_pExposureSeries->HasCalculationStateChanged(true);
        CalcSeriesHDRImage(false, true);
    }
    updateExposureDisplay(true, IsExposureStage() || showFullscreenAct->isChecked(), true);
}

void HDRMainWindow::geometryClicked()
{
    if (!m_pExposureSeries)
        return;
    // A selection made on the old geometry means nothing on the new one.
    if (m_pCropWindow)
        m_pCropWindow->Reset(true, false);
    {
        HDRProgressThread progress(1, GetProgressDelay());
        m_pExposureSeries->HasCalculationStateChanged(true);
        CalcSeriesHDRImage(true, false);
    }
    updateExposureDisplay(true, IsExposureStage(), true);
    if (!IsExposureStage()) {
        RefreshPostProcessingForced();
        if (m_pPresetsDockWidget)
            m_pPresetsDockWidget->restartPreviews(true);
        setRecalcEnabled(false);
    }
}

// The alignment switches have no work of the window's behind them.
void HDRMainWindow::alignScrollClicked() {}
void HDRMainWindow::alignRotateClicked() {}
void HDRMainWindow::alignZoomClicked() {}
void HDRMainWindow::alignDetailClicked() {}
void HDRMainWindow::alignMikroClicked() {}

void HDRMainWindow::properties()
{
    HDROptionsWindow *optionsWindow = OptionsWindow();
    if (!optionsWindow)
        return;
    addStatistic(QStringLiteral("m_iOptionsOpened"), 1);
    PausePresetPreviews();
    const std::unique_ptr<HDRMainWindow, void (*)(HDRMainWindow *)> resume(
        this, [](HDRMainWindow *window) { window->ResumePresetPreviews(); });
    optionsWindow->exec();
    // Applied settings change the calculation: the series is computed anew with them. They
    // are the program's, kept in its options file, not the work's: a project saved now
    // would hold nothing new.
    if (m_pExposureSeries && m_pOptionsModel->IsApplied()) {
        const CViewOnlyScope options;
        CheckUndoSpace(false);
        {
            HDRProgressThread progress(1, GetProgressDelay());
            m_pExposureSeries->HasCalculationStateChanged(true);
            CalcSeriesHDRImage(true, false);
        }
        updateExposureDisplay(true, IsExposureStage(), true);
        if (!IsExposureStage()) {
            RefreshPostProcessingForced();
            setRecalcEnabled(false);
        }
    }
}

void HDRMainWindow::showHistogram()
{
    if (!m_pExposureSeries)
        return;
    if (IsExposureStage()) {
        IExposure *shown = m_pShownExposure ? static_cast<IExposure *>(m_pShownExposure) : m_pExposureSeries;
        DrawHistogram(shown, false, -1, -1, false);
    } else if (m_pCurrentPostProcessing) {
        int width = 0, height = 0;
        SeriesImageOfMode(&width, &height);
        DrawHistogram(nullptr, true, width, height, false);
    } else {
        return;
    }
    if (m_pImagePreview)
        m_pImagePreview->setFitToScreen(true);
}
