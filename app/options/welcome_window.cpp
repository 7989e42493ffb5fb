/*
 * Shows a fixed HTML page above a check box whose state lives in an ini file. The constructor
 * loads the state into the box, and each click by the user writes it back at once, so closing has
 * nothing left to save. In between, the box itself is the working copy that IsShowAlways and
 * SaveShowAlways read.
 */
#include "options/welcome_window.h"

#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/tool_tips.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cstdio>

HDRWelcomeWindow::HDRWelcomeWindow(const QString &pageText, const QString &folder, QWidget *parent)
    : HDRInfoDialog(parent), m_strPage(pageText), m_strFolder(folder)
{
    setWindowTitle(tr("Willkommen"));

    auto *column = new QVBoxLayout();
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    MainLayout()->addLayout(column);

    m_pBrowser = new QTextBrowser(this);
    m_pBrowser->setObjectName(QStringLiteral("welcomeBrowser"));
    m_pBrowser->setReadOnly(true);
    m_pBrowser->setContextMenuPolicy(Qt::NoContextMenu);
    m_pBrowser->setFixedSize(640, 670);
    m_pBrowser->setOpenExternalLinks(true);
    m_pBrowser->setHtml(m_strPage);
    column->addWidget(m_pBrowser);

    auto *row = new QHBoxLayout();
    m_pShowAlways = new QCheckBox(tr("Fenster immer anzeigen"), this);
    m_pShowAlways->setObjectName(QStringLiteral("welcomeShowAlways"));
    m_pShowAlways->setToolTip(GUI::ToolTipHtml(tr("tooltip Checkbox immer anzeigen")));
    // Needs the check box to exist already. Loading does not write the file back, since
    // setChecked() does not emit clicked().
    LoadShowAlways();
    connect(m_pShowAlways, &QCheckBox::clicked, this, &HDRWelcomeWindow::showAlwaysClicked);
    row->addWidget(m_pShowAlways);
    m_pClose = new QPushButton(tr("Schließen"), this);
    m_pClose->setObjectName(QStringLiteral("welcomeClose"));
    m_pClose->setFixedSize(76, 34);
    m_pClose->setToolTip(GUI::ToolTipHtml(tr("Welcome verlassen")));
    connect(m_pClose, &QPushButton::clicked, this, &HDRWelcomeWindow::confirmClicked);
    row->addWidget(m_pClose, 0, Qt::AlignRight | Qt::AlignBottom);
    column->addLayout(row);
}

HDRWelcomeWindow::~HDRWelcomeWindow() = default;

void HDRWelcomeWindow::LoadShowAlways()
{
    const QSettings settings(IniFilePath(), QSettings::IniFormat);
    // A missing file reads as empty settings, so this one test covers both a missing file and a
    // missing key. Nothing is printed in that case.
    if (!settings.contains(QStringLiteral("ShowAlways"))) {
        m_pShowAlways->setChecked(true);
        return;
    }
    // toBool() takes the texts "false", "0" and an empty value as false and other text as true.
    const bool showAlways = settings.value(QStringLiteral("ShowAlways")).toBool();
    std::printf("WelcomeShowAlways %d\n", showAlways ? 1 : 0);
    std::fflush(stdout);
    m_pShowAlways->setChecked(showAlways);
}

void HDRWelcomeWindow::SaveShowAlways()
{
    // The other keys of the file (the main window's) stay; a file that cannot be written is
    // reported and keeps what it held, never an empty file that reads as "show always".
    const bool showAlways = m_pShowAlways->isChecked();
    // The lambda holds a copy of the state taken beforehand, so it does not touch the widget.
    GUI::UpdateSettingsFile(
        IniFilePath(), [showAlways](QSettings &settings) { settings.setValue(QStringLiteral("ShowAlways"), showAlways); },
        this);
}

void HDRWelcomeWindow::ResetShowAlways()
{
    // Ticking the box in code does not trigger showAlwaysClicked, hence the explicit save that
    // follows.
    m_pShowAlways->setChecked(true);
    SaveShowAlways();
}

bool HDRWelcomeWindow::IsShowAlways() const
{
    // Answers from the box, not from the file, so the two can differ after a failed write.
    return m_pShowAlways->isChecked();
}

void HDRWelcomeWindow::showAlwaysClicked()
{
    // clicked() arrives after the box has toggled, so the new state is the one saved.
    SaveShowAlways();
}

void HDRWelcomeWindow::confirmClicked()
{
    close();
}

void HDRWelcomeWindow::showEvent(QShowEvent *event)
{
    // Not the info dialog's show handling: no info panel, no centring.
    QDialog::showEvent(event);
}

void HDRWelcomeWindow::done(int r)
{
    QDialog::done(r);
}
