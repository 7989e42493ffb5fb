/*
 * Paints a label's text, and a group box through its style, with a painter set to the opacity that
 * COpacityBase holds.
 */
#include "foundation/GUI/opacity_widgets.h"

#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QTextOption>

namespace GUI
{

COpacityLabel::COpacityLabel(const QString &text, QWidget *parent) : COpacityBase<QLabel>(parent)
{
    setText(text);
}

void COpacityLabel::showEvent(QShowEvent *event)
{
    // An empty stored sheet leaves the current one alone, and an equal one is not set again.
    if (!m_sStyleSheetOnShow.isEmpty() && m_sStyleSheetOnShow != styleSheet())
        setStyleSheet(m_sStyleSheetOnShow);
    QLabel::showEvent(event);
}

void COpacityLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_fOpacity);
    // The default text option puts the text top left and wraps it at words.
    painter.drawText(QRectF(contentsRect()), text(), QTextOption());
}

COpacityGroupBox::COpacityGroupBox(QWidget *parent) : COpacityBase<QGroupBox>(parent) {}

void COpacityGroupBox::paintEvent(QPaintEvent *)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    QPainter painter(this);
    painter.setOpacity(m_fOpacity);
    style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
}

} // namespace GUI
