// The update check and the news: at start the version file and a statistics text are
// asked from the maker's server; a version file that arrives in time is kept in the user
// folder and read, a newer version is announced at once, and news change the logo
// button, which then shows them. Without a server, network or usable answer the program
// says nothing at start and the logo button opens the maker's web site; the menu's check
// then tells that no server is set up, or that its answer was of no use.

#include "shell/main_window.h"

#include "foundation/program_version.h"
#include "shell/file_downloader.h"
#include "shell/version_check.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/Helper/atomic_files.h"
#include "foundation/dialog_bases.h"
#include "foundation/program_state.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QUrl>

#include <cstdio>

namespace
{

const QString kVersionFile = QStringLiteral("versiondownload.ini");

// The notice and news boxes: the small button pair, larger from 3840 pixels on.
QString NoticeBoxStyle(bool wideButtons)
{
    const bool large = MP_UI_GetScreenWidth() >= 3840;
    const char *buttons = wideButtons
                              ? (large ? "min-width:110px; min-height: 30px" : "min-width:80px; min-height: 20px")
                              : (large ? "min-width:80px; min-height: 30px" : "min-width:50px; min-height: 20px");
    return QStringLiteral("QMessageBox { background-color: #5f5f5f; } QPushButton {") + QLatin1String(buttons) +
           QLatin1Char('}');
}

} // namespace

bool HDRMainWindow::IsDownloadReplyLate() const
{
    return MP_GetElapsedMs(m_dInitDoneStamp) > DownloadReplyWindowMs();
}

void HDRMainWindow::StartDownloads()
{
    // The replies have their time from the requests on: the recovery question and the
    // start document come first, and the time the user takes over them or a large picture
    // takes to load would otherwise turn every fresh reply into a late one.
    m_dInitDoneStamp = MP_GetTimeStamp();
    m_sDownloadedVersionText.clear();
    const QString server = DownloadServerAddress(QDir::currentPath());
    if (server.isEmpty())
        return;
    const QString versionAddress = VersionFileAddress(server);
    std::printf("Starting Download: %s\n", qPrintable(versionAddress));
    std::fflush(stdout);
    m_pVersionDownloader = new FileDownloader(QUrl(versionAddress, QUrl::TolerantMode), this);
    connect(m_pVersionDownloader, &FileDownloader::downloaded, this, &HDRMainWindow::getDownloadedVersionText);
    m_pStatDownloader = new FileDownloader(QUrl(StatisticsTextAddress(server), QUrl::TolerantMode), this);
    connect(m_pStatDownloader, &FileDownloader::downloaded, this, &HDRMainWindow::getDownloadedStatText);
}

void HDRMainWindow::getDownloadedVersionText()
{
    const QString productKey = ProductKey();
    const QString path = m_sUserDataPath + kVersionFile;
    const bool log = MP_UI_GetLogOutput() != 0;
    if (IsDownloadReplyLate()) {
        // The copy of an earlier start is read instead.
        std::printf("VersionText skipped (2000ms elapsed)\n");
    } else if (m_pVersionDownloader) {
        m_sDownloadedVersionText = QString::fromLatin1(m_pVersionDownloader->downloadedData());
        // The text is stored as it came, byte for byte, and only here in the user folder; the
        // copy of an earlier start stays until a whole new one takes its place.
        if (log)
            std::printf("Writing File: %s\n", qPrintable(path));
        QString cause;
        if (!Helper::WriteFileAtomically(path, m_sDownloadedVersionText.toLatin1() + '\n', &cause,
                                         Helper::FileAccess::Private))
            GUI::ShowWriteFailure(this, path, cause);
    }

    m_sUpdateInfoText.clear();
    m_sNewsText.clear();
    const SVersionFile version = ReadVersionFile(path, productKey, CProgramState::Instance()->GetLocale());
    m_sNewsText = version.news;
    std::printf("|%s| act: %d - dwn: %lld\n", qPrintable(productKey), kProgramVersionNumber,
                static_cast<long long>(version.Number()));
    std::fflush(stdout);
    m_sUpdateInfoText = UpdateNoticeHtml(version, productKey);
    ShowUpdateInformation(false);
    if (brennickLogoButton)
        brennickLogoButton->setIcon(QIcon::fromTheme(m_sNewsText.isEmpty() ? QStringLiteral("NeutralLogo")
                                                                           : QStringLiteral("NeutralLogoNews")));
}

void HDRMainWindow::getDownloadedStatText()
{
    if (IsDownloadReplyLate()) {
        std::printf("StatText skipped (2000ms elapsed)\n");
    } else if (m_pStatDownloader) {
        // Only logged: the text is not interpreted.
        std::printf("---------- downloaded stat/*.txt ------------\n");
        // Control characters from the server are not passed on to the log's terminal.
        QByteArray text = m_pStatDownloader->downloadedData();
        for (char &c : text)
            if ((uchar(c) < 0x20 && c != '\n' && c != '\t') || uchar(c) == 0x7f)
                c = '?';
        std::printf("%s\n", QString::fromLatin1(text).toLocal8Bit().constData());
        std::printf("------ end downloaded stat/*.txt ------------\n");
    }
    std::fflush(stdout);
}

void HDRMainWindow::ShowUpdateInformation(bool fromMenu)
{
    QString text;
    QString style;
    if (!m_sUpdateInfoText.isEmpty()) {
        text = m_sUpdateInfoText;
        style = NoticeBoxStyle(false);
    } else if (fromMenu) {
        // Only a version file from the server can tell that this version is the current one.
        QString verdict;
        if (DownloadServerAddress(QDir::currentPath()).isEmpty())
            verdict = tr("Es ist kein Update-Server eingerichtet: nach Updates wurde nicht gesucht.");
        else if (ReadVersionFile(m_sUserDataPath + kVersionFile, ProductKey(), CProgramState::Instance()->GetLocale())
                     .Number() <= 0)
            verdict = tr("Der Update-Server hat keine verwertbare Antwort gegeben.");
        else
            verdict = tr("Sie benutze die aktuelle Version");
        text = QStringLiteral("<center><p><font size=\"5\" color=\"#001f00\">") + verdict +
               QStringLiteral("</font></center>");
        style = NoticeBoxStyle(true);
    } else {
        return;
    }
    HDRMessageBox box(this, QMessageBox::Information, tr("Update-Information"), text, QString(), tr("Ok"));
    box.setStyleSheet(style);
    box.exec();
}

void HDRMainWindow::updateCheckOnMenu()
{
    // No new request: the box tells what the last evaluation found.
    ShowUpdateInformation(true);
}

void HDRMainWindow::brennickLogo()
{
    if (m_sNewsText.isEmpty()) {
        const QString site = MakerSiteAddress(QDir::currentPath());
        QDesktopServices::openUrl(QUrl(site.isEmpty() ? m_sHomepageUrl : site));
        return;
    }
    HDRMessageBox box(this, QMessageBox::Information, tr("Neuigkeiten"), m_sNewsText, QString(), tr("Ok"));
    // The news come from the server: shown as they are, never interpreted as markup.
    box.setTextFormat(Qt::PlainText);
    box.setStyleSheet(NoticeBoxStyle(false));
    box.exec();
}
