#pragma once
// The benchmark window: for 25 seconds it animates five engine operators, five seconds
// each, on a 768 x 768 grey window cut out of the built-in test picture, times every
// frame, shows the frames in the speedometer label and writes an HTML report with the
// megapixels per second of each operator, a total score and a star rating. The first frame
// after the 25 seconds runs two operators together and brings the result; the report then
// keeps its numbers, and the animation goes on with those two operators until the user
// leaves, on the full picture and as fast as they run, as the measured frames did; nothing
// is computed while the window is hidden or minimised. Every measured frame does the same
// work on the same picture size, so the figures of two runs on one machine compare.

#include "foundation/dialog_bases.h"

#include <QImage>
#include <QString>

#include <array>

class benchmarkQLabel;
class QPushButton;
class QTextBrowser;
class QTimer;
struct MP_Params;
namespace GUI
{
class CComboBox;
}

class HDRBenchmarkWindow : public HDRInfoDialog
{
    Q_OBJECT
public:
    static constexpr int kSide = 768;        // the animated window, pixels on a side
    static constexpr int kPhaseCount = 5;    // measured operators
    static constexpr double kPhaseMs = 5000; // length of one measured phase
    static constexpr double kResultMs = 25000;
    static constexpr double kReportFrozenMs = 25250;

    explicit HDRBenchmarkWindow(QWidget *parent);
    ~HDRBenchmarkWindow() override;

    // The phase a frame that starts t ms into the run belongs to: 1..5 inside a measured
    // phase, 6 after the 25 seconds, 0 exactly on a boundary (no operator runs).
    static int PhaseAt(double t);
    // Megapixels per second of a phase with `frames` frames taking `totalMs` together; 0
    // without frames.
    static float MegapixelsPerSecond(float totalMs, float frames);
    static float Score(const std::array<float, kPhaseCount> &megapixels);
    // The five star images and the rating text (" (4/5)") of a score.
    static QString StarRow(float score);
    // The usage event of the score's bucket ("0592_Benchmark_to12500pts").
    static QString ScoreEvent(float score);

    // One frame that starts t ms into the run: copies the window out of the test picture,
    // runs the phase's operators on it, shows it and counts its time. calcView() passes the
    // time since the start of the run.
    void RunFrame(double t);
    // Steps after a frame that started at t and took frameMs: the phase statistics, the
    // report while it is open, the speedometer (until the result is in).
    void CountFrame(double t, double frameMs);
    void UpdateReport();

    const QString &Report() const { return m_strReport; }
    bool IsFinished() const { return m_bFinished; }
    float Offset() const { return m_fOffset; }
    benchmarkQLabel *Speedometer() const { return m_pSpeedometer; }
    // The work image, 768 x 768 RGB48 (null when it could not be had).
    const unsigned short *WorkImage() const { return m_pRGB48; }
    // The time into the run at which the last frame started, in ms.
    double LastFrameMs() const { return m_dElapsedMs; }
    // Moves the running run's clock on by ms, as if that much more time had passed: a
    // demonstration reaches the result without the full 25 seconds. The next showing
    // starts from zero again.
    void SkipAhead(double ms) { m_dSkippedMs += ms; }

public slots:
    void textSizeComboBoxChanged(int index);
    void exitClicked();
    void done(int r) override;
    void SetGeometryToParams(MP_Params *params, qint32 par, float p1, float p2, float p3, float p4, float p5, float p6,
                             float p7, float p8);
    void calcView();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct SPhaseStat {
        float fFrames = 0.0f;
        float fTotalMs = 0.0f;
    };

    // The window into the test picture, grey, into the work image.
    void CopyWindowFromTestPicture();
    // Runs the operators of the phase on the work image.
    void RunPhaseOperators(int phase, double t, MP_Params &params);
    void SendUsageEvent(const QString &key) const;

    benchmarkQLabel *m_pSpeedometer = nullptr;
    GUI::CComboBox *m_pTextSize = nullptr;
    QTextBrowser *m_pReport = nullptr;
    QPushButton *m_pExit = nullptr;
    unsigned short *m_pRGB48 = nullptr;
    unsigned char *m_pARGB32 = nullptr;
    double m_dStartStamp = 0.0;
    double m_dElapsedMs = 0.0;
    double m_dSkippedMs = 0.0;
    QTimer *m_pTimer = nullptr;
    float m_fTimerInterval = 1.0f;
    float m_fOffset = 0.0f;
    float m_fTargetOffset = 0.0f;
    QImage m_imgBenchmark;
    QString m_strReport;
    bool m_bFinished = false;
    std::array<SPhaseStat, kPhaseCount> m_aPhaseStats{};
};
