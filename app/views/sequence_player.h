#pragma once
// The sequence player: the images of the current series played one after another as a
// moving sequence, forward, backward or back and forth (ping-pong), at an adjustable
// speed, optionally cross-faded between neighbours and brightened by their weight maps.
// Above the picture a bar switches the cross-fade and sets the weight; below it the mode
// buttons, play/pause and the speed; under that a film-strip timeline on which the user
// seeks; at the bottom the defaults and close buttons.
//
// Playback is time-based: a timer ticks every 10 ms and moves the position by the time
// that really passed, and the expensive frame picture is drawn at most every 50 ms.

#include "views/sequence_labels.h"
#include "views/sequence_source.h"

#include "foundation/GUI/dialog.h"
#include "foundation/GUI/section_frames.h"

#include <cstdint>
#include <memory>

class HDRSlider;
class QButtonGroup;
class QPushButton;
class QTimer;
namespace GUI
{
class CPushButton;
class CSlider;
} // namespace GUI

struct SSequencePlayerSettings {
    int32_t m_iMode = 0; // 0 ping-pong, 1 forward, 2 backward
    bool m_bBlend = true;
    float m_fSpeed = 0.0f; // the position advances by speed / n per second
    float m_fDirection = 1.0f;
    float m_fPosition = 0.0f; // 0..1 over the whole sequence
    float m_fWeight = 0.75f;  // how much the weight maps brighten the frames
    float m_fMinSpeed = 0.2f;
    float m_fMaxSpeed = 500.0f;
    float m_fDefaultSpeed = 0.0f;

    bool IsDefault() const;
    // The speed's place in the slider's range, 0..1; 0 for an empty range.
    float GetSpeedRel(float speed) const;
    // The speed range of n images: the default plays the whole sequence in about 2.5 s.
    // Below two images everything is as at construction.
    void SetImageCount(int n);
};

// The two neighbouring images on screen and the share of the second.
struct SSequenceFramePair {
    int32_t m_iFirst = 0;
    int32_t m_iSecond = 0;
    float m_fFraction = 0.0f;
    float m_fStepScale = 0.0f;     // 0.001 / n: position per millisecond at speed 1
    uint32_t m_uPositionRange = 0; // (n - 1) x 255 + 1

    bool IsValid(int n) const { return m_iFirst < m_iSecond && m_iFirst < n && m_iSecond < n; }
    // The pair at a position of a sequence of n images; nothing below two images or
    // before the range is set.
    void Update(float position, int n);
};

class CSequencePlayer;

class CSePlTopControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    explicit CSePlTopControls(CSequencePlayer *player);

    GUI::CPushButton *BlendToggle() const { return m_pBlendToggle; }
    GUI::CSlider *WeightSlider() const { return m_pWeightSlider; }

signals:
    void SigUpdate(bool bUpdateControls);
    void SigUpdateTimeline();

public slots:
    void OnEnableImageBlend(bool bState);
    void OnWeightBlendUpdated();

private:
    CSequencePlayer *m_pPlayer;
    GUI::CPushButton *m_pBlendToggle = nullptr;
    GUI::CSlider *m_pWeightSlider = nullptr;
};

class CSePlBottomControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    explicit CSePlBottomControls(CSequencePlayer *player);

    GUI::CPushButton *DefaultsButton() const { return m_pDefaultsButton; }

private:
    CSequencePlayer *m_pPlayer;
    GUI::CPushButton *m_pDefaultsButton = nullptr;
    QPushButton *m_pCloseButton = nullptr;
};

class CSequencePlayer : public GUI::CDialog
{
    Q_OBJECT
public:
    explicit CSequencePlayer(QWidget *parent);
    ~CSequencePlayer() override;

    // The frames to play; null plays the current series' exposures. Not owned.
    void SetFrameSource(ISequenceFrameSource *source) { m_pExternalSource = source; }
    const ISequenceFrameSource &FrameSource() const;

    // Everything as at construction; a new project calls it.
    void ResetState();
    // One playback step of elapsedMs milliseconds, as the timer makes it.
    void Advance(double elapsedMs);

    SSequencePlayerSettings &Settings() { return m_Settings; }
    const SSequencePlayerSettings &Settings() const { return m_Settings; }
    const SSequenceFramePair &FramePair() const { return m_FramePair; }
    bool IsPlaying() const { return m_bPlaying; }
    bool IsFramePairValid() const { return m_FramePair.IsValid(FrameSource().FrameCount()); }
    CSequenceImageLabel *ImageLabel() const { return m_pImageLabel; }
    CSequenceTimelineLabel *TimelineLabel() const { return m_pTimelineLabel; }

public slots:
    void OnUpdate(bool bUpdateControls);
    void OnTimer();
    void OnDefault();
    void OnFinish();
    void OnPlay();
    void OnModeChanged(int iButtonIdx);
    void OnSpeedUpdated();
    void OnSequencePosRel(float fPosRel);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void CreateTimer();
    void CreateImageLabel();
    void CreatePlaybackControls();
    void CreateTimelineLabel();
    void InitSequence();
    void Refresh();
    void UpdateControls();

    int m_iDialogWidth = 0;
    int m_iDialogHeight = 0;
    bool m_bPlaying = false;
    double m_dTickStamp = 0.0;
    float m_fFrameAccumulator = 0.0f; // ms since the frame picture was last drawn
    SSequencePlayerSettings m_Settings;
    SSequenceFramePair m_FramePair;
    QTimer *m_pTimer = nullptr;
    CSequenceImageLabel *m_pImageLabel = nullptr;
    CSequenceTimelineLabel *m_pTimelineLabel = nullptr;
    QButtonGroup *m_pModeGroup = nullptr;
    GUI::CPushButton *m_pPlayButton = nullptr;
    GUI::CPushButton *m_pPingPongButton = nullptr;
    GUI::CPushButton *m_pForwardButton = nullptr;
    GUI::CPushButton *m_pBackwardButton = nullptr;
    HDRSlider *m_pSpeedSlider = nullptr;
    CSePlTopControls *m_pTopControls = nullptr;
    CSePlBottomControls *m_pBottomControls = nullptr;
    CExposureSeriesFrameSource m_SeriesSource;
    ISequenceFrameSource *m_pExternalSource = nullptr;
};
