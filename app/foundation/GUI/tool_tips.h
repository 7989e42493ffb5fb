#pragma once
// The rich-text form every tool tip of the program takes: the text as a small heading.

#include <QString>

namespace GUI
{

inline QString ToolTipHtml(const QString &text)
{
    return QStringLiteral("<H4><p>") + text + QStringLiteral("</p></H4><p></p>");
}

} // namespace GUI
