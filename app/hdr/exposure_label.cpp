#include "hdr/exposure_label.h"

#include "foundation/GUI/style_tags.h"
#include "hdr/dock_metrics.h"

#include <QMouseEvent>

HDRExposureLabel::HDRExposureLabel(QWidget *parent, Qt::WindowFlags flags) : QLabel(parent, flags)
{
    const int extra = HDRDocks::ScreenExtra();
    setFixedSize(extra / 2 + 104, (extra / 2) * 3 / 4 + 60);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

HDRExposureLabel::~HDRExposureLabel() = default;

void HDRExposureLabel::SetHighlighted(bool on)
{
    if (!m_bHighlightEnabled)
        return;
    SetHighlightStyle(on);
    m_bHighlighted = on;
}

void HDRExposureLabel::SetHighlightStyle(bool on)
{
    const QString sheet =
        on ? QStringLiteral("QLabel { border-radius: STYLE_BORDERRADIUS; border-style: solid; border-width: %1px; "
                            "border-color: #STYLE_SELECTCOLOR; background: #STYLE_BACKGROUND; }")
                 .arg(m_iBorderWidth + 2)
           : QStringLiteral("QLabel { border-radius: STYLE_BORDERRADIUS-2; border-style: solid; border-width: %1px; "
                            "border-color: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 1, stop: 0 #STYLE_BORDERCOLOR+2, "
                            "stop: 1 #STYLE_BORDERCOLOR+3); background: #STYLE_BACKGROUND; }")
                 .arg(1);
    setStyleSheet(GUI::ReplaceStyleTags(sheet));
}

void HDRExposureLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (m_bIgnoreClicks)
        return;
    // Receivers run before the label changes its highlight: an owner that clears the
    // highlights of a whole group still leaves the pressed label in its new state.
    const bool old = m_bHighlighted;
    emit clicked();
    const bool now = (old && m_bKeepHighlight) || !old;
    if (m_bHighlightEnabled) {
        SetHighlightStyle(now);
        m_bHighlighted = now;
    }
}

void HDRExposureLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The press before the double click has toggled the label already. QWidget's own
    // double-click handling would run this label's press handling a second time and
    // take back what the first press showed, so only the plain label handling runs.
    QLabel::mousePressEvent(event);
    emit doubleClicked();
}

void HDRExposureLabel::enterEvent(QEnterEvent *event)
{
    emit entered();
    QWidget::enterEvent(event);
}

void HDRExposureLabel::leaveEvent(QEvent *event)
{
    emit left();
    QWidget::leaveEvent(event);
}
