// The two resets of the real main window's "Zurücksetzen" menu: the interface and the
// calculation settings go back to their defaults, after a question while the options
// want one.

#include "window_fixture.h"

#include "box_script.h"
#include "send_to_support.h"

#include "foundation/program_state.h"

#include <QAction>
#include <QSignalSpy>

namespace main_window_reset_test {

QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

class MainWindowReset : public qm_test::MainWindowFixture
{
protected:
    void TearDown() override { m_Window.reset(); }

    QAction *Command(const char *text) const
    {
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text() == T(text))
                return action;
        return nullptr;
    }

    QStringList Run(void (HDRMainWindow::*command)(), const QStringList &answers)
    {
        qm_test::BoxScript script(answers);
        testing::internal::CaptureStdout();
        (m_Window.get()->*command)();
        m_sOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
        return script.Shown();
    }

    QVariant Stored(const QString &file, const QString &key) const
    {
        return QSettings(m_sUserFolder + file, QSettings::IniFormat).value(key);
    }

    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowReset, InterfaceResetAsksThenRestoresTheDefaultStyleAndLayout)
{
    {
        QSettings style(m_sUserFolder + QStringLiteral("stylecode.ini"), QSettings::IniFormat);
        style.setValue(QStringLiteral("stylecode"), 5);
        style.setValue(QStringLiteral("stylecolor"), 0x203040);
        style.setValue(QStringLiteral("styleborder"), true);
        style.setValue(QStringLiteral("stylefontsize"), 0);
    }
    SetOptions({{QStringLiteral("automatics/m_pAutoSafeBoxCheckBox"), true}});
    m_Window = Open();
    QAction *layout = Command("Fenster zurücksetzen");
    ASSERT_NE(layout, nullptr);
    QSignalSpy layoutResets(layout, &QAction::triggered);

    // Declined: nothing changes.
    QStringList shown = Run(&HDRMainWindow::resetInterfaceSettings, {T("Nein")});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(T("Sollen alle Interfaceeinstellungen auf Standardwerte zurückgesetzt werden?")));
    EXPECT_EQ(Stored(QStringLiteral("stylecode.ini"), QStringLiteral("stylecode")).toInt(), 5);
    EXPECT_EQ(layoutResets.count(), 0);

    // Through the menu, confirmed.
    QAction *reset = Command("Interface");
    ASSERT_NE(reset, nullptr);
    {
        qm_test::BoxScript script({T("Ja")});
        reset->trigger();
        EXPECT_EQ(script.Shown().size(), 1);
    }
    EXPECT_EQ(Stored(QStringLiteral("stylecode.ini"), QStringLiteral("stylecode")).toInt(), 2);
    EXPECT_EQ(Stored(QStringLiteral("stylecode.ini"), QStringLiteral("stylefontsize")).toInt(), 2);
    EXPECT_EQ(Stored(QStringLiteral("stylecode.ini"), QStringLiteral("stylecolor")).toInt(), 0x5F5F5F);
    EXPECT_EQ(layoutResets.count(), 1);
}

TEST_F(MainWindowReset, CalculationResetWithoutQuestionRestoresTheOptionsAndRecalculates)
{
    SetOptions({{QStringLiteral("automatics/m_pAutoSafeBoxCheckBox"), false}, {QStringLiteral("mask/vrmode"), 1}});
    {
        QSettings trends(m_sUserFolder + QStringLiteral("optimizer.ini"), QSettings::IniFormat);
        trends.setValue(QStringLiteral("trend"), 3);
    }
    m_Window = Open();

    // No series: the settings are reset, nothing is recalculated.
    EXPECT_TRUE(Run(&HDRMainWindow::resetGfxCalcSettings, {}).isEmpty()) << "no question";
    EXPECT_EQ(Stored(QStringLiteral("options.ini"), QStringLiteral("mask/vrmode")).toInt(), 0);
    EXPECT_FALSE(QFile::exists(m_sUserFolder + QStringLiteral("optimizer.ini")));
    EXPECT_FALSE(m_sOutput.contains(QStringLiteral("updateExposureDisplay()")));

    // With a series in the exposure stage, the HDR image is made again with the defaults.
    qm_test::TemporaryFolderOfTheTest temp;
    testing::internal::CaptureStdout();
    m_Window->SetExposureSeries(qm_test::MakeSeries(2, 48, 32, 1, temp.Path(QStringLiteral("IMG_0101.tif"))));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Run(&HDRMainWindow::resetGfxCalcSettings, {}).isEmpty());
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("updateExposureDisplay()"))) << m_sOutput.toStdString();
}

} // namespace main_window_reset_test
