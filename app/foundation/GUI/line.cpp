/*
 * Colours a horizontal separator from the interface style, setting the sheet only when it has
 * changed, because setStyleSheet makes Qt restyle the widget.
 */
#include "foundation/GUI/line.h"

#include "foundation/GUI/style_tags.h"

namespace GUI
{

CLine::CLine(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Plain);
    // The rule in showEvent selects by this name.
    setObjectName(QStringLiteral("CLine"));
}

void CLine::showEvent(QShowEvent *event)
{
    const QString style =
        ReplaceStyleTags(QStringLiteral("#CLine { background-color:#STYLE_BOXCOLOR; color:#STYLE_BORDERCOLOR; }"));
    if (style != styleSheet())
        setStyleSheet(style);
    QFrame::showEvent(event);
}

} // namespace GUI
