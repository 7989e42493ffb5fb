// The document handed to other parts of the program from the real main window: the RAW
// adjustment module (opened on the series, with an undo point first when the options ask
// for one, its applied block developed into the exposures) and the HDR operator dock's
// export buttons, which return the result to the host of a plug-in.

#include "modal_script.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/model/model_test_support.h"

#include "hdr/operator_dock.h"
#include "model/exposure.h"
#include "model/exposure_series.h"
#include "options/options_model.h"
#include "raw/raw_module.h"
#include "raw/raw_module_preview_image.h"

#include "core/engine_state.h"
#include "foundation/options_access.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace main_window_raw_module_test
{

using qm_test::ModalScript;

class MainWindowRawModule : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_Window = Open();
        Options().Values().autoSafeBox = false;
        Options().Values().undoSafetyMem.value = 0.0;
    }
    void TearDown() override
    {
        m_Window.reset();
        MP_UI_SetAskSaveProject(1);
    }
    COptionsModel &Options() const { return *dynamic_cast<COptionsModel *>(g_OptionSwitches); }

    // The one module of the window, built on first use.
    CRawModule *RawModule() const { return m_Window->RawModule(); }

    void LoadPicture()
    {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0201.png"));
        qm_test::writePng16(path, qm_test::gradientImage(64, 48), 64, 48);
        Quietly([&] { ASSERT_TRUE(m_Window->loadImage(path, true)); });
    }

    template <typename Call> void Quietly(Call call)
    {
        testing::internal::CaptureStdout();
        call();
        testing::internal::GetCapturedStdout();
    }

    std::vector<uint16_t> MasterPixels() const
    {
        const CExposure *master = m_Window->GetExposureSeries()->m_pMaster;
        return std::vector<uint16_t>(master->m_pImage,
                                     master->m_pImage + size_t(master->m_iWidth) * master->m_iHeight * 3);
    }

    QStringList UndoFolders() const { return QDir(m_sUserFolder).entryList({QStringLiteral("temp*")}, QDir::Dirs); }

    std::unique_ptr<HDRMainWindow> m_Window;
    qm_test::NeutralRawSettings m_Settings;
};

TEST_F(MainWindowRawModule, WithoutExposuresNothingOpensAndNoUndoPointIsWritten)
{
    // The start builds no module; the first use builds one, the window's child, for good.
    EXPECT_EQ(m_Window->findChild<CRawModule *>(), nullptr);
    ASSERT_NE(RawModule(), nullptr);
    EXPECT_EQ(RawModule()->parent(), m_Window.get());
    EXPECT_EQ(m_Window->findChild<CRawModule *>(), RawModule());
    Options().Values().autoUndoRAW = true;
    ModalScript script({});
    Quietly([&] { m_Window->rawModule(); });
    EXPECT_TRUE(script.m_Seen.isEmpty());
    EXPECT_TRUE(UndoFolders().isEmpty());
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iRawWindowOpened")), 0);
}

// "RAW-Modul..." in the Extras menu, beside the RAW development window's entry: disabled
// without a document, it opens the module on a loaded series, whose master preview shows
// the photograph developed; a new document disables it again.
TEST_F(MainWindowRawModule, TheExtrasMenuEntryOpensTheModuleOnALoadedSeries)
{
    m_Window->show();
    auto *command = m_Window->findChild<QAction *>(QStringLiteral("rawModuleAct"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), HDRMainWindow::tr("RAW-Modul..."));
    const QMenu *extras = nullptr;
    for (const QAction *entry : m_Window->menuBar()->actions())
        if (entry->text() == HDRMainWindow::tr("Extras"))
            extras = entry->menu();
    ASSERT_NE(extras, nullptr);
    const QList<QAction *> entries = extras->actions();
    const qsizetype at = entries.indexOf(command);
    ASSERT_GT(at, 0);
    EXPECT_EQ(entries[at - 1]->text(), HDRMainWindow::tr("RAW-Entwicklung Velquin..."));
    EXPECT_FALSE(command->isEnabled());

    LoadPicture();
    EXPECT_TRUE(command->isEnabled());
    QImage shown;
    ModalScript script({[&](QWidget *modal) {
        ASSERT_EQ(modal, RawModule());
        EXPECT_TRUE(modal->isVisible());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && (RawModule()->PreviewImage()->IsCalculating() || RawModule()->IsCapturing()))
            QTest::qWait(10);
        shown = RawModule()->PreviewImage()->pixmap().toImage();
        RawModule()->findChild<QPushButton *>(QStringLiteral("m_pCloseButton"))->click();
    }});
    Quietly([&] { command->trigger(); });
    EXPECT_EQ(script.m_Seen, QStringList{"CRawModule"});
    const CExposure *master = m_Window->GetExposureSeries()->m_pMaster;
    ASSERT_EQ(shown.size(), QSize(int(master->m_iWidthPrev), int(master->m_iHeightPrev)));
    // The photograph's gradient, not an empty picture.
    EXPECT_NE(shown.pixel(0, shown.height() / 2), shown.pixel(shown.width() - 1, shown.height() / 2));

    MP_UI_SetAskSaveProject(0);
    Quietly([&] { m_Window->newProject(); });
    EXPECT_FALSE(command->isEnabled());
}

TEST_F(MainWindowRawModule, AnAppliedBlockDevelopsTheSeriesAfterTheOptionalUndoPoint)
{
    CRawModule *module = RawModule();
    ASSERT_NE(module, nullptr);
    LoadPicture();
    const struct {
        bool autoUndo;
        bool apply;
        float exposure; // each block applied differs from the one before
        int undoPoints; // after the opening
    } cases[] = {
        {false, false, 0.9f, 0},
        {false, true, 0.8f, 0},
        {true, false, 0.7f, 1},
        {true, true, 0.6f, 2},
    };
    int opened = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "undo " << c.autoUndo << " apply " << c.apply);
        Options().Values().autoUndoRAW = c.autoUndo;
        const std::vector<uint16_t> before = MasterPixels();
        ModalScript script({[&](QWidget *modal) {
            ASSERT_EQ(modal, module);
            module->CurrentData() = qm_test::neutralRawBlock();
            module->CurrentData().SetFloat(SRawModuleData::eEXPOSE_EV, c.exposure);
            if (c.apply)
                module->accept();
            else
                module->reject();
        }});
        Quietly([&] { m_Window->rawModule(); });
        EXPECT_EQ(script.m_Seen, QStringList{"CRawModule"});
        EXPECT_EQ(UndoFolders().size(), c.undoPoints);
        EXPECT_EQ(MasterPixels() != before, c.apply);
        EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iRawWindowOpened")), ++opened);
    }

    // A new document starts the module from its defaults.
    MP_UI_SetAskSaveProject(0);
    Quietly([&] { m_Window->newProject(); });
    EXPECT_EQ(module->CurrentData().GetFloat(SRawModuleData::eEXPOSE_EV),
              module->DefaultData().GetFloat(SRawModuleData::eEXPOSE_EV));
}

// A RAW file opened as a user would: the module's "Anwenden" develops every exposure of
// the series again with the block, "Schließen" leaves them as they were.
TEST_F(MainWindowRawModule, ARawSeriesIsDevelopedAgainOnAnwendenAndLeftAloneOnSchliessen)
{
    CRawModule *module = RawModule();
    ASSERT_NE(module, nullptr);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("sensor.dng"));
    qm_test::writeDng(path, 64, 48, 30000, 20000, 10000);
    Quietly([&] { ASSERT_TRUE(m_Window->loadExposureLatitude(QStringList{path}, true)); });
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    ASSERT_GE(m_Window->GetExposureSeries()->m_Exposures.size(), 1);

    const auto exposurePixels = [&] {
        std::vector<std::vector<uint16_t>> pixels;
        for (const CExposure *exposure : m_Window->GetExposureSeries()->m_Exposures)
            pixels.emplace_back(exposure->m_pImage,
                                exposure->m_pImage + size_t(exposure->m_iWidth) * exposure->m_iHeight * 3);
        return pixels;
    };
    const struct {
        const char *button;
        bool developed;
    } cases[] = {{"m_pCloseButton", false}, {"m_pApplyButton", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        const std::vector<std::vector<uint16_t>> before = exposurePixels();
        ModalScript script({[&](QWidget *modal) {
            ASSERT_EQ(modal, module);
            // A brighter exposure, as the exposure slider would leave the block.
            module->CurrentData() = qm_test::neutralRawBlock();
            module->CurrentData().SetFloat(SRawModuleData::eEXPOSE_EV, 0.75f);
            module->OnUpdate(CRawModule::eUPDATE_IMAGE | CRawModule::eUPDATE_EXPOSURES | CRawModule::eUPDATE_CONTROLS);
            QPushButton *button = module->findChild<QPushButton *>(QLatin1String(c.button));
            ASSERT_TRUE(button && button->isEnabled());
            button->click();
        }});
        Quietly([&] { m_Window->rawModule(); });
        EXPECT_EQ(script.m_Seen, QStringList{"CRawModule"});
        const std::vector<std::vector<uint16_t>> after = exposurePixels();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i] != before[i], c.developed) << "exposure " << i;
    }
}

TEST_F(MainWindowRawModule, TheOperatorDocksExportButtonsReturnTheResultToTheHost)
{
    LoadPicture();
    m_Window->show();
    auto *dock = m_Window->findChild<HDROperatorDockWidget *>(QStringLiteral("m_pHDROperatorDock"));
    ASSERT_NE(dock, nullptr);
    const QString host = QDir::current().absoluteFilePath(QStringLiteral("host"));
    QDir().mkpath(host);
    const QString master = m_Window->GetExposureSeries()->m_pMaster->m_strFilePath;
    // Whichever button is pressed, the host named in the hand-over decides; without a
    // host of the three nothing is sent.
    const struct {
        const char *application;
        const char *button;
        QStringList files;
    } cases[] = {
        {"none", "m_pExportPSButton", {}},
        {"photoshop", "m_pExportPSButton", {}},
        {"Photoshop", "m_pExportLRButton", {"result.jpg"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.application);
        Quietly([&] {
            m_Window->SetPluginHandOver(master, QStringLiteral("FILTER"), QStringLiteral("result.jpg"), host);
            m_Window->SetImportApplication(QLatin1String(c.application), QStringLiteral("FILTER"));
            dock->findChild<QPushButton *>(QLatin1String(c.button))->click();
        });
        EXPECT_EQ(qm_test::folderEntries(host), c.files);
    }
    // The filter plug-in ends the program once the host has its file.
    EXPECT_FALSE(m_Window->isVisible());
}

} // namespace main_window_raw_module_test
