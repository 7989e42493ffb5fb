// The update check of the real main window against a small HTTP server started by the
// test: what the version file announces, what the news change, and that no server, no
// answer or a bad answer leaves the program quiet.

#include "window_fixture.h"

#include "app/foundation/modal_helpers.h"
#include "support/window_input.h"

#include "shell/file_downloader.h"
#include "shell/version_check.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <map>

namespace main_window_downloads_test {

QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

// Answers each GET with the reply its path names; an unknown path gets 404. A reply of
// A reply without `answer` closes the connection without one.
class LocalWebServer
{
public:
    struct SReply {
        int status = 200;
        QByteArray body;
        bool answer = true;
    };

    LocalWebServer()
    {
        QObject::connect(&m_Server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_Server.nextPendingConnection())
                Serve(socket);
        });
        EXPECT_TRUE(m_Server.listen(QHostAddress::LocalHost));
    }

    QString Address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_Server.serverPort()); }
    void Set(const QString &path, SReply reply) { m_Replies[path] = std::move(reply); }
    QStringList Requested() const { return m_Requested; }

private:
    void Serve(QTcpSocket *socket)
    {
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> firstLine = request->left(request->indexOf("\r\n")).split(' ');
            const QString path = firstLine.size() > 1 ? QUrl::fromPercentEncoding(firstLine[1]) : QString();
            m_Requested << path;
            const auto found = m_Replies.find(path);
            const SReply reply = found != m_Replies.end() ? found->second : SReply{404, "not here"};
            if (reply.answer) {
                socket->write("HTTP/1.1 " + QByteArray::number(reply.status) +
                              (reply.status == 200 ? " OK" : " Error") + "\r\nContent-Type: text/plain\r\n" +
                              "Content-Length: " + QByteArray::number(reply.body.size()) +
                              "\r\nConnection: close\r\n\r\n" + reply.body);
                socket->flush();
                socket->disconnectFromHost();
            } else {
                socket->abort();
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_Server;
    std::map<QString, SReply> m_Replies;
    QStringList m_Requested;
};

class MainWindowDownloads : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QFile::remove(QStringLiteral("settings/link_velquin.ini"));
        // Slow test machines must not turn a reply into a late one.
        SetDownloadReplyWindowMs(60000.0);
    }
    void TearDown() override
    {
        m_Window.reset();
        QFile::remove(QStringLiteral("settings/link_velquin.ini"));
        SetDownloadReplyWindowMs(2000.0);
    }

    void InstallServer(const QString &address)
    {
        QSettings link(QStringLiteral("settings/link_velquin.ini"), QSettings::IniFormat);
        link.setValue(QStringLiteral("downloadserver"), address);
    }

    QString VersionFile() const { return m_sUserFolder + QStringLiteral("versiondownload.ini"); }

    // A loaded machine running the sanitizers can take many seconds for a reply: waits for
    // what must come are this long at most, and end as soon as it has come.
    static constexpr int kMostWaitMs = 60000;

    // Opens the window and lets the event loop run until the version reply has been
    // evaluated (the version file is written) or `mostMs` have passed. Every box that
    // shows meanwhile is recorded and closed.
    void OpenAndWaitForTheVersionReply(int mostMs = kMostWaitMs)
    {
        m_Window = Open();
        auto boxes = qm_test::WhenModalShows([this](QWidget *modal) { RecordAndClose(modal); });
        testing::internal::CaptureStdout();
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(VersionFile()) && clock.elapsed() < mostMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The box, when there is one, comes right after the file.
        while (clock.elapsed() < mostMs && m_Boxes.isEmpty() && m_bExpectBox)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_sReplyOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
    }

    // Runs the event loop, collecting what the program prints, until `done(printed)`
    // holds or kMostWaitMs have passed.
    template <class Done> QString CollectOutputUntil(Done done)
    {
        QString printed;
        QElapsedTimer clock;
        clock.start();
        while (!done(printed) && clock.elapsed() < kMostWaitMs) {
            testing::internal::CaptureStdout();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            printed += QString::fromStdString(testing::internal::GetCapturedStdout());
        }
        return printed;
    }

    void RecordAndClose(QWidget *modal)
    {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            m_Boxes << box->windowTitle() + QStringLiteral(" | ") + box->text();
            box->reject();
        }
    }

    // The box the menu's update check shows.
    QString MenuCheckBox()
    {
        m_Boxes.clear();
        auto close = qm_test::WhenModalShows([this](QWidget *modal) { RecordAndClose(modal); });
        m_Window->updateCheckOnMenu();
        return m_Boxes.value(0);
    }

    QString LogoIconName() const
    {
        auto *logo = m_Window->findChild<QPushButton *>(QStringLiteral("brennickLogoButton"));
        return logo ? logo->icon().name() : QStringLiteral("no logo button");
    }

    static QByteArray VersionText(int major, int minor, int build, const QByteArray &extra = QByteArray())
    {
        const QByteArray key = ProductKey().toLatin1();
        return key + "_major=" + QByteArray::number(major) + "\n" + key + "_minor=" + QByteArray::number(minor) + "\n" +
               key + "_build=" + QByteArray::number(build) + "\n" + extra;
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    QStringList m_Boxes;
    QString m_sReplyOutput;
    bool m_bExpectBox = false;
    LocalWebServer m_Server;
};

TEST(VersionCheck, TheFileAnnouncesOnlyANewerVersion)
{
    QTemporaryDir temp(QDir::currentPath() + QStringLiteral("/tmpXXXXXX"));
    const QString key = ProductKey();
    const struct {
        const char *lines;
        bool announced;
        const char *shown;
    } cases[] = {
        {"_major=7\n{}_minor=23\n{}_build=3822\n", false, ""},
        {"_major=7\n{}_minor=23\n{}_build=3823\n{}_win_url=https://example.org/get\n", true, " V7.23.03823"},
        {"_major=8\n", true, " V8.00.00000"},
        {"_major=6\n{}_minor=99\n{}_build=99999\n", false, ""},
        // A link that is no web address is left out of the notice.
        {"_major=9\n{}_win_url=javascript:alert(1)\n", true, " V9.00.00000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        const QString path = temp.filePath(QStringLiteral("versions.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((key + QString::fromLatin1(c.lines).replace(QStringLiteral("{}"), key)).toLatin1());
        file.close();
        const SVersionFile version = ReadVersionFile(path, key, QStringLiteral("en_GB"));
        const QString notice = UpdateNoticeHtml(version, key);
        EXPECT_EQ(!notice.isEmpty(), c.announced);
        if (c.announced) {
            EXPECT_TRUE(notice.contains(key.toHtmlEscaped() + QLatin1String(c.shown))) << notice.toStdString();
            EXPECT_FALSE(notice.contains(QStringLiteral("javascript")));
        }
    }
}

TEST(VersionCheck, TheNewsFollowTheLocale)
{
    QTemporaryDir temp(QDir::currentPath() + QStringLiteral("/tmpXXXXXX"));
    const QString key = ProductKey();
    const QString path = temp.filePath(QStringLiteral("versions.ini"));
    QSettings file(path, QSettings::IniFormat);
    file.setValue(key + QStringLiteral("_de_DE"), QStringLiteral("Neues"));
    file.setValue(key + QStringLiteral("_fr_FR"), QStringLiteral("Nouveau"));
    file.setValue(key + QStringLiteral("_en_GB"), QStringLiteral("News"));
    file.sync();
    const struct {
        const char *locale;
        const char *news;
    } cases[] = {{"de_DE", "Neues"}, {"fr_FR", "Nouveau"}, {"en_GB", "News"}, {"en_US", "News"}, {"it_IT", "News"}};
    for (const auto &c : cases)
        EXPECT_EQ(ReadVersionFile(path, key, QString::fromLatin1(c.locale)).news, QString::fromUtf8(c.news))
            << c.locale;
}

TEST_F(MainWindowDownloads, WithoutAServerNothingIsAskedAndNothingShown)
{
    m_Window = Open();
    auto boxes = qm_test::WhenModalShows([this](QWidget *modal) { RecordAndClose(modal); });
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_TRUE(m_Boxes.isEmpty());
    EXPECT_FALSE(m_sOutput.contains(QStringLiteral("Starting Download")));
    EXPECT_TRUE(m_Server.Requested().isEmpty());
    EXPECT_FALSE(QFile::exists(VersionFile()));
    EXPECT_EQ(LogoIconName(), QStringLiteral("NeutralLogo"));
    // The menu's check tells that it could not look, not that the program is current.
    const QString verdict = MenuCheckBox();
    EXPECT_TRUE(verdict.contains(T("Es ist kein Update-Server eingerichtet: nach Updates wurde nicht gesucht.")))
        << verdict.toStdString();
    EXPECT_FALSE(verdict.contains(T("Sie benutze die aktuelle Version")));
}

TEST_F(MainWindowDownloads, ANewerVersionIsAnnouncedAtOnceAndTheNewsChangeTheLogo)
{
    const QByteArray news = "_en_GB=<b>Spring sale</b>\n";
    const QByteArray text = VersionText(7, 23, 3823, ProductKey().toLatin1() + news);
    m_Server.Set(QStringLiteral("/products/int/versions.ini"), {200, text});
    // The statistics text is only logged, without the control characters it may hold.
    m_Server.Set(StatisticsTextAddress(QString()), {200, "visits: 12\x1b[2J\x07"});
    InstallServer(m_Server.Address());
    m_bExpectBox = true;
    OpenAndWaitForTheVersionReply();
    // The version reply came first; the statistics reply may still be on its way.
    const QString before = m_sReplyOutput;
    m_sReplyOutput += CollectOutputUntil(
        [&](const QString &printed) { return (before + printed).contains(QStringLiteral("end downloaded stat")); });
    EXPECT_TRUE(m_sReplyOutput.contains(QStringLiteral("visits: 12?[2J?"))) << m_sReplyOutput.toStdString();

    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("Starting Download: ") + m_Server.Address() +
                                   QStringLiteral("/products/int/versions.ini")));
    EXPECT_TRUE(m_Server.Requested().contains(QStringLiteral("/products/int/versions.ini")));
    EXPECT_TRUE(m_Server.Requested().contains(StatisticsTextAddress(QString())));
    EXPECT_TRUE(StatisticsTextAddress(QString()).endsWith(QStringLiteral("_Windows 64-Bit.txt")));

    // Kept as it came, with one line end more, in the user folder.
    QFile stored(VersionFile());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), text + "\n");

    ASSERT_EQ(m_Boxes.size(), 1);
    EXPECT_TRUE(m_Boxes[0].startsWith(T("Update-Information")));
    EXPECT_TRUE(m_Boxes[0].contains(T("Eine neue Version ist verfügbar")));
    EXPECT_TRUE(m_Boxes[0].contains(ProductKey() + QStringLiteral(" V7.23.03823")));
    EXPECT_EQ(LogoIconName(), QStringLiteral("NeutralLogoNews"));
    // The menu shows the same notice; the logo button the news, as plain text.
    EXPECT_TRUE(MenuCheckBox().contains(QStringLiteral("V7.23.03823")));
    m_Boxes.clear();
    auto close = qm_test::WhenModalShows([this](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            RecordAndClose(modal);
        }
    });
    m_Window->findChild<QPushButton *>(QStringLiteral("brennickLogoButton"))->click();
    ASSERT_EQ(m_Boxes.size(), 1);
    EXPECT_EQ(m_Boxes[0], T("Neuigkeiten") + QStringLiteral(" | <b>Spring sale</b>"));
}

TEST_F(MainWindowDownloads, NoAnswerOrABadAnswerLeavesTheProgramQuiet)
{
    const QByteArray tooLarge = VersionText(9, 0, 0) + QByteArray(FileDownloader::kMaxBytes + 10, 'x');
    const char *const noAnswer = "Der Update-Server hat keine verwertbare Antwort gegeben.";
    const struct {
        const char *name;
        LocalWebServer::SReply reply;
        const char *menuVerdict;
    } cases[] = {
        {"server error", {500, VersionText(9, 0, 0)}, noAnswer},
        {"missing file", {404, VersionText(9, 0, 0)}, noAnswer},
        {"connection dropped", {200, QByteArray(), false}, noAnswer},
        {"larger than allowed", {200, tooLarge}, noAnswer},
        {"not a version file", {200, QByteArray("\x01\x02\xff garbage [[[ = = \n\0\0", 20)}, noAnswer},
        // Nothing newer: quiet too, and the menu's check finds this version current.
        {"this version", {200, VersionText(7, 23, 3822)}, "Sie benutze die aktuelle Version"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(VersionFile());
        m_Boxes.clear();
        m_Server.Set(QStringLiteral("/products/int/versions.ini"), c.reply);
        InstallServer(m_Server.Address());
        OpenAndWaitForTheVersionReply();
        EXPECT_TRUE(QFile::exists(VersionFile()));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(m_Boxes.isEmpty()) << m_Boxes.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(LogoIconName(), QStringLiteral("NeutralLogo"));
        EXPECT_TRUE(MenuCheckBox().contains(T(c.menuVerdict)));
        m_Window.reset();
    }

    // An installation address that is no web address is not asked at all.
    QFile::remove(VersionFile());
    m_Boxes.clear();
    const int asked = int(m_Server.Requested().size());
    InstallServer(QStringLiteral("file://") + m_sUserFolder);
    OpenAndWaitForTheVersionReply(5000); // nothing must come: the time to come wrongly
    EXPECT_TRUE(m_Boxes.isEmpty());
    EXPECT_EQ(m_Server.Requested().size(), asked);
    EXPECT_EQ(LogoIconName(), QStringLiteral("NeutralLogo"));
}

TEST_F(MainWindowDownloads, ALateReplyLeavesTheStoredFileToBeRead)
{
    m_Server.Set(QStringLiteral("/products/int/versions.ini"), {200, VersionText(7, 0, 0)});
    InstallServer(m_Server.Address());
    // From an earlier start.
    {
        QFile stored(VersionFile());
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
        stored.write(VersionText(7, 24, 1));
    }
    SetDownloadReplyWindowMs(-1.0);
    m_Window = Open();
    auto boxes = qm_test::WhenModalShows([this](QWidget *modal) { RecordAndClose(modal); });
    const QString output = CollectOutputUntil([this](const QString &) { return !m_Boxes.isEmpty(); });
    EXPECT_TRUE(output.contains(QStringLiteral("VersionText skipped (2000ms elapsed)")));
    ASSERT_EQ(m_Boxes.size(), 1);
    EXPECT_TRUE(m_Boxes[0].contains(QStringLiteral("V7.24.00001")));
    QFile stored(VersionFile());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), VersionText(7, 24, 1)) << "left as it was";
}

// The reply has its two seconds from the request on: a start that first asks about the
// recovery project, and waits while the user reads the question, still announces the newer
// version instead of taking the fresh reply for a late one.
TEST_F(MainWindowDownloads, TheTimeTheUserTakesAtTheStartDoesNotMakeTheReplyLate)
{
    m_Server.Set(QStringLiteral("/products/int/versions.ini"), {200, VersionText(7, 24, 2)});
    InstallServer(m_Server.Address());
    QFile recovery(m_sUserFolder + QStringLiteral("Recover.quillmereProject"));
    ASSERT_TRUE(recovery.open(QIODevice::WriteOnly));
    recovery.close();
    SetDownloadReplyWindowMs(3000.0);
    // The user reads the question for longer than the replies may take, then declines.
    QElapsedTimer reading;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->windowTitle() != T("Automatisch gespeichertes Projekt"))
            return;
        if (!reading.isValid())
            reading.start();
        if (reading.elapsed() < 3500)
            return;
        for (QAbstractButton *button : box->buttons())
            if (button->text() == T("Nein"))
                qm_test::ClickInWindow(button);
    });
    user.start(20);
    m_Window = Open();
    user.stop();
    EXPECT_TRUE(reading.isValid()) << "the question was asked";
    auto boxes = qm_test::WhenModalShows([this](QWidget *modal) { RecordAndClose(modal); });
    const QString output = CollectOutputUntil([this](const QString &) { return !m_Boxes.isEmpty(); });
    EXPECT_FALSE(QFile::exists(recovery.fileName())) << "declined";
    EXPECT_FALSE(output.contains(QStringLiteral("VersionText skipped"))) << output.toStdString();
    ASSERT_EQ(m_Boxes.size(), 1);
    EXPECT_TRUE(m_Boxes[0].contains(QStringLiteral("V7.24.00002")));
}

} // namespace main_window_downloads_test
