/*
 * Gives a panel a transparent background, expanding the sheet's style tags first when the main
 * window's hooks exist.
 */
#include "hdr/operator_dock_style.h"

#include "foundation/main_window_hooks.h"

#include <QWidget>

void ApplyOperatorPanelStyle(QWidget *panel)
{
    if (!panel)
        return;
    const QString sheet = QStringLiteral("QWidget { background-color: transparent; }");
    panel->setStyleSheet(g_MainWindowHooks ? g_MainWindowHooks->ReplaceStyleTags(sheet) : sheet);
}
