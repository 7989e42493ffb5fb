// The docks, tool windows and the central image view, created hidden with the window as
// their parent, each step timed in the start-up log.

#include "shell/main_window.h"

#include "foundation/timed_steps.h"

#include "addons/texture_selector.h"
#include "raw/development/raw_development_window.h"
#include "shell/about_window.h"

#include "batch/batch_window.h"
#include "foundation/dock_widgets.h"
#include "foundation/project_participants.h"
#include "foundation/statistic_window.h"
#include "hdr/exposure_dock.h"
#include "hdr/operator_dock.h"
#include "model/exposure.h"
#include "postprocessing/gradient_window.h"
#include "postprocessing/grain_default_window.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preset_combine_window.h"
#include "postprocessing/presets_dock.h"
#include "raw/cameras/rawformat_window.h"
#include "raw/raw_module.h"
#include "selectivepainter/selective_painter.h"
#include "tools/crop_window.h"
#include "tools/geometry_painter.h"
#include "tools/stencil_painter.h"
#include "views/compare_dock.h"
#include "views/compare_window.h"
#include "views/image_preview.h"
#include "views/info_docks.h"
#include "views/panorama_view.h"
#include "views/sequence_player.h"
#include "views/variant_browser.h"

#include "core/engine_state.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolBar>

// The window is the parent of every dock made here, so Qt deletes them with it and nothing else
// may. This has to run before CreateToolWindows(), which hands the operator and presets docks to
// the batch window, and before anyone asks for a dock through OperatorDockStyle(), dock() and the
// like, which return the bare members.
void HDRMainWindow::CreateWorkDocks()
{
    // The exposure and HDR operator docks, the EXIF and histogram docks, then the
    // post-processing and presets docks, in this order, each hidden after creation;
    // the four work docks report their visibility for the view mode.
    RunTimedStep("createExposureDock", [this] {
        m_pExposureSeriesDock = new HDRExposureDockWidget(tr("Belichtungsreihe"), this);
        // QMainWindow::saveState() and restoreState() know a dock only by its object name. The
        // name must therefore be unique in the window, and changing it makes a layout stored
        // earlier lose this dock's place.
        m_pExposureSeriesDock->setObjectName(QStringLiteral("m_pExposureSeriesDock"));
        // Docks in one area line up in the order they are added: exposure, operator and presets on
        // the left, EXIF, histogram and compare on the right. Moving a step therefore also moves
        // its dock in the default layout.
        addDockWidget(Qt::LeftDockWidgetArea, m_pExposureSeriesDock);
        m_pExposureSeriesDock->hide();
        // The control box's requests; the window's slots run before the box clears the
        // highlights of its thumbnails.
        connect(m_pExposureSeriesDock, &HDRExposureDockWidget::activateExposure, this,
                &HDRMainWindow::activateExposure);
        connect(m_pExposureSeriesDock, &HDRExposureDockWidget::syntheticExposure, this,
                &HDRMainWindow::syntheticExposure);
        connect(m_pExposureSeriesDock, &HDRExposureDockWidget::deleteExposure, this, &HDRMainWindow::deleteExposure);
        connect(m_pExposureSeriesDock, &HDRExposureDockWidget::displayExposureColour, this,
                &HDRMainWindow::displayExposureColour);
        connect(m_pExposureSeriesDock, &HDRExposureDockWidget::displayExposureWeightmap, this,
                &HDRMainWindow::displayExposureWeightmap);
        connect(m_pExposureSeriesDock, &HDRExposureDockWidget::globalWeightChanged, this,
                &HDRMainWindow::globalWeightChanged);
        connect(m_pExposureSeriesDock, &HDRExposureDockWidget::synExposureValueChanged, this,
                &HDRMainWindow::synExposureValueChanged);
        // Connected after hide(), so nothing emitted while the dock is being set up reaches
        // dockVisibilityChanged(). showFullscreenClicked() blocks the signals of the four docks
        // wired to this slot for a similar reason: its hiding and showing must not be taken for a
        // change of view mode.
        connect(m_pExposureSeriesDock, &QDockWidget::visibilityChanged, this, &HDRMainWindow::dockVisibilityChanged);
    });
    RunTimedStep("createHDROperatorDock", [this] {
        m_pHDROperatorDock = new HDROperatorDockWidget(tr("HDR Algorithmen"), this);
        m_pHDROperatorDock->setObjectName(QStringLiteral("m_pHDROperatorDock"));
        addDockWidget(Qt::LeftDockWidgetArea, m_pHDROperatorDock);
        m_pHDROperatorDock->hide();
        connect(m_pHDROperatorDock, &HDROperatorDockWidget::operatorUpdated, this, &HDRMainWindow::operatorUpdated);
        connect(m_pHDROperatorDock, &HDROperatorDockWidget::operatorUpdatedForced, this,
                &HDRMainWindow::operatorUpdatedForced);
        connect(m_pHDROperatorDock, &QDockWidget::visibilityChanged, this, &HDRMainWindow::dockVisibilityChanged);
    });
    // The compare dock is built in this step as well, so its time is part of the figure logged
    // under this name.
    RunTimedStep("createExifAndHistogramDocks", [this] {
        m_pExifDock = new HDRExifDockwidget(tr("Exif-Informationen"), this);
        m_pExifDock->setObjectName(QStringLiteral("m_pExifDock"));
        addDockWidget(Qt::RightDockWidgetArea, m_pExifDock);
        m_pExifDock->hide();
        // This is the way from dock to action: exifDockClosed() unticks showExifAct and does not
        // touch the dock. The way from action to dock is showExifClicked().
        connect(m_pExifDock, &HDRExifDockwidget::closeClicked, this, &HDRMainWindow::exifDockClosed);
        m_pHistogramDock = new HDRHistogramDockWidget(tr("HDR-Histogramm"), this);
        m_pHistogramDock->setObjectName(QStringLiteral("m_pHistogramDock"));
        addDockWidget(Qt::RightDockWidgetArea, m_pHistogramDock);
        m_pHistogramDock->hide();
        // showHistogramClicked() calls the same slot directly once the dock is visible, so the
        // slot has to work both on the dock's request and on the window's own.
        connect(m_pHistogramDock, &HDRHistogramDockWidget::updateHistogram, this, &HDRMainWindow::updateHistogram);
        connect(m_pHistogramDock, &HDRHistogramDockWidget::showHistogram, this, &HDRMainWindow::showHistogram);
        // Two actions stand for this dock, one in the tool bar and one in the menu, so
        // histogramDockClosed() unticks both; with only one unticked the twins would disagree.
        connect(m_pHistogramDock, &HDRHistogramDockWidget::closeClicked, this, &HDRMainWindow::histogramDockClosed);
        m_pCompareDock = new CCompareDockWidget(this);
        m_pCompareDock->setObjectName(QStringLiteral("compare_window"));
        addDockWidget(Qt::RightDockWidgetArea, m_pCompareDock);
        m_pCompareDock->hide();
        // The lambda reads the stage and the three images when it is called, not now, so it can be
        // set before any document is loaded. Each getter writes the width and height belonging to
        // the pixels it returns, so the three values of a source must come from the same call.
        m_pCompareDock->SetSourceProvider([this] {
            SCompareSources sources;
            sources.postProcessingStage = IsPostProcessingStageActive();
            sources.master.pixels = GetMasterImage(&sources.master.width, &sources.master.height);
            sources.series.pixels = GetSeriesImage(&sources.series.width, &sources.series.height);
            sources.result.pixels = GetScreenResult(&sources.result.width, &sources.result.height);
            return sources;
        });
        connect(m_pCompareDock, &CCompareDockWidget::SigClosed, this, &HDRMainWindow::OnCompareWindowClosed);
    });
    RunTimedStep("createPostProcessingDock", [this] {
        m_pPostProcessingDockWidget = new HDRPostProcessingDockWidget(tr("Expertenmodus"), this);
        m_pPostProcessingDockWidget->setObjectName(QStringLiteral("m_pPostProcessingDockWidget"));
        m_pPostProcessingDockWidget->hide();
        // The counterpart is SaveCollapsibleStates() in closeEvent(), which runs only when the
        // window really closes, not when the user cancels the save question.
        m_pPostProcessingDockWidget->LoadCollapsibleStates();
    });
    RunTimedStep("createPresetsDock", [this] {
        m_pPresetsDockWidget = new HDRPresetsDockWidget(tr("Voreinstellungen"), this);
        m_pPresetsDockWidget->setObjectName(QStringLiteral("m_pPresetsDockWidget"));
        addDockWidget(Qt::LeftDockWidgetArea, m_pPresetsDockWidget);
        m_pPresetsDockWidget->hide();
    });
    // From here on the members are used directly, so each step must have run to its end when
    // RunTimedStep() returns. The slot builds the combine window on the first click, which is why
    // CreateToolWindows() does not create one.
    connect(m_pPresetsDockWidget, &HDRPresetsDockWidget::combineClicked, this, &HDRMainWindow::presetCombineClicked);
    connect(m_pPresetsDockWidget, &QDockWidget::visibilityChanged, this, &HDRMainWindow::dockVisibilityChanged);
    connect(m_pPostProcessingDockWidget, &QDockWidget::visibilityChanged, this, &HDRMainWindow::dockVisibilityChanged);
    // A click on a box applies its preset; the previews' own restart makes the selected
    // one current.
    connect(m_pPresetsDockWidget,
            qOverload<CPostProcessing *, HDRPresetGroupBox *>(&HDRPresetsDockWidget::updatePostProcessing), this,
            qOverload<CPostProcessing *, HDRPresetGroupBox *>(&HDRMainWindow::updatePostProcessing));
    // Signal and slot are both overloaded, and qOverload picks the pair by its parameter list. A
    // changed parameter in one of them has to be changed here too, or the connection no longer
    // compiles.
    connect(m_pPresetsDockWidget,
            qOverload<CPostProcessing *, HDRPresetGroupBox *, bool>(&HDRPresetsDockWidget::updatePostProcessing), this,
            qOverload<CPostProcessing *, HDRPresetGroupBox *, bool>(&HDRMainWindow::updatePostProcessing));
    // A deleted preset may be the one shown and edited.
    connect(m_pPresetsDockWidget, &HDRPresetsDockWidget::presetRemoved, this, [this](CPostProcessing *preset) {
        // Only addresses are compared and the preset is never read, so this holds even if its
        // contents are already gone. The dock and the window each keep a pointer of their own, and
        // the two may differ, so each is tested and cleared by itself.
        if (m_pPostProcessingDockWidget->currentPostProcessing() == preset)
            m_pPostProcessingDockWidget->setCurrentPostProcessing(nullptr);
        if (m_pCurrentPostProcessing == preset)
            m_pCurrentPostProcessing = nullptr;
    });
    // Needs both docks, so it cannot move into the step that creates the post-processing dock,
    // where the presets dock is still to come.
    m_pPostProcessingDockWidget->SetPresetsDock(m_pPresetsDockWidget);
    // The dock's change recalculates before its slot goes on.
    connect(m_pPostProcessingDockWidget, &HDRPostProcessingDockWidget::updateCurrentPostProcessing, this,
            &HDRMainWindow::updateCurrentPostProcessing, Qt::DirectConnection);
}

// Hands out the dock as a narrow interface, so callers need not know the dock's class. The
// conversion to the base needs the full class definition, which is why this file includes the
// dock's header. The window keeps ownership.
IOperatorDockStyle *HDRMainWindow::OperatorDockStyle()
{
    return m_pHDROperatorDock;
}

IPresetsDockStyle *HDRMainWindow::PresetsDockStyle()
{
    return m_pPresetsDockWidget;
}

// dock() and PostProcessingDockStyle() return the same object through two different interfaces.
// The two pointers may hold different addresses, so they must not be compared as raw addresses.
IPostProcessingDockAccess *HDRMainWindow::dock()
{
    return m_pPostProcessingDockWidget;
}

IPostProcessingDockStyle *HDRMainWindow::PostProcessingDockStyle()
{
    return m_pPostProcessingDockWidget;
}

// Makes two docks of one class: one for information about the open document, one for the start
// page. ResetDocument() hides the first and shows the second without testing either for null, so
// both must exist before a loaded document is reset.
void HDRMainWindow::CreateInfoDocks()
{
    RunTimedStep("createInfoDock", [this] {
        m_pInfoDockWidget = new HDRInfoDockWidget(tr("Informationen"), this);
        m_pInfoDockWidget->setObjectName(QStringLiteral("m_pInfoDockWidget"));
        m_pInfoDockWidget->hide();
        connect(m_pInfoDockWidget, &HDRInfoDockWidget::closeClicked, this, [this] { infoDockClosed(); });
        // The global and the member refer to one dock, which the window owns as its parent.
        g_InfoDock = m_pInfoDockWidget;
    });
    RunTimedStep("createInfoDockStart", [this] {
        // The start screen: the page fills the dock, which has no title bar.
        m_pInfoDockWidgetStart = new HDRInfoDockWidget(QString(), this);
        m_pInfoDockWidgetStart->setObjectName(QStringLiteral("m_pInfoDockWidgetStart"));
        m_pInfoDockWidgetStart->SetFillMode(true);
        // An empty widget takes the place of the title bar Qt would draw. Passing nullptr instead
        // would bring the standard title bar back.
        m_pInfoDockWidgetStart->setTitleBarWidget(new QWidget(m_pInfoDockWidgetStart));
        m_pInfoDockWidgetStart->SetFixedDockSize(false);
        // The one dock shown at creation. If the window itself is not visible yet, show() only
        // marks the dock, and it appears together with the window.
        m_pInfoDockWidgetStart->show();
    });
}

// The object names given here also serve as search keys within the window's children, so they
// should be changed only together with the code that looks them up.
void HDRMainWindow::CreateToolWindows()
{
    RunTimedStep("createRAWDevelopmentWindow", [this] {
        m_pRAWDevelopmentWindow = new HDRRAWDevelopmentWindow(this);
        m_pRAWDevelopmentWindow->setObjectName(QStringLiteral("raw_development_window"));
    });
    RunTimedStep("createAboutWindow", [this] {
        m_pAboutWindow = new HDRAboutWindow(this, m_sHomepageUrl);
        m_pAboutWindow->setObjectName(QStringLiteral("about_window"));
    });
    RunTimedStep("createRawformatWindow", [this] {
        m_pRawformatWindow = new HDRRawformatWindow(this);
        m_pRawformatWindow->setObjectName(QStringLiteral("Rawformat window"));
    });
    RunTimedStep("createStatisticWindow", [this] {
        m_pStatisticWindow = new HDRStatisticWindow(this);
        m_pStatisticWindow->setObjectName(QStringLiteral("statistic_window"));
    });
    RunTimedStep("createCropWindow", [this] { m_pCropWindow = new CCropWindow(this); });
    m_pTextureSelector = new CTextureSelector(this);
    m_pTextureSelector->setObjectName(QStringLiteral("texture_selector_window"));
    // The RAW module and the selective painter are built on first use (RawModule(),
    // SelectivePainter()); their places among the project's participants are taken here.
    m_pRawModulePlace = std::make_unique<CProjectPlace>([this]() -> IProject * { return RawModule(); });
    // Both docks are passed as the pointers they are at this moment. Run before CreateWorkDocks(),
    // this would give the batch window docks that do not exist.
    RunTimedStep("createBatchWindow",
                 [this] { AttachBatchWindow(new HDRBatchWindow(this, m_pHDROperatorDock, m_pPresetsDockWidget)); });
    // panoramaView() and sequencePlayer() return without doing anything while their window is
    // null, so an action triggered before this step has no effect.
    RunTimedStep("createImageViewWindows", [this] {
        m_pPanoramaView = new HDRPanoramaView(this);
        m_pPanoramaView->setObjectName(QStringLiteral("panorama_window"));
        m_pAlgorithmBrowser = new HDRAlgorithmBrowser(this);
        m_pAlgorithmBrowser->setObjectName(QStringLiteral("HDRalgorithmbrowser"));
        m_pSequencePlayer = new CSequencePlayer(this);
        m_pSequencePlayer->setObjectName(QStringLiteral("sequence_player_window"));
    });
    RunTimedStep("createHistoryWindow", [this] { CreateHistoryView(); });
    // The gradient and grain windows are made in this step too, so the logged time covers three
    // windows.
    RunTimedStep("createGeometryPainter", [this] {
        m_pGeometryPainter = new CGeometryPainter(this);
        m_pGeometryPainter->setObjectName(QStringLiteral("geometry_painter_window"));
        m_pGradientWindow = new HDRGradientWindow(this);
        m_pGradientWindow->setObjectName(QStringLiteral("gradient_window"));
        m_pGrainDefaultWindow = new HDRGrainDefaultWindow(this);
        m_pGrainDefaultWindow->setObjectName(QStringLiteral("graindefault_window"));
    });
    RunTimedStep("createStencilPainter", [this] { m_pStencilPainter = new CStencilPainter(this); });
    // The lambda goes through SelectivePainter(), so asking for this participant can build the
    // painter. While building on demand is off and none exists, it yields null.
    m_pSelectivePainterPlace = std::make_unique<CProjectPlace>([this]() -> IProject * { return SelectivePainter(); });
    m_pSRCompareWindow = new CSRCompareWindow(this);
    m_pSRCompareWindow->setObjectName(QStringLiteral("super_resolution_compare_window"));
}

// Returns the one painter, building it on the first call. With m_bBuildOnDemand off before that
// call the result is null, so callers have to test it; switched off later, the existing painter is
// still returned. ResetDocument() reads the member instead, so that a reset does not build a
// painter just to clear it.
CSelectivePainter *HDRMainWindow::SelectivePainter()
{
    if (!m_pSelectivePainter && m_bBuildOnDemand) {
        // The member is still null while the constructor runs, so the constructor must not call
        // SelectivePainter(): that would build another painter, and so on without end.
        m_pSelectivePainter = new CSelectivePainter(this);
        // CloseDocumentWindows() finds this window by exactly this name among the window's direct
        // children. With another name or another parent it would stay open when the document is
        // reset.
        m_pSelectivePainter->setObjectName(QStringLiteral("selective_painter_window"));
        g_pSelectivePainter = m_pSelectivePainter;
        // Comes after the member is set, so a call back into SelectivePainter() from here gets
        // this painter and not a second one.
        CProjectPlace::TakePlace(m_pSelectivePainter);
        // Shortcut keys can be known before the painter exists; they are kept in the window and
        // applied now. Null means there are none to apply.
        if (m_pSelectivePainterKeys)
            m_pSelectivePainter->SetShortcutKeys(*m_pSelectivePainterKeys);
    }
    return m_pSelectivePainter;
}

// The image tool bar and frameColorAct must exist before this runs, as both are used here without
// a test.
void HDRMainWindow::CreateImageView()
{
    RunTimedStep("createImagePreview", [this] {
        // The view fills the image tool bar with its controls; both stay hidden until a
        // picture is shown.
        m_pImagePreview = new HDRImagePreview(this, m_pToolBarImage);
        // The main window takes ownership of the view. Setting another central widget later would
        // delete this one and leave m_pImagePreview dangling.
        setCentralWidget(m_pImagePreview);
        m_pImagePreview->hide();
        m_pToolBarImage->hide();
        connect(m_pImagePreview, &HDRImagePreview::showLimitsClicked, this, &HDRMainWindow::showLimitsClicked);
        connect(m_pImagePreview, &HDRImagePreview::showHeatmapClicked, this, &HDRMainWindow::showHeatmapClicked);
        connect(m_pImagePreview, &HDRImagePreview::geometryClicked, this, &HDRMainWindow::geometryClicked);
        connect(m_pImagePreview, &HDRImagePreview::alignScrollClicked, this, &HDRMainWindow::alignScrollClicked);
        connect(m_pImagePreview, &HDRImagePreview::alignRotateClicked, this, &HDRMainWindow::alignRotateClicked);
        connect(m_pImagePreview, &HDRImagePreview::alignZoomClicked, this, &HDRMainWindow::alignZoomClicked);
        connect(m_pImagePreview, &HDRImagePreview::alignDetailClicked, this, &HDRMainWindow::alignDetailClicked);
        connect(m_pImagePreview, &HDRImagePreview::alignMikroClicked, this, &HDRMainWindow::alignMikroClicked);
        // The opposite direction to the connections above: the action drives the view. With a null
        // action Qt would only print a warning and connect nothing, and an action created later
        // would not reach the view.
        connect(frameColorAct, &QAction::toggled, m_pImagePreview, &HDRImagePreview::updateFrameColor);
    });
}
