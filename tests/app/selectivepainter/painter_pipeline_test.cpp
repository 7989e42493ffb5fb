// The selective painter's masks in the real main window: what the painter hands to the
// post-processing when it closes, the masks following the main window's image transforms,
// and the painter changing its masks only while the preset previews rest.

#include "painter_window_fixture.h"

#include "app/foundation/modal_helpers.h"
#include "../foundation/fake_main_window.h"

#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_controls.h"
#include "selectivepainter/selective_painter.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

namespace painter_pipeline_test
{

using PainterPipeline = qm_test::PainterWindowFixture;
using Desc = CSePa_MaskDescription;

// Copies the image out, three 16-bit values per pixel, so that a result taken earlier can still be
// compared after the window has calculated a new one. A null image gives an empty vector, which
// the caller has to check for.
std::vector<uint16_t> CurrentResult(HDRMainWindow &window)
{
    int width = 0, height = 0;
    const uint16_t *image = window.GetCurrentImage(&width, &height);
    return image ? std::vector<uint16_t>(image, image + size_t(width) * size_t(height) * 3) : std::vector<uint16_t>();
}

TEST_F(PainterPipeline, AnInvertedMaskReachesTheResultAfterOk)
{
    OpenImage(320, 240);
    ASSERT_NE(m_Window->SelectivePainter(), nullptr);
    const std::vector<uint16_t> before = CurrentResult(*m_Window);
    ASSERT_FALSE(before.empty());

    Desc chosen;
    // Set up before the click that opens the painter, because the lines after that click expect
    // the window to be closed again. The action therefore has to press the close button itself. A
    // failing ASSERT in here leaves only the lambda, not the test.
    const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
        auto *masks = modal->findChild<CSePa_MaskControls *>(QStringLiteral("SePaMaskControls"));
        ASSERT_NE(masks, nullptr);
        auto *selector = masks->findChild<QComboBox *>(QStringLiteral("SePaSubTypeSelector"));
        ASSERT_NE(selector, nullptr);
        selector->setCurrentIndex(2); // an exposure mask
        // Kept as a copy for the checks after closing, which use its sub type as the index into
        // the block's effect arrays.
        chosen = g_pSelectivePainter->GetMaskContainer().GetSelectedMask();
        // Invert works on an active mask only.
        auto *activate = masks->findChild<QPushButton *>(QStringLiteral("SP_MaskActivate"));
        ASSERT_NE(activate, nullptr);
        // The button is a toggle: a click on a checked one would switch the mask off again.
        if (!activate->isChecked())
            QTest::mouseClick(activate, Qt::LeftButton);
        QTest::mouseClick(masks->findChild<QPushButton *>(QStringLiteral("SP_MaskInvert")), Qt::LeftButton);
        auto *close = modal->findChild<QPushButton *>(QStringLiteral("SePa_CloseButton"));
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
    });
    testing::internal::CaptureStdout();
    QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                      Qt::LeftButton);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(chosen.iType, Desc::eStandard);
    const int effect = chosen.iSubType;
    ASSERT_TRUE(effect == 1 || effect == 2) << effect;

    // The block is ready for the pipeline: masks and settings, no images.
    int width = 0, height = 0;
    ASSERT_NE(m_Window->GetSeriesImage(&width, &height), nullptr);
    const SPEffectParams &block = *g_pSelectivePainter->GetCalcParameters();
    EXPECT_EQ(block.source, nullptr);
    EXPECT_EQ(block.destination, nullptr);
    EXPECT_EQ(block.unprocessed, nullptr);
    EXPECT_EQ(block.out_width, 0u);
    EXPECT_EQ(int(block.mask_width), width);
    EXPECT_EQ(int(block.mask_height), height);
    EXPECT_EQ(block.effect_active[effect], 1);
    ASSERT_NE(block.effect_mask[effect], nullptr);
    EXPECT_EQ(block.effect_mask[effect][0], 65535);
    // The first and the last value stand for the whole plane: nothing was painted, so the
    // inversion has to leave full coverage, 65535, at both ends.
    EXPECT_EQ(block.effect_mask[effect][size_t(width) * size_t(height) - 1], 65535);

    // The mask covers the whole picture, so the exposure changed it everywhere.
    const std::vector<uint16_t> after = CurrentResult(*m_Window);
    ASSERT_EQ(after.size(), before.size());
    size_t changed = 0;
    // Steps pixel by pixel; a pixel counts once, however many of its three channels differ.
    for (size_t i = 0; i < after.size(); i += 3)
        changed += after[i] != before[i] || after[i + 1] != before[i + 1] || after[i + 2] != before[i + 2];
    // More than nine tenths of the pixels must differ, not every single one: for 320 x 240 that is
    // more than 69120 of 76800.
    EXPECT_GT(changed, after.size() / 3 * 9 / 10);
}

TEST_F(PainterPipeline, PaintedMasksFollowTheMainWindowsTransforms)
{
    // Width and height differ so that a quarter turn shows in the size, and the painted corner is
    // small enough to leave the other three corners empty.
    constexpr int kWidth = 320, kHeight = 240, kCorner = 10;
    OpenImage(kWidth, kHeight);
    ASSERT_NE(m_Window->SelectivePainter(), nullptr);
    testing::internal::CaptureStdout();
    // Starting and stopping the painter creates the masks without showing its window; they are
    // still there after DeInit for the cases below.
    ASSERT_TRUE(g_pSelectivePainter->Init(-1));
    g_pSelectivePainter->DeInit();
    testing::internal::GetCapturedStdout();
    CSePa_MaskContainer &masks = g_pSelectivePainter->GetMaskContainer();
    const Desc expose(Desc::eStandard, 2);

    // Where the painted top-left corner lies afterwards, in the transformed size.
    const struct {
        const char *name;
        void (HDRMainWindow::*transform)();
        // A quarter turn, which swaps width and height.
        bool turns;
        bool right;  // corner at the right edge
        bool bottom; // corner at the bottom edge
    } cases[] = {
        {"mirror", &HDRMainWindow::Mirror, false, true, false},
        {"flip", &HDRMainWindow::Flip, false, false, true},
        {"rotate left", &HDRMainWindow::RotateLeft, true, false, true},
        {"rotate right", &HDRMainWindow::RotateRight, true, true, false},
    };
    // The transforms add up, as the image is not reopened between cases: rotate left turns 320 x
    // 240 into 240 x 320, and rotate right starts from there. Each case therefore reads the
    // current size and paints its corner anew.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TSePa_MaskBuffer &mask = masks.GetMask(expose);
        const int width = mask.Width(), height = mask.Height();
        uint16_t *data = mask.HandleClearPolicy();
        ASSERT_NE(data, nullptr);
        // Wipes what the previous case left, which would otherwise show up in the corners expected
        // to be empty.
        std::fill(data, data + size_t(width) * size_t(height), uint16_t(0));
        for (int y = 0; y < kCorner; ++y)
            for (int x = 0; x < kCorner; ++x)
                data[y * width + x] = 65535;
        // Only an active mask has its plane entered in the calculation block, which the last check
        // of the loop compares.
        mask.GetParam()->bActive = true;
        mask.GetParam()->bOccupied = true; // as a brush stroke leaves it

        testing::internal::CaptureStdout();
        (m_Window.get()->*c.transform)();
        testing::internal::GetCapturedStdout();

        int seriesWidth = 0, seriesHeight = 0;
        ASSERT_NE(m_Window->GetSeriesImage(&seriesWidth, &seriesHeight), nullptr);
        const int newWidth = c.turns ? height : width, newHeight = c.turns ? width : height;
        EXPECT_EQ(QSize(seriesWidth, seriesHeight), QSize(newWidth, newHeight));
        // Mask and data pointer are fetched again, since the transform may have changed the size
        // and the memory behind them.
        TSePa_MaskBuffer &moved = masks.GetMask(expose);
        ASSERT_EQ(QSize(moved.Width(), moved.Height()), QSize(newWidth, newHeight));
        const uint16_t *after = moved.HandleClearPolicy();
        // Rotate left from 320 x 240 gives 240 x 320 with the paint at the bottom left, so the
        // corner is (0, 319) and the far one, diagonally opposite, is (239, 0).
        const int cornerX = c.right ? newWidth - 1 : 0, cornerY = c.bottom ? newHeight - 1 : 0;
        const int farX = c.right ? 0 : newWidth - 1, farY = c.bottom ? 0 : newHeight - 1;
        EXPECT_EQ(after[cornerY * newWidth + cornerX], 65535);
        EXPECT_EQ(after[farY * newWidth + farX], 0);
        // The third corner shares the painted one's column but lies at the other end of it. For
        // mirror the paint is at (319, 0), so this reads (319, 239); for a corner at the bottom
        // the index is cornerX alone, which is row 0.
        EXPECT_EQ(after[0 == cornerY ? (newHeight - 1) * newWidth + cornerX : cornerX], 0);

        // The pipeline's block describes the new geometry.
        const SPEffectParams &block = *g_pSelectivePainter->GetCalcParameters();
        EXPECT_EQ(QSize(int(block.mask_width), int(block.mask_height)), QSize(newWidth, newHeight));
        // Compares addresses, not contents: the block has to point at the mask's present plane,
        // and a pointer kept from before the transform would fail here.
        EXPECT_EQ(block.effect_mask[2], after);
    }
}

// The painter's own images over a fake main window that records the preset previews'
// pauses, and what the painter's masks looked like whenever the previews went on.
class PainterPipelinePreviews : public qm_test::FakeMainWindow
{
public:
    std::vector<uint16_t> image = std::vector<uint16_t>(size_t(40) * 30 * 3, 20000);
    int pauses = 0;
    // Pauses not yet resumed; they may nest, and the previews run only at 0.
    int depth = 0;
    std::function<void()> onResume;

    uint16_t *GetCurrentImage(int *width, int *height) const override
    {
        *width = 40;
        *height = 30;
        return const_cast<uint16_t *>(image.data());
    }
    // Both images have the same size, because the painter takes them for its own calculation only
    // when their sizes agree.
    uint16_t *GetSeriesImage(int *width, int *height) const override { return GetCurrentImage(width, height); }
    void PausePresetPreviews() override
    {
        ++pauses;
        ++depth;
    }
    void ResumePresetPreviews() override
    {
        // Only the resume that ends the outermost pause reports: with a depth of 2 the first call
        // leaves 1 and stays silent, the second reaches 0 and runs the callback.
        if (--depth == 0 && onResume)
            onResume();
    }
};

TEST(PainterPipelinePreviewPause, ThePainterChangesItsMasksOnlyWhileThePreviewsRest)
{
    qm_test::StartEngineWithScreenWidth(1920);
    // Declared before the painter so that it is destroyed after it, as the painter is given its
    // address.
    PainterPipelinePreviews window;
    testing::internal::CaptureStdout();
    CSelectivePainter painter(&window);
    testing::internal::GetCapturedStdout();
    CSePa_MaskContainer &masks = painter.GetMaskContainer();

    // Each change is complete when the previews may go on again.
    QSize sizeAtResume;
    // Set after the painter is constructed, so only the changes in the table are recorded. If
    // several pauses end during one change, the last one's size remains.
    window.onResume = [&] {
        sizeAtResume = masks.IsCreated() ? QSize(masks.GetMask(Desc(0, 2)).Width(), masks.GetMask(Desc(0, 2)).Height())
                                         : QSize();
    };
    // The order matters, since each change works on the masks the one before left: 40 x 30 is
    // turned to 30 x 40, cropped to 20 x 10 and then cleared. The clear case expects an empty size
    // while 20 x 10 is still stored, so it passes only if the callback ran.
    const struct {
        const char *name;
        std::function<void()> change;
        QSize size;
    } cases[] = {
        {"start", [&] { painter.Init(-1); }, QSize(40, 30)},
        {"rotate", [&] { painter.RotateLeft(); }, QSize(30, 40)},
        {"crop", [&] { painter.Crop(QRect(0, 0, 20, 10)); }, QSize(20, 10)},
        {"clear", [&] { painter.Clear(); }, QSize()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int pauses = window.pauses;
        testing::internal::CaptureStdout();
        c.change();
        testing::internal::GetCapturedStdout();
        EXPECT_GT(window.pauses, pauses);
        // Every pause was matched by a resume; a missing one would leave the previews stopped.
        EXPECT_EQ(window.depth, 0);
        EXPECT_EQ(sizeAtResume, c.size);
    }
}

} // namespace painter_pipeline_test
