// The information menu's about window and home page.

#include "shell/main_window.h"

#include "shell/about_window.h"

#include <QDesktopServices>
#include <QUrl>

void HDRMainWindow::about()
{
    addStatistic(QStringLiteral("m_iAboutOpened"), 1);
    if (m_pAboutWindow)
        m_pAboutWindow->exec();
}

void HDRMainWindow::homepage()
{
    OpenHomepage();
}

void HDRMainWindow::OpenHomepage()
{
    addStatistic(QStringLiteral("m_iHomepageOpened"), 1);
    QString address = tr("Homepage URL");
    address.replace(QStringLiteral("CODE_HOMEPAGEURL"), m_sHomepageUrl, Qt::CaseInsensitive);
    // An address the desktop cannot open is passed over.
    QDesktopServices::openUrl(QUrl(address));
}
