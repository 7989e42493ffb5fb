// The sequence player offscreen on frames made in the test: its speed range and frame
// pairs, playback in the three modes, the cross-faded frame with its caption, the film
// strip timeline that seeks, and the defaults button.

#include "views/sequence_player.h"

#include "../foundation/fake_main_window.h"

#include "foundation/GUI/sliders.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "model/exposure_series.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace sequence_player_test {

// n frames of 64 x 48, frame i flat grey (i + 1) x 0x1000, without weights or corrections.
class FakeFrames : public ISequenceFrameSource
{
public:
    explicit FakeFrames(int n)
    {
        for (int i = 0; i < n; ++i)
            images.emplace_back(size_t(kPixels) * 3, uint16_t((i + 1) * 0x1000));
    }
    int FrameCount() const override { return int(images.size()); }
    QSize FrameSize() const override { return images.empty() ? QSize() : QSize(64, 48); }
    const uint16_t *FrameImage(int n) const override { return images[size_t(n)].data(); }
    const uint16_t *FrameWeightPlane(int) const override { return weights.data(); }
    const int16_t *FrameDeGhostPlane(int) const override { return corrections.data(); }
    QString FrameFileName(int n) const override { return QStringLiteral("frame_%1.png").arg(n); }

    static constexpr int kPixels = 64 * 48;
    std::vector<std::vector<uint16_t>> images;
    std::vector<uint16_t> weights = std::vector<uint16_t>(kPixels, 0);
    std::vector<int16_t> corrections = std::vector<int16_t>(kPixels, 0);
};

TEST(SequencePlayerSettings, SpeedRangeAndFramePairs)
{
    const struct {
        int n;
        float minimum, maximum, standard;
    } ranges[] = {
        {2, 0.2f, 5.0f, 0.8f}, {3, 0.24f, 6.0f, 1.2f}, {25, 1.0f, 50.0f, 10.0f}, {1250, 1.0f, 500.0f, 500.0f}};
    for (const auto &r : ranges) {
        SSequencePlayerSettings settings;
        settings.SetImageCount(r.n);
        EXPECT_FLOAT_EQ(settings.m_fMinSpeed, r.minimum) << r.n;
        EXPECT_FLOAT_EQ(settings.m_fMaxSpeed, r.maximum) << r.n;
        EXPECT_FLOAT_EQ(settings.m_fDefaultSpeed, r.standard) << r.n;
        // A fresh speed of 0 becomes the default, which plays the sequence in 2.5 s.
        EXPECT_FLOAT_EQ(settings.m_fSpeed, r.standard) << r.n;
        EXPECT_TRUE(settings.IsDefault()) << r.n;
    }
    SSequencePlayerSettings fewer;
    fewer.SetImageCount(25);
    fewer.m_fWeight = 0.3f;
    fewer.SetImageCount(1);
    EXPECT_EQ(fewer.m_fWeight, 0.75f);
    EXPECT_EQ(fewer.m_fSpeed, 0.0f);
    EXPECT_EQ(fewer.m_fMaxSpeed, 500.0f);

    const struct {
        int n;
        float position;
        int first, second;
        float fraction;
    } pairs[] = {
        {2, 0.0f, 0, 1, 0.0f},
        {2, 1.0f, 0, 1, 1.0f}, // the end: the last pair, all second image
        {3, 0.5f, 1, 2, 0.0f}, // range 511: p = 255
        {3, 0.4f, 0, 1, 204.0f / 256.0f},
        {3, 2.0f, 1, 2, 1.0f},
    };
    for (const auto &p : pairs) {
        SSequenceFramePair pair;
        pair.m_uPositionRange = uint32_t(p.n - 1) * 255u + 1u;
        pair.Update(p.position, p.n);
        EXPECT_EQ(pair.m_iFirst, p.first) << p.n << " at " << p.position;
        EXPECT_EQ(pair.m_iSecond, p.second) << p.n << " at " << p.position;
        EXPECT_FLOAT_EQ(pair.m_fFraction, p.fraction) << p.n << " at " << p.position;
    }
}

class SequencePlayer : public ::testing::Test
{
protected:
    void SetUp() override { qm_test::StartEngineWithScreenWidth(1920); }

    // A player on n fake frames, shown, its timer stopped (the test makes the ticks), and
    // the weighting at 0, so that the frame is the cross-fade itself.
    void Open(int n)
    {
        m_Frames = std::make_unique<FakeFrames>(n);
        m_Player = std::make_unique<CSequencePlayer>(nullptr);
        m_Player->SetFrameSource(m_Frames.get());
        testing::internal::CaptureStdout();
        m_Player->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Player.get()));
        for (QTimer *timer : m_Player->findChildren<QTimer *>())
            timer->stop();
        m_Player->findChild<GUI::CSlider *>(QStringLiteral("weightSlider"))->SetRelativeValue(0.0f, false);
        m_sOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
    }
    void TearDown() override
    {
        m_Player.reset();
        m_Frames.reset();
    }

    QAbstractButton *Button(const char *name) const
    {
        return m_Player->findChild<QAbstractButton *>(QString::fromLatin1(name));
    }
    // The grey of the frame view's picture in its middle.
    int ShownGrey() const
    {
        const QImage shown = m_Player->ImageLabel()->pixmap().toImage();
        return qGreen(shown.pixel(shown.width() / 2, shown.height() / 2));
    }
    void Seek(float position)
    {
        m_Player->OnSequencePosRel(position);
        m_Player->Advance(50.0); // the frame view is due every 50 ms
    }
    QPoint StripPoint(float fraction) const
    {
        const QRectF strip = m_Player->TimelineLabel()->StripRect();
        return QPoint(int(strip.x() + fraction * strip.width()), int(strip.center().y()));
    }

    std::unique_ptr<FakeFrames> m_Frames;
    std::unique_ptr<CSequencePlayer> m_Player;
    QString m_sOutput;
};

TEST_F(SequencePlayer, ShowingSetsUpTheSequenceAndShowsTheFirstFrameAndTheStrip)
{
    Open(3);
    EXPECT_FLOAT_EQ(m_Player->Settings().m_fDefaultSpeed, 1.2f);
    EXPECT_TRUE(m_Player->IsFramePairValid());
    EXPECT_EQ(m_Player->FramePair().m_uPositionRange, 511u);
    EXPECT_EQ(ShownGrey(), 0x10);
    EXPECT_FALSE(m_Player->TimelineLabel()->pixmap().isNull());
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("CSequenceTimelineLabel::OnUpdateTimeline:")));
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("CSePlTopControls::OnWeightBlendUpdated")));
    // The picture keeps the frames' 4 : 3 inside the label's border.
    const QRectF image = m_Player->ImageLabel()->ImageRect();
    EXPECT_NEAR(image.width() / image.height(), 64.0 / 48.0, 0.02);
    EXPECT_TRUE(m_Player->ImageLabel()->contentsRect().adjusted(2, 2, -2, -2).contains(image.toRect()));
}

TEST_F(SequencePlayer, PlaybackMovesByTheTimePassedInEachMode)
{
    Open(3);
    // At the default speed 1.2 of 3 images the position moves 0.0004 per millisecond.
    const struct {
        const char *name;
        const char *mode;
        float from, direction;
        double elapsed;
        float position, directionAfter;
    } cases[] = {
        {"forward", "forwardButton", 0.0f, 1.0f, 1000.0, 0.4f, 1.0f},
        {"forward past the end restarts", "forwardButton", 0.8f, 1.0f, 1000.0, 0.0f, 1.0f},
        {"backward", "backwardButton", 0.8f, -1.0f, 1000.0, 0.4f, -1.0f},
        {"backward past the start restarts at the end", "backwardButton", 0.2f, -1.0f, 1000.0, 1.0f, -1.0f},
        {"ping-pong turns back at the end", "pingPongButton", 0.8f, 1.0f, 1000.0, 1.0f, -1.0f},
        {"ping-pong turns at the start", "pingPongButton", 0.2f, -1.0f, 1000.0, 0.0f, 1.0f},
    };
    QTest::mouseClick(Button("playButton"), Qt::LeftButton);
    ASSERT_TRUE(m_Player->IsPlaying());

    // The frame view is drawn at most every 50 ms of play; the position follows every tick.
    m_Player->Advance(50.0);
    const qint64 frame = m_Player->ImageLabel()->pixmap().cacheKey();
    m_Player->Advance(20.0);
    m_Player->Advance(20.0);
    EXPECT_EQ(m_Player->ImageLabel()->pixmap().cacheKey(), frame);
    EXPECT_NEAR(m_Player->Settings().m_fPosition, 0.036f, 1e-5f);
    m_Player->Advance(20.0);
    EXPECT_NE(m_Player->ImageLabel()->pixmap().cacheKey(), frame);

    for (const auto &c : cases) {
        QTest::mouseClick(Button(c.mode), Qt::LeftButton);
        m_Player->Settings().m_fDirection = c.direction;
        m_Player->OnSequencePosRel(c.from);
        m_Player->Advance(c.elapsed);
        EXPECT_NEAR(m_Player->Settings().m_fPosition, c.position, 1e-5f) << c.name;
        EXPECT_EQ(m_Player->Settings().m_fDirection, c.directionAfter) << c.name;
        EXPECT_TRUE(Button(c.mode)->isChecked()) << c.name;
    }

    // Ping-pong keeps the direction's sign; forward and backward set it.
    QTest::mouseClick(Button("backwardButton"), Qt::LeftButton);
    QTest::mouseClick(Button("pingPongButton"), Qt::LeftButton);
    EXPECT_EQ(m_Player->Settings().m_fDirection, -1.0f);
    QTest::mouseClick(Button("forwardButton"), Qt::LeftButton);
    EXPECT_EQ(m_Player->Settings().m_fDirection, 1.0f);

    // Paused, nothing moves.
    QTest::mouseClick(Button("playButton"), Qt::LeftButton);
    const float paused = m_Player->Settings().m_fPosition;
    m_Player->Advance(1000.0);
    EXPECT_EQ(m_Player->Settings().m_fPosition, paused);
}

TEST_F(SequencePlayer, TheFrameCrossFadesThePairAndNamesTheNearerImage)
{
    Open(3);
    // p = trunc(511 x position): 125 gives a fraction of 125 / 256 = 0.49, 128 gives 0.5.
    Seek(125.5f / 511.0f);
    EXPECT_EQ(m_Player->ImageLabel()->FileNameText(), QStringLiteral("frame_0.png"));
    // g = 125: (0x2000 x 125 + 0x1000 x 131) >> 8 = 0x17D0.
    EXPECT_EQ(ShownGrey(), 0x17);
    Seek(128.5f / 511.0f);
    EXPECT_EQ(m_Player->ImageLabel()->FileNameText(), QStringLiteral("frame_1.png"));

    // Without the cross-fade the nearer image alone; the switch marks the strip, which the
    // next tick builds again.
    testing::internal::CaptureStdout();
    QTest::mouseClick(Button("blendToggle"), Qt::LeftButton);
    const QString output = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(output.contains(QStringLiteral("CSePlTopControls::OnEnableImageBlend:0")));
    EXPECT_TRUE(m_Player->TimelineLabel()->IsStripMarked());
    Seek(125.5f / 511.0f);
    EXPECT_EQ(ShownGrey(), 0x10);
    EXPECT_FALSE(m_Player->TimelineLabel()->IsStripMarked());

    // The caption shows while the mouse is over the picture or the timeline.
    CSequenceImageLabel *frame = m_Player->ImageLabel();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(m_Player->TimelineLabel(), &enter);
    EXPECT_TRUE(frame->IsFileNameShown());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_Player->TimelineLabel(), &leave);
    EXPECT_FALSE(frame->IsFileNameShown());
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(frame->IsFileNameShown());
}

TEST_F(SequencePlayer, TheTimelineSeeksByPressAndDragAndHoldsThePlayback)
{
    Open(3);
    CSequenceTimelineLabel *timeline = m_Player->TimelineLabel();
    const QRectF strip = timeline->StripRect();
    ASSERT_FALSE(strip.isEmpty());

    QTest::mousePress(timeline, Qt::LeftButton, Qt::NoModifier, StripPoint(0.5f));
    EXPECT_TRUE(timeline->IsDragging());
    EXPECT_NEAR(m_Player->Settings().m_fPosition, 0.5f, 1.0f / float(strip.width()));
    // Dragging beyond either end gives 0 and 1.
    QTest::mouseMove(timeline, QPoint(int(strip.right()) + 40, int(strip.center().y())));
    EXPECT_EQ(m_Player->Settings().m_fPosition, 1.0f);
    QTest::mouseMove(timeline, QPoint(-40, int(strip.center().y())));
    EXPECT_EQ(m_Player->Settings().m_fPosition, 0.0f);
    // Playback waits while the strip is held, and the picture follows the drag.
    m_Player->OnPlay();
    m_Player->Advance(1000.0);
    EXPECT_EQ(m_Player->Settings().m_fPosition, 0.0f);
    EXPECT_EQ(timeline->GetPlayheadX(), float(strip.x()));
    QTest::mouseRelease(timeline, Qt::LeftButton, Qt::NoModifier, QPoint(0, int(strip.center().y())));
    EXPECT_FALSE(timeline->IsDragging());
    m_Player->Advance(1000.0);
    EXPECT_NEAR(m_Player->Settings().m_fPosition, 0.4f, 1e-5f);

    // A press on the border, outside the strip, neither seeks nor starts a drag.
    m_Player->OnPlay();
    QTest::mousePress(timeline, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_FALSE(timeline->IsDragging());
    EXPECT_NEAR(m_Player->Settings().m_fPosition, 0.4f, 1e-5f);
    QTest::mouseRelease(timeline, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
}

TEST_F(SequencePlayer, TheDefaultsButtonFollowsTheSettings)
{
    Open(25); // speeds 1 .. 50, default 10
    QAbstractButton *defaults = Button("defaultsButton");
    EXPECT_TRUE(defaults->isEnabled()); // the weighting is at 0
    QTest::mouseClick(defaults, Qt::LeftButton);
    EXPECT_FALSE(defaults->isEnabled());
    EXPECT_EQ(m_Player->Settings().m_fWeight, 0.75f);
    EXPECT_TRUE(Button("pingPongButton")->isChecked());

    // More than 1 % of the speed range off the default enables it again.
    HDRSlider *speed = m_Player->findChild<HDRSlider *>(QStringLiteral("speedSlider"));
    const int atDefault = speed->GetValue();
    speed->SetValueQuiet(atDefault + 2);
    emit speed->valueUpdated();
    EXPECT_TRUE(defaults->isEnabled());
    EXPECT_FLOAT_EQ(m_Player->Settings().m_fSpeed, 1.0f + 49.0f * float(atDefault + 2) / 100.0f);
}

TEST_F(SequencePlayer, ASingleImageLeavesThePicturesEmpty)
{
    Open(1);
    EXPECT_FALSE(m_Player->IsFramePairValid());
    EXPECT_TRUE(m_Player->ImageLabel()->pixmap().isNull());
    EXPECT_TRUE(m_Player->TimelineLabel()->pixmap().isNull());
    QTest::mouseClick(Button("playButton"), Qt::LeftButton);
    m_Player->Advance(1000.0);
    EXPECT_EQ(m_Player->Settings().m_fPosition, 0.0f);

    // A label no wider than twice its border shows nothing either.
    m_Player->hide();
    m_Frames = std::make_unique<FakeFrames>(3);
    m_Player->SetFrameSource(m_Frames.get());
    m_Player->ImageLabel()->setFixedSize(6, 6);
    m_Player->show();
    EXPECT_TRUE(m_Player->ImageLabel()->pixmap().isNull());
    EXPECT_TRUE(m_Player->ImageLabel()->ImageRect().isEmpty());

    // A new project sets everything back.
    m_Player->ResetState();
    EXPECT_FALSE(m_Player->IsPlaying());
    EXPECT_EQ(m_Player->Settings().m_fSpeed, 0.0f);
    EXPECT_EQ(m_Player->FramePair().m_uPositionRange, 0u);
}

// Three exposures of 64 x 48 (32 x 24 in preview size), exposure i flat grey (i + 1) x
// 0x1000 at preview size and twice that at full size, without weights.
CExposureSeries *ThreeExposures()
{
    auto *series = new CExposureSeries;
    series->m_iWidth = 64;
    series->m_iHeight = 48;
    series->m_iWidthPrev = 32;
    series->m_iHeightPrev = 24;
    for (int i = 0; i < 3; ++i) {
        auto *e = new CExposure;
        e->m_iWidth = 64;
        e->m_iHeight = 48;
        e->m_iWidthPrev = 32;
        e->m_iHeightPrev = 24;
        EXPECT_TRUE(e->Allocate());
        std::fill_n(e->m_pImage, 64 * 48 * 3, uint16_t((i + 1) * 0x2000));
        std::fill_n(e->m_pImagePrev, 32 * 24 * 3, uint16_t((i + 1) * 0x1000));
        std::fill_n(e->m_pWeight, 64 * 48, uint16_t(0));
        std::fill_n(e->m_pWeightPrev, 32 * 24, uint16_t(0));
        e->m_strFileName = QStringLiteral("exposure_%1.tif").arg(i);
        series->m_Exposures.append(e);
    }
    return series;
}

TEST_F(SequencePlayer, WithoutASourceItPlaysTheCurrentSeriesInThePresentSize)
{
    const bool previewMode = CProgramState::Instance()->m_bPreviewMode;
    CProgramState::Instance()->m_bPreviewMode = true;
    std::unique_ptr<CExposureSeries> series(ThreeExposures());
    CSequencePlayer player(nullptr);
    const ISequenceFrameSource &frames = player.FrameSource();
    EXPECT_EQ(frames.FrameCount(), 3);
    EXPECT_EQ(frames.FrameSize(), QSize(32, 24));
    EXPECT_EQ(frames.FrameImage(1)[0], 0x2000);
    EXPECT_EQ(frames.FrameFileName(2), QStringLiteral("exposure_2.tif"));
    EXPECT_EQ(frames.FrameImage(3), nullptr);
    CProgramState::Instance()->m_bPreviewMode = false;
    EXPECT_EQ(frames.FrameSize(), QSize(64, 48));
    EXPECT_EQ(frames.FrameImage(1)[0], 0x4000);

    // Shown, it plays the full-size exposures.
    testing::internal::CaptureStdout();
    player.show();
    player.findChild<GUI::CSlider *>(QStringLiteral("weightSlider"))->SetRelativeValue(0.0f, false);
    testing::internal::GetCapturedStdout();
    const QImage shown = player.ImageLabel()->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(qGreen(shown.pixel(shown.width() / 2, shown.height() / 2)), 0x20);
    player.hide();

    // Without a document there is nothing to play.
    series.reset();
    EXPECT_EQ(frames.FrameCount(), 0);
    EXPECT_TRUE(frames.FrameSize().isEmpty());
    CProgramState::Instance()->m_bPreviewMode = previewMode;
}

} // namespace sequence_player_test
