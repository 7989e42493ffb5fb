/*
 * Gives scroll areas and panels their border by expanding the style tags when they are shown,
 * while the global frame sets no sheet of its own.
 */
#include "foundation/GUI/section_frames.h"

#include "foundation/GUI/style_tags.h"

namespace GUI
{

CScrollArea::CScrollArea(QWidget *parent, bool bordered) : QScrollArea(parent), m_bBordered(bordered) {}

void CScrollArea::showEvent(QShowEvent *event)
{
    // Without the flag the style sheet stays as the owner set it.
    if (m_bBordered)
        setStyleSheet(
            ReplaceStyleTags(QStringLiteral("QScrollArea { border: 1px solid; border-color: #STYLE_BORDERCOLOR; }")));
    QScrollArea::showEvent(event);
}

CLocalSectionFrame::CLocalSectionFrame(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFrameRect(rect());
    // The border rule in showEvent selects by this name and is lost if an owner renames the frame.
    setObjectName(QStringLiteral("LocalFrame"));
}

void CLocalSectionFrame::showEvent(QShowEvent *event)
{
    const QString style =
        ReplaceStyleTags(QStringLiteral("#LocalFrame { border: 1px solid; border-color: #STYLE_BORDERCOLOR; }"));
    // An equal sheet is skipped, because setting one makes Qt restyle the frame and its children.
    if (style != styleSheet())
        setStyleSheet(style);
    QFrame::showEvent(event);
}

CGlobalSectionFrame::CGlobalSectionFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("GlobalFrame"));
}

} // namespace GUI
