// The RAW development window in the real main window: shown before a new list of
// exposures while RAW development is on and it asks to be shown (Continue loads, any
// other way out abandons the load), opened from its command with the de-ghosting handed
// to the HDR operator dock on close, following the dock's changes, and reset with the
// calculation settings; a close on a full disk keeps the settings file as it was; a load
// from outside without automatic RAW development runs with the window's groups off.

#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "support/window_input.h"

#include "foundation/dock_widgets.h"
#include "foundation/hdr_slider.h"
#include "raw/development/raw_development_window.h"

#include "core/engine_state.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

#include <vector>

namespace main_window_raw_development_test
{

class MainWindowRAWDevelopment : public qm_test::MainWindowFixture
{
protected:
    void TearDown() override
    {
        m_Window.reset();
        MP_UI_SetRawDevelopment(m_iRawDevelopment);
    }

    void WriteRawSettings(const QVariantMap &values) const
    {
        QDir().mkpath(m_sUserFolder);
        QSettings settings(m_sUserFolder + QStringLiteral("rawdev.ini"), QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    QVariant StoredRawSetting(const char *key) const
    {
        return QSettings(m_sUserFolder + QStringLiteral("rawdev.ini"), QSettings::IniFormat)
            .value(QString::fromLatin1(key));
    }
    HDRRAWDevelopmentWindow *RawWindow() const
    {
        return m_Window->findChild<HDRRAWDevelopmentWindow *>(QStringLiteral("raw_development_window"));
    }

    // Loads a small picture as a new list of exposures; the RAW window, when it shows, is
    // left with Continue or with Escape. Returns whether the list was loaded.
    bool LoadWithAnswer(bool confirm, int *shown)
    {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("stand_in.png"));
        qm_test::writePng16(path, std::vector<uint16_t>(64 * 48 * 3, 20000), 64, 48);
        auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            auto *raw = qobject_cast<HDRRAWDevelopmentWindow *>(modal);
            if (!raw) {
                qobject_cast<QDialog *>(modal)->reject();
                return;
            }
            ++*shown;
            if (confirm)
                QTest::mouseClick(raw->findChild<QPushButton *>(QStringLiteral("m_pContinueButton")), Qt::LeftButton);
            else
                QTest::keyClick(raw, Qt::Key_Escape);
        });
        testing::internal::CaptureStdout();
        const bool loaded = m_Window->loadExposureLatitude(QStringList{path}, true);
        testing::internal::GetCapturedStdout();
        return loaded;
    }

    int m_iRawDevelopment = MP_UI_GetRawDevelopment();
    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowRAWDevelopment, ANewListWaitsForContinueWhileTheWindowAsksToBeShown)
{
    WriteRawSettings({{"m_pShowAgainCheckBox", true}});
    m_Window = Open();
    ASSERT_NE(RawWindow(), nullptr);
    EXPECT_EQ(&RawImportSettings(), RawWindow());

    const struct {
        bool rawDevelopment, confirm;
        int shown;
        bool loaded;
    } cases[] = {
        {true, false, 1, false}, // left with Escape: the load is abandoned
        {false, false, 0, true}, // RAW development off: no window
        {true, true, 1, true},   // Continue
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rawDevelopment << c.confirm);
        m_Window->SetExposureSeries(nullptr);
        MP_UI_SetRawDevelopment(c.rawDevelopment ? 1 : 0);
        int shown = 0;
        EXPECT_EQ(LoadWithAnswer(c.confirm, &shown), c.loaded);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(m_Window->GetExposureSeries() != nullptr, c.loaded);
    }
    // Each close wrote the settings.
    EXPECT_TRUE(StoredRawSetting("m_pShowAgainCheckBox").toBool());
}

TEST_F(MainWindowRAWDevelopment, TheDockAndTheWindowHandTheirDeGhostingToEachOther)
{
    WriteRawSettings({{"m_pDeGhostBlendSlider", 0.25f}});
    m_Window = Open();
    auto *dock = m_Window->findChild<QWidget *>(QStringLiteral("m_pHDROperatorDock"));
    ASSERT_NE(dock, nullptr);
    auto *dockBlend = dock->findChild<HDRSlider *>(QStringLiteral("m_pDeGhostBlendSlider"));
    auto *dockStrength = dock->findChild<HDRSlider *>(QStringLiteral("m_pDeGhostSlider"));
    ASSERT_TRUE(dockBlend && dockStrength);

    // The command opens the window, which shows its help in the info dock while open; its
    // close hands the de-ghosting to the dock.
    ASSERT_NE(g_InfoDock, nullptr);
    const QString infoBefore = g_InfoDock->GetInfoText();
    QString infoWhileOpen;
    {
        auto leave = qm_test::WhenModalShows([&](QWidget *modal) {
            infoWhileOpen = g_InfoDock->GetInfoText();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        const QString text = QCoreApplication::translate("HDRMainWindow", "RAW-Entwicklung Velquin...");
        QAction *command = nullptr;
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text() == text)
                command = action;
        ASSERT_NE(command, nullptr);
        command->trigger();
    }
    EXPECT_FALSE(RawWindow()->isVisible());
    EXPECT_NE(infoWhileOpen, infoBefore);
    EXPECT_EQ(g_InfoDock->GetInfoText(), infoBefore);
    EXPECT_EQ(dockBlend->GetValue(), 50);

    // A change in the dock reaches the window's settings.
    dockStrength->SpinBox()->setValue(80);
    EXPECT_FLOAT_EQ(RawWindow()->GetDeGhostSharpness(), 79.0f / 99.0f);
    EXPECT_FLOAT_EQ(RawImportSettings().GetDeGhostSharpness(), 79.0f / 99.0f);
}

// The colour temperature field at the window's own window, as the user meets it.
TEST_F(MainWindowRAWDevelopment, TheTemperatureChangesOnlyWithANumberTheUserEnters)
{
    m_Window = Open();
    m_Window->show();
    float whileOpen[3] = {0.0f, 0.0f, 0.0f};
    int rowAfterVisit = -1;
    QString styleAfterVisit;
    bool readable = false, wholeNumber = false;
    {
        auto work = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *raw = static_cast<HDRRAWDevelopmentWindow *>(modal);

            auto *group = modal->findChild<QGroupBox *>(QStringLiteral("m_pWhiteBalanceGroupBox"));
            auto *list = modal->findChild<QListWidget *>(QStringLiteral("m_pWhiteBalanceListWidget"));
            auto *number = modal->findChild<QSpinBox *>(QStringLiteral("m_pWhiteBalanceSpinBox"));
            group->setChecked(true);
            const auto clickNumber = [&] { qm_test::ClickInWindow(number); };
            // In and out again without a change: "automatisch" stays.
            clickNumber();
            whileOpen[0] = raw->GetWhiteBalanceTemperature();
            qm_test::KeyInWindow(modal, Qt::Key_Tab);
            whileOpen[1] = raw->GetWhiteBalanceTemperature();
            rowAfterVisit = list->currentRow();
            styleAfterVisit = number->styleSheet();
            // A typed number is taken when the field is left.
            clickNumber();
            qm_test::KeyInWindow(modal, Qt::Key_A, Qt::ControlModifier);
            qm_test::TypeInWindow(modal, QStringLiteral("5200"));
            qm_test::KeyInWindow(modal, Qt::Key_Tab);
            whileOpen[2] = raw->GetWhiteBalanceTemperature();
            // Shown whole and set off from its box: the widest number fits, and the
            // digits stand out from the field's background.
            wholeNumber =
                number->contentsRect().width() >= number->fontMetrics().horizontalAdvance(QStringLiteral("16500"));
            const QImage field = number->grab().toImage();
            const int background = qGray(field.pixel(3, field.height() / 2));
            for (int y = 0; y < field.height(); ++y)
                for (int x = 0; x < field.width(); ++x)
                    readable = readable || std::abs(qGray(field.pixel(x, y)) - background) > 90;
            qm_test::KeyInWindow(modal, Qt::Key_Escape);
        });
        const QString text = QCoreApplication::translate("HDRMainWindow", "RAW-Entwicklung Velquin...");
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text() == text)
                action->trigger();
    }
    EXPECT_LT(whileOpen[0], 0.0f);
    EXPECT_LT(whileOpen[1], 0.0f) << "leaving the field untouched keeps \"automatisch\"";
    EXPECT_EQ(rowAfterVisit, 0);
    EXPECT_TRUE(styleAfterVisit.contains(QStringLiteral("transparent"))) << "and its number hidden";
    EXPECT_FLOAT_EQ(whileOpen[2], 5200.0f);
    EXPECT_FLOAT_EQ(RawImportSettings().GetWhiteBalanceTemperature(), 5200.0f) << "what later developments use";
    EXPECT_TRUE(wholeNumber);
    EXPECT_TRUE(readable);
}

TEST_F(MainWindowRAWDevelopment, TheCalculationResetWritesTheFactorySettingsAtOnce)
{
    SetOptions({{QStringLiteral("automatics/m_pAutoSafeBoxCheckBox"), false}});
    WriteRawSettings({{"m_pShowAgainCheckBox", true}, {"m_pScaleSpinBox", 300}});
    m_Window = Open();
    EXPECT_EQ(RawWindow()->GetScalePercent(), 300.0);
    testing::internal::CaptureStdout();
    m_Window->resetGfxCalcSettings();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(RawWindow()->GetScalePercent(), 100.0);
    EXPECT_FALSE(RawWindow()->IsShowAgainChecked());
    EXPECT_FALSE(StoredRawSetting("m_pShowAgainCheckBox").toBool());
    EXPECT_EQ(StoredRawSetting("m_pScaleSpinBox").toDouble(), 100.0);
}

TEST_F(MainWindowRAWDevelopment, AFullDiskKeepsTheSettingsFileAsItWas)
{
    WriteRawSettings({{"m_pScaleSpinBox", 300}, {"m_pDenoiseGroupBox", true}});
    const QString path = m_sUserFolder + QStringLiteral("rawdev.ini");
    const auto bytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());
    m_Window = Open();
    QAction *command = nullptr;
    for (QAction *action : m_Window->findChildren<QAction *>())
        if (action->text() == QCoreApplication::translate("HDRMainWindow", "RAW-Entwicklung Velquin..."))
            command = action;
    ASSERT_NE(command, nullptr);
    // The window closed after the scale was changed to 250 %, with room on the disk for
    // the old file's size but not for a complete new one.
    const auto closeWithScale250 = [&] {
        auto leave = qm_test::WhenModalShows([](QWidget *modal) {
            modal->findChild<QDoubleSpinBox *>(QStringLiteral("m_pScaleSpinBox"))->setValue(250.0);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        testing::internal::CaptureStdout();
        command->trigger();
        testing::internal::GetCapturedStdout();
    };
    {
        const qm_test::ScopedFileSizeLimit full(rlim_t(before.size()) + 16);
        closeWithScale250();
    }
    EXPECT_FALSE(RawWindow()->isVisible());
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".new")));
    // With room again, the next close writes every setting.
    closeWithScale250();
    EXPECT_EQ(StoredRawSetting("m_pScaleSpinBox").toDouble(), 250.0);
    EXPECT_TRUE(StoredRawSetting("m_pDenoiseGroupBox").toBool());
    EXPECT_TRUE(StoredRawSetting("m_pShowAgainCheckBox").isValid());
}

TEST_F(MainWindowRAWDevelopment, ALoadFromOutsideRunsWithTheGroupsOffUnlessAskedForRAWDevelopment)
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("outside.png"));
    qm_test::writePng16(path, std::vector<uint16_t>(64 * 48 * 3, 20000), 64, 48);
    const struct {
        bool automatic;
        QString text;
        QList<bool> toggles; // of the colour-space group while the load runs
    } cases[] = {
        {false, path, {false, true}},
        {false, QStringLiteral("-rawdevelopment ") + path, {}},
        {true, path, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        m_Window.reset();
        SetOptions({{QStringLiteral("automatics/m_pAutoRawDevOnImportCheckBox"), c.automatic}});
        WriteRawSettings({{"m_pColorspaceGroupBox", true}});
        m_Window = Open();
        auto *group = RawWindow()->findChild<QGroupBox *>(QStringLiteral("m_pColorspaceGroupBox"));
        QList<bool> toggles;
        QObject::connect(group, &QGroupBox::toggled, [&](bool on) { toggles << on; });
        auto answer = qm_test::WhenEachModalShows([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
        testing::internal::CaptureStdout();
        m_Window->InterpretReceivedMessage(c.text, false);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(toggles, c.toggles);
        EXPECT_TRUE(group->isChecked());
    }
}

} // namespace main_window_raw_development_test
