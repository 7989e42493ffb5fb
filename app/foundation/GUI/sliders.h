#pragma once
// The integer value control of the tool windows: captions above a horizontal slider,
// optionally with a number field. A change is reported only for user input and only when
// the value differs from the last one reported; the end of an interaction is reported
// separately.

#include "foundation/GUI/opacity_widgets.h"

#include <QAbstractSlider>
#include <QColor>
#include <QSlider>
#include <QStyle>
#include <QString>
#include <QTimer>

namespace GUI
{

class CSpinBoxExt;

class COpacitySlider : public COpacityBase<QSlider>
{
    Q_OBJECT
public:
    COpacitySlider(int minimum, int maximum, QWidget *parent = nullptr);

    // Clamped into the range; returns whether the value changed.
    bool SetValue(int value, bool silent);
    // Qt gradient stops, e.g. "stop:0 #3f3f3f, stop:1 #bfbfbf"; empty clears the groove.
    void SetGrooveGradient(const QString &stops);
    void SetDefaultValue(int value) { m_iResetValue = ClampToRange(value); }
    void SetReferenceValue(int value) { m_iReferenceValue = ClampToRange(value); }
    int ReferenceValue() const { return m_iReferenceValue; }
    void SetHandleColor(const QColor &color) { m_HandleColor = color; }
    void SetMarkOffReference(bool on) { m_bMarkOffReference = on; }
    bool MarkOffReference() const { return m_bMarkOffReference; }
    void SetQuantiseFromMinimum(bool on) { m_bQuantiseFromMinimum = on; }
    void SetShiftFastStep(bool on) { m_bShiftFastStep = on; }
    // Where the style puts the handle, in slider coordinates.
    QRect HandleRect() const { return SubControlRect(QStyle::SC_SliderHandle); }
    // The value a groove click lands on when the handle's left edge goes `offset` pixels
    // into a run of `span` (> 0) pixels: minimum + range x offset / span in single
    // precision, rounded once as a whole, halves away from zero.
    static int JumpValue(int minimum, int maximum, int offset, int span);

signals:
    void SigValueChanged();
    void SigSliderReleased();

public slots:
    void SingleStepMinus();
    void SingleStepPlus();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void ValueChanged();
    void SliderReleased();

private:
    int ClampToRange(int value) const;
    int StepWidth() const;
    QRect SubControlRect(QStyle::SubControl control) const;
    bool IsOnHandle(const QPoint &position) const;
    void UpdateHoverState(const QPoint &position);
    void UpdateStyle();

    bool m_bQuantiseFromMinimum = false;
    bool m_bResetDone = false;
    bool m_bJumped = false;
    bool m_bMarkOffReference = false;
    bool m_bShiftFastStep = false;
    int m_iResetValue;
    int m_iReferenceValue;
    int m_iLastEmittedValue;
    QTimer m_KeyTimer; // throttles held keys to one step per 100 ms
    int m_iHoveredPart = 0; // 0 nothing, QStyle::SC_SliderHandle
    int m_iWheelDelta = 0;  // eighths of a degree not yet turned into steps
    QColor m_HandleColor = QColor(Qt::red);
    QString m_sGrooveStyle;
};

class CSlider : public QWidget
{
    Q_OBJECT
public:
    // Range 0 to 100, no number field.
    CSlider(QWidget *parent, const QString &title, const QString &leftCaption, const QString &rightCaption);
    // With number field; a field width of 0 or less keeps the field's own width.
    CSlider(QWidget *parent, const QString &title, const QString &leftCaption, const QString &rightCaption,
            const QString &unit, int minimum, int maximum, int spinBoxWidth);

    void SetValue(int value, bool silent = false);
    int GetValue() const { return m_iValue; }
    void SetRelativeValue(float t, bool silent = false);
    float GetRelativeValue() const;
    void SetDefaultValue(int value);
    void SetDefaultValueRel(float t);
    void SetReferenceValueRel(float t);
    // 0 or less takes the step that suits the width of the range; clamped to 1..1000.
    void SetSingleStep(int step);
    int GetSingleStep() const;
    void SetTracking(bool on) { m_bTracking = on; }
    void SetEnabled(bool on);
    bool IsEnabled() const;
    void SetGrooveGradient(const QString &stops);
    void SetHandleColor(const QColor &color);
    void SetMarkOffReference(bool on);
    bool IsAtReference() const;
    void SetQuantiseFromMinimum(bool on);
    void SetShiftFastStep(bool on);
    // A control with number field stays opaque.
    void SetOpacity(float opacity);
    void TriggerAction(QAbstractSlider::SliderAction action);

    int Minimum() const { return m_iMinimum; }
    int Maximum() const { return m_iMaximum; }
    COpacitySlider *Slider() const { return m_pSlider; }
    CSpinBoxExt *SpinBox() const { return m_pSpinBox; }

    static int AutomaticStep(int rangeWidth);

signals:
    void SigValueChanged();
    void SigControlFinished();

public slots:
    void SingleStepMinus();
    void SingleStepPlus();

protected:
    bool event(QEvent *event) override;

private slots:
    void SliderUpdated();
    void SpinBoxUpdated();

private:
    void Build(const QString &title, const QString &leftCaption, const QString &rightCaption, const QString &unit,
               int spinBoxWidth);
    bool ApplyValue(int value);
    void ReportFinishedChange();
    int ValueAt(float t) const;

    int m_iMinimum;
    int m_iMaximum;
    int m_iValue;
    int m_iLastEmittedValue;
    bool m_bWithSpinBox;
    bool m_bTracking = false;
    bool m_bFinishPending = false;
    COpacitySlider *m_pSlider = nullptr;
    CSpinBoxExt *m_pSpinBox = nullptr;
    COpacityLabel *m_pLeftCaption = nullptr;
    COpacityLabel *m_pTitle = nullptr;
    COpacityLabel *m_pRightCaption = nullptr;
    COpacityLabel *m_pUnitLabel = nullptr;
};

} // namespace GUI
