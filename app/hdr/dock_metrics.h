#pragma once
// Shared by the HDR docks: the extra width of the screen class, which their sizes grow
// by, and the rich-text form of their tool tips.

#include "foundation/GUI/metrics.h"
#include "foundation/GUI/tool_tips.h"

namespace HDRDocks
{

using GUI::BySize;
using GUI::IsLargeScreen;
using GUI::ScreenExtra;

inline QString ToolTipText(const QString &text)
{
    return GUI::ToolTipHtml(text);
}

} // namespace HDRDocks
