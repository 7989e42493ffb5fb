// The colour module, opened from the Extras menu over the current post-processing result.
// It is a viewer of its own recolouring: the main window's picture stays as it was when
// the module closes; the user keeps the layers by saving them as a layer-set file.

#include "shell/main_window.h"

#include "colormodule/color_controls.h"
#include "colormodule/color_module.h"
#include "foundation/GUI/message_helpers.h"

#include <QAction>
#include <QIcon>

#include <exception>

QAction *HDRMainWindow::CreateColourModuleAction()
{
    if (!colourModuleAct) {
        colourModuleAct = new QAction(QIcon::fromTheme(QStringLiteral("ColorModule")), tr("Farbmodul..."), this);
        colourModuleAct->setObjectName(QStringLiteral("colourModuleAct"));
        connect(colourModuleAct, &QAction::triggered, this, &HDRMainWindow::colourModule);
    }
    return colourModuleAct;
}

void HDRMainWindow::colourModule()
{
    int width = 0;
    int height = 0;
    if (!GetPostProcessingResult(&width, &height) || width <= 0 || height <= 0) {
        ShowNotAvailable(tr("Das Farbmodul arbeitet auf dem Ergebnisbild: Bitte zuerst ein Bild laden und "
                            "bearbeiten."));
        return;
    }
    try {
        if (!m_pColourModule) {
            m_pColourModule = new CColorModule(this);
            m_pColourModule->setObjectName(QStringLiteral("colour_module"));
            // The keys were read with all the others when the window started.
            if (m_pColourModuleKeys)
                m_pColourModule->ColorControls()->SetUpShortcuts(*m_pColourModuleKeys);
        }
        // Each opening calculates anew from the result as it is now.
        if (!m_pColourModule->PrepareForResult())
            return;
    } catch (const std::exception &error) {
        GUI::ShowSystemError(error);
        return;
    }
    RunWithPreviewsPaused([this] { m_pColourModule->Show(); });
    // Two pictures of the result's size are not kept while the module is closed.
    m_pColourModule->ReleaseBuffers();
}
