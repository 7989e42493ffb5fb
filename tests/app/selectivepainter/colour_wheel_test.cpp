// The colour wheel page offscreen: clicks at points whose colours are worked out by hand
// from the disc's rule, the grating switch, the mark of the opening colour, the pipette
// cursor, the buttons, and labels too small for a disc.

#include "selectivepainter/colour_wheel.h"

#include "../foundation/fake_main_window.h"

#include "foundation/application_cursors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <memory>
#include <string>

namespace colour_wheel_test
{

// A page of 400 x 400 gives a disc label of 300: radius 300 / 2 - 16 = 134 around (150, 150).
constexpr int kPage = 400;
constexpr QPoint kCentre(150, 150);
constexpr int kRadius = 134;

class ColourWheel : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }

    void SetUp() override
    {
        testing::internal::CaptureStdout();
        // The page sits in a plain host, as in the painter's centre stack, so that the test
        // sets its size freely.
        m_Host = std::make_unique<QWidget>();
        m_Host->resize(900, 900);
        m_Page = new CSePa_ColorWheel(m_Host.get());
        m_Page->setGeometry(0, 0, kPage, kPage);
        m_Host->show();
        m_Label = m_Page->GetLabel();
    }
    void TearDown() override
    {
        m_Host.reset();
        // The log holds the failures' messages too.
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::fputs(log.c_str(), stdout);
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    void Resize(int side) { m_Page->setGeometry(0, 0, side, side); }
    // Shows the page again, as opening it from the mask panel does.
    void Reopen(int colorId, const QColor &colour)
    {
        m_Page->hide();
        m_Page->SetColor(colorId, colour);
        m_Page->show();
    }
    void SetGrating(bool on)
    {
        auto *button = m_Page->findChild<QPushButton *>(QStringLiteral("ColorWheelGrating"));
        ASSERT_NE(button, nullptr);
        if (button->isChecked() != on)
            QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(m_Label->GetImageIndex(), on ? 1 : 0);
    }
    // The pointer moves onto the point, then presses and releases there.
    void Click(QPoint at)
    {
        Move(at);
        QTest::mouseClick(m_Label, Qt::LeftButton, {}, at);
    }
    void Move(QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), m_Label->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(m_Label, &move);
    }

    std::unique_ptr<QWidget> m_Host;
    CSePa_ColorWheel *m_Page = nullptr;
    CSePa_ColorWheelLabel *m_Label = nullptr;
};

TEST_F(ColourWheel, AClickReturnsTheDiscColourAtThePointWithTheColourIdAndCloses)
{
    ASSERT_EQ(m_Label->size(), QSize(300, 300));
    ASSERT_EQ(m_Label->GetCentre(), kCentre);
    ASSERT_EQ(m_Label->GetRadius(), kRadius);
    m_Page->SetColor(3, QColor(128, 128, 128));
    QSignalSpy picks(m_Page, &CSePa_ColorWheel::SigColorSelect);
    QSignalSpy closes(m_Page, &CSePa_ColorWheel::SigClose);

    // o = 1 - distance / 134 (white at 1), t = degrees counter-clockwise from the top / 120.
    const struct {
        bool grating;
        QPoint at;
        QColor expected;
    } cases[] = {
        {false, {150, 16}, QColor(255, 0, 0)},    // top rim: o 0, t 0
        {false, {150, 284}, QColor(0, 255, 255)}, // bottom rim: t 1.5, (0, 128, 128) brightened
        {false, {16, 150}, QColor(85, 0, 255)},   // left rim: t 0.75, (64, 0, 191) brightened
        {false, {284, 150}, QColor(85, 255, 0)},  // right rim: t 2.25, (64, 191, 0) brightened
        {false, {150, 150}, QColor(255, 255, 255)}, {false, {150, 83}, QColor(255, 128, 128)}, // o 0.5 towards white
        {true, {150, 83}, QColor(255, 102, 102)}, // o 0.5 -> trunc(2.75) / 5 = 0.4
        {true, {16, 150}, QColor(64, 0, 255)},    // 90 degrees -> 96: t 0.8, (51, 0, 204) brightened
        {true, {150, 150}, QColor(255, 255, 255)},
    };
    for (const auto &c : cases) {
        SetGrating(c.grating);
        picks.clear();
        closes.clear();
        Click(c.at);
        ASSERT_EQ(picks.count(), 1) << c.at.x() << ", " << c.at.y();
        EXPECT_EQ(picks[0][0].toInt(), 3);
        EXPECT_EQ(picks[0][1].value<QColor>(), c.expected) << c.at.x() << ", " << c.at.y() << " grating " << c.grating;
        EXPECT_EQ(closes.count(), 1);
    }

    // The 16-pixel margin and the corners are transparent: no pick, no close.
    SetGrating(false);
    picks.clear();
    closes.clear();
    for (const QPoint at : {QPoint(150, 10), QPoint(2, 2), QPoint(298, 298)}) {
        Click(at);
        EXPECT_FALSE(m_Label->IsHovering());
    }
    EXPECT_EQ(picks.count(), 0);
    EXPECT_EQ(closes.count(), 0);
}

TEST_F(ColourWheel, CloseButtonClosesWithoutAColour)
{
    QSignalSpy picks(m_Page, &CSePa_ColorWheel::SigColorSelect);
    QSignalSpy closes(m_Page, &CSePa_ColorWheel::SigClose);
    auto *close = m_Page->findChild<QPushButton *>(QStringLiteral("ColorWheelClose"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closes.count(), 1);
    EXPECT_EQ(picks.count(), 0);
}

TEST_F(ColourWheel, PipetteCursorOnlyOverTheDiscAndNotBeyondThePage)
{
    Move(QPoint(150, 100));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), g_CursorPipette.Get().shape());
    Move(QPoint(150, 8));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the margin restores the cursor";

    // Another override cursor is replaced, not stacked.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    Move(QPoint(150, 100));
    EXPECT_EQ(QApplication::overrideCursor()->shape(), g_CursorPipette.Get().shape());

    // The painter hides the page on a pick: the pipette goes with it.
    QObject::connect(m_Page, &CSePa_ColorWheel::SigClose, m_Page, &QWidget::hide);
    Click(QPoint(150, 100));
    EXPECT_FALSE(m_Page->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The grab of the label: the disc plus the mark's cross.
QImage Shown(QWidget *label)
{
    return label->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(ColourWheel, OpeningColourIsMarkedOnTheClosestPixels)
{
    // Black has no mark: the label shows the disc alone.
    Reopen(1, QColor(0, 0, 0));
    EXPECT_EQ(m_Label->GetMarkPos(), QPoint(0, 0));
    const QImage &disc = m_Label->GetDisc(0);
    const QImage plain = Shown(m_Label);
    int differing = 0;
    for (int y = 0; y < disc.height(); ++y)
        for (int x = 0; x < disc.width(); ++x)
            differing += qAlpha(disc.pixel(x, y)) == 255 && plain.pixel(x, y) != disc.pixel(x, y);
    EXPECT_EQ(differing, 0);

    // White is only the centre pixel of the smooth disc.
    Reopen(1, QColor(255, 255, 255));
    EXPECT_EQ(m_Label->GetMarkPos(), kCentre);

    // On the grating disc (128, 0, 0) looks for full red: the outer ring's band within 6
    // degrees of the top, marked at its mean, straight above the centre. The cross is
    // drawn there in white over the red.
    SetGrating(true);
    Reopen(1, QColor(128, 0, 0));
    const QPoint mark = m_Label->GetMarkPos();
    EXPECT_LE(std::abs(mark.x() - kCentre.x()), 1);
    EXPECT_GE(mark.y(), kCentre.y() - kRadius);
    EXPECT_LT(mark.y(), kCentre.y() - int(kRadius * (1.0f - 1.0f / 5.5f)));
    EXPECT_EQ(m_Label->GetDisc(1).pixelColor(mark), QColor(255, 0, 0));
    const QImage shown = Shown(m_Label);
    EXPECT_EQ(shown.pixel(mark), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(mark + QPoint(1, 4)), 0xFF2E2E2Eu) << "the shadow one pixel right of the vertical";

    // The same colour on the smooth disc has its own closest pixels; switching the disc
    // moves the mark.
    SetGrating(false);
    EXPECT_NE(m_Label->GetMarkPos(), mark);
    EXPECT_NE(m_Label->GetMarkPos(), QPoint(0, 0));
}

TEST_F(ColourWheel, DiscRedrawnToFitWhenThePageShrinks)
{
    Resize(600);
    ASSERT_EQ(m_Label->size(), QSize(450, 450));
    EXPECT_EQ(m_Label->GetRadius(), 450 / 2 - 16);
    Resize(kPage);
    ASSERT_EQ(m_Label->size(), QSize(300, 300));
    EXPECT_EQ(m_Label->GetDisc(0).size(), QSize(300, 300));
    EXPECT_EQ(m_Label->GetRadius(), kRadius);
    EXPECT_EQ(m_Label->GetCentre(), kCentre);
    EXPECT_EQ(Shown(m_Label).pixel(150, 16), qRgb(255, 0, 0));
    EXPECT_EQ(Shown(m_Label).pixel(150, 10), Shown(m_Label).pixel(2, 2)) << "the margin is empty again";
}

TEST_F(ColourWheel, LabelsTooSmallForADiscDrawNothingAndPickNothing)
{
    QSignalSpy picks(m_Page, &CSePa_ColorWheel::SigColorSelect);
    // Sides 30 (radius -1), 32 and 33 (radius 0, no division by it) and 0 (no area).
    const struct {
        int page;
        int label;
    } cases[] = {{40, 30}, {43, 32}, {44, 33}, {1, 0}};
    for (const auto &c : cases) {
        Resize(c.page);
        Reopen(2, QColor(255, 0, 0));
        ASSERT_EQ(m_Label->width(), c.label);
        EXPECT_EQ(m_Label->GetMarkPos(), QPoint(0, 0)) << c.page;
        if (c.label == 0)
            continue;
        const QImage &disc = m_Label->GetDisc(0);
        ASSERT_EQ(disc.size(), QSize(c.label, c.label));
        int drawn = 0;
        for (int y = 0; y < disc.height(); ++y)
            for (int x = 0; x < disc.width(); ++x)
                drawn += qAlpha(disc.pixel(x, y)) > 0;
        EXPECT_EQ(drawn, 0) << c.page;
        Click(QPoint(c.label / 2, c.label / 2));
    }
    EXPECT_EQ(picks.count(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace colour_wheel_test
