// The RAW development window seen from the main window: opened from its command, and
// before a new list of exposures is loaded while RAW development is on and the window
// asks to be shown each time.

#include "shell/main_window.h"

#include "raw/development/raw_development_window.h"

#include "core/engine_state.h"

#include <cstdio>

void HDRMainWindow::rawDevelopment()
{
    OpenRAWDevelopmentWindow();
}

bool HDRMainWindow::OpenRAWDevelopmentWindow()
{
    if (!m_pRAWDevelopmentWindow)
        return false;
    m_pRAWDevelopmentWindow->exec();
    const bool confirmed = m_pRAWDevelopmentWindow->m_bConfirmed;
    if (MP_UI_GetLogOutput()) {
        std::printf("rawDevelopment: %d\n", confirmed ? 1 : 0);
        std::fflush(stdout);
    }
    return confirmed;
}

bool HDRMainWindow::ConfirmRAWDevelopmentBeforeLoad()
{
    if (!m_pRAWDevelopmentWindow || !MP_UI_GetRawDevelopment() || !m_pRAWDevelopmentWindow->IsShowAgainChecked())
        return true;
    return OpenRAWDevelopmentWindow();
}
