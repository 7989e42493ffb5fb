// The compare dock offscreen: bounded rectangles, the split line's position and drag,
// the picture it shows of two known images, the threshold bar and the dock's controls.

#include "views/compare_dock.h"
#include "views/luminance_label.h"

#include "../foundation/fake_main_window.h"

#include "foundation/GUI/push_buttons.h"
#include "shell/main_window.h"
#include "app/shell/send_to_support.h"
#include "foundation/hdr_slider.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "views/info_docks.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace compare_dock_test {

using Helper::CBoundedRect;

// Each setter clamps its edge to the range of that axis, so the cases below write values and read
// back what was kept.
TEST(CompareBoundedRect, EdgesStayInTheirBounds)
{
    CBoundedRect fresh;
    // No range has been set yet, so both axes still allow only 0 and each 5 is pulled down to it.
    fresh.SetValues(5, 5, 5, 5);
    EXPECT_EQ(fresh.ToQRect(), QRect(QPoint(0, 0), QPoint(0, 0))); // all bounds 0

    CBoundedRect reversed;
    // The bounds may come in either order: (10, 2) works as 2 to 10, so 0 is raised to 2, 20 is
    // lowered to 10 and 5 is kept.
    reversed.SetHorizontalRange(10, 2);
    for (const auto &[set, kept] : {std::pair{0, 2}, {20, 10}, {5, 5}}) {
        reversed.SetLeft(set);
        EXPECT_EQ(reversed.Left(), kept) << set;
    }

    CBoundedRect outer;
    outer.SetHorizontalRange(0, 640);
    outer.SetVerticalRange(0, 480);
    // This takes the edges from the ranges, so both ranges must be set first.
    outer.SetToMaximum();
    EXPECT_EQ(outer.ToQRect(), QRect(QPoint(0, 0), QPoint(640, 480)));
    // Relative edges are fractions of the outer width and height: 0.1 * 640 = 64, 0.25 * 480 =
    // 120, 0.9 * 640 = 576 and 0.75 * 480 = 360.
    Helper::CBoundedRectF relative;
    relative.SetValues(0.1f, 0.25f, 0.9f, 0.75f);
    EXPECT_EQ(CBoundedRect::FromRelative(outer, relative).ToQRect(), QRect(QPoint(64, 120), QPoint(576, 360)));

    // A product of exactly 0.5 rounds up; a reversed outer rectangle has no width.
    CBoundedRect narrow;
    narrow.SetHorizontalRange(0, 10);
    narrow.SetValues(3, 0, 4, 0);
    relative.SetValues(0.5f, 0.0f, 0.5f, 0.0f);
    // The outer width is 4 - 3 = 1, so the left edge is 3 + 0.5 rounded up to 1, which gives 4.
    EXPECT_EQ(CBoundedRect::FromRelative(narrow, relative).Left(), 4);
    // SetValues clamps the edges but does not sort them, so left 6 and right 4 both stay. The
    // width then counts as 0 rather than -2, and both relative edges land on 6.
    narrow.SetValues(6, 0, 4, 0);
    const CBoundedRect empty = CBoundedRect::FromRelative(narrow, relative);
    EXPECT_EQ(empty.Left(), 6);
    EXPECT_EQ(empty.Right(), 6);

    CBoundedRect frozen = outer;
    frozen.SetValues(10, 20, 30, 40);
    // The current edges become the new limits, 10 to 30 across and 20 to 40 down. The later
    // attempt to widen the rectangle to 0 to 100 therefore changes nothing.
    frozen.SetRangeToValues();
    frozen.SetValues(0, 0, 100, 100);
    EXPECT_EQ(frozen.ToQRect(), QRect(QPoint(10, 20), QPoint(30, 40)));
}

// A split over the image area (0, 0)-(w, h) of a label.
CCompareSplit splitOver(int w, int h, int orientation, float position)
{
    // The ranges come before SetToMaximum, because a rectangle without ranges would stay at 0 and
    // leave the split no area.
    CBoundedRect rect;
    rect.SetHorizontalRange(0, w);
    rect.SetVerticalRange(0, h);
    rect.SetToMaximum();
    CCompareSplit split;
    split.Clear();
    split.SetImageRect(rect);
    // In these tests orientation 1 is a vertical line, 2 a horizontal one and 3 a diagonal. The
    // position runs from 0 to 1 along the line's travel.
    split.SetOrientation(orientation);
    split.SetPosition(position);
    return split;
}

TEST(CompareSplit, PositionsKeepTheirMargins)
{
    // The area of a 201 x 101 rectangle is (0, 0)-(200, 100).
    struct Case {
        const char *name;
        int w, h, orientation;
        float position;
        QLine line;
    } cases[] = {
        {"vertical middle", 201, 101, 1, 0.5f, QLine(100, 0, 100, 100)},
        {"vertical left end", 201, 101, 1, 0.0f, QLine(10, 0, 10, 100)},
        {"vertical right end", 201, 101, 1, 1.0f, QLine(190, 0, 190, 100)},
        // Horizontal lines travel from the bottom (0) to the top (1).
        {"horizontal bottom end", 201, 101, 2, 0.0f, QLine(0, 90, 200, 90)},
        // A travel of at most twice the margin keeps the middle.
        {"narrow", 21, 101, 1, 0.0f, QLine(10, 0, 10, 100)},
    };
    // The straight lines keep 10 pixels from the ends of their travel: over 0 to 200, position 0
    // gives x = 10 and position 1 gives x = 190. The narrow case spans 0 to 20, exactly twice the
    // margin, so position 0 still gives the middle, 10.
    for (const Case &c : cases)
        EXPECT_EQ(splitOver(c.w, c.h, c.orientation, c.position).GetLine(), c.line) << c.name;

    // A diagonal at position 0 lies 20 pixels across the diagonal from its start corner.
    const CCompareSplit diagonal = splitOver(201, 201, 3, 0.0f);
    EXPECT_NEAR(diagonal.GetDistance(QPoint(0, 0)), 20.0f, 1.5f);

    // Below 10 pixels the area is empty: no line.
    EXPECT_EQ(splitOver(9, 100, 1, 0.5f).GetLine(), QLine());
    // One short side is enough to empty the area: the height of 100 does not make up for the width
    // of 9.
    EXPECT_FALSE(splitOver(9, 100, 1, 0.5f).HasArea());
}

TEST(CompareSplit, AClickMovesTheLineAndStartsADrag)
{
    // The line starts at x = 100. The press at 150 is 50 pixels away from it, so the line has to
    // jump to the pointer before the drag goes on from there.
    CCompareSplit split = splitOver(201, 101, 1, 0.5f);
    split.MousePress(QPoint(150, 50), Qt::LeftButton);
    EXPECT_EQ(split.GetLine().x1(), 150);
    EXPECT_TRUE(split.IsDragging());
    // Only x matters for a vertical line, so the change of y from 50 to 70 has no effect. The
    // false argument stands for a move with a button held.
    split.MouseMove(QPoint(120, 70), false);
    EXPECT_EQ(split.GetLine().x1(), 120);
    split.MouseRelease(QPoint(120, 70), Qt::LeftButton);
    EXPECT_FALSE(split.IsDragging());
    EXPECT_TRUE(split.IsHovered());
    // A held button without a drag changes nothing.
    split.MouseMove(QPoint(20, 50), false);
    // The pointer is now 100 pixels from the line, yet the old hover state remains, because it is
    // not worked out again while a button is held.
    EXPECT_TRUE(split.IsHovered());
    EXPECT_EQ(split.GetLine().x1(), 120);
    // With true, no button is held, so hover is evaluated again and ends.
    split.MouseMove(QPoint(20, 50), true);
    EXPECT_FALSE(split.IsHovered());
}

// The fixture owns the pixel buffers and lends them to the dock through raw pointers. The dock is
// declared last and so destroyed first, while the buffers it points to still exist.
class CompareDock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine has to run before any widget is created, and the 342 pixel dock size expected
        // below belongs to this screen width.
        qm_test::StartEngineWithScreenWidth(1920);
        MP_UI_SetBackgroundColor(0x000000);
        // Pixels are three interleaved 16-bit channels. Both buffers have the same length, a
        // multiple of 3, so i + 2 stays inside the series buffer too.
        for (size_t i = 0; i < master.size(); i += 3) {
            master[i] = 0x4000;   // red
            series[i + 2] = 0x8000; // blue
        }
        dock = std::make_unique<CCompareDockWidget>();
        // The lambda reads seriesWidth at every call, so a test can change the reported size
        // without installing a new provider.
        dock->SetSourceProvider([this] {
            SCompareSources sources;
            sources.master = {master.data(), kW, kH};
            sources.series = {series.data(), seriesWidth, kH};
            return sources;
        });
    }

    QImage picture() const { return dock->CompareLabel()->pixmap().toImage(); }
    GUI::CPushButton *button(const char *name) const
    {
        // findChild gives null when no button has this object name, and the callers use the result
        // unchecked, so the names must match those set by the dock.
        return dock->findChild<GUI::CPushButton *>(QString::fromLatin1(name));
    }

    static constexpr int kW = 64, kH = 32;
    std::vector<uint16_t> master = std::vector<uint16_t>(kW * kH * 3, 0);
    std::vector<uint16_t> series = std::vector<uint16_t>(kW * kH * 3, 0);
    // Tests may only lower this value: the buffer is allocated for kW columns, and a larger width
    // would describe pixels beyond its end.
    int seriesWidth = kW;
    std::unique_ptr<CCompareDockWidget> dock;
};

TEST_F(CompareDock, ShowsMasterAndSeriesSplitAndFlipped)
{
    EXPECT_FALSE(dock->UpdateIfVisible()); // hidden: nothing drawn
    EXPECT_TRUE(dock->CompareLabel()->pixmap().isNull());
    EXPECT_EQ(dock->minimumSize(), QSize(342, 342)); // floating: at least the docked size
    dock->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock.get()));
    QImage shown = picture();
    ASSERT_FALSE(shown.isNull());
    const int y = shown.height() / 2;
    // A quarter and three quarters of the width lie on either side of the middle split. The screen
    // shows the high byte of each channel, so 0x4000 becomes 0x40 in red and 0x8000 becomes 0x80
    // in blue.
    EXPECT_EQ(shown.pixel(shown.width() / 4, y), 0xFF400000u);
    EXPECT_EQ(shown.pixel(shown.width() * 3 / 4, y), 0xFF000080u);
    EXPECT_TRUE(button("compareVertical")->isEnabled());

    button("compareFlip")->click();
    shown = picture();
    EXPECT_EQ(shown.pixel(shown.width() / 4, y), 0xFF000080u);
    dock->findChild<QPushButton *>(QStringLiteral("compareGrey"))->click();
    shown = picture();
    // Grey is the mean of the three channels, rounded down: 128 / 3 = 42 (0x2A) for the series and
    // 64 / 3 = 21 (0x15) for the master. The flip is still on, so the series is on the left.
    EXPECT_EQ(shown.pixel(shown.width() / 4, y), 0xFF2A2A2Au); // 0x80 / 3
    EXPECT_EQ(shown.pixel(shown.width() * 3 / 4, y), 0xFF151515u);

    // Images of different sizes leave the picture as it was.
    seriesWidth = kW / 2;
    button("compareFlip")->click();
    EXPECT_EQ(picture(), shown);

    // Locked, nothing refreshes; a hidden dock is not drawn when released.
    seriesWidth = kW;
    // The sources match in size again, so from here only the lock, and later the hidden state, can
    // hold back a new picture.
    dock->SetUpdateLocked(true, false);
    dock->resize(dock->size() + QSize(10, 10));
    dock->RefreshViews();
    EXPECT_EQ(picture(), shown);
    dock->hide();
    dock->SetUpdateLocked(false, true);
    EXPECT_EQ(picture(), shown);
}

TEST_F(CompareDock, LuminanceModesAndThresholds)
{
    dock->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock.get()));
    GUI::CPushButton *mode = button("compareLuminanceMode");
    EXPECT_FALSE(mode->isEnabled());
    button("compareLuminance")->click();
    EXPECT_TRUE(mode->isEnabled());
    // The mode starts at 0 and each click moves it on by one, with 2 wrapping round to 0.
    for (int expected : {1, 2, 0}) {
        QTest::mousePress(mode, Qt::LeftButton);
        QTest::mouseRelease(mode, Qt::LeftButton);
        EXPECT_EQ(dock->LuminanceMode(), expected);
    }

    CLuminanceLabel *bar = dock->LuminanceLabel();
    const int w = bar->width();
    const int y = bar->height() / 2;
    // Hover reaches 8 pixels and not 9.
    const int lower = bar->HandleX(bar->Threshold(0));
    QTest::mouseMove(bar, QPoint(lower + 9, y));
    EXPECT_FALSE(bar->IsHovered(0));
    QTest::mouseMove(bar, QPoint(lower + 8, y));
    EXPECT_TRUE(bar->IsHovered(0));
    // Dragging the lower threshold to the right end stops at 0.95 and pushes the upper to 1.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(lower + 8, y));
    // The pointer goes 50 pixels past the bar, so the value must be clamped rather than follow it.
    QTest::mouseMove(bar, QPoint(w + 50, y));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(w + 50, y));
    EXPECT_FLOAT_EQ(bar->Threshold(0), 0.95f);
    EXPECT_FLOAT_EQ(bar->Threshold(1), 1.0f);

    bar->SetThreshold(0, 0.6f);
    // Thresholds set from code may be closer than the 0.05 that the drag kept: 0.6 and 0.62 both
    // stay as given.
    bar->SetThreshold(1, 0.62f);
    // The two handles are close together here, so the pointer goes 3 pixels to the left of the
    // lower one, which makes that the nearer handle. The double click then resets this threshold
    // alone.
    QTest::mouseMove(bar, QPoint(bar->HandleX(0.6f) - 3, y));
    ASSERT_TRUE(bar->IsHovered(0));
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->HandleX(0.6f) - 3, y));
    EXPECT_FLOAT_EQ(bar->Threshold(0), CLuminanceLabel::kDefaultLower);
    EXPECT_FLOAT_EQ(bar->Threshold(1), 0.62f);

    dock->Reset();
    EXPECT_FLOAT_EQ(bar->Threshold(1), CLuminanceLabel::kDefaultUpper);
    EXPECT_EQ(dock->LuminanceMode(), 0);
    // The spy records only signals sent after its creation, so it must exist before the dock is
    // closed.
    QSignalSpy closed(dock.get(), &CCompareDockWidget::SigClosed);
    dock->close();
    EXPECT_EQ(closed.count(), 1);
}

TEST(CompareDockInMainWindow, TheViewDocksAreCreatedHidden)
{
    qm_test::StartEngineWithScreenWidth(1920);
    // Building the window writes to standard output, which is captured here and discarded. Each
    // capture must be ended before the next begins, as GoogleTest allows one at a time.
    testing::internal::CaptureStdout();
    HDRMainWindow window(false, QString(), QStringLiteral("Linux"));
    testing::internal::GetCapturedStdout();
    auto *compare = window.findChild<CCompareDockWidget *>(QStringLiteral("compare_window"));
    auto *exif = window.findChild<HDRExifDockwidget *>(QStringLiteral("m_pExifDock"));
    auto *histogram = window.findChild<HDRHistogramDockWidget *>(QStringLiteral("m_pHistogramDock"));
    ASSERT_TRUE(compare && exif && histogram);
    // The list type is spelled out because the three pointers have different classes and no common
    // type could be deduced.
    for (QDockWidget *dock : std::initializer_list<QDockWidget *>{compare, exif, histogram})
        EXPECT_TRUE(dock->isHidden()) << dock->objectName().toStdString();
    EXPECT_FALSE(compare->UpdateIfVisible());
    EXPECT_EQ(compare->size(), QSize(342, 342)); // docked, on a screen 1920 pixels wide
}

// In the post-processing stage the dock compares the series image (left) with the result
// (right), refreshed after every result.
TEST(CompareDockInMainWindow, ComparesTheSeriesWithEachNewResult)
{
    qm_test::StartEngineWithScreenWidth(1920);
    testing::internal::CaptureStdout();
    HDRMainWindow window(false, QString(), QStringLiteral("Linux"));
    // The series is set before the post-processing stage is entered, since it supplies the left
    // side of the comparison.
    window.SetExposureSeries(qm_test::MakeSeries(1, 96, 64, 1, QDir::current().absoluteFilePath("IMG_0101.tif")));
    window.show();
    window.postProcessing();
    auto *compare = window.findChild<CCompareDockWidget *>(QStringLiteral("compare_window"));
    compare->show();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(compare->UpdateIfVisible());
    const QImage before = compare->CompareLabel()->pixmap().toImage();
    ASSERT_FALSE(before.isNull());

    // Focus peaking at threshold 0 marks the whole result; the series side stays.
    auto *dock = window.findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    // The threshold is in place before the button switches focus peaking on, so the one result
    // made by the click already uses 0.
    dock->findChild<HDRSlider *>(QStringLiteral("m_pFocusPeakingValueSlider"))->SetValueQuiet(0);
    testing::internal::CaptureStdout();
    QTest::mouseClick(dock->findChild<QPushButton *>(QStringLiteral("m_pFocusPeakingButton")), Qt::LeftButton);
    const QString output = QString::fromStdString(testing::internal::GetCapturedStdout());
    // The printed call shows that the new result itself caused the refresh; the test never asks
    // the dock to update after the click.
    EXPECT_TRUE(output.contains(QStringLiteral("m_pCompareDock->Refresh()")));
    const QImage after = compare->CompareLabel()->pixmap().toImage();
    // Equal sizes make the pixel positions below refer to the same places in both pictures.
    ASSERT_EQ(after.size(), before.size());
    const int y = after.height() / 2;
    EXPECT_EQ(after.pixel(after.width() / 4, y), before.pixel(before.width() / 4, y));
    EXPECT_NE(after.pixel(after.width() * 3 / 4, y), before.pixel(before.width() * 3 / 4, y));
    // The result buffers are released through the class, not through an object, once the last
    // picture has been compared.
    CPostProcessing::ReleaseResultBuffers();
}

} // namespace compare_dock_test
