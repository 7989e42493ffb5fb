#pragma once
// A main window's command by its source text, as its menus show it translated.

#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <QAction>

namespace qm_test
{

// nullptr where the window has no such command; a test failure too where it must have one.
inline QAction *MainWindowCommand(const HDRMainWindow &window, const char *text, bool required = false)
{
    for (QAction *action : window.findChildren<QAction *>())
        if (action->text() == HDRMainWindow::tr(text))
            return action;
    if (required)
        ADD_FAILURE() << "no command " << text;
    return nullptr;
}

} // namespace qm_test
