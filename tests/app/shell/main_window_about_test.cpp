// The information menu of the real main window: the about window with its texts and
// sizes, the home page, and the logo button without news. Addresses go to a handler of
// the test instead of the desktop's browser.

#include "window_fixture.h"

#include "app/foundation/modal_helpers.h"

#include "foundation/program_state.h"
#include "foundation/statistic.h"
#include "shell/about_window.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTextBrowser>

namespace main_window_about_test {

// Takes the addresses the program asks the desktop to open.
class AddressRecorder : public QObject
{
    Q_OBJECT
public:
    // Qt calls the handler by its name, so "open" has to stay a slot with exactly this name, and
    // the class needs Q_OBJECT and the moc include at the end.
    AddressRecorder()
    {
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // The handlers hold for the whole process; taking them off gives later tests the desktop's
    // normal behaviour back.
    ~AddressRecorder() override
    {
        for (const char *scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened << url.toString(); }
};

class MainWindowAbout : public qm_test::MainWindowFixture
{
protected:
    // In English, whose texts carry the home page's placeholder.
    void SetUp() override
    {
        // The order matters: the base fixture comes first, then the old state and the saved
        // language file go, so that InitLanguage starts on a new state with no earlier choice.
        // What it prints is caught and dropped.
        MainWindowFixture::SetUp();
        CProgramState::Destroy();
        QFile::remove(CProgramState::LanguageFilePath());
        testing::internal::CaptureStdout();
        CProgramState::Instance()->InitLanguage(QStringLiteral("en_GB"));
        testing::internal::GetCapturedStdout();
        QCoreApplication::installTranslator(CProgramState::Instance()->Translator());
    }
    void TearDown() override
    {
        // The window goes first, while the translator and the program state still exist. The
        // translator is fetched from the state, so it is removed before Destroy.
        m_Window.reset();
        QCoreApplication::removeTranslator(CProgramState::Instance()->Translator());
        CProgramState::Destroy();
        // Written by the home page test only; for the other test there is nothing to remove.
        QFile::remove(QStringLiteral("settings/link_velquin.ini"));
        // The about test leaves the engine at a screen width of 3840, so the usual width is set
        // again for whatever runs next.
        qm_test::StartEngineWithScreenWidth(1920);
    }

    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowAbout, AboutWindowShowsTheVersionAndTheHomePageAndIsCountedEachTime)
{
    // Width and height do not grow together: from 1920 to 3000 only the boxes widen, from 740 to
    // 820, and the text height rises from 150 to 200 only at 3840.
    const struct {
        int screen, boxWidth, textHeight;
    } cases[] = {{1920, 740, 150}, {3000, 820, 150}, {3840, 1130, 200}};
    for (const auto &[screen, boxWidth, textHeight] : cases) {
        SCOPED_TRACE(screen);
        // The engine gets its screen width before the window opens, so that the window is built
        // for it.
        qm_test::StartEngineWithScreenWidth(screen);
        m_Window = Open();
        const QString homepage = HDRMainWindow::tr("HomepageURL NEUTRAL");
        // The counter need not start at zero, so the checks use the difference: after the second
        // opening it must be this value plus 2.
        const int counted = m_Window->Statistic()->Value(QStringLiteral("m_iAboutOpened"));
        for (int time = 1; time <= 2; ++time) {
            QStringList texts;
            QList<int> widths, heights;
            // Has to be set up before about() is called, which returns only when the modal window
            // is closed. The callback measures the open window and then clicks OK, as the window's
            // contents can't be read afterwards.
            auto look = qm_test::WhenModalShows([&](QWidget *modal) {
                for (const QGroupBox *box : modal->findChildren<QGroupBox *>())
                    widths << box->width();
                for (const QTextBrowser *browser : modal->findChildren<QTextBrowser *>()) {
                    heights << browser->height();
                    texts << browser->toPlainText();
                }
                modal->findChild<QPushButton *>(QStringLiteral("aboutOkButton"))->click();
            });
            m_Window->about();
            // Also shows that the callback ran, and guards the access to texts[0] below.
            ASSERT_EQ(texts.size(), 3);
            // The product name once, then the version.
            EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Quillmere 7 - V7.23.03822 - "))) << texts[0].toStdString();
            EXPECT_TRUE(texts[0].contains(homepage)) << texts[0].toStdString();
            // The placeholder in the translated text must have been replaced by the address.
            EXPECT_FALSE(texts[0].contains(QStringLiteral("CODE_HOMEPAGEURL")));
            EXPECT_EQ(widths, (QList<int>{boxWidth, boxWidth, boxWidth}));
            EXPECT_EQ(heights, (QList<int>{textHeight, textHeight, textHeight}));
            EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iAboutOpened")), counted + time);
        }
        // Closed before the next pass starts the engine with another width.
        m_Window.reset();
    }
}

TEST_F(MainWindowAbout, HomePageAndLogoOpenTheirAddresses)
{
    {
        // The inner block ends the QSettings object, which writes the file before the window
        // opens.
        QSettings link(QStringLiteral("settings/link_velquin.ini"), QSettings::IniFormat);
        link.setValue(QStringLiteral("makerpage"), QStringLiteral("https://maker.example/"));
    }
    m_Window = Open();
    AddressRecorder addresses;
    m_Window->homepage();
    // Checked directly after the call, with no event loop in between: the handler runs within
    // homepage() itself. The check also guards the index below.
    ASSERT_EQ(addresses.opened.size(), 1);
    EXPECT_EQ(addresses.opened[0], HDRMainWindow::tr("HomepageURL NEUTRAL"));
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iHomepageOpened")), 1);

    // Without news the logo button opens the maker's site.
    m_Window->findChild<QPushButton *>(QStringLiteral("brennickLogoButton"))->click();
    // The list keeps the home page's entry, so the button's address is the second one.
    ASSERT_EQ(addresses.opened.size(), 2);
    EXPECT_EQ(addresses.opened[1], QStringLiteral("https://maker.example/"));
}

} // namespace main_window_about_test

#include "main_window_about_test.moc"
