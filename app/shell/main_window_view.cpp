// What the calculation, display and save commands ask of the central image view. The
// window has no view yet: every request below does nothing, and a switch of the preview
// mode, which the view's button would make, is made directly.

#include "shell/main_window.h"

#include "foundation/program_state.h"

bool HDRMainWindow::HasImageView() const
{
    return m_pImagePreview != nullptr;
}

void HDRMainWindow::ViewSetPixmap(const QPixmap & /*pixmap*/) {}

void HDRMainWindow::ViewClearImage() {}

void HDRMainWindow::setRecalcEnabled(bool /*enabled*/) {}

void HDRMainWindow::setSkipNextEnable(bool /*skip*/) {}

void HDRMainWindow::ViewActualSize() {}

void HDRMainWindow::ViewFitToScreen() {}

void HDRMainWindow::ViewDisableShowLimits() {}

void HDRMainWindow::ViewShowLimitsButton() {}

bool HDRMainWindow::ViewShowsHistogram() const
{
    return false;
}

void HDRMainWindow::TogglePreviewModeButton()
{
    previewModeToggled(!CProgramState::Instance()->m_bPreviewMode);
}
