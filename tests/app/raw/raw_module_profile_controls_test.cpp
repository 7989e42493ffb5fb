// The RAW module's profile bar on a series held in memory (its camera is "Unknown"): the
// first opening makes and applies the camera's profile, a user profile taken from the
// current values comes back from its file at the next opening, a save writes the values
// into the selected profile, closing with unsaved changes asks; damaged profile files are
// reported and left alone, and a new user profile never takes the number of a file. In the
// module of the real main window: renaming and deleting profiles leave the values on
// screen alone, and a camera profile file that belongs to another name or version is put
// aside for a new profile once the user agrees.

#include "foundation/GUI/combo_box.h"
#include "raw/raw_module_profile_controls.h"

#include "app/foundation/fake_main_window.h"
#include "app/raw/raw_module_window_fixture.h"
#include "app/shell/modal_script.h"
#include "support/quietly.h"

#include "model/exposure_series.h"
#include "raw/raw_module.h"
#include "raw/raw_module_controls.h"
#include "raw/raw_module_preview_label.h"

#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace raw_module_profile_controls_test
{

using V = SRawModuleData;

struct ProfileBarHost : qm_test::FakeMainWindow {
    int CurrentExposureCount() const override { return 2; }
};

class RawModuleProfileBar : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir(CRawModuleProfile::GetProfilesFolder()).removeRecursively();
        qm_test::StartEngineWithScreenWidth(1920);
        MP_UI_SetLogOutput(0);
        m_pModule = qm_test::Quietly([&] { return new CRawModule(&m_Host); });
        m_pBar = m_pModule->ProfileControls();
        // Two small exposures without camera data.
        m_pSeries = std::make_unique<CExposureSeries>();
        m_pSeries->m_iWidth = m_pSeries->m_iWidthPrev = 12;
        m_pSeries->m_iHeight = m_pSeries->m_iHeightPrev = 8;
        for (int i = 0; i < 2; ++i) {
            auto *exposure = new CExposure;
            exposure->m_iWidth = exposure->m_iWidthPrev = 12;
            exposure->m_iHeight = exposure->m_iHeightPrev = 8;
            ASSERT_TRUE(qm_test::Quietly([&] { return exposure->Allocate(); }));
            for (size_t v = 0; v < 12 * 8 * 3; ++v)
                exposure->m_pImage[v] = exposure->m_pImagePrev[v] = uint16_t(4000 + v * 300 + size_t(i) * 9000);
            m_pSeries->m_Exposures.push_back(exposure);
        }
        m_pSeries->m_pMaster = m_pSeries->m_Exposures[1];
        m_pSeries->m_pMaster->m_bMaster = true;
    }
    void TearDown() override
    {
        WaitIdle();
        delete m_pModule;
        m_pSeries.reset();
        QDir(CRawModuleProfile::GetProfilesFolder()).removeRecursively();
    }

    // Runs one opening of the module with its modal steps; the texts of the modal windows.
    QStringList Open(std::vector<qm_test::ModalScript::Step> steps)
    {
        qm_test::ModalScript script(std::move(steps));
        qm_test::Quietly([&] { m_pModule->Show(); });
        return script.m_Seen;
    }
    void WaitIdle() const
    {
        for (int wait = 0; wait < 6000 && (CRawModuleLabel::RunningThread() || m_pModule->IsCapturing()); ++wait)
            QTest::qWait(10);
    }
    QComboBox *List() const { return m_pBar->findChild<QComboBox *>(QStringLiteral("m_pProfileList")); }
    QPushButton *Button(const char *name) const { return m_pModule->findChild<QPushButton *>(QLatin1String(name)); }
    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < List()->count(); ++i)
            items << List()->itemText(i);
        return items;
    }
    // One step up on the "EV" slider of the exposure group, as the user does it; the value.
    float StepExposure() const
    {
        WaitIdle();
        QTest::mouseClick(m_pModule->findChild<QPushButton *>(QStringLiteral("raw_module_category_3")), Qt::LeftButton);
        auto *ev = m_pModule->findChild<CRawModuleSlider *>(QStringLiteral("raw_module_item_24"));
        EXPECT_TRUE(ev && ev->isVisible());
        if (!ev)
            return -1.0f;
        ev->Slider()->setFocus();
        QTest::keyClick(ev->Slider(), Qt::Key_Right);
        WaitIdle();
        return m_pModule->CurrentData().GetFloat(V::eEXPOSE_EV);
    }
    // Clicks the button; the window it opens gets the step. The windows' texts.
    static QStringList Answer(QPushButton *button, qm_test::ModalScript::Step step)
    {
        qm_test::ModalScript script({std::move(step)});
        button->click();
        return script.m_Seen;
    }
    static void EnterName(QWidget *modal, const char *name)
    {
        auto *edit = modal->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(name));
        qm_test::ClickButton(modal, QStringLiteral("OK"));
    }
    static QByteArray Bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    qm_test::ScopedOptions m_Options;
    ProfileBarHost m_Host;
    CRawModule *m_pModule = nullptr;
    CRawModuleProfileControls *m_pBar = nullptr;
    std::unique_ptr<CExposureSeries> m_pSeries;
};

TEST_F(RawModuleProfileBar, AProfileOfTheCurrentValuesComesBackFromItsFileAndSavesChanges)
{
    const QString userFile = CRawModuleProfile::GetUserProfilesFolder() + QStringLiteral("/UserProfile0.prf");
    float added = -1.0f;
    Open({[&](QWidget *) {
        WaitIdle();
        // The camera met for the first time: its profile holds the defaults and is applied.
        EXPECT_EQ(Items(), QStringList{"Unknown"});
        EXPECT_EQ(List()->currentIndex(), 0);
        EXPECT_EQ(m_pBar->findChild<QLabel *>(QStringLiteral("m_pCountLabel"))->text(), "Profile (1):");
        EXPECT_TRUE(QFile::exists(CRawModuleProfile::GetCameraProfilesFolder() + "/Unknown.prf"));
        EXPECT_EQ(m_pModule->CurrentData().strName, QStringLiteral("Unknown"));
        EXPECT_TRUE(m_pModule->CurrentData().IsEqual(m_pModule->DefaultData()));
        EXPECT_FALSE(Button("m_pAutoProfileButton")->isEnabled());
        EXPECT_FALSE(Button("m_pSaveButton")->isEnabled());

        added = StepExposure();
        EXPECT_TRUE(Button("m_pSaveButton")->isEnabled());
        Answer(Button("m_pAddCurrentButton"), [](QWidget *input) { EnterName(input, "Warm"); });
        WaitIdle();
        // The new profile is selected and holds the values it was made from.
        EXPECT_EQ(Items(), (QStringList{"Warm", "", "Unknown"}));
        EXPECT_EQ(List()->currentText(), QStringLiteral("Warm"));
        EXPECT_EQ(m_pModule->CurrentData().GetFloat(V::eEXPOSE_EV), added);
        EXPECT_EQ(m_pModule->CurrentData().iType, 1);
        EXPECT_TRUE(Button("m_pAutoProfileButton")->isEnabled());
        EXPECT_TRUE(QFile::exists(userFile));
        Button("m_pCloseButton")->click();
    }});
    ASSERT_GT(added, 0.0f);
    EXPECT_NE(added, m_pModule->DefaultData().GetFloat(V::eEXPOSE_EV));

    float saved = -1.0f;
    QStringList seen;
    Open({[&](QWidget *) {
        WaitIdle();
        // The opening starts from the camera's profile again.
        EXPECT_EQ(List()->currentText(), QStringLiteral("Unknown"));
        EXPECT_TRUE(m_pModule->CurrentData().IsEqual(m_pModule->DefaultData()));
        List()->setCurrentIndex(List()->findText(QStringLiteral("Warm")));
        WaitIdle();
        EXPECT_EQ(m_pModule->CurrentData().GetFloat(V::eEXPOSE_EV), added);
        saved = StepExposure();
        seen << Answer(Button("m_pSaveButton"),
                       [](QWidget *query) { qm_test::ClickButton(query, QStringLiteral("Ja")); });
        // The values stay on screen; only the profile took them.
        EXPECT_EQ(m_pModule->CurrentData().GetFloat(V::eEXPOSE_EV), saved);
        EXPECT_FALSE(Button("m_pSaveButton")->isEnabled());
        StepExposure();
        seen << Answer(Button("m_pCloseButton"),
                       [](QWidget *query) { qm_test::ClickButton(query, QStringLiteral("Nein")); });
    }});
    EXPECT_EQ(seen,
              (QStringList{"Sollen die Einstellungen gespeichert werden?", "Soll das Profil gespeichert werden?"}));
    V stored;
    ASSERT_TRUE(CRawModuleProfile::ReadFile(userFile, m_pModule->DefaultData(), &stored));
    EXPECT_TRUE(stored.IsValid(CRawModuleProfile::CalcHash(QStringLiteral("UserProfile0.prf")), 1));
    EXPECT_EQ(stored.strName, QStringLiteral("Warm"));
    EXPECT_EQ(stored.GetFloat(V::eEXPOSE_EV), saved);
}

TEST_F(RawModuleProfileBar, DamagedFilesAreReportedAndKeptAndANewProfileTakesAFreeNumber)
{
    // User profiles 0, 1 and 3 named b, A and c; number 2 and the camera's file damaged.
    const char *names[] = {"b", "A", nullptr, "c"};
    for (int number = 0; number < 4; ++number) {
        if (!names[number])
            continue;
        V block;
        block.strName = QLatin1String(names[number]);
        block.strHash = CRawModuleProfile::CalcHash(CRawModuleProfile::GetUserProfileFileName(number));
        block.iType = 1;
        qm_test::Quietly([&] {
            ASSERT_TRUE(CRawModuleProfile::WriteToPath(CRawModuleProfile::GetUserProfilesFolder() + '/' +
                                                           CRawModuleProfile::GetUserProfileFileName(number),
                                                       block));
        });
    }
    const QByteArray damaged = "[Header]\nstrName=@Variant(\\0\\0\\0\\v\\x3\\xff\\xff\\xff)\n";
    const QString damagedUser = CRawModuleProfile::GetUserProfilesFolder() + QStringLiteral("/UserProfile2.prf");
    const QString damagedCamera = CRawModuleProfile::GetCameraProfilesFolder() + QStringLiteral("/Unknown.prf");
    ASSERT_TRUE(QDir().mkpath(CRawModuleProfile::GetCameraProfilesFolder()));
    for (const QString &path : {damagedUser, damagedCamera}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }

    const QStringList seen = Open({[](QWidget *box) { qm_test::ClickButton(box, QStringLiteral("Ok")); },
                                   [&](QWidget *) {
                                       WaitIdle();
                                       // Sorted by name whatever the case; no camera profile.
                                       EXPECT_EQ(Items(), (QStringList{"A", "b", "c"}));
                                       EXPECT_FALSE(m_pBar->HasAutoProfile());
                                       EXPECT_EQ(List()->currentIndex(), -1);
                                       EXPECT_EQ(m_pBar->NextUserFileName(), QStringLiteral("UserProfile4.prf"));
                                       Button("m_pCloseButton")->click();
                                   }});
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(seen.first().contains(QStringLiteral("UserProfile2.prf"))) << seen.first().toStdString();
    EXPECT_TRUE(seen.first().contains(QStringLiteral("Unknown.prf")));
    EXPECT_EQ(Bytes(damagedUser), damaged);
    EXPECT_EQ(Bytes(damagedCamera), damaged);
}

class RawModuleProfileBarOnWindow : public qm_test::RawModuleOnWindow
{
protected:
    QComboBox *List() const { return Module()->findChild<QComboBox *>(QStringLiteral("m_pProfileList")); }
    QPushButton *Button(const char *name) const { return Module()->findChild<QPushButton *>(QLatin1String(name)); }
    CRawModuleSlider *EvSlider() const
    {
        return Module()->findChild<CRawModuleSlider *>(QStringLiteral("raw_module_item_24"));
    }
    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < List()->count(); ++i)
            items << List()->itemText(i);
        return items;
    }
    // A user profile file holding the module's defaults under the name.
    void WriteUserProfile(int number, const char *name) const
    {
        V block = Module()->DefaultData();
        block.strName = QLatin1String(name);
        block.strHash = CRawModuleProfile::CalcHash(CRawModuleProfile::GetUserProfileFileName(number));
        block.iType = 1;
        qm_test::Quietly([&] {
            ASSERT_TRUE(CRawModuleProfile::WriteToPath(CRawModuleProfile::GetUserProfilesFolder() + '/' +
                                                           CRawModuleProfile::GetUserProfileFileName(number),
                                                       block));
        });
    }
    // The context menu of the list item with the text, and the action with the caption
    // chosen in it; the texts of the windows that action opens over the module (the
    // module itself is modal all along), each answered by the step.
    QStringList ChooseInMenu(const QString &item, const char *caption, const std::function<void(QWidget *)> &step)
    {
        const int row = List()->findText(item);
        EXPECT_GE(row, 0) << item.toStdString();
        QStringList seen;
        QWidget *answered = nullptr;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    if (action->text() == QCoreApplication::translate("CRawModuleProfileControls", caption)) {
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return;
                    }
                ADD_FAILURE() << "no action " << caption;
                menu->close();
                return;
            }
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == Module() || modal == answered || !modal->isVisible())
                return;
            answered = modal;
            auto *box = qobject_cast<QMessageBox *>(modal);
            seen << (box ? box->text() : QString::fromLatin1(modal->metaObject()->className()));
            step(modal);
        });
        timer.start(10);
        auto *list = qobject_cast<GUI::CComboBox *>(List());
        emit list->SigContextMenu(row, list->mapToGlobal(QPoint(2, 2)));
        timer.stop();
        WaitForCalculation();
        return seen;
    }
    static void EnterName(QWidget *modal, const char *name)
    {
        auto *edit = modal->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(name));
        qm_test::ClickButton(modal, QStringLiteral("OK"));
    }
};

TEST_F(RawModuleProfileBarOnWindow, RenamingAndDeletingProfilesKeepTheValuesOnScreen)
{
    LoadSeries();
    WriteUserProfile(0, "Alpha");
    WriteUserProfile(1, "Beta");
    RunModule([&] {
        // Every question is asked, until the module closes.
        Options().Values().autoSafeBox = true;
        const std::unique_ptr<void, std::function<void(void *)>> quietAgain(
            this, [this](void *) { Options().Values().autoSafeBox = false; });
        List()->setCurrentIndex(List()->findText(QStringLiteral("Alpha")));
        WaitForCalculation();
        // One step up on the "EV" slider, not saved.
        QTest::mouseClick(Module()->findChild<QPushButton *>(QStringLiteral("raw_module_category_3")), Qt::LeftButton);
        ASSERT_TRUE(EvSlider() && EvSlider()->isVisible());
        EvSlider()->Slider()->setFocus();
        QTest::keyClick(EvSlider()->Slider(), Qt::Key_Right);
        WaitForCalculation();
        const float ev = Module()->CurrentData().GetFloat(V::eEXPOSE_EV);
        const int shown = EvSlider()->Slider()->value();
        ASSERT_NE(ev, Module()->DefaultData().GetFloat(V::eEXPOSE_EV));

        const QString deleteQuestion =
            QCoreApplication::translate("CRawModuleProfileControls", "Soll das Profil wirklich gelöscht werden?");
        const struct {
            const char *item;
            const char *action;
            const char *name; // the name entered; null: a question answered "Ja"
            const char *current;
        } cases[] = {
            {"Beta", "Umbennen", "Gamma", "Alpha"},
            {"Alpha", "Umbennen", "Delta", "Delta"},
            {"Gamma", "Löschen", nullptr, "Delta"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.action << " " << c.item);
            const QStringList seen = ChooseInMenu(QLatin1String(c.item), c.action, [&](QWidget *modal) {
                if (c.name)
                    EnterName(modal, c.name);
                else
                    qm_test::ClickButton(modal, QStringLiteral("Ja"));
            });
            ASSERT_EQ(seen.size(), 1) << seen.join(" | ").toStdString();
            EXPECT_EQ(seen.first(), c.name ? QStringLiteral("HDRInputDialog") : deleteQuestion);
            EXPECT_EQ(List()->currentText(), QLatin1String(c.current));
            EXPECT_EQ(Module()->CurrentData().GetFloat(V::eEXPOSE_EV), ev);
            EXPECT_EQ(EvSlider()->Slider()->value(), shown);
            EXPECT_TRUE(Button("m_pSaveButton")->isEnabled()) << "the change is still unsaved";
        }
        EXPECT_FALSE(Items().contains(QStringLiteral("Gamma")));
        EXPECT_FALSE(QFile::exists(CRawModuleProfile::GetUserProfilesFolder() + QStringLiteral("/UserProfile1.prf")));

        // Saved, the renamed profile keeps its new name with the values.
        qm_test::ModalScript script({[](QWidget *query) { qm_test::ClickButton(query, QStringLiteral("Ja")); }});
        Button("m_pSaveButton")->click();
        EXPECT_EQ(script.Answered(), 1u);
        V stored;
        ASSERT_TRUE(CRawModuleProfile::ReadFile(CRawModuleProfile::GetUserProfilesFolder() +
                                                    QStringLiteral("/UserProfile0.prf"),
                                                Module()->DefaultData(), &stored));
        EXPECT_EQ(stored.strName, QStringLiteral("Delta"));
        EXPECT_EQ(stored.GetFloat(V::eEXPOSE_EV), ev);
    });
}

// A camera profile file that reads but does not belong to its name (copied from another
// camera) or is of version 0: the user is asked once; "Ja" keeps the file under a free
// name beside the new profile, "Nein" leaves it alone and is not asked again in this run.
TEST_F(RawModuleProfileBarOnWindow, AnInvalidCameraProfileIsPutAsideOnceTheUserAgrees)
{
    LoadSeries();
    const QString camera = Series()->GetCameraName(true);
    ASSERT_FALSE(camera.isEmpty());
    const QString path = CRawModuleProfile::GetCameraProfilesFolder() + '/' + camera + QStringLiteral(".prf");
    const auto bytes = [](const QString &file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    Options().Values().autoSafeBox = true;
    const std::unique_ptr<void, std::function<void(void *)>> quietAgain(
        this, [this](void *) { Options().Values().autoSafeBox = false; });

    const struct {
        const char *hashOf; // the file name the header's hash belongs to; null: no new file
        int version;
        const char *answer; // null: no question
        bool profileMade;
    } openings[] = {
        {"Other Camera.prf", 1, "Ja", true},
        {"", 0, "Nein", false},
        {nullptr, 0, nullptr, false},
    };
    QByteArray invalid;
    for (const auto &o : openings) {
        SCOPED_TRACE(o.answer ? o.answer : "again");
        if (o.hashOf) {
            V block = Module()->DefaultData();
            block.strName = camera;
            block.strHash = CRawModuleProfile::CalcHash(*o.hashOf ? QLatin1String(o.hashOf) : camera + ".prf");
            block.iType = 0;
            block.iVersionMajor = o.version;
            qm_test::Quietly([&] { ASSERT_TRUE(CRawModuleProfile::WriteToPath(path, block)); });
            invalid = bytes(path);
        }
        std::vector<qm_test::ModalScript::Step> steps;
        if (o.answer)
            steps.push_back([&](QWidget *query) { qm_test::ClickButton(query, QLatin1String(o.answer)); });
        bool listed = false;
        steps.push_back([&](QWidget *modal) {
            ASSERT_EQ(modal, Module());
            WaitForCalculation();
            listed = Items().contains(camera);
            EXPECT_EQ(List()->currentText(), o.profileMade ? camera : QString());
            Module()->reject();
        });
        qm_test::ModalScript script(std::move(steps));
        qm_test::Quietly([&] { m_Window->rawModule(); });
        ASSERT_EQ(script.m_Seen.size(), o.answer ? 2 : 1) << script.m_Seen.join(" | ").toStdString();
        if (o.answer) {
            EXPECT_TRUE(script.m_Seen.first().contains(camera + QStringLiteral(".prf")))
                << script.m_Seen.first().toStdString();
        }
        EXPECT_EQ(listed, o.profileMade);
        if (o.profileMade) {
            EXPECT_EQ(bytes(path + QStringLiteral(".invalid")), invalid);
            V made;
            ASSERT_TRUE(CRawModuleProfile::ReadFile(path, Module()->DefaultData(), &made));
            EXPECT_TRUE(made.IsValid(CRawModuleProfile::CalcHash(camera + QStringLiteral(".prf")), 0));
        } else {
            EXPECT_EQ(bytes(path), invalid);
            EXPECT_FALSE(QFile::exists(path + QStringLiteral(".invalid2")));
        }
    }
}

} // namespace raw_module_profile_controls_test
