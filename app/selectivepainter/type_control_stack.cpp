/*
 * Switches the mask panel between pages for the mask types and tints each page to match the
 * gradient behind it. Setting the current type only stores a number; ShowCurrentType then turns it
 * into a page index and refits the stack's height. Each page restyles itself when it is resized or
 * shown. The scroll area works separately: its owner stores a position, and RestoreVisibleRegion
 * applies it unless a range change has cleared it in between.
 */
#include "selectivepainter/type_control_stack.h"

#include "foundation/GUI/style_tags.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/interface_style.h"

#include <QColor>
#include <QScrollBar>
#include <QSizePolicy>
#include <QVBoxLayout>

#include <cstdio>
#include <optional>

namespace
{

// A style placeholder's expansion read as six hexadecimal digits; none when it does not parse.
std::optional<QColor> typeControlStyleColor(const QString &placeholder)
{
    bool ok = false;
    // The placeholders are passed in without a leading #, because toUInt rejects that sign.
    const uint rgb = GUI::ReplaceStyleTags(placeholder).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // An expansion of 336699 gives red 51, green 102 and blue 153.
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF), 255);
}

QString typeControlHex(const QColor &color)
{
    return CInterfaceStyle::ColorToHex(color.red(), color.green(), color.blue(), 1.0f);
}

} // namespace

// ---- Scroll area

CSePa_ScrollArea::CSePa_ScrollArea(QWidget *parent) : GUI::CScrollArea(parent, true)
{
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &CSePa_ScrollArea::VerticalRangeChanged);
}

void CSePa_ScrollArea::VerticalRangeChanged(int, int)
{
    std::printf("CSePa_ScrollArea::VerticalRangeChanged()\n");
    std::fflush(stdout);
    m_iRememberedPosition = -1;
}

void CSePa_ScrollArea::RestoreVisibleRegion()
{
    std::printf("CSePa_ScrollArea::RestoreVisibleRegion()\n");
    QScrollBar *bar = verticalScrollBar();
    // With a range of 0 to 400 and the bar at 0, a remembered 250 is applied, while 500 is skipped
    // but stays remembered.
    if (m_iRememberedPosition >= 0 && m_iRememberedPosition >= bar->minimum() &&
        m_iRememberedPosition <= bar->maximum() && m_iRememberedPosition != bar->value()) {
        bar->setValue(m_iRememberedPosition);
        std::printf("CSePa_ScrollArea::RestoreVisibleRegion() -> Vertical scroll position restored.\n");
    }
    std::fflush(stdout);
}

// ---- Type control stack

CSePa_TypeControlStack::CSePa_TypeControlStack(QWidget *parent) : QStackedWidget(parent)
{
    // Has to be the first page added, since type t is looked up at index t + 1. Its null reference
    // makes UpdateBackground return at once.
    auto *empty = new CNestedTypeControl(nullptr, this);
    empty->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Ignored);
    auto *layout = new QVBoxLayout(empty);
    layout->setContentsMargins(0, 0, 0, 0);
    addWidget(empty);
}

void CSePa_TypeControlStack::ShowCurrentType(bool show)
{
    // Type 3 leads to page 4, and the initial type -1 leads to page 0.
    int target = show ? m_iCurrentType + 1 : 0;
    // A type without a page (none chosen yet, or one the panel did not add) shows nothing.
    if (target < 0 || target >= count())
        target = 0;
    if (target == currentIndex())
        return;
    setCurrentIndex(target);
    // A stacked widget's size hint covers hidden pages too, unless their policy is Ignored. So the
    // page just left has to be set back, and adjustSize must come after the loop.
    for (int page = 0; page < count(); ++page)
        widget(page)->setSizePolicy(QSizePolicy::MinimumExpanding,
                                    page == target ? QSizePolicy::Maximum : QSizePolicy::Ignored);
    adjustSize();
}

void CSePa_TypeControlStack::enterEvent(QEnterEvent *event)
{
    if (m_iCurrentType == kDepthMapType)
        emit SigEnter();
    QStackedWidget::enterEvent(event);
}

void CSePa_TypeControlStack::leaveEvent(QEvent *event)
{
    if (m_iCurrentType == kDepthMapType)
        emit SigLeave();
    QStackedWidget::leaveEvent(event);
}

// ---- Pages

CSePa_TypeControlStack::CNestedTypeControl::CNestedTypeControl(QWidget *reference, QWidget *parent)
    : QWidget(parent), m_pReference(reference)
{
    // Must match the #TypeControl selector in UpdateBackground, which keeps the gradient off the
    // child widgets.
    setObjectName(QStringLiteral("TypeControl"));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Ignored);
}

void CSePa_TypeControlStack::CNestedTypeControl::UpdateBackground()
{
    if (!m_pReference)
        return;
    // Brings the reference to the size of its content first, as its height is the divisor below.
    m_pReference->adjustSize();
    const int referenceHeight = m_pReference->height();
    if (referenceHeight <= 0)
        return;
    // Measured through global positions, so a page outside the reference's children
    // still gets a (clamped) slice instead of a mapping error.
    const int y0 = mapToGlobal(QPoint(0, 0)).y() - m_pReference->mapToGlobal(QPoint(0, 0)).y();
    const int y1 = y0 + height();
    // For a reference 400 high and a page 200 high that starts 100 below its top, t0 is 0.25 and
    // t1 is 0.75.
    const float t0 = float(y0) / float(referenceHeight);
    const float t1 = float(y1) / float(referenceHeight);

    const std::optional<QColor> top = typeControlStyleColor(QStringLiteral("STYLE_BOXCOLOR+1"));
    const std::optional<QColor> bottom = typeControlStyleColor(QStringLiteral("STYLE_BOXCOLOR"));
    if (!top || !bottom)
        return;
    const QColor start = Helper::Interpolate(*top, *bottom, t0).darker(115);
    const QColor end = Helper::Interpolate(*top, *bottom, t1).darker(115);

    QString style = QStringLiteral("#TypeControl { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                                   "stop: 0 #ColorStart, stop: 1 #ColorEnd); }");
    // The # already stands in the template in front of both markers.
    style.replace(QStringLiteral("ColorStart"), typeControlHex(start), Qt::CaseSensitive);
    style.replace(QStringLiteral("ColorEnd"), typeControlHex(end), Qt::CaseSensitive);
    setStyleSheet(style);
}

void CSePa_TypeControlStack::CNestedTypeControl::resizeEvent(QResizeEvent *event)
{
    UpdateBackground();
    QWidget::resizeEvent(event);
}

// The page may have moved while hidden without being resized, so the slice is measured again.
void CSePa_TypeControlStack::CNestedTypeControl::showEvent(QShowEvent *event)
{
    UpdateBackground();
    QWidget::showEvent(event);
}

// ---- Nested container

CSePa_NestedControlWidget::CSePa_NestedControlWidget(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    new QVBoxLayout(this);
    // An explicit hide keeps the container hidden when its parent is shown; it needs its own show
    // call.
    hide();
}
