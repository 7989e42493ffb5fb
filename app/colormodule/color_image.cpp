/*
 * Shows a layer's hue and saturation range as a sector on a colour wheel and lets the mouse drag
 * its limits. The press, move and release handlers keep only the mouse position, the grabbed part
 * and the grab offsets and then emit SigUpdate; UpdateHoverPart and ApplyDrag turn that state into
 * a highlighted part or new limits in the owner's layer data. CreateBackgroundImage and
 * CreateWheelImage must have run at the current size before paintEvent can show their pictures.
 * The large pictures are shared by the wheels and released once the last one is deinitialised.
 */
#include "colormodule/color_image.h"

#include "colormodule/color_layer_data.h"
#include "colormodule/color_wheel_drawing.h"
#include "foundation/GUI/drawing_helpers.h"
#include "foundation/GUI/kit_log.h"
#include "foundation/Helper/bounded_values.h"
#include "foundation/Helper/exceptions.h"
#include "foundation/Helper/image_buffers.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "operators/tone/colour_module.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kColorImageInner = 50.0f; // radius of saturation 0.1
constexpr float kColorImageGrip = 7.5f;   // half width of a spoke or an arc under the mouse
const QColor kColorImageOutlineDark(31, 31, 31);
const QColor kColorImageOutlineLight(63, 63, 63);
const QColor kColorImageGround(23, 23, 23);
const QColor kColorImageIdleSpoke(111, 111, 111);
const QColor kColorImageIdleLimit(159, 159, 159);
const QColor kColorImageHot(255, 255, 255);

// Shared by every wheel: the pictures depend on the wheel size only.
struct ColorImageShared {
    QImage baseCircle;
    QImage background;
    QImage offscreen;
    // Pixel memory behind the m_WheelImage views. It holds the shading of whichever wheel was
    // shaded last, so a wheel with other layer data has to be shaded again before its picture is
    // right.
    Helper::CARGB32Buffer buffer;
    int instances = 0;
    // Counts the wheels between Init and Deinit and decides when the pictures are freed; instances
    // only counts constructed objects.
    int inits = 0;
};

// The local static is built on the first call, and the reference lets the wheels change one common
// object. It takes no lock, so it relies on widgets living in the GUI thread.
ColorImageShared &colorImageShared()
{
    static ColorImageShared shared;
    return shared;
}

float colorImageUnit(float x)
{
    return Helper::BoundedClamp(x, 0.0f, 1.0f);
}

} // namespace

namespace ColorModule
{

// The owner is kept as a plain pointer and dereferenced by Data(), so it must be valid for as long
// as the wheel is painted or used.
CColorImage::CColorImage(IColorImageOwner *owner, QWidget *parent) : GUI::CBaseLabel(parent), m_pOwner(owner)
{
    ++colorImageShared().instances;
    // Without tracking, Qt sends move events only while a button is held, and no part could light
    // up under a hovering mouse.
    setMouseTracking(true);
    Init();
}

CColorImage::~CColorImage()
{
    ColorImageShared &shared = colorImageShared();
    shared.instances = std::max(0, shared.instances - 1);
    Deinit();
}

void CColorImage::Init()
{
    // The flag makes repeated calls harmless: a wheel adds one to the shared count at most once
    // until Deinit takes it off again.
    if (m_bInitialized)
        return;
    ColorImageShared &shared = colorImageShared();
    ++shared.inits;
    GUI::KitLog(QStringLiteral("ColorModule::CColorImage::CColorImage() - Init count: %1").arg(shared.inits));
    m_bMouseInside = false;
    m_bGreyscaleValid = false;
    m_MousePos = QPointF();
    m_iHoverPart = m_iDragPart = ePartNone;
    m_fAngleOffset = m_fLengthOffset = m_fHalfHueWidth = m_fHalfSatWidth = 0.0f;
    m_bInitialized = true;
}

// The count has to drop before CleanUp runs, because CleanUp keeps the shared pictures while the
// count is above zero. In the other order the last wheel would leave them allocated.
void CColorImage::Deinit()
{
    if (!m_bInitialized)
        return;
    ColorImageShared &shared = colorImageShared();
    shared.inits = std::max(0, shared.inits - 1);
    GUI::KitLog(QStringLiteral("ColorModule::CColorImage::~CColorImage() - Init count: %1").arg(shared.inits));
    CleanUp();
    m_bInitialized = false;
}

void CColorImage::CleanUp()
{
    GUI::KitLog(QStringLiteral("ColorModule::CColorImage::CleanUp()"));
    // The wheel image is a view that does not own its pixels, so it is dropped before the buffer
    // beneath it can be destroyed.
    m_WheelImage = QImage();
    ColorImageShared &shared = colorImageShared();
    if (shared.inits > 0)
        return;
    if (shared.buffer.ElementCount() == 0 && shared.baseCircle.isNull() && shared.background.isNull() &&
        shared.offscreen.isNull()) {
        GUI::KitLog(QStringLiteral("ColorModule::CColorImage::CleanUp() -> Didn't find any shared resources."));
        return;
    }
    shared.buffer.Destroy();
    shared.baseCircle = QImage();
    shared.background = QImage();
    shared.offscreen = QImage();
    GUI::KitLog(QStringLiteral("ColorModule::CColorImage::CleanUp() -> Shared resources destroyed."));
}

int CColorImage::InstanceCount()
{
    return colorImageShared().instances;
}

int CColorImage::InitCount()
{
    return colorImageShared().inits;
}

const QImage &CColorImage::SharedBaseCircle()
{
    return colorImageShared().baseCircle;
}

// Returns a reference into the owner's data, so the setters below change the layer itself and no
// copy has to be written back.
SColorLayerData &CColorImage::Data() const
{
    return m_pOwner->ColorImageLayerData();
}

// ---- Geometry

int CColorImage::WheelSize() const
{
    return std::min(width(), height());
}

// Integer division puts the centre on a whole pixel: a width of 301 gives 150.
QPointF CColorImage::Centre() const
{
    return QPointF(width() / 2, height() / 2);
}

// Leaves a margin of 6 pixels, the same number that CreateWheelImage passes to DrawColorWheel. A
// wheel of 300 pixels has its rim at 150 - 6 = 144.
int CColorImage::RimRadius() const
{
    return Helper::Round(float(WheelSize()) * 0.5f) - 6;
}

// Turns a hue into a Qt line angle, which counts counter-clockwise from the right. Hue 0 gives
// 450, the same direction as 90, so it points up; hue 0.25 points right. Hues therefore run
// clockwise and a larger hue has a smaller angle, which the sector, drag and arc code relies on.
float CColorImage::HueAngle(float hue)
{
    return Helper::NormalizeAngle(450.0f - 360.0f * hue);
}

// Maps saturation 0.1 to 1 linearly onto the ring between the inner circle and the rim. With the
// rim at 144, saturation 0.55 gives t = 0.45 / 0.9 = 0.5 and a radius of 50 + 94 * 0.5 = 97.
float CColorImage::SatRadius(float saturation) const
{
    const float rim = float(RimRadius());
    const float t = colorImageUnit((colorImageUnit(saturation) - 0.1f) / 0.9f);
    return Helper::BoundedClamp(kColorImageInner + (rim - kColorImageInner) * t, kColorImageInner, rim);
}

// The inverse of SatRadius: with the rim at 144, radius 97 gives 47 / 94 = 0.5 and so 0.55. A ring
// without width would divide by zero, so it yields 0.1 instead.
float CColorImage::RadiusSat(float radius) const
{
    const float rim = float(RimRadius());
    const float r = Helper::BoundedClamp(radius, kColorImageInner, rim);
    const float span = rim - kColorImageInner;
    const float t = span > 0.0f ? colorImageUnit((r - kColorImageInner) / span) : 0.0f;
    return Helper::BoundedClamp(0.1f + 0.9f * t, 0.1f, 1.0f);
}

// The middle of the selection in widget coordinates, the reference point for dragging. A range
// across hue 0 gets a full turn added before halving: 0.9 to 0.1 gives (1 + 0.9 + 0.1) / 2 = 1.0,
// which is hue 0, where a plain mean would give 0.5 on the opposite side.
QPointF CColorImage::CentreMarker() const
{
    const SColorLayerData &d = Data();
    const float centre =
        WrapHue(((d.m_fSrcHueMin >= d.m_fSrcHueMax ? 1.0f : 0.0f) + d.m_fSrcHueMin + d.m_fSrcHueMax) / 2.0f);
    // Starts from a line of length 1 because a line of zero length has no direction for setAngle
    // and setLength to work on.
    QLineF line(Centre(), Centre() + QPointF(1.0, 0.0));
    line.setAngle(HueAngle(centre));
    line.setLength(SatRadius((d.m_fSrcSatMin + d.m_fSrcSatMax) / 2.0f));
    return line.p2();
}

// Half the hue range as a fraction of a turn, with the upper end raised by 1 when the range
// crosses hue 0: 0.9 to 0.1 gives (1.1 - 0.9) / 2 = 0.1.
float CColorImage::HalfHueWidth() const
{
    const SColorLayerData &d = Data();
    const float lo = colorImageUnit(d.m_fSrcHueMin);
    const float hi = colorImageUnit(d.m_fSrcHueMax);
    return ((lo > hi ? hi + 1.0f : hi) - lo) / 2.0f;
}

// ---- Hit tests on the stored mouse position

bool CColorImage::IsOnHueSpoke(float hue, float halfWidth) const
{
    // The mouse turned back by the spoke's direction: the spoke then lies along +x.
    const QPointF c = Centre();
    QTransform toSpoke;
    toSpoke.translate(c.x(), c.y());
    toSpoke.rotate(HueAngle(hue)); // screen y grows downwards, so this turns counter-clockwise back
    toSpoke.translate(-c.x(), -c.y());
    const QPointF p = toSpoke.map(m_MousePos);
    // The box starts at the inner circle, so only the half line towards this hue counts and not
    // its extension through the centre. It reaches halfWidth beyond the rim, so the outer end can
    // be grabbed too.
    const QRectF spoke(QPointF(c.x() + kColorImageInner, c.y() - halfWidth),
                       QPointF(c.x() + RimRadius() + halfWidth, c.y() + halfWidth));
    return spoke.contains(p);
}

bool CColorImage::IsOnHueLimit(float halfWidth) const
{
    return IsOnHueSpoke(Data().m_fSrcHueMin, halfWidth) || IsOnHueSpoke(Data().m_fSrcHueMax, halfWidth);
}

// Angles fall as hue rises, so the sector runs from the angle of the maximum up to that of the
// minimum. For hues 0.1 to 0.3, b is 342 and c is 54, raised to 414; a mouse at hue 0.2 has
// direction 18, raised to 378, and lies between them.
bool CColorImage::IsInHueSector() const
{
    float direction = Helper::NormalizeAngle(Helper::Angle(m_MousePos, Centre()) + 180.0f);
    const float b = HueAngle(Data().m_fSrcHueMax);
    const float c = HueAngle(Data().m_fSrcHueMin);
    if (b >= direction)
        direction += 360.0f;
    return b <= direction && direction <= c + (b >= c ? 360.0f : 0.0f);
}

bool CColorImage::IsInSatRange() const
{
    const float distance = Helper::Distance(m_MousePos, Centre());
    return SatRadius(Data().m_fSrcSatMin) <= distance && distance <= SatRadius(Data().m_fSrcSatMax);
}

bool CColorImage::IsOnSatArc(float saturation, float tolerance) const
{
    // Near a hue limit the arc gives way, so at the corners of the selection the spoke is the part
    // that gets grabbed.
    if (!IsInHueSector() || IsOnHueLimit(kColorImageGrip))
        return false;
    const float distance = Helper::Distance(m_MousePos, Centre());
    const float r = SatRadius(saturation);
    return r - tolerance <= distance && distance <= r + tolerance;
}

bool CColorImage::IsOnSatLimit(float tolerance) const
{
    return IsOnSatArc(Data().m_fSrcSatMin, tolerance) || IsOnSatArc(Data().m_fSrcSatMax, tolerance);
}

bool CColorImage::IsInSelection() const
{
    return IsInHueSector() && IsInSatRange();
}

// Picks the part under the stored mouse position, first match wins, and returns whether it
// changed. The selection's interior comes last because it overlaps the inner sides of the limits'
// grip zones.
bool CColorImage::UpdateHoverPart()
{
    const int before = m_iHoverPart;
    // A running drag pins the highlight to the grabbed part even when the mouse strays over
    // another one.
    if (m_iDragPart != ePartNone)
        m_iHoverPart = m_iDragPart;
    else if (!m_bMouseInside)
        m_iHoverPart = ePartNone;
    else if (IsOnSatArc(Data().m_fSrcSatMin, kColorImageGrip))
        m_iHoverPart = ePartSatMin;
    else if (IsOnSatArc(Data().m_fSrcSatMax, kColorImageGrip))
        m_iHoverPart = ePartSatMax;
    else if (IsOnHueSpoke(Data().m_fSrcHueMin, kColorImageGrip))
        m_iHoverPart = ePartHueMin;
    else if (IsOnHueSpoke(Data().m_fSrcHueMax, kColorImageGrip))
        m_iHoverPart = ePartHueMax;
    else if (IsInSelection())
        m_iHoverPart = ePartAll;
    else
        m_iHoverPart = ePartNone;
    return m_iHoverPart != before;
}

// ---- Setting the range ends

bool CColorImage::SetHueMin(float x)
{
    SColorLayerData &d = Data();
    const float a = colorImageUnit(d.m_fSrcHueMax);
    const float b = colorImageUnit(x);
    // The width from the new minimum up to the maximum, across hue 0 if needed. With the maximum
    // at 0.6, asking for 0.65 gives 1.6 - 0.65 = 0.95 and so the narrowest range, from 0.55;
    // asking for 0 gives 0.6, which is cut to 0.5, so the minimum becomes 0.1.
    const float width = (b > a ? a + 1.0f : a) - b;
    float value = b;
    // Widths of 0.05 to 0.5 are kept; a drag past the opposite end flips to the narrowest range.
    if (width > 0.75f || width < 0.05f)
        value = WrapHue(a - 0.05f);
    else if (width > 0.5f)
        value = WrapHue(a - 0.5f);
    if (value == d.m_fSrcHueMin)
        return false;
    d.m_fSrcHueMin = value;
    d.UpdateSrcCenter();
    return true;
}

bool CColorImage::SetHueMax(float x)
{
    SColorLayerData &d = Data();
    const float a = colorImageUnit(d.m_fSrcHueMin);
    const float b = colorImageUnit(x);
    // The mirror of SetHueMin, measured from the fixed minimum up to the new maximum. With the
    // minimum at 0.9, asking for 0.1 gives 1.1 - 0.9 = 0.2, which is kept.
    const float width = (a > b ? b + 1.0f : b) - a;
    float value = b;
    if (width > 0.75f || width < 0.05f)
        value = WrapHue(a + 0.05f);
    else if (width > 0.5f)
        value = WrapHue(a + 0.5f);
    if (value == d.m_fSrcHueMax)
        return false;
    d.m_fSrcHueMax = value;
    d.UpdateSrcCenter();
    return true;
}

bool CColorImage::SetSatMin(float x)
{
    SColorLayerData &d = Data();
    // The minimum keeps 0.2 below the maximum and stays at 0.1 or above.
    const float u = d.m_fSrcSatMax - 0.2f;
    // With the maximum at 0.8, asking for 0.7 gives 0.6. The lower branches keep the clamp's
    // bounds in ascending order when the maximum is below 0.3; they yield at most 0.1, which the
    // last clamp then makes exactly 0.1.
    if (u >= 0.1f)
        x = Helper::BoundedClamp(x, 0.1f, u);
    else if (u > 0.0f)
        x = Helper::BoundedClamp(x, u, 0.1f);
    else
        x = Helper::BoundedClamp(x, 0.0f, 0.1f);
    const float value = Helper::BoundedClamp(x, 0.1f, 1.0f);
    // False means that nothing was written, so mouseDoubleClickEvent can skip its update signal.
    if (value == d.m_fSrcSatMin)
        return false;
    d.m_fSrcSatMin = value;
    d.UpdateSrcCenter();
    return true;
}

bool CColorImage::SetSatMax(float x)
{
    SColorLayerData &d = Data();
    // The lowest maximum allowed, capped at full saturation. With the minimum at 0.5, asking for
    // 0.6 gives 0.7; from a minimum of 0.8 upwards the result is 1.
    const float u = std::min(d.m_fSrcSatMin + 0.2f, 1.0f);
    const float value = Helper::BoundedClamp(x >= u ? std::min(x, 1.0f) : u, 0.1f, 1.0f);
    if (value == d.m_fSrcSatMax)
        return false;
    d.m_fSrcSatMax = value;
    d.UpdateSrcCenter();
    return true;
}

bool CColorImage::MoveSelection(float hue, float saturation)
{
    SColorLayerData &d = Data();
    const float f = colorImageUnit(d.m_fSrcSatMax - d.m_fSrcSatMin) / 2.0f;
    saturation = Helper::BoundedClamp(saturation, f + 0.1f, 1.0f - f);
    d.m_fSrcSatMin = Helper::BoundedClamp(saturation - f, 0.1f, 1.0f);
    d.m_fSrcSatMax = Helper::BoundedClamp(saturation + f, 0.1f, 1.0f);
    // Has to be read before the hue limits are overwritten, since it is computed from both of
    // them.
    const float e = HalfHueWidth();
    d.m_fSrcHueMin = WrapHue(hue - e);
    d.m_fSrcHueMax = WrapHue(hue + e);
    d.UpdateSrcCenter();
    return true;
}

// ---- Dragging

bool CColorImage::ApplyDrag()
{
    if (m_iDragPart == ePartNone)
        return false;
    const QPointF c = Centre();
    QLineF line(c, m_MousePos);
    const QLineF toMarker(c, CentreMarker());
    // The angle between mouse and selection centre, brought back across the 0 degree line: 355 - 5
    // = 350 becomes -10.
    float delta = float(line.angle() - toMarker.angle());
    if (delta < -90.0f)
        delta += 360.0f;
    else if (delta > 90.0f)
        delta -= 360.0f;
    if (line.length() == 0.0)
        return false;
    const float length = float(line.length());
    switch (m_iDragPart) {
    case ePartHueMin:
        // Close to the centre a tiny movement swings the angle widely, so hue drags pause inside
        // the inner circle.
        if (length <= kColorImageInner)
            return false;
        // The minimum lies half a width counter-clockwise of the marker. With the marker at 90,
        // half width 36 and a press at 128, the offset is 38; moving to 130 gives 130 - (38 - 36)
        // = 128, so the limit has gone from 126 to 128, as far as the mouse.
        line.setAngle(line.angle() - (m_fAngleOffset - m_fHalfHueWidth));
        break;
    case ePartHueMax:
        if (length <= kColorImageInner)
            return false;
        line.setAngle(line.angle() - (m_fAngleOffset + m_fHalfHueWidth));
        break;
    case ePartSatMin:
        // A saturation limit follows only while the mouse is within the sector or up to 20 degrees
        // beside it. Elsewhere the distance from the centre would say nothing about the arc being
        // dragged.
        if (!(std::fabs(delta) < m_fHalfHueWidth + 20.0f))
            return false;
        // The minimum's arc lies half a width inside the marker's radius, the maximum's arc below
        // half a width outside it; taking off the grab offset as well keeps the arc's distance
        // from the mouse constant.
        line.setLength(length - (m_fHalfSatWidth + m_fLengthOffset));
        break;
    case ePartSatMax:
        if (!(std::fabs(delta) < m_fHalfHueWidth + 20.0f))
            return false;
        line.setLength(length - (m_fLengthOffset - m_fHalfSatWidth));
        break;
    case ePartAll:
        if (length <= kColorImageInner)
            return false;
        line.setAngle(line.angle() - m_fAngleOffset);
        line.setLength(length - m_fLengthOffset);
        break;
    default:
        return false;
    }
    line.setLength(Helper::BoundedClamp(float(line.length()), kColorImageInner, float(RimRadius())));
    const float s = RadiusSat(float(line.length()));
    // The inverse of HueAngle: a line at 90 degrees gives hue 0 or a full turn, one at 18 degrees
    // gives 432 - 360 = 72 and so 0.2.
    const float h = colorImageUnit(Helper::NormalizeAngle(450.0f - float(line.angle())) / 360.0f);
    switch (m_iDragPart) {
    case ePartHueMin:
        SetHueMin(h);
        break;
    case ePartHueMax:
        SetHueMax(h);
        break;
    case ePartSatMin:
        SetSatMin(s);
        break;
    case ePartSatMax:
        SetSatMax(s);
        break;
    default:
        MoveSelection(h, s);
        break;
    }
    return true;
}

void CColorImage::mousePressEvent(QMouseEvent *event)
{
    // Grabs the part last found by UpdateHoverPart; the press does no hit test of its own. Without
    // a highlighted part no drag starts.
    m_iDragPart = m_iHoverPart;
    const QPointF c = Centre();
    const QLineF toMarker(c, CentreMarker());
    const QLineF toPress(c, event->position());
    m_fAngleOffset = float(toPress.angle() - toMarker.angle());
    m_fLengthOffset = float(toPress.length() - toMarker.length());
    // The half width in degrees, the unit of the line angles: a hue range of 0.2 gives 36.
    m_fHalfHueWidth = colorImageUnit(2.0f * HalfHueWidth()) * 0.5f * 360.0f;
    const SColorLayerData &d = Data();
    // The half width in pixels, on the same scale as SatRadius. With the rim at 144, a range of
    // 0.45 gives 0.45 * 0.5 / 0.9 * 94 = 23.5.
    m_fHalfSatWidth =
        colorImageUnit(d.m_fSrcSatMax - d.m_fSrcSatMin) * 0.5f / 0.9f * (float(RimRadius()) - kColorImageInner);
    emit SigUpdate(0);
    GUI::CBaseLabel::mousePressEvent(event);
}

void CColorImage::mouseMoveEvent(QMouseEvent *event)
{
    m_bMouseInside = true;
    m_MousePos = event->position();
    // Only the position is stored here; ApplyDrag has to run for the limits to follow. With
    // realtime off a drag sends 16 while moving, and 115 comes with the release.
    if (m_iDragPart != ePartNone)
        emit SigUpdate(m_pOwner->ColorImageRealtime() ? 115u : 16u);
    else
        emit SigUpdate(0);
    GUI::CBaseLabel::mouseMoveEvent(event);
}

void CColorImage::mouseReleaseEvent(QMouseEvent *event)
{
    m_iDragPart = ePartNone;
    emit SigUpdate(115);
    GUI::CBaseLabel::mouseReleaseEvent(event);
}

void CColorImage::leaveEvent(QEvent *event)
{
    m_bMouseInside = false;
    // PaintLimits tests the stored position without asking whether the mouse is inside, so it is
    // moved to the widget's corner, beyond the reach of the spokes and arcs.
    m_MousePos = QPointF(0.0, 0.0);
    emit SigUpdate(0);
    GUI::CBaseLabel::leaveEvent(event);
}

void CColorImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    bool changed = false;
    // Opens the range fully towards the highlighted side, or on both sides for the whole
    // selection. The setter stands before the || so that it runs even if changed is already true.
    if (m_iHoverPart == ePartSatMin || m_iHoverPart == ePartAll)
        changed = SetSatMin(0.1f) || changed;
    if (m_iHoverPart == ePartSatMax || m_iHoverPart == ePartAll)
        changed = SetSatMax(1.0f) || changed;
    if (changed)
        emit SigUpdate(115);
    GUI::CBaseLabel::mouseDoubleClickEvent(event);
}

void CColorImage::showEvent(QShowEvent *event)
{
    // The offscreen picture is shared, so another wheel may have painted over it while this one
    // was hidden; the next inactive paint must draw it anew.
    m_bGreyscaleValid = false;
    GUI::CBaseLabel::showEvent(event);
}

// ---- Pictures

bool CColorImage::WheelViewsSharedBuffer() const
{
    // Another wheel may have grown the shared buffer since this one made its view: a view
    // of the right size on the memory given up then must be neither drawn nor shaded.
    Helper::CARGB32Buffer &buffer = colorImageShared().buffer;
    const int m = WheelSize();
    return m_WheelImage.size() == QSize(m, m) && buffer.ElementCount() > 0 &&
           m_WheelImage.constBits() == reinterpret_cast<const uchar *>(buffer.HandleClearPolicy());
}

// Prepares the base circle, the shared buffer and this wheel's view on it, reusing what already
// fits the size, and then shades the view. A size of zero or less throws; false means that drawing
// the circle or shading failed.
bool CColorImage::CreateWheelImage()
{
    ColorImageShared &shared = colorImageShared();
    const int m = WheelSize();
    if (m <= 0)
        throw Helper::CExceptionInvalidParameter();
    const QSize size(m, m);
    if (shared.baseCircle.isNull() || shared.baseCircle.size() != size) {
        shared.baseCircle = QImage(size, QImage::Format_ARGB32);
        if (!Helper::DrawColorWheel(shared.baseCircle, 6, kColorImageInner, 1.0f, 0.1f, 1.0f, true, false))
            return false;
        GUI::KitLog(QStringLiteral("ColorModule::CColorImage(): Base color circle image generated."));
    }
    const bool bufferFits = shared.buffer.Size() == size && shared.buffer.ElementCount() > 0;
    // A buffer of the right size made by another wheel is kept and only the view is renewed. A new
    // size replaces the memory, after which WheelViewsSharedBuffer fails for the views of other
    // wheels.
    if (!(bufferFits && WheelViewsSharedBuffer())) {
        if (!bufferFits) {
            shared.buffer.Create(size, Helper::eCP_ON_CREATE);
            GUI::KitLog(QStringLiteral("ColorModule::CColorImage(): Image buffer created."));
        }
        m_WheelImage =
            QImage(reinterpret_cast<uchar *>(shared.buffer.HandleClearPolicy()), m, m, 4 * m, QImage::Format_ARGB32);
        // ShadeWheelImage skips the transparent pixels of the base circle, so the area around the
        // ring keeps whatever is put here.
        m_WheelImage.fill(Qt::transparent);
        GUI::KitLog(QStringLiteral("ColorModule::CColorImage(): image object created."));
    }
    return ShadeWheelImage(Data().m_fSrcVal);
}

bool CColorImage::ShadeWheelImage(float sourceValue)
{
    ColorImageShared &shared = colorImageShared();
    const int m = WheelSize();
    const QSize size(m, m);
    // Writing needs the buffer, the view and the base circle to agree in size; otherwise nothing
    // is touched and the caller gets false.
    if (shared.buffer.Size() != size || !WheelViewsSharedBuffer() || shared.baseCircle.size() != size)
        return false;
    const SColorLayerData &d = Data();
    // Source value 0 still leaves a quarter of the brightness, so the hues stay visible on a dark
    // layer; 1 gives the full brightness.
    const float light = Helper::BoundedClamp(0.75f * sourceValue + 0.25f, 0.25f, 1.0f);
    const int middle = (m - 1) / 2;
    const int outer = RimRadius() + 2;
    for (int y = 0; y < m; ++y) {
        const auto *base = reinterpret_cast<const QRgb *>(shared.baseCircle.constScanLine(y));
        auto *wheel = reinterpret_cast<QRgb *>(m_WheelImage.scanLine(y));
        for (int x = 0; x < m; ++x) {
            const QRgb pixel = base[x];
            if (qAlpha(pixel) == 0)
                continue;
            const int q = (x - middle) * (x - middle) + (y - middle) * (y - middle);
            // 2304 is 48 squared, 2 pixels inside the inner circle, and outer lies 2 pixels beyond
            // the rim. Comparing squares saves a root per pixel. Pixels outside these bounds are
            // copied opaque and unshaded.
            if (q < 2304 || q > outer * outer) {
                wheel[x] = pixel | 0xFF000000u;
                continue;
            }
            const float red = float(qRed(pixel)) / 255.0f;
            const float green = float(qGreen(pixel)) / 255.0f;
            const float blue = float(qBlue(pixel)) / 255.0f;
            const float value = std::max(red, std::max(green, blue));
            const float w = MP_CM_CalcSelectionWeight(red, green, blue, d.m_fSrcHueMin, d.m_fSrcHueMax, d.m_fSrcSatMin,
                                                      d.m_fSrcSatMax, value, d.m_fSrcSoftness, d.m_bInverted, false);
            // Selected colours keep their brightness, the others are halved.
            const float k = Helper::BoundedClamp(0.5f + 0.5f * w, 0.5f, 1.0f) * light;
            wheel[x] = qRgb(int(float(qRed(pixel)) * k), int(float(qGreen(pixel)) * k), int(float(qBlue(pixel)) * k));
        }
    }
    return true;
}

// Returns true only when a new picture was drawn; an existing one of the right size is kept.
bool CColorImage::CreateBackgroundImage()
{
    ColorImageShared &shared = colorImageShared();
    const int m = WheelSize();
    if (m <= 0 || shared.background.size() == QSize(m, m))
        return false;
    shared.background = QImage(m, m, QImage::Format_ARGB32);
    shared.background.fill(QColor(0, 0, 0));
    QPainter painter(&shared.background);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor style = GUI::GetStyleBackgroundColorPlus2();
    const QPointF c = Centre();
    const float d = Helper::Distance(QPointF(contentsRect().topLeft()), c);
    const float l = float(RimRadius()) + 10.0f;
    const auto disc = [&](float radius, const QColor &colour) {
        painter.setPen(QPen(colour, 1.0, Qt::SolidLine));
        painter.setBrush(colour);
        painter.drawEllipse(c, radius, radius);
    };
    // Filled discs are laid over one another from the corners inwards, so a ring of each stays
    // visible and together they form a gradient. Squaring t makes the colour change slowly at
    // first: halfway in, it has gone a quarter of the way.
    for (int k = 0; k < 32; ++k) {
        const float t = float(k) / 32.0f;
        disc(Helper::BoundedClamp(d + (l - d) * t, d, l), Helper::Interpolate(style, kColorImageGround, t * t));
    }
    disc(l, kColorImageGround);
    // Inside the hub the gradient runs back to the style colour, with radii from 40 down to 1.25.
    for (int k = 0; k < 32; ++k)
        disc(Helper::BoundedClamp(40.0f - 40.0f * float(k) / 32.0f, 0.0f, 40.0f),
             Helper::Interpolate(kColorImageGround, style, float(k) / 32.0f));
    return true;
}

void CColorImage::PaintLimits(QPainter &painter)
{
    const SColorLayerData &d = Data();
    const QPointF c = Centre();
    const float rim = float(RimRadius());
    const float rMin = SatRadius(d.m_fSrcSatMin);
    const float rMax = SatRadius(d.m_fSrcSatMax);
    const auto pointAt = [&](float angle, float radius) {
        QLineF line(c, c + QPointF(1.0, 0.0));
        line.setAngle(angle);
        line.setLength(radius);
        return line.p2();
    };
    const auto spoke = [&](int part, float hue) {
        const float angle = HueAngle(hue);
        const bool hot = m_iHoverPart == part;
        painter.setPen(QPen(hot ? kColorImageHot : kColorImageIdleSpoke, 3.0));
        // The parts of the spoke outside the saturation range light up only when this limit itself
        // is highlighted; the stretch between the two arcs also lights up with the whole
        // selection.
        painter.drawLine(pointAt(angle, kColorImageInner), pointAt(angle, rMin));
        painter.drawLine(pointAt(angle, rMax), pointAt(angle, rim));
        painter.setPen(QPen(hot || m_iHoverPart == ePartAll ? kColorImageHot : kColorImageIdleLimit, 3.0));
        painter.drawLine(pointAt(angle, rMin), pointAt(angle, rMax));
    };
    const auto arc = [&](int part, float saturation) {
        const bool hot = m_iHoverPart == part || m_iHoverPart == ePartAll;
        painter.setPen(QPen(hot ? kColorImageHot : kColorImageIdleLimit, 3.0));
        const float start = HueAngle(d.m_fSrcHueMax);
        // The arc starts at the maximum, whose angle is the smaller one, and spans
        // counter-clockwise to the minimum. For hues 0.1 to 0.3 it starts at 342 and spans 54 -
        // 342 = -288, normalised to 72 degrees.
        GUI::DrawArc(painter, c, SatRadius(saturation), start,
                     Helper::NormalizeAngle(HueAngle(d.m_fSrcHueMin) - start));
    };
    // What is drawn later covers what came before, so the kind of limit under the mouse goes last
    // and its highlight is not cut at the crossings.
    if (IsOnHueLimit(kColorImageGrip)) {
        arc(ePartSatMin, d.m_fSrcSatMin);
        arc(ePartSatMax, d.m_fSrcSatMax);
        spoke(ePartHueMin, d.m_fSrcHueMin);
        spoke(ePartHueMax, d.m_fSrcHueMax);
    } else if (IsOnSatLimit(kColorImageGrip)) {
        spoke(ePartHueMin, d.m_fSrcHueMin);
        spoke(ePartHueMax, d.m_fSrcHueMax);
        arc(ePartSatMin, d.m_fSrcSatMin);
        arc(ePartSatMax, d.m_fSrcSatMax);
    } else {
        spoke(ePartHueMin, d.m_fSrcHueMin);
        arc(ePartSatMin, d.m_fSrcSatMin);
        spoke(ePartHueMax, d.m_fSrcHueMax);
        arc(ePartSatMax, d.m_fSrcSatMax);
    }
}

// An active, enabled wheel is painted straight onto the widget. Otherwise the wheel is painted
// once into the shared offscreen picture, turned grey and reused until something invalidates it;
// the background is left out of that picture and keeps its own colours.
void CColorImage::paintEvent(QPaintEvent *)
{
    const QRect contents = contentsRect();
    if (!contents.isValid())
        return;
    ColorImageShared &shared = colorImageShared();
    const int m = WheelSize();
    const QSize wheelSize(m, m);
    const bool live = Data().m_bActive && isEnabled();
    QPainter painter;
    bool painting = false;
    if (live) {
        painting = painter.begin(this);
        // Changes made while the wheel is live are not in the grey picture, so the next inactive
        // paint has to rebuild it.
        m_bGreyscaleValid = false;
    } else {
        if (shared.offscreen.isNull() || shared.offscreen.size() != contents.size()) {
            shared.offscreen = QImage(contents.size(), QImage::Format_ARGB32);
            m_bGreyscaleValid = false;
        }
        if (!m_bGreyscaleValid)
            painting = painter.begin(&shared.offscreen);
    }
    if (painting) {
        // On the offscreen picture the contents start at its origin.
        const QRect target = live ? contents : QRect(QPoint(0, 0), contents.size());
        // Source mode replaces pixels; with normal blending the transparent fill below would leave
        // the old offscreen picture in place.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (live) {
            painter.fillRect(target, QColor(0, 0, 0));
            if (shared.background.size() == wheelSize)
                painter.drawImage(target, shared.background);
        } else {
            painter.fillRect(target, Qt::transparent);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (shared.buffer.Size() == wheelSize && WheelViewsSharedBuffer())
            painter.drawImage(target, m_WheelImage);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centre and the limits use widget coordinates, so the origin is shifted to make them fit
        // a picture that begins at the contents' corner.
        if (!live)
            painter.translate(-contents.topLeft());

        const QPointF c = Centre();
        const float rim = float(RimRadius());
        for (const auto &[width, colour] :
             {std::pair{3.0, kColorImageOutlineDark}, std::pair{1.0, kColorImageOutlineLight}}) {
            painter.setPen(QPen(colour, width));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(c, rim, rim);
            painter.drawEllipse(c, kColorImageInner, kColorImageInner);
        }
        painter.save();
        painter.setPen(QPen(kColorImageHot, 1.0, Qt::DotLine));
        painter.setOpacity(0.25);
        const float rMin = SatRadius(Data().m_fSrcSatMin);
        const float rMax = SatRadius(Data().m_fSrcSatMax);
        // The dotted guide circles are left out within 5 pixels of the inner circle or the rim,
        // where they would blur into the outline.
        if (rMin > 55.0f)
            painter.drawEllipse(c, rMin, rMin);
        if (rMax < rim - 5.0f)
            painter.drawEllipse(c, rMax, rMax);
        painter.restore();
        PaintLimits(painter);
        // Painting must be finished before the grey conversion below works on the same picture.
        painter.end();
    }
    if (live)
        return;
    // If the conversion fails the flag stays false, so this paint shows no wheel and the next one
    // tries again.
    if (!m_bGreyscaleValid && shared.offscreen.size() == contents.size() && Helper::ConvertToGrey(shared.offscreen)) {
        m_bGreyscaleValid = true;
        GUI::KitLog(QStringLiteral("ColorModule::CColorImage::paintEvent(): Greyscale image generated."));
    }
    if (m_bGreyscaleValid && shared.offscreen.size() == contents.size()) {
        QPainter widgetPainter(this);
        widgetPainter.setCompositionMode(QPainter::CompositionMode_Source);
        widgetPainter.fillRect(contents, QColor(0, 0, 0));
        if (shared.background.size() == wheelSize)
            widgetPainter.drawImage(contents, shared.background);
        widgetPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        widgetPainter.drawImage(contents, shared.offscreen);
    }
}

} // namespace ColorModule
