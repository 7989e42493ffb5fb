// The texture selector: its grid layouts for a screen, the thumbnails of a slider's range
// with the frame on the current value, the press that picks a slot, and in the real main
// window the texture button of an operator's parameter that changes the preview.

#include "addons/texture_selector.h"

#include "app/files/file_test_support.h"
#include "app/foundation/fake_main_window.h"
#include "app/shell/modal_script.h"
#include "app/shell/window_fixture.h"

#include "hdr/exposure_label.h"
#include "pipeline/post_processing.h"
#include "pipeline/pp_operator.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"

#include "core/engine_buffers.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "support/quietly.h"

#include <QListWidget>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace texture_selector_test
{

// Each case runs a screen area and a slot count through GridLayouts and ChooseLayout and checks
// the chosen index with its grid. Seven slots take the 4 x 2 grid with its eight cells, while 30
// and 32 fill 6 x 5 and 8 x 4 exactly. With 64 slots nothing is large enough, so the 10 x 5 grid
// is returned although it holds only 50.
TEST(TextureSelectorLayouts, TakeTheSmallestThatHoldsTheRange)
{
    // The icon is the smaller side of a cell less a margin of 5 on both sides. For 7 slots in 1344
    // x 756 a cell is 1344 / 4 = 336 wide and 756 / 2 = 378 high, so the icon is 336 - 10 = 326.
    // For 30 slots the height decides: 756 / 5 = 151, less 10, is 141.
    const struct {
        int width, height, slotCount;
        int layout, columns, rows, icon;
    } cases[] = {
        // 70 % of 1920 x 1080: grain, seven papers, 30 and 32 slots.
        {1344, 756, 18, 7, 6, 3, 214},
        {1344, 756, 7, 3, 4, 2, 326},
        {1344, 756, 30, 11, 6, 5, 141},
        {1344, 756, 32, 12, 8, 4, 158},
        // 70 % of 3840 x 2160, and a range beyond 50 slots that gets the last layout.
        {2688, 1512, 50, 16, 10, 5, 258},
        {1344, 756, 64, 16, 10, 5, 124},
        // A screen too small for any layout: the last, with no cells.
        {30, 30, 4, 16, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.slotCount << " slots");
        const auto layouts = CTextureSelector::GridLayouts(c.width, c.height);
        const int index = CTextureSelector::ChooseLayout(layouts, c.slotCount);
        EXPECT_EQ(index, c.layout);
        EXPECT_EQ(layouts[size_t(index)].columns, c.columns);
        EXPECT_EQ(layouts[size_t(index)].rows, c.rows);
        EXPECT_EQ(layouts[size_t(index)].iconSize, c.icon);
        // A layout without cells carries no margin either, so all its fields are zero.
        EXPECT_EQ(layouts[size_t(index)].margin, c.columns ? 5 : 0);
    }
}

// Slots far from any catalogue family, filled with one colour each.
constexpr int kSelectorFirstSlot = 1200;

// Gives each test a slider over seven texture slots, 1200 to 1206, of which six hold a plain blue
// 8 x 8 image and one holds nothing.
class TextureSelectorDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        for (int i = 0; i < 7; ++i) {
            // Slot 1204 stays empty.
            if (i == 4)
                continue;
            const int slot = kSelectorFirstSlot + i;
            MP_UI_AllocTexture(slot, 8, 8, 3, 1);
            uint8_t *pixels = MP_UI_GetTextureData(slot);
            ASSERT_NE(pixels, nullptr);
            // 8 x 8 pixels of three bytes each, in red, green, blue order; the icon checks later
            // read this colour back as qRgb(0, 0, 255).
            for (int p = 0; p < 64; ++p) {
                pixels[p * 3] = 0;
                pixels[p * 3 + 1] = 0;
                pixels[p * 3 + 2] = 255;
            }
        }
        // The range has to be set before a test sets the value, because a QSlider clamps its value
        // to the range and starts out with 0 to 99.
        m_Slider.setRange(kSelectorFirstSlot, kSelectorFirstSlot + 6);
    }
    void TearDown() override
    {
        // Covers slot 1204 as well, which was never allocated, so freeing has to accept an empty
        // slot.
        for (int i = 0; i < 7; ++i)
            MP_UI_FreeTexture(kSelectorFirstSlot + i);
    }
    // Renders the icon at exactly the layout's icon size, so that pixel coordinates in the checks
    // are thumbnail pixels. The conversion to RGB32 makes every pixel opaque, which lets it
    // compare equal to a qRgb value.
    static QImage IconOf(const CTextureSelector &selector, int number)
    {
        const int s = selector.Layout(selector.LayoutIndex()).iconSize;
        return selector.Button(number)->icon().pixmap(QSize(s, s)).toImage().convertToFormat(QImage::Format_RGB32);
    }

    QSlider m_Slider;
};

TEST_F(TextureSelectorDialog, FramesTheValueAndReturnsThePressedSlot)
{
    CTextureSelector selector(nullptr);
    m_Slider.setValue(kSelectorFirstSlot + 2);
    // The script has to exist before SelectTexture is called, since that call returns only when
    // the dialog has closed; the checks run inside it, while the dialog is open.
    qm_test::ModalScript script({[&](QWidget *modal) {
        ASSERT_EQ(modal, &selector);
        // Seven slots take four columns of two rows.
        ASSERT_EQ(selector.LayoutIndex(), 3);
        const int s = selector.Layout(3).iconSize;
        // Button (row, column) is number row x 10 + column.
        for (const int number : {0, 1, 2, 3, 10, 11, 12, 13}) {
            SCOPED_TRACE(number);
            EXPECT_TRUE(selector.Button(number)->isVisible());
            EXPECT_EQ(selector.Button(number)->size(), QSize(s + 10, s + 10));
            // The empty slot and the cell past the range are blank and cannot be pressed.
            EXPECT_EQ(selector.Button(number)->isEnabled(), number != 10 && number != 13);
        }
        // Numbers step by ten per row whatever the layout, so 4 would be a fifth column and 20 a
        // third row, both outside the 4 x 2 grid.
        EXPECT_FALSE(selector.Button(4)->isVisible());
        EXPECT_FALSE(selector.Button(20)->isVisible());
        // Two rings in the select colour (red without a style), one of grey inside.
        const QImage framed = IconOf(selector, 2);
        // The rings lie over the edge of the image: pixels 0 and 1 are red, pixel 2 is grey, and
        // on the far side s - 1 is red and s - 3 grey. The centre keeps the texture's blue, and
        // the neighbouring button has no frame at all.
        EXPECT_EQ(framed.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(framed.pixel(1, s / 2), qRgb(255, 0, 0));
        EXPECT_EQ(framed.pixel(s - 1, s - 1), qRgb(255, 0, 0));
        EXPECT_EQ(framed.pixel(2, 2), qRgb(0x2E, 0x2E, 0x2E));
        EXPECT_EQ(framed.pixel(s - 3, s / 2), qRgb(0x2E, 0x2E, 0x2E));
        EXPECT_EQ(framed.pixel(s / 2, s / 2), qRgb(0, 0, 255));
        EXPECT_EQ(IconOf(selector, 1).pixel(0, 0), qRgb(0, 0, 255));
        // Only a press is sent, no release, so the press alone must pick. Button 11 is row 1,
        // column 1, which is index 1 x 4 + 1 = 5 and thus slot 1205.
        QTest::mousePress(selector.Button(11), Qt::LeftButton);
    }});
    EXPECT_EQ(selector.SelectTexture(&m_Slider), kSelectorFirstSlot + 5);
    EXPECT_EQ(script.Answered(), 1u);
}

TEST_F(TextureSelectorDialog, ClosingKeepsTheValueAndAnUnusableRangeShowsNothing)
{
    CTextureSelector selector(nullptr);
    m_Slider.setValue(kSelectorFirstSlot + 3);
    qm_test::ModalScript script({[&](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); }});
    EXPECT_EQ(selector.SelectTexture(&m_Slider), kSelectorFirstSlot + 3);
    EXPECT_EQ(script.Answered(), 1u);

    // A negative minimum or value: the dialog does not show, the value comes back.
    qm_test::ModalScript none({});
    QSlider negative;
    // Here only the minimum is negative and the value is usable; the second range below makes both
    // negative.
    negative.setRange(-3, 5);
    negative.setValue(2);
    EXPECT_EQ(selector.SelectTexture(&negative), 2);
    negative.setRange(-5, -1);
    negative.setValue(-3);
    EXPECT_EQ(selector.SelectTexture(&negative), -3);
    // Lets pending events run first, so that a dialog opened late would still be recorded.
    QCoreApplication::processEvents();
    EXPECT_TRUE(none.m_Seen.isEmpty());
    EXPECT_EQ(selector.SelectTexture(nullptr), -1);
}

class MainWindowTextureSelector : public qm_test::MainWindowFixture
{
};

// The crack structure's texture parameter, picked in the selector that its button opens.
TEST_F(MainWindowTextureSelector, APickedTextureChangesTheOperatorAndThePreview)
{
    constexpr int W = 24, H = 16;
    CProgramState::Instance()->m_bPreviewMode = true;
    CProgramState::Instance()->m_bRealTime = true;
    const QString picture = QDir::current().absoluteFilePath(QStringLiteral("selector.png"));
    qm_test::writePng16(picture, qm_test::gradientImage(W, H), W, H);
    auto window = Open();
    MP_UI_SetPreviewSize(0.1f);
    ASSERT_TRUE(qm_test::Quietly([&] { return window->loadImage(picture, true); }));
    ASSERT_TRUE(window->TexturesLoaded());

    auto *dock = window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    auto *presets = window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    ASSERT_NE(dock, nullptr);
    ASSERT_NE(presets, nullptr);
    ASSERT_GT(presets->boxCount(), 0);
    qm_test::Quietly([&] { QTest::mouseClick(presets->boxAt(0)->previewLabel, Qt::LeftButton); });
    auto *list = dock->findChild<QListWidget *>(QStringLiteral("m_pFilterList"));
    ASSERT_NE(list, nullptr);
    // The list entry is found by the operator id kept in its user data, which does not depend on
    // the displayed text.
    const uint32_t id = PP_OperatorId(QStringLiteral("MP_calcPixelStructureCrack"));
    QListWidgetItem *item = nullptr;
    for (int row = 0; row < list->count() && !item; ++row)
        if (list->item(row)->data(Qt::UserRole).toUInt() == id)
            item = list->item(row);
    ASSERT_NE(item, nullptr);
    qm_test::Quietly([&] { dock->addNewOperator(item); });

    auto *pages = dock->findChild<QStackedWidget *>(QStringLiteral("m_pParameterStack"));
    ASSERT_NE(pages, nullptr);
    HDRSlider *texture = nullptr;
    // The texture parameter is recognised by its range of seven slots, 11 to 17.
    for (HDRSlider *slider : pages->currentWidget()->findChildren<HDRSlider *>())
        if (slider->minimum() == 11 && slider->maximum() == 17)
            texture = slider;
    ASSERT_NE(texture, nullptr);
    auto *button = pages->currentWidget()->findChild<QPushButton *>(QStringLiteral("textureButton"));
    ASSERT_NE(button, nullptr);

    // Flattens the parameter values of the operator into one vector for comparison. It stays empty
    // when there is no current pipeline or the operator is not in it, which the assertions below
    // rule out.
    const auto operatorParameters = [&] {
        std::vector<float> values;
        const CPostProcessing *current = window->GetCurrentPostProcessing();
        if (current)
            for (const SPPOperator &op : current->Operators())
                if (op.uiId == id)
                    for (const SPPParameter &parameter : op.Parameters)
                        values.insert(values.end(), std::begin(parameter.pfValues), std::end(parameter.pfValues));
        return values;
    };
    // Copies the pixels, three 16-bit values each, so that the earlier result can be compared
    // after the preview has been computed again.
    const auto result = [&] {
        int width = 0, height = 0;
        const uint16_t *pixels = window->GetPostProcessingResult(&width, &height);
        return pixels ? std::vector<uint16_t>(pixels, pixels + size_t(width) * height * 3) : std::vector<uint16_t>();
    };
    const std::vector<float> parametersBefore = operatorParameters();
    const std::vector<uint16_t> resultBefore = result();
    ASSERT_FALSE(parametersBefore.empty());
    ASSERT_FALSE(resultBefore.empty());

    // The target always differs from the current value, otherwise nothing would change and the
    // comparisons at the end would fail.
    const int target = texture->value() == 16 ? 12 : 16;
    const QString selectColour = GUI::ReplaceStyleTags(QStringLiteral("STYLE_SELECTCOLOR"));
    qm_test::ModalScript script({[&](QWidget *modal) {
        auto *selector = qobject_cast<CTextureSelector *>(modal);
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->objectName(), QStringLiteral("texture_selector_window"));
        // The current value's thumbnail carries the style's select colour.
        const SGridLayout &grid = selector->Layout(selector->LayoutIndex());
        // Guards the divisions in buttonOf, as a layout without cells has zero columns.
        ASSERT_GT(grid.columns, 0);
        // Turns a slot into a button number: with four columns, slot 16 is index 5, so row 1,
        // column 1 and button 11.
        const auto buttonOf = [&](int slot) {
            const int index = slot - 11;
            return selector->Button(index / grid.columns * 10 + index % grid.columns);
        };
        const QImage framed = buttonOf(texture->value())->icon().pixmap(QSize(grid.iconSize, grid.iconSize)).toImage();
        // The mask drops the alpha byte on both sides, leaving only red, green and blue to
        // compare.
        EXPECT_EQ(framed.pixel(0, 0) & 0xFFFFFFu, selectColour.toUInt(nullptr, 16) & 0xFFFFFFu);
        QTest::mousePress(buttonOf(target), Qt::LeftButton);
    }});
    // The click returns only after the script has picked a slot and the selector has closed, so
    // the slider, the parameters and the result can be checked right after it.
    qm_test::Quietly([&] { QTest::mouseClick(button, Qt::LeftButton); });
    EXPECT_EQ(script.Answered(), 1u);
    EXPECT_EQ(texture->value(), target);
    EXPECT_NE(operatorParameters(), parametersBefore);
    EXPECT_NE(result(), resultBefore);
    CPostProcessing::ReleaseResultBuffers();
}

} // namespace texture_selector_test
