// The supported-camera window driven as a user would: the makers of a small table in the
// filter, the page for all makers and for one, and the page written as "rawformat.html"
// and handed to the desktop's file handler (a recorder of the test here).

#include "raw/cameras/rawformat_window.h"

#include "app/foundation/fake_main_window.h"
#include "app/foundation/modal_helpers.h"
#include "app/shell/window_fixture.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/desktop_queries.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include <utility>
#include <vector>

namespace rawformat_window_test
{

// What the program hands to the desktop's file handler.
class RawformatOpenedFiles : public QObject
{
    Q_OBJECT
public:
    RawformatOpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~RawformatOpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList m_Paths;
public slots:
    void open(const QUrl &url) { m_Paths << url.toLocalFile(); }
};

// A small table with the cases that matter: a model listed twice, a maker repeated inside
// a model, a maker that is a prefix of another word, one spelt in two cases, a name with
// markup characters and an entry without a blank.
const QStringList kRawformatTable = {
    QStringLiteral("Adobe Digital Negative (DNG)"),
    QStringLiteral("Digital Bolex D16"),
    QStringLiteral("Digital Bolex D16M"),
    QStringLiteral("Kodak DCS460"),
    QStringLiteral("Kodak DCS460M"),
    QStringLiteral("Kodak DCS460"),
    QStringLiteral("Kodakery X1"),
    QStringLiteral("Ricoh GXR Ricoh Lens A16 24-85mm F3.5-5.5"),
    QStringLiteral("RICOH Caplio GX100"),
    QStringLiteral("Acme <Pro> & Co"),
    QStringLiteral("Zenit"),
};

// The maker headings of a page with their counts, in page order.
std::vector<std::pair<QString, int>> RawformatHeadings(const QString &page)
{
    std::vector<std::pair<QString, int>> headings;
    static const QRegularExpression heading(QStringLiteral("<u>(.*?) \\((\\d+)\\)</u>"));
    for (const auto &match : heading.globalMatch(page))
        headings.emplace_back(match.captured(1), match.captured(2).toInt());
    return headings;
}

class RawformatWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        m_Window = std::make_unique<HDRRawformatWindow>(nullptr, kRawformatTable);
        m_Window->show();
        m_pCombo = m_Window->findChild<GUI::CComboBox *>(QStringLiteral("rawformatMakerCombo"));
        m_pBrowser = m_Window->findChild<QTextBrowser *>(QStringLiteral("rawformatTextBrowser"));
        ASSERT_TRUE(m_pCombo && m_pBrowser);
    }

    QString PagePath() const { return Helper::UserFolder() + QStringLiteral("rawformat.html"); }

    std::unique_ptr<HDRRawformatWindow> m_Window;
    GUI::CComboBox *m_pCombo = nullptr;
    QTextBrowser *m_pBrowser = nullptr;
};

TEST_F(RawformatWindow, ListsEveryMakerWithItsModelsAsText)
{
    const QStringList makers = {"Adobe", "Digital", "Kodak", "Kodakery", "Ricoh", "Acme", "Zenit"};
    EXPECT_EQ(m_Window->Makers(), makers);
    ASSERT_EQ(m_pCombo->count(), makers.size() + 2);
    EXPECT_EQ(m_pCombo->itemText(0), HDRRawformatWindow::tr("alle Hersteller"));
    for (int k = 0; k < makers.size(); ++k)
        EXPECT_EQ(m_pCombo->itemText(k + 2), makers[k]);
    EXPECT_EQ(m_pCombo->currentIndex(), 0);

    const QString page = m_Window->PageText();
    EXPECT_TRUE(page.startsWith(QStringLiteral("<center><p><font size=6><b>") +
                                HDRRawformatWindow::tr("Rawformat Title") + QStringLiteral(" (11)</b>")));
    EXPECT_TRUE(page.contains(QStringLiteral("V7.23.03822")));
    EXPECT_FALSE(page.contains(QStringLiteral("<i>"))) << "no filter line";
    // Every entry under exactly one maker: "Kodakery" keeps its own camera, the two
    // spellings of Ricoh are one maker.
    const std::vector<std::pair<QString, int>> headings = {{"Adobe", 1}, {"Digital", 2}, {"Kodak", 3}, {"Kodakery", 1},
                                                           {"Ricoh", 2}, {"Acme", 1},    {"Zenit", 1}};
    EXPECT_EQ(RawformatHeadings(page), headings);
    for (const char *model :
         {"<p>Digital Negative (DNG)</p>", "<p>Bolex D16M</p>", "<p>GXR Lens A16 24-85mm F3.5-5.5</p>",
          "<p>Caplio GX100</p>", "<p>&lt;Pro&gt; &amp; Co</p>", "<p>Zenit</p>"})
        EXPECT_TRUE(page.contains(QLatin1String(model))) << model;
    EXPECT_EQ(page.count(QStringLiteral("<p>DCS460</p>")), 2);
    EXPECT_FALSE(page.contains(QStringLiteral("<Pro>")));
    // The browser shows the page as text.
    EXPECT_TRUE(m_pBrowser->toPlainText().contains(QStringLiteral("<Pro> & Co")));
}

TEST_F(RawformatWindow, ChoosingAMakerListsOnlyItsCameras)
{
    m_pCombo->setFocus();
    m_pCombo->setCurrentIndex(2 + 2); // Kodak
    const QString page = m_Window->PageText();
    EXPECT_TRUE(
        page.contains(QStringLiteral("<i>") + HDRRawformatWindow::tr("Suchfilter") + QStringLiteral(": Kodak</i>")));
    EXPECT_EQ(RawformatHeadings(page), (std::vector<std::pair<QString, int>>{{"Kodak", 3}}));
    EXPECT_EQ(page.count(QStringLiteral("<p>DCS460</p>")), 2);
    EXPECT_FALSE(page.contains(QStringLiteral("X1")));
    EXPECT_TRUE(page.contains(QStringLiteral(" (11)</b>"))) << "the title still counts the whole table";
    EXPECT_FALSE(m_pBrowser->toPlainText().contains(QStringLiteral("Zenit")));

    // The filter stays over a new showing.
    m_Window->hide();
    m_Window->show();
    EXPECT_EQ(RawformatHeadings(m_Window->PageText()).size(), 1u);

    // The separator row names no maker: every maker shows, without a filter line.
    m_pCombo->setCurrentIndex(1);
    EXPECT_EQ(RawformatHeadings(m_Window->PageText()).size(), 7u);
    EXPECT_FALSE(m_Window->PageText().contains(QStringLiteral("<i>")));
}

TEST_F(RawformatWindow, BrowserButtonWritesThePageAndOpensIt)
{
    RawformatOpenedFiles opened;
    auto *button = m_Window->findChild<QPushButton *>(QStringLiteral("rawformatBrowserButton"));
    ASSERT_TRUE(button);
    {
        // A longer page from before must not leave its tail behind.
        QFile old(PagePath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(200000, 'x'));
    }
    m_pCombo->setCurrentIndex(5 + 2); // Acme
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(opened.m_Paths, QStringList{PagePath()});
    QFile page(PagePath());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(page.readAll());
    EXPECT_EQ(written, QStringLiteral("<font face=Arial,Verdana>") + m_Window->PageText() + QStringLiteral("\n"));
    EXPECT_TRUE(written.contains(QStringLiteral("&lt;Pro&gt; &amp; Co")));
    EXPECT_FALSE(written.contains(QStringLiteral("Kodak")));
    page.close();

    // Where the page cannot be written, nothing is opened.
    ASSERT_TRUE(QFile::remove(PagePath()));
    ASSERT_TRUE(QDir().mkpath(PagePath()));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opened.m_Paths.size(), 1);
    QDir(PagePath()).removeRecursively();
}

TEST(RawformatBrowserSize, TakesSeventyPercentOfTheWidthAndShrinksToFit)
{
    // 0.7 - 0.05 in single precision lies just below 0.65: 3000 gives 1949, not 1950.
    const struct {
        int screenWidth, screenHeight, width, height;
    } cases[] = {{1920, 1080, 1344, 672}, {1280, 1024, 896, 448}, {3000, 1000, 1949, 974}, {3000, 1050, 1949, 974}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screenWidth * 10000 + c.screenHeight);
        EXPECT_EQ(RawformatBrowserSize(c.screenWidth, c.screenHeight), QSize(c.width, c.height));
    }
    // A screen no browser fits ends at the smallest step instead of looping on.
    const QSize least = RawformatBrowserSize(4000, 0);
    EXPECT_GT(least.width(), 0);
    EXPECT_LE(least.width(), 4000 / 10);
}

TEST_F(RawformatWindow, BrowserTakesItsSizeFromTheScreen)
{
    const QRect screen = Helper::GetScreenGeometry();
    EXPECT_EQ(m_pBrowser->size(), RawformatBrowserSize(screen.width(), screen.height()));
}

// The reader's own table: every one of its cameras is counted under exactly one maker.
TEST(RawformatCameraTable, ReaderTableListsEveryCameraOnce)
{
    qm_test::StartEngineWithScreenWidth(1920);
    HDRRawformatWindow window(nullptr);
    window.show();
    const QStringList &cameras = window.Cameras();
    ASSERT_GT(cameras.size(), 100);
    int counted = 0;
    for (const auto &heading : RawformatHeadings(window.PageText()))
        counted += heading.second;
    EXPECT_EQ(counted, cameras.size());
    EXPECT_EQ(RawformatHeadings(window.PageText()).size(), static_cast<size_t>(window.Makers().size()));
}

class RawformatMainWindow : public qm_test::MainWindowFixture
{
};

TEST_F(RawformatMainWindow, InformationMenuRunsTheOneWindow)
{
    std::unique_ptr<HDRMainWindow> window = Open();
    auto *rawformat = window->findChild<HDRRawformatWindow *>(QStringLiteral("Rawformat window"));
    ASSERT_TRUE(rawformat);
    EXPECT_EQ(rawformat->parentWidget(), window.get());
    QAction *action = nullptr;
    for (QAction *candidate : window->findChildren<QAction *>())
        if (candidate->text() == HDRMainWindow::tr("Rawformat Window..."))
            action = candidate;
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->isEnabled());
    QWidget *shown = nullptr;
    auto close = qm_test::WhenModalShows([&](QWidget *modal) {
        shown = modal;
        modal->findChild<QPushButton *>(QStringLiteral("rawformatCloseButton"))->click();
    });
    action->trigger();
    EXPECT_EQ(shown, rawformat);
    EXPECT_FALSE(rawformat->isVisible());
}

} // namespace rawformat_window_test

#include "rawformat_window_test.moc"
