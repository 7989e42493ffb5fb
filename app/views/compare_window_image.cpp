// The compare window's picture: layout of the canvas in the view, panning, the radar and
// the zoom window, and the painting.

#include "views/compare_window.h"

#include "core/engine_state.h"
#include "core/resample.h"
#include "views/compare_window_rendering.h"
#include "views/display_conversion.h"

#include "foundation/GUI/drawing_helpers.h"
#include "foundation/Helper/maths_and_geometry.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kInset = 6;         // image area inside the widget, zoom image inside its window
constexpr int kRadarMargin = 42;  // radar clear of the widget's border
constexpr int kZoomBeside = 20;   // zoom window beside the mouse
// The window takes kZoomBeside + 12 pixels beyond its zoom area on either axis, 32 in all, so it
// turns while about 30 pixels are still free on the old side.
constexpr int kZoomTurnRoom = 62; // room the zoom window needs before it turns to the other side

// Inclusive corners one before the origin give width and height 0, so isEmpty() holds and the
// guards below treat such a rectangle as not laid out.
const QRect kReset(QPoint(0, 0), QPoint(-1, -1));

QColor Dark()
{
    return QColor::fromRgb(QRgb(MP_UI_GetBackgroundColor())).darker(300);
}

// Quotient rounded with halves upwards.
int RoundUp(double value)
{
    // Ties go towards plus infinity: 2.5 gives 3, and -2.5 gives -2.
    return int(std::floor(value + 0.5));
}

} // namespace

CSuRe_Image::CSuRe_Image(CSRCompareWindow *window) : GUI::CBaseLabel(window), m_pWindow(window)
{
    // Without tracking, Qt sends move events only while a button is held, and the zoom window
    // could not follow a hovering mouse.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    Init();
}

// Number of image widths the canvas spans: 2 side by side, 1 for the split modes. Dividing a
// canvas width by it gives the width of one image.
int CSuRe_Image::K() const
{
    const int mode = m_pWindow->TopControls()->m_iDisplayMode;
    return mode == 2 || mode == 3 ? 2 : 1;
}

QSize CSuRe_Image::ProcessedSize() const
{
    const SSRCompareData &data = m_pWindow->Record();
    return {data.m_iProcessedWidth, data.m_iProcessedHeight};
}

// Converts view coordinates to widget coordinates. A widget 800 wide has an image area of 788; a
// view of 600 then starts at (788 - 600) / 2 + 6 = 100.
QPoint CSuRe_Image::CentringOffset() const
{
    return {std::max(0, (m_ImageArea.width() - m_View.width()) / 2 + kInset),
            std::max(0, (m_ImageArea.height() - m_View.height()) / 2 + kInset)};
}

void CSuRe_Image::Init()
{
    m_Widget = m_ImageArea = m_RadarFrame = m_RadarRect = m_ZoomArea = m_ZoomPicture = m_ZoomWindowRect = kReset;
    m_RelZoomSource = SRelRect();
    m_LastMouse = QPoint(-1, -1);
    m_dCentreX = m_dCentreY = 0.5;
    ResetView();
    m_bZoomShown = false;
    m_iZoomSplit = 0;
    m_iZoomDirX = m_iZoomDirY = 1;
}

// Forgets the layout and ends a running drag, but keeps m_dCentreX and m_dCentreY, so that a new
// layout can return to the same place in the picture.
void CSuRe_Image::ResetView()
{
    m_Canvas = m_PlacedCanvas = m_View = m_Visible = m_RadarMarker = kReset;
    m_RelVisible = SRelRect();
    m_LastPan = QPoint(0, 0);
    m_iDragMode = 0;
    m_bRadarOffered = false;
    m_ViewOffset = QPoint(0, 0);
}

// The images go first because they wrap the buffers' memory without owning it; destroying the
// buffers first would leave them pointing at freed pixels.
void CSuRe_Image::ReleasePictures()
{
    for (QImage *image : {&m_AreaImage, &m_ViewImage, &m_RadarImage, &m_ZoomImage, &m_ZoomBackImage})
        *image = QImage();
    for (Helper::CARGB32Buffer *buffer :
         {&m_AreaBuffer, &m_ViewBuffer, &m_RadarBuffer, &m_ZoomBuffer, &m_ZoomBackBuffer})
        buffer->Destroy();
}

// The steps depend on their order: the layout sets the canvas and view, the radar rectangle must
// exist before RenderView() places the marker in it, and PlaceZoomWindow() reads the visible part,
// the relative position and the radar state found before it.
void CSuRe_Image::UpdateView(quint32 uiUpdateFlags)
{
    const CSuRe_TopControls &controls = *m_pWindow->TopControls();
    // These rectangles follow the widget's size on each call, whatever the flags. The view, the
    // checker images and the radar image do not, so a change of size needs their flags as well.
    m_Widget = QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1));
    m_ImageArea = m_Widget.adjusted(kInset, kInset, -kInset, -kInset);
    m_ZoomArea = QRect(0, 0, Helper::Round(0.34f * float(m_ImageArea.width())),
                       Helper::Round(0.34f * float(m_ImageArea.height())));
    bool repaintNeeded = (uiUpdateFlags & eUPDATE_REPAINT) != 0;

    if (uiUpdateFlags & eUPDATE_BACKGROUNDS) {
        RenderChecker(m_ImageArea, 60, m_AreaBuffer, m_AreaImage);
        RenderChecker(m_ZoomArea, 45, m_ZoomBackBuffer, m_ZoomBackImage);
    }
    if (uiUpdateFlags & eUPDATE_LAYOUT) {
        if (uiUpdateFlags & eUPDATE_START_CENTRE)
            LayoutView(m_pWindow->Record().m_fStartCentreX, m_pWindow->Record().m_fStartCentreY);
        else
            LayoutView(m_dCentreX, m_dCentreY);
    }
    if (uiUpdateFlags & eUPDATE_ZOOM_RESET) {
        m_bZoomShown = false;
        m_ZoomWindowRect = QRect(0, 0, 0, 0);
        m_iZoomSplit = 0;
        m_iZoomDirX = m_iZoomDirY = 1;
    }

    const QSize processed = ProcessedSize();
    if (!m_ImageArea.isEmpty() && !processed.isEmpty()) {
        const QSize radar = Helper::FitToAspectRatio(
            QSize(Helper::Round(float(m_ImageArea.width()) / 4.0f), Helper::Round(float(m_ImageArea.height()) / 4.0f)),
            processed, 0);
        const int mode = controls.m_iDisplayMode;
        // The radar stands on the original's side: right in modes 0 and 2, left in modes 1 and 3.
        // With a widget 800 wide and a radar 197 wide, the right position is 800 - 197 - 42 = 561.
        const int x = mode == 0 || mode == 2 ? m_Widget.width() - radar.width() - kRadarMargin : kRadarMargin;
        m_RadarRect = QRect(QPoint(x, m_Widget.height() - radar.height() - kRadarMargin), radar);
        m_RadarFrame = m_RadarRect.adjusted(-kInset, -kInset, kInset, kInset);
        if ((uiUpdateFlags & eUPDATE_RADAR) && RenderRadar())
            repaintNeeded = true;
    }

    if (!m_Canvas.isEmpty() && !m_View.isEmpty()) {
        // SetViewCentre() changes only the offset; the move takes effect here, which is why its
        // callers go on to UpdateView().
        m_PlacedCanvas = m_Canvas.translated(m_ViewOffset);
        m_Visible = m_PlacedCanvas & m_View;
        if ((uiUpdateFlags & eUPDATE_VIEW) && RenderView())
            repaintNeeded = true;
        // The least is visible at the ends of the sliding range, so testing both limits makes the
        // answer depend on the layout and not on the current position. A split image 1000 wide in
        // a view of 800 shows 400 columns at either end, about 0.4, so the radar is offered.
        QPoint limits[2];
        GetOffsetLimits(limits[0], limits[1]);
        double smallest = 1.0;
        for (const QPoint &limit : limits) {
            const SRelRect r = GetRelativeRect(m_Canvas.translated(limit), 0);
            smallest = std::min({smallest, r.width, r.height});
        }
        m_bRadarOffered = smallest < 0.95;
    }

    if (uiUpdateFlags & eUPDATE_ZOOM) {
        // A zoom window that was only hidden must leave the screen too.
        if (PlaceZoomWindow(m_LastMouse)) {
            RenderZoom();
            repaintNeeded = true;
        }
    }
    if (repaintNeeded)
        repaint();
}

// Both centre values are relative to one image, 0 to 1. With an empty image area or no processed
// size everything stays reset, and UpdateView() and paintEvent() then skip the picture.
void CSuRe_Image::LayoutView(double cx, double cy)
{
    ResetView();
    const QSize processed = ProcessedSize();
    if (m_ImageArea.isEmpty() || processed.width() <= 0 || processed.height() <= 0)
        return;
    m_Canvas = QRect(0, 0, K() * processed.width(), processed.height());
    // The view is at most two images wide in the split modes too, which leaves room for the canvas
    // to slide to either side of the middle. An image of 300 x 200 in a large area gets a view of
    // 600 x 200.
    m_View =
        QRect(QPoint(0, 0), Helper::BoundedTo(QSize(2 * processed.width(), processed.height()), m_ImageArea.size()));
    SetViewCentre(cx, cy);
}

// Vertically the canvas always covers the view, because the view is no higher than the image: the
// offset runs from vh - ch, which is 0 or less, to 0.
void CSuRe_Image::GetOffsetLimits(QPoint &first, QPoint &second) const
{
    first = second = QPoint(0, 0);
    if (m_Canvas.isEmpty() || m_View.isEmpty())
        return;
    const int vw = m_View.width(), vh = m_View.height(), cw = m_Canvas.width(), ch = m_Canvas.height();
    if (K() == 1) {
        // The canvas slides until either edge reaches the view's middle.
        first = QPoint(vw / 2 - cw, vh - ch);
        second = QPoint(vw / 2, 0);
    } else {
        // Half a view shows one image here, so the canvas stops when the image's edge reaches the
        // edge of its half. With images 1000 wide and a view of 800 the offset runs from 400 -
        // 1000 = -600 to 0.
        first = QPoint(vw / 2 - cw / 2, vh - ch);
        second = QPoint(0, 0);
    }
}

// Turns a relative centre into a canvas offset within the limits, then stores the centre really
// reached. Rendering is left to the caller.
void CSuRe_Image::SetViewCentre(double cx, double cy)
{
    if (m_Canvas.isEmpty() || m_View.isEmpty())
        return;
    const int iw = m_Canvas.width() / K(), ih = m_Canvas.height();
    // The point of the view where the centre belongs: the middle in the split modes, the middle of
    // the left half side by side.
    const QPoint anchor(K() == 1 ? m_View.width() / 2 : m_View.width() / 4, m_View.height() / 2);
    if (iw < 1 || ih < 1 || anchor == QPoint(0, 0))
        return;
    const QPoint p = Helper::Clamp(QPoint(Helper::Round(float(iw) * float(cx)), Helper::Round(float(ih) * float(cy))),
                                   QPoint(0, 0), QPoint(iw - 1, ih - 1));
    QPoint limits[2];
    GetOffsetLimits(limits[0], limits[1]);
    m_ViewOffset = Helper::Clamp(anchor - p, limits[0], limits[1]);
    // Reading the centre back from the limited offset keeps it from running on past the edge, so a
    // drag in the other direction works at once. Side by side, with images 1000 wide and a view of
    // 800, a request for 0 gives offset 0 and a stored centre of 200 / 1000 = 0.2.
    const QPoint c = Helper::Clamp(anchor - m_ViewOffset, QPoint(0, 0), QPoint(iw - 1, ih - 1));
    m_dCentreX = float(c.x()) / float(iw);
    m_dCentreY = float(c.y()) / float(ih);
}

// The visible part as fractions of the whole canvas. With inclusive 0 it ends at the last visible
// pixel's near edge, with 1 at its far edge: a canvas of 1000 at -100 in a view of 800 gives x =
// 0.1 and a width of 0.799 or 0.8. Nothing visible gives an all-zero rectangle.
CSuRe_Image::SRelRect CSuRe_Image::GetRelativeRect(const QRect &placedCanvas, int inclusive) const
{
    const QRect visible = placedCanvas & m_View;
    if (placedCanvas.isEmpty() || m_Canvas.isEmpty() || visible.isEmpty())
        return {};
    const int cw = m_Canvas.width(), ch = m_Canvas.height(), e = inclusive;
    const int sx = std::clamp(placedCanvas.left() < 0 ? -placedCanvas.left() : 0, 0, cw - 1 + e);
    const int ex = std::clamp(visible.width() - 1 + e + sx, 0, cw - 1 + e);
    const int sy = std::clamp(placedCanvas.top() < 0 ? -placedCanvas.top() : 0, 0, ch - 1 + e);
    const int ey = std::clamp(visible.height() - 1 + e + sy, 0, ch - 1 + e);
    const float x = std::clamp(float(sx) / float(cw), 0.0f, 1.0f), y = std::clamp(float(sy) / float(ch), 0.0f, 1.0f);
    const float right = std::clamp(float(ex) / float(cw), 0.0f, 1.0f);
    const float bottom = std::clamp(float(ey) / float(ch), 0.0f, 1.0f);
    return {x, y, right - x, bottom - y};
}

// Shared by the view and the zoom window. The request goes through the window's one record, so
// each call must set all its output fields again. The edges are fractions of one image and may
// pass 1 on the right when side by side.
bool CSuRe_Image::Render(Helper::CARGB32Buffer &buffer, QImage &image, const QSize &size, int split, float top,
                         float left, float bottom, float right)
{
    SSRCompareData &data = m_pWindow->Record();
    // Checked before the buffer may move, so that a refused rendering keeps the old picture.
    if (size.isEmpty() || !data.m_pOriginal || !data.m_pProcessed || data.m_iOriginalWidth <= 0 ||
        data.m_iOriginalHeight <= 0 || data.m_iProcessedWidth <= 0 || data.m_iProcessedHeight <= 0)
        return false;
    buffer.Create(size, Helper::eCP_ON_CREATE);
    const CSuRe_TopControls &controls = *m_pWindow->TopControls();
    data.m_pOutput = buffer.HandleClearPolicy();
    data.m_iOutputWidth = size.width();
    data.m_iOutputHeight = size.height();
    data.m_iSplitColumn = split;
    data.m_fTop = top;
    data.m_fLeft = left;
    data.m_fBottom = bottom;
    data.m_fRight = right;
    const int mode = controls.m_iDisplayMode;
    // A value outside 1 to 3 becomes mode 0, a split mode, which agrees with K().
    data.m_iDisplayMode = mode >= 1 && mode <= 3 ? mode : 0;
    data.m_iSampling = controls.m_iSampling == 1 ? 1 : 0;
    if (MP_UI_RenderCompareImage(&data) != 0)
        return false;
    // The image wraps the buffer without copying, so the buffer must live as long as the image.
    image = QImage(reinterpret_cast<uchar *>(data.m_pOutput), size.width(), size.height(), size.width() * 4,
                   QImage::Format_ARGB32);
    return true;
}

bool CSuRe_Image::RenderView()
{
    if (m_Visible.isEmpty() || m_View.isEmpty() || m_Canvas.isEmpty())
        return false;
    const int k = K();
    // The view's middle in the visible part's columns. Side by side each half is exactly
    // half the view wide (as the anchor and the offset limits take it), so an image half
    // as wide as the view shows whole in either half.
    const int middle = k == 2 ? m_View.width() / 2 : (m_View.width() - 1) / 2;
    // With a view of 800 the middle is column 399 in the split modes; a canvas starting at 200
    // then splits at its own column 199. At the right limit, where it starts at 400, the result of
    // -1 is raised to 0.
    const int split = std::clamp(middle - m_Visible.left(), 0, m_Canvas.width() - 1);
    m_RelVisible = GetRelativeRect(m_PlacedCanvas, 0);
    // The rendered rectangle reaches the far edge of the last visible pixel, so that the
    // picture is exactly one pixel per image pixel.
    const SRelRect r = GetRelativeRect(m_PlacedCanvas, 1);
    if (!m_RadarRect.isEmpty()) {
        const QSize radar = m_RadarRect.size();
        // The marker frames what one half shows when side by side. Images 1000 wide, a view of 800
        // and offset -100 give x = 0.05 and width = 0.4; in a radar 200 wide the marker is 80 wide
        // and starts at 200 * 0.05 * 2 = 20, matching image columns 100 to 499.
        const QSize marker(Helper::Round(float(radar.width()) * float(r.width)),
                           Helper::Round(float(radar.height()) * float(r.height)));
        const QPoint offset(
            std::clamp(Helper::Round(float(radar.width()) * float(r.x) * float(k)), 0, radar.width() - marker.width()),
            std::clamp(Helper::Round(float(radar.height()) * float(r.y)), 0, radar.height() - marker.height()));
        m_RadarMarker = QRect(m_RadarRect.topLeft() + offset, marker);
    }
    // The factor k turns fractions of the canvas into fractions of one image.
    return Render(m_ViewBuffer, m_ViewImage, m_Visible.size(), split, float(r.y), float(k * r.x), float(r.y + r.height),
                  float(k * (r.x + r.width)));
}

// Scales the entire processed image, so it runs only on its own flag: panning moves the marker and
// leaves this picture as it is.
bool CSuRe_Image::RenderRadar()
{
    const SSRCompareData &data = m_pWindow->Record();
    if (m_RadarRect.isEmpty() || !data.m_pProcessed || data.m_iProcessedWidth <= 0 || data.m_iProcessedHeight <= 0)
        return false;
    const int rw = m_RadarRect.width(), rh = m_RadarRect.height();
    std::vector<uint16_t> scaled(size_t(rw) * size_t(rh) * 3);
    MP_MT_ResampleRGB16(float(rw), float(rh), float(rw), float(data.m_iProcessedWidth), float(data.m_iProcessedHeight),
                        0.0f, 0.0f, float(data.m_iProcessedWidth), float(data.m_iProcessedHeight), data.m_pProcessed,
                        scaled.data());
    m_RadarBuffer.Create(m_RadarRect.size(), Helper::eCP_ON_CREATE);
    quint32 *pixels = m_RadarBuffer.HandleClearPolicy();
    MP_UI_ConvertRGB48ToARGB32(rw, rh, scaled.data(), pixels);
    m_RadarImage = QImage(reinterpret_cast<uchar *>(pixels), rw, rh, rw * 4, QImage::Format_ARGB32);
    return true;
}

void CSuRe_Image::RenderChecker(const QRect &rect, int level, Helper::CARGB32Buffer &buffer, QImage &image)
{
    if (rect.isEmpty())
        return;
    buffer.Create(rect.size(), Helper::eCP_ON_CREATE);
    quint32 *pixels = buffer.HandleClearPolicy();
    std::fill_n(pixels, size_t(rect.width()) * size_t(rect.height()), 0u);
    image =
        QImage(reinterpret_cast<uchar *>(pixels), rect.width(), rect.height(), rect.width() * 4, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(image.rect(), QColor::fromRgb(QRgb(MP_UI_GetShadedBackgroundColor(level - 10))));
    const QColor squares = QColor::fromRgb(QRgb(MP_UI_GetShadedBackgroundColor(level)));
    // Even rows start at column 1 and odd rows at column 0, which gives the checker pattern.
    // Squares reaching over the edge are cut by the image.
    for (int n = 0; 10 * n < rect.height(); ++n)
        for (int column = n % 2 == 0 ? 1 : 0; 10 * column < rect.width(); column += 2)
            painter.fillRect(QRect(10 * column, 10 * n, 10, 10), squares);
}

// Computes the source region, the split column and the window's place for a mouse at m in widget
// coordinates. Returns whether the screen must change, which is also true when a shown window is
// only taken away. It relies on m_RelVisible from the last RenderView().
bool CSuRe_Image::PlaceZoomWindow(const QPoint &m)
{
    bool changed = false;
    if (m_bZoomShown) {
        m_bZoomShown = false;
        changed = true;
    }
    const CSuRe_TopControls &controls = *m_pWindow->TopControls();
    const QRect visible = VisibleOnWidget();
    const QSize processed = ProcessedSize();
    if (m_Widget.isEmpty() || m_ZoomArea.isEmpty() || m_Visible.isEmpty() || !visible.contains(m, true) ||
        processed.isEmpty())
        return changed;
    if (m_bRadarOffered && controls.m_bRadarOn && !m_RadarRect.isEmpty() && m_RadarRect.contains(m, true))
        return changed;

    const int s = controls.m_iZoomStrength, k = K();
    const int pw = processed.width(), ph = processed.height();
    const int zw = m_ZoomArea.width(), zh = m_ZoomArea.height();
    int a = 0, d = 0;
    // A mouse in the right half is mapped back to the matching column of the left half: with the
    // middle at 399 and the picture starting at 6, a mouse at 500 gives 500 - 6 - 393 = 101, like
    // one at 107. The shift d, a quarter of the zoomed width in source columns, puts that column
    // in the middle of the zoom picture's left half.
    if (k == 2) {
        d = std::min(zw, m_ZoomPicture.width()) / (4 * s);
        const int middle = (m_Widget.left() + m_Widget.right()) / 2;
        a = (m.x() >= middle ? middle - visible.left() : 0) - d;
    }
    const int ix = Helper::Round(float(k * pw) * float(m_RelVisible.x)) + (m.x() - visible.left()) - a;
    const int iy = Helper::Round(float(ph) * float(m_RelVisible.y)) + (m.y() - visible.top());

    // Source pixels that fill the zoom area: 270 wide at strength 4 gives 67.5, rounded to 68.
    const int sw = RoundUp(double(zw) / double(s)), sh = RoundUp(double(zh) / double(s));
    int left = ix - Helper::Round(float(sw) * 0.5f), top = iy - Helper::Round(float(sh) * 0.5f);
    int right = left + sw - 1, bottom = top + sh - 1;
    // Side by side the region may run 2 * d columns past the image, so that its left half can
    // still reach the last image column.
    const int g = pw + 2 * d;
    int w = std::min(sw, g), h = std::min(sh, ph);
    QPoint edge(0, 0);
    // In the split modes the part outside is cut and the background shows there: 68 columns from
    // -10 at strength 4 leave 58 columns, drawn 40 pixels further right. Side by side the region
    // slides to column 0 at full width instead.
    if (left < 0) {
        if (k == 1) {
            edge.setX(-left * s);
            w = std::min(sw + left, g);
        }
        left = 0;
        right = w - 1;
    }
    // The last column is g - 1 and the last row ph - 1: a region reaching beyond them is cut
    // there, so that no edge pixel is drawn twice.
    if (right > g - 1) {
        // The columns left up to the edge: with g = 1000 and a region of 68 from 950 to 1017, w =
        // 999 - 1017 + 68 = 50, and left stays 950.
        if (k == 1)
            w = std::min(g - 1 - right + sw, g);
        left = g - w;
        right = left + w - 1;
    }
    if (top < 0) {
        edge.setY(-top * s);
        h = std::min(sh + top, ph);
        top = 0;
        bottom = h - 1;
    }
    if (bottom > ph - 1) {
        h = std::min(ph - 1 - bottom + sh, ph);
        top = ph - h;
        bottom = top + h - 1;
    }
    m_ZoomPicture = QRect(0, 0, Helper::Round(float(w) * float(s)), Helper::Round(float(h) * float(s)));
    if (k == 2) {
        if (m_ZoomPicture.width() < zw)
            edge.setX((zw - m_ZoomPicture.width()) / 2);
        m_iZoomSplit = m_ZoomPicture.width() / 2;
    } else {
        // The middle of the zoom area in the picture's own columns, so the split stays under the
        // centre line even when the picture starts further right.
        m_iZoomSplit = (zw - 1) / 2 - edge.x();
    }
    // The source spans whole pixels: w columns from left and h rows from top.
    m_RelZoomSource = {float(left) / float(pw), float(top) / float(ph), float(w) / float(pw), float(h) / float(ph)};

    QPoint placement(0, 0);
    if (controls.m_iZoomMode == 0) {
        placement = QPoint(-((zw + 12) / 2), -((zh + 12) / 2));
    } else if (controls.m_iZoomMode == 1) {
        // The side is remembered and changes only when room runs out there. In a widget 800 wide
        // with a zoom area of 268, the window turns left beyond x = 469 and right again below 330;
        // in between it keeps its side and does not flicker.
        if (m_iZoomDirX == 1 && m_Widget.right() - m.x() < zw + kZoomTurnRoom)
            m_iZoomDirX = -1;
        else if (m_iZoomDirX == -1 && m.x() - m_Widget.left() < zw + kZoomTurnRoom)
            m_iZoomDirX = 1;
        if (m_iZoomDirY == 1 && m_Widget.bottom() - m.y() < zh + kZoomTurnRoom)
            m_iZoomDirY = -1;
        else if (m_iZoomDirY == -1 && m.y() - m_Widget.top() < zh + kZoomTurnRoom)
            m_iZoomDirY = 1;
        placement = QPoint(m_iZoomDirX == 1 ? kZoomBeside : -(zw + 12) - kZoomBeside,
                           m_iZoomDirY == 1 ? kZoomBeside : -(zh + 12) - kZoomBeside);
    }
    const QPoint corner = m + placement;
    // The corners are inclusive, so + 11 makes the window zw + 12 wide: the zoom area plus kInset
    // on both sides.
    m_ZoomWindowRect = QRect(corner, QPoint(corner.x() + zw + 11, corner.y() + zh + 11));
    m_ZoomPicture.translate(corner + edge);
    m_bZoomShown = true;
    return true;
}

// Needs a successful PlaceZoomWindow() first, which supplies the size, the split and the source
// region.
bool CSuRe_Image::RenderZoom()
{
    if (m_ZoomArea.isEmpty() || m_ZoomPicture.isEmpty() || !m_bZoomShown)
        return false;
    const SRelRect &r = m_RelZoomSource;
    return Render(m_ZoomBuffer, m_ZoomImage, m_ZoomPicture.size(), m_iZoomSplit, float(r.y), float(r.x),
                  float(r.y + r.height), float(r.x + r.width));
}

// The centre moves against the mouse, so the picture follows it pixel for pixel: 50 pixels to the
// right on an image 1000 wide lowers the centre by 0.05.
void CSuRe_Image::Pan(const QPoint &position)
{
    const QPoint last = m_LastPan;
    m_LastPan = position;
    if (position == last || m_Canvas.isEmpty())
        return;
    const int iw = m_Canvas.width() / K(), ih = m_Canvas.height();
    if (iw < 1 || ih < 1)
        return;
    SetViewCentre(m_dCentreX + double(float(last.x() - position.x()) / float(iw)),
                  m_dCentreY + double(float(last.y() - position.y()) / float(ih)));
}

// The position may lie outside the radar during a drag; SetViewCentre() limits the result. A point
// 50 pixels into a radar 200 wide asks for centre 0.25.
void CSuRe_Image::MoveToRadarPoint(const QPoint &position)
{
    if (m_RadarRect.isEmpty())
        return;
    SetViewCentre(double(float(position.x() - m_RadarRect.left()) / float(m_RadarRect.width())),
                  double(float(position.y() - m_RadarRect.top()) / float(m_RadarRect.height())));
}

// The strict test leaves out the outermost pixels of the visible part.
bool CSuRe_Image::IsOverPicture(const QPoint &point) const
{
    return !m_Visible.isEmpty() && VisibleOnWidget().contains(point, true);
}

bool CSuRe_Image::InsideRadarFrame(const QPoint &point) const
{
    return m_bRadarOffered && m_pWindow->TopControls()->m_bRadarOn && m_RadarFrame.contains(point, true);
}

// The radar is asked first because it is painted over the picture; otherwise a press on it would
// start panning underneath.
void CSuRe_Image::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    m_LastMouse = position;
    if (m_ImageArea.contains(position, true)) {
        if (InsideRadarFrame(position)) {
            // The frame's border itself does nothing.
            if (m_RadarRect.contains(position, true)) {
                MoveToRadarPoint(position);
                UpdateView(eUPDATE_VIEW);
                m_iDragMode = 2;
            }
        } else if (IsOverPicture(position)) {
            m_iDragMode = 1;
            // Panning works with differences, so the start must be stored here or the first move
            // would jump.
            m_LastPan = position;
        }
    }
    GUI::CBaseLabel::mousePressEvent(event);
}

// A drag keeps its kind until release, even when the mouse leaves the radar or the picture. The
// zoom window is not updated meanwhile, as paintEvent() hides it during a drag.
void CSuRe_Image::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    m_LastMouse = position;
    quint32 flags = 0;
    if (m_iDragMode == 1) {
        Pan(position);
        flags |= eUPDATE_VIEW;
    } else if (m_iDragMode == 2) {
        MoveToRadarPoint(position);
        flags |= eUPDATE_VIEW;
    } else if (m_pWindow->TopControls()->m_bZoomOn) {
        flags |= eUPDATE_ZOOM;
    }
    if (flags)
        UpdateView(flags);
    GUI::CBaseLabel::mouseMoveEvent(event);
}

// The drag ends before UpdateView(), so that the repaint may show the zoom window again, placed at
// the release point.
void CSuRe_Image::mouseReleaseEvent(QMouseEvent *event)
{
    m_LastMouse = event->position().toPoint();
    quint32 flags = 0;
    if (m_iDragMode != 0) {
        m_iDragMode = 0;
        flags |= eUPDATE_VIEW;
    }
    if (m_pWindow->TopControls()->m_bZoomOn)
        flags |= eUPDATE_ZOOM;
    UpdateView(flags);
    GUI::CBaseLabel::mouseReleaseEvent(event);
}

void CSuRe_Image::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    m_LastMouse = position;
    // Over a shown radar the view is not centred, since that would undo the jump made by the first
    // press.
    if (m_ImageArea.contains(position, true) && !InsideRadarFrame(position)) {
        SetViewCentre(0.5, 0.5);
        UpdateView(eUPDATE_VIEW);
    }
    GUI::CBaseLabel::mouseDoubleClickEvent(event);
}

void CSuRe_Image::leaveEvent(QEvent *event)
{
    std::printf("CSuRe_Image::leaveEvent()\n");
    // Clearing the flag is enough to remove the window, because paintEvent() checks it; a plain
    // repaint saves rendering anything again.
    if (m_pWindow->TopControls()->m_bZoomOn && m_bZoomShown) {
        m_bZoomShown = false;
        UpdateView(eUPDATE_REPAINT);
    }
    GUI::CBaseLabel::leaveEvent(event);
}

void CSuRe_Image::DrawCentreLine(QPainter &painter, const QRect &rect) const
{
    if (rect.isEmpty())
        return;
    const int x = rect.left() + (rect.right() - rect.left() + 1) / 2;
    // A flat cap does not cover the end point, so the line runs one pixel further to include the
    // last row.
    const QLine line(x, rect.top(), x, rect.bottom() + 1);
    painter.setPen(QPen(QColor::fromRgb(QRgb(MP_UI_GetFrameColor(1))), 3, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(line);
    painter.setPen(QPen(QColor::fromRgb(QRgb(MP_UI_GetFrameColor(2))), 1, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(line);
}

// Paints only pictures that are already rendered, from bottom to top: background, picture with its
// centre line, radar, zoom window. The state flags are checked here again, so hiding a part takes
// a repaint and no rendering.
void CSuRe_Image::paintEvent(QPaintEvent *)
{
    const CSuRe_TopControls &controls = *m_pWindow->TopControls();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QColor dark = Dark();
    if (!m_Widget.isEmpty())
        painter.fillRect(m_Widget, dark);
    if (!m_AreaImage.isNull() && !m_ImageArea.isEmpty())
        painter.drawImage(m_ImageArea.topLeft(), m_AreaImage);
    if (!m_Visible.isEmpty() && !m_Widget.isEmpty() && !m_ViewImage.isNull()) {
        painter.drawImage(VisibleOnWidget().topLeft(), m_ViewImage);
        DrawCentreLine(painter, m_Widget);
        GUI::DrawBevelFrame(painter, m_Widget, Qt::gray, Qt::darkGray);
    }
    if (!m_RadarRect.isEmpty() && !m_RadarMarker.isEmpty() && !m_RadarImage.isNull() && m_bRadarOffered &&
        controls.m_bRadarOn) {
        painter.fillRect(m_RadarFrame, dark);
        painter.drawImage(m_RadarRect.topLeft(), m_RadarImage);
        // Everything but the marker at half brightness.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.setClipRegion(QRegion(m_RadarFrame).subtracted(QRegion(m_RadarMarker)));
        painter.fillRect(m_RadarFrame, QColor(128, 128, 128));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The clip leaves out the marker, so it must be off before the marker's outline is drawn.
        painter.setClipping(false);
        GUI::DrawRectOutline(painter, m_RadarMarker, QColor(255, 255, 255));
        GUI::DrawBevelFrame(painter, m_RadarFrame, Qt::gray, Qt::darkGray);
    }
    if (!m_ZoomWindowRect.isEmpty() && !m_ZoomPicture.isEmpty() && !m_ZoomImage.isNull() && controls.m_bZoomOn &&
        m_bZoomShown && m_iDragMode == 0) {
        // Near the picture's border the zoom window may reach beyond the image area; the clip
        // keeps it off the widget's frame.
        painter.setClipRect(m_ImageArea);
        painter.fillRect(m_ZoomWindowRect, dark);
        if (!m_ZoomBackImage.isNull())
            painter.drawImage(m_ZoomWindowRect.adjusted(kInset, kInset, -kInset, -kInset), m_ZoomBackImage);
        // m_ZoomPicture is placed from the window's outer corner, so the inset is added here.
        painter.drawImage(m_ZoomPicture.topLeft() + QPoint(kInset, kInset), m_ZoomImage);
        DrawCentreLine(painter, m_ZoomWindowRect);
        GUI::DrawBevelFrame(painter, m_ZoomWindowRect, Qt::gray, Qt::darkGray);
    }
}
