// The docks, tool windows and the central image view, created hidden with the window as
// their parent, each step timed in the start-up log.

#include "shell/main_window.h"

#include "shell/timed_steps.h"

#include "foundation/dock_widgets.h"
#include "foundation/statistic_window.h"
#include "model/exposure.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"
#include "tools/crop_window.h"
#include "views/compare_dock.h"
#include "views/image_preview.h"
#include "views/info_docks.h"

#include "core/engine_state.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolBar>

void HDRMainWindow::CreateWorkDocks()
{
    // The exposure and HDR operator docks, the EXIF and histogram docks, then the
    // post-processing and presets docks, in this order, each hidden after creation;
    // the four work docks report their visibility for the view mode.
    RunTimedStep("createExifAndHistogramDocks", [this] {
        m_pExifDock = new HDRExifDockwidget(tr("Exif-Informationen"), this);
        m_pExifDock->setObjectName(QStringLiteral("m_pExifDock"));
        addDockWidget(Qt::RightDockWidgetArea, m_pExifDock);
        m_pExifDock->hide();
        connect(m_pExifDock, &HDRExifDockwidget::closeClicked, this, &HDRMainWindow::exifDockClosed);
        m_pHistogramDock = new HDRHistogramDockWidget(tr("HDR-Histogramm"), this);
        m_pHistogramDock->setObjectName(QStringLiteral("m_pHistogramDock"));
        addDockWidget(Qt::RightDockWidgetArea, m_pHistogramDock);
        m_pHistogramDock->hide();
        connect(m_pHistogramDock, &HDRHistogramDockWidget::updateHistogram, this, &HDRMainWindow::updateHistogram);
        connect(m_pHistogramDock, &HDRHistogramDockWidget::showHistogram, this, &HDRMainWindow::showHistogram);
        connect(m_pHistogramDock, &HDRHistogramDockWidget::closeClicked, this, &HDRMainWindow::histogramDockClosed);
        m_pCompareDock = new CCompareDockWidget(this);
        m_pCompareDock->setObjectName(QStringLiteral("m_pCompareDock"));
        addDockWidget(Qt::RightDockWidgetArea, m_pCompareDock);
        m_pCompareDock->hide();
        m_pCompareDock->SetSourceProvider([this] {
            SCompareSources sources;
            sources.postProcessingStage = IsPostProcessingStageActive();
            sources.master.pixels = GetMasterImage(&sources.master.width, &sources.master.height);
            sources.series.pixels = GetSeriesImage(&sources.series.width, &sources.series.height);
            sources.result.pixels = GetPostProcessingResult(&sources.result.width, &sources.result.height);
            return sources;
        });
        connect(m_pCompareDock, &CCompareDockWidget::SigClosed, this, &HDRMainWindow::OnCompareWindowClosed);
    });
    RunTimedStep("createPostProcessingDock", [this] {
        m_pPostProcessingDockWidget = new HDRPostProcessingDockWidget(tr("Expertenmodus"), this);
        m_pPostProcessingDockWidget->setObjectName(QStringLiteral("m_pPostProcessingDockWidget"));
        m_pPostProcessingDockWidget->hide();
        m_pPostProcessingDockWidget->SetUserDataPath(m_sUserDataPath);
        m_pPostProcessingDockWidget->LoadCollapsibleStates();
    });
    RunTimedStep("createPresetsDock", [this] {
        m_pPresetsDockWidget = new HDRPresetsDockWidget(tr("Voreinstellungen"), this);
        m_pPresetsDockWidget->setObjectName(QStringLiteral("m_pPresetsDockWidget"));
        addDockWidget(Qt::LeftDockWidgetArea, m_pPresetsDockWidget);
        m_pPresetsDockWidget->hide();
    });
    // A click on a box applies its preset; the previews' own restart makes the selected
    // one current.
    connect(m_pPresetsDockWidget,
            qOverload<CPostProcessing *, HDRPresetGroupBox *>(&HDRPresetsDockWidget::updatePostProcessing), this,
            qOverload<CPostProcessing *, HDRPresetGroupBox *>(&HDRMainWindow::updatePostProcessing));
    connect(m_pPresetsDockWidget,
            qOverload<CPostProcessing *, HDRPresetGroupBox *, bool>(&HDRPresetsDockWidget::updatePostProcessing), this,
            qOverload<CPostProcessing *, HDRPresetGroupBox *, bool>(&HDRMainWindow::updatePostProcessing));
    // A deleted preset may be the one shown and edited.
    connect(m_pPresetsDockWidget, &HDRPresetsDockWidget::presetRemoved, this, [this](CPostProcessing *preset) {
        if (m_pPostProcessingDockWidget->currentPostProcessing() == preset)
            m_pPostProcessingDockWidget->setCurrentPostProcessing(nullptr);
        if (m_pCurrentPostProcessing == preset)
            m_pCurrentPostProcessing = nullptr;
    });
    m_pPostProcessingDockWidget->SetPresetsDock(m_pPresetsDockWidget);
    // The dock's change recalculates before its slot goes on.
    connect(m_pPostProcessingDockWidget, &HDRPostProcessingDockWidget::updateCurrentPostProcessing, this,
            &HDRMainWindow::updateCurrentPostProcessing, Qt::DirectConnection);
}

IPresetsDockStyle *HDRMainWindow::PresetsDockStyle()
{
    return m_pPresetsDockWidget;
}

IPostProcessingDockAccess *HDRMainWindow::dock()
{
    return m_pPostProcessingDockWidget;
}

IPostProcessingDockStyle *HDRMainWindow::PostProcessingDockStyle()
{
    return m_pPostProcessingDockWidget;
}

void HDRMainWindow::CreateInfoDocks()
{
    RunTimedStep("createInfoDock", [this] {
        m_pInfoDockWidget = new HDRInfoDockWidget(tr("Informationen"), this);
        m_pInfoDockWidget->setObjectName(QStringLiteral("m_pInfoDockWidget"));
        m_pInfoDockWidget->hide();
        connect(m_pInfoDockWidget, &HDRInfoDockWidget::closeClicked, this, [this] { infoDockClosed(); });
        g_InfoDock = m_pInfoDockWidget;
    });
    RunTimedStep("createInfoDockStart", [this] {
        // The start screen: the page fills the dock, which has no title bar.
        m_pInfoDockWidgetStart = new HDRInfoDockWidget(QString(), this);
        m_pInfoDockWidgetStart->setObjectName(QStringLiteral("m_pInfoDockWidgetStart"));
        m_pInfoDockWidgetStart->SetFillMode(true);
        m_pInfoDockWidgetStart->setTitleBarWidget(new QWidget(m_pInfoDockWidgetStart));
        m_pInfoDockWidgetStart->SetFixedDockSize(false);
        m_pInfoDockWidgetStart->show();
    });
}

void HDRMainWindow::CreateToolWindows()
{
    RunTimedStep("createStatisticWindow", [this] {
        m_pStatisticWindow = new HDRStatisticWindow(this);
        m_pStatisticWindow->setObjectName(QStringLiteral("statistic_window"));
    });
    RunTimedStep("createCropWindow", [this] { m_pCropWindow = new CCropWindow(this); });
}

void HDRMainWindow::CreateImageView()
{
    RunTimedStep("createImagePreview", [this] {
        // The view fills the image tool bar with its controls; both stay hidden until a
        // picture is shown.
        m_pImagePreview = new HDRImagePreview(this, m_pToolBarImage);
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
        connect(frameColorAct, &QAction::toggled, m_pImagePreview, &HDRImagePreview::updateFrameColor);
    });
}
