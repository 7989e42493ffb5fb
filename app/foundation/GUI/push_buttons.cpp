/*
 * Buttons that adapt to their own events, and a group that turns several of them into one choice.
 * CPushButton::event() picks the icon and pads the text on show and on enable changes, and turns
 * hover into signals. In the group, an accepted click and SetCheckedButton both go through
 * CheckOnly, which changes the buttons with their signals blocked; SigButtonPressed then carries
 * the id.
 */
#include "foundation/GUI/push_buttons.h"

#include "foundation/GUI/kit_log.h"
#include "foundation/main_window_hooks.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QToolTip>
#include <QWheelEvent>

namespace GUI
{

// --- CPushButton

CPushButton::CPushButton(QWidget *parent, bool passWheelWhenDisabled)
    : QPushButton(parent), m_bPassWheelWhenDisabled(passWheelWhenDisabled)
{
    Initialize();
}

CPushButton::CPushButton(const QString &text, QWidget *parent, bool passWheelWhenDisabled)
    : QPushButton(text, parent), m_bPassWheelWhenDisabled(passWheelWhenDisabled)
{
    Initialize();
}

CPushButton::CPushButton(const QIcon &icon, const QString &text, QWidget *parent, bool passWheelWhenDisabled)
    : QPushButton(icon, text, parent), m_bPassWheelWhenDisabled(passWheelWhenDisabled)
{
    Initialize();
}

void CPushButton::Initialize()
{
    // Keeps the button from becoming the one that Enter presses in a dialog; Qt makes push buttons
    // in dialogs auto-default otherwise.
    setDefault(false);
    setAutoDefault(false);
    // Makes Qt send the hover events that event() turns into SigEnter and SigLeave.
    setAttribute(Qt::WA_Hover);
}

void CPushButton::SetIcons(const QIcon &normal, const QIcon &disabled)
{
    m_NormalIcon = normal;
    m_DisabledIcon = disabled;
    // Back to none, so SetId has to come after SetIcons.
    m_iId = INT_MIN;
}

// Replaces the button's whole style sheet: the default red gives "2px solid #ff0000", and
// switching off clears the sheet. A colour set while highlighted shows at the next call with on.
void CPushButton::SetHighlighted(bool on)
{
    QString style;
    if (on) {
        style = QStringLiteral("QPushButton { border: 2px solid COLOR_TAG; }");
        style.replace(QLatin1String("COLOR_TAG"), m_HighlightColor.name());
    }
    if (style != styleSheet())
        setStyleSheet(style);
}

void CPushButton::ChooseIcon()
{
    // Without a normal icon the button keeps the icon it has, even if a disabled icon was set.
    if (m_NormalIcon.isNull())
        return;
    setIcon(!isEnabled() && !m_DisabledIcon.isNull() ? m_DisabledIcon : m_NormalIcon);
}

void CPushButton::AdjustText()
{
    if (!m_bAdjustText || text().isEmpty() || icon().isNull())
        return;
    if (!text().startsWith(m_sLeadingSpaces)) {
        KitLog(QStringLiteral("GUI::CPushButton::AdjustText -> Leading spaces added."));
        // Trimmed first, so a text with one leading space ends up with two, not three.
        setText(m_sLeadingSpaces + text().trimmed());
    }
}

bool CPushButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::EnabledChange:
        // The icon comes first: AdjustText pads the text only when the button has one.
        ChooseIcon();
        AdjustText();
        break;
    case QEvent::Wheel:
        if (m_bPassWheelWhenDisabled && !isEnabled()) {
            // The plain handling ignores the wheel, so a scroll area keeps scrolling over
            // disabled buttons.
            QWidget::wheelEvent(static_cast<QWheelEvent *>(event));
            return true;
        }
        break;
    case QEvent::ToolTip:
        if (!m_bToolTipEnabled) {
            if (QToolTip::isVisible())
                QToolTip::hideText();
            // Accepted and reported as handled, or Qt would offer the tool tip to the parent
            // widget next.
            event->accept();
            return true;
        }
        break;
    case QEvent::HoverEnter:
        if (isEnabled())
            emit SigEnter();
        break;
    case QEvent::HoverLeave:
        // A button disabled while under the pointer sends no SigLeave, so the two signals need not
        // come in pairs.
        if (isEnabled())
            emit SigLeave();
        break;
    default:
        break;
    }
    return QPushButton::event(event);
}

// --- CContextMenuPushButton

CContextMenuPushButton::CContextMenuPushButton(QWidget *parent) : CPushButton(parent, false) {}

void CContextMenuPushButton::contextMenuEvent(QContextMenuEvent *event)
{
    // This is the class's own id, not the one in CPushButton: SetId called through a CPushButton
    // pointer does not reach it.
    if (isEnabled() && m_iId != -1 && (!m_bOnlyWhenChecked || isChecked()))
        emit SigContextMenu(m_iId, event->globalPos());
    // The plain handler ignores the event, so it goes on to the parent widget even after the
    // signal.
    QWidget::contextMenuEvent(event);
}

// --- COpacityPushButton

COpacityPushButton::COpacityPushButton(QWidget *parent) : COpacityBase<CPushButton>(parent, false) {}

void COpacityPushButton::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QPainter painter(this);
    painter.setOpacity(m_fOpacity);
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
}

// --- Free functions

void SetChecked(QAbstractButton *button, bool checked, bool blockSignals)
{
    if (!button)
        return;
    button->blockSignals(blockSignals);
    button->setChecked(checked);
    // Signals end unblocked even if the caller had blocked them before.
    button->blockSignals(false);
}

void ApplyButtonStyle(QAbstractButton *button)
{
    if (!button || !g_MainWindowHooks)
        return;
    if (button->isCheckable())
        g_MainWindowHooks->SetCheckableButtonStyle(button);
    else
        g_MainWindowHooks->SetGreenButtonStyle(button);
}

// --- CButtonGroup

CButtonGroup::CButtonGroup(bool mayBeEmpty, QObject *parent) : QObject(parent), m_bMayBeEmpty(mayBeEmpty) {}

void CButtonGroup::AddButton(QAbstractButton *button, int id)
{
    if (!button || id < 0 || IndexOfButton(button) >= 0 || IndexOfId(id) >= 0)
        return;
    // The group keeps a plain pointer and does not own the button, which has to stay alive as long
    // as the group uses it.
    m_Entries.append({button, id});
    connect(button, &QAbstractButton::clicked, this, &CButtonGroup::OnButtonClicked);
}

int CButtonGroup::IndexOfButton(const QAbstractButton *button) const
{
    for (int i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].pButton == button)
            return i;
    return -1;
}

int CButtonGroup::IndexOfId(int id) const
{
    for (int i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].iId == id)
            return i;
    return -1;
}

int CButtonGroup::CheckedId() const
{
    for (const SEntry &entry : m_Entries)
        if (entry.pButton->isChecked())
            return entry.iId;
    return -1;
}

void CButtonGroup::CheckOnly(int id)
{
    // Clearing all first means that an id without a button, such as -1, leaves none checked.
    for (const SEntry &entry : m_Entries)
        SetChecked(entry.pButton, false, true);
    const int index = IndexOfId(id);
    if (index >= 0)
        SetChecked(m_Entries[index].pButton, true, true);
}

void CButtonGroup::SetCheckedButton(int id, bool silent)
{
    CheckOnly(id);
    if (!silent)
        emit SigButtonPressed(id);
}

void CButtonGroup::SetEnabled(bool on)
{
    for (const SEntry &entry : m_Entries)
        entry.pButton->setEnabled(on);
}

void CButtonGroup::OnButtonClicked()
{
    const int index = IndexOfButton(qobject_cast<QAbstractButton *>(sender()));
    if (index < 0)
        return;
    QAbstractButton *button = m_Entries[index].pButton;
    // Qt toggles a checkable button before it emits clicked, so this is the new state: a click on
    // the checked button gives -1.
    const int id = button->isChecked() ? m_Entries[index].iId : -1;
    KitLog(QStringLiteral("CButtonGroup::OnButtonClicked(): %1").arg(id));
    if (!m_bMayBeEmpty && id == -1) {
        KitLog(QStringLiteral("CButtonGroup::OnButtonClicked(): -> Button cannot be disabled."));
        // The click has already unchecked the button, so it is checked again and no id is
        // reported.
        SetChecked(button, true, true);
        return;
    }
    // In a group that may be empty, -1 gets here, clears the buttons and is reported as the
    // choice.
    CheckOnly(id);
    emit SigButtonPressed(id);
}

} // namespace GUI
