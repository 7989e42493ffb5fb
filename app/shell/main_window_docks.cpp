// The docks, tool windows and the central image view, created hidden with the window as
// their parent, each step timed in the start-up log.

#include "shell/main_window.h"

#include "shell/timed_steps.h"

#include "foundation/dock_widgets.h"
#include "foundation/statistic_window.h"

void HDRMainWindow::CreateWorkDocks()
{
    // The exposure and HDR operator docks, the EXIF and histogram docks, then the
    // post-processing and presets docks, in this order, each hidden after creation;
    // the four work docks report their visibility for the view mode.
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
