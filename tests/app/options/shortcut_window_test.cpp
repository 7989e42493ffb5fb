// The shortcut overview: the key texts, the browser size by screen, the page built from
// the sequences a shortcut manager recorded, and "shortcuts.html" written and handed to
// the desktop (a handler of the test takes the address).

#include "options/shortcut_window.h"

#include "app/foundation/fake_main_window.h"

#include "foundation/Helper/user_folder.h"
#include "foundation/shortcut_manager.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTextBrowser>
#include <QUrl>

namespace shortcut_window_test
{

// Takes the local files the program asks the desktop to open.
class FileOpenRecorder : public QObject
{
    Q_OBJECT
public:
    FileOpenRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FileOpenRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened << url.toLocalFile(); }
};

class ShortcutWindow : public testing::Test
{
protected:
    void SetUp() override { qm_test::StartEngineWithScreenWidth(1920); }

    // A manager over a file of the given keys, with the lookups the windows would make.
    static std::unique_ptr<CShortcutManager> RecordedManager()
    {
        {
            QSettings file(QStringLiteral("shortcuts_test.ini"), QSettings::IniFormat);
            file.setValue(QStringLiteral("Menu/loadImageAct"), QStringLiteral("Ctrl+I"));
            file.setValue(QStringLiteral("Menu/newProjectAct"), QStringLiteral("Ctrl+N"));
            file.setValue(QStringLiteral("CropWindow/moveUp"), QStringLiteral("Qt::Key_Up"));
        }
        auto manager = std::make_unique<CShortcutManager>(QStringLiteral("shortcuts_test.ini"));
        manager->SetCategory(QStringLiteral("Menu"));
        manager->GetKeySequence(QStringLiteral("loadImageAct"), 0);
        manager->GetKeySequence(QStringLiteral("newProjectAct"), 0);
        manager->SetCategory(QStringLiteral("CropWindow"));
        // The move keys alone and with Shift and Control.
        for (int variant = 0; variant < 3; ++variant)
            manager->GetKeySequence(QStringLiteral("moveUp"), variant);
        return manager;
    }

    qm_test::FakeMainWindow m_Main;
};

TEST_F(ShortcutWindow, KeyTextsAndBrowserSizes)
{
    const struct {
        QKeySequence sequence;
        const char *text;
    } keys[] = {
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up), "KEY_Ctrl KEY_Shift KEY_Up"},
        {QKeySequence(Qt::Key_PageUp), "KEY_PgU"},
        {QKeySequence(Qt::ALT | Qt::Key_PageDown), "KEY_Alt KEY_PgD"},
        {QKeySequence(Qt::Key_Delete), "KEY_Del"},
        {QKeySequence(Qt::CTRL | Qt::Key_Space), "KEY_Ctrl KEY_Space"},
        {QKeySequence(Qt::Key_Left), "KEY_Left"},
        {QKeySequence(Qt::CTRL | Qt::Key_I), "KEY_Ctrl I"},
    };
    for (const auto &[sequence, text] : keys)
        EXPECT_EQ(HDRShortcutWindow::KeyText(sequence), QLatin1String(text)) << text;

    const struct {
        int screenWidth, screenHeight;
        QSize browser;
    } screens[] = {
        {1920, 1080, QSize(1344, 672)},  {1280, 600, QSize(896, 448)}, {2000, 700, QSize(1300, 650)},
        {5000, 1400, QSize(2749, 1374)}, {5000, 100, QSize(499, 249)},
    };
    for (const auto &[width, height, browser] : screens)
        EXPECT_EQ(HDRShortcutWindow::BrowserSize(width, height), browser) << width << " x " << height;
}

TEST_F(ShortcutWindow, PageListsTheRecordedShortcutsByCategory)
{
    HDRShortcutWindow window(&m_Main);
    window.CreateShortcutPage(nullptr);
    EXPECT_TRUE(window.PageText().isEmpty());

    const auto manager = RecordedManager();
    window.CreateShortcutPage(manager.get());
    const QString page = window.PageText();
    EXPECT_TRUE(page.startsWith(QStringLiteral("<center><p><font size=6><b>Shortcut Title</b></font></p></center>")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("<br>")));
    // Every category has its heading, with or without entries.
    EXPECT_EQ(page.count(QStringLiteral("<u>Category [")), 8);
    EXPECT_TRUE(page.contains(QStringLiteral("<u>Category [HistoryViewer]</u>")));
    // Only recorded actions have entries; newProjectAct takes its own description key.
    EXPECT_EQ(page.count(QStringLiteral("<font size=4><b>")), 3);
    EXPECT_TRUE(page.contains(QStringLiteral("<center><p><font size=5>[Menu]loadImageAct</font><br><font size=4><b>"
                                             "KEY_Ctrl I</b></font></p></center>")));
    EXPECT_TRUE(page.contains(QStringLiteral("[Menu]newprojectact</font>")));
    // Several sequences of one action on one line, in the recorded order.
    EXPECT_TRUE(page.contains(QStringLiteral("<b>KEY_Up, KEY_Shift KEY_Up, KEY_Ctrl KEY_Up</b>")));
    EXPECT_EQ(window.findChild<QTextBrowser *>(QStringLiteral("shortcutBrowser"))->toPlainText().isEmpty(), false);

    // A second page replaces the first.
    window.CreateShortcutPage(manager.get());
    EXPECT_EQ(window.PageText(), page);
}

TEST_F(ShortcutWindow, BrowserButtonWritesTheFileAndOpensIt)
{
    HDRShortcutWindow window(&m_Main);
    const auto manager = RecordedManager();
    window.CreateShortcutPage(manager.get());
    QDir().mkpath(Helper::UserFolder());
    const QString path = HDRShortcutWindow::HtmlFilePath();
    EXPECT_EQ(path, Helper::UserFolder() + QStringLiteral("shortcuts.html"));
    {
        // An older, longer file is replaced whole.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }

    FileOpenRecorder desktop;
    window.findChild<QPushButton *>(QStringLiteral("shortcutBrowserButton"))->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.startsWith("<font face=Arial,Verdana><center><p><font size=6><b>"));
    EXPECT_TRUE(written.endsWith("<br>\n"));
    EXPECT_FALSE(written.contains('\r'));
    EXPECT_TRUE(written.contains("KEY_Ctrl I"));
    EXPECT_EQ(desktop.opened, QStringList{path});
}

} // namespace shortcut_window_test

#include "shortcut_window_test.moc"
