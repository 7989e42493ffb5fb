// Projects in the real main window: an opened image with a stack built in the
// post-processing dock is saved, the window closed, and the project opened again in a new
// window gives the same result pixels; a save that fails on the way says so and leaves
// the earlier project as it was, and one killed at any step leaves the earlier or the new
// project whole; broken project files are refused or loaded as far as they are sound, with
// a clear message; and what reaches the window from outside (the command line, a second
// start, a drop) is opened as a project or image. Whether the work has changed is one
// answer: the title, the save command and the question before the next picture agree
// after every step, and only a change of what the project keeps changes it.

#include "modal_script.h"
#include "send_to_support.h"
#include "stack_editing.h"
#include "window_fixture.h"
#include "work_state.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"
#include "support/build_paths.h"
#include "support/small_disk.h"
#include "support/window_input.h"

#include "model/exposure_series.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"
#include "tools/crop_window.h"
#include "views/image_preview.h"

#include "hdr/exposure_label.h"
#include "projects/project_files.h"
#include "projects/project_folders.h"
#include "projects/project_save_transaction.h"
#include "projects/recent_projects.h"

#include "core/engine_state.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "foundation/program_version.h"
#include "foundation/progress_service.h"
#include "foundation/project_keys.h"
#include "foundation/shortcut_manager.h"

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QDropEvent>
#include <QFileDialog>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace main_window_projects_test
{

constexpr int W = 640, H = 520;

QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

std::vector<uint16_t> Pixels(const uint16_t *image, int width, int height)
{
    return image ? std::vector<uint16_t>(image, image + size_t(width) * height * 3) : std::vector<uint16_t>();
}

// Set only for the process the crash test starts: the step at which its save is killed,
// the project it saves and the picture it saves in it.
constexpr char kKillStepVariable[] = "QM_TEST_SAVE_KILLED_AT";
constexpr char kProjectVariable[] = "QM_TEST_SAVE_PROJECT";
constexpr char kPictureVariable[] = "QM_TEST_SAVE_PICTURE";

// Every step a save reports, in order; from "committed" on the project is the new one. The
// save is killed at the step, or in the write of the project file itself, in the settings
// writer, by a file-size limit that its first byte passes.
const char *const kSaveSteps[] = {
    "begun",    "writing", "writing, inside the file's write", "written", "flushed", "staged", "committed", "set aside",
    "in place", "done"};
constexpr int kFirstStepOfTheNewProject = 6;
constexpr char kInsideTheWrite[] = ", inside the file's write";

void KillAtTheNamedStep(const char *step)
{
    static const QByteArray named = qgetenv(kKillStepVariable);
    if (named == step)
        ::kill(::getpid(), SIGKILL);
    if (named == QByteArray(step) + kInsideTheWrite) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit = {0, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
}

// A picture unlike the gradient in every sample.
std::vector<uint16_t> OtherPicture()
{
    std::vector<uint16_t> picture = qm_test::gradientImage(W, H);
    for (uint16_t &sample : picture)
        sample ^= 0x5A5A;
    return picture;
}

QStringList EntriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QList<QMessageBox *> WriteFailureNotices()
{
    QList<QMessageBox *> notices;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("writeFailureNotice") && widget->isVisible())
            notices << static_cast<QMessageBox *>(widget);
    return notices;
}

using qm_test::FileBytes;

using qm_test::FolderSnapshot;
using qm_test::WriteFile;

class MainWindowProjects : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        m_sImagePath = QDir::current().absoluteFilePath(QStringLiteral("pictures/IMG 0101.png"));
        QDir().mkpath(QStringLiteral("pictures"));
        qm_test::writePng16(m_sImagePath, qm_test::gradientImage(W, H), W, H);
        m_sProject = QDir::current().absoluteFilePath(QStringLiteral("work/trip.quillmereProject"));
        m_sData = QDir::current().absoluteFilePath(QStringLiteral("work/trip.quillmeredata"));
        OpenWindow();
    }
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
    }

    void OpenWindow(const QString &arguments = QString())
    {
        m_Window.reset();
        m_bStackBuilt = false;
        m_Window = Open(arguments);
        // The save question only where a test asks for it.
        Options().Values().autoSafeBox = false;
    }
    COptionsModel &Options() const { return *dynamic_cast<COptionsModel *>(g_OptionSwitches); }

    template <typename Call> auto Quietly(Call call) { return qm_test::Quietly(call); }

    // A preset chosen in its dock, then in the post-processing dock the brightness of a
    // "BasicTools" entry added to that preset's stack.
    void BuildStack(int brightness) { qm_test::EditBrightnessOfStack(m_Window.get(), m_bStackBuilt, brightness); }

    std::vector<uint16_t> Result() const
    {
        int width = 0, height = 0;
        const uint16_t *result = m_Window->GetPostProcessingResult(&width, &height);
        return Pixels(result, width, height);
    }

    // The picture the document was made of.
    std::vector<uint16_t> Master() const
    {
        int width = 0, height = 0;
        const uint16_t *master = m_Window->GetMasterImage(&width, &height);
        return Pixels(master, width, height);
    }

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text); }

    // Saves as the path, typed into the save dialog.
    void SaveAs(const QString &path)
    {
        QString offered;
        auto answer = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            offered = dialog->selectedFiles().value(0);
            m_OfferedTypes = FileTypes(dialog);
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        });
        Quietly([&] { Command("Projekt speichern unter...")->trigger(); });
        m_sOfferedName = QFileInfo(offered).fileName();
        m_sOfferedFolder = QFileInfo(offered).absolutePath();
    }

    // The file types the dialog lists, as the user reads them in its type field.
    static QStringList FileTypes(QWidget *dialog)
    {
        QStringList types;
        if (auto *field = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < field->count(); ++i)
                types << field->itemText(i);
        return types;
    }

    // What the progress window reports as errors while `write` runs.
    static QStringList ErrorsOf(const std::function<void()> &write)
    {
        qm_test::CapturedMessages messages;
        write();
        return messages.Texts(2);
    }
    QStringList ErrorsOfTheSave()
    {
        return ErrorsOf([&] { Quietly([&] { m_Window->saveProject(); }); });
    }

    // Opens the project, answering every box with its only button and noting its text.
    QStringList OpenProject(const QString &path)
    {
        QStringList shown;
        auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            // The load's progress window comes and goes by itself.
            if (QString::fromLatin1(modal->metaObject()->className()) == QLatin1String("HDRProgressWindow"))
                return;
            shown << qm_test::MessageBoxText(modal);
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                box->buttons().first()->click();
        });
        Quietly([&] { m_Window->openProject(path); });
        return shown;
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    qm_test::NeutralRawSettings m_Settings;
    QString m_sImagePath, m_sProject, m_sData, m_sOfferedName, m_sOfferedFolder;
    QStringList m_OfferedTypes;
    bool m_bStackBuilt = false;
};

// Steps that only look at the work, or write files from it, leave it as saved; steps that
// change what the project keeps mark it at once. The title's "*", the save command and
// the question before the next picture give the same answer in every row.
TEST_F(MainWindowProjects, TheTitleTheSaveCommandAndTheSaveQuestionAgreeAfterEveryStep)
{
    // Previews smaller than the picture, so that the full-size steps leave the preview.
    const int previewSizeMode = MP_UI_GetPreviewSizeMode();
    const float previewSize = MP_UI_GetPreviewSize();
    const auto restore = qScopeGuard([&] {
        MP_UI_SetPreviewSizeMode(previewSizeMode);
        MP_UI_SetPreviewSize(previewSize);
        MP_UI_SetPreviewScalingFactor(1.0f);
    });
    qm_test::RecordingEditor editor(QDir::currentPath(), QStringLiteral("editor"));
    SetOptions({{QStringLiteral("external/editor"), editor.Program()},
                {QStringLiteral("external/index"), 0},
                {QStringLiteral("external/saveformat"), 0},
                {QStringLiteral("external/useoriginalpath"), false}});
    OpenWindow();
    MP_UI_SetPreviewSizeMode(0);
    MP_UI_SetPreviewSize(0.1f);
    m_Window->resize(1600, 1000);
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    BuildStack(40);
    QDir().mkpath(QStringLiteral("work"));
    SaveAs(m_sProject);
    const QString next = QDir::current().absoluteFilePath(QStringLiteral("pictures/IMG 0102.png"));
    qm_test::writePng16(next, OtherPicture(), W, H);

    auto *view = m_Window->findChild<HDRImagePreview *>(QStringLiteral("imagePreview"));
    ASSERT_NE(view, nullptr);
    const auto dock = [&] {
        return m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    };
    // A click as the user gives it: on a widget that is shown, in the dock scrolled to it.
    const auto click = [&](QWidget *widget) {
        ASSERT_NE(widget, nullptr);
        if (dock()->isAncestorOf(widget))
            dock()->ScrollArea()->ensureWidgetVisible(widget);
        QApplication::processEvents();
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        Quietly([&] { qm_test::ClickInWindow(widget); });
    };
    const auto dockButton = [&](const char *name) { return dock()->findChild<QPushButton *>(QLatin1String(name)); };
    // The brightness entry, last of the stack, chosen in the expert mode's list.
    const auto chooseBrightnessEntry = [&] {
        click(dockButton("m_pExpertModeButton"));
        auto *stack = dock()->findChild<QListWidget *>(QStringLiteral("m_pStackList"));
        const QRect row = stack->visualItemRect(stack->item(stack->count() - 1));
        dock()->ScrollArea()->ensureWidgetVisible(stack);
        QApplication::processEvents();
        Quietly([&] { qm_test::ClickInWindow(stack->viewport(), row.center()); });
        ASSERT_EQ(stack->currentRow(), stack->count() - 1);
    };
    const auto openAndClose = [&](QWidget *open, const char *closeButton) {
        bool shown = false;
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            shown = true;
            qm_test::ActivateWindow(modal);
            qm_test::ClickInWindow(modal->findChild<QPushButton *>(QLatin1String(closeButton)));
        });
        click(open);
        EXPECT_TRUE(shown);
    };
    const auto typeBrightness = [&](int brightness) {
        auto *pages = dock()->findChild<QStackedWidget *>(QStringLiteral("m_pParameterStack"));
        HDRSlider *slider = pages->currentWidget()->findChildren<HDRSlider *>().value(0);
        ASSERT_NE(slider, nullptr);
        click(slider->SpinBox());
        Quietly([&] {
            qm_test::KeyInWindow(slider->SpinBox(), Qt::Key_A, Qt::ControlModifier);
            qm_test::TypeInWindow(slider->SpinBox(), QString::number(brightness));
            qm_test::KeyInWindow(slider->SpinBox(), Qt::Key_Return);
        });
        ASSERT_EQ(slider->GetValue(), brightness);
    };

    const struct {
        const char *step;
        std::function<void()> take;
        bool changes;
    } steps[] = {
        {"the preview switched off and on again",
         [&] {
             click(view->previewModeButton());
             click(view->previewModeButton());
         },
         false},
        {"the picture at its own size and fitted again",
         [&] {
             click(view->actualSizeButton());
             click(view->fitButton());
         },
         false},
        {"real-time calculation off and on again",
         [&] {
             click(view->realTimeButton());
             click(view->realTimeButton());
         },
         false},
        {"the result saved after its crop window",
         [&] {
             const auto act = qm_test::WhenEachModalShows([&](QWidget *modal) {
                 if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                     dialog->selectFile(QDir::current().absoluteFilePath(QStringLiteral("result.jpg")));
                     static_cast<QDialog *>(dialog)->accept();
                 } else if (auto *crop = qobject_cast<CCropWindow *>(modal)) {
                     qm_test::ClickInWindow(crop->findChild<QPushButton *>(QStringLiteral("CropSaveButton")));
                 }
             });
             Quietly([&] { Command("Ergebnisbild speichern...")->trigger(); });
             EXPECT_TRUE(QFileInfo::exists(QStringLiteral("result.jpg")));
         },
         false},
        {"the result sent to a program",
         [&] {
             Quietly([&] { Command("Ergebnisbild extern öffnen")->trigger(); });
             EXPECT_EQ(editor.ArgumentList().size(), 1);
         },
         false},
        {"the exposure series exported",
         [&] {
             const QString path = QDir::current().absoluteFilePath(QStringLiteral("series.tif"));
             Quietly([&] {
                 QMetaObject::invokeMethod(m_Window.get(), "exportExposureSeries", Qt::DirectConnection,
                                           Q_ARG(QString, path));
             });
             EXPECT_FALSE(editor.ArgumentList().isEmpty());
         },
         false},
        {"the geometry painter opened and closed",
         [&] {
             chooseBrightnessEntry();
             auto *pages = dock()->findChild<QStackedWidget *>(QStringLiteral("m_pParameterStack"));
             openAndClose(pages->currentWidget()->findChild<QPushButton *>(QStringLiteral("GeometryEdit")),
                          "geometryFinishButton");
             click(dockButton("m_pFinishModeButton"));
         },
         false},
        // The program's options are kept in its own file, not in the project.
        {"the options window confirmed",
         [&] {
             bool confirmed = false;
             const auto act = qm_test::WhenModalShows([&](QWidget *options) {
                 qm_test::ActivateWindow(options);
                 qm_test::ClickInWindow(options->findChild<QPushButton *>(QStringLiteral("options_ok")));
                 confirmed = true;
             });
             Quietly([&] { Command("Einstellungen...")->trigger(); });
             EXPECT_TRUE(confirmed);
             EXPECT_TRUE(Options().IsApplied()) << "the picture was calculated with them again";
         },
         false},
        {"a value of the stack typed in",
         [&] {
             chooseBrightnessEntry();
             typeBrightness(-30);
         },
         true},
        {"another preset chosen",
         [&] {
             auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
             ASSERT_NE(presets, nullptr);
             ASSERT_GT(presets->boxCount(), 1);
             click(presets->boxAt(presets->boxAt(0)->isHighlighted() ? 1 : 0)->previewLabel);
         },
         true},
        // The project keeps whether focus peaking is on and its threshold.
        {"focus peaking switched on",
         [&] {
             click(dockButton("m_pFinishModeButton"));
             click(dockButton("m_pFocusPeakingButton"));
         },
         true},
        {"the picture mirrored",
         [&] {
             auto *mirror = m_Window->findChild<QPushButton *>(QStringLiteral("mirrorButton"));
             ASSERT_NE(mirror, nullptr);
             if (!mirror->isVisible())
                 click(view->toolsButton());
             click(mirror);
         },
         true},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        Options().Values().autoSafeBox = false;
        OpenProject(m_sProject);
        ASSERT_EQ(m_Window->GetProjectPath(), m_sProject);
        qm_test::ExpectWorkChanged(*m_Window, false);
        s.take();
        qm_test::ExpectWorkChanged(*m_Window, s.changes);
        EXPECT_EQ(qm_test::LoadingAsksToSave(*m_Window, next), s.changes);
        // A question answered "Abbrechen" keeps the work; without one the picture came.
        EXPECT_EQ(m_Window->GetProjectPath(), s.changes ? m_sProject : QString());
    }
}

TEST_F(MainWindowProjects, ASavedProjectReopensWithTheSameResult)
{
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    EXPECT_TRUE(Command("Projekt speichern unter...")->isEnabled());
    BuildStack(40);
    const std::vector<uint16_t> built = Result();
    ASSERT_EQ(built.size(), size_t(W) * H * 3);
    EXPECT_TRUE(m_Window->HasUnsavedChanges());

    // Typed without the extension; the dialog proposed the picture's name, in the
    // picture's folder while no folder is remembered.
    QDir().mkpath(QStringLiteral("work"));
    SaveAs(QDir::current().absoluteFilePath(QStringLiteral("work/trip")));
    EXPECT_EQ(m_sOfferedName, QStringLiteral("IMG 0101"));
    EXPECT_EQ(m_sOfferedFolder, QFileInfo(m_sImagePath).absolutePath());
    const QString type = HDRMainWindow::tr("Velquin-Sorvane Projektdatei");
    EXPECT_EQ(m_OfferedTypes, QStringList{type + QStringLiteral(" (*.quillmereProject)")});
    EXPECT_EQ(m_Window->GetProjectPath(), m_sProject);
    EXPECT_TRUE(QFileInfo(m_sProject).isFile());
    EXPECT_TRUE(QFileInfo(m_sData + QStringLiteral("/CMap0000.dat")).isFile());
    // The RAW module and the painter, never opened, write their parts all the same.
    EXPECT_TRUE(QFileInfo(m_sData + QStringLiteral("/RawModule/RawModule.ini")).isFile());
    EXPECT_TRUE(QFileInfo(m_sData + QStringLiteral("/SelectivePainter/SelectivePainter.ini")).isFile());
    EXPECT_FALSE(m_Window->HasUnsavedChanges());
    EXPECT_TRUE(m_Window->windowTitle().endsWith(QStringLiteral(" - ") + m_sProject));
    EXPECT_EQ(RecentProjects(), QStringList{m_sProject});
    const QSettings header(m_sProject, QSettings::IniFormat);
    EXPECT_EQ(header.value(QStringLiteral("Version")).toInt(), 200);
    EXPECT_EQ(header.value(QStringLiteral("SaveMode")).toInt(), MP_PACKMODE_STORAGE);
    EXPECT_TRUE(header.value(QStringLiteral("PostProcessing")).toBool());
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iProjectsSaved")), 1);

    // Closed, and opened in a new window.
    Quietly([&] { m_Window->close(); });
    OpenWindow();
    EXPECT_TRUE(OpenProject(m_sProject).isEmpty());
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    EXPECT_EQ(Result(), built);
    EXPECT_EQ(m_Window->GetProjectPath(), m_sProject);
    EXPECT_FALSE(m_Window->HasUnsavedChanges());
    auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    EXPECT_FALSE(presets->isHidden()) << "saved in the post-processing stage";

    // "Startseite" empties the document; the project opens again from the menu's dialog.
    Quietly([&] { Command("Startseite")->trigger(); });
    EXPECT_EQ(m_Window->GetExposureSeries(), nullptr);
    EXPECT_TRUE(m_Window->GetProjectPath().isEmpty());
    EXPECT_FALSE(Command("Projekt speichern unter...")->isEnabled());
    QStringList openTypes;
    auto choose = qm_test::WhenModalShows([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        openTypes = FileTypes(dialog);
        dialog->selectFile(m_sProject);
        static_cast<QDialog *>(dialog)->accept();
    });
    Quietly([&] { Command("Projekt öffnen...")->trigger(); });
    EXPECT_EQ(openTypes, (QStringList{type + QStringLiteral(" (*.quillmereProject)"),
                                      type + QStringLiteral(" (*.velquinProject)")}));
    EXPECT_EQ(Result(), built);
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iProjectsLoaded")), 1);
}

// The special areas of the post-processing dock, set as the user sets them in the window,
// come back with the project: the same controls and the same result pixels.
TEST_F(MainWindowProjects, TheDocksAreasReopenWithTheProject)
{
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    BuildStack(20);
    const auto dock = [&] {
        return m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    };
    const auto control = [&](const char *name) {
        auto *widget = dock()->findChild<QWidget *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    };
    const auto show = [&](QWidget *widget) {
        dock()->ScrollArea()->ensureWidgetVisible(widget); // the user scrolls to it
        QApplication::processEvents();
    };
    const auto click = [&](const char *name) {
        QWidget *button = control(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << name;
        show(button);
        Quietly([&] { qm_test::ClickInWindow(button); });
    };
    const auto type = [&](const char *slider, const char *value) {
        auto *spinBox = static_cast<HDRSlider *>(control(slider))->SpinBox();
        show(spinBox);
        Quietly([&] {
            qm_test::ClickInWindow(spinBox);
            qm_test::KeyInWindow(spinBox, Qt::Key_A, Qt::ControlModifier);
            qm_test::TypeInWindow(spinBox, QLatin1String(value));
            qm_test::KeyInWindow(spinBox, Qt::Key_Return);
        });
    };
    const auto down = [&](const char *combo, int steps) {
        QWidget *box = control(combo);
        show(box);
        box->setFocus(Qt::TabFocusReason); // the user tabs to it
        Quietly([&] {
            for (int i = 0; i < steps; ++i)
                qm_test::KeyInWindow(box, Qt::Key_Down);
        });
    };
    // What the user set, as the dock shows it.
    const auto shown = [&] {
        QStringList state;
        for (const char *name : {"m_pGreyColorSpace2", "m_pColorFilterResetButton", "ColorTonesTyp3",
                                 "m_pGrainAnalogButton", "m_pVirtualDetailCat2Button", "m_pFocusPeakingButton"})
            state << QStringLiteral("%1 %2")
                         .arg(QLatin1String(name))
                         .arg(static_cast<QAbstractButton *>(control(name))->isChecked() ||
                              (QLatin1String(name) == QLatin1String("m_pColorFilterResetButton") &&
                               control(name)->isEnabled()));
        for (const char *name : {"m_pGreyScaleColorSlider", "m_pGreyScaleIntensitySlider", "m_pHSLBlendSlider",
                                 "m_pGrainAnalogISOSlider", "ColorTonesSlider1"})
            state << QStringLiteral("%1 %2")
                         .arg(QLatin1String(name))
                         .arg(static_cast<HDRSlider *>(control(name))->GetValue());
        for (const char *name : {"m_pHSLBlendComboBox", "m_pColorTonesProtectComboBox"})
            state << QStringLiteral("%1 %2")
                         .arg(QLatin1String(name))
                         .arg(static_cast<QComboBox *>(control(name))->currentIndex());
        return state.join(QLatin1Char('\n')).toStdString();
    };
    const std::string untouched = shown();

    click("m_pGreyColorSpace2");
    click("m_pColorFilterOrangeButton");
    type("m_pHSLBlendSlider", "40");
    down("m_pHSLBlendComboBox", 2);
    click("ColorTonesTyp3");
    down("m_pColorTonesProtectComboBox", 2);
    click("m_pGrainAnalogButton");
    type("m_pGrainAnalogISOSlider", "800");
    click("m_pVirtualDetailCat2Button");
    click("m_pFocusPeakingButton");
    const std::string set = shown();
    ASSERT_NE(set, untouched);
    const std::vector<uint16_t> built = Result();
    ASSERT_EQ(built.size(), size_t(W) * H * 3);

    QDir().mkpath(QStringLiteral("work"));
    SaveAs(m_sProject);
    Quietly([&] { m_Window->close(); });
    OpenWindow();
    m_Window->show();
    EXPECT_EQ(shown(), untouched) << "a new window starts with the areas at rest";
    EXPECT_TRUE(OpenProject(m_sProject).isEmpty());
    EXPECT_EQ(shown(), set);
    EXPECT_EQ(Result(), built);
}

TEST_F(MainWindowProjects, ASaveThatFailsLeavesTheEarlierProjectAsItWas)
{
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    BuildStack(40);
    const std::vector<uint16_t> saved = Result();
    ASSERT_TRUE(Quietly([&] { return m_Window->SaveRecoveryProject(m_sProject); }));
    const QMap<QString, QByteArray> before = FolderSnapshot(QFileInfo(m_sProject).absolutePath());

    // More work, then a disk that fills up while the pictures are written.
    BuildStack(-60);
    ASSERT_NE(Result(), saved);
    QStringList errors;
    {
        qm_test::CapturedMessages messages;
        qm_test::ScopedFileSizeLimit limit(512);
        Quietly([&] { m_Window->saveProject(); });
        errors = messages.Texts(2);
    }
    EXPECT_TRUE(errors.contains(T("Dateifehler:") + QLatin1Char(' ') + m_sProject + QLatin1Char(' ') +
                                T("konnte nicht erstellt werden")))
        << errors.join('\n').toStdString();
    EXPECT_TRUE(
        errors.contains(T("Das Projekt wurde nicht gespeichert; ein vorher gespeichertes Projekt ist unverändert.")));
    EXPECT_TRUE(m_Window->HasUnsavedChanges()) << "the work is still to be saved";
    // Not a byte changed, and nothing temporary left beside it.
    EXPECT_EQ(FolderSnapshot(QFileInfo(m_sProject).absolutePath()), before);

    // A folder in which nothing may be written any more, through the menu's command.
    {
        qm_test::ScopedReadOnlyFolder readOnly(QFileInfo(m_sProject).absolutePath());
        if (readOnly.Holds()) {
            qm_test::CapturedMessages messages;
            Quietly([&] { Command("Projekt speichern")->trigger(); });
            errors = messages.Texts(2);
            // The file, what the system said, and that the earlier project stands.
            ASSERT_EQ(errors.size(), 3) << errors.join('\n').toStdString();
            EXPECT_EQ(errors.first(), T("Dateifehler:") + QLatin1Char(' ') + m_sProject + QLatin1Char(' ') +
                                          T("konnte nicht erstellt werden"));
            EXPECT_TRUE(errors.at(1).startsWith(T("Ursache: %1").arg(QString()))) << errors.at(1).toStdString();
            EXPECT_EQ(errors.last(),
                      T("Das Projekt wurde nicht gespeichert; ein vorher gespeichertes Projekt ist unverändert."));
            EXPECT_TRUE(m_Window->HasUnsavedChanges());
        } else {
            // Root on a file system without an immutable mark: nothing to refuse here.
            std::fprintf(stderr, "read-only folder not checked: the folder stays writable\n");
        }
    }
    EXPECT_EQ(FolderSnapshot(QFileInfo(m_sProject).absolutePath()), before);

    OpenWindow();
    EXPECT_TRUE(OpenProject(m_sProject).isEmpty());
    EXPECT_EQ(Result(), saved);
}

TEST_F(MainWindowProjects, BrokenProjectsAreRefusedOrLoadedAsFarAsTheyAreSound)
{
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    ASSERT_TRUE(Quietly([&] { return m_Window->SaveRecoveryProject(m_sProject); }));
    const QString lostImage = CExposureSeries::tr("Die Bilddaten des Projekts konnten nicht gelesen werden.");
    const QString notWhole = CExposureSeries::tr("Die Datei %1 fehlt oder enthält kein ganzes Bild von %2 x %3 Pixeln.")
                                 .arg(QStringLiteral("CMap0000.dat"))
                                 .arg(W)
                                 .arg(H);
    const QString lostPlane = CExposureSeries::tr("Die Geisterbildkorrektur des Projekts konnte nicht gelesen werden.");
    const QString partly = T("Das Projekt wurde nicht vollständig geladen.") + QStringLiteral("\n\n");
    const QString failed = T("Das Projekt konnte nicht geladen werden.") + QStringLiteral("\n\n");
    const auto key = [](const QString &project, const char *name, const QVariant &value) {
        QSettings(project, QSettings::IniFormat).setValue(QLatin1String(name), value);
    };
    const struct {
        const char *name;
        std::function<void(const QString &project, const QString &data)> damage;
        QString message; // the box shown; empty: none
        bool loaded;
    } cases[] = {
        {"intact", [](auto &, auto &) {}, QString(), true},
        {"data folder missing", [](auto &, auto &data) { QDir(data).removeRecursively(); },
         T("Projektdateien unvollständig."), false},
        {"newer format", [&](auto &project, auto &) { key(project, "Version", 201); },
         T("Projektdateien sind nicht kompatibel."), false},
        {"format of text", [&](auto &project, auto &) { key(project, "Version", "new"); },
         T("Projektdateien sind nicht kompatibel."), false},
        {"newer program", [&](auto &project, auto &) { key(project, "VersionBuild", 3823); },
         T("Projektversion ist nicht kompatibel."), false},
        // A list whose count asks for 2^31 entries with none behind it: refused before
        // anything of that count is allocated.
        {"a list that claims more than the file holds",
         [](auto &project, auto &) {
             QFile file(project);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("[Extra]\nlist=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x18QVector< unsigned int "
                        ">\\0\\x7f\\xff\\xff\\xff)\n");
         },
         T("Projektdateien sind nicht kompatibel."), false},
        {"no version keys",
         [&](auto &project, auto &) {
             for (const char *name : {"Version", "VersionMajor", "VersionMinor", "VersionBuild"})
                 QSettings(project, QSettings::IniFormat).remove(QLatin1String(name));
         },
         QString(), true},
        {"image data lost", [](auto &, auto &data) { QFile::remove(data + QStringLiteral("/CMap0000.dat")); },
         failed + lostImage + QLatin1Char('\n') + notWhole + QLatin1Char('\n') +
             T("Das Projekt enthält keine Bilddaten."),
         false},
        {"de-ghost plane lost", [](auto &, auto &data) { QFile::remove(data + QStringLiteral("/MWMap0000.dat")); },
         partly + lostPlane, true},
        {"a value of the wrong type",
         [&](auto &project, auto &) { key(project, "Exposure0000/AvgLuminance", "bright"); },
         partly + CProjectKeys::InvalidText(QStringLiteral("Exposure0000/AvgLuminance")), true},
        // Without its packing mode the stored image cannot be told from noise: refused.
        // Image data of the right size, but of another save.
        {"the data folder of another save", [&](auto &project, auto &) { key(project, "SaveStamp", "other1"); },
         failed + QCoreApplication::translate("ProjectFiles",
                                              "Die Projektdatei und der Datenordner %1 gehören nicht zur selben "
                                              "Speicherung; die Daten des Ordners würden zu falschen Bildern gelesen.")
                      .arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(QStringLiteral("case/p.quillmeredata")))),
         false},
        {"packing mode of text", [&](auto &project, auto &) { key(project, "SaveMode", "exact"); },
         failed + CProjectKeys::InvalidText(QStringLiteral("SaveMode")) + QLatin1Char('\n') + lostImage +
             QLatin1Char('\n') + T("Das Projekt enthält keine Bilddaten."),
         false},
        {"the older pair",
         [](auto &project, auto &data) {
             QFile::rename(project, QString(project).replace(QStringLiteral(".quillmereProject"),
                                                             QStringLiteral(".velquinProject")));
             QDir().rename(data,
                           QString(data).replace(QStringLiteral(".quillmeredata"), QStringLiteral(".velquindata")));
         },
         QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("case"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QFile::copy(m_sProject, folder + QStringLiteral("/p.quillmereProject"));
        QDir().mkpath(folder + QStringLiteral("/p.quillmeredata"));
        for (const QString &name : QDir(m_sData).entryList(QDir::Files))
            QFile::copy(m_sData + QLatin1Char('/') + name, folder + QStringLiteral("/p.quillmeredata/") + name);
        c.damage(folder + QStringLiteral("/p.quillmereProject"), folder + QStringLiteral("/p.quillmeredata"));
        const bool old = QFile::exists(folder + QStringLiteral("/p.velquinProject"));
        const QString path =
            folder + (old ? QStringLiteral("/p.velquinProject") : QStringLiteral("/p.quillmereProject"));

        // The window of the case before, with its document emptied: a new window each
        // made this one of the slowest tests under the sanitizers.
        ASSERT_TRUE(Quietly([&] { return m_Window->resetProject(); }));
        ASSERT_EQ(m_Window->GetExposureSeries(), nullptr);
        QStringList shown = OpenProject(path);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
        } else {
            ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
            EXPECT_EQ(shown.first(), c.message);
        }
        EXPECT_EQ(m_Window->GetExposureSeries() != nullptr, c.loaded);
        if (!c.loaded) {
            EXPECT_TRUE(m_Window->GetProjectPath().isEmpty());
            continue;
        }
        int width = 0, height = 0;
        const uint16_t *master = m_Window->GetMasterImage(&width, &height);
        EXPECT_EQ(Pixels(master, width, height), qm_test::gradientImage(W, H));
        // An old project is saved again as the new pair of its name.
        EXPECT_EQ(m_Window->GetProjectPath(), folder + QStringLiteral("/p.quillmereProject"));
    }
}

TEST_F(MainWindowProjects, WhatArrivesFromOutsideIsOpened)
{
    // The command line at start-up: a path with a blank.
    OpenWindow(m_sImagePath);
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    EXPECT_EQ(m_Window->GetExposureSeries()->m_Exposures.first()->GetFilePath(), m_sImagePath);
    ASSERT_TRUE(Quietly([&] { return m_Window->SaveRecoveryProject(m_sProject); }));

    // A second start's project; the work here is saved, so nothing is asked.
    OpenWindow();
    Quietly([&] { m_Window->receiveMessage(QString(m_sProject).replace(QLatin1Char('/'), QLatin1Char('\\'))); });
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    EXPECT_EQ(m_Window->GetProjectPath(), m_sProject);

    // With unsaved work and the questions on, an image from outside asks first;
    // "Abbrechen" keeps the document, "Nein" lets the image replace it.
    Options().Values().autoSafeBox = true;
    BuildStack(30);
    ASSERT_TRUE(m_Window->HasUnsavedChanges());
    CExposureSeries *project = m_Window->GetExposureSeries();
    for (const char *answer : {"Abbrechen", "Nein"}) {
        SCOPED_TRACE(answer);
        QStringList asked;
        // The loading's progress window may come first; the question has no escape.
        auto click = qm_test::WhenEachModalShows([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            asked << qm_test::MessageBoxText(modal);
            for (QAbstractButton *button : box->buttons())
                if (button->text() == T(answer))
                    button->click();
        });
        Quietly([&] { m_Window->InterpretReceivedMessage(m_sImagePath, false); });
        EXPECT_EQ(asked, QStringList{T("Warnung") + QLatin1Char('\n') + T("Projekt nicht gespeichert. Speichern?")});
    }
    EXPECT_NE(m_Window->GetExposureSeries(), project);
    EXPECT_TRUE(m_Window->GetProjectPath().isEmpty());

    // A second start's file that arrives while a calculation runs is neither loaded inside
    // it nor lost: it opens once the calculation has ended.
    Options().Values().autoSafeBox = false;
    CExposureSeries *before = m_Window->GetExposureSeries();
    const int loaded = m_Window->Statistic()->Value(QStringLiteral("m_iSingleImagesLoaded"));
    {
        HDRProgressThread running(1, 60000);
        ASSERT_TRUE(running.IsStarted());
        qm_test::ModalScript nothingAsked({});
        Quietly([&] { m_Window->receiveMessage(m_sImagePath); });
        EXPECT_TRUE(nothingAsked.m_Seen.isEmpty());
        EXPECT_EQ(m_Window->GetExposureSeries(), before);
    }
    Quietly([&] {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return m_Window->Statistic()->Value(QStringLiteral("m_iSingleImagesLoaded")) == loaded + 1; },
            60000));
    });
    CExposureSeries *image = m_Window->GetExposureSeries();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_Exposures.first()->GetFilePath(), m_sImagePath);

    // A drop of one project opens it; two files are refused.
    const auto drop = [&](const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window: the application hands a drop on only inside a drag.
        Quietly([&] { static_cast<QObject *>(m_Window.get())->event(&event); });
    };
    QStringList shown;
    {
        auto ok = qm_test::WhenModalShows([&](QWidget *modal) {
            shown << qm_test::MessageBoxText(modal);
            static_cast<QMessageBox *>(modal)->buttons().first()->click();
        });
        drop({QUrl::fromLocalFile(m_sImagePath), QUrl::fromLocalFile(m_sProject)});
    }
    EXPECT_EQ(shown, QStringList{T("Bitte nur eine Datei einladen.")});
    EXPECT_EQ(m_Window->GetExposureSeries(), image);
    drop({QUrl::fromLocalFile(m_sProject)});
    EXPECT_EQ(m_Window->GetProjectPath(), m_sProject);
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iDragDropLoadProject")), 1);
}

TEST_F(MainWindowProjects, ASaveAnsweredYesKeepsTheWorkUntilItIsWrittenAndWritesOnlyThatWork)
{
    const QString other = QDir::current().absoluteFilePath(QStringLiteral("pictures/IMG 0102.png"));
    qm_test::writePng16(other, qm_test::gradientImage(W / 2, H / 2), W / 2, H / 2);
    Options().Values().autoSafeBox = true;
    const QString question = T("Warnung");
    const auto yes = [](QWidget *modal) { qm_test::ClickButton(modal, T("Ja")); };
    const auto reject = [](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); };
    // Loads the other picture, the modal windows on the way answered by the steps.
    const auto loadOther = [&](std::vector<qm_test::ModalScript::Step> steps, QStringList *seen) {
        qm_test::ModalScript script(std::move(steps));
        const bool loaded = Quietly([&] { return m_Window->loadImage(other, true); });
        *seen = script.m_Seen;
        return loaded;
    };

    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    BuildStack(40);
    CExposureSeries *work = m_Window->GetExposureSeries();
    QStringList seen;

    // "Ja" without a project: the save dialog, cancelled, saves nothing and loads nothing;
    // closing the window the same way keeps it open.
    EXPECT_FALSE(loadOther({yes, reject}, &seen));
    EXPECT_EQ(seen, (QStringList{question, QStringLiteral("QFileDialog")}));
    EXPECT_EQ(m_Window->GetExposureSeries(), work);
    EXPECT_TRUE(m_Window->HasUnsavedChanges());
    {
        qm_test::ModalScript script({yes, reject});
        EXPECT_FALSE(Quietly([&] { return m_Window->close(); }));
    }
    EXPECT_EQ(m_Window->GetExposureSeries(), work);

    // "Ja" whose write fails on a full disk: the work stays, to be saved elsewhere.
    ASSERT_TRUE(Quietly([&] { return m_Window->SaveRecoveryProject(m_sProject); }));
    BuildStack(-30);
    const std::vector<uint16_t> edited = Result();
    {
        qm_test::CapturedMessages messages;
        qm_test::ScopedFileSizeLimit limit(512);
        EXPECT_FALSE(loadOther({yes}, &seen));
    }
    EXPECT_EQ(seen, QStringList{question});
    EXPECT_EQ(m_Window->GetExposureSeries(), work);
    EXPECT_TRUE(m_Window->HasUnsavedChanges());

    // "Ja" that saves: the project holds the work it was asked about, never the new picture.
    EXPECT_TRUE(loadOther({yes}, &seen));
    EXPECT_EQ(seen, QStringList{question});
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    EXPECT_EQ(m_Window->GetExposureSeries()->m_Exposures.first()->GetFilePath(), other);
    OpenWindow();
    EXPECT_TRUE(OpenProject(m_sProject).isEmpty());
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    EXPECT_EQ(m_Window->GetExposureSeries()->m_Exposures.first()->GetFilePath(), m_sImagePath);
    EXPECT_EQ(Result(), edited);
}

TEST_F(MainWindowProjects, AProjectThatCannotBeOpenedLeavesTheWorkAsItWas)
{
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    ASSERT_TRUE(Quietly([&] { return m_Window->SaveRecoveryProject(m_sProject); }));
    const QString broken = QDir::current().absoluteFilePath(QStringLiteral("broken/p.quillmereProject"));
    const QString brokenData = QDir::current().absoluteFilePath(QStringLiteral("broken/p.quillmeredata"));
    QDir().mkpath(brokenData);
    QFile::copy(m_sProject, broken);
    // Whole, but without the key that says how its image data was packed: read with the
    // mode a missing key stands for, the picture would come out as other pixels.
    const QString unpacked = QDir::current().absoluteFilePath(QStringLiteral("unpacked/p.quillmereProject"));
    const QString unpackedData = QDir::current().absoluteFilePath(QStringLiteral("unpacked/p.quillmeredata"));
    QDir().mkpath(unpackedData);
    QFile::copy(m_sProject, unpacked);
    for (const QString &name : QDir(m_sData).entryList(QDir::Files))
        QFile::copy(m_sData + QLatin1Char('/') + name, unpackedData + QLatin1Char('/') + name);
    QSettings(unpacked, QSettings::IniFormat).remove(QStringLiteral("SaveMode"));
    BuildStack(40);
    CExposureSeries *work = m_Window->GetExposureSeries();
    const std::vector<uint16_t> edited = Result();
    Options().Values().autoSafeBox = true;

    const QString noImage = T("Das Projekt konnte nicht geladen werden.") + QStringLiteral("\n\n") +
                            CExposureSeries::tr("Die Bilddaten des Projekts konnten nicht gelesen werden.") +
                            QLatin1Char('\n') +
                            CExposureSeries::tr("Die Datei %1 fehlt oder enthält kein ganzes Bild von %2 x %3 Pixeln.")
                                .arg(QStringLiteral("CMap0000.dat"))
                                .arg(W)
                                .arg(H) +
                            QLatin1Char('\n') + T("Das Projekt enthält keine Bilddaten.");
    const auto fromMenu = [&](const QString &path) {
        auto choose = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        });
        Quietly([&] { Command("Projekt öffnen...")->trigger(); });
    };
    const auto byDrop = [&](const QString &path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        Quietly([&] { static_cast<QObject *>(m_Window.get())->event(&event); });
    };
    const struct {
        const char *name;
        QString path;
        QString refusal;
        std::function<void(const QString &)> open;
    } cases[] = {
        {"a path that names nothing", QDir::current().absoluteFilePath(QStringLiteral("gone.quillmereProject")),
         T("Projektdateien unvollständig."), [&](const QString &path) { m_Window->openProject(path); }},
        {"no image data, from the menu", broken, noImage, fromMenu},
        {"no image data, dropped", broken, noImage, byDrop},
        {"no packing mode, from the menu", unpacked,
         T("Das Projekt konnte nicht geladen werden.") + QStringLiteral("\n\n") +
             QCoreApplication::translate("ProjectFiles",
                                         "Der Projektdatei fehlt der Packmodus (SaveMode) ihrer Bilddaten; diese "
                                         "wurden mit dem Packmodus %1 gespeichert und würden mit einem anderen zu "
                                         "falschen Pixeln gelesen.")
                 .arg(MP_PACKMODE_STORAGE),
         fromMenu},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown;
        auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                shown << qm_test::MessageBoxText(modal);
                // "Nein" to a save question, else the refusal's only button.
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == T("Nein") || box->buttons().size() == 1) {
                        button->click();
                        return;
                    }
            }
        });
        c.open(c.path);
        // The refusal only: no save question for work that is not replaced.
        EXPECT_EQ(shown, QStringList{c.refusal});
        EXPECT_EQ(m_Window->GetExposureSeries(), work);
        EXPECT_EQ(m_Window->GetProjectPath(), m_sProject);
        EXPECT_TRUE(m_Window->HasUnsavedChanges());
        EXPECT_EQ(Result(), edited);
    }
}

TEST_F(MainWindowProjects, ASaveKilledAtAnyStepLeavesTheEarlierOrTheNewProjectWhole)
{
    // In the process this test starts below: the window saves the other picture into the
    // project and is killed on the way.
    if (qEnvironmentVariableIsSet(kKillStepVariable)) {
        ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(qEnvironmentVariable(kPictureVariable), true); }));
        CProjectSaveTransaction::SetStepHook(&KillAtTheNamedStep);
        // The save command on the project's path.
        Quietly([&] { m_Window->SaveRecoveryProject(qEnvironmentVariable(kProjectVariable)); });
        FAIL() << "the save ended without reaching the step " << qgetenv(kKillStepVariable).constData();
    }

    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("projects"));
    const QString project = folder + QStringLiteral("/trip.quillmereProject");
    const QString data = folder + QStringLiteral("/trip.quillmeredata");
    const QString newPicture = QDir::current().absoluteFilePath(QStringLiteral("pictures/new.png"));
    qm_test::writePng16(newPicture, OtherPicture(), W, H);
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    ASSERT_TRUE(Quietly([&] { return m_Window->SaveRecoveryProject(project); }));
    QDir().mkpath(data + QStringLiteral("/notes"));
    {
        QFile note(data + QStringLiteral("/notes/keep.txt"));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("mine");
    }
    const QString pristine = QDir::current().absoluteFilePath(QStringLiteral("pristine"));
    ASSERT_TRUE(CopyProjectFolder(folder, pristine, true));
    // The children's sandboxes go with this test's.
    const QString childTemp = QDir::current().absoluteFilePath(QStringLiteral("children"));
    QDir().mkpath(childTemp);

    // The save killed over the earlier project, or as the project's first.
    const auto killedAt = [&](const char *step, bool first = false) {
        ASSERT_TRUE(RemoveProjectFolder(folder));
        ASSERT_TRUE(first ? QDir().mkpath(folder) : CopyProjectFolder(pristine, folder, true));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kKillStepVariable), QLatin1String(step));
        environment.insert(QLatin1String(kProjectVariable), project);
        environment.insert(QLatin1String(kPictureVariable), newPicture);
        environment.insert(QStringLiteral("TMPDIR"), childTemp);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=MainWindowProjects."
                                    "ASaveKilledAtAnyStepLeavesTheEarlierOrTheNewProjectWhole")});
        ASSERT_TRUE(child.waitForFinished(300000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    };

    const QString completed = HDRMainWindow::tr("Das letzte Speichern dieses Projekts wurde unterbrochen, nachdem die "
                                                "Projektdatei geschrieben war; es wurde jetzt abgeschlossen.");
    for (int i = 0; i < int(std::size(kSaveSteps)); ++i) {
        const char *step = kSaveSteps[i];
        SCOPED_TRACE(step);
        killedAt(step);
        if (HasFatalFailure())
            return;
        const bool isNew = i >= kFirstStepOfTheNewProject;
        // Killed while its project file was written: the settings writer's folder is among what
        // the save left beside the project.
        if (QByteArray(step).startsWith("writing")) {
            EXPECT_FALSE(EntriesOf(folder).filter(QStringLiteral(".qmd-")).isEmpty())
                << EntriesOf(folder).join(QLatin1Char(' ')).toStdString();
        }
        const QStringList shown = OpenProject(project);
        // Finished by the open where the project file was new and its data folder was not
        // in place yet; no word otherwise.
        const bool unfinished = isNew && (QByteArray(step) == "committed" || QByteArray(step) == "set aside");
        EXPECT_EQ(shown, unfinished ? QStringList{completed} : QStringList{});
        EXPECT_EQ(m_Window->GetProjectPath(), project);
        EXPECT_TRUE(Master() == (isNew ? OtherPicture() : qm_test::gradientImage(W, H)))
            << (isNew ? "the new project" : "the earlier project");
        EXPECT_EQ(FileBytes(data + QStringLiteral("/notes/keep.txt")), QByteArray("mine"));
        // Nothing of the save is left beside the project.
        EXPECT_EQ(EntriesOf(folder), (QStringList{"trip.quillmereProject", "trip.quillmeredata"}));
    }

    // The new project file, and the data folder it names lost: the earlier data folder is
    // another save's, and is refused; the picture on screen stays.
    killedAt("committed");
    for (const QString &name : EntriesOf(folder)) {
        if (name.startsWith(QStringLiteral(".trip.quillmereProject.staged-"))) {
            ASSERT_TRUE(RemoveProjectFolder(folder + QLatin1Char('/') + name));
        }
    }
    const std::vector<uint16_t> onScreen = Master();
    ASSERT_FALSE(onScreen.empty());
    const QStringList shown = OpenProject(project);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(HDRMainWindow::tr("Das Projekt konnte nicht geladen werden.")));
    EXPECT_TRUE(shown.first().contains(QDir::toNativeSeparators(data))) << shown.first().toStdString();
    EXPECT_TRUE(Master() == onScreen);

    // A first save killed while its project file was written leaves no project to open: the
    // next save of it takes what that save left.
    killedAt("writing", true);
    ASSERT_FALSE(EntriesOf(folder).isEmpty());
    ASSERT_TRUE(Quietly([&] { return m_Window->SaveRecoveryProject(project); }));
    EXPECT_EQ(EntriesOf(folder), (QStringList{"trip.quillmereProject", "trip.quillmeredata"}));
}

// The stamp of the save the project file names, read as the program reads it.
QString ProjectStamp(const QString &project)
{
    return QSettings(project, QSettings::IniFormat).value(QStringLiteral("SaveStamp")).toString();
}

// A data folder the user moved to another disk and linked in its place stays a link to the
// same place: the save's new folder is made on that disk, with the subfolders kept, and the
// project opens with what was saved; so does a project file linked there. A link that leads nowhere (the disk away) or
// to a file fails the save, which names the place and why, and changes nothing.
TEST_F(MainWindowProjects, ADataFolderThatIsALinkStaysOneThroughASave)
{
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    BuildStack(40);
    QDir().mkpath(QStringLiteral("work"));
    ASSERT_TRUE(Quietly([&] { return m_Window->SaveRecoveryProject(m_sProject); }));
    WriteFile(m_sData + QStringLiteral("/notes/keep.txt"), "mine");
    // Another disk, where the test can mount a small one.
    const QString disk = QDir::current().absoluteFilePath(QStringLiteral("other disk"));
    qm_test::ScopedSmallDisk other(disk, qint64(16) << 20);
    const QString moved = disk + QStringLiteral("/trip data");
    ASSERT_TRUE(CopyProjectFolder(m_sData, moved, true));
    ASSERT_TRUE(RemoveProjectFolder(m_sData));
    ASSERT_TRUE(QFile::link(moved, m_sData));
    // The project file moved along, a link in its place too: the file it points to is replaced.
    const QString movedProject = disk + QStringLiteral("/trip.quillmereProject");
    ASSERT_TRUE(QFile::copy(m_sProject, movedProject));
    ASSERT_TRUE(QFile::remove(m_sProject));
    ASSERT_TRUE(QFile::link(movedProject, m_sProject));
    const auto diskEntries = [&] {
        QStringList entries = EntriesOf(disk);
        entries.removeAll(QStringLiteral("lost+found"));
        return entries;
    };

    BuildStack(-30);
    const std::vector<uint16_t> saved = Result();
    QStringList errors = ErrorsOfTheSave();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_FALSE(m_Window->HasUnsavedChanges());
    EXPECT_TRUE(QFileInfo(m_sData).isSymLink());
    EXPECT_EQ(QFile::symLinkTarget(m_sData), moved);
    EXPECT_EQ(FileBytes(moved + QStringLiteral("/notes/keep.txt")), QByteArray("mine"));
    EXPECT_EQ(QFile::symLinkTarget(m_sProject), movedProject);
    EXPECT_EQ(ReadDataFolderStamp(moved).stamp, ProjectStamp(movedProject));
    // Nothing of the save is left in either place.
    EXPECT_EQ(EntriesOf(QFileInfo(m_sProject).absolutePath()),
              (QStringList{"trip.quillmereProject", "trip.quillmeredata"}));
    EXPECT_EQ(diskEntries(), (QStringList{"trip data", "trip.quillmereProject"}));
    OpenWindow();
    EXPECT_TRUE(OpenProject(m_sProject).isEmpty());
    EXPECT_EQ(Result(), saved);

    const QString gone = disk + QStringLiteral("/gone");
    const QString file = disk + QStringLiteral("/a file");
    WriteFile(file, "not a folder");
    const struct {
        const char *name;
        QString linked;
        int error;
    } refused[] = {{"a link that leads nowhere", gone, ENOENT}, {"a link to a file", file, ENOTDIR}};
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::remove(m_sData));
        ASSERT_TRUE(QFile::link(c.linked, m_sData));
        const QMap<QString, QByteArray> before = FolderSnapshot(QDir::currentPath());
        BuildStack(c.error == ENOENT ? 12 : -12);
        errors = ErrorsOfTheSave();
        EXPECT_TRUE(errors.contains(T("Dateifehler:") + QLatin1Char(' ') + c.linked + QLatin1Char(' ') +
                                    T("konnte nicht erstellt werden")))
            << errors.join('\n').toStdString();
        EXPECT_TRUE(errors.contains(T("Ursache: %1").arg(QString::fromLocal8Bit(std::strerror(c.error)))))
            << errors.join('\n').toStdString();
        EXPECT_TRUE(m_Window->HasUnsavedChanges());
        EXPECT_EQ(QFile::symLinkTarget(m_sData), c.linked);
        EXPECT_EQ(FolderSnapshot(QDir::currentPath()), before);
    }
}

// A project of a name as long as the file system takes (250 bytes, of characters of three
// bytes each) saves, saves over itself and opens, with no hidden name of the save too long.
TEST_F(MainWindowProjects, AProjectNamedAsLongAsTheFileSystemAllowsSavesAndOpens)
{
    const QString name = QString(QChar(0x65C5)).repeated(77) + QStringLiteral("ab") + QLatin1String(kProjectExtension);
    ASSERT_EQ(QFile::encodeName(name).size(), 250);
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("work"));
    const QString project = folder + QLatin1Char('/') + name;
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    BuildStack(25);
    QDir().mkpath(folder);
    SaveAs(project);
    EXPECT_FALSE(m_Window->HasUnsavedChanges());
    ASSERT_TRUE(QFileInfo(project).isFile());

    BuildStack(-20);
    const std::vector<uint16_t> saved = Result();
    const QStringList errors = ErrorsOfTheSave();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_FALSE(m_Window->HasUnsavedChanges());
    QStringList pair{ProjectPathsFor(project).dataFolder.mid(folder.size() + 1), name};
    pair.sort();
    EXPECT_EQ(EntriesOf(folder), pair);
    OpenWindow();
    EXPECT_TRUE(OpenProject(project).isEmpty());
    EXPECT_EQ(m_Window->GetProjectPath(), project);
    EXPECT_EQ(Result(), saved);
}

// A write refused behind a link names the file the link points to, in every writer's
// message: the options file written at the start, a picture, a project file.
TEST_F(MainWindowProjects, AWriteRefusedBehindALinkNamesTheFileItWouldHaveWritten)
{
    const QString gone = QDir::current().absoluteFilePath(QStringLiteral("gone"));
    const QString noEntry = QString::fromLocal8Bit(std::strerror(ENOENT));
    m_Window.reset();
    QFile::remove(m_sUserFolder + QStringLiteral("options.ini"));
    ASSERT_TRUE(QFile::link(gone + QStringLiteral("/options.ini"), m_sUserFolder + QStringLiteral("options.ini")));
    for (QMessageBox *shown : WriteFailureNotices())
        delete shown;
    OpenWindow();
    QMessageBox *notice = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QMessageBox *> notices = WriteFailureNotices();
            notice = notices.value(0);
            return notice != nullptr;
        },
        5000));
    EXPECT_TRUE(
        notice->text().contains(QCoreApplication::translate("GUI", "Die Datei %1 konnte nicht geschrieben werden.")
                                    .arg(QDir::toNativeSeparators(gone + QStringLiteral("/options.ini")))))
        << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains(noEntry)) << notice->text().toStdString();
    for (QMessageBox *shown : WriteFailureNotices())
        delete shown;

    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    BuildStack(10);
    const QString picture = QDir::current().absoluteFilePath(QStringLiteral("pictures/result.jpg"));
    const QString project = QDir::current().absoluteFilePath(QStringLiteral("work/linked.quillmereProject"));
    QDir().mkpath(QStringLiteral("work"));
    ASSERT_TRUE(QFile::link(gone + QStringLiteral("/result.jpg"), picture));
    ASSERT_TRUE(QFile::link(gone + QStringLiteral("/linked.quillmereProject"), project));
    const std::vector<uint16_t> pixels = Result();
    const struct {
        const char *name;
        QString target;
        std::function<void()> write;
    } writers[] = {
        {"picture", gone + QStringLiteral("/result.jpg"),
         [&] {
             Quietly(
                 [&] { static_cast<IMainWindowHooks &>(*m_Window).SaveImageFile(picture, pixels.data(), W, H, 90); });
         }},
        {"project", gone + QStringLiteral("/linked.quillmereProject"), [&] { SaveAs(project); }},
    };
    for (const auto &w : writers) {
        SCOPED_TRACE(w.name);
        const QStringList errors = ErrorsOf(w.write);
        EXPECT_TRUE(errors.contains(T("Dateifehler:") + QLatin1Char(' ') + w.target + QLatin1Char(' ') +
                                    T("konnte nicht erstellt werden")))
            << errors.join('\n').toStdString();
    }
    EXPECT_TRUE(QFileInfo(picture).isSymLink());
    EXPECT_TRUE(QFileInfo(project).isSymLink());
}

TEST_F(MainWindowProjects, AFileNotWrittenDuringASaveIsToldOnceTheProgressWindowIsGone)
{
    // The project lies outside the home folder, which fills up: the save itself succeeds.
    const QString project = QDir::current().absoluteFilePath(QStringLiteral("projects/harbour.quillmereProject"));
    QDir().mkpath(QStringLiteral("projects"));
    qm_test::ScopedSmallDisk disk(QDir::homePath(), qint64(16) << 20);
    QM_SKIP_UNLESS_MOUNTED(disk);
    m_sUserFolder = Helper::UserFolder();
    // The keys the program ships: Ctrl+S saves the project.
    QDir().mkpath(QStringLiteral("settings"));
    QFile::copy(CShortcutManager::DefaultFilePath(TestProgramDir()), QStringLiteral("settings/shortcuts.ini"));
    OpenWindow();
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    const QString list = m_sUserFolder + QStringLiteral("recentprojects.ini");
    const QString earlierKept = QCoreApplication::translate("GUI", "Eine vorher gespeicherte Fassung der Datei ist "
                                                                   "unverändert.");
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));

    const struct {
        const char *name;
        bool listBefore; // the list of recent projects was written before
    } cases[] = {{"the first save, with no list yet", false}, {"a later save", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        disk.Free();
        if (c.listBefore) {
            Quietly([&] { AddRecentProject(QStringLiteral("/elsewhere/other.quillmereProject")); });
            ASSERT_TRUE(QFileInfo(list).isFile());
        }
        ASSERT_EQ(QFileInfo::exists(list), c.listBefore);
        // What the user was told before is closed: the main window is in front.
        QCoreApplication::processEvents();
        for (QMessageBox *shown : WriteFailureNotices())
            delete shown;
        disk.Fill();
        static_cast<IMainWindowHooks &>(*m_Window).MarkWorkChanged();
        // Ctrl+S: the first time through the save dialog.
        auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                dialog->selectFile(project);
                static_cast<QDialog *>(dialog)->accept();
            }
        });
        Quietly([&] { qm_test::KeyInWindow(m_Window.get(), Qt::Key_S, Qt::ControlModifier); });
        answer.reset();
        EXPECT_TRUE(QFileInfo(project).isFile());
        EXPECT_FALSE(m_Window->HasUnsavedChanges()) << "the project itself was saved";

        QMessageBox *notice = nullptr;
        const auto findNotice = [&] {
            for (QMessageBox *shown : WriteFailureNotices())
                if (shown->text().contains(QDir::toNativeSeparators(list)))
                    notice = shown;
            return notice != nullptr;
        };
        ASSERT_TRUE(QTest::qWaitFor(findNotice, 5000)) << "no notice of " << list.toStdString();
        EXPECT_EQ(notice->parentWidget(), m_Window.get());
        EXPECT_TRUE(notice->text().contains(noSpace)) << notice->text().toStdString();
        // Only a file that was there can have stayed as it was.
        EXPECT_EQ(notice->text().contains(earlierKept), c.listBefore) << notice->text().toStdString();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(window->isVisible() &&
                         QString::fromLatin1(window->metaObject()->className()) == QLatin1String("HDRProgressWindow"));
        }
        for (QMessageBox *shown : WriteFailureNotices())
            delete shown;
    }
    disk.Free();
    m_Window.reset();
}

} // namespace main_window_projects_test
