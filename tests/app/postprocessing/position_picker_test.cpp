// The position picker as the user meets it: the pickers of an operator in the real main
// window's post-processing dock, over a loaded picture, driven by input that arrives at
// the window as the window system delivers it. The pipette and the position button pick
// from the image view; the number fields count the picture's pixels; the curve's file,
// clipboard file, mirrors and drags.

#include "app/shell/window_fixture.h"

#include "app/files/file_test_support.h"
#include "support/window_input.h"

#include "foundation/program_state.h"
#include "hdr/exposure_label.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "postprocessing/position_picker.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"
#include "views/image_preview.h"
#include "views/preview_label.h"

#include "core/engine_state.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <array>
#include <vector>

namespace position_picker_test {

class PositionPickerTest : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MP_UI_SetPreviewScalingFactor(1.0f);
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
    }
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // The picture loaded and the first preset chosen, the dock in the expert mode with
    // the operator added and its parameters shown.
    void OpenWithOperator(int width, int height, const char *kernel)
    {
        m_Window = Open();
        m_Window->resize(1900, 1060);
        m_Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
        const QString path = m_Folder.filePath(QStringLiteral("IMG_0404.png"));
        qm_test::writePng16(path, qm_test::gradientImage(width, height), width, height);
        testing::internal::CaptureStdout();
        const bool loaded = m_Window->loadImage(path, true);
        auto *options = dynamic_cast<COptionsModel *>(g_OptionSwitches);
        if (options)
            options->Values().autoSafeBox = false;
        auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
        QTest::mouseClick(presets->boxAt(0)->previewLabel, Qt::LeftButton);
        Dock()->findChild<QPushButton *>(QStringLiteral("m_pExpertModeButton"))->click();
        testing::internal::GetCapturedStdout();
        AddOperator(kernel);
        ASSERT_TRUE(loaded);
        ASSERT_NE(options, nullptr);
        m_Label = m_Window->findChild<HDRImagePreview *>()->previewLabel();
        ASSERT_FALSE(m_Label->pixmap().isNull());
    }

    // Appended to the stack and selected: its parameters are shown.
    void AddOperator(const char *kernel)
    {
        testing::internal::CaptureStdout();
        auto *list = Dock()->findChild<QListWidget *>(QStringLiteral("m_pFilterList"));
        const uint32_t id = PP_OperatorId(QLatin1String(kernel));
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->data(Qt::UserRole).toUInt() == id)
                Dock()->addNewOperator(list->item(row));
        QApplication::processEvents();
        testing::internal::GetCapturedStdout();
    }

    HDRPostProcessingDockWidget *Dock() const
    {
        return m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    }
    // The picker of the given mode on the shown parameter page, scrolled into view.
    HDRPositionPicker *Picker(int mode) const
    {
        QWidget *page = Dock()->findChild<QStackedWidget *>(QStringLiteral("m_pParameterStack"))->currentWidget();
        for (auto *picker : page->findChildren<HDRPositionPicker *>())
            if (picker->Mode() == mode && picker->isVisible()) {
                for (QWidget *w = picker; w; w = w->parentWidget())
                    if (auto *scroll = qobject_cast<QScrollArea *>(w))
                        scroll->ensureWidgetVisible(picker, 0, 0);
                QApplication::processEvents();
                return picker;
            }
        return nullptr;
    }
    // The operator entry's stored value, as the pipeline reads it.
    std::vector<float> Stored(int mode) const
    {
        const SPPOperator &entry = m_Window->GetCurrentPostProcessing()->Operators().back();
        const int kind = mode == HDRPositionPicker::eColor ? eCOLOR : ePOS;
        for (const SPPParameter &p : entry.Parameters)
            if (p.eType == kind)
                return std::vector<float>(p.pfValues, p.pfValues + 6);
        return {};
    }
    static std::array<float, 2> Point(const HDRPositionPicker &picker, int n)
    {
        std::vector<float> points(256);
        picker.copyCurrentPositions(points.data());
        return {points[2 * n], points[2 * n + 1]};
    }

    // Input at the main window's window, at a point of one of its widgets.
    QWindow *Window() const { return m_Window->windowHandle(); }
    QPoint At(const QWidget *widget, QPoint point) const { return widget->mapTo(m_Window.get(), point); }
    void Click(QWidget *widget, QPoint point, Qt::MouseButton button = Qt::LeftButton)
    {
        testing::internal::CaptureStdout();
        if (button == Qt::LeftButton)
            qm_test::ClickInWindow(widget, point);
        else
            QTest::mouseClick(Window(), button, {}, At(widget, point));
        QApplication::processEvents();
        testing::internal::GetCapturedStdout();
    }
    void ClickCentre(QWidget *widget) { Click(widget, widget->rect().center()); }

    QTemporaryDir m_Folder;
    std::unique_ptr<HDRMainWindow> m_Window;
    _QPreviewLabel *m_Label = nullptr;
};

TEST_F(PositionPickerTest, PipetteTakesTheViewsColourFromClicksAtTheWindow)
{
    OpenWithOperator(640, 480, "MP_calcPixelVignette");
    HDRPositionPicker *picker = Picker(HDRPositionPicker::eColor);
    ASSERT_NE(picker, nullptr);
    auto *pipette = picker->findChild<QPushButton *>(QStringLiteral("pipetteButton"));
    ASSERT_TRUE(pipette && pipette->isVisible());
    EXPECT_FALSE(pipette->icon().isNull());
    EXPECT_FALSE(picker->findChild<QPushButton *>(QStringLiteral("positionButton"))->isVisible());

    ClickCentre(pipette);
    EXPECT_TRUE(pipette->isChecked());
    EXPECT_EQ(g_PickerPickMode, 4);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);

    // Every left click in the view picks the colour under it, as the view shows it.
    const auto boxes = picker->findChildren<QSpinBox *>();
    ASSERT_EQ(boxes.size(), 3);
    for (const QPoint at : {QPoint(m_Label->width() / 5, m_Label->height() / 4),
                            QPoint(m_Label->width() * 4 / 5, m_Label->height() * 3 / 4)}) {
        const QImage shown = m_Label->pixmap().toImage();
        const float scale = float(shown.width()) / float(m_Label->width());
        const QRgb colour = shown.pixel(int(float(at.x()) * scale), int(float(at.y()) * scale));
        Click(m_Label, at);
        EXPECT_EQ(std::vector<int>({boxes[0]->value(), boxes[1]->value(), boxes[2]->value()}),
                  std::vector<int>({qRed(colour), qGreen(colour), qBlue(colour)}));
        const std::vector<float> stored = Stored(HDRPositionPicker::eColor);
        ASSERT_EQ(stored.size(), 6u);
        EXPECT_FLOAT_EQ(stored[2], float(qRed(colour)) / 255.0f) << "the operator takes the colour";
        EXPECT_FLOAT_EQ(stored[4], float(qBlue(colour)) / 255.0f);
        EXPECT_TRUE(pipette->isChecked());
        EXPECT_EQ(g_PickerPickMode, 4);
        // The picker's picture shows the picked colour in its corners.
        const QImage picture = picker->findChild<QLabel *>(QStringLiteral("pictureLabel"))->pixmap().toImage();
        EXPECT_EQ(picture.pixel(0, 0), qRgb(qRed(colour), qGreen(colour), qBlue(colour)));
    }

    // A key ends the capture.
    testing::internal::CaptureStdout();
    QTest::keyClick(Window(), Qt::Key_Shift);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(pipette->isChecked());
    EXPECT_EQ(g_PickerPickMode, -1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const int red = boxes[0]->value();
    Click(m_Label, QPoint(2, 2));
    EXPECT_EQ(boxes[0]->value(), red) << "no capture, no pick";

    // A click on the checked pipette ends its capture and starts none.
    ClickCentre(pipette);
    ASSERT_TRUE(pipette->isChecked());
    ClickCentre(pipette);
    EXPECT_FALSE(pipette->isChecked());
    EXPECT_EQ(g_PickerPickMode, -1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A right click in the view ends a capture without picking.
    ClickCentre(pipette);
    Click(m_Label, QPoint(2, 2), Qt::RightButton);
    EXPECT_FALSE(pipette->isChecked());
    EXPECT_EQ(boxes[0]->value(), red);
}

// The result's brightness at a place of the view, relative to the picture's own.
float ResultShare(HDRMainWindow *window, float fx, float fy)
{
    int width = 0, height = 0, sourceWidth = 0, sourceHeight = 0;
    const uint16_t *result = window->GetPostProcessingResult(&width, &height);
    const uint16_t *source = window->GetSeriesImage(&sourceWidth, &sourceHeight);
    if (!result || !source || width != sourceWidth || height != sourceHeight)
        return -1.0f;
    const size_t at = (size_t(fy * float(height)) * size_t(width) + size_t(fx * float(width))) * 3;
    return float(result[at + 1] + 1) / float(source[at + 1] + 1);
}

TEST_F(PositionPickerTest, PositionButtonMovesTheCentreToTheClickedPlace)
{
    OpenWithOperator(640, 480, "MP_calcPixelVignette");
    HDRPositionPicker *picker = Picker(HDRPositionPicker::ePoint);
    ASSERT_NE(picker, nullptr);
    auto *button = picker->findChild<QPushButton *>(QStringLiteral("positionButton"));
    ASSERT_TRUE(button && button->isVisible());
    EXPECT_FALSE(button->icon().isNull()) << "the position button has its picture";
    EXPECT_FALSE(picker->findChild<QPushButton *>(QStringLiteral("pipetteButton"))->isVisible());

    ClickCentre(button);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(g_PickerPickMode, 0);
    const QPoint place(m_Label->width() / 4, m_Label->height() / 2);
    Click(m_Label, place);
    const float fx = float(place.x()) / float(m_Label->width()), fy = float(place.y()) / float(m_Label->height());
    EXPECT_FLOAT_EQ(Point(*picker, 0)[0], fx);
    EXPECT_FLOAT_EQ(Point(*picker, 0)[1], fy);
    EXPECT_FLOAT_EQ(Stored(HDRPositionPicker::ePoint)[0], fx);
    EXPECT_TRUE(button->isChecked()) << "the capture goes on";
    // The vignette darkens away from its centre: the clicked place now keeps more of
    // its brightness than the place mirrored across the middle.
    EXPECT_GT(ResultShare(m_Window.get(), 0.25f, 0.5f), ResultShare(m_Window.get(), 0.75f, 0.5f) + 0.05f);

    // A click elsewhere in the window ends it and goes on to its target.
    Click(Dock()->findChild<QListWidget *>(QStringLiteral("m_pStackList")), QPoint(5, 5));
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(g_PickerPickMode, -1);
}

TEST_F(PositionPickerTest, NumberFieldsCountThePicturesOwnPixels)
{
    // Shown reduced in the preview mode; the fields count the full picture.
    OpenWithOperator(2000, 1000, "MP_calcPixelVignette");
    int previewWidth = 0, previewHeight = 0;
    ASSERT_NE(m_Window->GetSeriesImage(&previewWidth, &previewHeight), nullptr);
    ASSERT_LT(previewWidth, 2000);
    HDRPositionPicker *picker = Picker(HDRPositionPicker::ePoint);
    ASSERT_NE(picker, nullptr);
    const auto boxes = picker->findChildren<QSpinBox *>();
    EXPECT_EQ(boxes[0]->maximum(), 2000);
    EXPECT_EQ(boxes[1]->maximum(), 1000);
    // The fields and their labels as the point mode shows them: " X:" and " Y:", no
    // arrows, the third pair hidden; the picture as wide as the dock allows and as high
    // as the picture's shape asks (but at least three quarters of its width).
    const auto labels = picker->findChildren<QLabel *>();
    QStringList texts;
    for (const QLabel *label : labels)
        if (label->isVisible() && label->objectName().isEmpty())
            texts << label->text();
    EXPECT_EQ(texts, QStringList({QStringLiteral(" X:"), QStringLiteral(" Y:")}));
    EXPECT_FALSE(boxes[2]->isVisible());
    EXPECT_EQ(boxes[0]->buttonSymbols(), QAbstractSpinBox::NoButtons);
    const QLabel *picture = picker->findChild<QLabel *>(QStringLiteral("pictureLabel"));
    EXPECT_EQ(picture->size(), QSize(293, 219));

    // Typed at the window: 1000 of 2000 is the middle.
    Click(boxes[0], boxes[0]->rect().center());
    testing::internal::CaptureStdout();
    qm_test::KeyInWindow(boxes[0], Qt::Key_A, Qt::ControlModifier);
    qm_test::TypeInWindow(boxes[0], QStringLiteral("1000"));
    qm_test::KeyInWindow(boxes[0], Qt::Key_Return);
    testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(Point(*picker, 0)[0], 0.5f);
    EXPECT_FLOAT_EQ(Stored(HDRPositionPicker::ePoint)[0], 0.5f);
}

TEST_F(PositionPickerTest, EffectCurvesAreDrawnWithoutTheDiagonalGradationCurvesWithIt)
{
    OpenWithOperator(320, 240, "MP_calcPixelBasicTools");
    const struct {
        const char *kernel;
        const char *presets; // the preset list of its group
        bool diagonal;
    } cases[] = {{"MP_calcPixelBasicTools", "effectPresets", false},
                 {"MP_calcPixelGradationLagrange", "gradationPresets", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kernel);
        if (c.diagonal)
            AddOperator(c.kernel);
        HDRPositionPicker *picker = Picker(HDRPositionPicker::eCurve);
        ASSERT_NE(picker, nullptr);
        auto *presets = picker->findChild<QComboBox *>(QLatin1String(c.presets));
        ASSERT_TRUE(presets && presets->isVisible());
        // A flat curve at the top, away from the middle of the picture.
        presets->setCurrentIndex(
            presets->findText(HDRPositionPicker::tr(c.diagonal ? "eSplGradation linear" : "eSplEffect flat")));
        if (c.diagonal)
            picker->verMirrorButtonClicked(); // the linear curve turned along the other diagonal
        const QImage picture = picker->findChild<QLabel *>(QStringLiteral("pictureLabel"))->pixmap().toImage();
        ASSERT_FALSE(picture.isNull());
        // Along the diagonal from the bottom left to the top right: a light line over
        // what lies a few rows above and below it, in most columns of the middle half.
        const int w = picture.width(), h = picture.height();
        int lightColumns = 0, columns = 0;
        for (int x = w / 4; x < w * 3 / 4; x += 8, ++columns) {
            const int y = h - x * h / w;
            int line = 0;
            for (int dy = -2; dy <= 2; ++dy)
                line = std::max(line, qGray(picture.pixel(x, y + dy)));
            const int around = std::max(qGray(picture.pixel(x, y - 6)), qGray(picture.pixel(x, y + 6)));
            lightColumns += line > around + 20 ? 1 : 0;
        }
        if (c.diagonal)
            EXPECT_GT(lightColumns * 5, columns * 4) << lightColumns << " of " << columns;
        else
            EXPECT_LT(lightColumns * 5, columns) << lightColumns << " of " << columns;
    }
}

TEST_F(PositionPickerTest, CurveFilesClipboardMirrorsAndDrags)
{
    OpenWithOperator(320, 240, "MP_calcPixelGradationLagrange");
    HDRPositionPicker *picker = Picker(HDRPositionPicker::eCurve);
    ASSERT_NE(picker, nullptr);
    auto *presets = picker->findChild<QComboBox *>(QStringLiteral("gradationPresets"));
    const auto linear = [&] {
        presets->setCurrentIndex(presets->findText(HDRPositionPicker::tr("eSplGradation linear")));
    };
    const auto button = [&](const char *name) { ClickCentre(picker->findChild<QPushButton *>(QLatin1String(name))); };

    // Either mirror turns the linear curve into the inverted one, shown as "custom".
    const float inverted[6][2] = {{0, 1}, {0.2f, 0.8f}, {0.4f, 0.6f}, {0.6f, 0.4f}, {0.8f, 0.2f}, {1, 0}};
    for (const char *mirror : {"horMirrorButton", "verMirrorButton"}) {
        SCOPED_TRACE(mirror);
        linear();
        button(mirror);
        for (int n = 0; n < 6; ++n) {
            EXPECT_NEAR(Point(*picker, n)[0], inverted[n][0], 1e-6f) << n;
            EXPECT_NEAR(Point(*picker, n)[1], inverted[n][1], 1e-6f) << n;
        }
        EXPECT_EQ(presets->currentIndex(), 0);
    }

    // Through the clipboard file in the user folder, exactly.
    picker->movePosition(0.5f, 0.123456f, 2);
    const std::array<float, 2> moved = Point(*picker, 2);
    button("toClipboardButton");
    EXPECT_TRUE(QFile::exists(Helper::UserFilePath(QStringLiteral("spline.ini"))));
    linear();
    button("fromClipboardButton");
    EXPECT_EQ(Point(*picker, 2), moved);
    EXPECT_EQ(Point(*picker, 5), (std::array<float, 2>{1.0f, 0.0f}));
    EXPECT_EQ(presets->currentIndex(), 0);

    // A file with one pair moves that point alone; a missing file moves none.
    linear();
    {
        QSettings partial(QStringLiteral("partial.ini"), QSettings::IniFormat);
        partial.setValue(QStringLiteral("x3"), QStringLiteral("0.45"));
        partial.setValue(QStringLiteral("y3"), QStringLiteral("0.7"));
        partial.setValue(QStringLiteral("x4"), 0.9f); // without its y
    }
    picker->loadPositions(QStringLiteral("partial.ini"));
    QFile::remove(QStringLiteral("partial.ini"));
    const float straight[6] = {0, 0.2f, 0.4f, 0.6f, 0.8f, 1};
    for (int n = 0; n < 6; ++n) {
        EXPECT_FLOAT_EQ(Point(*picker, n)[0], n == 2 ? 0.45f : straight[n]) << n;
        EXPECT_FLOAT_EQ(Point(*picker, n)[1], n == 2 ? 0.7f : straight[n]) << n;
    }
    picker->loadPositions(QStringLiteral("missing.ini"));
    EXPECT_FLOAT_EQ(Point(*picker, 2)[0], 0.45f);

    // Dragging at the window: the point under the pointer follows it (upwards, as the
    // curve counts from the bottom) and the value is reported once, on release.
    linear();
    QSignalSpy updates(picker, &HDRPositionPicker::valueUpdated);
    const QLabel *label = picker->findChild<QLabel *>(QStringLiteral("pictureLabel"));
    const auto place = [&](float x, float y) {
        return At(label, QPoint(int(x * float(label->width())), int((1.0f - y) * float(label->height()))));
    };
    testing::internal::CaptureStdout();
    QTest::mouseMove(Window(), place(0.4f, 0.4f));
    QTest::mousePress(Window(), Qt::LeftButton, {}, place(0.4f, 0.4f));
    QTest::mouseMove(Window(), place(0.45f, 0.7f));
    EXPECT_EQ(presets->currentIndex(), 0) << "moved: custom";
    EXPECT_EQ(updates.count(), 0);
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, place(0.45f, 0.7f));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(updates.count(), 1);
    EXPECT_NEAR(Point(*picker, 2)[0], 0.45f, 0.01f);
    EXPECT_NEAR(Point(*picker, 2)[1], 0.7f, 0.01f);
    EXPECT_FLOAT_EQ(Point(*picker, 1)[1], 0.2f) << "its neighbours stay";
}

} // namespace position_picker_test
