#pragma once
// Shared by the HDR docks: the extra width of the screen class, which their sizes grow
// by, and the rich-text form of their tool tips.

#include "foundation/GUI/metrics.h"

#include <QString>

namespace HDRDocks
{

// 250 from a screen width of 3840, 140 from 2560, else 60.
inline int ScreenExtra()
{
    switch (GUI::CurrentScreenClass()) {
    case GUI::EScreenClass::Large:
        return 250;
    case GUI::EScreenClass::Medium:
        return 140;
    default:
        return 60;
    }
}

// From a screen width of 3840.
inline bool IsLargeScreen()
{
    return GUI::CurrentScreenClass() == GUI::EScreenClass::Large;
}

// Picks the size of the normal, wide or very wide screen class.
inline int BySize(int normal, int wide, int veryWide)
{
    switch (GUI::CurrentScreenClass()) {
    case GUI::EScreenClass::Large:
        return veryWide;
    case GUI::EScreenClass::Medium:
        return wide;
    default:
        return normal;
    }
}

inline QString ToolTipText(const QString &text)
{
    return QStringLiteral("<H4><p>") + text + QStringLiteral("</p></H4><p></p>");
}

} // namespace HDRDocks
