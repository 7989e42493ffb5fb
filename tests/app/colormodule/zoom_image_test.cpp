// The colour module's zoom view: its zoom geometry, the colours it lets the user pick and
// the masks it lays over the picture.

#include "colormodule/color_layer_data.h"
#include "colormodule/zoom_image.h"

#include "foundation/GUI/metrics.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <cstdint>
#include <vector>

namespace zoom_image_test
{

using ColorModule::CImage;
using ColorModule::SImageView;

// The module around the view: a program result, the module's result and mask source
// (copies of it), the layers and their picks.
class FakeModule : public ColorModule::IZoomImageOwner
{
public:
    FakeModule(int width, int height, std::vector<uint16_t> pixels)
        : width(width), height(height), program(std::move(pixels)), result(program), maskSource(program)
    {
    }
    SImageView ModuleResult() override { return {result.data(), width, height}; }
    SImageView MaskSource() override { return {maskSource.data(), width, height}; }
    SImageView ProgramResult() override { return {program.data(), width, height}; }
    std::vector<SColorLayerData> LayerData() const override { return layers; }
    int PickingSrcLayer() const override { return pickingSrc; }
    int PickingDstLayer() const override { return pickingDst; }
    int OpenLayer() const override { return open; }
    bool IsShowingModifiedMask() const override { return open >= 0 && layers[size_t(open)].m_bShowModifiedMask; }
    QColor PickableMaskColor() const override { return QColor(0, 0, 0); }
    QColor ModifiedMaskColor() const override { return QColor(255, 0, 0); }
    bool CalcLayers(int target, int count) override
    {
        calls.push_back({target, count});
        (target == 3 ? maskSource : result) = program; // no layer changes anything here
        return true;
    }

    int width, height;
    std::vector<uint16_t> program, result, maskSource;
    std::vector<SColorLayerData> layers;
    int pickingSrc = -1, pickingDst = -1, open = -1;
    std::vector<std::pair<int, int>> calls;
};

std::vector<uint16_t> uniformPicture(int width, int height, uint16_t r, uint16_t g, uint16_t b)
{
    std::vector<uint16_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {r, g, b});
    return pixels;
}

TEST(ColorModuleZoomView, ZoomKeepsThePictureInTheView)
{
    FakeModule module(400, 160, uniformPicture(400, 160, 60000, 1000, 1000));
    CImage view(&module);
    view.resize(100, 80);
    view.show();
    QSignalSpy areas(&view, &CImage::SigSetZoomArea);
    ASSERT_TRUE(view.UpdateViewPicture());

    // Zoom 1 fits the picture (100 x 40) and centres it.
    view.SetZoomParamRel(QPointF(0.2, 0.9), 1.0f);
    EXPECT_EQ(view.ZoomCentre(), QPointF(0.5, 0.5));
    EXPECT_EQ(view.DisplayedRect(), QRectF(0, 20, 100, 40));
    EXPECT_EQ(view.ZoomArea(), QRectF(0, 0, 1, 1));
    EXPECT_EQ(areas.count(), 1);

    // Zoomed in, a centre at the corner is held so that the corners meet.
    view.SetZoomParamRel(QPointF(0, 0), 2.0f);
    EXPECT_EQ(view.ZoomCentre(), QPointF(0.25, 0.5));
    EXPECT_EQ(view.DisplayedRect().topLeft(), QPointF(0, 0));
    EXPECT_EQ(view.ZoomArea(), QRectF(0, 0, 0.5, 1));

    // Never beyond the largest zoom (GUI::MaxZoom screen pixels per picture pixel), never
    // below 1.
    for (int i = 0; i < 200; ++i)
        view.OnZoomIn();
    EXPECT_FLOAT_EQ(view.Zoom(), view.GetMaxZoom());
    EXPECT_NEAR(view.Magnification(), GUI::MaxZoom(), 1e-4);
    EXPECT_FLOAT_EQ(view.GetRelativeZoom(), 1.0f);
    for (int i = 0; i < 200; ++i)
        view.OnWheel(-120);
    EXPECT_FLOAT_EQ(view.Zoom(), 1.0f);

    // A double click at zoom 1 zooms to 1:1 around the point, a second one back to 1.
    view.OnDoubleClick(QPointF(25, 40));
    EXPECT_FLOAT_EQ(view.Zoom(), 4.0f);
    EXPECT_NEAR(view.Magnification(), 1.0f, 1e-5);
    EXPECT_EQ(view.ZoomCentre(), QPointF(0.25, 0.5));
    view.OnDoubleClick(QPointF(50, 40));
    EXPECT_FLOAT_EQ(view.Zoom(), 1.0f);
    // Off the picture nothing happens.
    view.OnDoubleClick(QPointF(50, 5));
    EXPECT_FLOAT_EQ(view.Zoom(), 1.0f);
}

TEST(ColorModuleZoomView, PicksOnlyPickableColours)
{
    // Left half red, right half grey.
    std::vector<uint16_t> pixels;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            pixels.insert(pixels.end(), x < 10 ? std::initializer_list<uint16_t>{60000, 0, 0}
                                               : std::initializer_list<uint16_t>{30000, 30000, 30000});
    FakeModule module(20, 10, pixels);
    CImage view(&module);
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(view.UpdateViewPicture());

    // A source pick: the pickable mask leaves coloured pixels transparent.
    module.pickingSrc = 0;
    module.layers.resize(1);
    ASSERT_TRUE(view.UpdateMaskOverlay());
    EXPECT_TRUE(view.IsPickable(QPointF(0.25, 0.5)));
    EXPECT_FALSE(view.IsPickable(QPointF(0.75, 0.5)));
    QSignalSpy picked(&view, &CImage::SigSetSrcColor);
    QTest::mouseMove(&view, QPoint(50, 50));
    EXPECT_FALSE(view.Loupe()->isVisible()) << "no loupe above a magnification of 5";

    // At a magnification of 4 the loupe follows the mouse.
    view.resize(80, 40);
    QTest::mouseMove(&view, QPoint(60, 20));
    EXPECT_TRUE(view.Loupe()->isVisible());
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    EXPECT_EQ(picked.count(), 0) << "grey is not pickable";
    QTest::mouseMove(&view, QPoint(20, 20));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_NEAR(picked.at(0).at(0).value<QColor>().red(), 233, 1);
    EXPECT_NEAR(picked.at(0).at(1).toPointF().x(), 0.25, 0.02);
    module.pickingSrc = -1;
    view.Update(0);
    EXPECT_FALSE(view.Loupe()->isVisible());

    // A destination pick shows the colour wheel at zoom 1; its black margin is not pickable.
    view.SetZoomParamRel(QPointF(0.5, 0.5), 2.0f);
    ASSERT_FLOAT_EQ(view.Zoom(), 2.0f);
    module.pickingDst = 0;
    view.SetShowColorWheel(true);
    view.Update(128 | 2);
    EXPECT_EQ(view.ViewPicture().size(), QSize(40, 40));
    EXPECT_FLOAT_EQ(view.Zoom(), 1.0f);
    EXPECT_FALSE(view.IsPickable(QPointF(0.02, 0.02)));
    EXPECT_TRUE(view.IsPickable(QPointF(0.5, 0.4)));
    // The picture's zoom comes back with the picture.
    module.pickingDst = -1;
    view.SetShowColorWheel(false);
    view.Update(2);
    EXPECT_FLOAT_EQ(view.Zoom(), 2.0f);
    EXPECT_EQ(view.ViewPicture().size(), QSize(20, 10));
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

TEST(ColorModuleZoomView, ModifiedMaskShowsWhatTheOpenLayerSelects)
{
    std::vector<uint16_t> pixels = uniformPicture(4, 1, 60000, 0, 0);
    pixels[3] = 0; // second pixel green
    pixels[4] = 60000;
    FakeModule module(4, 1, pixels);
    CImage view(&module);
    view.resize(40, 10);
    module.layers.resize(2);
    module.open = 0;
    EXPECT_FALSE(view.CreateModifiedMask()) << "the open layer is not active";
    module.layers[0].m_bActive = true; // a new layer selects red
    module.layers[0].m_fSrcSoftness = 0.0f;
    module.layers[0].m_fSrcVal = 0.0f;
    ASSERT_TRUE(view.CreateModifiedMask());
    // The first layer's mask source is the program's result with no layer before it.
    ASSERT_FALSE(module.calls.empty());
    EXPECT_EQ(module.calls.back(), std::make_pair(3, 0));
    const quint16 *mask = view.MaskBuffer().HandleClearPolicy();
    EXPECT_EQ(mask[0], 65535);
    EXPECT_EQ(mask[1], 0);

    // Shown as the overlay in the modified-mask colour.
    module.layers[0].m_bShowModifiedMask = true;
    ASSERT_TRUE(view.UpdateMaskOverlay());
    EXPECT_EQ(view.OverlayPicture().pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(view.OverlayPicture().pixelColor(1, 0).alpha(), 0);

    // The result is calculated with the layers up to the open one.
    module.calls.clear();
    view.Update(1);
    EXPECT_EQ(module.calls, (std::vector<std::pair<int, int>>{{2, 1}}));
}

} // namespace zoom_image_test
