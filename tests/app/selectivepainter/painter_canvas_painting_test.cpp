// Painting in the selective painter opened from the real main window: the paint bar puts the
// painter into a mode, and presses, moves and releases over the canvas run its draw, pick
// and fill blocks on the selected mask, which the mask panel's undo takes back.

#include "painter_window_fixture.h"

#include "app/foundation/modal_helpers.h"

#include "selectivepainter/mask_container.h"
#include "selectivepainter/paint_controls.h"
#include "selectivepainter/painter.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/painter_canvas.h"
#include "selectivepainter/selective_painter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace painter_canvas_painting_test
{

class SePaCanvasPainting : public qm_test::PainterWindowFixture
{
protected:
    // Opens the painter on a width x height picture and runs body in it with the canvas
    // shown at the fitted zoom.
    void InPainter(int width, int height, const std::function<void(QWidget *, CSePa_Image *)> &body)
    {
        RunInPainterWindow(width, height, [&](QWidget *modal) {
            auto *canvas = modal->findChild<CSePa_Image *>(QStringLiteral("SePa_Image"));
            ASSERT_NE(canvas, nullptr);
            ASSERT_FALSE(canvas->GetVisibleImageRect().isEmpty());
            body(modal, canvas);
        });
    }

    static CSelectivePainter &Painter() { return *g_pSelectivePainter; }
    static CSePa_MaskContainer &Masks() { return Painter().GetMaskContainer(); }
    static TSePa_MaskBuffer &SelectedMask() { return Masks().GetMask(Masks().GetSelectedMask()); }

    static std::vector<quint16> MaskPixels()
    {
        TSePa_MaskBuffer &mask = SelectedMask();
        const quint16 *data = mask.GetDataAccess();
        const QSize size = mask.Size();
        return data ? std::vector<quint16>(data, data + size_t(size.width()) * size_t(size.height()))
                    : std::vector<quint16>();
    }

    static void ChooseMode(QWidget *modal, int button)
    {
        auto *mode = modal->findChild<QPushButton *>(QStringLiteral("PaintMode%1").arg(button));
        ASSERT_NE(mode, nullptr);
        ASSERT_TRUE(mode->isEnabled());
        QTest::mouseClick(mode, Qt::LeftButton);
    }

    // A pointer move straight to the canvas, as the window system delivers it while the
    // pointer stays over it (a synthesised move through the window may report a leave).
    static void Move(CSePa_Image *canvas, const QPoint &at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(canvas->mapToGlobal(at)), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }

    // The widget point over the image pixel (x, y).
    static QPoint WidgetPoint(CSePa_Image *canvas, int x, int y)
    {
        const QRect shown = canvas->GetDisplayRect();
        const QSize image = canvas->GetImage().size();
        return QPoint(shown.left() + int((x + 0.5) * shown.width() / image.width()),
                      shown.top() + int((y + 0.5) * shown.height() / image.height()));
    }
};

TEST_F(SePaCanvasPainting, AStrokeAddsToTheMaskChangesTheResultUnderItOnlyAndUndoTakesItBack)
{
    InPainter(320, 240, [&](QWidget *modal, CSePa_Image *canvas) {
        ASSERT_TRUE(Masks().IsMaskSelected());
        CSePa_Painter &painter = Painter().GetPainter();
        // Any visible effect of the standard mask shows where it is painted.
        const std::vector<quint16> before = MaskPixels();
        ASSERT_FALSE(before.empty());
        SelectedMask().GetParam()->bActive = false;
        ChooseMode(modal, 0);
        ASSERT_EQ(painter.GetMode(), CSePa_Painter::eModeAdd);

        // A small brush, so that the stroke covers only part of the picture.
        auto *brush = modal->findChild<CSePa_PaintControls *>();
        ASSERT_NE(brush, nullptr);
        brush->GetCurrentParam().Values().m_fBrushSizeRel = 0.1f;

        // The painter works on the full-size result, which need not be the loaded picture's size.
        const int width = SelectedMask().Size().width(), height = SelectedMask().Size().height();
        const int row = height / 2, left = width * 3 / 10, right = width * 6 / 10, middle = (left + right) / 2;
        const QPoint from = WidgetPoint(canvas, left, row), to = WidgetPoint(canvas, right, row);
        Move(canvas, from);
        ASSERT_TRUE(painter.GetCurrentDab().IsValid()) << "the move prepares the dab under the cursor";
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        EXPECT_EQ(painter.GetBlockState(), CSePa_Painter::eBlockDraw);
        for (int step = 1; step <= 10; ++step)
            Move(canvas, from + (to - from) * step / 10, Qt::LeftButton);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
        EXPECT_EQ(painter.GetBlockState(), CSePa_Painter::eBlockNone);
        EXPECT_GT(painter.GetDabCount(), 1u);

        const std::vector<quint16> after = MaskPixels();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_NE(after, before);
        EXPECT_TRUE(SelectedMask().GetParam()->bActive) << "painting activates the mask";
        // Along the stroke the mask rose; far from it (the top row) it stayed.
        EXPECT_GT(after[size_t(row * width + middle)], before[size_t(row * width + middle)]);
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(after[size_t(x)], before[size_t(x)]) << x;

        // The result differs from the current image only where the mask changed.
        int w = 0, h = 0;
        const uint16_t *current = m_Window->GetCurrentImage(&w, &h);
        ASSERT_NE(current, nullptr);
        const uint16_t *result = painter.GetResultImage().HandleClearPolicy();
        ASSERT_NE(result, nullptr);
        int changedInside = 0, changedOutside = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            const bool differs = std::memcmp(current + i * 3, result + i * 3, 6) != 0;
            (after[i] != before[i] ? changedInside : changedOutside) += differs;
        }
        EXPECT_GT(changedInside, 0);
        EXPECT_EQ(changedOutside, 0);
        // The canvas shows the result.
        const QImage &picture = canvas->GetImage();
        ASSERT_EQ(picture.size(), QSize(width, height));
        const uint16_t *p = result + size_t(row * width + middle) * 3;
        EXPECT_EQ(picture.pixel(middle, row), qRgb(p[0] >> 8, p[1] >> 8, p[2] >> 8));

        // The mask panel's undo restores the mask as it was at the press.
        auto *undo = modal->findChild<QAbstractButton *>(QStringLiteral("SP_Undo"));
        ASSERT_NE(undo, nullptr);
        ASSERT_TRUE(undo->isEnabled());
        QTest::mouseClick(undo, Qt::LeftButton);
        EXPECT_EQ(MaskPixels(), before);
    });
    EXPECT_NE(m_Log.find("CSePa_Painter::BeginDrawBlock() -> Mask needs to be enabled."), std::string::npos);
}

TEST_F(SePaCanvasPainting, FillAndPickOnTheCanvasChangeTheMaskOnce)
{
    InPainter(320, 240, [&](QWidget *modal, CSePa_Image *canvas) {
        ASSERT_TRUE(Masks().IsMaskSelected());
        CSePa_Painter &painter = Painter().GetPainter();
        const int width = SelectedMask().Size().width(), height = SelectedMask().Size().height();
        const QPoint at = WidgetPoint(canvas, width / 2, height / 2);
        const std::vector<quint16> empty = MaskPixels();

        // Fill: the empty mask takes the fill value everywhere it is connected.
        ChooseMode(modal, 6);
        Move(canvas, at);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(painter.GetBlockState(), CSePa_Painter::eBlockFill);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(painter.GetBlockState(), CSePa_Painter::eBlockNone);
        const std::vector<quint16> filled = MaskPixels();
        EXPECT_NE(filled, empty);
        EXPECT_NE(filled[size_t(height / 2 * width + width / 2)], 0);
        const int undoSteps = Masks().UndoCount();

        // A second press on the same pixel starts no block, and its release finds none.
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(painter.GetBlockState(), CSePa_Painter::eBlockNone);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(Masks().UndoCount(), undoSteps);

        // Pick: a move previews into the overlay, the click grows the mask itself.
        auto *undo = modal->findChild<QAbstractButton *>(QStringLiteral("SP_Undo"));
        QTest::mouseClick(undo, Qt::LeftButton);
        ASSERT_EQ(MaskPixels(), empty);
        ChooseMode(modal, 5);
        const QPoint pickAt = WidgetPoint(canvas, width / 8, height / 8);
        Move(canvas, pickAt);
        EXPECT_FALSE(Masks().GetOverlayImage().isNull()) << "the preview shows in the overlay";
        EXPECT_EQ(MaskPixels(), empty) << "the preview leaves the mask alone";
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, pickAt);
        EXPECT_EQ(painter.GetBlockState(), CSePa_Painter::eBlockPick);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, pickAt);
        EXPECT_EQ(painter.GetBlockState(), CSePa_Painter::eBlockNone);
        const std::vector<quint16> picked = MaskPixels();
        EXPECT_NE(picked[size_t(height / 8 * width + width / 8)], 0);
        EXPECT_TRUE(SelectedMask().GetParam()->bActive);
    });
    EXPECT_NE(m_Log.find("CSePa_Painter::EndFillBlock()"), std::string::npos);
    EXPECT_NE(m_Log.find("CSePa_Painter::EndPickBlock()"), std::string::npos);
}

TEST_F(SePaCanvasPainting, APressBesideThePictureStartsNoBlock)
{
    // A wide picture leaves bands above and below it in the canvas.
    InPainter(640, 120, [&](QWidget *modal, CSePa_Image *canvas) {
        CSePa_Painter &painter = Painter().GetPainter();
        const QRect visible = canvas->GetVisibleImageRect();
        ASSERT_GT(visible.top(), 2);
        const QPoint beside(visible.center().x(), visible.top() - 2);
        const std::vector<quint16> before = MaskPixels();
        for (int button : {0, 5, 6}) {
            SCOPED_TRACE(button);
            ChooseMode(modal, button);
            const int undoSteps = Masks().UndoCount();
            Move(canvas, beside);
            QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, beside);
            EXPECT_EQ(painter.GetBlockState(), CSePa_Painter::eBlockNone);
            QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, beside);
            EXPECT_EQ(Masks().UndoCount(), undoSteps);
            EXPECT_EQ(MaskPixels(), before);
        }
    });
}

TEST_F(SePaCanvasPainting, ThePainterKeepsADataIdOnlyWhileActive)
{
    InPainter(160, 120, [&](QWidget *, CSePa_Image *) {
        const struct {
            int mode, dataId, expectedId;
        } cases[] = {{0, 5, -1}, {6, 5, 5}, {1, -1, -1}, {0, -1, -1}};
        CSePa_Painter &painter = Painter().GetPainter();
        for (const auto &c : cases) {
            painter.SetActive(c.mode, c.dataId);
            EXPECT_EQ(painter.GetMode(), c.mode);
            EXPECT_EQ(painter.GetDataId(), c.expectedId) << c.mode << " " << c.dataId;
        }
    });
    EXPECT_NE(m_Log.find("CSePa_Painter::SetActive() -> Mode: 0 - DataId: 5\n"), std::string::npos);
}

} // namespace painter_canvas_painting_test
