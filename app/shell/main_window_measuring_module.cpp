// The measuring module: the Extras menu's "Messmodul..." opens it modally over the current
// post-processing result. It is made on first use and kept with the window, so that its
// reference image and the zoom of each picture are there again at the next opening.

#include "shell/main_window.h"

#include "measuringmodule/measuring_module.h"

#include <QAction>
#include <QIcon>

QAction *HDRMainWindow::CreateMeasuringModuleAction()
{
    measuringModuleAct = new QAction(QIcon::fromTheme(QStringLiteral("MeasuringModule")), tr("Messmodul..."), this);
    measuringModuleAct->setObjectName(QStringLiteral("measuringModuleAct"));
    connect(measuringModuleAct, &QAction::triggered, this, &HDRMainWindow::measuringModule);
    return measuringModuleAct;
}

void HDRMainWindow::measuringModule()
{
    int width = 0, height = 0;
    if (!GetPostProcessingResult(&width, &height) || width < 1 || height < 1) {
        ShowNotAvailable(tr("Das Messmodul zeigt das Ergebnis der Nachbearbeitung; es gibt noch keines."));
        return;
    }
    if (!m_pMeasuringModule)
        m_pMeasuringModule = new CMeasuringModule(this);
    m_pMeasuringModule->Show();
}
