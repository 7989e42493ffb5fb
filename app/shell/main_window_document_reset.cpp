// Emptying the document: before another document is loaded and on "Startseite" the
// window goes back to the state of a fresh start, step by step with timing lines; unsaved
// work is offered for saving first. Closing the window asks the same question and
// reports how long the program ran.

#include "shell/main_window.h"

#include "shell/about_window.h"

#include "hdr/exposure_dock.h"
#include "hdr/operator_dock.h"
#include "projects/history_view.h"
#include "projects/timeline_dock.h"
#include "selectivepainter/selective_painter.h"
#include "tools/crop_window.h"
#include "tools/geometry_painter.h"
#include "tools/stencil_painter.h"
#include "views/info_docks.h"
#include "views/panorama_view.h"
#include "views/sequence_player.h"
#include "views/variant_browser.h"

#include "model/exposure_series.h"
#include "options/options_model.h"
#include "postprocessing/gradient_window.h"
#include "postprocessing/grain_default_window.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preset_combine_window.h"
#include "postprocessing/presets_dock.h"
#include "raw/raw_module.h"
#include "views/compare_dock.h"
#include "views/compare_window.h"
#include "views/image_preview.h"

#include "core/curve_tables.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "foundation/desktop_queries.h"
#include "foundation/dock_widgets.h"
#include "foundation/document_work.h"
#include "foundation/options_access.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "pipeline/post_processing.h"

#include <QAction>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <utility>

namespace
{

bool LogOn()
{
    return MP_UI_GetLogOutput() != 0;
}

// Runs a step and prints its duration under its name while the log output is on.
void Step(const char *name, const std::function<void()> &step)
{
    const double stamp = MP_GetTimeStamp();
    step();
    if (LogOn())
        std::printf(" %11.4f ms - %s \r\n", MP_GetElapsedMs(stamp), name);
}

const char *DurationEvent(uint32_t seconds)
{
    if (seconds < 60)
        return "0030_Duration001Min";
    if (seconds < 120)
        return "0031_Duration002Min";
    if (seconds < 300)
        return "0032_Duration005Min";
    if (seconds < 600)
        return "0033_Duration010Min";
    if (seconds < 1800)
        return "0034_Duration030Min";
    if (seconds < 3600)
        return "0035_Duration060Min";
    return "0036_DurationMoreMin";
}

} // namespace

int HDRMainWindow::AskSaveProject()
{
    const bool questionsOn = !g_OptionSwitches || g_OptionSwitches->AlwaysShowSecurityQueries();
    if (m_bExampleProject || !questionsOn)
        return 0;
    QMessageBox box;
    QPushButton *yes = box.addButton(tr("Ja"), QMessageBox::ActionRole);
    box.addButton(tr("Nein"), QMessageBox::ActionRole);
    QPushButton *cancel = box.addButton(tr("Abbrechen"), QMessageBox::ActionRole);
    SetRedButtonStyle(cancel);
    box.setIcon(QMessageBox::Question);
    box.setText(tr("Warnung"));
    box.setInformativeText(tr("Projekt nicht gespeichert. Speichern?"));
    QString style = QStringLiteral(
        "QLabel { color: #STYLE_TEXTCOLOR; } QMessageBox { background-color: #STYLE_BACKGROUND; } QPushButton { "
        "min-width:85px; min-height: 20px;  background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 "
        "#STYLE_BACKGROUND+3, stop: 1 #STYLE_BACKGROUND+2); border: 1px solid qlineargradient(x1: 0, y1: 0, x2: 0, "
        "y2: 1, stop: 0 #STYLE_BORDERCOLOR+1, stop: 1 #STYLE_BORDERCOLOR+3); border-radius: STYLE_BORDERRADIUS-1; "
        "color: #STYLE_TEXTCOLOR+1; } QPushButton:hover { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: "
        "1, stop: 0 #STYLE_MAINCOLOR-2, stop: 1 #STYLE_MAINCOLOR-2); border-radius: STYLE_BORDERRADIUS-1; border: "
        "1px solid #STYLE_MAINCOLOR+3; }");
    if (MP_UI_GetScreenWidth() >= 3840)
        style.replace(QStringLiteral("min-width:85px; min-height: 20px"),
                      QStringLiteral("min-width:115px; min-height: 30px"));
    box.setStyleSheet(ReplaceStyleTags(style, 2147483647));
    box.exec();
    // The box has no escape button: it ends through one of the three, or unanswered at the
    // end of the session, when the work is kept for the recovery project.
    if (box.clickedButton() == cancel || m_bTerminationRequested)
        return -1;
    if (box.clickedButton() != yes)
        return 0;
    saveProject();
    // The writer clears the mark only when the project was written: a cancelled dialog
    // or a full disk saved nothing, and the work must not be thrown away after it.
    return HasUnsavedChanges() ? -1 : 1;
}

bool HDRMainWindow::MayDiscardWork()
{
    const bool ask = MP_UI_GetAskSaveProject() && HasUnsavedChanges();
    return !ask || AskSaveProject() != -1;
}

bool HDRMainWindow::resetProject()
{
    return ResetDocument(true);
}

bool HDRMainWindow::ResetDocument(bool askSave)
{
    // The save question and the closing tool windows let the event loop run.
    const CDocumentWorkScope resetting;
    if (LogOn()) {
        std::printf("--------------------------------------------------\n");
        std::printf("----------------- newProject() -------------------\n");
        std::printf("--------------------------------------------------\n");
    }
    // Every window that shows or edits the document goes, also when the user keeps it:
    // a window left open would work on the next document with this one's state.
    Step("CloseControlled()", [this] { CloseDocumentWindows(); });
    if (!m_pExposureSeries)
        return true;

    Step("endPaintMode()", [this] {
        m_bVideoLoaded = false;
        m_sVideoFilePath.clear();
        MP_UI_SetVideoFrame(0);
        if (g_OptionSwitches)
            g_OptionSwitches->ApplyLuminanceWeights();
        MP_UI_SetEditMode(0);
    });
    if (askSave && !MayDiscardWork())
        return false;
    if (postProcessingAct && postProcessingAct->isChecked() && m_pPresetsDockWidget)
        m_pPresetsDockWidget->stopPreviews();

    m_bExampleProject = false;
    m_sSourcePath.clear();
    m_sExportImage.clear();
    SetPluginType(QString());
    m_sImportPath.clear();
    m_sExportPath.clear();
    SetImportApplication(QStringLiteral("none"), QString());
    // Grain and virtual detail are settings of one picture: with the options' resets on
    // (the default), the next picture starts without the last one's.
    Step("Reset Areas", [this] {
        if (!m_pPostProcessingDockWidget)
            return;
        const OptionValues *options = m_pOptionsModel ? &m_pOptionsModel->Values() : nullptr;
        if (options && options->resetGrainEngine) {
            m_pPostProcessingDockWidget->resetGrainQuality();
            m_pPostProcessingDockWidget->resetGrainSpace();
            m_pPostProcessingDockWidget->resetGrainAnalog();
            m_pPostProcessingDockWidget->resetGrainFraktal();
        }
        m_pPostProcessingDockWidget->updateGrainControls();
        if (options && options->resetVirtualDetail)
            m_pPostProcessingDockWidget->resetVirtualDetail();
    });
    m_bFitToScreenPending = true;
    if (m_pPresetsDockWidget)
        m_pPresetsDockWidget->resetSearchControls();
    m_bGreyPreview = true;
    Step("ClearAllSelectedExposureDockStates()", [this] {
        if (m_pExposureSeriesDock)
            m_pExposureSeriesDock->ClearAllSelectedExposureDockStates(m_pExposureSeries);
    });

    Step("SAFE_DELETE(m_pExposureSeries)", [this] {
        m_pShownExposure = nullptr;
        m_pCurrentPostProcessing = nullptr;
        if (m_pPostProcessingDockWidget)
            m_pPostProcessingDockWidget->setCurrentPostProcessing(nullptr);
        // A series being loaded to replace this one is current and stays so.
        delete std::exchange(m_pExposureSeries, nullptr);
    });
    Step("editExposureLatitude()", [this] { updateExposureDisplay(false, false, false); });
    Step("hideAllSubWindows()", [this] {
        HideWorkArea();
        if (m_pGradientWindow)
            m_pGradientWindow->close();
        if (m_pGrainDefaultWindow)
            m_pGrainDefaultWindow->close();
    });
    Step("MP_ClearBuffer()", [] {
        MP_ClearBuffer();
        // The kept results are of the document that is gone.
        CPostProcessing::ReleaseKeptResults();
    });
    Step("MP_ClearAutoAdaptBuffer()", [] { MP_ClearAutoAdaptBuffer(); });
    Step("MP_free_TMcalcColmap()", [] { MP_free_TMcalcColmap(); });
    Step("g_Options.init()", [this] {
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        if (m_pImagePreview)
            m_pImagePreview->resetControls();
    });
    SetCommandEnabled(frameColorAct, false);
    Step("ResetAllPresets()", [this] {
        if (m_pPresetsDockWidget)
            m_pPresetsDockWidget->reloadAllPresets();
    });
    Step("ClearAllPreviews()", [this] {
        if (m_pPresetsDockWidget)
            m_pPresetsDockWidget->clearPreviews();
    });
    Step("ResetRadar, POI, SelectivePainter", [this] {
        if (m_pPostProcessingDockWidget) {
            m_pPostProcessingDockWidget->ResetFilterCategories();
            m_pPostProcessingDockWidget->ResetRadarState();
            m_pPostProcessingDockWidget->ResetRadarPicture();
            m_pPostProcessingDockWidget->ResetSelectivePainterButtons();
            // Focus peaking is a look at one picture, not a setting of it: whatever the
            // options say, the next picture starts without the marks, which would
            // otherwise be in every result saved, sent or shown in a gallery.
            m_pPostProcessingDockWidget->resetFocusPeaking();
        }
    });
    Step("m_pHDROperatorDock->ResetPreset()", [this] {
        if (m_pHDROperatorDock)
            m_pHDROperatorDock->ResetPreset();
    });
    Step("Reset DepthMap", [this] {
        if (m_pHDROperatorDock)
            m_pHDROperatorDock->ResetDepthMap();
    });
    if (m_pExposureSeriesDock)
        m_pExposureSeriesDock->ResetPresetToIndex(1);
    Step("Reset SubWindows", [this] {
        if (m_pExifDock)
            m_pExifDock->resetSections();
        if (m_pPanoramaView)
            m_pPanoramaView->resetClicked();
        if (m_pCropWindow)
            m_pCropWindow->Reset(true, false);
        if (m_pCompareDock)
            m_pCompareDock->Reset();
        if (m_pStencilPainter)
            m_pStencilPainter->Reset();
        if (m_pSequencePlayer)
            m_pSequencePlayer->ResetState();
        if (m_pSelectivePainter)
            m_pSelectivePainter->Clear();
        if (m_pRawModule)
            m_pRawModule->Clear();
        if (m_pSRCompareWindow)
            m_pSRCompareWindow->ResetSettings();
    });

    SetCommandEnabled(saveProjectAsAct, false);
    m_sProjectPath.clear();
    SetWorkChanged(false);
    // Loading an undo point keeps the timeline's entries.
    if (m_pTimelineDock && !m_bLoadingUndoPoint)
        m_pTimelineDock->Clear();
    SyncTimelineAction();
    SetUndoLevel(-1);
    m_iChangeCount = 0;
    for (QAction *action : {setUndoAct, getUndoAct, timelineWindowAct})
        SetCommandEnabled(action, false);
    Step("updateDockWidgets(eNONE)", [this] { SetViewMode(0); });

    m_pInfoDockWidget->SetFixedDockSize(false);
    m_pInfoDockWidget->hide();
    m_pInfoDockWidget->SetInfoText(m_sStartPageHtml);
    SetCommandEnabled(showInfoAct, false);
    m_pInfoDockWidgetStart->SetInfoText(m_sStartPageHtml);
    m_pInfoDockWidgetStart->show();
    // The tool bar offers what the start page offers: loading and opening.
    FillToolBar(false);
    UpdateWindowTitle();
    if (LogOn())
        std::printf("--------------------------------------------------\n");
    std::fflush(stdout);
    return true;
}

void HDRMainWindow::CloseDocumentWindows()
{
    for (QDialog *window : std::initializer_list<QDialog *>{m_pPanoramaView, m_pAboutWindow, m_pGrainDefaultWindow,
                                                            m_pGradientWindow, m_pHistoryView})
        if (window && window->isVisible())
            window->reject();
    if (m_pPresetCombineWindow)
        m_pPresetCombineWindow->close();
    if (m_pAlgorithmBrowser && m_pAlgorithmBrowser->isVisible())
        m_pAlgorithmBrowser->closeForReset();
    for (GUI::CDialog *window :
         std::initializer_list<GUI::CDialog *>{m_pRawModule, m_pSequencePlayer, m_pSRCompareWindow})
        if (window)
            window->CloseControlled();
    // The crop window, the geometry painter and the painters' own windows run modally:
    // closed or rejected, their callers take nothing from them.
    if (m_pCropWindow)
        m_pCropWindow->CloseWindows();
    if (m_pGeometryPainter)
        m_pGeometryPainter->CloseControlled();
    for (const char *painter : {"stencil_painter", "selective_painter_window"})
        for (QDialog *window : findChildren<QDialog *>(QLatin1String(painter), Qt::FindDirectChildrenOnly))
            if (window->isVisible())
                window->reject();
    CloseInfoWindows();
    if (showFullscreenAct && showFullscreenAct->isChecked())
        showFullscreenAct->trigger();
}

bool HDRMainWindow::newProject()
{
    if (m_pCompareDock)
        m_pCompareDock->SetUpdateLocked(true, false);
    const bool reset = resetProject();
    if (m_pCompareDock)
        m_pCompareDock->SetUpdateLocked(false, false);
    return reset;
}

bool HDRMainWindow::newProjectFromAction()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(1);
        return false;
    }
    return newProject();
}

void HDRMainWindow::closeEvent(QCloseEvent *event)
{
    // Work that runs the event loop (a calculation, a load, a slider playback, a question)
    // still reads the document: the window closes once that work has ended.
    if (IsDocumentBusy()) {
        event->ignore();
        if (!m_bTerminationRequested) {
            m_bCloseRequested = true;
            WatchOutsideRequests();
        }
        return;
    }
    m_uCloseTime = Helper::GetUtcTimeStamp();
    const uint32_t duration = m_uCloseTime > m_uStartTime ? m_uCloseTime - m_uStartTime : 0;
    std::printf("Starting Time: %u\nClosing  Time: %u\nDifference   : %u sec\n", m_uStartTime, m_uCloseTime, duration);
    std::fflush(stdout);
    ReportUsageEvent(QString::fromLatin1(DurationEvent(duration)));
    if (postProcessingAct && postProcessingAct->isChecked() && m_pPresetsDockWidget)
        m_pPresetsDockWidget->stopPreviews();
    if (showFullscreenAct && showFullscreenAct->isChecked())
        showFullscreenAct->trigger();

    if (!IsFilterPluginMode() && !MayDiscardWork()) {
        event->ignore();
        return;
    }
    // The calculations that run beside the window end before it goes: the preset pictures
    // and the RAW module's preview, which still use the engine.
    if (m_pPresetsDockWidget)
        m_pPresetsDockWidget->stopPreviews();
    if (m_pRawModule)
        m_pRawModule->EndCalculation();
    HDRProgressThread::FinishCurrent();
    SaveWindowState(true);
    if (m_pPostProcessingDockWidget)
        m_pPostProcessingDockWidget->SaveCollapsibleStates();
    clearUndo();
    // The work is saved or discarded now (at the end of a session: in a recovery project of
    // its own).
    DropSessionRecoveryProject();
    event->accept();
}
