/*
 * Switching goes through the view's button or the main window's hooks and does nothing when
 * neither exists, while the state is read straight from the program state.
 */
#include "postprocessing/preview_mode_switch.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/program_state.h"
#include "foundation/main_window_hooks.h"
#include "views/image_preview.h"

namespace PreviewModeSwitch
{

void Toggle()
{
    if (g_pImagePreview)
        g_pImagePreview->previewModeButton()->toggle();
    else if (g_MainWindowHooks)
        g_MainWindowHooks->previewModeToggled(!CProgramState::Instance()->m_bPreviewMode);
}

bool IsOn()
{
    return CProgramState::Instance()->m_bPreviewMode;
}

} // namespace PreviewModeSwitch
