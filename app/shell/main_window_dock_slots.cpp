// The small slots that open the tool windows, show and hide the docks and keep each
// dock's action in step with it, and the hidden-interface mode, in which the image alone
// fills the screen.

#include "shell/main_window.h"

#include "projects/timeline_dock.h"

#include "hdr/exposure_dock.h"
#include "hdr/operator_dock.h"
#include "postprocessing/preset_combine_window.h"

#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"
#include "raw/cameras/rawformat_window.h"
#include "views/compare_dock.h"
#include "views/image_preview.h"
#include "views/info_docks.h"
#include "views/panorama_view.h"
#include "views/sequence_player.h"

#include "core/engine_state.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/desktop_queries.h"
#include "foundation/dock_widgets.h"
#include "foundation/program_state.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QSignalBlocker>
#include <QToolBar>
#include <QUrl>

#include <cstdio>
#include <memory>

void HDRMainWindow::rawformat()
{
    if (m_pRawformatWindow)
        m_pRawformatWindow->exec();
}

void HDRMainWindow::RunWithPreviewsPaused(const std::function<void()> &run)
{
    // The presets dock's previews would draw behind the window, on the same engine; a
    // calculation the window starts ends its own pause, not this one.
    const bool restart = postProcessingAct && postProcessingAct->isChecked() && m_pPresetsDockWidget;
    PausePresetPreviews();
    const std::unique_ptr<HDRMainWindow, void (*)(HDRMainWindow *)> resume(
        this, [](HDRMainWindow *window) { window->ResumePresetPreviews(); });
    if (restart)
        m_pPresetsDockWidget->restartPreviews(true); // made when the pause ends
    run();
}

void HDRMainWindow::sequencePlayer()
{
    if (!m_pSequencePlayer)
        return;
    addStatistic(QStringLiteral("m_iSequencePlayerOpened"), 1);
    RunWithPreviewsPaused([this] { m_pSequencePlayer->Show(); });
}

void HDRMainWindow::panoramaView()
{
    if (!m_pPanoramaView)
        return;
    addStatistic(QStringLiteral("m_iPanoramaViewerOpened"), 1);
    RunWithPreviewsPaused([this] { m_pPanoramaView->exec(); });
}

HDRPresetCombineWindow *HDRMainWindow::PresetCombineWindow()
{
    // Built when the user first combines presets: its three preset boxes cost every window
    // that never combines anything a noticeable part of its start.
    if (!m_pPresetCombineWindow && m_bBuildOnDemand && m_pPresetsDockWidget) {
        m_pPresetCombineWindow = new HDRPresetCombineWindow(this, m_pPresetsDockWidget);
        m_pPresetCombineWindow->setObjectName(QStringLiteral("preset_combine_window"));
    }
    return m_pPresetCombineWindow;
}

void HDRMainWindow::presetCombineClicked()
{
    HDRPresetCombineWindow *window = PresetCombineWindow();
    if (!window)
        return;
    PausePresetPreviews();
    window->exec();
    ResumePresetPreviews();
}

void HDRMainWindow::help()
{
    addStatistic(QStringLiteral("m_iHelpOpened"), 1);
    const QString path = (QDir::currentPath() + QStringLiteral("/help/velquinhelp%1_") +
                          CProgramState::Instance()->GetLocale() + QStringLiteral(".pdf"))
                             .arg(2);
    if (MP_UI_GetLogOutput()) {
        std::printf("Öffne: %s\n", path.toLatin1().constData());
        std::fflush(stdout);
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void HDRMainWindow::OnCompareWindowAct()
{
    if (!m_pCompareDock || !compareWindowAct)
        return;
    m_pCompareDock->setVisible(compareWindowAct->isChecked());
    if (m_pCompareDock->isVisible())
        addStatistic(QStringLiteral("m_iCompareWindowViewed"), 1);
}

void HDRMainWindow::OnCompareWindowClosed()
{
    if (compareWindowAct)
        compareWindowAct->setChecked(false);
}

void HDRMainWindow::OnTimelineWindowAct()
{
    if (m_pTimelineDock && timelineWindowAct)
        m_pTimelineDock->setVisible(timelineWindowAct->isChecked());
}

void HDRMainWindow::OnTimelineWindowClosed()
{
    if (timelineWindowAct)
        timelineWindowAct->setChecked(false);
}

void HDRMainWindow::SyncTimelineAction()
{
    if (!m_pTimelineDock || !timelineWindowAct)
        return;
    // Shown while there are entries, hidden when there are none, whatever the action's state.
    const bool entries = m_pTimelineDock->getEntryCount() > 0;
    if (entries != timelineWindowAct->isChecked())
        timelineWindowAct->setChecked(entries);
    // The hidden interface shows it again when it ends.
    if (showFullscreenAct && showFullscreenAct->isChecked())
        m_bVisibleBeforeFullscreen.back() = entries;
    else
        m_pTimelineDock->setVisible(entries);
}

void HDRMainWindow::GetTimelinePreviewSize(int *width, int *height)
{
    const QRect screen = Helper::GetScreenGeometry();
    *width = screen.width() / 3;
    *height = *width * 3 / 4;
}

void HDRMainWindow::showExifClicked()
{
    if (!showExifAct || !m_pExifDock)
        return;
    if (showExifAct->isChecked())
        addStatistic(QStringLiteral("m_iExifViewed"), 1);
    m_pExifDock->setVisible(showExifAct->isChecked());
}

void HDRMainWindow::exifDockClosed()
{
    if (showExifAct)
        showExifAct->setChecked(false);
}

void HDRMainWindow::showHistogramClicked()
{
    if (!m_pHistogramDock || !showHistogramAct || !showHistogramMenuAct)
        return;
    // The tool bar's and the menu's action are twins: the one triggered sets the other.
    QAction *from = nullptr;
    QAction *twin = nullptr;
    if (sender() == showHistogramAct) {
        from = showHistogramAct;
        twin = showHistogramMenuAct;
    } else if (sender() == showHistogramMenuAct) {
        from = showHistogramMenuAct;
        twin = showHistogramAct;
    }
    if (from) {
        twin->setChecked(from->isChecked());
        m_pHistogramDock->setVisible(from->isChecked());
    }
    if (m_pHistogramDock->isVisible()) {
        addStatistic(QStringLiteral("m_iHistogramViewed"), 1);
        // The dock shows what the window shows.
        updateHistogram();
    }
}

void HDRMainWindow::histogramDockClosed()
{
    for (QAction *action : {showHistogramAct, showHistogramMenuAct})
        if (action)
            action->setChecked(false);
}

void HDRMainWindow::showFullscreenClicked()
{
    if (!showFullscreenAct)
        return;
    // The ten widgets the mode hides, in the order their visibility is kept.
    QWidget *const widgets[] = {
        m_pExposureSeriesDock, m_pHDROperatorDock, m_pPresetsDockWidget, m_pPostProcessingDockWidget,
        m_pHistogramDock,      m_pExifDock,        m_pInfoDockWidget,    m_pToolBar,
        m_pCompareDock,        m_pTimelineDock};
    static_assert(std::size(widgets) == std::tuple_size_v<decltype(m_bVisibleBeforeFullscreen)>);
    QAction *const actions[] = {postProcessingAct, showInfoAct,          showExifAct,
                                showHistogramAct,  showHistogramMenuAct, restoreDefaultWindowStateAct};
    static_assert(std::size(actions) == std::tuple_size_v<decltype(m_bEnabledBeforeFullscreen)>);

    // The mode hides and shows the work docks of the stage as they are: their coming back
    // is no choice of a view mode.
    const QSignalBlocker exposureBlocker(m_pExposureSeriesDock);
    const QSignalBlocker operatorBlocker(m_pHDROperatorDock);
    const QSignalBlocker presetsBlocker(m_pPresetsDockWidget);
    const QSignalBlocker postBlocker(m_pPostProcessingDockWidget);
    if (showFullscreenAct->isChecked()) {
        m_rectNormalGeometry = geometry();
        m_bNormalGeometryMaximized = isMaximized();
        // Kept first: the stage asked while the picture is fitted is the one kept here.
        for (size_t n = 0; n < std::size(widgets); ++n)
            m_bVisibleBeforeFullscreen[n] = widgets[n] && widgets[n]->isVisibleTo(this);
        showFullScreen();
        if (m_pImagePreview && !m_pImagePreview->fitButton()->isChecked())
            m_pImagePreview->fitButton()->click();
        for (QWidget *widget : widgets)
            if (widget)
                widget->hide();
        for (size_t n = 0; n < std::size(actions); ++n) {
            m_bEnabledBeforeFullscreen[n] = actions[n] && actions[n]->isEnabled();
            if (actions[n])
                actions[n]->setEnabled(false);
        }
        return;
    }

    setGeometry(m_rectNormalGeometry);
    if (m_bNormalGeometryMaximized)
        showMaximized();
    else
        showNormal();
    if (m_pImagePreview)
        m_pImagePreview->actualSizeButton()->click();
    for (size_t n = 0; n < std::size(widgets); ++n)
        if (widgets[n])
            widgets[n]->setVisible(m_bVisibleBeforeFullscreen[n]);
    // Each action gets back the state it had: one that had no target, or nothing to do,
    // before the mode has none after it either.
    for (size_t n = 0; n < std::size(actions); ++n)
        if (actions[n])
            actions[n]->setEnabled(m_bEnabledBeforeFullscreen[n]);
}
