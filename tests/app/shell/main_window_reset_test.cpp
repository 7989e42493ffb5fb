// The two resets of the real main window's "Zurücksetzen" menu: the interface and the
// calculation settings go back to their defaults, after a question while the options
// want one.

#include "window_fixture.h"

#include "box_script.h"
#include "send_to_support.h"

#include "app/files/file_test_support.h"
#include "support/window_input.h"

#include "hdr/exposure_label.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preset_group_box.h"

#include "foundation/program_state.h"
#include "pipeline/post_processing.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace main_window_reset_test
{

QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

class MainWindowReset : public qm_test::MainWindowFixture
{
protected:
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
    }

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text); }

    QStringList Run(void (HDRMainWindow::*command)(), const QStringList &answers)
    {
        qm_test::BoxScript script(answers);
        testing::internal::CaptureStdout();
        (m_Window.get()->*command)();
        m_sOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
        return script.Shown();
    }

    // The entries clicked one after the other, from the menu bar down through the
    // submenus, in the windows the menus open in.
    void ChooseFromMenu(const QStringList &path)
    {
        const auto entry = [](const QList<QAction *> &actions, const QString &text) -> QAction * {
            for (QAction *action : actions)
                if (action->text() == text)
                    return action;
            return nullptr;
        };
        QMenuBar *bar = m_Window->menuBar();
        QAction *action = entry(bar->actions(), path.first());
        ASSERT_NE(action, nullptr) << path.first().toStdString();
        QTest::mouseClick(m_Window->windowHandle(), Qt::LeftButton, {},
                          bar->mapTo(m_Window.get(), bar->actionGeometry(action).center()));
        for (const QString &text : path.mid(1)) {
            QMenu *menu = action->menu();
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            action = entry(menu->actions(), text);
            ASSERT_NE(action, nullptr) << text.toStdString();
            QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(action).center());
        }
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

// On a screen narrower than the window's least size (the offscreen screen is 800 pixels
// wide), the interface reset leaves the window's left edge with its title bar and menus on
// the screen, wherever the user had moved it, centred as far as it fits, and the EXIF dock
// within the screen's width.
TEST_F(MainWindowReset, TheInterfaceResetKeepsTheWindowOnASmallScreen)
{
    SetOptions({{QStringLiteral("automatics/m_pAutoSafeBoxCheckBox"), true}});
    m_Window = Open();
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    const QRect available = m_Window->screen()->availableGeometry();
    ASSERT_LT(available.width(), m_Window->minimumWidth()) << "a screen narrower than the window";
    m_Window->move(available.left() + 300, available.top() + 200);
    QApplication::processEvents();
    {
        qm_test::BoxScript script({T("Ja")});
        testing::internal::CaptureStdout();
        ChooseFromMenu({T("Extras"), T("Zurücksetzen"), T("Interface")});
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(script.Shown().size(), 1) << "the reset ran, after its question";
    }
    QApplication::processEvents();
    const QRect frame = m_Window->frameGeometry();
    EXPECT_EQ(frame.left(), available.left());
    // Down, it fits: centred.
    EXPECT_NEAR(frame.top(), available.top() + (available.height() - frame.height()) / 2, 1);
    EXPECT_GE(m_Window->size().width(), m_Window->minimumWidth());
    auto *exif = m_Window->findChild<QDockWidget *>(QStringLiteral("m_pExifDock"));
    ASSERT_NE(exif, nullptr);
    EXPECT_GE(exif->x(), available.left());
    EXPECT_LE(exif->x() + exif->width(), available.right() + 1);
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

// The optimizers learned a trend in an earlier run. After the calculation reset they start
// anew in the window too: the dock's trend reset button goes grey, and an optimizer switched
// on starts from nothing rather than from the trend the file no longer holds.
TEST_F(MainWindowReset, CalculationResetForgetsTheTrendsTheDockLearned)
{
    SetOptions({{QStringLiteral("automatics/m_pAutoSafeBoxCheckBox"), false}});
    {
        QSettings trends(m_sUserFolder + QStringLiteral("optimizer.ini"), QSettings::IniFormat);
        trends.setValue(QStringLiteral("Gamma/0/trend"), 40);
        trends.setValue(QStringLiteral("Gamma/0/timestamp"), 1000);
        trends.setValue(QStringLiteral("Gamma/amount"), 1);
    }
    m_Window = Open();
    m_Window->resize(1900, 1300); // room for the whole dock
    m_Window->show();
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0152.png"));
    qm_test::writePng16(path, std::vector<uint16_t>(size_t(64) * 48 * 3, 30000), 64, 48);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(m_Window->loadImage(path, true));
    auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    ASSERT_NE(presets, nullptr);
    qm_test::ClickInWindow(presets->boxAt(0)->previewLabel);
    testing::internal::GetCapturedStdout();
    auto *dock = m_Window->findChild<HDRPostProcessingDockWidget *>();
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(dock->isVisible()) << "in the post-processing stage";
    auto *trendReset = dock->findChild<QAbstractButton *>(QStringLiteral("m_pOptimizeResetButton"));
    auto *gamma = dock->findChild<QAbstractButton *>(QStringLiteral("OptimizerGammaButton"));
    ASSERT_TRUE(trendReset && gamma);
    EXPECT_TRUE(trendReset->isEnabled()) << "the learned trend can be reset";

    QAction *reset = Command("Berechnungseinstellungen");
    ASSERT_NE(reset, nullptr);
    testing::internal::CaptureStdout();
    reset->trigger();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(QFile::exists(m_sUserFolder + QStringLiteral("optimizer.ini")));
    EXPECT_FALSE(trendReset->isEnabled()) << "nothing learned is left";

    if (!gamma->isChecked()) {
        testing::internal::CaptureStdout();
        qm_test::ClickInWindow(gamma);
        testing::internal::GetCapturedStdout();
    }
    ASSERT_TRUE(gamma->isChecked());
    EXPECT_EQ(dock->getOptimizerOffset(HDRPostProcessingDockWidget::eOptimizerGamma), 0.0f);
    EXPECT_FALSE(trendReset->isEnabled());
}

} // namespace main_window_reset_test
