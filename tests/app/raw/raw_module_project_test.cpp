// The RAW module's project state: the side sections and the protect settings written to
// "RawModule/RawModule.ini" and read back (the value block always comes back at its
// defaults), files of other versions, missing keys and values from elsewhere, a damaged
// file that is refused whole, and a save that cannot write and keeps the earlier file.

#include "raw/raw_module_project.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/raw/raw_module_panel_fixture.h"
#include "app/raw/raw_module_window_fixture.h"

#include "raw/raw_module_areas.h"
#include "raw/raw_module_controls.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/sliders.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace raw_module_project_test
{

using V = SRawModuleData;

class RawModuleProject : public testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        Quietly([&] { m_pModule = new CRawModule(&m_Host); });
        m_sData = m_Folder.path() + QStringLiteral("/trip.quillmeredata");
        ASSERT_TRUE(QDir().mkpath(m_sData));
        IProject::ClearProblems();
    }
    void TearDown() override
    {
        Quietly([&] { delete m_pModule; });
        IProject::ClearProblems();
    }

    template <typename Call> void Quietly(Call call)
    {
        testing::internal::CaptureStdout();
        call();
        testing::internal::GetCapturedStdout();
    }

    QString Folder() const { return m_sData + QStringLiteral("/RawModule"); }
    QString Ini() const { return Folder() + QStringLiteral("/RawModule.ini"); }
    void Save() { Quietly([&] { m_pModule->SaveProject(nullptr, m_sData); }); }
    void Load() { Quietly([&] { m_pModule->LoadProject(nullptr, m_sData); }); }
    void WriteIni(const QByteArray &text)
    {
        ASSERT_TRUE(QDir().mkpath(Folder()));
        QFile file(Ini());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // The sections' states and the protect settings, in one comparable text.
    std::string State() const
    {
        const CRawModuleProtectAera::SData &p = m_pModule->ProtectAera()->Settings();
        return QStringLiteral("%1%2%3%4 %5 %6 %7")
            .arg(int(m_pModule->OptionsAera()->IsExpanded()))
            .arg(int(m_pModule->HistogramAera()->IsExpanded()))
            .arg(int(m_pModule->InformationAera()->IsExpanded()))
            .arg(int(m_pModule->ProtectAera()->IsExpanded()))
            .arg(p.iType)
            .arg(int(p.bShow))
            .arg(double(p.fSoften))
            .toStdString();
    }
    // A state other than the cleared one, with values in the block.
    void Change()
    {
        m_pModule->OptionsAera()->SetExpanded(false);
        m_pModule->HistogramAera()->SetExpanded(true);
        m_pModule->InformationAera()->SetExpanded(true);
        m_pModule->ProtectAera()->SetExpanded(true);
        m_pModule->ProtectAera()->Settings() = {37, true, 0.25f};
        m_pModule->CurrentData().SetFloat(V::eEXPOSE_EV, 0.9f);
    }

    qm_test::ScopedOptions m_Options;
    qm_test::RawPanelHost m_Host;
    CRawModule *m_pModule = nullptr;
    QTemporaryDir m_Folder;
    QString m_sData;
};

TEST_F(RawModuleProject, SectionsAndProtectSettingsComeBackAndTheValuesAtTheirDefaults)
{
    const std::string cleared = State();
    EXPECT_EQ(cleared, "1000 0 0 0.05");
    // A project without RAW module data opens cleared.
    Quietly([&] { Change(); });
    Load();
    EXPECT_EQ(State(), cleared);

    Quietly([&] { Change(); });
    const std::string changed = State();
    ASSERT_EQ(changed, "0111 37 1 0.25");
    QSettings project(m_Folder.path() + QStringLiteral("/trip.quillmereProject"), QSettings::IniFormat);
    Quietly([&] { m_pModule->SaveProject(&project, m_sData); });
    EXPECT_TRUE(project.allKeys().isEmpty()) << "the project file takes no key of the module";
    EXPECT_TRUE(IProject::SaveFailures().isEmpty());
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("RawModule.ini")});
    const QSettings written(Ini(), QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("VersionMajor")).toInt(), 1);
    EXPECT_EQ(written.value(QStringLiteral("VersionMinor")).toInt(), 0);
    EXPECT_EQ(written.value(QStringLiteral("ProtectAera/SData/iType")).toInt(), 37);
    EXPECT_TRUE(written.value(QStringLiteral("HistogrammAera/HDRCollapsible::IsOpened()")).toBool());

    Quietly([&] { m_pModule->Clear(); });
    m_pModule->CurrentData().SetFloat(V::eEXPOSE_EV, 0.7f);
    Load();
    EXPECT_EQ(State(), changed);
    EXPECT_TRUE(m_pModule->CurrentData().IsEqual(m_pModule->DefaultData()));
    EXPECT_TRUE(IProject::LoadProblems().isEmpty());
    // The block follows the loaded protect settings at the next update.
    Quietly([&] { m_pModule->OnUpdate(0); });
    EXPECT_EQ(m_pModule->CurrentData().values.iProtectEffect, 37);
    EXPECT_EQ(m_pModule->CurrentData().values.iProtectShow, 1);
    EXPECT_FLOAT_EQ(m_pModule->CurrentData().values.fProtectSoften, 0.25f);
}

TEST_F(RawModuleProject, FilesOfOtherVersionsAndMissingKeys)
{
    const struct {
        const char *text;
        const char *state;
    } cases[] = {
        // Another major version, or none, is ignored whole: the cleared state.
        {"[General]\nVersionMajor=2\nVersionMinor=0\n[ProtectAera]\nSData\\iType=5\n", "1000 0 0 0.05"},
        {"[ProtectAera]\nSData\\iType=5\n", "1000 0 0 0.05"},
        // A later minor version is read.
        {"[General]\nVersionMajor=1\nVersionMinor=7\n[ProtectAera]\nHDRCollapsible%3A%3AIsOpened()=true\n"
         "SData\\iType=5\nSData\\bShow=false\nSData\\fSoften=0.5\n",
         "1001 5 0 0.5"},
        // No section keys: options open, the others closed; no softening reads 1.0.
        {"[General]\nVersionMajor=1\nVersionMinor=0\n[ProtectAera]\nSData\\iType=9\nSData\\bShow=true\n",
         "1000 9 1 1"},
        // A softening from elsewhere is held to 0..1.
        {"[General]\nVersionMajor=1\n[ProtectAera]\nSData\\iType=9\nSData\\fSoften=7.5\n", "1000 9 0 1"},
        {"[General]\nVersionMajor=1\n[ProtectAera]\nSData\\iType=9\nSData\\fSoften=-2\n", "1000 9 0 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Quietly([&] { Change(); });
        WriteIni(c.text);
        Load();
        EXPECT_EQ(State(), c.state);
        EXPECT_TRUE(IProject::LoadProblems().isEmpty());
        EXPECT_TRUE(m_pModule->CurrentData().IsEqual(m_pModule->DefaultData()));
    }
}

TEST_F(RawModuleProject, ADamagedFileIsRefusedWholeAndTheModuleKeepsItsState)
{
    Quietly([&] { Change(); });
    Save();
    QFile file(Ini());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    const qsizetype protect = saved.indexOf("[ProtectAera]");
    const qsizetype show = saved.indexOf("bShow=") + 6;
    ASSERT_GT(protect, 0);
    ASSERT_GT(show, protect);

    const QByteArray damaged[] = {
        saved.left(protect + 5),                             // cut inside a section name
        saved.left(show + 2),                                // cut inside a value ("tr")
        QByteArray(saved).replace("iType=37", "iType=3x7"),  // not a number
        QByteArray(saved).replace("fSoften=", "fSoften=nan#"),
        QByteArray(saved).replace("VersionMajor=1", "VersionMajor=one"),
        QByteArray("[General]\nVersionMajor=1\n[ProtectAera]\nSData\\iType=@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff)\n"),
    };
    Quietly([&] { m_pModule->Clear(); });
    m_pModule->ProtectAera()->Settings() = {12, false, 0.5f};
    m_pModule->CurrentData().SetFloat(V::eEXPOSE_EV, 0.9f);
    const std::string before = State();
    for (const QByteArray &text : damaged) {
        SCOPED_TRACE(text.toStdString());
        IProject::ClearProblems();
        WriteIni(text);
        Load();
        EXPECT_EQ(State(), before);
        EXPECT_FLOAT_EQ(m_pModule->CurrentData().GetFloat(V::eEXPOSE_EV), 0.9f);
        ASSERT_FALSE(IProject::LoadProblems().isEmpty());
        EXPECT_EQ(IProject::LoadProblems().last(),
                  CRawModule::tr("Die Datei RawModule.ini ist beschädigt; der Zustand des RAW-Moduls wurde nicht "
                                 "geladen."));
    }
}

TEST_F(RawModuleProject, SavingReplacesTheFileAndKeepsTheEarlierOneWhenItCannotWrite)
{
    Save();
    // Other visible files go; a hidden file and a sub-folder stay.
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/keep")));
    for (const char *name : {"/stray.txt", "/.hidden", "/keep/inside.txt"}) {
        QFile file(Folder() + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Quietly([&] { Change(); });
    Save();
    EXPECT_EQ(QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral(".hidden"), QStringLiteral("RawModule.ini"), QStringLiteral("keep")}));
    EXPECT_TRUE(QFile::exists(Folder() + QStringLiteral("/keep/inside.txt")));
    ASSERT_TRUE(IProject::SaveFailures().isEmpty());
    const QMap<QString, QByteArray> before = qm_test::FolderSnapshot(m_sData);

    // Other settings into a folder that refuses everything: the earlier file stays and
    // the save says so.
    m_pModule->ProtectAera()->Settings() = {99, false, 0.75f};
    {
        qm_test::ScopedReadOnlyFolder readOnly(Folder());
        if (!readOnly.Holds())
            GTEST_SKIP() << "the folder stays writable here";
        Save();
    }
    ASSERT_EQ(IProject::SaveFailures().size(), 1);
    EXPECT_TRUE(IProject::SaveFailures().first().contains(QStringLiteral("RawModule")));
    EXPECT_EQ(qm_test::FolderSnapshot(m_sData), before);

    // A data folder in which the module's folder cannot be made is a failure too.
    IProject::ClearProblems();
    QDir(Folder()).removeRecursively();
    {
        qm_test::ScopedReadOnlyFolder readOnly(m_sData);
        Save();
    }
    EXPECT_EQ(IProject::SaveFailures().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(Folder()));
}

// ---- Through the real main window ----------------------------------------------------------

class RawModuleProjectOnWindow : public qm_test::RawModuleOnWindow
{
protected:
    std::vector<uint16_t> Master() const
    {
        const CExposure *master = Series() ? Series()->m_pMaster : nullptr;
        if (!master || !master->m_pImage)
            return {};
        return std::vector<uint16_t>(master->m_pImage,
                                     master->m_pImage + size_t(master->m_iWidth) * master->m_iHeight * 3);
    }
    // Opens the project in the window; the texts of the boxes it showed.
    QStringList OpenProject(const QString &path)
    {
        QStringList shown;
        auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (modal->inherits("HDRProgressWindow"))
                return;
            shown << qm_test::MessageBoxText(modal);
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                box->buttons().first()->click();
        });
        qm_test::Quietly([&] { m_Window->openProject(path); });
        return shown;
    }
    std::string Sections() const
    {
        return std::to_string(int(Module()->OptionsAera()->IsExpanded())) +
               std::to_string(int(Module()->HistogramAera()->IsExpanded())) +
               std::to_string(int(Module()->InformationAera()->IsExpanded())) +
               std::to_string(int(Module()->ProtectAera()->IsExpanded()));
    }
};

TEST_F(RawModuleProjectOnWindow, AProjectBringsTheProtectSettingsAndTheDevelopedSeriesBack)
{
    const QString dng = QDir::current().absoluteFilePath(QStringLiteral("sensor.dng"));
    qm_test::writeDng(dng, 32, 24, 30000, 24000, 16000);
    qm_test::Quietly([&] { ASSERT_TRUE(m_Window->loadExposureLatitude(QStringList{dng}, true)); });
    const std::vector<uint16_t> undeveloped = Master();
    ASSERT_FALSE(undeveloped.empty());

    // In the module: the histogram section opened, a mask chosen and softened, one step up
    // on "EV", and applied.
    int maskType = 0;
    RunModule([&] {
        QTest::mouseClick(Module()->HistogramAera()->Header(), Qt::LeftButton);
        CRawModuleProtectAera *protect = Module()->ProtectAera();
        QTest::mouseClick(protect->Header(), Qt::LeftButton);
        ASSERT_TRUE(protect->IsExpanded());
        GUI::CComboBox *box = protect->EffectBox();
        box->setFocus();
        // Down to the light protection of blue sky (4), which the orange picture lacks.
        // Each choice develops the preview anew, which holds the input until it is done.
        for (int step = 0; step < 10 && protect->Settings().iType != 4; ++step) {
            QTest::keyClick(box, Qt::Key_Down);
            WaitForCalculation();
        }
        maskType = protect->Settings().iType;
        ASSERT_EQ(maskType, 4);
        protect->SoftenSlider()->SetValue(20);
        WaitForCalculation();
        QTest::mouseClick(Module()->findChild<QPushButton *>(QStringLiteral("raw_module_category_3")),
                          Qt::LeftButton);
        auto *ev = Module()->findChild<CRawModuleSlider *>(QStringLiteral("raw_module_item_24"));
        ASSERT_NE(ev, nullptr);
        ev->Slider()->setFocus();
        QTest::keyClick(ev->Slider(), Qt::Key_Right);
        EXPECT_EQ(Module()->CurrentData().values.iProtectEffect, maskType);
        WaitForCalculation();
        QPushButton *apply = Module()->findChild<QPushButton *>(QStringLiteral("m_pApplyButton"));
        ASSERT_TRUE(apply->isEnabled());
        apply->click();
    });
    const std::vector<uint16_t> developed = Master();
    ASSERT_NE(developed, undeveloped);
    const std::string sections = Sections();
    ASSERT_EQ(sections, "1101");

    const QString project = QDir::current().absoluteFilePath(QStringLiteral("work/raw.quillmereProject"));
    QDir().mkpath(QStringLiteral("work"));
    ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->SaveRecoveryProject(project); }));
    const QString ini = QDir::current().absoluteFilePath(QStringLiteral("work/raw.quillmeredata/RawModule/RawModule.ini"));
    ASSERT_TRUE(QFileInfo(ini).isFile());

    // A new window opens the project: the same sections, protection and pictures; the
    // values start from the defaults, as after every opening of a project.
    WaitForCalculation();
    m_Window.reset();
    m_Window = Open();
    Options().Values().autoSafeBox = false;
    Options().Values().autoUndoRAW = false;
    EXPECT_TRUE(OpenProject(project).isEmpty());
    EXPECT_EQ(Sections(), sections);
    EXPECT_EQ(Module()->ProtectAera()->Settings().iType, maskType);
    EXPECT_FLOAT_EQ(Module()->ProtectAera()->Settings().fSoften, 0.2f);
    EXPECT_TRUE(Module()->CurrentData().IsEqual(Module()->DefaultData()));
    EXPECT_EQ(Master(), developed);
    RunModule([&] {
        CRawModuleProtectAera *protect = Module()->ProtectAera();
        EXPECT_EQ(protect->EffectBox()->currentData().toInt(), maskType);
        EXPECT_EQ(protect->SoftenSlider()->GetValue(), 20);
        EXPECT_EQ(Module()->CurrentData().values.iProtectEffect, maskType);
        EXPECT_FLOAT_EQ(Module()->CurrentData().values.fProtectSoften, 0.2f);
    });

    // A damaged module file: the project opens all the same, says what it left out, and
    // the module stays at the state the opening starts from.
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(saved.left(saved.indexOf("[ProtectAera]") + 4));
    file.close();
    const QStringList shown = OpenProject(project);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(
        CRawModule::tr("Die Datei RawModule.ini ist beschädigt; der Zustand des RAW-Moduls wurde nicht geladen.")));
    EXPECT_EQ(Sections(), "1000");
    EXPECT_EQ(Module()->ProtectAera()->Settings().iType, 0);
    EXPECT_EQ(Master(), developed);
}

} // namespace raw_module_project_test
