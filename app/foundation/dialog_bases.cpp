/*
 * Builds dialogs whose info column follows the main window's info switch, and message and input
 * boxes with fixed button styles. A derived window fills the main layout and then calls
 * CreateInfoArea(); from then on the existence of the info panel decides how the window is placed
 * and what showEvent() does. The switch state is read from the main window at show, held in the
 * checked state of the help button while the dialog is open, and handed back in done(). The main
 * window is reached through g_MainWindowHooks and the info dock through g_InfoDock; both may be
 * null and are tested before use.
 */
#include "foundation/dialog_bases.h"

#include "foundation/GUI/metrics.h"
#include "foundation/dock_widgets.h"
#include "foundation/main_window_hooks.h"
#include "foundation/session_end.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cstdio>

namespace
{

// Without hooks or without the action the info counts as switched off, so a dialog then opens with
// its panel hidden.
bool InfoActionChecked()
{
    if (!g_MainWindowHooks)
        return false;
    const QAction *action = g_MainWindowHooks->InfoAction();
    return action && action->isChecked();
}

} // namespace

HDRInfoDialog::HDRInfoDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowModality(Qt::WindowModal);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_pMainLayout = new QHBoxLayout(this);
    m_pMainLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The layout now holds the window at its size hint: the user can't resize it, and showing or
    // hiding the info panel changes the window size.
    m_pMainLayout->setSizeConstraint(QLayout::SetFixedSize);
}

void HDRInfoDialog::CreateInfoArea()
{
    // The panel doubles as the mark that the area exists; a second call would otherwise append
    // another separator and column.
    if (m_pInfoPanel)
        return;
    auto *separator = new QWidget(this);
    separator->setFixedWidth(2);
    separator->setStyleSheet(QStringLiteral("border: 2px solid black;"));
    m_pMainLayout->addWidget(separator);

    m_pInfoColumn = new QVBoxLayout();
    m_pInfoColumn->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pMainLayout->addLayout(m_pInfoColumn);

    m_pHelpButton = new QPushButton(this);
    m_pHelpButton->setIcon(QIcon::fromTheme(QStringLiteral("help")));
    m_pHelpButton->setFixedSize(34, 34);
    m_pHelpButton->setCheckable(true);
    m_pHelpButton->setToolTip(QStringLiteral("<H4><p>") + tr("Informationen") + QStringLiteral("</p></H4><p></p>"));
    // clicked() comes from a click but not from setChecked(), so setting the button in showEvent()
    // does not send showInfo() back to the main window.
    connect(m_pHelpButton, &QPushButton::clicked, this, &HDRInfoDialog::infoButtonClicked);
    m_pInfoColumn->addWidget(m_pHelpButton);
    // Hidden: its checked state still carries whether the info is shown.
    m_pHelpButton->hide();

    m_pInfoPanel = new QTextBrowser(this);
    m_pInfoPanel->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_pInfoPanel->setFixedWidth(300);
    m_pInfoPanel->setOpenExternalLinks(true);
    m_pInfoColumn->addWidget(m_pInfoPanel);

    // The hooks are looked up at each signal, not when connecting, so they may be set or cleared
    // while the dialog lives.
    connect(this, &HDRInfoDialog::showInfo, this, [](bool show) {
        if (g_MainWindowHooks)
            g_MainWindowHooks->showInfoClickedExternal(show);
    });
}

void HDRInfoDialog::CentreOnMainWindow()
{
    if (!g_MainWindowHooks || !g_MainWindowHooks->MainWindowWidget())
        return;
    const QRect main = g_MainWindowHooks->MainWindowWidget()->geometry();
    // QRect::right() is left + width - 1, so a main window at left 100 and 800 wide gives (100 +
    // 899) / 2 = 499 as the horizontal centre.
    GUI::CentreFrameOn(this, QPoint((main.left() + main.right()) / 2, (main.top() + main.bottom()) / 2));
}

void HDRInfoDialog::setVisible(bool visible)
{
    // Only a real change counts: showing a visible window again must not move it, and hiding a
    // hidden one must not record its place. Both calls come before QDialog::setVisible(), so the
    // place is taken while the window is still on screen and given back before it appears.
    if (!m_pInfoPanel) {
        if (visible && !isVisible())
            m_Place.GiveBack(this);
        else if (!visible && isVisible())
            m_Place.Take(this);
    }
    QDialog::setVisible(visible);
}

void HDRInfoDialog::AdjustAndCenter(bool centre)
{
    adjustSize();
    if (centre) {
        adjustSize();
        // Centring comes last because it has to work with the final size of the window.
        CentreOnMainWindow();
    }
}

void HDRInfoDialog::showEvent(QShowEvent *event)
{
    // Windows without an info area take QDialog's show handling only.
    if (m_pInfoPanel) {
        const bool infoShown = InfoActionChecked();
        m_pHelpButton->setChecked(infoShown);
        if (g_InfoDock) {
            // The dialog takes over the dock's current text and then hides the dock, so the same
            // help does not stand on the screen twice.
            m_pInfoPanel->setHtml(g_InfoDock->GetInfoText());
            g_InfoDock->hide();
        }
        m_pInfoPanel->setVisible(infoShown);
        adjustSize();
        adjustSize();
        CentreOnMainWindow();
    }
    QDialog::showEvent(event);
}

void HDRInfoDialog::infoButtonClicked()
{
    if (!m_pInfoPanel)
        return;
    // A checkable button toggles before it emits clicked(), so this is already the new state.
    // Calling the slot directly applies the present state without toggling it.
    const bool show = m_pHelpButton->isChecked();
    m_pInfoPanel->setVisible(show);
    emit showInfo(show);
    adjustSize();
}

void HDRInfoDialog::done(int r)
{
    // accept(), reject() and closing the window all end in done(), so this one place returns the
    // state to the main window. Dialogs without an info area have no button and leave the switch
    // alone.
    if (m_pHelpButton && g_MainWindowHooks)
        g_MainWindowHooks->SetInfoShown(m_pHelpButton->isChecked());
    QDialog::done(r);
}

HDRMessageBox::HDRMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                             const QString &yesCaption, const QString &noCaption)
    : QMessageBox(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setIcon(icon);
    setWindowTitle(title);
    setText(text);
    setStyleSheet(QStringLiteral("QPushButton{min-width:50px; min-height: 20px}"));
    if (!yesCaption.isEmpty())
        m_pYesButton = addButton(yesCaption, QMessageBox::YesRole);
    m_pNoButton = addButton(noCaption, QMessageBox::NoRole);
    // Enter declines unless SetYesButtonDefault() is called. The same button is the escape button,
    // so Esc declines as well, and exec() relies on it to end the box without showing it.
    setDefaultButton(m_pNoButton);
    setEscapeButton(m_pNoButton);
}

void HDRMessageBox::SetYesButtonDefault()
{
    if (m_pYesButton)
        setDefaultButton(m_pYesButton);
}

bool HDRMessageBox::IsYesClicked() const
{
    // The null test matters: in a box with only the no button, clickedButton() is also null before
    // a click, and comparing the two nulls would report a yes.
    return m_pYesButton && clickedButton() == m_pYesButton;
}

int HDRMessageBox::exec()
{
    if (!CSessionEnd::IsEnding())
        return QMessageBox::exec();
    QAbstractButton *escape = escapeButton();
    std::printf("HDRMessageBox::exec() -> The session ends; answered \"%s\": %s\n",
                escape ? escape->text().toLocal8Bit().constData() : "",
                (text() + QLatin1Char(' ') + informativeText()).trimmed().toLocal8Bit().constData());
    // Flushed at once, since buffered output could be lost if the process is ended soon
    // afterwards.
    std::fflush(stdout);
    if (escape)
        escape->click();
    return result();
}

QString MessageBoxStyleSheet(EMessageBoxKind kind)
{
    const bool large = GUI::CurrentScreenClass() == GUI::EScreenClass::Large;
    switch (kind) {
    case EMessageBoxKind::Notice:
        return large ? QStringLiteral("QPushButton{min-width:80px; min-height: 30px}")
                     : QStringLiteral("QPushButton{min-width:50px; min-height: 20px}");
    case EMessageBoxKind::Question:
        return large ? QStringLiteral("QPushButton{min-width:110px; min-height: 30px}")
                     : QStringLiteral("QPushButton{min-width:80px; min-height: 20px}");
    case EMessageBoxKind::TextInput:
        return large ? QStringLiteral("QPushButton{min-width:110px; min-height: 30px} QLineEdit{min-height: 30px};")
                     : QStringLiteral("QPushButton{min-width:80px; min-height: 25px} QLineEdit{min-height: 22px};");
    }
    // Reached only by a value outside the enumeration; the switch has no default, which lets a
    // compiler warn when a new kind is not handled.
    return QString();
}

HDRInputDialog::HDRInputDialog(QWidget *parent, const QString &title, const QString &label, const QString &text,
                               const QString &okCaption, const QString &cancelCaption)
    : QInputDialog(parent, Qt::WindowFlags())
{
    // This replaces the flags given to the base constructor, which are therefore left empty there.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setInputMode(QInputDialog::TextInput);
    // The trailing blanks widen the box.
    setLabelText(label + QString(50, QLatin1Char(' ')));
    setWindowTitle(title);
    // The text is only the starting value; after the dialog closes, textValue() holds what the
    // user left in the field.
    setTextValue(text);
    setOkButtonText(okCaption);
    setCancelButtonText(cancelCaption);
}
