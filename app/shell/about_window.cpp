/*
 * Builds the whole dialog in its constructor: a column of three titled HTML texts with an OK
 * button below. Sizes are picked from the screen width at that moment, and the homepage code is
 * put into the notes before they are displayed, so a later change to either does not reach the
 * window.
 */
#include "shell/about_window.h"

#include "foundation/program_version.h"

#include "core/engine_state.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

HDRAboutWindow::HDRAboutWindow(QWidget *parent, const QString &homepageCode) : HDRInfoDialog(parent)
{
    setWindowIcon(QIcon::fromTheme(QStringLiteral("About")));
    setWindowTitle(tr("Über dieses Programm"));
    const int screenWidth = MP_UI_GetScreenWidth();
    // A screen 1920 wide gives 740, 2560 gives 820 and 3840 gives 1130; the text height changes
    // only at 3840.
    const int boxWidth = screenWidth < 2560 ? 740 : screenWidth < 3840 ? 820 : 1130;
    const int textHeight = screenWidth < 3840 ? 150 : 200;

    auto *column = new QVBoxLayout();
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    MainLayout()->addLayout(column);

    // The third and fifth arguments are empty, which leaves name, edition and version. The H4 tag
    // is still open when the notes are appended.
    const QString heading = QStringLiteral("<H4>%1 %2 -%3 %4%5 - ")
                                .arg(QCoreApplication::translate("Program", "VERSION_NAME_NEUTRAL VELQUIN"),
                                     QCoreApplication::translate("Program", "VELQUIN VERSION_NORMAL"), QString(),
                                     QLatin1String(kProgramVersionText), QString());
    QString notes = tr("NEUTRAL About copyright text & links");
    // Ignores case, so a translation may spell the marker in capitals or not.
    notes.replace(QStringLiteral("CODE_HOMEPAGEURL"), homepageCode, Qt::CaseInsensitive);
    const struct {
        QString title;
        QString text;
    } groups[] = {
        {tr("About Groupbox Version"), heading + notes},
        {tr("About Groupbox Credits"), tr("About credits Liste NEUTRAL")},
        {tr("About Groupbox License"), tr("About License Liste")},
    };
    for (const auto &group : groups) {
        auto *box = new QGroupBox(group.title, this);
        box->setFixedWidth(boxWidth);
        auto *layout = new QVBoxLayout(box);
        auto *browser = new QTextBrowser(box);
        browser->setReadOnly(true);
        // Links open in the desktop's browser instead of replacing the text in this box.
        browser->setOpenExternalLinks(true);
        browser->setContextMenuPolicy(Qt::NoContextMenu);
        // The height is fixed, so a longer text scrolls inside its box.
        browser->setFixedHeight(textHeight);
        browser->setHtml(group.text);
        layout->addWidget(browser);
        column->addWidget(box);
    }

    auto *buttons = new QHBoxLayout();
    buttons->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_pOkButton = new QPushButton(tr("OK"), this);
    m_pOkButton->setObjectName(QStringLiteral("aboutOkButton"));
    if (screenWidth < 3840)
        m_pOkButton->setFixedSize(76, 34);
    else
        m_pOkButton->setFixedSize(126, 42);
    m_pOkButton->setToolTip(QStringLiteral("<H4><p>") + tr("About verlassen") + QStringLiteral("</p></H4><p></p>"));
    connect(m_pOkButton, &QPushButton::clicked, this, &HDRAboutWindow::confirmClicked);
    buttons->addWidget(m_pOkButton);
    column->addLayout(buttons);
}

void HDRAboutWindow::confirmClicked()
{
    // Takes the same path as closing the window from its title bar.
    close();
}

void HDRAboutWindow::done(int r)
{
    // Calls QDialog directly, so a done of HDRInfoDialog would be passed over.
    QDialog::done(r);
}
