// The sequence player's settings, frame pair, construction, show and hide, playback tick
// and slots. Its two bars are in sequence_player_controls.cpp, its pictures in
// sequence_labels.cpp.

#include "views/sequence_player.h"

#include "core/engine_timer.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/desktop_queries.h"
#include "foundation/hdr_slider.h"
#include "foundation/GUI/tool_tips.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

constexpr int kTickMs = 10;
constexpr float kFrameViewMs = 50.0f;

} // namespace

// ---- Settings and frame pair

bool SSequencePlayerSettings::IsDefault() const
{
    // Mode, cross-fade, speed and weight decide this; direction and position do not. The speed may
    // differ by 1% of the range, since a value that went through the slider seldom comes back
    // exact: with 10 images the range is 0.8 to 20, so speeds within about 0.19 of the default 4
    // still count.
    return m_iMode == 0 && m_bBlend && std::fabs(m_fSpeed - m_fDefaultSpeed) <= 0.01f * (m_fMaxSpeed - m_fMinSpeed) &&
           std::fabs(m_fWeight - 0.75f) <= 0.01f;
}

float SSequencePlayerSettings::GetSpeedRel(float speed) const
{
    const float range = m_fMaxSpeed - m_fMinSpeed;
    // Written as a negated comparison so that a NaN range also ends here instead of reaching the
    // division.
    if (!(range > 0.0f))
        return 0.0f;
    // With 10 images, speed 4 gives (4 - 0.8) / 19.2, about 0.17. OnSpeedUpdated does the reverse.
    return (std::clamp(speed, m_fMinSpeed, m_fMaxSpeed) - m_fMinSpeed) / range;
}

void SSequencePlayerSettings::SetImageCount(int n)
{
    // The reset also drops mode, weight and position, so nothing from a longer sequence is carried
    // over.
    if (n < 2) {
        *this = SSequencePlayerSettings();
        return;
    }
    // The position moves by speed / n per second, so a speed of n / 2.5 covers 0.4 per second. Ten
    // images give a base of 4, a minimum of 0.8 and a maximum of 20; a hundred give 40, 1
    // (limited) and 200.
    const float base = float(n) / 2.5f;
    m_fMinSpeed = std::clamp(base * 0.2f, 0.2f, 1.0f);
    m_fMaxSpeed = std::clamp(base * 5.0f, 5.0f, 500.0f);
    m_fDefaultSpeed = std::clamp(base, m_fMinSpeed, m_fMaxSpeed);
    // No minimum is below 0.2, so a smaller speed means none has been chosen yet, as after
    // construction. A speed chosen earlier is kept and only limited to the new range.
    if (m_fSpeed < 0.2f)
        m_fSpeed = m_fDefaultSpeed;
    m_fSpeed = std::clamp(m_fSpeed, m_fMinSpeed, m_fMaxSpeed);
}

void SSequenceFramePair::Update(float position, int n)
{
    if (n < 2 || m_uPositionRange == 0)
        return;
    // Each gap between neighbours has 255 steps. With n = 3 the range is 511: position 0.25 gives
    // p = 127, which is pair 0 and 1 with fraction 127 / 256; position 0.5 gives p = 255, pair 1
    // and 2 with fraction 0. The outer minimum catches float rounding above the range.
    const uint32_t p = std::min(m_uPositionRange, uint32_t(float(m_uPositionRange) * std::clamp(position, 0.0f, 1.0f)));
    const int step = int(p / 255);
    m_iFirst = std::min(n - 1, step);
    m_iSecond = std::min(n - 1, step + 1);
    // Both indices are limited to n - 1, so they become equal once p reaches the last image, for n
    // = 3 from p = 510. An equal pair would fail IsValid, hence the other branch.
    if (m_iFirst < m_iSecond) {
        m_fFraction = float(p % 255) / 256.0f;
    } else {
        // The end of the sequence: the last pair, fully on its second image.
        m_iFirst = n - 2;
        m_iSecond = n - 1;
        m_fFraction = 1.0f;
    }
}

// ---- Player

CSequencePlayer::CSequencePlayer(QWidget *parent) : GUI::CDialog(parent)
{
    const QRect screen = Helper::GetScreenGeometry();
    m_iDialogWidth = std::max(1, int(float(screen.width()) * 0.8f));
    // At least 16, so that the timeline's height, a sixteenth of this, does not become 0.
    m_iDialogHeight = std::max(16, int(float(screen.height()) * 0.8f));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(m_iDialogWidth, m_iDialogHeight);
    setWindowTitle(tr("Sequence Player"));

    const int unit = GUI::ScaledSize(34, 1.0f);
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    // The order of the calls below is the order from top to bottom in the layout. It also serves
    // the connections: CreateTimelineLabel connects to the image label, which must exist by then.
    CreateTimer();
    m_pTopControls = new CSePlTopControls(this);
    layout->addWidget(m_pTopControls);
    connect(m_pTopControls, &CSePlTopControls::SigUpdate, this, &CSequencePlayer::OnUpdate);
    layout->addSpacing(unit / 2);
    CreateImageLabel();
    layout->addWidget(m_pImageLabel, 1);
    CreatePlaybackControls();
    CreateTimelineLabel();
    // This connection has to wait until the timeline label exists, unlike the one to OnUpdate
    // above.
    connect(m_pTopControls, &CSePlTopControls::SigUpdateTimeline, m_pTimelineLabel,
            &CSequenceTimelineLabel::OnUpdateTimeline);
    layout->addSpacing(unit / 2);
    m_pBottomControls = new CSePlBottomControls(this);
    layout->addWidget(m_pBottomControls);

    ResetState();
}

CSequencePlayer::~CSequencePlayer() = default;

const ISequenceFrameSource &CSequencePlayer::FrameSource() const
{
    // Asked again on each call, so a new source counts from the next refresh. Speed range and
    // position range still belong to the old frame count until InitSequence runs at the next show.
    if (m_pExternalSource)
        return *m_pExternalSource;
    return m_SeriesSource;
}

void CSequencePlayer::CreateTimer()
{
    // Created idle: showEvent starts it and hideEvent stops it.
    m_pTimer = new QTimer(this);
    m_pTimer->setSingleShot(false);
    connect(m_pTimer, &QTimer::timeout, this, &CSequencePlayer::OnTimer);
}

void CSequencePlayer::CreateImageLabel()
{
    m_pImageLabel = new CSequenceImageLabel(this, this);
    m_pImageLabel->setObjectName(QStringLiteral("sequenceImageLabel"));
    m_pImageLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CSequencePlayer::CreatePlaybackControls()
{
    const int unit = GUI::ScaledSize(34, 1.0f);
    auto *row = new QHBoxLayout();
    // The cast relies on the constructor having installed a QVBoxLayout before this call.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    row->addStretch(1);

    m_pModeGroup = new QButtonGroup(this);
    m_pModeGroup->setExclusive(true);
    // The row number in this table is both the button's id in the group and the value of m_iMode,
    // so the rows must stay in the order ping-pong, forward, backward.
    const struct {
        GUI::CPushButton *CSequencePlayer::*member;
        const char *name;
        const char *icon;
        const char *tip;
    } modes[] = {
        {&CSequencePlayer::m_pPingPongButton, "pingPongButton", "SequenceFlipFlop",
         QT_TR_NOOP("tooltip Sequence Player Window Mode PingPong")},
        {&CSequencePlayer::m_pForwardButton, "forwardButton", "SequenceForward",
         QT_TR_NOOP("tooltip Sequence Player Window Mode Forward")},
        {&CSequencePlayer::m_pBackwardButton, "backwardButton", "SequenceBackward",
         QT_TR_NOOP("tooltip Sequence Player Window Mode Backward")},
    };
    for (int id = 0; id < int(std::size(modes)); ++id) {
        auto *button = new GUI::CPushButton(this, false);
        button->setObjectName(QString::fromLatin1(modes[id].name));
        button->setCheckable(true);
        button->setChecked(false);
        button->setIcon(QIcon::fromTheme(QString::fromLatin1(modes[id].icon)));
        button->setFixedSize(unit, unit);
        // QT_TR_NOOP in the table only marks the text for translation; the lookup happens here.
        button->setToolTip(GUI::ToolTipHtml(tr(modes[id].tip)));
        m_pModeGroup->addButton(button, id);
        row->addWidget(button);
        this->*modes[id].member = button;
    }
    // idPressed comes from a press, not from setChecked, so UpdateControls can check a button
    // without calling OnModeChanged again.
    connect(m_pModeGroup, &QButtonGroup::idPressed, this, &CSequencePlayer::OnModeChanged);
    row->addSpacing(unit);

    m_pPlayButton = new GUI::CPushButton(this, false);
    m_pPlayButton->setObjectName(QStringLiteral("playButton"));
    m_pPlayButton->setIcon(QIcon::fromTheme(QStringLiteral("SequencePlay")));
    m_pPlayButton->setFixedSize(2 * unit, unit);
    m_pPlayButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Sequence Player Window Play Pause")));
    connect(m_pPlayButton, &QPushButton::clicked, this, &CSequencePlayer::OnPlay);
    row->addWidget(m_pPlayButton);
    row->addSpacing(unit);

    m_pSpeedSlider = new HDRSlider(this, tr("Geschwindigkeit"), QStringLiteral("-"), QStringLiteral("+"), QString(), 0,
                                   100, 5, 1, true, QStringLiteral("stop:0 #3f3f3f, stop:1 #dfdfdf"), false, 1);
    m_pSpeedSlider->setObjectName(QStringLiteral("speedSlider"));
    m_pSpeedSlider->setFixedWidth(8 * unit);
    m_pSpeedSlider->SetSpinBoxVisible(false);
    m_pSpeedSlider->setToolTip(GUI::ToolTipHtml(tr("tooltip Sequence Player Window Speed")));
    connect(m_pSpeedSlider, &HDRSlider::valueUpdated, this, &CSequencePlayer::OnSpeedUpdated);
    row->addWidget(m_pSpeedSlider);
    row->addStretch(1);
}

void CSequencePlayer::CreateTimelineLabel()
{
    m_pTimelineLabel = new CSequenceTimelineLabel(this, this);
    m_pTimelineLabel->setObjectName(QStringLiteral("sequenceTimelineLabel"));
    m_pTimelineLabel->setFixedHeight(m_iDialogHeight / 16);
    m_pTimelineLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout()->addWidget(m_pTimelineLabel);
    connect(m_pTimelineLabel, &CSequenceTimelineLabel::SigShowFileName, m_pImageLabel,
            &CSequenceImageLabel::OnShowFileName);
    connect(m_pTimelineLabel, &CSequenceTimelineLabel::SigSequencePosRel, this, &CSequencePlayer::OnSequencePosRel);
}

void CSequencePlayer::ResetState()
{
    // Widgets and timer are left alone; the next show brings the controls in line with these
    // values. The frame source is kept too.
    m_Settings = SSequencePlayerSettings();
    m_bPlaying = false;
    m_fFrameAccumulator = 0.0f;
    m_FramePair = SSequenceFramePair();
}

void CSequencePlayer::InitSequence()
{
    const int n = FrameSource().FrameCount();
    if (n < 2)
        return;
    // Has to come first: the slider's default mark below needs the new speed range.
    m_Settings.SetImageCount(n);
    m_pSpeedSlider->SetDefaultValueAt(m_Settings.GetSpeedRel(m_Settings.m_fDefaultSpeed));
    m_FramePair.m_iFirst = 0;
    m_FramePair.m_iSecond = 0;
    m_FramePair.m_fFraction = 0.0f;
    // Until this is set, Update returns without computing a pair, so it must precede Refresh.
    m_FramePair.m_uPositionRange = uint32_t(n - 1) * 255u + 1u;
    // With 10 images at speed 4 a millisecond moves the position by 0.0001 x 4 = 0.0004, and the
    // whole way takes 2500 ms.
    m_FramePair.m_fStepScale = (1.0f / float(n)) * 0.001f;
    Refresh();
    UpdateControls();
    m_pTimelineLabel->OnUpdateTimeline();
}

void CSequencePlayer::Refresh()
{
    // The pair is computed before either label is told to redraw, so both start from the same
    // position.
    m_FramePair.Update(m_Settings.m_fPosition, FrameSource().FrameCount());
    m_pImageLabel->UpdateImage();
    m_pTimelineLabel->UpdateTimeline();
}

void CSequencePlayer::UpdateControls()
{
    if (QAbstractButton *button = m_pModeGroup->button(m_Settings.m_iMode))
        button->setChecked(true);
    m_pSpeedSlider->SetValueAt(m_Settings.GetSpeedRel(m_Settings.m_fSpeed));
    // Not silent: a changed blend switch refreshes the picture and marks the film strip.
    m_pTopControls->BlendToggle()->setChecked(m_Settings.m_bBlend);
    m_pTopControls->WeightSlider()->SetRelativeValue(m_Settings.m_fWeight, true);
    m_pBottomControls->DefaultsButton()->setEnabled(!m_Settings.IsDefault());
}

void CSequencePlayer::showEvent(QShowEvent *event)
{
    m_bPlaying = false;
    m_fFrameAccumulator = 0.0f;
    // Clears the pair of the last sequence. InitSequence returns early below two images, and the
    // old pair would otherwise stay. Mode, weight and position survive closing and reopening as
    // long as there are two images or more.
    m_FramePair = SSequenceFramePair();
    InitSequence();
    Refresh();
    UpdateControls();
    // Taken after the preparation above, so the first tick does not count that time as playback.
    m_dTickStamp = MP_GetTimeStamp();
    m_pTimer->start(kTickMs);
    setFocus();
    GUI::CDialog::showEvent(event);
}

void CSequencePlayer::hideEvent(QHideEvent *event)
{
    m_pTimer->stop();
    GUI::CDialog::hideEvent(event);
}

void CSequencePlayer::OnTimer()
{
    if (!isVisible())
        return;
    const double elapsed = MP_GetElapsedMs(m_dTickStamp);
    // Taken before Advance, so the time spent drawing is part of the next tick's elapsed time and
    // playback keeps its speed.
    m_dTickStamp = MP_GetTimeStamp();
    Advance(elapsed);
}

void CSequencePlayer::Advance(double elapsedMs)
{
    // Held still while the user drags on the timeline: the picture follows the drag.
    if (m_bPlaying && !m_pTimelineLabel->IsDragging()) {
        SSequencePlayerSettings &s = m_Settings;
        // With 10 images at speed 4, a 10 ms tick moves the position by 0.0001 x 4 x 10 = 0.004 in
        // the current direction.
        const float p = m_FramePair.m_fStepScale * s.m_fSpeed * float(elapsedMs) * s.m_fDirection + s.m_fPosition;
        if (p > 1.0f) {
            // Ping-pong turns round at the end; the other modes jump to the opposite end and keep
            // their direction. The overshoot is dropped in both cases.
            if (s.m_iMode == 0) {
                s.m_fDirection = -1.0f;
                s.m_fPosition = 1.0f;
            } else {
                s.m_fPosition = 0.0f;
            }
        } else if (p < 0.0f) {
            if (s.m_iMode == 0) {
                s.m_fDirection = 1.0f;
                s.m_fPosition = 0.0f;
            } else {
                s.m_fPosition = 1.0f;
            }
        } else {
            s.m_fPosition = p;
        }
    }
    // Runs on while paused as well, so the picture keeps being redrawn.
    m_fFrameAccumulator += float(elapsedMs);
    bool frameDue = false;
    if (m_fFrameAccumulator >= kFrameViewMs) {
        // The remainder is carried over to keep the average rate: with 12 ms ticks the fifth
        // reaches 60 and leaves 10, and the next picture is due four ticks later at 58.
        m_fFrameAccumulator = std::max(0.0f, m_fFrameAccumulator - kFrameViewMs);
        frameDue = true;
    }
    // Done on each tick, playing or not, because a drag on the timeline changes the position
    // without computing the pair.
    m_FramePair.Update(m_Settings.m_fPosition, FrameSource().FrameCount());
    if (frameDue)
        m_pImageLabel->UpdateImage();
    m_pTimelineLabel->UpdateTimeline();
}

void CSequencePlayer::OnUpdate(bool bUpdateControls)
{
    std::printf("CSequencePlayer::OnUpdate: %d\n", bUpdateControls ? 1 : 0);
    std::fflush(stdout);
    Refresh();
    if (bUpdateControls)
        UpdateControls();
}

void CSequencePlayer::OnDefault()
{
    m_Settings.m_bBlend = true;
    m_Settings.m_fWeight = 0.75f;
    m_Settings.m_fSpeed = m_Settings.m_fDefaultSpeed;
    m_Settings.m_iMode = 0;
    // Playback goes on from the same position in the direction it had, now as exactly 1 or -1.
    m_Settings.m_fDirection = m_Settings.m_fDirection >= 0.0f ? 1.0f : -1.0f;
    Refresh();
    UpdateControls();
}

void CSequencePlayer::OnFinish()
{
    accept();
}

void CSequencePlayer::OnPlay()
{
    m_bPlaying = !m_bPlaying;
    // A fresh stamp on starting, so time from before the click does not move the position.
    if (m_bPlaying)
        m_dTickStamp = MP_GetTimeStamp();
    Refresh();
    UpdateControls();
}

void CSequencePlayer::OnModeChanged(int iButtonIdx)
{
    // Other ids change nothing, but the refresh below still runs. Forward and backward fix the
    // direction; ping-pong keeps the current one.
    if (iButtonIdx >= 0 && iButtonIdx <= 2) {
        m_Settings.m_iMode = iButtonIdx;
        if (iButtonIdx == 1)
            m_Settings.m_fDirection = 1.0f;
        else if (iButtonIdx == 2)
            m_Settings.m_fDirection = -1.0f;
        else
            m_Settings.m_fDirection = m_Settings.m_fDirection >= 0.0f ? 1.0f : -1.0f;
    }
    Refresh();
    UpdateControls();
}

void CSequencePlayer::OnSpeedUpdated()
{
    // Maps the slider's 0..1 back to a speed: with 10 images the middle gives 0.8 + 19.2 x 0.5 =
    // 10.4.
    const float r = std::clamp(m_pSpeedSlider->GetRelativeValueClamped(), 0.0f, 1.0f);
    m_Settings.m_fSpeed = std::clamp(m_Settings.m_fMinSpeed + (m_Settings.m_fMaxSpeed - m_Settings.m_fMinSpeed) * r,
                                     m_Settings.m_fMinSpeed, m_Settings.m_fMaxSpeed);
    Refresh();
    UpdateControls();
}

void CSequencePlayer::OnSequencePosRel(float fPosRel)
{
    // Without a valid pair, as below two frames, the seek is ignored. Otherwise just the position
    // is stored; the next timer tick computes the pair and redraws.
    if (IsFramePairValid())
        m_Settings.m_fPosition = std::clamp(fPosRel, 0.0f, 1.0f);
}
