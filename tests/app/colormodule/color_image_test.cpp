// The colour wheel of a colour layer: the ring painter, the range ends the wheel sets,
// editing the layer's range with the mouse, the shading of unselected colours and the
// pixel buffer the wheels share.

#include "colormodule/color_image.h"
#include "colormodule/color_layer_data.h"
#include "colormodule/color_wheel_drawing.h"
#include "foundation/Helper/exceptions.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace color_image_test
{

using ColorModule::CColorImage;

// A layer as the wheel sees it, and the list's part of an update: hover, drag and, with
// flag 16, the pictures.
class WheelLayer : public ColorModule::IColorImageOwner
{
public:
    explicit WheelLayer(int size) : wheel(this)
    {
        wheel.resize(size, size);
        QObject::connect(&wheel, &CColorImage::SigUpdate, [this](uint flags) {
            flagsSeen.push_back(flags);
            bool changed = wheel.UpdateHoverPart();
            changed = wheel.ApplyDrag() || changed;
            if (flags & 16u) {
                wheel.CreateBackgroundImage();
                wheel.CreateWheelImage();
            }
            if (changed)
                wheel.update();
        });
    }
    SColorLayerData &ColorImageLayerData() override { return data; }
    bool ColorImageRealtime() const override { return realtime; }

    // The widget point at `radius` in the direction of `hue`.
    QPoint At(float hue, float radius) const
    {
        QLineF line(wheel.Centre(), wheel.Centre() + QPointF(1, 0));
        line.setAngle(CColorImage::HueAngle(hue));
        line.setLength(radius);
        return line.p2().toPoint();
    }

    SColorLayerData data;
    bool realtime = false;
    std::vector<uint> flagsSeen;
    CColorImage wheel;
};

TEST(ColorModuleWheel, RingPainterPutsRedAtTheTopAndHuesClockwise)
{
    QImage image(41, 41, QImage::Format_ARGB32);
    image.fill(QColor(1, 2, 3));
    ASSERT_TRUE(Helper::DrawColorWheel(image, 1, 5.0f, 1.0f, 0.2f, 1.0f, false, true));
    // Centre (21, 21), rim 20.
    EXPECT_EQ(QColor(image.pixel(21, 2)).hsvHue(), 0) << "top: red";
    EXPECT_NEAR(QColor(image.pixel(40, 21)).hsvHue(), 90, 2) << "right: a quarter turn";
    EXPECT_NEAR(QColor(image.pixel(21, 40)).hsvHue(), 180, 2) << "bottom: cyan";
    EXPECT_NEAR(QColor(image.pixel(2, 21)).hsvHue(), 270, 2) << "left: three quarters";
    EXPECT_GT(QColor(image.pixel(21, 2)).hsvSaturation(), 240) << "saturated at the rim";
    EXPECT_LT(QColor(image.pixel(21, 15)).hsvSaturation(), 70) << "pale inside";
    EXPECT_EQ(image.pixel(21, 21), QColor(1, 2, 3).rgba()) << "inside the inner radius untouched";
    EXPECT_EQ(image.pixel(0, 0), QColor(1, 2, 3).rgba()) << "outside the rim untouched";

    ASSERT_TRUE(Helper::DrawColorWheel(image, 1, 5.0f, 1.0f, 0.2f, 1.0f, true, false));
    EXPECT_EQ(image.pixel(0, 0), 0u) << "filled transparent";
    QImage none;
    EXPECT_FALSE(Helper::DrawColorWheel(none, 0, 5.0f, 1.0f, 0.1f, 1.0f, true, true));
    EXPECT_FALSE(Helper::DrawColorWheel(image, 1, 30.0f, 1.0f, 0.1f, 1.0f, true, true)) << "inner beyond the rim";
}

TEST(ColorModuleWheel, RangeEndsKeepTheirRules)
{
    WheelLayer layer(160);
    SColorLayerData &d = layer.data;
    CColorImage &wheel = layer.wheel;
    const auto hues = [&](float lo, float hi) {
        d.m_fSrcHueMin = lo;
        d.m_fSrcHueMax = hi;
    };

    hues(0.2f, 0.4f);
    EXPECT_TRUE(wheel.SetHueMin(0.45f)); // past the maximum: the narrowest range below it
    EXPECT_NEAR(d.m_fSrcHueMin, 0.35f, 1e-6f);
    EXPECT_NEAR(d.m_fSrcHue, 0.375f, 1e-6f);
    hues(0.2f, 0.4f);
    EXPECT_TRUE(wheel.SetHueMin(0.8f)); // 0.6 wide: held at 0.5
    EXPECT_NEAR(d.m_fSrcHueMin, 0.9f, 1e-6f);
    hues(0.2f, 0.4f);
    EXPECT_TRUE(wheel.SetHueMin(0.1f));
    EXPECT_NEAR(d.m_fSrcHueMin, 0.1f, 1e-6f);
    EXPECT_FALSE(wheel.SetHueMin(0.1f)) << "no change";

    hues(0.2f, 0.4f);
    EXPECT_TRUE(wheel.SetHueMax(0.15f)); // past the minimum
    EXPECT_NEAR(d.m_fSrcHueMax, 0.25f, 1e-6f);
    hues(0.9f, 0.1f);
    EXPECT_TRUE(wheel.SetHueMax(0.6f)); // 0.7 wide through red: held at 0.5
    EXPECT_NEAR(d.m_fSrcHueMax, 0.4f, 1e-6f);

    // Saturation: never closer than 0.2, never below 0.1.
    d.m_fSrcSatMin = 0.5f;
    d.m_fSrcSatMax = 1.0f;
    EXPECT_TRUE(wheel.SetSatMin(0.95f));
    EXPECT_NEAR(d.m_fSrcSatMin, 0.8f, 1e-6f);
    EXPECT_TRUE(wheel.SetSatMin(-1.0f));
    EXPECT_NEAR(d.m_fSrcSatMin, 0.1f, 1e-6f);
    d.m_fSrcSatMin = 0.6f;
    EXPECT_TRUE(wheel.SetSatMax(0.7f));
    EXPECT_NEAR(d.m_fSrcSatMax, 0.8f, 1e-6f);
    EXPECT_NEAR(d.m_fSrcSat, 0.7f, 1e-6f);

    // The whole selection keeps its widths and stays inside the wheel.
    hues(0.9f, 0.1f);
    d.m_fSrcSatMin = 0.5f;
    d.m_fSrcSatMax = 0.9f;
    EXPECT_TRUE(wheel.MoveSelection(0.5f, 0.95f));
    EXPECT_NEAR(d.m_fSrcHueMin, 0.4f, 1e-6f);
    EXPECT_NEAR(d.m_fSrcHueMax, 0.6f, 1e-6f);
    EXPECT_NEAR(d.m_fSrcSatMin, 0.6f, 1e-6f);
    EXPECT_NEAR(d.m_fSrcSatMax, 1.0f, 1e-6f);
}

TEST(ColorModuleWheel, MouseEditsTheLayersRange)
{
    WheelLayer layer(400); // centre (200, 200), rim 194; saturation 0.8..1 at radius 162..194
    layer.wheel.show();
    CColorImage &wheel = layer.wheel;
    SColorLayerData &d = layer.data;

    // Hover over the hue-minimum spoke (0.95), drag it to 0.85.
    QTest::mouseMove(&wheel, layer.At(0.95f, 75.0f));
    EXPECT_EQ(wheel.HoverPart(), CColorImage::ePartHueMin);
    QTest::mousePress(&wheel, Qt::LeftButton, Qt::NoModifier, layer.At(0.95f, 75.0f));
    EXPECT_EQ(wheel.DragPart(), CColorImage::ePartHueMin);
    layer.flagsSeen.clear();
    QTest::mouseMove(&wheel, layer.At(0.85f, 75.0f));
    EXPECT_EQ(layer.flagsSeen, std::vector<uint>{16u}) << "a drag without realtime rebuilds the wheel only";
    QTest::mouseRelease(&wheel, Qt::LeftButton, Qt::NoModifier, layer.At(0.85f, 75.0f));
    EXPECT_EQ(layer.flagsSeen.back(), 115u);
    EXPECT_NEAR(d.m_fSrcHueMin, 0.85f, 0.01f);
    EXPECT_NEAR(d.m_fSrcHueMax, 0.05f, 1e-6f);
    EXPECT_NEAR(d.m_fSrcHue, 0.95f, 0.01f);
    EXPECT_EQ(wheel.DragPart(), CColorImage::ePartNone);

    // Drag the whole selection from its centre towards cyan, in realtime.
    layer.realtime = true;
    const QPoint marker = wheel.CentreMarker().toPoint();
    QTest::mouseMove(&wheel, marker);
    EXPECT_EQ(wheel.HoverPart(), CColorImage::ePartAll);
    QTest::mousePress(&wheel, Qt::LeftButton, Qt::NoModifier, marker);
    layer.flagsSeen.clear();
    QTest::mouseMove(&wheel, layer.At(0.5f, float(QLineF(wheel.Centre(), marker).length())));
    EXPECT_EQ(layer.flagsSeen, std::vector<uint>{115u});
    QTest::mouseRelease(&wheel, Qt::LeftButton, Qt::NoModifier, layer.At(0.5f, 178.0f));
    EXPECT_NEAR(d.m_fSrcHue, 0.5f, 0.01f);
    EXPECT_NEAR(d.m_fSrcHueMax - d.m_fSrcHueMin, 0.2f, 0.001f) << "the width stays";
    EXPECT_NEAR(d.m_fSrcSatMax - d.m_fSrcSatMin, 0.2f, 0.001f);

    // A double click on the saturation-minimum arc resets it to 0.1.
    const QPoint onArc = layer.At(d.m_fSrcHue, wheel.SatRadius(d.m_fSrcSatMin));
    QTest::mouseMove(&wheel, onArc);
    EXPECT_EQ(wheel.HoverPart(), CColorImage::ePartSatMin);
    layer.flagsSeen.clear();
    QTest::mouseDClick(&wheel, Qt::LeftButton, Qt::NoModifier, onArc);
    QTest::mouseRelease(&wheel, Qt::LeftButton, Qt::NoModifier, onArc);
    EXPECT_NEAR(d.m_fSrcSatMin, 0.1f, 1e-6f);
    EXPECT_NE(std::find(layer.flagsSeen.begin(), layer.flagsSeen.end(), 115u), layer.flagsSeen.end());

    // Leaving clears the hover.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&wheel, &leave);
    EXPECT_EQ(wheel.HoverPart(), CColorImage::ePartNone);
}

TEST(ColorModuleWheel, UnselectedColoursAreDarkenedAndInactiveWheelsGrey)
{
    WheelLayer layer(220);
    CColorImage &wheel = layer.wheel;
    ASSERT_TRUE(wheel.CreateWheelImage());
    const QImage &image = wheel.WheelImage();
    // The default selection is red: the top of the ring keeps its brightness, cyan at the
    // bottom is halved.
    const QColor top = image.pixelColor(109, 109 - 100);
    const QColor bottom = image.pixelColor(109, 109 + 100);
    EXPECT_GT(top.red(), 245);
    EXPECT_NEAR(bottom.value(), 127, 2);
    EXPECT_EQ(top.alpha(), 255);

    // The whole wheel follows the source value: at 0 a quarter of the brightness.
    ASSERT_TRUE(wheel.ShadeWheelImage(0.0f));
    EXPECT_NEAR(image.pixelColor(109, 9).red(), 255 / 4, 2);

    // Painted active the wheel shows colour; inactive it turns grey.
    wheel.CreateBackgroundImage();
    layer.data.m_bActive = true;
    wheel.CreateWheelImage();
    const QImage active = wheel.grab().toImage();
    EXPECT_GT(active.pixelColor(110, 10).red(), active.pixelColor(110, 10).green() + 100);
    layer.data.m_bActive = false;
    const QImage inactive = wheel.grab().toImage();
    const QColor grey = inactive.pixelColor(110, 10);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
}

TEST(ColorModuleWheel, WheelsOfOneSizeShareOneBuffer)
{
    auto first = std::make_unique<WheelLayer>(120);
    auto second = std::make_unique<WheelLayer>(120);
    EXPECT_EQ(CColorImage::InstanceCount(), 2);
    EXPECT_EQ(CColorImage::InitCount(), 2);
    ASSERT_TRUE(first->wheel.CreateWheelImage());
    ASSERT_TRUE(second->wheel.CreateWheelImage());
    EXPECT_EQ(first->wheel.WheelImage().constBits(), second->wheel.WheelImage().constBits());

    first.reset();
    EXPECT_EQ(CColorImage::InitCount(), 1);
    EXPECT_FALSE(CColorImage::SharedBaseCircle().isNull()) << "still in use by the second wheel";
    second.reset();
    EXPECT_EQ(CColorImage::InstanceCount(), 0);
    EXPECT_TRUE(CColorImage::SharedBaseCircle().isNull());

    // A wheel whose view the other wheel's growing buffer left behind is neither shaded nor
    // drawn until it makes a new view. (The allocator may hand the last buffer the address
    // of the first: then the old view is a view of the live buffer at its size again.)
    WheelLayer a(140), b(140);
    ASSERT_TRUE(a.wheel.CreateWheelImage());
    ASSERT_TRUE(b.wheel.CreateWheelImage());
    const uchar *const leftBehind = b.wheel.WheelImage().constBits();
    a.wheel.resize(200, 200);
    ASSERT_TRUE(a.wheel.CreateWheelImage());
    a.wheel.resize(140, 140);
    ASSERT_TRUE(a.wheel.CreateWheelImage());
    EXPECT_EQ(b.wheel.ShadeWheelImage(1.0f), a.wheel.WheelImage().constBits() == leftBehind);
    ASSERT_TRUE(b.wheel.CreateWheelImage());
    EXPECT_EQ(a.wheel.WheelImage().constBits(), b.wheel.WheelImage().constBits());

    // A wheel without size cannot be made.
    WheelLayer empty(0);
    EXPECT_THROW(empty.wheel.CreateWheelImage(), Helper::CExceptionInvalidParameter);
}

} // namespace color_image_test
