/*
 * Draws the thumbnails of the selective painter and the small buttons laid over the texture ones.
 * The setters of CSePa_Thumbnail record what to show, and SetIconMode() renders it into the
 * button's icon or leaves it due while there is no room. CSePa_ThumbnailButton is no widget:
 * CSePa_TextureThumbnail paints its five, passes them the mouse events and turns the presses of
 * three into signals. Rendering goes through two scratch buffers shared by all thumbnails, so it
 * belongs on the GUI thread.
 */
#include "selectivepainter/thumbnails.h"

#include "foundation/GUI/metrics.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/Helper/exceptions.h"
#include "foundation/Helper/image_buffers.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/thread_safe_pixmap.h"

#include "core/engine_state.h"
#include "core/resample.h"
#include "views/display_conversion.h"
#include "views/label_renderers.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cstdio>

namespace
{

// The icon scratch buffers all thumbnails render into, one after the other on the GUI
// thread; they only grow.
Helper::CGrowingBuffer<quint32> &thumbnailArgbScratch()
{
    static Helper::CGrowingBuffer<quint32> buffer;
    return buffer;
}

Helper::CGrowingBuffer<quint16> &thumbnailRgb48Scratch()
{
    static Helper::CGrowingBuffer<quint16> buffer;
    return buffer;
}

// Room for count elements; null when the buffer is still empty.
template <typename T> T *thumbnailScratchFor(Helper::CGrowingBuffer<T> &buffer, qint64 count)
{
    // The count is narrowed to 32 bits. The pointer handed out holds only until the next request
    // on the same buffer, which may have to grow it.
    buffer.tCreate(unsigned(count), Helper::eCP_NO_CLEAR);
    return buffer.HandleClearPolicy();
}

// These three belong together: the smallest thumbnail of 20 less the margin of 10 leaves an icon
// of 10, which just passes the kThumbnailMinIcon test of the render methods.
constexpr int kThumbnailMinSide = 20;
constexpr int kThumbnailIconMargin = 10;
constexpr int kThumbnailMinIcon = 10;
constexpr int kThumbnailButtonDelayMs = 500;

} // namespace

// ---------------------------------------------------------------------------------------
// CSePa_Thumbnail

CSePa_Thumbnail::CSePa_Thumbnail(QWidget *parent, bool chessboardWhenEmpty)
    : GUI::COpacityPushButton(parent), m_bChessboardWhenEmpty(chessboardWhenEmpty)
{
}

// The buffers are shared, so this takes them from the remaining thumbnails too. Each render asks
// for its room anew before drawing, so none may keep a scratch pointer beyond its own call.
CSePa_Thumbnail::~CSePa_Thumbnail()
{
    thumbnailArgbScratch().Destroy();
    thumbnailRgb48Scratch().Destroy();
    std::fflush(stdout);
}

// Sides below 20 are raised to 20, and the icon is 10 smaller: a target of 74 x 74 gives an icon
// of 64 x 64. An empty target is ignored.
void CSePa_Thumbnail::SetThumbnailSize(const QSize &target)
{
    if (target.width() <= 0 || target.height() <= 0)
        return;
    const QSize size(std::max(target.width(), kThumbnailMinSide), std::max(target.height(), kThumbnailMinSide));
    const QSize icon = size - QSize(kThumbnailIconMargin, kThumbnailIconMargin);
    if (size != this->size() || minimumSize() != size || maximumSize() != size || iconSize() != icon) {
        setFixedSize(size);
        setIconSize(icon);
        // The icon was drawn for the old size; 0 makes SetIconMode() draw it again.
        m_iAppliedMode = 0;
    }
    // Called even when the size is unchanged, since a picture may still be due from an earlier
    // attempt.
    SetIconMode();
}

// Forgets slot, selection and picture. What remains is the chessboard or no icon, as chosen at
// construction; if that is shown already, SetIconMode() does nothing.
void CSePa_Thumbnail::Clear()
{
    m_iTextureSlot = -1;
    m_bSelected = false;
    m_pImage = nullptr;
    m_iImageWidth = 0;
    m_iImageHeight = 0;
    m_iRequestedMode = m_bChessboardWhenEmpty ? eIM_CHESSBOARD : eIM_NONE;
    SetIconMode();
}

// Keeps the pointer, not a copy. The pixels must stay valid until another picture, a texture or
// Clear() replaces them, because a change of size reads them again.
void CSePa_Thumbnail::SetImage(const uint16_t *pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0) {
        Clear();
        return;
    }
    m_iTextureSlot = -1;
    m_pImage = pixels;
    m_iImageWidth = width;
    m_iImageHeight = height;
    m_iRequestedMode = eIM_IMAGE;
    m_iAppliedMode = 0; // the pixels behind the same view may have changed
    SetIconMode();
}

// A negative slot clears the thumbnail. Naming the slot already shown draws it again, which the
// selector's Update() relies on after a texture has changed.
void CSePa_Thumbnail::SetTexture(int slot, bool selected)
{
    if (slot < 0) {
        Clear();
        return;
    }
    m_pImage = nullptr;
    m_iImageWidth = 0;
    m_iImageHeight = 0;
    m_iTextureSlot = slot;
    m_bSelected = selected;
    m_iRequestedMode = eIM_TEXTURE;
    m_iAppliedMode = 0;
    SetIconMode();
}

// Draws only when the requested mode is not the applied one. Setters that need a fresh drawing
// within the same mode therefore reset m_iAppliedMode first.
void CSePa_Thumbnail::SetIconMode()
{
    if (m_iRequestedMode == m_iAppliedMode)
        return;
    bool drawn = true;
    switch (m_iRequestedMode) {
    case eIM_NONE:
        if (!icon().isNull())
            setIcon(QIcon());
        break;
    case eIM_CHESSBOARD:
        drawn = RenderChessboard();
        break;
    case eIM_IMAGE:
        // An exception from here leaves m_iAppliedMode untouched, so the picture remains due.
        drawn = RenderImage();
        break;
    case eIM_TEXTURE:
        drawn = RenderTexture();
        break;
    default:
        break;
    }
    // A picture asked for before the thumbnail had room for it stays due: the next call,
    // at the latest the one that gives the thumbnail its size, draws it.
    if (drawn)
        m_iAppliedMode = m_iRequestedMode;
}

// Serves the chessboard mode and is also the placeholder RenderTexture() falls back on. False
// means the icon is still too small or the drawing failed.
bool CSePa_Thumbnail::RenderChessboard()
{
    const QSize size = iconSize();
    if (size.width() < kThumbnailMinIcon || size.height() < kThumbnailMinIcon)
        return false;
    QImage image(size, QImage::Format_ARGB32);
    if (!Helper::DrawCheckerboard(image, 8, QColor(0x585858), QColor(0xA8A8A8)))
        return false;
    setIcon(QIcon(QPixmap::fromImage(image)));
    return true;
}

bool CSePa_Thumbnail::RenderImage()
{
    const QSize size = iconSize();
    if (size.width() < kThumbnailMinIcon || size.height() < kThumbnailMinIcon || !m_pImage || m_iImageWidth <= 0 ||
        m_iImageHeight <= 0)
        return false;
    // The picture keeps its proportions within the icon. One so narrow that a side shrinks to
    // nothing is answered with an exception, not with a later retry.
    const QSize fitted = Helper::FitToAspectRatio(size, QSize(m_iImageWidth, m_iImageHeight), 0);
    if (fitted.width() <= 0 || fitted.height() <= 0)
        throw Helper::CExceptionInvalidParameter();
    // Multiplied in 64 bits. A fitted size of 64 x 32 makes 2048 pixels, thus 6144 values for the
    // 16-bit RGB buffer and 2048 for the ARGB one.
    const qint64 pixels = qint64(fitted.width()) * fitted.height();
    quint16 *resampled = thumbnailScratchFor(thumbnailRgb48Scratch(), pixels * 3);
    quint32 *argb = thumbnailScratchFor(thumbnailArgbScratch(), pixels);
    if (!resampled || !argb)
        return false;
    // Scales the whole source picture, from its origin to its full width and height, to the fitted
    // size.
    MP_MT_ResampleRGB16(float(fitted.width()), float(fitted.height()), float(fitted.width()), float(m_iImageWidth),
                        float(m_iImageHeight), 0.0f, 0.0f, float(m_iImageWidth), float(m_iImageHeight), m_pImage,
                        resampled);
    MP_UI_ConvertRGB48ToARGB32(fitted.width(), fitted.height(), resampled, argb);
    // Wraps the scratch memory without copying it; rows follow each other without padding, hence
    // four bytes times the width.
    QImage image(reinterpret_cast<const uchar *>(argb), fitted.width(), fitted.height(), fitted.width() * 4,
                 QImage::Format_ARGB32);
    CThreadSafePixmap pixmap(&image);
    CThreadSafePixmap::CreatePixmapThreadSafe(&pixmap);
    setIcon(QIcon(pixmap.m_Pixmap));
    return true;
}

// Fills the whole icon with the slot's texture and, for the selected one, draws a frame into it.
// Any result of the renderer other than 1 counts as no texture.
bool CSePa_Thumbnail::RenderTexture()
{
    const QSize size = iconSize();
    const int w = size.width();
    const int h = size.height();
    if (w < kThumbnailMinIcon || h < kThumbnailMinIcon || m_iTextureSlot < 0)
        return false;
    quint32 *argb = thumbnailScratchFor(thumbnailArgbScratch(), qint64(w) * h);
    if (!argb || MP_UI_RenderTextureThumbnail(w, h, argb, m_iTextureSlot) != 1) {
        // An empty slot shows the placeholder, never the texture the slot held before (the
        // user picks an empty slot to load a texture into it).
        return RenderChessboard();
    }
    // The image writes straight into the scratch buffer, so the painter below draws the frame over
    // the rendered texture in place.
    QImage image(reinterpret_cast<uchar *>(argb), w, h, w * 4, QImage::Format_ARGB32);
    if (m_bSelected) {
        bool ok = false;
        // The style tag is expected to turn into a hexadecimal colour. If it does not parse, the
        // thumbnail goes without a frame.
        const uint rgb = GUI::ReplaceStyleTags(QStringLiteral("STYLE_SELECTCOLOR")).toUInt(&ok, 16);
        if (ok) {
            QPainter painter(&image);
            // A one-pixel outline through the corners (i, i) and (w - 2 - i, h - 2 - i)
            // covers pixel ring i.
            const auto ring = [&](int i, QRgb color) {
                // An outline drawn with a one-pixel pen ends one pixel beyond the rectangle at the
                // right and bottom, hence the 2: for w = 64 and i = 0 the rectangle ends at 62 and
                // the line lies on column 63.
                painter.setPen(QPen(QColor(color), 1));
                painter.drawRect(QRect(QPoint(i, i), QPoint(w - 2 - i, h - 2 - i)));
            };
            // Two rings in the select colour and a dark one inside them, or four and two from a
            // screen width of 3840.
            const int selectRings = MP_UI_GetScreenWidth() >= 3840 ? 4 : 2;
            const int darkRings = selectRings / 2;
            for (int i = 0; i < selectRings; ++i)
                ring(i, rgb);
            for (int i = selectRings; i < selectRings + darkRings; ++i)
                ring(i, 0x2E2E2E);
        }
    }
    setIcon(QIcon(QPixmap::fromImage(image)));
    return true;
}

// ---------------------------------------------------------------------------------------
// CSePa_ThumbnailButton

CSePa_ThumbnailButton::CSePa_ThumbnailButton(QWidget *owner, bool delayed)
    : QObject(nullptr), m_pOwner(owner), m_bDelayed(delayed), m_pTimer(new QTimer(this))
{
    // The button has no QObject parent, so whoever creates it must delete it. The timer is its
    // child and goes with it.
    m_pTimer->setSingleShot(true);
    m_pTimer->setInterval(kThumbnailButtonDelayMs);
    connect(m_pTimer, &QTimer::timeout, this, &CSePa_ThumbnailButton::OnShowTimer);
}

// Puts the button back at the origin, so MoveTo() has to follow. The inset leaves an icon of about
// 20 pixels: a side of 48 gives 14 on each edge, and up to a side of 21 the icon fills the button.
void CSePa_ThumbnailButton::SetButtonSize(int side)
{
    m_Rect = QRect(0, 0, side, side);
    m_iInset = std::max(0, (side - 20) / 2);
    m_IconRect = m_Rect.adjusted(m_iInset, m_iInset, -m_iInset, -m_iInset);
}

// Icon and button move by the same offset, which keeps the inset.
void CSePa_ThumbnailButton::MoveTo(const QPoint &topLeft)
{
    const QPoint offset = topLeft - m_Rect.topLeft();
    m_Rect.translate(offset);
    m_IconRect.translate(offset);
}

bool CSePa_ThumbnailButton::IsWaiting() const
{
    return m_pTimer->isActive();
}

// Repaints at once and only the button's area. State must be changed before the call, since the
// owner's paintEvent() reads it right away, and the call must not be made while painting.
void CSePa_ThumbnailButton::RepaintOwner() const
{
    if (m_pOwner)
        m_pOwner->repaint(m_Rect);
}

// A delayed button only starts its timer. Mouse moves call this again and again, and a running
// timer is left alone, so the 500 ms count from the first call.
void CSePa_ThumbnailButton::Show()
{
    if (m_bShown)
        return;
    if (m_bDelayed) {
        if (!m_pTimer->isActive())
            m_pTimer->start();
    } else {
        m_bShown = true;
        RepaintOwner();
    }
}

// Also cancels a showing that is still waiting. A button that is neither shown nor waiting causes
// no repaint.
void CSePa_ThumbnailButton::Hide()
{
    if (m_pTimer->isActive())
        m_pTimer->stop();
    if (m_bShown) {
        m_bShown = false;
        RepaintOwner();
    }
}

void CSePa_ThumbnailButton::OnShowTimer()
{
    if (!m_bEnabled)
        return;
    m_bShown = true;
    // The pointer may already rest where the button appears, and no move event would then report
    // it, so the hover state is worked out from the cursor position.
    if (m_pOwner)
        UpdateHover(m_pOwner->mapFromGlobal(QCursor::pos()));
    RepaintOwner();
}

// Switches between normal and hover only; a pressed button stays pressed wherever the pointer
// goes, until HandleRelease().
void CSePa_ThumbnailButton::UpdateHover(const QPoint &position)
{
    // The strict test leaves out the edge pixels: in a button from 0 to 47 the positions 1 to 46
    // count as inside.
    const bool inside = m_Rect.contains(position, true);
    if (m_iState == eS_NORMAL && inside) {
        m_iState = eS_HOVER;
        // The flag marks a tooltip as this button's own, so that it is shown once per entry and
        // only this button's tooltip is hidden again.
        if (!m_bTooltipShown && m_pOwner) {
            QToolTip::showText(QCursor::pos(), m_sText, m_pOwner);
            m_bTooltipShown = true;
        }
    } else if (m_iState == eS_HOVER && !inside) {
        m_iState = eS_NORMAL;
        if (m_bTooltipShown) {
            QToolTip::hideText();
            m_bTooltipShown = false;
        }
    }
}

// Returns to normal without a pointer position, for use when the pointer has left the thumbnail
// altogether.
void CSePa_ThumbnailButton::ResetState()
{
    if (m_bTooltipShown) {
        QToolTip::hideText();
        m_bTooltipShown = false;
    }
    if (m_iState != eS_NORMAL) {
        m_iState = eS_NORMAL;
        RepaintOwner();
    }
}

// Every button gets every release; one that was not pressed before ignores it.
void CSePa_ThumbnailButton::HandleRelease(QMouseEvent *event)
{
    if (!m_bEnabled || !m_bShown)
        return;
    const QPoint position = event->position().toPoint();
    const bool inside = m_Rect.contains(position, true);
    if (m_iState != eS_PRESSED)
        return;
    // Back to normal first, because UpdateHover() does nothing in the pressed state; it then picks
    // hover if the pointer is still on the button. The signal goes out last, as its handler may
    // hide this button.
    m_iState = eS_NORMAL;
    UpdateHover(position);
    RepaintOwner();
    // Only a press that is also released on the button counts.
    if (inside)
        emit SigPressed();
}

// Fill and icon mode follow the state. The frame is light at the top left and dark at the bottom
// right, and swapped while pressed, so the button seems to sink in.
void CSePa_ThumbnailButton::Paint(QPainter &painter) const
{
    if (!m_bEnabled || !m_bShown)
        return;
    const bool hover = m_iState == eS_HOVER;
    const bool pressed = m_iState == eS_PRESSED;
    const QColor fill = QColor(QRgb(m_iState == eS_NORMAL ? MP_UI_GetDarkColor() : MP_UI_GetMainColor()));
    const QIcon::Mode mode = pressed ? QIcon::Selected : (hover ? QIcon::Active : QIcon::Normal);
    painter.fillRect(m_Rect, fill);

    const QColor light(Qt::darkGray);
    const QColor shade = light.darker(200);
    const QColor &topLeft = pressed ? shade : light;
    const QColor &bottomRight = pressed ? light : shade;
    painter.setPen(topLeft);
    painter.drawLine(m_Rect.topLeft(), m_Rect.topRight());
    painter.drawLine(m_Rect.topLeft(), m_Rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(m_Rect.topRight(), m_Rect.bottomRight());
    painter.drawLine(m_Rect.bottomLeft(), m_Rect.bottomRight());

    if (!m_Icon.isNull())
        painter.drawPixmap(m_IconRect, m_Icon.pixmap(m_IconRect.size(), mode, QIcon::Off));
}

// ---------------------------------------------------------------------------------------
// CSePa_TextureThumbnail

CSePa_TextureThumbnail::CSePa_TextureThumbnail(QWidget *parent) : CSePa_Thumbnail(parent, false)
{
    struct SOverlayRole {
        bool delayed;
        const char *icon;
        QString tooltip;
        void (CSePa_TextureThumbnail::*slot)();
    };
    // The order must be that of the eB_ constants, since the index becomes the place in m_Buttons.
    // Open and close share a corner and appear with a delay; the other three appear at once.
    const SOverlayRole roles[eB_COUNT] = {
        {true, "SP_texture_additional", tr("tooltip Selective Painter Window Texture Open Additional"),
         &CSePa_TextureThumbnail::OnOpenPresssed},
        {true, "SP_texture_hide", tr("tooltip Selective Painter Window Texture Close Additional"),
         &CSePa_TextureThumbnail::OnClosePresssed},
        {false, "SP_texture_Load", tr("tooltip Selective Painter Window Texture Load"),
         &CSePa_TextureThumbnail::OnLoadPresssed},
        {false, "SP_texture_Save", tr("tooltip Selective Painter Window Texture Save"),
         &CSePa_TextureThumbnail::OnSavePressed},
        {false, "SP_texture_Delete", tr("tooltip Selective Painter Window Texture Delete"),
         &CSePa_TextureThumbnail::OnDeletePresssed},
    };
    for (int i = 0; i < eB_COUNT; ++i) {
        auto *button = new CSePa_ThumbnailButton(this, roles[i].delayed);
        button->SetIcon(QIcon::fromTheme(QString::fromLatin1(roles[i].icon)));
        button->SetText(roles[i].tooltip);
        connect(button, &CSePa_ThumbnailButton::SigPressed, this, roles[i].slot);
        m_Buttons[size_t(i)] = button;
    }
    // Without tracking, Qt reports moves only while a mouse button is held, and the overlay would
    // not react to hovering.
    setMouseTracking(true);
}

CSePa_TextureThumbnail::~CSePa_TextureThumbnail()
{
    // The buttons were created without a parent, so nothing else deletes them.
    for (CSePa_ThumbnailButton *button : m_Buttons)
        delete button;
}

// Closes the overlay from outside, including buttons whose delay is still running.
void CSePa_TextureThumbnail::ResetButtons()
{
    for (CSePa_ThumbnailButton *button : m_Buttons)
        button->Hide();
}

void CSePa_TextureThumbnail::LayoutButtons()
{
    const QSize icon = iconSize();
    int m = std::min(icon.width(), icon.height()) / 3;
    // A third of the icon's shorter side, held to 10..24 and rounded down to an even number: an
    // icon of 64 gives 21 and then 20, before scaling.
    m = std::clamp(m, 10, 24) & ~1;
    const int side = GUI::ScaledSize(m, 2.0f);
    const int w = icon.width();
    const int h = icon.height();
    // Open and close lie at the top right, load at the top left, save at the bottom left and
    // delete at the bottom right. The icon is 10 smaller than the thumbnail, so ending at its
    // width leaves 10 pixels free at the right, matching the 10 at the left.
    const QPoint corners[eB_COUNT] = {QPoint(w - side, 10), QPoint(w - side, 10), QPoint(10, 10), QPoint(10, h - side),
                                      QPoint(w - side, h - side)};
    for (int i = 0; i < eB_COUNT; ++i) {
        m_Buttons[size_t(i)]->SetButtonSize(side);
        m_Buttons[size_t(i)]->MoveTo(corners[i]);
    }
}

// The close button stands for the whole extra set. Its waiting time counts as open; otherwise a
// mouse move in the 500 ms after opening would hide it again and bring back the open button.
bool CSePa_TextureThumbnail::ExtraButtonsClosed() const
{
    const CSePa_ThumbnailButton *close = m_Buttons[eB_CLOSE];
    return !close->IsShown() && !close->IsWaiting();
}

void CSePa_TextureThumbnail::paintEvent(QPaintEvent *event)
{
    // The thumbnail goes first so that the buttons lie on top of it.
    CSePa_Thumbnail::paintEvent(event);
    // Delete is usable only on a slot with a texture. The flag is set before painting, and the
    // hover and press handling goes by the value of the last paint.
    for (int i = 0; i < eB_COUNT; ++i)
        m_Buttons[size_t(i)]->SetEnabled(i != eB_DELETE || m_bHasTexture);
    QPainter painter(this);
    for (const CSePa_ThumbnailButton *button : m_Buttons)
        button->Paint(painter);
}

void CSePa_TextureThumbnail::resizeEvent(QResizeEvent *event)
{
    LayoutButtons();
    CSePa_Thumbnail::resizeEvent(event);
}

void CSePa_TextureThumbnail::showEvent(QShowEvent *event)
{
    LayoutButtons();
    CSePa_Thumbnail::showEvent(event);
}

void CSePa_TextureThumbnail::mouseMoveEvent(QMouseEvent *event)
{
    // While the extra set is closed, any move over the thumbnail asks for the open button, which
    // then appears after its delay.
    if (ExtraButtonsClosed()) {
        m_Buttons[eB_OPEN]->Show();
        m_Buttons[eB_CLOSE]->Hide();
    }
    const QPoint position = event->position().toPoint();
    for (CSePa_ThumbnailButton *button : m_Buttons) {
        if (!button->IsEnabled() || !button->IsShown())
            continue;
        const int before = button->State();
        button->UpdateHover(position);
        // Repaints only on a change of state, as moves arrive in quick succession.
        if (button->State() != before)
            repaint(button->Rect());
    }
    CSePa_Thumbnail::mouseMoveEvent(event);
}

void CSePa_TextureThumbnail::leaveEvent(QEvent *event)
{
    // An open extra set stays when the pointer leaves; its close button or ResetButtons() takes it
    // away. Otherwise the open button goes, along with a showing still pending.
    if (ExtraButtonsClosed()) {
        for (CSePa_ThumbnailButton *button : m_Buttons)
            button->Hide();
        for (CSePa_ThumbnailButton *button : m_Buttons)
            if (button->IsEnabled())
                button->ResetState();
    }
    CSePa_Thumbnail::leaveEvent(event);
}

void CSePa_TextureThumbnail::mousePressEvent(QMouseEvent *event)
{
    // Mouse events arrive accepted. Clearing that first lets the flag tell whether an overlay
    // button has taken the press.
    event->setAccepted(false);
    const QPoint position = event->position().toPoint();
    for (CSePa_ThumbnailButton *button : m_Buttons) {
        if (event->isAccepted())
            break;
        // The button must already be in hover, which a move or the show timer has set, so a press
        // moves it from hover to pressed.
        if (button->IsEnabled() && button->IsShown() && button->State() == CSePa_ThumbnailButton::eS_HOVER &&
            button->Rect().contains(position, true)) {
            button->SetState(CSePa_ThumbnailButton::eS_PRESSED);
            event->accept();
            repaint(button->Rect());
        }
    }
    // A press on an overlay button is not a press of the thumbnail.
    if (event->isAccepted())
        return;
    CSePa_Thumbnail::mousePressEvent(event);
}

void CSePa_TextureThumbnail::mouseReleaseEvent(QMouseEvent *event)
{
    // The handler of one button may show or hide others during this loop. Those just shown are not
    // in the pressed state and so ignore the same release.
    for (CSePa_ThumbnailButton *button : m_Buttons)
        button->HandleRelease(event);
    CSePa_Thumbnail::mouseReleaseEvent(event);
}

// Swaps the open button for the extra set: load, save and delete appear at once, close after its
// delay.
void CSePa_TextureThumbnail::OnOpenPresssed()
{
    std::printf("CSePa_TextureThumbnail::OnOpenPresssed()\n");
    std::fflush(stdout);
    m_Buttons[eB_OPEN]->Hide();
    for (int i = eB_CLOSE; i < eB_COUNT; ++i)
        m_Buttons[size_t(i)]->Show();
}

void CSePa_TextureThumbnail::OnClosePresssed()
{
    std::printf("CSePa_TextureThumbnail::OnClosePresssed()\n");
    std::fflush(stdout);
    // The reverse swap: the extra set goes at once and the open button comes back after its delay.
    m_Buttons[eB_OPEN]->Show();
    for (int i = eB_CLOSE; i < eB_COUNT; ++i)
        m_Buttons[size_t(i)]->Hide();
}

void CSePa_TextureThumbnail::OnLoadPresssed()
{
    std::printf("CSePa_TextureThumbnail::OnLoadPresssed()\n");
    std::fflush(stdout);
    // The thumbnail does not know its place in the grid; the selector's connection adds the
    // position to this signal and to those for saving and deleting.
    emit SigLoad();
}

void CSePa_TextureThumbnail::OnSavePressed()
{
    std::printf("CSePa_TextureThumbnail::OnSavePressed()\n");
    std::fflush(stdout);
    emit SigSave();
}

void CSePa_TextureThumbnail::OnDeletePresssed()
{
    std::printf("CSePa_TextureThumbnail::OnDeletePresssed()\n");
    std::fflush(stdout);
    // The overlay is left as it is; the selector hides the buttons of the whole grid once it has
    // handled the deletion.
    emit SigDelete();
}
