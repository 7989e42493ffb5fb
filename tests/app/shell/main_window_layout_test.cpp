// The window's layout in the real main window: the work dock in front picks the view
// mode, "Fenster zurücksetzen" puts every dock in its place, "window.ini" keeps what the
// user arranged (also under the names of an older layout), new work starts without the
// last work's HDR settings, the expert dock's areas stand in their order, and the
// catalogues of the installed addons come from the user folder.

#include "stack_editing.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"

#include "hdr/exposure_dock.h"
#include "hdr/operator_dock.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"
#include "projects/timeline_dock.h"
#include "views/compare_dock.h"
#include "views/image_preview.h"
#include "views/info_docks.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/dock_widgets.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>

#include "support/build_paths.h"

namespace main_window_layout_test {

// Drives a real main window through its docks, commands and ini files and checks where the docks
// stand, what they show and what survives a restart. The tests open the window themselves, not
// SetUp, because some must first write the files in the user folder that the start reads.
// OpenShown puts it on the screen; Open alone serves where the state before showing matters or no
// screen is needed. CloseWindow followed by OpenShown stands for two runs of the program, and
// pointers to docks of the first window are dead in the second.
class MainWindowLayout : public qm_test::MainWindowFixture
{
protected:
    // Both flags live in the process-wide program state, so they are set for each test and not
    // inherited from whatever ran before; this happens before a window exists.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
    }
    void TearDown() override
    {
        // The window goes before the result buffers, so no window is left that could still ask for
        // a result once they are released. After CloseWindow the pointer is already null and the
        // reset does nothing.
        qm_test::Quietly([&] { m_Window.reset(); });
        CPostProcessing::ReleaseResultBuffers();
    }

    // Waits until the window is exposed, since the visibility and positions of docks mean little
    // before that. A failed wait leaves this helper but not the calling test, because ASSERT_TRUE
    // returns from the function it stands in.
    void OpenShown()
    {
        m_Window = Open();
        m_Window->resize(1600, 1000);
        m_Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    }
    void CloseWindow()
    {
        qm_test::Quietly([&] {
            // Destroying a window sends it no close event, so it is closed first, as a user would
            // close it. The callers afterwards rely on the arrangement being in the user folder.
            m_Window->close();
            m_Window.reset();
        });
    }

    // Writes a small gradient under the given name into the working directory and loads it; the
    // result is that of loadImage. The name matters to callers that look for it in a dock's title.
    bool OpenPicture(const char *name)
    {
        const QString path = QDir::current().absoluteFilePath(QLatin1String(name));
        qm_test::writePng16(path, qm_test::gradientImage(320, 240), 320, 240);
        return qm_test::Quietly([&] { return m_Window->loadImage(path, true); });
    }
    void CloseDocument()
    {
        // The answer has to be arranged before newProject runs, because a message box would hold
        // up that call until somebody answers it. With "Nein" the changes are dropped.
        const auto no = qm_test::ClickMessageBoxButton(HDRMainWindow::tr("Nein"));
        qm_test::Quietly([&] { m_Window->newProject(); });
        QApplication::processEvents();
    }

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text, true); }
    // Finds a child by both type and object name. It reports a missing one with EXPECT_NE, since
    // the ASSERT macros cannot be used in a function that returns a value; the caller then gets
    // null.
    template <typename T = QDockWidget> T *Child(const char *name) const
    {
        T *found = m_Window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The dock being worked in is recognised by the ">> " in front of its window title.
    static bool Highlighted(const QDockWidget *dock) { return dock->windowTitle().startsWith(QLatin1String(">> ")); }

    std::unique_ptr<HDRMainWindow> m_Window;
    qm_test::NeutralRawSettings m_Settings;
};

TEST_F(MainWindowLayout, TheWorkDockBroughtToTheFrontPicksTheViewMode)
{
    OpenShown();
    ASSERT_TRUE(OpenPicture("front.png"));
    auto *exposure = Child("m_pExposureSeriesDock");
    auto *presets = Child("m_pPresetsDockWidget");
    auto *post = Child("m_pPostProcessingDockWidget");
    // Mode 1 leaves the post-processing stage, which the next line makes sure of. Without this
    // start, the stage found active further down would not prove that showing the presets dock
    // switched to it.
    qm_test::Quietly([&] { m_Window->SetViewMode(1); });
    ASSERT_FALSE(m_Window->IsPostProcessingStageActive());

    // The presets dock shown from the exposure stage takes the window to its stage.
    qm_test::Quietly([&] { presets->show(); });
    QApplication::processEvents();
    EXPECT_TRUE(m_Window->IsPostProcessingStageActive());
    EXPECT_TRUE(exposure->isHidden());
    EXPECT_TRUE(Highlighted(presets));

    // Tabbed together, the tab brought to the front is the one worked in; the tab that
    // goes behind changes nothing.
    m_Window->tabifyDockWidget(presets, post);
    QApplication::processEvents();
    // Three turns, so that each dock is raised over the other: the second brings presets in front
    // of post, the third post in front of presets. The first may find post in front already, as
    // tabifying puts it on top.
    for (QDockWidget *front : {post, presets, post}) {
        qm_test::Quietly([&] { front->raise(); });
        QApplication::processEvents();
        EXPECT_TRUE(Highlighted(front)) << front->objectName().toStdString();
        EXPECT_FALSE(Highlighted(front == post ? presets : post)) << front->objectName().toStdString();
        // Both docks belong to the same stage, so changing between their tabs must not leave it.
        EXPECT_TRUE(m_Window->IsPostProcessingStageActive());
    }
}

TEST_F(MainWindowLayout, ResetWindowPutsEveryDockInItsPlaceAndBringsTheWelcomeBack)
{
    // Turned off before the window opens, so that the true read at the end can be credited to the
    // reset. The temporary QSettings object writes its file when it is destroyed at the end of
    // this statement.
    QSettings(m_sUserFolder + QStringLiteral("welcome.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("ShowAlways"), false);
    OpenShown();
    ASSERT_TRUE(OpenPicture("reset.png"));
    // The commands toggle, so one already checked is left alone: triggering it would close the
    // dock that the visibility check after the reset needs open.
    for (const char *command : {"Exif", "Histogramm", "Compare Window"})
        if (QAction *action = Command(command); action && !action->isChecked())
            qm_test::Quietly([&] { action->trigger(); });
    auto *view = m_Window->findChild<HDRImagePreview *>();
    ASSERT_NE(view, nullptr);
    view->toolsButton()->setChecked(true);

    // Everything somewhere else.
    const char *const workDocks[] = {"m_pHDROperatorDock", "m_pExposureSeriesDock", "m_pPresetsDockWidget",
                                     "m_pPostProcessingDockWidget"};
    // Every dock is moved to an area other than the one expected after the reset, for example the
    // timeline to the top when it belongs at the bottom. A reset that skipped a dock would
    // therefore show.
    for (const char *name : workDocks)
        m_Window->addDockWidget(Qt::BottomDockWidgetArea, Child(name));
    for (const char *name : {"m_pExifDock", "m_pHistogramDock", "compare_window"}) {
        // The reset is expected to make these three float, so they are docked first; otherwise
        // their floating state would be right without it.
        Child(name)->setFloating(false);
        m_Window->addDockWidget(Qt::RightDockWidgetArea, Child(name));
    }
    m_Window->addDockWidget(Qt::TopDockWidgetArea, Child("timeline_window"));

    qm_test::Quietly([&] { Command("Fenster zurücksetzen")->trigger(); });
    QApplication::processEvents();
    const struct {
        const char *name;
        Qt::DockWidgetArea area;
        bool floating;
    } places[] = {
        {"m_pHDROperatorDock", Qt::LeftDockWidgetArea, false},
        {"m_pExposureSeriesDock", Qt::LeftDockWidgetArea, false},
        {"m_pPresetsDockWidget", Qt::LeftDockWidgetArea, false},
        {"m_pPostProcessingDockWidget", Qt::RightDockWidgetArea, false},
        {"m_pExifDock", Qt::LeftDockWidgetArea, true},
        {"m_pHistogramDock", Qt::LeftDockWidgetArea, true},
        {"compare_window", Qt::LeftDockWidgetArea, true},
        {"timeline_window", Qt::BottomDockWidgetArea, false},
    };
    for (const auto &place : places) {
        QDockWidget *dock = Child(place.name);
        // Area and floating are checked separately: a floating dock still has an area, so the EXIF
        // dock is expected to float and to be listed on the left as well.
        EXPECT_EQ(m_Window->dockWidgetArea(dock), place.area) << place.name;
        EXPECT_EQ(dock->isFloating(), place.floating) << place.name;
    }
    // The document's docks stay open as their commands say; the histogram below the EXIF dock.
    for (const char *name : {"m_pExifDock", "m_pHistogramDock", "compare_window"})
        EXPECT_TRUE(Child(name)->isVisible()) << name;
    // y grows downwards, so the larger value is the lower dock.
    EXPECT_GT(Child("m_pHistogramDock")->y(), Child("m_pExifDock")->y());
    EXPECT_FALSE(view->toolsButton()->isChecked());
    // The timeline shares its place with the information dock (Qt lists tabs only while shown).
    Child("m_pInfoDockWidget")->show();
    Child("timeline_window")->show();
    QApplication::processEvents();
    EXPECT_TRUE(m_Window->tabifiedDockWidgets(Child("m_pInfoDockWidget")).contains(Child("timeline_window")));

    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iWindowsResetted")), 1);
    const QSettings welcome(m_sUserFolder + QStringLiteral("welcome.ini"), QSettings::IniFormat);
    EXPECT_TRUE(welcome.value(QStringLiteral("ShowAlways")).toBool());
}

TEST_F(MainWindowLayout, WindowIniKeepsTheArrangementAndTheTimelineFollowsTheUndoPoints)
{
    OpenShown();
    m_Window->findChild<HDRImagePreview *>()->toolsButton()->setChecked(true);
    CloseWindow();
    {
        // The block ends before the window opens again, so that the changed timeline entry is
        // written to the file by then.
        QSettings saved(m_sUserFolder + QStringLiteral("window.ini"), QSettings::IniFormat);
        for (const char *key : {"presetsdock/width", "presetsdock/height", "imagepreview/additional/checked"})
            EXPECT_TRUE(saved.contains(QLatin1String(key))) << key;
        // Left open in the last run, but there are no undo points now.
        saved.setValue(QStringLiteral("timelinewindowact/checked"), true);
    }

    OpenShown();
    // The second start finds both entries set but treats them differently: the tools button
    // follows its entry, while the timeline stays closed because there are no undo points.
    EXPECT_TRUE(m_Window->findChild<HDRImagePreview *>()->toolsButton()->isChecked());
    EXPECT_FALSE(Command("Timeline")->isChecked());
    EXPECT_FALSE(Child("timeline_window")->isVisible());
}

// The EXIF and histogram docks left open in the last run come with the picture a start
// opens, and not before the window: the window shows them once it shows itself.
TEST_F(MainWindowLayout, TheDocksLeftOpenComeWithThePictureOfTheCommandLine)
{
    {
        QDir().mkpath(m_sUserFolder);
        QSettings saved(m_sUserFolder + QStringLiteral("window.ini"), QSettings::IniFormat);
        saved.setValue(QStringLiteral("exifact/checked"), true);
        saved.setValue(QStringLiteral("histogramact/checked"), true);
    }
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0501.png"));
    qm_test::writePng16(path, qm_test::gradientImage(320, 240), 320, 240);
    // Opens with the picture as a start from the command line would, but does not show the window
    // yet. OpenShown would show it at once and leave no moment to check that the docks wait for
    // it.
    m_Window = Open(path);
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    auto *exif = Child("m_pExifDock");
    auto *histogram = Child("m_pHistogramDock");
    EXPECT_FALSE(exif->isVisible()) << "not on the desktop before the window";
    EXPECT_FALSE(histogram->isVisible());

    m_Window->resize(1600, 1000);
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    QApplication::processEvents();
    EXPECT_TRUE(Command("Exif")->isChecked());
    EXPECT_TRUE(exif->isVisible());
    EXPECT_TRUE(histogram->isVisible());
}

TEST_F(MainWindowLayout, ALayoutSavedUnderTheCompareDocksFormerNameStillPlacesIt)
{
    OpenShown();
    auto *compare = Child("compare_window");
    // Qt saves a layout under the docks' object names, so renaming the dock before closing leaves
    // a file like that of an older layout. The bottom area, docked, differs from the left,
    // floating place a reset gives this dock, so the place found later is not that one by chance.
    compare->setObjectName(QStringLiteral("m_pCompareDock"));
    compare->setFloating(false);
    m_Window->addDockWidget(Qt::BottomDockWidgetArea, compare);
    CloseWindow();

    OpenShown();
    // Looked up again under its present name, since the earlier dock was destroyed with the first
    // window.
    compare = Child("compare_window");
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(m_Window->dockWidgetArea(compare), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(compare->isFloating());
    EXPECT_NE(m_Window->findChild<QWidget *>(QStringLiteral("geometry_painter_window")), nullptr);
}

TEST_F(MainWindowLayout, NewWorkStartsWithoutTheLastWorksHDRSettingsAndMetadata)
{
    OpenShown();
    auto *operators = Child<HDROperatorDockWidget>("m_pHDROperatorDock");
    auto *exif = Child<HDRExifDockwidget>("m_pExifDock");
    // Read before any picture is opened, as the value the compression has to return to.
    const float defaultCompression = operators->GetCompression();
    // New work starts from the preset that emptying the document applies, not from the
    // operator the dock shows at the program's start: untouched work shows where that is.
    ASSERT_TRUE(OpenPicture("untouched.png"));
    CloseDocument();
    const QString newWorkKernel = operators->GetCurrentKernel();
    float newWorkParameters[HDROperatorDockWidget::kMaxParameters][HDROperatorDockWidget::kParameterColumns];
    operators->GetParameters(newWorkParameters);

    ASSERT_TRUE(OpenPicture("first.png"));
    qm_test::Quietly([&] {
        auto *list = operators->findChild<QListWidget *>();
        ASSERT_NE(list, nullptr);
        // A parameter of the operator new work starts with, then another operator.
        const int row = list->currentRow();
        HDRSlider *parameter = nullptr;
        // The sliders are named by list row and parameter slot, such as "Operator0Parameter0" for
        // row 0 and slot 0. The loop takes the first slot that has a slider.
        for (int slot = 0; !parameter && slot < HDROperatorDockWidget::kMaxParameters; ++slot)
            parameter = operators->findChild<HDRSlider *>(QStringLiteral("Operator%1Parameter%2").arg(row).arg(slot));
        ASSERT_NE(parameter, nullptr);
        // Moves to the farther end, so the value changes by at least half the range: 0.3 goes to
        // 1, while 0.5 and 0.7 go to 0.
        parameter->SetRelativeValue(parameter->GetRelativeValue() < 0.5f ? 1.0f : 0.0f);
        // Row 0 goes to 1 and any other row to 0, so the operator does change. This comes after
        // the parameter edit, which must fall on the operator new work starts with: its values are
        // compared once it is selected again.
        list->setCurrentRow(row == 0 ? 1 : 0);
        operators->findChild<HDRSlider *>(QStringLiteral("m_pSigmoidSlider"))->SpinBox()->setValue(50);
    });
    // Without these differences the comparisons after closing would pass even if nothing were
    // reset. They also stop the test when an ASSERT inside the lambda above has failed, since that
    // leaves just the lambda.
    ASSERT_NE(operators->GetCurrentKernel(), newWorkKernel);
    ASSERT_NE(operators->GetCompression(), defaultCompression);
    ASSERT_TRUE(exif->windowTitle().contains(QLatin1String("first.png")));

    CloseDocument();
    EXPECT_EQ(operators->GetCurrentKernel(), newWorkKernel);
    EXPECT_EQ(operators->GetCompression(), defaultCompression);
    float parameters[HDROperatorDockWidget::kMaxParameters][HDROperatorDockWidget::kParameterColumns];
    operators->GetParameters(parameters);
    for (int slot = 0; slot < HDROperatorDockWidget::kMaxParameters; ++slot)
        EXPECT_EQ(parameters[slot][0], newWorkParameters[slot][0]) << "slot " << slot;
    EXPECT_FALSE(exif->windowTitle().contains(QLatin1String("first.png")));
    for (const char *name : {"m_pHDROperatorDock", "m_pExposureSeriesDock", "timeline_window"})
        EXPECT_TRUE(Child(name)->isHidden()) << name;
    EXPECT_FALSE(m_Window->IsPostProcessingStageActive()) << "hiding a dock picked a view mode";
}

TEST_F(MainWindowLayout, TheMagnifierAndTheInformationAssistantHeadTheExpertDock)
{
    m_Window = Open();
    auto *dock = Child<HDRPostProcessingDockWidget>("m_pPostProcessingDockWidget");
    QVBoxLayout *areas = dock->ContentLayout();
    const auto at = [&](const char *name) {
        QWidget *area = dock->findChild<QWidget *>(QLatin1String(name));
        EXPECT_NE(area, nullptr) << name;
        // indexOf gives -1 for a widget that is not directly in this layout.
        return areas->indexOf(area);
    };
    const int magnifier = at("m_pRadarGroupBox");
    const int information = at("m_pExpertInfoGroupBox");
    // Needed beside the next check: with the magnifier missing from the layout (-1) and the
    // information area at 0, "magnifier + 1" would still match.
    EXPECT_GE(magnifier, 0);
    EXPECT_EQ(information, magnifier + 1);
    for (const char *later : {"m_pGreyConversionGroupBox", "m_pFocusPeakingGroupBox", "m_pFilterStackGroupBox"})
        EXPECT_GT(at(later), information) << later;
}

TEST_F(MainWindowLayout, TheInstalledAddonsCatalogueAndPresetsComeFromTheUserFolder)
{
    // An addon as its import leaves it: description, catalogue, one preset file and the
    // install record with their sizes.
    const QString addons = m_sUserFolder + QStringLiteral("Addons/");
    QDir().mkpath(addons + QStringLiteral("xml"));
    QDir().mkpath(addons + QStringLiteral("settings"));
    const QString description = addons + QStringLiteral("glow.praddon");
    {
        // Kept in a block of its own so that the description is on disk before its size is taken
        // for the install record.
        QSettings ini(description, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Addon"));
        ini.setValue(QStringLiteral("name"), QStringLiteral("Glow"));
        ini.setValue(QStringLiteral("family"), 2);
        ini.setValue(QStringLiteral("ppxml"), QStringLiteral("glow.xml"));
        ini.setValue(QStringLiteral("presets"), QStringLiteral("glowpp_"));
    }
    // Writes a catalogue with a single operator. Kernel and slider are the same in each copy and
    // just the operator's name differs, so the name found in the lists tells which file was read.
    const auto catalogue = [](const QString &path, const char *operatorName) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<operators><operator visible=\"1\" version=\"0\" name=\"") + operatorName +
                   "\" kernel=\"MP_calcPixelAddonGlow\" type=\"exposure\">"
                   "<slider visible=\"1\" version=\"0\" name=\"Leuchtkraft\" min=\"0\" max=\"100\" "
                   "default=\"0.5\"/></operator></operators>");
    };
    catalogue(addons + QStringLiteral("xml/glow.xml"), "Addon Leuchten");
    // The same file name under the working directory must not be read.
    catalogue(QDir::current().absoluteFilePath(QStringLiteral("Addons/xml/glow.xml")), "Addon Falsch");
    ASSERT_TRUE(QFile::copy(TestSourceDir() + QStringLiteral("/resources/settings/velquinpp_v2_001_klassisch.ini"),
                            addons + QStringLiteral("settings/glowpp_01.ini")));
    {
        QSettings record(addons + QStringLiteral("glow.ini"), QSettings::IniFormat);
        record.setValue(QStringLiteral("Amount"), 3);
        const QString files[] = {description, addons + QStringLiteral("xml/glow.xml"),
                                 addons + QStringLiteral("settings/glowpp_01.ini")};
        // Entries count from 0 to 2, matching the amount of 3. Description and catalogue (k = 0
        // and 1) get both flags set, the preset file (k = 2) neither. The sizes come from the
        // finished files, so the files must not be written again after this.
        for (int k = 0; k < 3; ++k) {
            record.setValue(QStringLiteral("name%1").arg(k), files[k]);
            record.setValue(QStringLiteral("size%1").arg(k), QFileInfo(files[k]).size());
            record.setValue(QStringLiteral("remove%1").arg(k), k < 2);
            record.setValue(QStringLiteral("checksize%1").arg(k), k < 2);
        }
    }

    m_Window = Open();
    // One addon is installed, so index 0 is active and index 1 is not.
    EXPECT_TRUE(m_Window->IsAddonActive(0));
    EXPECT_FALSE(m_Window->IsAddonActive(1));
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral(" Addon 'Glow' accepted")));
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("Addon XML ") + addons + QStringLiteral("xml/glow.xml successful")));
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral(" ms - Addon glow.xml CreatePresetGroupBoxes")));
    // Gathers the entries of both operator lists, so the test does not depend on which of them
    // takes the addon's operator. Finding the right name also gives weight to the absence of the
    // wrong one.
    QStringList offered;
    for (const char *list : {"m_pFilterList", "m_pTonemappingList"}) {
        auto *widget = m_Window->findChild<QListWidget *>(QLatin1String(list));
        ASSERT_NE(widget, nullptr) << list;
        for (int row = 0; row < widget->count(); ++row)
            offered << widget->item(row)->text();
    }
    EXPECT_TRUE(offered.contains(QStringLiteral("Addon Leuchten")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Addon Falsch")));
}

} // namespace main_window_layout_test
