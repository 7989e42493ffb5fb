/*
 * Draws a colour disc in two variants, smooth and stepped, and turns a click on it into a colour
 * choice. The page sizes the label, and the label's show and resize events draw the discs and look
 * up where the page's current colour lies. Mouse handling reads the drawn pixels back instead of
 * computing colours, so the image is the one source for hover, choice and mark. A click travels
 * from the label to the page, which adds the colour target's number and then asks to be closed.
 */
#include "selectivepainter/colour_wheel.h"

#include "foundation/GUI/drawing_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/application_cursors.h"

#include <QApplication>
#include <QBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QSpacerItem>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

void colourWheelLog(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The hue at t = angle / 120 (0..3): red to blue, blue to green, green back to red, each
// brightened so that its largest channel is full.
QColor colourWheelHue(float t)
{
    // At t = 0.5 red and blue mix to about (127, 0, 127), which full brightness lifts to about
    // (255, 0, 255). Without that step the blends between the primaries would look darker than the
    // primaries.
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    if (t < 1.0f)
        return Helper::FullBrightness(Helper::Interpolate(red, blue, t));
    if (t < 2.0f)
        return Helper::FullBrightness(Helper::Interpolate(blue, green, t - 1.0f));
    return Helper::FullBrightness(Helper::Interpolate(green, red, t - 2.0f));
}

} // namespace

// ---------------------------------------------------------------------------------------
// The disc

CSePa_ColorWheelLabel::CSePa_ColorWheelLabel(CSePa_ColorWheel *owner) : GUI::iCBaseLabel(owner), m_pOwner(owner)
{
    setObjectName(QStringLiteral("ColorWheelLabel"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without tracking, move events would arrive only while a button is held, and the hover state
    // could not follow the pointer.
    setMouseTracking(true);
}

CSePa_ColorWheelLabel::~CSePa_ColorWheelLabel()
{
    // The images only wrap the buffers' memory, so they are dropped before that memory goes.
    for (int i = 0; i < 2; ++i) {
        m_Images[i] = QImage();
        m_Buffers[i].Destroy();
    }
}

void CSePa_ColorWheelLabel::CreateImage()
{
    colourWheelLog("CSePa_ColorWheelLabel::CreateImage()");
    const int side = std::min(width(), height());
    if (side < 1)
        throw Helper::CExceptionInvalidParameter();
    // Both variants are built although one is shown, so that switching between them needs no new
    // drawing.
    for (int i = 0; i < 2; ++i) {
        const bool grown = m_Buffers[i].Create(QSize(side, side), Helper::eCP_ON_CREATE);
        // A disc of the same side is kept; a smaller side is drawn again too (in the
        // memory the buffer already has), so the disc always fits the label.
        if (grown || m_Images[i].size() != QSize(side, side))
            DrawDisc(i, side);
    }
    SetCurrentColorPos();
}

// CreateImage() throws on an empty label. The event handlers come through here instead, since a
// tiny page can leave the label with a side of 0.
void CSePa_ColorWheelLabel::CreateImageIfSized()
{
    if (std::min(width(), height()) >= 1)
        CreateImage();
}

void CSePa_ColorWheelLabel::DrawDisc(int index, int side)
{
    auto *pixels = reinterpret_cast<uchar *>(m_Buffers[index].HandleClearPolicy());
    // Zero is fully transparent, and what is not drawn below stays that way. Hover, choice and the
    // mark search all tell the disc from its surroundings by alpha alone.
    std::fill_n(pixels, size_t(side) * size_t(side) * 4u, uchar(0));
    m_Images[index] = QImage(pixels, side, side, side * 4, QImage::Format_ARGB32);

    // Leaves a margin of 16 pixels: a side of 400 gives a radius of 184. Sides up to 33 give 0 or
    // less and therefore no disc.
    m_iRadius = side / 2 - 16;
    m_Centre = QPoint(width() / 2, height() / 2);
    // A radius of 0 would divide by zero at the centre pixel: such a disc stays
    // transparent like a negative one.
    if (m_iRadius <= 0)
        return;

    const bool grating = index == 1;
    const QPointF centre(m_Centre);
    const QColor white(255, 255, 255, 255);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(m_Images[index].scanLine(y));
        for (int x = 0; x < side; ++x) {
            const QPointF pixel(x, y);
            // 1 in the centre, 0 on the rim.
            float o = 1.0f - Helper::Distance(pixel, centre) / float(m_iRadius);
            if (o < 0.0f)
                continue;
            // Cuts the whiteness into the six steps 0, 0.2 to 1: 0.5 becomes int(2.75) / 5 = 0.4.
            // The factor 5.5 makes everything from about 0.91 up pure white, which gives a white
            // spot in the middle; with 5 only the exact centre would reach 1.
            if (grating)
                o = float(int(o * 5.5f)) / 5.0f;
            // 0 straight above the centre, growing counter-clockwise.
            float t = Helper::NormalizeAngle(Helper::Angle(centre, pixel) - 90.0f);
            // Snaps to the nearest multiple of 12 degrees, which gives 30 sectors centred on those
            // multiples: 17 / 12 is about 1.4 and becomes 12. An angle of 359 goes up to 360, so t
            // ends at 3, the red end of the last blend, and joins the sector at 0 without a seam.
            if (grating)
                t = float(Helper::Round(float(int(t)) / 12.0f)) * 12.0f;
            t /= 120.0f;
            // Every colour is opaque, so storing it is what drawing it as a point in
            // source mode gives.
            line[x] = Helper::Interpolate(colourWheelHue(t), white, o).rgba();
        }
    }
}

// Finds the drawn pixels nearest to the page's colour and puts the mark at their mean position.
// The point (0, 0) means no mark and is what paintEvent() tests for; it stays for black, which has
// no hue to look for.
void CSePa_ColorWheelLabel::SetCurrentColorPos()
{
    m_MarkPos = QPoint(0, 0);
    const QColor colour = m_pOwner->GetColor();
    if ((colour.red() <= 0 && colour.green() <= 0 && colour.blue() <= 0) || !HasValidIndex())
        return;
    // The stepped disc is searched with the brightened colour, so a dark red such as (128, 0, 0)
    // is looked up as full red. The smooth disc is compared with the colour as it is.
    const QColor target = m_iImageIndex == 1 ? Helper::FullBrightness(colour) : colour;
    const int targetRed = target.red(), targetGreen = target.green(), targetBlue = target.blue();

    const QImage &disc = m_Images[m_iImageIndex];
    int best = INT32_MAX;
    int64_t count = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < disc.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(disc.constScanLine(y));
        for (int x = 0; x < disc.width(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) <= 0)
                continue;
            const int d = std::abs(qRed(pixel) - targetRed) + std::abs(qGreen(pixel) - targetGreen) +
                          std::abs(qBlue(pixel) - targetBlue);
            // A perfect match does not end the search, because all pixels of equal distance count.
            // On the stepped disc a whole field shares one colour, and the mean puts the mark
            // inside the field and not on its first pixel.
            if (d < best) {
                best = d;
                count = 1;
                sumX = x;
                sumY = y;
            } else if (d == best) {
                ++count;
                sumX += x;
                sumY += y;
            }
        }
    }
    // A disc without a drawn pixel (a label too small for one) has nothing to mark.
    if (count == 0)
        return;
    // The mean position, halves rounded up.
    m_MarkPos = QPoint(int((2 * sumX + count) / (2 * count)), int((2 * sumY + count) / (2 * count)));
    std::printf("CSePa_ColorWheelLabel::SetCurrentColorPos() -> Found color with distance of: %d\n", best);
    std::fflush(stdout);
}

// Transparent black stands for "no colour here", both off the image and in its undrawn corners, so
// callers need to test only the alpha.
QColor CSePa_ColorWheelLabel::GetColorAt(const QPoint &p) const
{
    if (!HasValidIndex())
        return QColor(0, 0, 0, 0);
    const QImage &disc = m_Images[m_iImageIndex];
    if (!disc.valid(p))
        return QColor(0, 0, 0, 0);
    return disc.pixelColor(p);
}

void CSePa_ColorWheelLabel::UpdateCursor()
{
    // Override cursors form a stack for the whole application. This runs at every mouse move, so
    // it pushes only when there is none and otherwise replaces the top one; a push per move would
    // need as many restores.
    const QCursor *current = QApplication::overrideCursor();
    if (m_bHover) {
        if (!current) {
            QApplication::setOverrideCursor(g_CursorPipette.Get());
            colourWheelLog("CSePa_ColorWheelLabel::UpdateCursor() -> Cursor set.");
        } else if (!(*current == g_CursorPipette.Get())) {
            QApplication::changeOverrideCursor(g_CursorPipette.Get());
            colourWheelLog("CSePa_ColorWheelLabel::UpdateCursor() -> Cursor changed.");
        }
    } else if (current) {
        QApplication::restoreOverrideCursor();
        colourWheelLog("CSePa_ColorWheelLabel::UpdateCursor() -> Cursor restored.");
    }
}

void CSePa_ColorWheelLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Drawn at the label's origin, so mouse positions, image pixels and the mark share one
    // coordinate system.
    if (HasValidIndex())
        painter.drawImage(0, 0, m_Images[m_iImageIndex]);
    if (m_MarkPos != QPoint(0, 0)) {
        painter.setPen(QPen(QColor(255, 255, 255)));
        GUI::DrawShadowedCrossMarker(painter, QPointF(m_MarkPos), 16.0f, 0);
    }
}

void CSePa_ColorWheelLabel::mouseMoveEvent(QMouseEvent *event)
{
    m_bHover = GetColorAt(event->position().toPoint()).alpha() > 0;
    UpdateCursor();
    GUI::iCBaseLabel::mouseMoveEvent(event);
}

void CSePa_ColorWheelLabel::mousePressEvent(QMouseEvent *event)
{
    colourWheelLog("CSePa_ColorWheelLabel::mousePressEvent()");
    // m_bHover comes from the last move, so the colour is read again at the point of the press.
    // Any mouse button chooses.
    if (m_bHover && HasValidIndex()) {
        QColor colour = GetColorAt(event->position().toPoint());
        colour.setAlpha(255);
        emit SigColorSelect(colour);
    }
    GUI::iCBaseLabel::mousePressEvent(event);
}

void CSePa_ColorWheelLabel::leaveEvent(QEvent *event)
{
    colourWheelLog("CSePa_ColorWheelLabel::leaveEvent()");
    m_bHover = false;
    UpdateCursor();
    GUI::iCBaseLabel::leaveEvent(event);
}

void CSePa_ColorWheelLabel::showEvent(QShowEvent *event)
{
    colourWheelLog("CSePa_ColorWheelLabel::showEvent()");
    // An existing disc of the right size is kept, but the mark is looked up again. This is how a
    // colour stored by SetColor() becomes visible.
    CreateImageIfSized();
    GUI::iCBaseLabel::showEvent(event);
}

void CSePa_ColorWheelLabel::hideEvent(QHideEvent *event)
{
    // A click closes the page under the pointer: the pipette must not outlive it.
    if (m_bHover) {
        m_bHover = false;
        UpdateCursor();
    }
    GUI::iCBaseLabel::hideEvent(event);
}

void CSePa_ColorWheelLabel::resizeEvent(QResizeEvent *event)
{
    colourWheelLog("CSePa_ColorWheelLabel::resizeEvent()");
    CreateImageIfSized();
    GUI::iCBaseLabel::resizeEvent(event);
}

// ---------------------------------------------------------------------------------------
// The page

CSePa_ColorWheel::CSePa_ColorWheel(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(CreateWheelRow());
    layout->addLayout(CreateButtonRow());
}

CSePa_ColorWheel::~CSePa_ColorWheel()
{
    // Deleted here while the page is still whole, since the label keeps a pointer to it. Left to
    // the base class, the label would outlive this part of its owner.
    delete m_pLabel;
    m_pLabel = nullptr;
}

// Only stores the values and does not move the mark, so it has to be called before the page is
// shown.
void CSePa_ColorWheel::SetColor(int colorId, const QColor &color)
{
    m_iColorId = colorId;
    m_Color = color;
}

QBoxLayout *CSePa_ColorWheel::CreateWheelRow()
{
    m_pLabel = new CSePa_ColorWheelLabel(this);
    connect(m_pLabel, &CSePa_ColorWheelLabel::SigColorSelect, this, &CSePa_ColorWheel::OnColorSelect);

    // The spacers above and below centre the disc vertically.
    auto *row = new QVBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addItem(new QSpacerItem(1, 0, QSizePolicy::Fixed, QSizePolicy::MinimumExpanding));
    auto *centred = new QHBoxLayout();
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addWidget(m_pLabel, 0, Qt::AlignHCenter);
    row->addLayout(centred);
    row->addItem(new QSpacerItem(1, 0, QSizePolicy::Fixed, QSizePolicy::MinimumExpanding));
    return row;
}

QBoxLayout *CSePa_ColorWheel::CreateButtonRow()
{
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);

    m_pGratingButton = new GUI::CPushButton(this);
    m_pGratingButton->setObjectName(QStringLiteral("ColorWheelGrating"));
    const int side = GUI::ScaledSize(34, 1.0f);
    m_pGratingButton->setFixedSize(side, side);
    m_pGratingButton->SetIcons(QIcon::fromTheme(QStringLiteral("SP_3D_ColorCircle")),
                               QIcon::fromTheme(QStringLiteral("SP_3D_ColorCircle_disabled")));
    m_pGratingButton->setCheckable(true);
    m_pGratingButton->setChecked(false);
    m_pGratingButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Color Wheel Grating")));
    // clicked() arrives after the button has toggled, so OnGrating() reads the new state.
    connect(m_pGratingButton, &QPushButton::clicked, this, &CSePa_ColorWheel::OnGrating);
    row->addWidget(m_pGratingButton, 0, Qt::AlignLeft);

    m_pCloseButton = new QPushButton(tr("Schließen"), this);
    m_pCloseButton->setObjectName(QStringLiteral("ColorWheelClose"));
    m_pCloseButton->setFixedSize(int(float(GUI::ScaledSize(76, 1.0f)) * 2.5f), GUI::ScaledSize(34, 1.0f));
    m_pCloseButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Close Color Wheel")));
    connect(m_pCloseButton, &QPushButton::clicked, this, &CSePa_ColorWheel::OnClose);
    row->addWidget(m_pCloseButton, 0, Qt::AlignRight);
    return row;
}

void CSePa_ColorWheel::OnClose()
{
    emit SigClose();
}

void CSePa_ColorWheel::OnColorSelect(QColor color)
{
    // The colour goes out before the close signal, so directly connected receivers have it before
    // the page is left.
    emit SigColorSelect(m_iColorId, color);
    emit SigClose();
}

void CSePa_ColorWheel::OnGrating()
{
    const int index = m_pGratingButton->isChecked() ? 1 : 0;
    if (index == m_pLabel->GetImageIndex())
        return;
    m_pLabel->SetImageIndex(index);
    // The same colour lies elsewhere on the other disc, so the mark has to be looked up again
    // before the repaint.
    m_pLabel->CreateImageIfSized();
    m_pLabel->update();
}

void CSePa_ColorWheel::FitLabel()
{
    // Three quarters of the shorter side leave room for the button row: a page of 800 x 600 gives
    // a disc label of 450 x 450. A changed size reaches the label as a resize event, which redraws
    // the discs.
    const int side = int(float(std::min(width(), height())) * 0.75f);
    m_pLabel->setFixedSize(side, side);
}

void CSePa_ColorWheel::showEvent(QShowEvent *event)
{
    FitLabel();
    QWidget::showEvent(event);
}

void CSePa_ColorWheel::resizeEvent(QResizeEvent *event)
{
    FitLabel();
    QWidget::resizeEvent(event);
}
