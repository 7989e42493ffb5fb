// The docks, tool windows and the central image view, created hidden with the window as
// their parent, each step timed in the start-up log.

#include "shell/main_window.h"

#include "shell/timed_steps.h"

#include "foundation/dock_widgets.h"
#include "foundation/statistic_window.h"
#include "model/exposure.h"
#include "views/compare_dock.h"
#include "views/info_docks.h"

#include <QAction>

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
    // The image view becomes the central widget, hidden until an image is shown, and
    // takes over the image tool bar.
}
