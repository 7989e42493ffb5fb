// The overview and histogram pictures beside the colour module's zoom view.

#include "colormodule/color_layer_data.h"
#include "colormodule/overview_pictures.h"
#include "colormodule/zoom_image.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cstdint>
#include <vector>

namespace overview_pictures_test
{

using ColorModule::SImageView;

// The owner serves one swappable picture as both the module's and the program's result, so the
// test doesn't depend on which of them a widget asks for. The remaining answers describe a module
// without layers, picks or masks. The widgets fetch the picture when UpdatePicture is called, so a
// change to result shows only after the next call.
class OverviewModule : public ColorModule::IZoomImageOwner
{
public:
    SImageView ModuleResult() override { return result; }
    SImageView MaskSource() override { return {}; }
    SImageView ProgramResult() override { return result; }
    std::vector<SColorLayerData> LayerData() const override { return {}; }
    int PickingSrcLayer() const override { return -1; }
    int PickingDstLayer() const override { return -1; }
    int OpenLayer() const override { return -1; }
    bool IsShowingModifiedMask() const override { return false; }
    QColor PickableMaskColor() const override { return QColor(0, 0, 0); }
    QColor ModifiedMaskColor() const override { return QColor(255, 0, 0); }
    bool CalcLayers(int, int) override { return false; }

    // Holds a bare pointer and a size, so the pixel vector has to outlive its use here.
    SImageView result;
};

TEST(ColorModuleOverview, LandscapeResultFillsTheWidthCentredAndKeepsItsLastPicture)
{
    std::vector<uint16_t> pixels(size_t(40) * 20 * 3, 20000);
    OverviewModule module;
    module.result = {pixels.data(), 40, 20};
    ColorModule::CRadarImage radar(&module);
    radar.resize(60, 60);
    radar.UpdatePicture();
    // The scale is the smaller of 60 / 40 and 60 / 20, so 1.5, giving 60 x 30; the 30 rows left
    // over put the top at 15.
    EXPECT_EQ(radar.Picture().size(), QSize(60, 30));
    EXPECT_EQ(radar.PictureRect(), QRectF(0, 15, 60, 30));
    EXPECT_EQ(QColor(radar.Picture().pixel(30, 15)).red(), QColor(radar.Picture().pixel(0, 0)).red());

    // A click moves the zoom view's centre to that point of the picture.
    QSignalSpy centres(&radar, &ColorModule::CRadarImage::SigSetZoomCenter);
    QTest::mouseClick(&radar, Qt::LeftButton, Qt::NoModifier, QPoint(15, 30));
    ASSERT_EQ(centres.count(), 1);
    // Relative to the picture, not the widget: 15 / 60 = 0.25 and (30 - 15) / 30 = 0.5.
    EXPECT_EQ(centres.at(0).at(0).toPointF(), QPointF(0.25, 0.5));

    // Without a result the overview keeps its picture and the histogram reports false.
    module.result = {};
    radar.UpdatePicture();
    EXPECT_EQ(radar.Picture().size(), QSize(60, 30));
    ColorModule::CHistogrammImage histogram(&module);
    histogram.resize(50, 30);
    EXPECT_FALSE(histogram.UpdatePicture());
    module.result = {pixels.data(), 40, 20};
    ASSERT_TRUE(histogram.UpdatePicture());
    // The histogram takes the widget's full size; keeping the picture's proportions would have
    // given 50 x 25.
    EXPECT_EQ(histogram.Picture().size(), QSize(50, 30));
}

} // namespace overview_pictures_test
