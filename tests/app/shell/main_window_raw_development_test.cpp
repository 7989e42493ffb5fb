// The RAW development window in the real main window: shown before a new list of
// exposures while RAW development is on and it asks to be shown, also over a shown
// picture (Continue loads, any other way out abandons the load and keeps the picture),
// opened from its command with the de-ghosting handed to the HDR operator dock on close,
// following the dock's changes, and reset with the calculation settings; a close on a
// full disk keeps the settings file as it was; a picture from outside follows the option
// to show the image preparation, down to its pixels.

#include "window_fixture.h"

#include "app/batch/batch_test_support.h"
#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "support/quietly.h"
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

#include <functional>
#include <memory>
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

    // Answers the RAW window as a user would, through its window: Continue, or Escape;
    // other windows are rejected. Counts the RAW windows shown while it lives.
    std::unique_ptr<qm_test::EachModalAction> AnswerRawWindow(bool confirm, int *shown,
                                                              std::function<void(QWidget *)> before = {})
    {
        return qm_test::WhenEachModalShows([=](QWidget *modal) {
            auto *raw = qobject_cast<HDRRAWDevelopmentWindow *>(modal);
            if (!raw) {
                qobject_cast<QDialog *>(modal)->reject();
                return;
            }
            ++*shown;
            if (before)
                before(raw);
            if (confirm)
                qm_test::ClickInWindow(raw->findChild<QPushButton *>(QStringLiteral("m_pContinueButton")));
            else
                qm_test::KeyInWindow(raw, Qt::Key_Escape);
        });
    }

    // Loads a small even picture of the grey value as a new list of exposures, the RAW
    // window answered as AnswerRawWindow does. Returns whether the list was loaded.
    bool LoadWithAnswer(bool confirm, int *shown, uint16_t grey = 20000)
    {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("stand_in_%1.png").arg(grey));
        qm_test::writePng16(path, std::vector<uint16_t>(64 * 48 * 3, grey), 64, 48);
        auto answer = AnswerRawWindow(confirm, shown);
        testing::internal::CaptureStdout();
        const bool loaded = m_Window->loadExposureLatitude(QStringList{path}, true);
        testing::internal::GetCapturedStdout();
        return loaded;
    }

    // The first value of the shown document's master picture; -1 without a document.
    int MasterValue() const
    {
        int width = 0, height = 0;
        const uint16_t *master = m_Window->GetMasterImage(&width, &height);
        return master && width > 0 ? int(master[0]) : -1;
    }

    int m_iRawDevelopment = MP_UI_GetRawDevelopment();
    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowRAWDevelopment, ANewListWaitsForContinueWhileTheWindowAsksToBeShown)
{
    SetOptions({{QStringLiteral("automatics/m_pAutoSafeBoxCheckBox"), false}});
    WriteRawSettings({{"m_pShowAgainCheckBox", true}});
    m_Window = Open();
    ASSERT_NE(RawWindow(), nullptr);
    EXPECT_EQ(&RawImportSettings(), RawWindow());
    m_Window->resize(1200, 900);
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));

    // Each case loads a picture of its own grey value over the document shown (or none):
    // a load that asks for a new document shows the window whether or not one is open.
    const struct {
        bool documentOpen, rawDevelopment, confirm;
        int shown;
        bool loaded;
    } cases[] = {
        {false, true, false, 1, false}, // left with Escape: the load is abandoned
        {false, false, false, 0, true}, // RAW development off: no window
        {false, true, true, 1, true},   // Continue
        {true, true, false, 1, false},  // over a shown picture: Escape keeps it
        {true, true, true, 1, true},    // over a shown picture: Continue replaces it
    };
    uint16_t grey = 10000;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.documentOpen << c.rawDevelopment << c.confirm);
        if (!c.documentOpen)
            m_Window->SetExposureSeries(nullptr);
        ASSERT_EQ(m_Window->GetExposureSeries() != nullptr, c.documentOpen);
        const int before = MasterValue();
        MP_UI_SetRawDevelopment(c.rawDevelopment ? 1 : 0);
        int shown = 0;
        grey = uint16_t(grey + 5000);
        EXPECT_EQ(LoadWithAnswer(c.confirm, &shown, grey), c.loaded);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(m_Window->GetExposureSeries() != nullptr, c.loaded || c.documentOpen);
        EXPECT_EQ(MasterValue() == before, !c.loaded) << "the picture shown changes exactly when loaded";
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

TEST_F(MainWindowRAWDevelopment, TheHiddenNumberOfTheAutomaticWhiteBalanceTakesNoStep)
{
    m_Window = Open();
    m_Window->show();
    struct SVisit {
        float temperature = 0.0f;
        int row = -1;
        QString shownWhileFocused, shownAfter;
    };
    // Into the field, the keys and wheel notches given, then out with Tab.
    const auto visit = [](HDRRAWDevelopmentWindow *raw, const std::function<void(QWidget *)> &keys) {
        auto *number = raw->findChild<HDRWhiteBalanceSpinBox *>(QStringLiteral("m_pWhiteBalanceSpinBox"));
        SVisit seen;
        qm_test::ClickInWindow(number);
        seen.shownWhileFocused = number->Editor()->displayText();
        keys(number);
        qm_test::KeyInWindow(raw, Qt::Key_Tab);
        seen.temperature = raw->GetWhiteBalanceTemperature();
        seen.row = raw->findChild<QListWidget *>(QStringLiteral("m_pWhiteBalanceListWidget"))->currentRow();
        seen.shownAfter = number->Editor()->displayText();
        return seen;
    };
    const auto steps = [](QWidget *number) {
        qm_test::KeyInWindow(number, Qt::Key_Up);
        qm_test::KeyInWindow(number, Qt::Key_PageUp);
        qm_test::WheelInWindow(number, 120);
    };
    SVisit automatic, unfinished, candle;
    {
        auto work = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *raw = static_cast<HDRRAWDevelopmentWindow *>(modal);
            modal->findChild<QGroupBox *>(QStringLiteral("m_pWhiteBalanceGroupBox"))->setChecked(true);
            automatic = visit(raw, steps);
            // A number cut short is put back by the field: no entry either.
            unfinished = visit(raw, [](QWidget *number) { qm_test::TypeInWindow(number, QStringLiteral("5")); });
            // With a preset's number on show, the steps start from it.
            auto *list = modal->findChild<QListWidget *>(QStringLiteral("m_pWhiteBalanceListWidget"));
            qm_test::ClickInWindow(list->viewport(), list->visualItemRect(list->item(1)).center());
            candle = visit(raw, [](QWidget *number) {
                qm_test::KeyInWindow(number, Qt::Key_Up);
                qm_test::WheelInWindow(number, 120);
            });
            qm_test::KeyInWindow(modal, Qt::Key_Escape);
        });
        const QString text = QCoreApplication::translate("HDRMainWindow", "RAW-Entwicklung Velquin...");
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text() == text)
                action->trigger();
    }
    for (const SVisit *seen : {&automatic, &unfinished}) {
        EXPECT_LT(seen->temperature, 0.0f) << "still \"automatisch\"";
        EXPECT_EQ(seen->row, 0);
        EXPECT_EQ(seen->shownWhileFocused, QString()) << "no number stands for \"automatisch\"";
        EXPECT_EQ(seen->shownAfter, QString());
    }
    EXPECT_EQ(candle.shownWhileFocused, QStringLiteral("1500"));
    EXPECT_FLOAT_EQ(candle.temperature, 1502.0f);
    EXPECT_EQ(candle.shownAfter, QStringLiteral("1502"));
    EXPECT_FLOAT_EQ(RawImportSettings().GetWhiteBalanceTemperature(), 1502.0f) << "what later developments use";
}

// The numbers typed into the window before a load, as a user types them: past the largest
// scale it is the largest, and the picture is developed at it.
TEST_F(MainWindowRAWDevelopment, NumbersTypedBeyondTheirRangeAreTheRangesEndForTheLoad)
{
    SetOptions({{QStringLiteral("automatics/m_pAutoSafeBoxCheckBox"), false}});
    WriteRawSettings({{"m_pShowAgainCheckBox", true}});
    m_Window = Open();
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    MP_UI_SetRawDevelopment(1);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0950.png"));
    qm_test::writePng16(path, std::vector<uint16_t>(600 * 520 * 3, 30000), 600, 520);

    // The percentage scales the pixel count: 900 % three times the sides.
    const struct {
        const char *typed;
        double scale;
        QSize developed; // empty: not looked at
    } cases[] = {{"950", 900.0, QSize(1800, 1560)},
                 {"5", 10.0, QSize()},
                 {"1000000", 900.0, QSize(1800, 1560)},
                 {"450", 450.0, QSize(1272, 1102)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        double taken = 0.0;
        {
            auto type = qm_test::WhenModalShows([&](QWidget *modal) {
                auto *scale = modal->findChild<QDoubleSpinBox *>(QStringLiteral("m_pScaleSpinBox"));
                qm_test::ClickInWindow(scale);
                qm_test::KeyInWindow(modal, Qt::Key_A, Qt::ControlModifier);
                qm_test::TypeInWindow(modal, QLatin1String(c.typed));
                qm_test::KeyInWindow(modal, Qt::Key_Return);
                taken = scale->value();
                qm_test::ClickInWindow(modal->findChild<QPushButton *>(QStringLiteral("m_pContinueButton")));
            });
            m_Window->SetExposureSeries(nullptr);
            qm_test::Quietly([&] { EXPECT_TRUE(m_Window->loadExposureLatitude(QStringList{path}, true)); });
        }
        EXPECT_EQ(taken, c.scale);
        EXPECT_EQ(RawImportSettings().GetScalePercent(), c.scale) << "what the load develops with";
        const CExposureSeries *series = m_Window->GetExposureSeries();
        ASSERT_NE(series, nullptr);
        if (!c.developed.isEmpty())
            EXPECT_EQ(QSize(int(series->m_iWidth), int(series->m_iHeight)), c.developed);
    }

    // The colour temperature likewise: past 16500 K it is 16500 K.
    {
        auto type = qm_test::WhenModalShows([&](QWidget *modal) {
            modal->findChild<QGroupBox *>(QStringLiteral("m_pWhiteBalanceGroupBox"))->setChecked(true);
            qm_test::ClickInWindow(modal->findChild<QSpinBox *>(QStringLiteral("m_pWhiteBalanceSpinBox")));
            qm_test::KeyInWindow(modal, Qt::Key_A, Qt::ControlModifier);
            qm_test::TypeInWindow(modal, QStringLiteral("20000"));
            qm_test::KeyInWindow(modal, Qt::Key_Tab);
            qm_test::ClickInWindow(modal->findChild<QPushButton *>(QStringLiteral("m_pContinueButton")));
        });
        m_Window->SetExposureSeries(nullptr);
        qm_test::Quietly([&] { EXPECT_TRUE(m_Window->loadExposureLatitude(QStringList{path}, true)); });
    }
    EXPECT_FLOAT_EQ(RawImportSettings().GetWhiteBalanceTemperature(), 16500.0f);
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

TEST_F(MainWindowRAWDevelopment, ALoadFromOutsideFollowsTheOptionToShowTheImagePreparation)
{
    // Two pictures with a colour cast, which the white balance step takes away.
    const auto castPicture = [](const QString &name, float exposure) {
        std::vector<uint16_t> image(64 * 48 * 3);
        for (size_t i = 0; i < image.size(); i += 3) {
            const float level = exposure * float(i % 192 + 40) / 232.0f;
            image[i] = uint16_t(52000 * level);
            image[i + 1] = uint16_t(30000 * level);
            image[i + 2] = uint16_t(14000 * level);
        }
        const QString path = QDir::current().absoluteFilePath(name);
        qm_test::writePng16(path, image, 64, 48);
        return path;
    };
    const QString first = castPicture(QStringLiteral("outside 1.png"), 1.0f);
    const QString second = castPicture(QStringLiteral("outside 2.png"), 0.6f);
    const auto master = [&] {
        int width = 0, height = 0;
        const uint16_t *pixels = m_Window->GetMasterImage(&width, &height);
        return pixels ? std::vector<uint16_t>(pixels, pixels + size_t(width) * height * 3) : std::vector<uint16_t>();
    };
    const auto open = [&](bool showPreparation) {
        m_Window.reset();
        SetOptions({{QStringLiteral("automatics/m_pAutoRawDevOnImportCheckBox"), showPreparation},
                    {QStringLiteral("automatics/m_pAutoSafeBoxCheckBox"), false}});
        WriteRawSettings({{"m_pShowAgainCheckBox", true},
                          {"m_pWhiteBalanceGroupBox", true},
                          {"m_pColorspaceGroupBox", false},
                          {"m_pDenoiseGroupBox", false},
                          {"m_pOptimizeGroupBox", false},
                          {"m_pAlignmentGroupBox", false},
                          {"m_pDeGhostGroupBox", false}});
        m_Window = Open();
        m_Window->resize(1200, 900);
        m_Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
        MP_UI_SetRawDevelopment(1);
    };
    const auto whiteBalance = [&] {
        return RawWindow()->findChild<QGroupBox *>(QStringLiteral("m_pWhiteBalanceGroupBox"));
    };

    // The picture as a load from the menu gives it, with the user's steps and without.
    open(true);
    std::vector<uint16_t> prepared, plain;
    for (std::vector<uint16_t> *picture : {&prepared, &plain}) {
        int shown = 0;
        auto answer = AnswerRawWindow(true, &shown);
        qm_test::Quietly([&] { m_Window->loadImage(first, true); });
        *picture = master();
        EXPECT_EQ(shown, 1);
        whiteBalance()->setChecked(false);
    }
    ASSERT_FALSE(prepared.empty());
    ASSERT_NE(prepared, plain) << "the white balance changes the picture";

    const struct {
        bool showPreparation;
        QString text;
        bool untickInWindow; // the user switches the white balance off in the RAW window
        int windows;
        bool withSteps, whiteBalanceAfter;
    } cases[] = {
        // Off: a second start's picture comes without the window and without the steps.
        {false, first, false, 0, false, true},
        // Off: a series keeps the user's steps (the series holds its first picture).
        {false, first + QLatin1Char(' ') + second, false, 0, true, true},
        // Asked for: the window shows, and what the user chose in it stays.
        {false, QStringLiteral("-rawdevelopment ") + first, true, 1, false, false},
        // On: as from the menu.
        {true, first, false, 1, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        open(c.showPreparation);
        ASSERT_TRUE(whiteBalance()->isChecked());
        int shown = 0;
        {
            // The series' second picture is more than it holds: the progress window says so.
            qm_test::CContinueClicker goOn;
            auto answer = AnswerRawWindow(true, &shown, [&](QWidget *raw) {
                if (!c.untickInWindow)
                    return;
                whiteBalance()->setFocus();
                qm_test::KeyInWindow(raw, Qt::Key_Space);
            });
            qm_test::Quietly([&] { m_Window->receiveMessage(c.text); });
        }
        EXPECT_EQ(shown, c.windows);
        EXPECT_EQ(master(), c.withSteps ? prepared : plain);
        EXPECT_EQ(whiteBalance()->isChecked(), c.whiteBalanceAfter);
        EXPECT_EQ(MP_UI_GetRawDevelopment(), 1);
    }
}

} // namespace main_window_raw_development_test
