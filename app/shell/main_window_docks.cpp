// The docks, tool windows and the central image view, created hidden with the window as
// their parent, each step timed in the start-up log.

#include "shell/main_window.h"

#include "shell/timed_steps.h"

#include "foundation/dock_widgets.h"
#include "foundation/statistic_window.h"
#include "model/exposure.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"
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
        connect(m_pExifDock, &HDRExifDockwidget::closeClicked, this, [this] {
            if (showExifAct)
                showExifAct->setChecked(false);
        });
        m_pHistogramDock = new HDRHistogramDockWidget(tr("HDR-Histogramm"), this);
        m_pHistogramDock->setObjectName(QStringLiteral("m_pHistogramDock"));
        addDockWidget(Qt::RightDockWidgetArea, m_pHistogramDock);
        m_pHistogramDock->hide();
        connect(m_pHistogramDock, &HDRHistogramDockWidget::updateHistogram, this, [this] {
            if (!m_pShownExposure)
                return;
            const QSize size = m_pHistogramDock->pictureSize();
            m_pHistogramDock->setHistogramPixmap(m_pShownExposure->GetHistogramPixmap(
                size.width(), size.height(), m_pHistogramDock->showLuminance(), m_pHistogramDock->showRed(),
                m_pHistogramDock->showGreen(), m_pHistogramDock->showBlue(), m_pHistogramDock->cumulative()));
        });
        connect(m_pHistogramDock, &HDRHistogramDockWidget::closeClicked, this, [this] {
            for (QAction *action : {showHistogramAct, showHistogramMenuAct})
                if (action)
                    action->setChecked(false);
        });
        m_pCompareDock = new CCompareDockWidget(this);
        m_pCompareDock->setObjectName(QStringLiteral("m_pCompareDock"));
        addDockWidget(Qt::RightDockWidgetArea, m_pCompareDock);
        m_pCompareDock->hide();
        connect(m_pCompareDock, &CCompareDockWidget::SigClosed, this, [this] {
            if (compareWindowAct)
                compareWindowAct->setChecked(false);
        });
    });
    RunTimedStep("createPostProcessingDock", [this] {
        m_pPostProcessingDockWidget = new HDRPostProcessingDockWidget(tr("Expertenmodus"), this);
        m_pPostProcessingDockWidget->setObjectName(QStringLiteral("m_pPostProcessingDockWidget"));
        m_pPostProcessingDockWidget->hide();
        m_pPostProcessingDockWidget->SetUserDataPath(m_sUserDataPath);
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
}

void HDRMainWindow::CreateImageView()
{
    RunTimedStep("createImagePreview", [this] {
        // The view fills the image tool bar with its controls; both stay hidden until a
        // picture is shown.
        if (!m_pToolBarImage) {
            m_pToolBarImage = new QToolBar(tr("Bildfunktionen"), this);
            m_pToolBarImage->setObjectName(QStringLiteral("toolBarImage"));
            const int icon = MP_UI_GetScreenWidth() < 3840 ? 38 : 46;
            m_pToolBarImage->setIconSize(QSize(icon, icon));
            m_pToolBarImage->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
            m_pToolBarImage->toggleViewAction()->setEnabled(false);
        }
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
        // Cropping needs the crop window's selection, which is not part of the window yet.
        // The tool bar keeps a widget enabled as its action is, so the action is disabled.
        const auto *crop = m_pToolBarImage->findChild<QAbstractButton *>(QStringLiteral("cropButton"));
        for (QAction *action : m_pToolBarImage->actions())
            if (crop && m_pToolBarImage->widgetForAction(action) == crop)
                action->setEnabled(false);
    });
}
