// Events the window handles for the whole program: tool tips only while the options allow
// them, no accidental wheel turns on plain combo boxes, Escape out of the hidden
// interface. Dragged files are taken in main_window_dispatch.cpp.

#include "shell/main_window.h"

#include "foundation/GUI/combo_box.h"
#include "options/options_model.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include <cstdio>

bool HDRMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Quit:
        // The session manager ends the program after a logout it asked about (its commit-data
        // request): as at a termination signal, the work under way ends and the window
        // closes without its save question, which nobody is there to answer any more. A
        // quit once the window has closed is the program's own.
        if (watched == QCoreApplication::instance() && isVisible()) {
            RequestTermination();
            return true;
        }
        break;
    case QEvent::ToolTip:
        if (!m_pOptionsModel || !m_pOptionsModel->Values().toolTips)
            return true;
        break;
    case QEvent::Wheel:
        // The program's own combo box handles the wheel itself.
        if (qobject_cast<QComboBox *>(watched) && !qobject_cast<GUI::CComboBox *>(watched)) {
            std::printf("HDRMainWindow::eventFilter() -> Wheel event of a 'QComboBox' caught.\n");
            std::fflush(stdout);
            return true;
        }
        break;
    case QEvent::KeyPress:
        // Only a key meant for this window: Escape in a dialog or an open menu closes that,
        // and leaves the picture filling the screen behind it.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && showFullscreenAct &&
            showFullscreenAct->isChecked() && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == this && !QApplication::activeModalWidget() &&
            !QApplication::activePopupWidget()) {
            showFullscreenAct->setChecked(false);
            showFullscreenClicked();
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
