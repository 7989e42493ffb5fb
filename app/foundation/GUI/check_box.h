#pragma once
// A check box that reports a change only once per new state, and can mark a state that
// differs from its default with a coloured indicator (the RAW module marks changed
// parameters so).

#include <QCheckBox>
#include <QColor>
#include <QString>

namespace GUI
{

class CCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit CCheckBox(QWidget *parent = nullptr);
    CCheckBox(const QString &text, QWidget *parent = nullptr);

    // Sets the state without running Toggled; reports the change unless silent.
    void SetChecked(bool checked, bool silent);
    // Stored only; the indicator follows at the next toggle or SetChecked.
    void SetMarkChanges(bool on) { m_bMarkChanges = on; }
    void SetDefaultState(bool state) { m_bDefaultState = state; }
    void SetMarkColor(const QColor &color) { m_MarkColor = color; }
    void SetBaseStyle(const QString &style) { m_sBaseStyle = style; }

    // False whenever marking is off.
    bool IsDefaultState() const { return m_bMarkChanges && isChecked() == m_bDefaultState; }
    bool IsChecked() const { return isChecked(); }

signals:
    void SigValueChanged();

public slots:
    void Toggled(bool bState);

private:
    void Initialize();
    void UpdateIndicatorStyle();

    bool m_bMarkChanges = false;
    bool m_bDefaultState = false;
    bool m_bLastState = false; // the state SigValueChanged was last emitted for
    QColor m_MarkColor = QColor(Qt::red);
    QString m_sBaseStyle;
};

} // namespace GUI
