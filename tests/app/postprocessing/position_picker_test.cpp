// The position picker offscreen: picking a colour and a position from the real main
// window's image view, and the curve's file, clipboard file and mirrors.

#include "app/shell/window_fixture.h"

#include "foundation/hdr_slider.h"
#include "postprocessing/position_picker.h"
#include "views/image_preview.h"
#include "views/preview_label.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <array>
#include <vector>

namespace position_picker_test {

class PositionPickerTest : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_Window = Open();
        m_Window->show();
        m_Preview = m_Window->findChild<HDRImagePreview *>();
        ASSERT_NE(m_Preview, nullptr);
        m_Label = m_Preview->previewLabel();
        // Pixel (x, y) of the shown picture is (10 x, 20 y, 7), shown three times enlarged.
        QImage picture(8, 6, QImage::Format_RGB32);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                picture.setPixel(x, y, qRgb(10 * x, 20 * y, 7));
        m_Preview->setPixmap(QPixmap::fromImage(picture));
        m_Preview->zoomSlider()->SetValueQuiet(300);
        m_Preview->resizeLabel(false);
        ASSERT_EQ(m_Label->size(), QSize(24, 18));
    }
    void TearDown() override
    {
        m_Window.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    std::array<float, 2> Point(const HDRPositionPicker &picker, int n) const
    {
        std::vector<float> points(256);
        picker.copyCurrentPositions(points.data());
        return {points[2 * n], points[2 * n + 1]};
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    HDRImagePreview *m_Preview = nullptr;
    _QPreviewLabel *m_Label = nullptr;
};

QString T(const char *text)
{
    return HDRPositionPicker::tr(text);
}

// A mouse event on the picture label, with the buttons held.
void Mouse(QWidget *label, QEvent::Type type, QPointF at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, label->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(label, &event);
}

std::array<int, 3> Spins(const HDRPositionPicker &picker)
{
    const auto boxes = picker.findChildren<QSpinBox *>();
    return {boxes[0]->value(), boxes[1]->value(), boxes[2]->value()};
}

TEST_F(PositionPickerTest, PipettePicksTheViewsPixelsUntilAnotherEventEndsIt)
{
    HDRPositionPicker picker(HDRPositionPicker::eColor, QStringLiteral("Farbe"), nullptr);
    picker.show();
    QSignalSpy updates(&picker, &HDRPositionPicker::valueUpdated);
    auto *pipette = picker.findChild<QPushButton *>(QStringLiteral("pipetteButton"));
    ASSERT_NE(pipette, nullptr);
    EXPECT_EQ(picker.findChild<QPushButton *>(QStringLiteral("positionButton")), nullptr);

    QTest::mouseClick(pipette, Qt::LeftButton);
    EXPECT_TRUE(pipette->isChecked());
    EXPECT_EQ(g_PickerPickMode, 4);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);

    // Two clicks pick twice: label pixel (x, y) is picture pixel (x / 3, y / 3).
    const struct {
        QPoint at;
        std::array<int, 3> colour;
    } picks[] = {{{14, 9}, {40, 60, 7}}, {{23, 17}, {70, 100, 7}}, {{0, 2}, {0, 0, 7}}};
    for (const auto &pick : picks) {
        QTest::mouseClick(m_Label, Qt::LeftButton, {}, pick.at);
        EXPECT_EQ(Spins(picker), pick.colour) << pick.at.x() << ", " << pick.at.y();
        std::vector<float> points(256);
        picker.copyCurrentPositions(points.data());
        EXPECT_FLOAT_EQ(points[2], float(pick.colour[0]) / 255.0f);
        EXPECT_FLOAT_EQ(points[4], float(pick.colour[2]) / 255.0f);
    }
    EXPECT_EQ(updates.count(), 3);
    EXPECT_TRUE(pipette->isChecked());

    // A key ends the capture and still reaches its target.
    QTest::keyClick(m_Label, Qt::Key_Escape);
    EXPECT_FALSE(pipette->isChecked());
    EXPECT_EQ(g_PickerPickMode, -1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::mouseClick(m_Label, Qt::LeftButton, {}, QPoint(14, 9));
    EXPECT_EQ(updates.count(), 3) << "no capture, no pick";

    // Clicking the checked pipette again ends the capture; that click starts none.
    QTest::mouseClick(pipette, Qt::LeftButton);
    ASSERT_TRUE(pipette->isChecked());
    QTest::mouseClick(pipette, Qt::LeftButton);
    EXPECT_FALSE(pipette->isChecked());
    EXPECT_EQ(g_PickerPickMode, -1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::mouseClick(m_Label, Qt::LeftButton, {}, QPoint(14, 9));
    EXPECT_EQ(updates.count(), 3);

    // A right click in the view ends a capture without picking.
    QTest::mouseClick(pipette, Qt::LeftButton);
    QTest::mouseClick(m_Label, Qt::RightButton, {}, QPoint(14, 9));
    EXPECT_FALSE(pipette->isChecked());
    EXPECT_EQ(updates.count(), 3);
}

// The picker's picture label: the one child label that shows a pixmap.
QImage PickerPicture(const HDRPositionPicker &picker)
{
    for (const QLabel *label : picker.findChildren<QLabel *>())
        if (!label->pixmap().isNull())
            return label->pixmap().toImage();
    return {};
}

TEST_F(PositionPickerTest, PictureShowsTheWheelWithThePickedColourInItsCorners)
{
    HDRPositionPicker picker(HDRPositionPicker::eColor, QStringLiteral("Farbe"), nullptr);
    picker.show();
    picker.setColorRGB(255, 0, 128);
    picker.updateLabel();
    const QImage picture = PickerPicture(picker);
    ASSERT_FALSE(picture.isNull());
    const int w = picture.width(), h = picture.height();
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(picture.pixel(corner), qRgb(255, 0, 128)) << corner.x() << ", " << corner.y();
    // The marker sits where the wheel holds the colour; the wheel's white middle stays
    // visible elsewhere.
    std::vector<float> points(256);
    picker.copyCurrentPositions(points.data());
    const QPoint marker(int(points[0] * float(w)), int(points[1] * float(h)));
    EXPECT_EQ(picture.pixel(marker), qRgb(255, 255, 255));
    ASSERT_GT((marker - QPoint(w / 2, h / 2)).manhattanLength(), 24);
    EXPECT_GT(qBlue(picture.pixel(w / 2, h / 2)), 200);
}

TEST_F(PositionPickerTest, PositionButtonPicksTheRelativePlaceInTheView)
{
    HDRPositionPicker picker(HDRPositionPicker::ePoint, QStringLiteral("Zentrum"), nullptr);
    picker.show();
    QSignalSpy updates(&picker, &HDRPositionPicker::valueUpdated);
    auto *button = picker.findChild<QPushButton *>(QStringLiteral("positionButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(g_PickerPickMode, 0);

    // (A null point would be the label's centre to QTest.)
    const struct {
        QPoint at;
        float x, y;
    } picks[] = {{{6, 9}, 0.25f, 0.5f}, {{1, 2}, 1.0f / 24.0f, 2.0f / 18.0f}, {{18, 3}, 0.75f, 1.0f / 6.0f}};
    for (const auto &pick : picks) {
        QTest::mouseClick(m_Label, Qt::LeftButton, {}, pick.at);
        EXPECT_FLOAT_EQ(Point(picker, 0)[0], pick.x);
        EXPECT_FLOAT_EQ(Point(picker, 0)[1], pick.y);
    }
    EXPECT_EQ(updates.count(), 3);

    // The boxes count the image's pixels: X 2000 of 4000 is the middle.
    const auto boxes = picker.findChildren<QSpinBox *>();
    boxes[0]->setMaximum(4000);
    boxes[1]->setMaximum(3000);
    boxes[0]->setValue(2000);
    EXPECT_FLOAT_EQ(Point(picker, 0)[0], 0.5f);
    boxes[1]->setValue(750);
    EXPECT_FLOAT_EQ(Point(picker, 0)[1], 0.25f);
    EXPECT_EQ(updates.count(), 5);
    // A click elsewhere ends it.
    QTest::mouseClick(m_Window.get(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(g_PickerPickMode, -1);
}

TEST_F(PositionPickerTest, CurveFilesClipboardAndMirrors)
{
    HDRPositionPicker picker(HDRPositionPicker::eCurve, QStringLiteral("Kurve"), nullptr);
    auto *presets = picker.findChild<QComboBox *>();
    ASSERT_NE(presets, nullptr);
    presets->setCurrentIndex(presets->findText(T("eSplGradation linear")));
    QSignalSpy updates(&picker, &HDRPositionPicker::valueUpdated);

    // Either mirror turns the linear curve into the inverted one, shown as "custom".
    const float inverted[6][2] = {{0, 1}, {0.2f, 0.8f}, {0.4f, 0.6f}, {0.6f, 0.4f}, {0.8f, 0.2f}, {1, 0}};
    for (const char *mirror : {"horMirrorButton", "verMirrorButton"}) {
        SCOPED_TRACE(mirror);
        presets->setCurrentIndex(presets->findText(T("eSplGradation linear")));
        QTest::mouseClick(picker.findChild<QPushButton *>(QLatin1String(mirror)), Qt::LeftButton);
        for (int n = 0; n < 6; ++n) {
            EXPECT_NEAR(Point(picker, n)[0], inverted[n][0], 1e-6f) << n;
            EXPECT_NEAR(Point(picker, n)[1], inverted[n][1], 1e-6f) << n;
        }
        EXPECT_EQ(presets->currentIndex(), 0);
    }

    // Through the clipboard file in the user folder, exactly.
    picker.movePosition(0.5f, 0.123456f, 2);
    const std::array<float, 2> moved = Point(picker, 2);
    QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("toClipboardButton")), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(Helper::UserFilePath(QStringLiteral("spline.ini"))));
    presets->setCurrentIndex(presets->findText(T("eSplGradation linear")));
    const int before = updates.count();
    QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("fromClipboardButton")), Qt::LeftButton);
    EXPECT_EQ(Point(picker, 2), moved);
    EXPECT_EQ(Point(picker, 5), (std::array<float, 2>{1.0f, 0.0f}));
    EXPECT_EQ(presets->currentIndex(), 0);
    EXPECT_EQ(updates.count(), before + 1);

    // A file with one pair moves that point alone; a missing file moves none.
    presets->setCurrentIndex(presets->findText(T("eSplGradation linear")));
    {
        QSettings partial(QStringLiteral("partial.ini"), QSettings::IniFormat);
        partial.setValue(QStringLiteral("x3"), QStringLiteral("0.45"));
        partial.setValue(QStringLiteral("y3"), QStringLiteral("0.7"));
        partial.setValue(QStringLiteral("x4"), 0.9f); // without its y
    }
    picker.loadPositions(QStringLiteral("partial.ini"));
    QFile::remove(QStringLiteral("partial.ini"));
    const float linear[6] = {0, 0.2f, 0.4f, 0.6f, 0.8f, 1};
    for (int n = 0; n < 6; ++n) {
        EXPECT_FLOAT_EQ(Point(picker, n)[0], n == 2 ? 0.45f : linear[n]) << n;
        EXPECT_FLOAT_EQ(Point(picker, n)[1], n == 2 ? 0.7f : linear[n]) << n;
    }
    picker.loadPositions(QStringLiteral("missing.ini"));
    EXPECT_FLOAT_EQ(Point(picker, 2)[0], 0.45f);
}

TEST_F(PositionPickerTest, CurvePointsAreChosenByHoverAndDragged)
{
    HDRPositionPicker picker(HDRPositionPicker::eCurve, QStringLiteral("Kurve"), nullptr);
    picker.show();
    auto *presets = picker.findChild<QComboBox *>();
    presets->setCurrentIndex(presets->findText(T("eSplGradation linear")));
    QLabel *label = nullptr;
    for (QLabel *candidate : picker.findChildren<QLabel *>())
        if (candidate->hasMouseTracking())
            label = candidate;
    ASSERT_NE(label, nullptr);
    QSignalSpy updates(&picker, &HDRPositionPicker::valueUpdated);
    const auto place = [&](float x, float y) { return QPointF(x * label->width(), (1.0f - y) * label->height()); };

    // A press away from every point, and a drag from there, move nothing.
    Mouse(label, QEvent::MouseMove, place(0.5f, 0.9f), Qt::NoButton);
    Mouse(label, QEvent::MouseButtonPress, place(0.5f, 0.9f), Qt::LeftButton);
    Mouse(label, QEvent::MouseMove, place(0.5f, 0.8f), Qt::LeftButton);
    Mouse(label, QEvent::MouseButtonRelease, place(0.5f, 0.8f), Qt::NoButton);
    EXPECT_EQ(updates.count(), 0);
    EXPECT_FLOAT_EQ(Point(picker, 2)[1], 0.4f);

    // Hovering over a point chooses it; a drag by nothing keeps the preset.
    Mouse(label, QEvent::MouseMove, place(0.0f, 0.0f), Qt::NoButton);
    Mouse(label, QEvent::MouseButtonPress, place(0.0f, 0.0f), Qt::LeftButton);
    Mouse(label, QEvent::MouseMove, place(0.0f, 0.0f), Qt::LeftButton);
    Mouse(label, QEvent::MouseButtonRelease, place(0.0f, 0.0f), Qt::NoButton);
    EXPECT_EQ(presets->currentIndex(), presets->findText(T("eSplGradation linear")));
    EXPECT_EQ(updates.count(), 1);

    Mouse(label, QEvent::MouseMove, place(0.4f, 0.4f), Qt::NoButton);
    Mouse(label, QEvent::MouseButtonPress, place(0.4f, 0.4f), Qt::LeftButton);
    // Dragging moves it (upwards: y counts from the bottom) and makes the curve custom;
    // the value is reported once, on release.
    Mouse(label, QEvent::MouseMove, place(0.45f, 0.7f), Qt::LeftButton);
    EXPECT_EQ(presets->currentIndex(), 0);
    EXPECT_EQ(updates.count(), 1);
    Mouse(label, QEvent::MouseButtonRelease, place(0.45f, 0.7f), Qt::NoButton);
    EXPECT_EQ(updates.count(), 2);
    EXPECT_NEAR(Point(picker, 2)[0], 0.45f, 0.01f);
    EXPECT_NEAR(Point(picker, 2)[1], 0.7f, 0.01f);
    EXPECT_FLOAT_EQ(Point(picker, 1)[1], 0.2f) << "its neighbours stay";
}

} // namespace position_picker_test
