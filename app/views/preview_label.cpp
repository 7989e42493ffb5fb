// Mouse handling of the image view's scroll area and picture label.

#include "views/preview_label.h"

#include "foundation/application_cursors.h"
#include "foundation/thread_safe_pixmap.h"

#include "core/scalar_math.h"
#include "views/pixel_loupe.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

// Starts at -1, so isPipetteActive stays false until a picker writes 4.
int g_PickerPickMode = -1;

// --- _QScrollArea

_QScrollArea::_QScrollArea(QWidget *parent) : QScrollArea(parent) {}

// Keeps the pointer and scroll-bar positions of the press. Every later move reports its offset
// from these, so a drag does not add up errors from step to step.
void _QScrollArea::mousePressEvent(QMouseEvent *event)
{
    setCursor(g_CursorClosedHand);
    const QPoint position = event->position().toPoint();
    m_iPressX = position.x();
    m_iPressY = position.y();
    m_iDragDistanceSquared = 0;
    m_bLeftPress = event->button() == Qt::LeftButton;
    m_iScrollStartX = horizontalScrollBar()->value();
    m_iScrollStartY = verticalScrollBar()->value();
    if (!m_bPressed) {
        m_bPressed = true;
        viewport()->update();
    }
    if (event->button() == Qt::RightButton)
        emit SigSwapImage(true);
    QScrollArea::mousePressEvent(event);
}

void _QScrollArea::mouseReleaseEvent(QMouseEvent *event)
{
    setCursor(g_CursorOpenHand);
    if (m_bPressed) {
        m_bPressed = false;
        viewport()->update();
    }
    if (event->button() == Qt::RightButton)
        emit SigSwapImage(false);
    QScrollArea::mouseReleaseEvent(event);
}

void _QScrollArea::mouseMoveEvent(QMouseEvent *event)
{
    // A picker that holds the override cursor uses the pointer itself; a move without a
    // press of ours (a drag begun elsewhere) has no start to scroll from.
    if (m_bPressed && QApplication::overrideCursor() == nullptr) {
        const QPoint position = event->position().toPoint();
        const int dx = m_iPressX - position.x();
        const int dy = m_iPressY - position.y();
        // Measured from the press point, so it falls back to 0 when the pointer returns there; an
        // offset of 3 and 4 pixels gives 25.
        m_iDragDistanceSquared = dx * dx + dy * dy;
        emit cursorDrag(dx, dy, quint32(m_iScrollStartX), quint32(m_iScrollStartY));
    }
    QScrollArea::mouseMoveEvent(event);
}

void _QScrollArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClick();
    QScrollArea::mouseDoubleClickEvent(event);
}

void _QScrollArea::resizeEvent(QResizeEvent *event)
{
    // Sent before the base class adjusts the scroll bars, so a directly connected slot sees the
    // new size with the old scroll ranges.
    emit sizeUpdated();
    QScrollArea::resizeEvent(event);
}

// --- _QPreviewLabel

_QPreviewLabel::_QPreviewLabel(_QScrollArea *scrollArea)
    : QLabel(scrollArea), m_pScrollArea(scrollArea),
      m_pMagnifier(new QLabel(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint))
{
    setObjectName(QStringLiteral("previewLabel"));
    m_pMagnifier->setObjectName(QStringLiteral("previewMagnifier"));
    // Seven cells of 15 pixels in each direction, the block updateMagnifier reads. The window has
    // no parent that would delete it, so the destructor does.
    m_pMagnifier->setFixedSize(105, 105);
    m_pMagnifier->hide();
    m_FilmStrip.load(QStringLiteral(":/images/Filmstreifen.png"));
    setMouseTracking(true);
    // The overlays keep their place in the visible area while the picture moves under
    // them, so a scroll repaints the whole visible part (from the kept scaled picture).
    connect(scrollArea->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

_QPreviewLabel::~_QPreviewLabel()
{
    delete m_pMagnifier;
}

// Scales by picture width over label width: a 2000 pixel picture on a 500 pixel label has r = 4,
// so label x 100 becomes 400. Clamping keeps positions outside the label, as in a drag, on valid
// pixels. Without a picture pos is left unchanged.
bool _QPreviewLabel::picturePosition(QPointF labelPos, QPoint &pos)
{
    const QPixmap picture = pixmap();
    if (picture.isNull() || width() <= 0)
        return false;
    // The label keeps the picture's aspect ratio: one factor serves both directions.
    const float r = float(picture.width()) / float(width());
    pos.setX(std::clamp(int(float(labelPos.x()) * r), 0, picture.width() - 1));
    pos.setY(std::clamp(int(float(labelPos.y()) * r), 0, picture.height() - 1));
    return true;
}

bool _QPreviewLabel::isPipetteActive() const
{
    // Needs both conditions: the mode alone does not count once the override cursor is gone.
    return QApplication::overrideCursor() != nullptr && g_PickerPickMode == 4;
}

void _QPreviewLabel::enterEvent(QEnterEvent *event)
{
    m_bPointerInside = true;
    // Makes the magnifier visible on entry; mouseMoveEvent only fills, places or hides it.
    m_pMagnifier->setVisible(isPipetteActive());
    QLabel::enterEvent(event);
}

void _QPreviewLabel::leaveEvent(QEvent *event)
{
    m_bPointerInside = false;
    m_pMagnifier->hide();
    QLabel::leaveEvent(event);
}

void _QPreviewLabel::wheelEvent(QWheelEvent *event)
{
    QPoint pos;
    if (!picturePosition(event->position(), pos)) {
        QLabel::wheelEvent(event);
        return;
    }
    emit wheelZoom(event->angleDelta().y(), pos);
    event->accept(); // the scroll area must not scroll as well
}

void _QPreviewLabel::mouseMoveEvent(QMouseEvent *event)
{
    QPoint pos;
    if (picturePosition(event->position(), pos)) {
        const QImage &picture = m_Picture.Source(pixmap());
        emit moveSignal(pos, picture.pixel(pos));
        if (isPipetteActive())
            updateMagnifier(pos, event->globalPosition().toPoint());
        else
            m_pMagnifier->hide();
    }
    QLabel::mouseMoveEvent(event);
}

void _QPreviewLabel::updateMagnifier(QPoint pos, QPoint globalPos)
{
    const QImage &picture = m_Picture.Source(pixmap());
    const int lastX = picture.width() - 1;
    const int lastY = picture.height() - 1;
    // The 7 x 7 block stays inside the picture; pictures narrower than the block repeat
    // their edge pixels.
    const int cx = MP_Clamp(pos.x(), 3, lastX - 3);
    // Near an edge the block stops while the pointer goes on: in a picture 100 rows high, y 99
    // gives cy 96 and rows 93 to 99, so the picked pixel is not in the middle cell. Below 7 rows
    // the upper bound is less than 3, which std::clamp does not allow.
    const int cy = MP_Clamp(pos.y(), 3, lastY - 3);
    uint32_t cells[49];
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i)
            cells[j * 7 + i] =
                picture.pixel(std::clamp(cx - 3 + i, 0, lastX), std::clamp(cy - 3 + j, 0, lastY));
    QImage loupe(105, 105, QImage::Format_ARGB32);
    if (!loupe.isNull()) {
        // Rows of 32-bit pixels have no padding, so the image memory serves as one array of 105 x
        // 105 values.
        MP_UI_RenderPixelLoupe(105, 105, 7, 7, cells, reinterpret_cast<uint32_t *>(loupe.bits()));
        CThreadSafePixmap magnified(&loupe);
        m_pMagnifier->setPixmap(magnified.m_Pixmap);
    }
    // The offset keeps the window from under the pointer, where it would hide the picked pixel and
    // could cause a leaveEvent.
    m_pMagnifier->move(globalPos + QPoint(10, 10));
}

QPoint _QPreviewLabel::viewPoint(int x, int y) const
{
    // The parent is the viewport once the scroll area has taken the label as its widget. Scrolled
    // right by 200 pixels, viewport x 10 is label x 210, which keeps overlays in place.
    return mapFrom(parentWidget(), QPoint(x, y));
}

QSize _QPreviewLabel::viewSize() const
{
    return m_pScrollArea->size();
}
