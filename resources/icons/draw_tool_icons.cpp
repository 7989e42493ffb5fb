// Draws the program's own pictures of the tool windows' buttons that have no match in the
// Silk set into the current folder, each at 16 and 32 pixels ("16_<name>.png",
// "32_<name>.png"):
// - the crop window's help lines (none, golden section, thirds, golden spiral, centre
//   mark) over a light picture, and its three caption sizes as a letter in three sizes;
// - a pipette, for every button that picks a colour from the picture or a wheel, and
//   cross hairs over a picture for the button that picks a position from the picture;
// - the mask operations of the selective painter: shrinking and growing (the mask, light,
//   and the outline it gets, orange), softening (an edge blurred lightly to very strongly);
// - the radius of the selected filter: a circle with its radius;
// - the RAW development's scene types that Silk has no picture of: a night sky, a vault, a
//   leaf, water;
// - the tone-mapping styles (one small landscape rendered natural, balanced, vivid,
//   dramatic and surreal) and the two grain styles (a grey ramp with subtle and with
//   pronounced grain).
// The paint modes and the mask paste modes are Silk's brush and paste pictures with a
// badge of ours (16 pixels only, the size of the Silk set, read from
// /usr/share/icons/silk/16x16 of the famfamfam-silk package).
// Not part of the build; run it again after changing them:
//   g++ -std=c++20 -fPIC draw_tool_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_tool_icons
//   cd own && QT_QPA_PLATFORM=offscreen /tmp/draw_tool_icons

#include <QColor>
#include "icon_drawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{

using namespace icon_drawing;

// A light picture in a dark frame, with the given lines in the mark colour over it.
Painting FramedPicture(const std::function<void(QPainter &, const QRectF &)> &lines)
{
    return [lines](QPainter &p, double side) {
        const QRectF box(1.5, 3.5, side - 3, side - 7);
        p.fillRect(box, kLight);
        p.setPen(QPen(kMark, side / 16.0));
        lines(p, box);
        p.setPen(QPen(kFrame, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    };
}

void LinesAt(QPainter &p, const QRectF &box, double a, double b)
{
    for (double f : {a, b}) {
        p.drawLine(QPointF(box.left() + f * box.width(), box.top()),
                   QPointF(box.left() + f * box.width(), box.bottom()));
        p.drawLine(QPointF(box.left(), box.top() + f * box.height()),
                   QPointF(box.right(), box.top() + f * box.height()));
    }
}

// A letter of the given height (as a fraction of the side), standing on the bottom line.
Painting Letter(double height)
{
    return [height](QPainter &p, double side) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(std::max(4, int(std::lround(side * height))));
        p.setFont(font);
        p.setPen(kFrame);
        p.drawText(QRectF(0, 0, side, side - side / 16.0), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("A"));
    };
}

void Pipette(QPainter &p, double side)
{
    const double u = side / 16.0;
    p.translate(side / 2, side / 2);
    p.rotate(45);
    // The bulb, the collar, the glass tube and its tip, from top to bottom.
    p.setPen(QPen(kFrame, u * 0.8));
    p.setBrush(QColor(60, 60, 60));
    p.drawRoundedRect(QRectF(-2.2 * u, -8 * u, 4.4 * u, 4.5 * u), 1.8 * u, 1.8 * u);
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(-2.8 * u, -3.8 * u, 5.6 * u, 1.6 * u));
    p.setBrush(QColor(190, 225, 250));
    p.drawRect(QRectF(-1.4 * u, -2.2 * u, 2.8 * u, 7 * u));
    QPainterPath tip;
    tip.moveTo(-1.4 * u, 4.8 * u);
    tip.lineTo(1.4 * u, 4.8 * u);
    tip.lineTo(0, 7.8 * u);
    tip.closeSubpath();
    p.drawPath(tip);
    // The colour drawn up into the tube.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 60, 60));
    p.drawRect(QRectF(-0.9 * u, 1.5 * u, 1.8 * u, 3.2 * u));
}

// The mask (a light disc on dark) and, in the mark colour, the outline it gets.
Painting MaskOutline(double maskRadius, double outlineRadius)
{
    return [maskRadius, outlineRadius](QPainter &p, double side) {
        const QPointF centre(side / 2, side / 2);
        p.fillRect(QRectF(0, 0, side, side), kDark);
        p.setPen(Qt::NoPen);
        p.setBrush(kLight);
        p.drawEllipse(centre, maskRadius * side, maskRadius * side);
        QPen outline(kMark, side / 12.0);
        outline.setStyle(Qt::DashLine);
        p.setPen(outline);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, outlineRadius * side, outlineRadius * side);
        p.setPen(QPen(kFrame, 1));
        p.drawRect(QRectF(0.5, 0.5, side - 1, side - 1));
    };
}

// A light half and a dark half, the edge between them blurred over the given fraction.
Painting SoftEdge(double blur)
{
    return [blur](QPainter &p, double side) {
        QLinearGradient edge(0, 0, side, 0);
        edge.setColorAt(0, kLight);
        edge.setColorAt(std::max(0.0, 0.5 - blur / 2), kLight);
        edge.setColorAt(std::min(1.0, 0.5 + blur / 2), kDark);
        edge.setColorAt(1, kDark);
        p.fillRect(QRectF(1, 1, side - 2, side - 2), edge);
        p.setPen(QPen(kFrame, 1));
        p.drawRect(QRectF(0.5, 0.5, side - 1, side - 1));
    };
}

void RadiusCircle(QPainter &p, double side)
{
    const QPointF centre(side / 2, side / 2);
    const double r = side / 2 - side / 10;
    p.setPen(QPen(kMark, side / 10.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, r, r);
    p.setPen(QPen(kFrame, side / 12.0));
    p.drawLine(centre, centre + QPointF(r * 0.7071, -r * 0.7071));
    p.setBrush(kFrame);
    p.drawEllipse(centre, side / 14.0, side / 14.0);
}

// A spot of the picture taken with cross hairs: a light picture, the ring and the cross
// in the mark colour, the centre left open.
void PositionTarget(QPainter &p, double side)
{
    const QPointF centre(side / 2, side / 2);
    p.setPen(QPen(kFrame, 1));
    p.setBrush(kLight);
    p.drawRect(QRectF(0.5, 0.5, side - 1, side - 1));
    const double r = side * 0.3;
    p.setPen(QPen(kMark, side / 10.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, r, r);
    const double gap = side / 10.0, reach = side / 2 - side / 16.0;
    p.setPen(QPen(kFrame, side / 12.0));
    for (const QPointF direction : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
        p.drawLine(centre + direction * gap, centre + direction * reach);
}

void NightSky(QPainter &p, double side)
{
    p.setPen(QPen(kFrame, 1));
    p.setBrush(QColor(30, 40, 90));
    p.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), side / 8, side / 8);
    QPainterPath moon;
    moon.addEllipse(QPointF(side * 0.45, side * 0.5), side * 0.3, side * 0.3);
    QPainterPath shadow;
    shadow.addEllipse(QPointF(side * 0.6, side * 0.42), side * 0.27, side * 0.27);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 235, 150));
    p.drawPath(moon.subtracted(shadow));
    p.drawEllipse(QPointF(side * 0.78, side * 0.75), side / 20, side / 20);
    p.drawEllipse(QPointF(side * 0.82, side * 0.22), side / 24, side / 24);
}

void Vault(QPainter &p, double side)
{
    // A stone arch over an opening, the keystone at its top.
    const double u = side / 16.0;
    QPainterPath arch;
    arch.moveTo(1 * u, 15 * u);
    arch.lineTo(1 * u, 8 * u);
    arch.arcTo(QRectF(1 * u, 1 * u, 14 * u, 14 * u), 180, -180);
    arch.lineTo(15 * u, 15 * u);
    arch.closeSubpath();
    QPainterPath opening;
    opening.moveTo(4.5 * u, 15 * u);
    opening.lineTo(4.5 * u, 8 * u);
    opening.arcTo(QRectF(4.5 * u, 4.5 * u, 7 * u, 7 * u), 180, -180);
    opening.lineTo(11.5 * u, 15 * u);
    opening.closeSubpath();
    p.setPen(QPen(kFrame, u * 0.8));
    p.setBrush(QColor(200, 180, 150));
    p.drawPath(arch.subtracted(opening));
    p.setBrush(QColor(60, 50, 40));
    p.drawPath(opening);
    p.setBrush(QColor(170, 150, 120));
    p.drawRect(QRectF(7 * u, 1.2 * u, 2 * u, 3.3 * u));
}

void Leaf(QPainter &p, double side)
{
    const double u = side / 16.0;
    QPainterPath leaf;
    leaf.moveTo(2 * u, 14 * u);
    leaf.cubicTo(2 * u, 5 * u, 7 * u, 2 * u, 14.5 * u, 1.5 * u);
    leaf.cubicTo(14 * u, 9 * u, 11 * u, 14 * u, 2 * u, 14 * u);
    p.setPen(QPen(QColor(30, 90, 30), u * 0.8));
    p.setBrush(QColor(90, 180, 70));
    p.drawPath(leaf);
    p.drawLine(QPointF(1 * u, 15 * u), QPointF(11 * u, 5 * u));
}

void Water(QPainter &p, double side)
{
    const double u = side / 16.0;
    p.setPen(QPen(kFrame, 1));
    p.setBrush(QColor(120, 180, 230));
    p.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), side / 8, side / 8);
    p.setPen(QPen(Qt::white, u * 1.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (double y : {4.5, 8.5, 12.5}) {
        QPainterPath wave;
        wave.moveTo(2 * u, y * u);
        wave.cubicTo(4 * u, (y - 2) * u, 6 * u, (y - 2) * u, 8 * u, y * u);
        wave.cubicTo(10 * u, (y + 2) * u, 12 * u, (y + 2) * u, 14 * u, y * u);
        p.drawPath(wave);
    }
}

// One small landscape, a sun over two hills under a sky, in a tone-mapping style:
// saturation and contrast around mid grey, a darkening of the sky, a turn of the hues and
// an outline of light around the hills.
struct STMStyle {
    double saturation, contrast, skyDarkening, hueTurn;
    bool glow;
};

QColor Styled(const QColor &colour, const STMStyle &style)
{
    float h = 0, s = 0, v = 0;
    colour.getHsvF(&h, &s, &v);
    h = std::fmod(std::max(0.0f, h) + float(style.hueTurn) + 1.0f, 1.0f);
    s = float(std::clamp(s * style.saturation, 0.0, 1.0));
    v = float(std::clamp((v - 0.5) * style.contrast + 0.5, 0.0, 1.0));
    return QColor::fromHsvF(h, s, v);
}

Painting Landscape(const STMStyle &style)
{
    return [style](QPainter &p, double side) {
        QLinearGradient sky(0, 0, 0, side * 0.6);
        sky.setColorAt(0, Styled(QColor(70, 120, 200).darker(100 + int(style.skyDarkening * 100)), style));
        sky.setColorAt(1, Styled(QColor(190, 215, 240), style));
        p.fillRect(QRectF(0, 0, side, side), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(Styled(QColor(250, 220, 90), style));
        p.drawEllipse(QPointF(side * 0.72, side * 0.28), side * 0.12, side * 0.12);
        QPainterPath far;
        far.moveTo(0, side * 0.7);
        far.cubicTo(side * 0.3, side * 0.35, side * 0.5, side * 0.45, side, side * 0.6);
        far.lineTo(side, side);
        far.lineTo(0, side);
        QPainterPath near;
        near.moveTo(0, side * 0.85);
        near.cubicTo(side * 0.4, side * 0.55, side * 0.7, side * 0.8, side, side * 0.75);
        near.lineTo(side, side);
        near.lineTo(0, side);
        if (style.glow) {
            p.setPen(QPen(Styled(QColor(255, 250, 210), style), side / 10.0));
            p.setBrush(Qt::NoBrush);
            p.drawPath(far);
            p.setPen(Qt::NoPen);
        }
        p.setBrush(Styled(QColor(90, 140, 80), style));
        p.drawPath(far);
        p.setBrush(Styled(QColor(50, 100, 40), style));
        p.drawPath(near);
        p.setPen(QPen(kFrame, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, side - 1, side - 1));
    };
}

// A grey ramp with grain of the given strength (grey levels), the same grain every run.
Painting GrainRamp(int strength)
{
    return [strength](QPainter &p, double side) {
        const int n = int(side);
        QImage ramp(n, n, QImage::Format_RGB32);
        unsigned seed = 20240144u;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int((seed >> 16) % unsigned(2 * strength + 1)) - strength;
                const int grey = std::clamp(40 + 180 * x / std::max(1, n - 1) + noise, 0, 255);
                ramp.setPixel(x, y, qRgb(grey, grey, grey));
            }
        p.drawImage(QPointF(0, 0), ramp);
        p.setPen(QPen(kFrame, 1));
        p.drawRect(QRectF(0.5, 0.5, side - 1, side - 1));
    };
}

// A Silk picture with a round badge of ours in its bottom right corner; 16 pixels only.
void SaveWithBadge(const QString &name, const QString &silk, const QColor &colour,
                   const std::function<void(QPainter &, const QPointF &, double)> &sign)
{
    QImage picture(QStringLiteral("/usr/share/icons/silk/16x16/%1.png").arg(silk));
    if (picture.isNull())
        qFatal("the Silk picture %s is missing", qPrintable(silk));
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(11.5, 11.5);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(colour);
    p.drawEllipse(centre, 4.2, 4.2);
    p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::white);
    sign(p, centre, 2.5);
    p.end();
    picture.save(QStringLiteral("16_%1.png").arg(name));
}

void Plus(QPainter &p, const QPointF &c, double r)
{
    p.drawLine(c - QPointF(r, 0), c + QPointF(r, 0));
    p.drawLine(c - QPointF(0, r), c + QPointF(0, r));
}

void Minus(QPainter &p, const QPointF &c, double r)
{
    p.drawLine(c - QPointF(r, 0), c + QPointF(r, 0));
}

// The sign, shifted down, under a bar: not beyond a limit.
std::function<void(QPainter &, const QPointF &, double)>
UnderBar(const std::function<void(QPainter &, const QPointF &, double)> &sign)
{
    return [sign](QPainter &p, const QPointF &c, double r) {
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, -r));
        sign(p, c + QPointF(0, 0.8), r * 0.7);
    };
}

void Wave(QPainter &p, const QPointF &c, double r)
{
    QPainterPath wave;
    wave.moveTo(c - QPointF(r, 0));
    wave.cubicTo(c + QPointF(-r / 2, -r), c + QPointF(0, -r), c);
    wave.cubicTo(c + QPointF(0, r), c + QPointF(r / 2, r), c + QPointF(r, 0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
}

void Triangle(QPainter &p, const QPointF &c, double r, bool up)
{
    const double s = up ? 1.0 : -1.0;
    QPainterPath triangle;
    triangle.moveTo(c + QPointF(0, -s * r));
    triangle.lineTo(c + QPointF(r, s * r * 0.8));
    triangle.lineTo(c + QPointF(-r, s * r * 0.8));
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.drawPath(triangle);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);

    // The crop window.
    constexpr double kGolden = 0.381966;
    Save(QStringLiteral("CropHelplines_None"), FramedPicture([](QPainter &, const QRectF &) {}));
    Save(QStringLiteral("CropHelplines_GoldenerSchnitt"),
         FramedPicture([](QPainter &p, const QRectF &box) { LinesAt(p, box, kGolden, 1.0 - kGolden); }));
    Save(QStringLiteral("CropHelplines_Drittel"),
         FramedPicture([](QPainter &p, const QRectF &box) { LinesAt(p, box, 1.0 / 3.0, 2.0 / 3.0); }));
    Save(QStringLiteral("CropHelplines_GoldenSpiral"), FramedPicture([](QPainter &p, const QRectF &box) {
             // A logarithmic spiral that shrinks by the golden ratio each quarter turn,
             // winding in from the bottom edge towards the golden point of the picture.
             const QPointF eye(box.left() + (1.0 - kGolden) * box.width(), box.top() + kGolden * box.height());
             const double quarter = M_PI / 2, shrink = std::log((1.0 + std::sqrt(5.0)) / 2.0);
             QPainterPath spiral;
             for (int i = 0; i <= 160; ++i) {
                 const double turned = i * 4 * M_PI / 160;
                 const double r = std::exp(-shrink * turned / quarter);
                 const QPointF at = eye + QPointF(r * box.width() * 0.618 * std::cos(quarter + turned),
                                                  r * box.height() * std::sin(quarter + turned));
                 if (i == 0)
                     spiral.moveTo(at);
                 else
                     spiral.lineTo(at);
             }
             p.save();
             p.setClipRect(box);
             p.setBrush(Qt::NoBrush);
             p.drawPath(spiral);
             p.restore();
         }));
    Save(QStringLiteral("CropHelpLines_Center"), FramedPicture([](QPainter &p, const QRectF &box) {
             const QPointF c = box.center();
             const double r = box.height() / 3;
             p.drawLine(c - QPointF(r, 0), c + QPointF(r, 0));
             p.drawLine(c - QPointF(0, r), c + QPointF(0, r));
         }));
    Save(QStringLiteral("CropTextSmall"), Letter(0.5));
    Save(QStringLiteral("CropTextMedium"), Letter(0.75));
    Save(QStringLiteral("CropTextLarge"), Letter(1.05));

    Save(QStringLiteral("Pipette"), Pipette);
    Save(QStringLiteral("PositionPicker"), PositionTarget);

    // The selective painter's mask operations.
    Save(QStringLiteral("SP_ErodeSmall"), MaskOutline(0.36, 0.28));
    Save(QStringLiteral("SP_ErodeLarge"), MaskOutline(0.42, 0.16));
    Save(QStringLiteral("SP_DilateSmall"), MaskOutline(0.22, 0.32));
    Save(QStringLiteral("SP_DilateLarge"), MaskOutline(0.14, 0.42));
    Save(QStringLiteral("SP_SmoothLight"), SoftEdge(0.2));
    Save(QStringLiteral("SP_SmoothStrong"), SoftEdge(0.55));
    Save(QStringLiteral("SP_SmoothVeryStrong"), SoftEdge(1.0));

    Save(QStringLiteral("RadiusDisplay"), RadiusCircle);

    Save(QStringLiteral("ImageType_03_Nachtaufnahme"), NightSky);
    Save(QStringLiteral("ImageType_05_Gewoelbe"), Vault);
    Save(QStringLiteral("ImageType_07_Botanik"), Leaf);
    Save(QStringLiteral("ImageType_08_Gewaesser"), Water);

    const STMStyle styles[5] = {
        {0.8, 0.9, 0.0, 0.0, false}, // natural
        {1.0, 1.1, 0.1, 0.0, false}, // balanced
        {1.6, 1.2, 0.0, 0.0, false}, // vivid
        {0.9, 1.7, 0.8, 0.0, true},  // dramatic
        {1.4, 1.3, 0.3, 0.45, true}, // surreal
    };
    for (int i = 0; i < 5; ++i)
        Save(QStringLiteral("TMStyle%1").arg(i + 1, 2, 10, QLatin1Char('0')), Landscape(styles[i]));
    Save(QStringLiteral("graindefault_01"), GrainRamp(6));
    Save(QStringLiteral("graindefault_02"), GrainRamp(28));

    // The paint modes: Silk's brush adding, adding up to the opacity, taking away, taking
    // away down to the opacity, smoothing.
    const QColor add(40, 160, 40), take(200, 40, 40), smooth(40, 100, 200);
    SaveWithBadge(QStringLiteral("SP_paint_add"), QStringLiteral("paintbrush"), add, Plus);
    SaveWithBadge(QStringLiteral("SP_paint_add_clip"), QStringLiteral("paintbrush"), add, UnderBar(Plus));
    SaveWithBadge(QStringLiteral("SP_paint_sub"), QStringLiteral("paintbrush"), take, Minus);
    SaveWithBadge(QStringLiteral("SP_paint_sub_clip"), QStringLiteral("paintbrush"), take, UnderBar(Minus));
    SaveWithBadge(QStringLiteral("SP_paint_smooth"), QStringLiteral("paintbrush"), smooth, Wave);
    // The mask paste modes: keeping the larger value, the smaller, the difference.
    SaveWithBadge(QStringLiteral("MaskPaste_Max"), QStringLiteral("page_paste"), add,
                  [](QPainter &p, const QPointF &c, double r) { Triangle(p, c, r, true); });
    SaveWithBadge(QStringLiteral("MaskPaste_Min"), QStringLiteral("page_paste"), take,
                  [](QPainter &p, const QPointF &c, double r) { Triangle(p, c, r, false); });
    SaveWithBadge(QStringLiteral("MaskPaste_MaxSubMin"), QStringLiteral("page_paste"), smooth, Minus);
    return 0;
}
