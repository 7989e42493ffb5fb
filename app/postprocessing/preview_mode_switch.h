#pragma once
// The preview-mode switch as the dock's tools use it around their runs: they turn preview
// mode on for quick variants and back off afterwards, through the image view's button
// where there is a view (so that it shows the state), else through the main window.

namespace PreviewModeSwitch
{
// Turns the preview mode over.
void Toggle();
// True while results are calculated at preview size.
bool IsOn();
} // namespace PreviewModeSwitch
