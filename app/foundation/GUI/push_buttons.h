#pragma once
// The kit's buttons: a push button that swaps to a second icon when disabled and can pass
// the wheel on while disabled, a button that reports a right click with its id, a button
// that paints with an opacity, and a group that makes checkable buttons one choice.

#include "foundation/GUI/opacity_widgets.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPushButton>

#include <climits>

class QAbstractButton;

namespace GUI
{

class CPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CPushButton(QWidget *parent = nullptr, bool passWheelWhenDisabled = false);
    CPushButton(const QString &text, QWidget *parent = nullptr, bool passWheelWhenDisabled = false);
    CPushButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr, bool passWheelWhenDisabled = false);

    // Applied at the next show or change of the enabled state.
    void SetIcons(const QIcon &normal, const QIcon &disabled);
    void SetHighlightColor(const QColor &color) { m_HighlightColor = color; }
    void SetHighlighted(bool on);
    void SetId(int id) { m_iId = id; }
    int GetId() const { return m_iId; }

    bool m_bToolTipEnabled = true;
    bool m_bAdjustText = true; // leading spaces keep the text clear of the icon

signals:
    void SigEnter();
    void SigLeave();

protected:
    bool event(QEvent *event) override;

private:
    void Initialize();
    void ChooseIcon();
    void AdjustText();

    bool m_bPassWheelWhenDisabled;
    QColor m_HighlightColor = QColor(Qt::red);
    QString m_sLeadingSpaces = QStringLiteral("  ");
    QIcon m_NormalIcon;
    QIcon m_DisabledIcon;
    int m_iId = INT_MIN; // none
};

class CContextMenuPushButton : public CPushButton
{
    Q_OBJECT
public:
    explicit CContextMenuPushButton(QWidget *parent = nullptr);

    // -1 reports nothing.
    void SetId(int id) { m_iId = id; }
    void SetOnlyWhenChecked(bool on) { m_bOnlyWhenChecked = on; }

signals:
    void SigContextMenu(int id, QPoint globalPosition);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int m_iId = -1;
    bool m_bOnlyWhenChecked = false;
};

class COpacityPushButton : public COpacityBase<CPushButton>
{
    Q_OBJECT
public:
    explicit COpacityPushButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Sets the checked state with the signals blocked as asked; unblocks them afterwards.
void SetChecked(QAbstractButton *button, bool checked, bool blockSignals);
// Checkable buttons get the checkable style, others the green one.
void ApplyButtonStyle(QAbstractButton *button);

class CButtonGroup : public QObject
{
    Q_OBJECT
public:
    explicit CButtonGroup(bool mayBeEmpty, QObject *parent = nullptr);

    // Ignored for a null button, a negative id, or a button or id already in the group.
    void AddButton(QAbstractButton *button, int id);
    // Reports the id unless silent, also when no button has it (then none is checked).
    void SetCheckedButton(int id, bool silent);
    void SetEnabled(bool on);
    int IndexOfButton(const QAbstractButton *button) const;
    int IndexOfId(int id) const;
    int CheckedId() const;

signals:
    void SigButtonPressed(int iButtonId);

private slots:
    void OnButtonClicked();

private:
    struct SEntry {
        QAbstractButton *pButton;
        int iId;
    };
    void CheckOnly(int id);

    bool m_bMayBeEmpty;
    QList<SEntry> m_Entries;
};

} // namespace GUI
