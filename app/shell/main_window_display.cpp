// What the exposure stage shows: the fused image of the series or one exposure alone, as
// its colour picture or its weight map, with the histogram of what is shown; and the
// result commands, enabled exactly while a series with images is shown.

#include "shell/main_window.h"

#include "hdr/exposure_dock.h"
#include "postprocessing/presets_dock.h"
#include "views/compare_dock.h"

#include "model/exposure_series.h"
#include "views/info_docks.h"

#include "core/engine_timer.h"
#include "foundation/document_work.h"
#include "foundation/progress_service.h"
#include "pipeline/post_processing.h"

#include <QAction>
#include <QIcon>

#include <cstdio>

namespace
{

// The histogram dock's check boxes "Luminanz", "R", "G", "B" and "kumulativ".
struct SHistogramSwitches {
    bool luminance = true;
    bool red = false;
    bool green = false;
    bool blue = false;
    bool cumulative = false;
};

constexpr int kIconWidth = 32;
constexpr int kIconHeight = 28;

} // namespace

QList<QAction *> HDRMainWindow::ResultActions() const
{
    // The frame colour has nothing to colour without a picture.
    return {saveResultImageAct,       printResultImageAct,
            clipboardResultImageAct,  sendResultImageToSorvaneAct,
            sendResultImageToAct,     createExposureSeriesAct,
            analyseExposureSeriesAct, removeUnusedExposuresAct,
            postProcessingAct,        showExifAct,
            showHistogramAct,         showHistogramMenuAct,
            showFullscreenAct,        frameColorAct,
            sequencePlayerAct,        rawModuleAct};
}

QSize HDRMainWindow::HistogramSize() const
{
    return m_pHistogramDock ? m_pHistogramDock->pictureSize() : QSize();
}

void HDRMainWindow::DrawHistogram(IExposure *exposure, bool fromResult, int width, int height, bool intoDock)
{
    SHistogramSwitches on;
    if (m_pHistogramDock) {
        on.luminance = m_pHistogramDock->showLuminance();
        on.red = m_pHistogramDock->showRed();
        on.green = m_pHistogramDock->showGreen();
        on.blue = m_pHistogramDock->showBlue();
        on.cumulative = m_pHistogramDock->cumulative();
    }
    const auto draw = [&](int w, int h) {
        if (exposure)
            return exposure->GetHistogramPixmap(w, h, on.luminance, on.red, on.green, on.blue, on.cumulative);
        const QSize size = CPostProcessing::GetResultSize();
        if (w < 0 && h < 0)
            w = size.width(), h = size.height();
        return RenderHistogramPixmap(CPostProcessing::GetResultBuffer(), uint32_t(size.width()),
                                     uint32_t(size.height()), w, h, on.luminance, on.red, on.green, on.blue,
                                     on.cumulative);
    };
    if (!exposure && (!fromResult || !CPostProcessing::GetResultBuffer()))
        return;
    // Without the dock's picture label there is only the icon to draw.
    if (!intoDock || HistogramSize().isValid()) {
        const QPixmap picture = draw(width, height);
        if (!picture.isNull() && !intoDock)
            ViewSetPixmap(picture);
        else if (!picture.isNull() && m_pHistogramDock)
            m_pHistogramDock->setHistogramPixmap(picture);
    }
    const QPixmap icon = draw(kIconWidth, kIconHeight);
    if (!icon.isNull() && showHistogramAct)
        showHistogramAct->setIcon(QIcon(icon));
}

void HDRMainWindow::updateExposureDisplay(bool useShownExposure, bool showPicture, bool dockFlag)
{
    const double stamp = MP_GetTimeStamp();
    const QSize histogram = HistogramSize();
    if (m_pExposureSeries && !m_pExposureSeries->m_Exposures.isEmpty()) {
        if (useShownExposure && m_pShownExposure) {
            if (showPicture && m_bShownExposureColour) {
                ViewSetPixmap(m_pShownExposure->GetPixmap(-1, -1));
            } else if (showPicture) {
                ViewSetPixmap(m_pShownExposure->GetWeightMapPixmap(-1, -1));
                DrawHistogram(m_pShownExposure, false, histogram.width(), histogram.height(), true);
            }
        } else {
            if (showPicture) {
                ViewSetPixmap(m_pExposureSeries->GetPixmap(-1, -1));
                DrawHistogram(m_pExposureSeries, false, histogram.width(), histogram.height(), true);
            }
            m_pShownExposure = nullptr;
            if (m_pExposureSeriesDock)
                m_pExposureSeriesDock->resetLabelHighlights();
        }
        if (m_pExposureSeriesDock)
            m_pExposureSeriesDock->RefreshFromSeries(m_pExposureSeries, dockFlag);
        for (QAction *action : ResultActions())
            SetCommandEnabled(action, true);
    } else {
        ViewClearImage();
        if (m_pExposureSeriesDock) {
            m_pExposureSeriesDock->RefreshFromSeries(nullptr, dockFlag);
            m_pExposureSeriesDock->resetLabelHighlights();
        }
        for (QAction *action : ResultActions())
            SetCommandEnabled(action, false);
        if (showHistogramAct)
            showHistogramAct->setIcon(QIcon::fromTheme(QStringLiteral("histogramm"), QIcon()));
    }
    std::printf("updateExposureDisplay(): %.0f ms\n", MP_GetElapsedMs(stamp));
    std::fflush(stdout);
}

void HDRMainWindow::showResultImage()
{
    if (m_pExposureSeries) {
        const QSize histogram = HistogramSize();
        ViewSetPixmap(m_pExposureSeries->GetPixmap(-1, -1));
        if (m_pExifDock)
            m_pExifDock->setExposure(m_pExposureSeries->m_pMaster);
        DrawHistogram(m_pExposureSeries, false, histogram.width(), histogram.height(), true);
        m_pShownExposure = nullptr;
    }
    if (m_pExposureSeriesDock)
        m_pExposureSeriesDock->resetLabelHighlights();
}

void HDRMainWindow::displayExposureColour(CExposure *exposure)
{
    if (exposure) {
        if (m_bShownExposureColour && exposure == m_pShownExposure) {
            // The same label clicked again returns to the series.
            showResultImage();
        } else {
            const QSize histogram = HistogramSize();
            ViewSetPixmap(exposure->GetPixmap(-1, -1));
            DrawHistogram(exposure, false, histogram.width(), histogram.height(), true);
            m_pShownExposure = exposure;
            m_bShownExposureColour = true;
            if (m_pExifDock)
                m_pExifDock->setExposure(exposure);
        }
    }
    SetViewMode(1);
}

void HDRMainWindow::displayExposureWeightmap(CExposure *exposure)
{
    if (exposure) {
        if (m_bShownExposureColour || exposure != m_pShownExposure) {
            const QSize histogram = HistogramSize();
            ViewSetPixmap(exposure->GetWeightMapPixmap(-1, -1));
            DrawHistogram(exposure, false, histogram.width(), histogram.height(), true);
            m_pShownExposure = exposure;
            m_bShownExposureColour = false;
            if (m_pExifDock)
                m_pExifDock->setExposure(exposure);
        } else {
            showResultImage();
        }
    }
    SetViewMode(1);
}

void HDRMainWindow::weightSliderUpdated()
{
    showResultImage();
}

void HDRMainWindow::updateHistogram()
{
    if (!m_pExposureSeries)
        return;
    const QSize histogram = HistogramSize();
    if (IsExposureStage()) {
        IExposure *shown = m_pShownExposure ? static_cast<IExposure *>(m_pShownExposure) : m_pExposureSeries;
        DrawHistogram(shown, false, histogram.width(), histogram.height(), true);
    } else if (m_pCurrentPostProcessing) {
        DrawHistogram(nullptr, true, histogram.width(), histogram.height(), true);
    } else {
        return;
    }
    // The enlarged histogram in the view follows as well.
    if (ViewShowsHistogram())
        showHistogram();
}

void HDRMainWindow::SetExposureSeries(CExposureSeries *series)
{
    if (series == m_pExposureSeries)
        return;
    m_bFitToScreenPending = true;
    TakeExposureSeries(series, true);
    // A series handed over starts in the exposure stage, as a loaded picture does.
    if (series && !series->m_Exposures.isEmpty())
        SetViewMode(1);
}

void HDRMainWindow::TakeExposureSeries(CExposureSeries *series, bool calculate)
{
    // The textures and the first calculation let the event loop run: what arrives from
    // outside meanwhile waits, and what follows them reads the document anew.
    const CDocumentWorkScope taking;
    m_pShownExposure = nullptr;
    m_pCurrentPostProcessing = nullptr;
    if (series != m_pExposureSeries) {
        delete m_pExposureSeries;
        // A stamp would never match the new pictures; the memory is better free.
        CPostProcessing::ReleaseKeptResults();
    }
    m_pExposureSeries = series;
    // The deleted series left none current.
    g_pCurrentExposureSeries = series;
    // The preset pictures show the image of the old document.
    if (m_pPresetsDockWidget)
        m_pPresetsDockWidget->invalidatePreviews();
    // The compare dock waits until the new document is ready; without one it starts afresh.
    const bool compareLocked = m_pCompareDock && series;
    if (compareLocked)
        m_pCompareDock->SetUpdateLocked(true, false);
    else if (m_pCompareDock)
        m_pCompareDock->Reset();
    const auto hasExposures = [this] { return m_pExposureSeries && !m_pExposureSeries->m_Exposures.isEmpty(); };
    // The first document needs the textures before its first post-processing.
    if (hasExposures() && !m_bTexturesLoaded)
        LoadAllTextures();
    if (calculate && hasExposures()) {
        HDRProgressThread progress(1, GetProgressDelay());
        CalcSeriesHDRImage(true, false);
    }
    series = m_pExposureSeries;
    if (compareLocked)
        m_pCompareDock->SetUpdateLocked(false, false);
    updateExposureDisplay(false, true, false);
    if (m_pExposureSeriesDock && series && !series->m_Exposures.isEmpty())
        m_pExposureSeriesDock->ScrollToTop();
    if (m_pExifDock)
        m_pExifDock->setExposure(series ? series->m_pMaster : nullptr);
    // With work to do the tool bar offers the work commands and the start page gives
    // way; without, the start page and the start commands come back.
    const bool work = series && !series->m_Exposures.isEmpty();
    FillToolBar(work);
    SetCommandEnabled(showInfoAct, work);
    if (!work && showInfoAct)
        showInfoAct->setChecked(false);
    if (m_pInfoDockWidget)
        m_pInfoDockWidget->setVisible(IsInfoActionEnabled() && showInfoAct->isChecked());
    if (m_pInfoDockWidgetStart) {
        if (!work)
            ShowStartPage();
        m_pInfoDockWidgetStart->setVisible(!work);
    }
    // A document can be saved as a project.
    SetCommandEnabled(saveProjectAsAct, series != nullptr);
    UpdateWindowTitle();
}
