// The RAW module's master preview as the user works it: the picture fitted and centred,
// zoom by wheel and double click, the undeveloped exposure on the right button, the
// display brightness, and colour and horizon picking under the module's input capture.

#include "raw/raw_module_preview_image.h"

#include "app/foundation/fake_main_window.h"
#include "support/quietly.h"

#include "foundation/GUI/push_buttons.h"
#include "raw/raw_module.h"
#include "raw/raw_module_controls.h"
#include "raw/raw_module_custom_controls.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <vector>

namespace raw_module_preview_image_test
{

struct PreviewImageHost : qm_test::FakeMainWindow {
    int CurrentExposureCount() const override { return 1; }
};

// A picture of 40 x 20: left half red, right half blue, the lower right quarter grey.
constexpr int kPreviewW = 40, kPreviewH = 20;

class RawModuleImage : public testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        m_pModule = qm_test::Quietly([&] { return new CRawModule(&m_Host); });
        m_pImage = m_pModule->PreviewImage();
        m_Picture.resize(size_t(kPreviewW) * kPreviewH * 3);
        for (int y = 0; y < kPreviewH; ++y)
            for (int x = 0; x < kPreviewW; ++x) {
                uint16_t *p = &m_Picture[(size_t(y) * kPreviewW + size_t(x)) * 3];
                const bool right = x >= kPreviewW / 2, low = y >= kPreviewH / 2;
                p[0] = right ? (low ? 0x8000 : 0) : 0xFF00;
                p[1] = right && low ? 0x8000 : 0;
                p[2] = right ? (low ? 0x8000 : 0xFF00) : 0;
            }
        m_pModule->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pModule));
        qm_test::Quietly([&] {
            m_pImage->SetImage(Helper::SBufferView(m_Picture.data(), QSize(kPreviewW, kPreviewH)));
            m_pImage->repaint();
        });
    }
    void TearDown() override
    {
        if (m_pModule->IsCapturing())
            m_pModule->EndInputCapture();
        delete m_pModule;
    }

    // The widget point over picture position (fx, fy), 0..1.
    QPoint At(double fx, double fy) const
    {
        const QRectF r = m_pImage->GetDrawRect();
        return QPoint(int(r.x() + fx * r.width()), int(r.y() + fy * r.height()));
    }
    QColor Painted(QPoint pt) const
    {
        return qm_test::Quietly([&] { return m_pImage->grab().toImage().pixelColor(pt); });
    }

    PreviewImageHost m_Host;
    CRawModule *m_pModule = nullptr;
    CRawModuleImage *m_pImage = nullptr;
    std::vector<uint16_t> m_Picture;
};

TEST_F(RawModuleImage, ThePictureIsFittedCentredAndShownWithTheDisplayBrightness)
{
    const QRectF room = m_pImage->GetImageRect();
    const QRectF drawn = m_pImage->GetDrawRect();
    ASSERT_FALSE(drawn.isEmpty());
    // The whole picture, its aspect kept, touching two sides and centred.
    EXPECT_NEAR(drawn.width() / drawn.height(), 2.0, 0.02);
    EXPECT_TRUE(std::abs(drawn.width() - room.width()) < 1.0 || std::abs(drawn.height() - room.height()) < 1.0);
    EXPECT_NEAR(drawn.center().x(), room.center().x(), 1.0);
    EXPECT_NEAR(drawn.center().y(), room.center().y(), 1.0);

    EXPECT_EQ(Painted(At(0.25, 0.5)), QColor(0xFF, 0, 0));
    EXPECT_EQ(Painted(At(0.75, 0.25)), QColor(0, 0, 0xFF));
    EXPECT_EQ(Painted(At(0.75, 0.75)), QColor(0x80, 0x80, 0x80));
    // Outside the picture the background stays.
    EXPECT_EQ(Painted(QPoint(int(room.center().x()), int(room.top()) + 1)), GUI::GetStyleBackgroundColor());

    // Gamma 2: 128 becomes (128 / 255)^(1/2) x 255, truncated; the picked colour is the
    // picture's own.
    m_pImage->SetBrightness(2.0f);
    EXPECT_EQ(Painted(At(0.75, 0.75)), QColor(180, 180, 180));
    QColor picked;
    EXPECT_TRUE(m_pImage->PickColorAt(picked, QPointF(0.75, 0.75)));
    EXPECT_EQ(picked, QColor(0x80, 0x80, 0x80));
}

TEST_F(RawModuleImage, WheelAndDoubleClickZoom)
{
    const QRectF room = m_pImage->GetImageRect();
    const float oneToOne = std::max(kPreviewW / float(room.width()), kPreviewH / float(room.height()));
    const float most = m_pImage->GetMaxZoom();
    ASSERT_GT(most, 1.0f);
    const struct {
        const char *what;
        std::function<void()> act;
        float zoom;
    } steps[] = {
        {"wheel without delta zooms in", [&] { m_pImage->OnWheel(0); }, 1.1f},
        {"wheel back", [&] { m_pImage->OnWheel(-120); }, 1.0f},
        {"never below the whole picture", [&] { m_pImage->OnZoomOut(); }, 1.0f},
        {"double click at the whole picture: 1:1",
         [&] { QTest::mouseDClick(m_pImage, Qt::LeftButton, {}, At(0.75, 0.75)); }, std::max(1.0f, oneToOne)},
        {"double click again: the whole picture",
         [&] { QTest::mouseDClick(m_pImage, Qt::LeftButton, {}, At(0.5, 0.5)); }, 1.0f},
        {"at most the largest zoom", [&] { m_pImage->SetZoom(1000.0f); }, most},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        qm_test::Quietly(s.act);
        EXPECT_NEAR(m_pImage->GetZoom(), s.zoom, 1e-4f);
    }
    // While a pick holds the input the wheel does nothing.
    m_pImage->SetZoom(1.0f);
    qm_test::Quietly([&] { m_pImage->OnPickColor(true); });
    QTest::mouseMove(m_pImage, At(0.5, 0.5));
    qm_test::Quietly([&] { m_pImage->OnWheel(120); });
    EXPECT_FLOAT_EQ(m_pImage->GetZoom(), 1.0f);
}

TEST_F(RawModuleImage, ColourPickingTakesThePictureColourAndThenGivesTheInputBack)
{
    QSignalSpy picking(m_pImage, &CRawModuleImage::SigPickColor);
    QSignalSpy colours(m_pImage, &CRawModuleImage::SigSetColor);
    // The order matters: the pick ends before the colour asks for a recalculation.
    QStringList order;
    QObject::connect(m_pImage, &CRawModuleImage::SigPickColor, m_pImage, [&](bool) { order << "pick"; });
    QObject::connect(m_pImage, &CRawModuleImage::SigSetColor, m_pImage, [&](QColor) { order << "colour"; });

    qm_test::Quietly([&] { m_pImage->OnPickColor(true); });
    EXPECT_EQ(m_pImage->GetMode(), CRawModuleImage::eMODE_PICK_COLOR);
    EXPECT_TRUE(m_pModule->IsCapturing());
    // A second start of a pick is refused while one runs.
    qm_test::Quietly([&] { m_pImage->OnPickRotate(true); });
    EXPECT_EQ(m_pImage->GetMode(), CRawModuleImage::eMODE_PICK_COLOR);

    QTest::mousePress(m_pImage, Qt::LeftButton, {}, At(0.75, 0.25));
    ASSERT_EQ(colours.size(), 1);
    EXPECT_EQ(colours.front().front().value<QColor>(), QColor(0, 0, 0xFF));
    EXPECT_EQ(picking.size(), 1);
    EXPECT_FALSE(picking.front().front().toBool());
    EXPECT_EQ(order, (QStringList{"pick", "colour"}));
    QTest::mouseRelease(m_pImage, Qt::LeftButton, {}, At(0.75, 0.25));

    // The controls panel answers the end of the pick.
    qm_test::Quietly([&] { m_pImage->OnPickColor(false); });
    EXPECT_EQ(m_pImage->GetMode(), CRawModuleImage::eMODE_NORMAL);
    EXPECT_FALSE(m_pModule->IsCapturing());
}

TEST_F(RawModuleImage, AHorizonLineSetsTheRotationThatStraightensIt)
{
    // The rotation slider (-1200..1200 arc minutes) gives the base and the largest
    // magnitude; an applied line reaches the slider and the block through the panel.
    auto *rotation = dynamic_cast<CRawModuleSlider *>(m_pModule->Controls()->FindControlByItem(71));
    ASSERT_NE(rotation, nullptr);
    const struct {
        const char *what;
        int base;   // the slider before the pick
        QPoint to;  // from the press point
        int value;
        bool applied;
    } lines[] = {
        {"level", 0, QPoint(100, 0), 0, true},
        {"rising to the right", 0, QPoint(100, -10), 343, true},
        {"drawn right to left", 0, QPoint(-100, -10), -343, true},
        {"nearly vertical", 0, QPoint(10, -40), -842, true},
        {"measured from the present rotation", 300, QPoint(100, -10), 643, true},
        {"steeper than the slider reaches", 0, QPoint(100, -58), 1807, false},
    };
    for (const auto &line : lines) {
        SCOPED_TRACE(line.what);
        rotation->SetValue(line.base, true);
        m_pModule->CurrentData().SetFloat(SRawModuleData::eDISTORTION_ROTATE, float(line.base + 1200) / 2400.0f);
        QSignalSpy rotations(m_pImage, &CRawModuleImage::SigSetRotate);
        QSignalSpy picking(m_pImage, &CRawModuleImage::SigPickRotate);
        qm_test::Quietly([&] { m_pImage->OnPickRotate(true); });
        ASSERT_EQ(m_pImage->GetMode(), CRawModuleImage::eMODE_PICK_ROTATE);
        EXPECT_EQ(m_pImage->GetRotateMax(), 1200);
        const QPoint from = At(0.5, 0.5);
        qm_test::Quietly([&] {
            QTest::mousePress(m_pImage, Qt::LeftButton, {}, from);
            QTest::mouseMove(m_pImage, from + line.to);
            QTest::mouseRelease(m_pImage, Qt::LeftButton, {}, from + line.to);
        });
        EXPECT_EQ(m_pImage->GetRotateValue(), line.value);
        ASSERT_EQ(rotations.size(), line.applied ? 1 : 0);
        // The pick's end went back through the panel: the preview is normal again.
        ASSERT_GE(picking.size(), 1);
        EXPECT_FALSE(picking.front().front().toBool());
        EXPECT_EQ(m_pImage->GetMode(), CRawModuleImage::eMODE_NORMAL);
        EXPECT_FALSE(m_pModule->IsCapturing());
        const int expected = line.applied ? line.value : line.base;
        EXPECT_EQ(rotation->GetValue(), expected);
        EXPECT_FLOAT_EQ(m_pModule->CurrentData().GetFloat(SRawModuleData::eDISTORTION_ROTATE),
                        float(expected + 1200) / 2400.0f);
    }
}

TEST_F(RawModuleImage, AColourPickSetsTheWhiteBalanceControlsAndTheBlock)
{
    CRawModuleControls *panel = m_pModule->Controls();
    auto *picker = dynamic_cast<CRawModuleColorPicker *>(panel->FindControlByItem(4));
    ASSERT_NE(picker, nullptr);
    // The user presses the picker's button: the preview takes the input.
    qm_test::Quietly([&] { picker->PickButton()->click(); });
    EXPECT_EQ(m_pImage->GetMode(), CRawModuleImage::eMODE_PICK_COLOR);
    EXPECT_TRUE(m_pModule->IsCapturing());
    qm_test::Quietly([&] {
        QTest::mousePress(m_pImage, Qt::LeftButton, {}, At(0.75, 0.75));
        QTest::mouseRelease(m_pImage, Qt::LeftButton, {}, At(0.75, 0.75));
    });
    EXPECT_EQ(m_pImage->GetMode(), CRawModuleImage::eMODE_NORMAL);
    EXPECT_FALSE(m_pModule->IsCapturing());
    EXPECT_FALSE(picker->PickButton()->isChecked());
    const int channels[] = {SRawModuleData::eWHITEBALANCE_RED, SRawModuleData::eWHITEBALANCE_GREEN,
                            SRawModuleData::eWHITEBALANCE_BLUE};
    for (int i = 0; i < 3; ++i) {
        auto *spinBox = dynamic_cast<CRawModuleSpinBox *>(panel->FindControlByItem(1 + i));
        ASSERT_NE(spinBox, nullptr);
        EXPECT_EQ(spinBox->value(), 0x80) << i;
        EXPECT_FLOAT_EQ(m_pModule->CurrentData().GetFloat(channels[i]), 128.0f / 255.0f) << i;
    }

    // Escape ends a pick through the panel, which reads the preview's mode; afterwards
    // Escape is the window's again.
    qm_test::Quietly([&] { picker->PickButton()->click(); });
    ASSERT_EQ(m_pImage->GetMode(), CRawModuleImage::eMODE_PICK_COLOR);
    qm_test::Quietly([&] { m_pModule->Controls()->OnAbort(); });
    EXPECT_EQ(m_pImage->GetMode(), CRawModuleImage::eMODE_NORMAL);
    EXPECT_FALSE(picker->PickButton()->isChecked());
    EXPECT_FALSE(m_pModule->IsCapturing());
}

TEST_F(RawModuleImage, TheGridIsDrawnWhileTheGridControlShowsIt)
{
    auto *grid = dynamic_cast<CRawModuleGridControl *>(m_pModule->Controls()->FindControlByItem(68));
    ASSERT_NE(grid, nullptr);
    qm_test::Quietly([&] { m_pImage->repaint(); });
    EXPECT_FALSE(m_pImage->IsGridDrawn());
    const QImage plain = qm_test::Quietly([&] { return m_pImage->grab().toImage(); });
    // The grid's box is folded: the switch alone does not show it.
    qm_test::Quietly([&] {
        grid->bGridEnabled = true;
        grid->fGridOpacity = 1.0f;
        m_pModule->Controls()->Group(grid->iGroup)->SetExpanded(true);
        m_pImage->repaint();
    });
    ASSERT_TRUE(m_pModule->Controls()->IsGridVisible());
    EXPECT_TRUE(m_pImage->IsGridDrawn());
    EXPECT_NE(qm_test::Quietly([&] { return m_pImage->grab().toImage(); }), plain);
    // Folding the box asks for a redraw, which leaves the grid out.
    QSignalSpy updates(m_pModule->Controls(), &CRawModuleControls::SigUpdate);
    qm_test::Quietly([&] { m_pModule->Controls()->Group(grid->iGroup)->SetExpanded(false); });
    ASSERT_FALSE(updates.isEmpty());
    qm_test::Quietly([&] { m_pImage->repaint(); });
    EXPECT_FALSE(m_pImage->IsGridDrawn());
}

} // namespace raw_module_preview_image_test
