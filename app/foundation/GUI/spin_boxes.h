#pragma once
// The number fields of the tool windows: no arrow buttons, right-aligned text, a size that
// grows with the screen class, no value change while typing, and the mouse wheel only on a
// focused field so that scrolling a panel never changes a value by accident.

#include "foundation/GUI/metrics.h"

#include <QColor>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QLocale>
#include <QSpinBox>
#include <QString>
#include <QValidator>
#include <QWheelEvent>

#include <type_traits>

namespace GUI
{

// Whether the field's text (prefix and suffix included) is a number outside the range,
// and the range's end it lies beyond, in `bound`. A whole-number field takes digits only.
bool TypedNumberOutsideRange(QString text, const QString &prefix, const QString &suffix, const QLocale &locale,
                             double minimum, double maximum, bool integral, double *bound);

template <typename SpinBox> class CSpinBoxBase : public SpinBox
{
public:
    explicit CSpinBoxBase(QWidget *parent = nullptr) : SpinBox(parent)
    {
        this->setContextMenuPolicy(Qt::NoContextMenu);
        this->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
        this->setKeyboardTracking(false);
        this->setFocusPolicy(Qt::StrongFocus);
        this->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        this->setFixedSize(ScaledSize(40, 1.0f), ScaledSize(22, 1.0f));
    }

protected:
    // Qt refuses the key that takes a number past the range ("950" in a field that ends
    // at 900 stays "95", so that 95 is taken): the number is kept while it is typed and
    // held to the range's end when it is taken, by Return or by leaving the field. So is
    // a number short of the minimum, which Qt would answer with the value before it.
    QValidator::State validate(QString &text, int &position) const override
    {
        const QValidator::State state = SpinBox::validate(text, position);
        double bound = 0.0;
        if (state != QValidator::Invalid || !OutsideRange(text, &bound))
            return state;
        return QValidator::Intermediate;
    }
    void fixup(QString &text) const override
    {
        SpinBox::fixup(text);
        // The number itself, also where a field shows its value otherwise (or not at all).
        double bound = 0.0;
        if (OutsideRange(text, &bound))
            text =
                this->prefix() + SpinBox::textFromValue(static_cast<decltype(this->value())>(bound)) + this->suffix();
    }
    void wheelEvent(QWheelEvent *event) override
    {
        if (this->hasFocus())
            SpinBox::wheelEvent(event);
        else
            event->ignore(); // goes on to the surrounding panel
    }
    // A focused field keeps the wheel; without focus it only takes focus by click or tab.
    void focusInEvent(QFocusEvent *event) override
    {
        this->setFocusPolicy(Qt::WheelFocus);
        SpinBox::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        this->setFocusPolicy(Qt::StrongFocus);
        SpinBox::focusOutEvent(event);
    }

private:
    bool OutsideRange(const QString &text, double *bound) const
    {
        // A field without decimals takes whole numbers only, as Qt's own check does.
        bool wholeNumbers = true;
        if constexpr (std::is_same_v<SpinBox, QDoubleSpinBox>)
            wholeNumbers = this->decimals() == 0;
        return TypedNumberOutsideRange(text, this->prefix(), this->suffix(), this->locale(), double(this->minimum()),
                                       double(this->maximum()), wholeNumbers, bound);
    }
};

class CSpinBox : public CSpinBoxBase<QSpinBox>
{
    Q_OBJECT
public:
    explicit CSpinBox(QWidget *parent = nullptr);
    CSpinBox(QWidget *parent, int minimum, int maximum);
};

class CDoubleSpinBox : public CSpinBoxBase<QDoubleSpinBox>
{
    Q_OBJECT
public:
    explicit CDoubleSpinBox(QWidget *parent = nullptr);
};

// A number field that reports only real changes, can be reset to a default and draws its
// text in a highlight colour while the value is away from a reference value.
class CSpinBoxExt : public CSpinBox
{
    Q_OBJECT
public:
    CSpinBoxExt(QWidget *parent, int minimum, int maximum);

    // Clamped into the range; returns whether the value changed. A silent set still counts
    // as reported, so a later user change back to the old value is reported.
    bool SetValue(int value, bool silent);
    void SetDefaultValue(int value);
    void SetReferenceValue(int value);
    void ResetToDefault(bool silent);
    bool IsAtDefault() const { return value() == m_iResetValue; }
    bool IsAtReference() const { return m_bMarkOffReference && value() == m_iReferenceValue; }
    void SetMarkOffReference(bool on) { m_bMarkOffReference = on; }
    void SetHighlightColor(const QColor &color) { m_HighlightColor = color; }
    // Applied at the next style update.
    void SetBaseStyle(const QString &style) { m_sBaseStyle = style; }

signals:
    void SigValueChanged();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void ValueChanged();

private:
    int ClampToRange(int value) const;
    void UpdateStyle();

    int m_iResetValue;
    int m_iReferenceValue;
    int m_iLastEmittedValue;
    bool m_bMarkOffReference = false;
    QColor m_HighlightColor = QColor(Qt::red);
    QString m_sBaseStyle;
};

// Sets a value with the box's signals blocked when asked; always true.
bool SetSpinBoxValue(QSpinBox *spinBox, int value, bool blockSignals);

} // namespace GUI
