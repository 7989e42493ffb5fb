#include "hdr/exposure_label.h"

#include "foundation/GUI/style_tags.h"

#include <QMouseEvent>

HDRExposureLabel::HDRExposureLabel(QWidget *parent, Qt::WindowFlags flags) : QLabel(parent, flags)
{
    setFrameShape(QFrame::StyledPanel);
    setAlignment(Qt::AlignCenter);
    ApplyBorder();
}

void HDRExposureLabel::SetHighlightBorderWidth(int width)
{
    m_iHighlightBorderWidth = width;
    ApplyBorder();
}

void HDRExposureLabel::SetHighlighted(bool highlighted)
{
    if (!m_bHighlightingEnabled)
        return;
    m_bHighlighted = highlighted;
    ApplyBorder();
}

void HDRExposureLabel::mousePressEvent(QMouseEvent *event)
{
    // The owner hears of the click before the highlight changes, so that it can clear
    // every other highlight first.
    emit clicked();
    SetHighlighted(m_bKeepHighlightOnClick ? true : !m_bHighlighted);
    QLabel::mousePressEvent(event);
}

void HDRExposureLabel::ApplyBorder()
{
    const QString sheet =
        m_bHighlighted
            ? QStringLiteral("QLabel { border: %1px solid #STYLE_SELECTCOLOR; }").arg(m_iHighlightBorderWidth + 2)
            : QStringLiteral("QLabel { border: 1px solid #STYLE_BORDERCOLOR; }");
    setStyleSheet(GUI::ReplaceStyleTags(sheet));
}
