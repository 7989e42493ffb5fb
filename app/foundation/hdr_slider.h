#pragma once
// The value control of the HDR windows and docks: two end captions above a horizontal
// slider, a name label with a number field and a unit between them, and a colour
// gradient in the groove. A value still being dragged is kept apart from a finished
// change, so callers can recalculate a preview in real time or only at the end. A double
// press on the handle returns to the slider's default; radius sliders follow the
// engine's kernel-size multiplier.
//
// Internal units are the displayed numbers times the divisor; the number field shows and
// accepts displayed units.

#include <QAbstractSlider>
#include <QSlider>
#include <QString>

#include <functional>

class QLabel;
class QSpacerItem;

namespace GUI
{
class CSpinBox;
}

// The inner slider: arrow keys step at most once per key-repeat interval, a click on the
// groove jumps to the clicked place, and the wheel only turns a focused slider.
class _QSlider : public QSlider
{
    Q_OBJECT
public:
    explicit _QSlider(QWidget *parent = nullptr);
    ~_QSlider() override;

    // Key presses sooner than this after the last accepted one are dropped.
    void SetKeyRepeatInterval(double ms) { m_dKeyRepeatMs = ms; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    double m_dKeyRepeatMs = 100.0;
    double m_dLastKeyStamp = 0.0;
    int m_iWheelDelta = 0; // eighths of a degree not yet turned into steps
};

class HDRSlider : public QAbstractSlider
{
    Q_OBJECT
public:
    // Ranges are given in displayed units. A single step of 5 picks a step that suits the
    // width of the range; a step width of 0 counts as 1; a gradient of fewer than two
    // characters leaves the groove unstyled.
    HDRSlider(QWidget *parent, const QString &name, const QString &lowCaption, const QString &highCaption,
              const QString &unit, int minimum, int maximum, int singleStep, unsigned stepWidth, bool realTime,
              const QString &grooveGradient, bool compact, int divisor);
    // 0..100 percent.
    HDRSlider(QWidget *parent, const QString &name, const QString &lowCaption, const QString &highCaption,
              bool compact);
    // 0..100 with captions only.
    HDRSlider(QWidget *parent, const QString &lowCaption, const QString &highCaption);
    ~HDRSlider() override;

    // None of these setters reports a change.
    void SetValueQuiet(int value);
    int GetValue() const { return value(); }
    // 0 for an empty range.
    float GetRelativeValue() const;
    float GetRelativeValueClamped() const;
    void SetRelativeValue(float f);
    // As SetRelativeValue, and the resulting value counts as already reported.
    void InitRelativeValue(float f);
    void SetValueAt(float f);
    void SetDefaultValue(int value);
    void SetDefaultValueRel(float f);
    void SetDefaultValueAt(float f);
    // What SetRelativeValue sets on minimum..maximum before SetValueQuiet clamps it (the
    // range widened by max(1, divisor / 100) steps, so that 1 reaches the maximum after
    // truncation), and what SetDefaultValueRel sets. A position that is no number gives
    // the minimum.
    static int RelativePositionValue(float f, int minimum, int maximum, int divisor);
    static int RelativeDefaultValue(float f, int minimum, int maximum);
    int GetDefaultValue() const { return m_iDefaultValue; }
    // 0 for an empty range.
    float GetDefaultValueRel() const;
    void ResetToDefault();
    void SetEnabledQuiet(bool enabled);
    void SetSpinBoxVisible(bool visible);
    void SetGrooveGradient(const QString &stops);
    void SetLabelText(const QString &text);
    QString getLabelText() const { return m_sName; }
    // The unit shown right of the number field.
    QString getUnitText() const { return m_sUnit; }

    int Divisor() const { return m_iDivisor; }
    unsigned StepWidth() const { return m_uiStepWidth; }
    GUI::CSpinBox *SpinBox() const { return m_pSpinBox; }
    _QSlider *InnerSlider() const { return m_pSlider; }

    // Set by the post-processing dock for parameters that are a radius.
    bool m_bIsRadius = false;
    // A double press on the handle returns to the default; the zoom slider switches it off.
    bool m_bDoubleClickReset = true;

    // Receives a radius slider's name text when it paints (the image view shows it
    // beside its radius circle); registered by the image view.
    static void SetRadiusCaptionReceiver(std::function<void(const QString &)> receiver);

signals:
    void valueUpdated();
    void controlUpdated();
    void controlFinished();

public slots:
    void spinboxUpdated();
    void sliderUpdated();
    void sliderClicked();

private slots:
    // Only the quiet setters change the value from outside.
    void setValue(int value) { QAbstractSlider::setValue(value); }
    void setEnabled(bool enabled) { QAbstractSlider::setEnabled(enabled); }
    void updateSpinBoxValue(int v);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static constexpr int kNone = 2147483647;

    void Init(const QString &name, const QString &lowCaption, const QString &highCaption, const QString &unit,
              int minimum, int maximum, int singleStep, unsigned stepWidth, bool realTime,
              const QString &grooveGradient, bool compact, int divisor, bool withSpinBox);
    int ClampToRange(int value) const;
    int DisplayedValue(int value) const;
    void StyleSpinBox();
    void FollowKernelMultiplier();

    GUI::CSpinBox *m_pSpinBox = nullptr;
    _QSlider *m_pSlider = nullptr;
    bool m_bFontsApplied = false;
    double m_dLastPressStamp = 0.0;
    int m_iDefaultValue = 0;
    unsigned m_uiStepWidth = 1;
    bool m_bRealTime = false;
    QLabel *m_pLowCaption = nullptr;
    QLabel *m_pHighCaption = nullptr;
    QLabel *m_pNameLabel = nullptr;
    QLabel *m_pUnitLabel = nullptr;
    QString m_sName;
    QString m_sUnit;
    QSpacerItem *m_pSpacerBefore = nullptr;
    QSpacerItem *m_pSpacerAfter = nullptr;
    int m_iBaseMinimum = 0;
    int m_iBaseMaximum = 0;
    int m_iLastEmittedValue = kNone;
    int m_iDivisor = 1;
    int m_iNameFontPx = 12;
    int m_iUnitFontPx = 10;
    int m_iLowFontPx = 9;
    int m_iHighFontPx = 9;
};
