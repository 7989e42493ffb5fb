// The welcome window: the page it shows and "ShowAlways" in "welcome.ini", read at
// construction, written on every click and by the window-state reset, with the main
// window's "Hash" kept.

#include "options/welcome_window.h"

#include "app/foundation/fake_main_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>

namespace welcome_window_test
{

class WelcomeWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        m_sFolder = QDir::currentPath() + QStringLiteral("/welcome_folder/");
        QDir(m_sFolder).removeRecursively();
        QDir().mkpath(m_sFolder);
    }

    // A window as the next start builds it, with what it printed.
    std::unique_ptr<HDRWelcomeWindow> Open(std::string *printed)
    {
        testing::internal::CaptureStdout();
        auto window =
            std::make_unique<HDRWelcomeWindow>(QStringLiteral("<p>Welcome <b>page</b></p>"), m_sFolder, &m_Main);
        *printed = testing::internal::GetCapturedStdout();
        return window;
    }

    QVariant Stored(const QString &key) const
    {
        return QSettings(m_sFolder + QStringLiteral("welcome.ini"), QSettings::IniFormat).value(key);
    }

    QString m_sFolder;
    qm_test::FakeMainWindow m_Main;
};

TEST_F(WelcomeWindow, ShowAlwaysIsKeptInTheFileBesideTheHash)
{
    std::string printed;
    auto window = Open(&printed);
    auto *box = window->findChild<QCheckBox *>(QStringLiteral("welcomeShowAlways"));
    // First start: ticked, nothing printed, nothing written.
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(QFile::exists(m_sFolder + QStringLiteral("welcome.ini")));
    EXPECT_EQ(window->findChild<QTextBrowser *>(QStringLiteral("welcomeBrowser"))->toPlainText(),
              QStringLiteral("Welcome page"));

    QSettings(m_sFolder + QStringLiteral("welcome.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Hash"), QStringLiteral("0123abcd"));
    window->show();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(Stored(QStringLiteral("ShowAlways")).toBool(), false);
    EXPECT_EQ(Stored(QStringLiteral("Hash")).toString(), QStringLiteral("0123abcd"));

    // The next start reads it back and says so.
    window = Open(&printed);
    EXPECT_FALSE(window->findChild<QCheckBox *>(QStringLiteral("welcomeShowAlways"))->isChecked());
    EXPECT_EQ(printed, "WelcomeShowAlways 0\n");

    // The window-state reset ticks and writes, whatever the box showed.
    window->ResetShowAlways();
    EXPECT_TRUE(window->IsShowAlways());
    EXPECT_EQ(Stored(QStringLiteral("ShowAlways")).toBool(), true);
    EXPECT_EQ(Stored(QStringLiteral("Hash")).toString(), QStringLiteral("0123abcd"));
    window = Open(&printed);
    EXPECT_EQ(printed, "WelcomeShowAlways 1\n");
}

} // namespace welcome_window_test
