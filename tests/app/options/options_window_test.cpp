// The options window driven as a user would: its controls over a model on a recording
// environment, and the window opened from the real main window.

#include "options_test_support.h"
#include "support/small_disk.h"

#include "options/options_window.h"

#include "app/files/file_test_support.h"
#include "app/shell/modal_script.h"
#include "app/shell/window_fixture.h"
#include "support/window_input.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/hdr_slider.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>

namespace options_window_test
{

// Looks a German source text up in the translation context of HDROptionsWindow, so expected
// strings match the window in whichever language the tests run. The argument must equal the source
// text exactly, because tr() hands an unknown text back untranslated.
QString T(const char *text)
{
    return HDROptionsWindow::tr(text);
}

// Near the left edge, where a check box has its indicator whatever its width.
void optionsWindowClick(QAbstractButton *button)
{
    // A fatal assertion in a helper leaves only the helper: a null button is recorded as a failure
    // and the calling test goes on without the click.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Each test gets a fresh model, read while no options file exists, and a window that is built but
// not yet shown. Tests that depend on visibility call show() themselves.
class OptionsWindowTest : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        model = MakeModel();
        model->InitializeFromFile();
        // The window gets a plain pointer; the fixture keeps ownership of the model, which must
        // outlive the window.
        window = std::make_unique<HDROptionsWindow>(model.get(), nullptr);
    }
    void TearDown() override
    {
        // The window goes before the model it points at, and the file is removed last, after both
        // are gone.
        window.reset();
        model.reset();
        OptionsTest::TearDown();
    }

    // Searches the whole widget tree by type and object name, so the object names in the window
    // are part of what these tests rely on. A missing child is reported by name but does not end
    // the test, and null is returned.
    template <typename Widget> Widget *Child(const char *name) const
    {
        auto *child = window->findChild<Widget *>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    void Click(const char *name) const { optionsWindowClick(Child<QAbstractButton>(name)); }
    // Empties the field, then sends one key event per character, so the window reacts to every
    // intermediate text as it does with a user. An empty text just leaves the field cleared.
    void Type(const char *name, const QString &text) const
    {
        auto *edit = Child<QLineEdit>(name);
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    std::unique_ptr<COptionsModel> model;
    std::unique_ptr<HDROptionsWindow> window;
};

// Runs three combinations through one window. A slash or colon in the prefix becomes an
// underscore, each non-empty part is joined to the name by an underscore, and an empty part brings
// none: "Bild" with no suffix gives Bild_Dateiname.tiff in German.
TEST_F(OptionsWindowTest, PrefixAndSuffixAreCleanedAndMakeTheExample)
{
    struct Case {
        const char *prefix;
        const char *suffix;
        int format;
        QString example;
    };
    // The placeholder for the file name is itself translated, so the expected examples are put
    // together at run time.
    const QString name = T("Dateiname");
    const Case cases[] = {
        {"Bild/2024:a", "x y", 2, QStringLiteral("-> <b>Bild_2024_a_") + name + QStringLiteral("_x y.tiff</b>")},
        {"Bild", "", 2, QStringLiteral("-> <b>Bild_") + name + QStringLiteral(".tiff</b>")},
        {"", "V2", 0, QStringLiteral("-> <b>") + name + QStringLiteral("_V2.tif</b>")},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.prefix);
        // Format index 2 yields the ending .tiff and index 0 yields .tif; the last case therefore
        // also shows that the example follows a changed format.
        Child<QComboBox>("options_saveformat")->setCurrentIndex(testCase.format);
        Type("options_exportprefix", QString::fromUtf8(testCase.prefix));
        Type("options_exportsuffix", QString::fromUtf8(testCase.suffix));
        EXPECT_EQ(Child<QLabel>("options_example")->text(), testCase.example);
        // None of the suffixes holds a character that gets replaced, so the model must return them
        // exactly as typed.
        EXPECT_EQ(model->GetExportSuffix(), QString::fromUtf8(testCase.suffix));
    }
    // The last case cleared a prefix that was "Bild" before, so this shows that emptying the field
    // reaches the model too.
    EXPECT_EQ(model->GetExportPrefix(), QString());

    // Without the source folder the name parts have no use and are hidden at once.
    window->show();
    // The window has to be shown first: isVisible() is false for every child of a hidden window,
    // and the two visibility checks below would pass without proving anything.
    Click("options_useoriginalpath");
    EXPECT_FALSE(model->Values().useOriginalPath);
    EXPECT_FALSE(Child<QLineEdit>("options_exportprefix")->isVisible());
    EXPECT_FALSE(Child<QLabel>("options_example")->isVisible());
}

TEST_F(OptionsWindowTest, SlotChoicesStayExclusiveAndFallBackToTheFirst)
{
    window->show();
    // The page is chosen after show(), because showing the window returns it to page 0.
    window->findChild<QTabWidget *>(QStringLiteral("options_programm_tab"))->setCurrentIndex(1);
    Click("options_slot_5");
    EXPECT_EQ(model->Values().selectedSlot, 5);
    // Walks through all twelve boxes, so that a second box left checked beside slot 5 would be
    // noticed.
    for (int slot = 0; slot < 12; ++slot)
        EXPECT_EQ(window->findChild<QCheckBox *>(QStringLiteral("options_slot_%1").arg(slot))->isChecked(), slot == 5);

    // Clicking the chosen slot again leaves the first one chosen.
    Click("options_slot_5");
    // The second click unchecks slot 5, and since one slot must remain selected, the choice moves
    // to slot 0 in both the model and the boxes.
    EXPECT_EQ(model->Values().selectedSlot, 0);
    EXPECT_TRUE(Child<QCheckBox>("options_slot_0")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("options_slot_5")->isChecked());

    // The slots that send back to a host program keep their captions.
    EXPECT_FALSE(Child<QPushButton>("options_rename_2")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("options_rename_4")->isEnabled());
}

// Follows a new caption from the input dialog into the model, the check box of the slot and the
// callback for the Send To commands.
TEST_F(OptionsWindowTest, RenamingASlotChangesItsCaptionAndTellsTheSendToCommands)
{
    int renewed = 0;
    window->SetSendToCaptionsChanged([&renewed] { ++renewed; });
    window->show();
    window->findChild<QTabWidget *>(QStringLiteral("options_programm_tab"))->setCurrentIndex(1);
    // The script has to exist before the click, since it supplies the answer to the dialog which
    // the click opens.
    qm_test::ModalScript script({[](QWidget *input) {
        auto *edit = input->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("Mein Editor"));
        static_cast<QDialog *>(input)->accept();
    }});
    Click("options_rename_4");
    EXPECT_EQ(model->GetEditorName(4), QStringLiteral("Mein Editor"));
    EXPECT_EQ(Child<QCheckBox>("options_slot_4")->text(), QStringLiteral("Mein Editor"));
    // One rename must give exactly one notification, neither none nor one for each place that
    // shows the caption.
    EXPECT_EQ(renewed, 1);
}

// The program is recognised by the file a path reaches, as this file system compares
// names: a path in another letter case names another file here.
TEST_F(OptionsWindowTest, ASlotNamingThisProgramIsClearedWithAWarning)
{
    window->show();
    const QString own = QCoreApplication::applicationFilePath();
    const QFileInfo program(own);
    const QString link = QDir::current().absoluteFilePath(QStringLiteral("link"));
    // Creating the link fails if something of that name already exists, hence the fatal assertion:
    // the link case means nothing without it.
    ASSERT_TRUE(QFile::link(own, link));
    // The third path takes a detour to the same file: for /b/tests/run it reads
    // /b/tests/./../tests//run. A plain text comparison would miss it, just as it would miss the
    // link.
    const struct {
        QString path;
        bool cleared;
    } cases[] = {
        {own, true},
        {link, true},
        {program.absolutePath() + QStringLiteral("/./../") + program.dir().dirName() + QStringLiteral("//") +
             program.fileName(),
         true},
        {program.absolutePath() + QLatin1Char('/') + program.fileName().toUpper(), false},
    };
    for (const auto &[path, cleared] : cases) {
        SCOPED_TRACE(path.toStdString());
        // A new script for each case starts with an empty m_Seen, so a warning from the case
        // before cannot count for this one.
        qm_test::ModalScript script({});
        // The path is set in one go, so the window checks the complete path and not each beginning
        // of it that typing would produce.
        Child<QLineEdit>("options_slot_path_3")->setText(path);
        // Clearing must reach the field and the model alike; otherwise the display and the stored
        // path would disagree.
        EXPECT_EQ(Child<QLineEdit>("options_slot_path_3")->text().isEmpty(), cleared);
        EXPECT_EQ(model->Values().editorPaths[3].isEmpty(), cleared);
        EXPECT_EQ(script.m_Seen, cleared ? QStringList{T("Unzulässiger Export exe Pfad gefunden")} : QStringList());
    }
}

TEST_F(OptionsWindowTest, LuminancePresetsAndSlidersGoThroughTheModel)
{
    auto *presets = Child<GUI::CComboBox>("m_pLuminancePresetsComboBox");
    // The item data, not the position in the list, identifies a preset, so code that takes the
    // index for the number would pick the wrong one.
    EXPECT_EQ(presets->itemData(2).toInt(), 3); // SDTV before HDTV, with the larger number
    presets->setCurrentIndex(2);
    HDRSlider *sliders[3] = {Child<HDRSlider>("m_pLuminanceRSlider"), Child<HDRSlider>("m_pLuminanceGSlider"),
                             Child<HDRSlider>("m_pLuminanceBSlider")};
    EXPECT_EQ(sliders[0]->GetValue(), 30);
    EXPECT_EQ(sliders[1]->GetValue(), 59);
    EXPECT_EQ(sliders[2]->GetValue(), 11);

    // Moving one weight rebalances the two others and switches to own weights.
    presets->setCurrentIndex(1);
    // The value is set through the slider's spin box, as an edit by hand. Red at 50 leaves 50 of
    // 100 for the others, which end at 25 each.
    sliders[0]->SpinBox()->setValue(50);
    EXPECT_EQ(sliders[0]->GetValue(), 50);
    EXPECT_EQ(sliders[1]->GetValue(), 25);
    EXPECT_EQ(sliders[2]->GetValue(), 25);
    // Entry 0 stands for own weights; the change of one weight must leave the preset selected just
    // before.
    EXPECT_EQ(presets->currentIndex(), 0);
    EXPECT_EQ(model->Values().luminance[1].value, 25);
    EXPECT_FALSE(Child<QLabel>("m_pLuminanceGrayLabel")->pixmap().isNull());
}

// Some buttons exclude each other but can be released again, so a group that insists on one
// checked button would not fit. The preview modes go 0 to 2, then 1, then back to 0.
TEST_F(OptionsWindowTest, ExclusiveButtonsAndThePictureSizeFollowTheirControls)
{
    window->show();
    window->findChild<QTabWidget *>(QStringLiteral("options_programm_tab"))->setCurrentIndex(0);
    Click("options_preview_fast");
    EXPECT_EQ(model->Values().previewMode, 2);
    // The picture size can be set only in mode 0; fast preview and one-to-one both have to disable
    // it.
    EXPECT_FALSE(Child<QWidget>("options_previewsize")->isEnabled());
    Click("options_preview_onetoone");
    EXPECT_EQ(model->Values().previewMode, 1);
    EXPECT_FALSE(Child<QPushButton>("options_preview_fast")->isChecked());
    // A second click on the active button releases it, which returns the mode to 0 and makes the
    // size available again.
    Click("options_preview_onetoone");
    EXPECT_EQ(model->Values().previewMode, 0);
    EXPECT_TRUE(Child<QWidget>("options_previewsize")->isEnabled());

    window->findChild<QTabWidget *>(QStringLiteral("options_programm_tab"))->setCurrentIndex(2);
    Click("options_rate_3");
    EXPECT_EQ(model->Values().sampleRateIndex, 3);
    EXPECT_FALSE(Child<QPushButton>("options_rate_1")->isChecked());

    // The quality picture grows from 40 to 95 pixels of its 101-pixel label.
    auto *quality = Child<HDRSlider>("m_pQualitySlider");
    auto *picture = Child<QLabel>("m_pQualityLabel");
    quality->SpinBox()->setValue(1);
    EXPECT_EQ(picture->pixmap().size(), QSize(40, 40));
    quality->SpinBox()->setValue(200);
    EXPECT_EQ(picture->pixmap().size(), QSize(95, 95));
}

TEST_F(OptionsWindowTest, ShowingStartsOnTheFirstPageWithNothingToApply)
{
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("options_programm_tab"));
    // Moves to another page and marks the model as applied beforehand, so that show() has both to
    // reset. On an untouched window the checks would prove less.
    tabs->setCurrentIndex(4);
    model->applyClicked();
    window->show();
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(model->IsApplied());
    EXPECT_FALSE(Child<QPushButton>("options_apply")->isEnabled());
    // The first change after showing is what enables the apply button.
    Click("options_tooltips");
    EXPECT_FALSE(model->Values().toolTips);
    EXPECT_TRUE(Child<QPushButton>("options_apply")->isEnabled());

    // The defaults button resets the page on show only.
    tabs->setCurrentIndex(3);
    // Changes a value on page 3 while the tool tips on page 0 are already switched off. Pressing
    // defaults on page 3 must restore the compression to 0 and leave the tool tips off.
    Child<QComboBox>("m_pFFtifCompressionComboBox")->setCurrentIndex(3);
    Click("options_defaults");
    EXPECT_EQ(model->Values().tifCompression, 0);
    EXPECT_FALSE(model->Values().toolTips);

    Click("options_apply");
    EXPECT_TRUE(model->IsApplied());
    EXPECT_FALSE(Child<QPushButton>("options_apply")->isEnabled());
    const QSettings file(COptionsModel::FilePath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("ToolTips/enabled")).toInt(), 0);
}

TEST_F(OptionsWindowTest, SwitchingSecurityQuestionsOffWarnsWhileTheWindowIsOpen)
{
    const QString warning = T("Das Abschalten der Sicherheitsabfragen ist gefährlich.");
    // One script spans the whole test, so its final list proves that exactly one warning appeared,
    // including the steps that must stay silent.
    qm_test::ModalScript script({});
    // The reader switching them off while the window is closed says nothing.
    Child<QCheckBox>("m_pAutoSafeBoxCheckBox")->setChecked(false);
    // Applying stores the switched-off state in the file. The later cancel depends on it, because
    // that is the state it reads back.
    model->applyClicked();
    EXPECT_TRUE(script.m_Seen.isEmpty());

    // Switched on by the user and cancelled: the re-read switches them off again, and
    // warns as if the user had.
    window->show();
    window->findChild<QTabWidget *>(QStringLiteral("options_programm_tab"))->setCurrentIndex(4);
    Click("m_pAutoSafeBoxCheckBox");
    EXPECT_TRUE(model->AlwaysShowSecurityQueries());
    // Cancelling drops the unsaved switch-on and reads the file again, which turns the queries off
    // while the window is still open.
    Click("options_cancel");
    EXPECT_FALSE(model->AlwaysShowSecurityQueries());
    EXPECT_EQ(script.m_Seen, QStringList{warning});
}

// Builds its own model instead of using the fixture, because forceMode has to be 1 before the
// model and the window are created.
TEST(OptionsWindowOpenCL, AProcessorOnlyEngineHidesTheGroupWithItsReason)
{
    FakeOptionsEnvironment *env = nullptr;
    auto fake = std::make_unique<FakeOptionsEnvironment>();
    fake->forceMode = 1;
    // The pointer is taken before the move; afterwards the model owns the environment and the
    // local unique_ptr is empty.
    env = fake.get();
    COptionsModel model(std::move(fake));
    HDROptionsWindow window(&model, nullptr);
    auto *group = window.findChild<QGroupBox *>(QStringLiteral("options_group_GPU Beschleunigung"));
    ASSERT_NE(group, nullptr);
    // The window is never shown, so isVisible() would be false for any group. isHidden() tells
    // whether this one was hidden explicitly.
    EXPECT_TRUE(group->isHidden());
    EXPECT_TRUE(group->title().endsWith(QStringLiteral(" (") + T("OpenCL nicht verfügbar") + QStringLiteral(")")));
    EXPECT_FALSE(window.findChild<QCheckBox *>(QStringLiteral("options_opencl"))->isEnabled());
    // Building the window over a processor-only engine must not write a different mode back to the
    // environment.
    EXPECT_EQ(env->forceMode, 1);
}

// ---- From the real main window

class MainWindowOptions : public qm_test::MainWindowFixture
{
protected:
    void TearDown() override { m_Window.reset(); }

    // Finds the menu command by its translated caption and returns the first match, or null if
    // there is none, which callers must check before triggering it.
    QAction *OptionsCommand() const
    {
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text() == HDRMainWindow::tr("Einstellungen..."))
                return action;
        return nullptr;
    }

    // A QSettings cannot be copied or moved, so it has to be constructed directly in the return
    // statement; returning a named local would not compile.
    QSettings File() const { return QSettings(m_sUserFolder + QStringLiteral("options.ini"), QSettings::IniFormat); }

    std::unique_ptr<HDRMainWindow> m_Window;
};

// One value of each kind of control, changed as a user would and confirmed.
void optionsWindowChangeEachKind(QWidget *options)
{
    // The pages are visited in order, 0 to 4, and each is made current before its control is used,
    // so that clicks land on a page that is showing.
    auto *tabs = options->findChild<QTabWidget *>(QStringLiteral("options_programm_tab"));
    // Finds any widget by name and leaves the type to the caller. The static casts below are
    // unchecked, so a control that changes its class needs its cast changed here as well.
    const auto child = [options](const char *name) {
        QWidget *found = options->findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    auto *folder = static_cast<QLineEdit *>(child("options_folder_0"));
    folder->clear();
    QTest::keyClicks(folder, QStringLiteral("/tmp"));
    static_cast<GUI::CDoubleSpinBox *>(child("options_undosafetymem"))->setValue(1.0);
    tabs->setCurrentIndex(1);
    static_cast<QComboBox *>(child("options_saveformat"))->setCurrentIndex(1);
    tabs->setCurrentIndex(2);
    static_cast<HDRSlider *>(child("m_pQualitySlider"))->SpinBox()->setValue(200);
    tabs->setCurrentIndex(3);
    optionsWindowClick(static_cast<QAbstractButton *>(child("m_pFFpngInterlaceCheckBox")));
    tabs->setCurrentIndex(4);
    optionsWindowClick(static_cast<QAbstractButton *>(child("m_pBatchAutoLoadCheckBox")));
}

// Two rounds through the menu command: the first confirms changes and looks for them in the model
// and the file, the second cancels a change and expects both as they were.
TEST_F(MainWindowOptions, ConfirmedChangesReachTheOptionsAndTheFileAndCancelKeepsThem)
{
    m_Window = Open();
    auto *options = m_Window->OptionsWindow();
    ASSERT_NE(options, nullptr);
    COptionsModel &model = *options->Options();
    QAction *command = OptionsCommand();
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());

    {
        // The steps run while the options window is open; trigger() returns only once it has
        // closed, so the checks after the block see the final state.
        qm_test::ModalScript script({[](QWidget *window) {
            optionsWindowChangeEachKind(window);
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("options_ok")), Qt::LeftButton);
        }});
        command->trigger();
        EXPECT_EQ(script.Answered(), 1u);
    }
    EXPECT_EQ(model.Values().folders[0], QStringLiteral("/tmp"));
    EXPECT_EQ(model.Values().saveFormat, 1);
    EXPECT_EQ(model.Values().quality.value, 200);
    EXPECT_TRUE(model.Values().pngInterlace);
    EXPECT_TRUE(model.Values().batchAutoLoad);
    EXPECT_TRUE(model.IsApplied());
    {
        const QSettings file = File();
        // Saving writes the full set of keys, not just the changed ones. An added or removed
        // option changes this number, here and in the test of the damaged file.
        EXPECT_EQ(file.allKeys().size(), 78);
        EXPECT_EQ(file.value(QStringLiteral("paths/projects")).toString(), QStringLiteral("/tmp"));
        EXPECT_EQ(file.value(QStringLiteral("external/saveformat")).toInt(), 1);
        // The file holds quality as a fraction while the model holds the slider value: 200 in the
        // model is 1.0 in the file.
        EXPECT_FLOAT_EQ(file.value(QStringLiteral("quality/quality")).toFloat(), 1.0f);
        EXPECT_TRUE(file.value(QStringLiteral("fileformat/m_pFFpngInterlaceCheckBox")).toBool());
        EXPECT_TRUE(file.value(QStringLiteral("automatics/m_pBatchAutoLoadCheckBox")).toBool());
    }

    // Cancelled changes go back to what the file holds, and the file stays as it was.
    const QByteArray written = qm_test::FileBytes(m_sUserFolder + QStringLiteral("options.ini"));
    {
        qm_test::ModalScript script({[](QWidget *window) {
            window->findChild<QTabWidget *>(QStringLiteral("options_programm_tab"))->setCurrentIndex(3);
            // The box was checked in the first round, so this click unchecks it, and cancelling
            // has to bring the check back.
            optionsWindowClick(window->findChild<QAbstractButton *>(QStringLiteral("m_pFFpngInterlaceCheckBox")));
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("options_cancel")), Qt::LeftButton);
        }});
        command->trigger();
        EXPECT_EQ(script.Answered(), 1u);
    }
    EXPECT_TRUE(model.Values().pngInterlace);
    // Cancelling leaves the model not applied, although the first round had applied it and the
    // values match the file again.
    EXPECT_FALSE(model.IsApplied());
    EXPECT_EQ(qm_test::FileBytes(m_sUserFolder + QStringLiteral("options.ini")), written);
}

// Confirmed settings that cannot be written are not passed off as saved: on a full disk
// the window says which file and why and stays open, and the old file stays whole.
TEST_F(MainWindowOptions, AFailedWriteIsToldAndKeepsTheWindowOpenAndTheOldFile)
{
    m_Window = Open();
    const QString path = m_sUserFolder + QStringLiteral("options.ini");
    // The file already exists here because opening the main window writes it; its bytes are the
    // reference for the comparison at the end.
    const QByteArray before = qm_test::FileBytes(path);
    ASSERT_FALSE(before.isEmpty());
    qm_test::ScopedSmallDisk disk(QFileInfo(path).absolutePath());
    // Where the small disk cannot be mounted, the test is skipped, since the failed write could
    // not be brought about.
    QM_SKIP_UNLESS_MOUNTED(disk);
    disk.Fill();

    COptionsModel &model = *m_Window->OptionsWindow()->Options();
    // Both flags start with the value that would fail, so the test cannot pass if the queued
    // clicks below never run.
    bool openAfterOk = false;
    bool interlaceAfterCancel = true;
    {
        qm_test::ModalScript script(
            {[&](QWidget *window) {
                 // The clicks are queued rather than made in the step itself. The step returns at
                 // once, and the script is free to answer the message box that the OK click brings
                 // up.
                 QTimer::singleShot(0, window, [&, window] {
                     auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("options_programm_tab"));
                     qm_test::ClickInWindow(tabs->tabBar(), tabs->tabBar()->tabRect(3).center());
                     auto *interlace =
                         window->findChild<QAbstractButton *>(QStringLiteral("m_pFFpngInterlaceCheckBox"));
                     qm_test::ClickInWindow(interlace, QPoint(6, interlace->height() / 2));
                     // This click comes back only after the second step has closed the message
                     // box, so the next line records whether the window survived the failed save.
                     qm_test::ClickInWindow(window->findChild<QPushButton *>(QStringLiteral("options_ok")));
                     openAfterOk = window->isVisible();
                     qm_test::ClickInWindow(window->findChild<QPushButton *>(QStringLiteral("options_cancel")));
                     // Read directly after cancelling: the interlace flag set by the earlier click
                     // must have been replaced by the file's value.
                     interlaceAfterCancel = model.Values().pngInterlace;
                 });
             },
             [](QWidget *box) { qm_test::ClickInWindow(static_cast<QMessageBox *>(box)->buttons().constFirst()); }});
        OptionsCommand()->trigger();
        // Fatal, because the next check reads the second entry: the first belongs to the options
        // window, the second to the message box.
        ASSERT_EQ(script.m_Seen.size(), 2);
        // The reason comes from strerror(ENOSPC) and not from a fixed text, as its wording depends
        // on the system and its language.
        EXPECT_EQ(script.m_Seen[1], T("Die Einstellungen konnten nicht gespeichert werden:") + QStringLiteral("\n\n") +
                                        path + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
    EXPECT_TRUE(openAfterOk);
    EXPECT_FALSE(interlaceAfterCancel) << "cancelling goes back to the file";
    EXPECT_EQ(qm_test::FileBytes(path), before);
    // The failed save must not leave a partial or temporary file next to options.ini.
    EXPECT_EQ(QDir(m_sUserFolder).entryList({QStringLiteral("options.ini.*")}, QDir::Files), QStringList());
}

// A damaged line costs only its own key: the start reads the rest, rewrites the file,
// keeps the damaged one beside it and tells the user once the window shows, without
// holding the window up.
TEST_F(MainWindowOptions, ADamagedFileIsToldAndKeptWhileItsOtherKeysAreRead)
{
    // A serialised list that claims a billion entries: the bounded reader does not decode
    // it, and the section name cut short runs to the end of its line.
    QDir().mkpath(m_sUserFolder);
    const QByteArray damaged = "[paths]\nprojects=/tmp\n[gamma]\nvalue=@Variant(\\0\\0\\0\\v\\x3\\xff\\xff\\xff)\n"
                               "[automatics\nm_pAutoSafeBoxCheckBox=false\n";
    {
        QFile file(m_sUserFolder + QStringLiteral("options.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    m_Window = Open();
    auto *options = m_Window->OptionsWindow();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("options.ini is damaged"))) << m_sOutput.toStdString();
    EXPECT_EQ(options->Options()->Values().folders[0], QStringLiteral("/tmp"));
    // A value that does not convert is the field's zero, limited to its range.
    EXPECT_DOUBLE_EQ(options->Options()->Values().gamma.value, 0.1);
    // The key below the unclosed section heading still has to be read as part of [automatics].
    EXPECT_FALSE(options->Options()->Values().autoSafeBox);
    // The copy set aside must match the damaged file byte for byte, so that nothing the user had
    // in it is lost by the rewrite.
    EXPECT_EQ(qm_test::FileBytes(COptionsModel::DamagedFilePath()), damaged);
    // The damaged file named only three keys; the rewritten one holds the complete set, with the
    // values that could be read carried over.
    EXPECT_EQ(File().allKeys().size(), 78);
    EXPECT_FALSE(File().value(QStringLiteral("automatics/m_pAutoSafeBoxCheckBox")).toBool());
    EXPECT_EQ(m_Window->findChild<QMessageBox *>(QStringLiteral("options_file_damage")), nullptr)
        << "told before the window shows";

    m_Window->show();
    QMessageBox *notice = nullptr;
    // The notice appears some time after show(), so the test keeps the event loop running until it
    // is found. The 30 seconds are only an upper limit, and the condition stores the box for the
    // checks below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (notice = m_Window->findChild<QMessageBox *>(QStringLiteral("options_file_damage"))) != nullptr; },
        30000));
    EXPECT_TRUE(notice->isVisible());
    // A modal notice would block the main window at the start, which is why the modality is
    // checked and not just the text.
    EXPECT_EQ(notice->windowModality(), Qt::NonModal);
    EXPECT_TRUE(notice->text().startsWith(
        HDRMainWindow::tr("Die Datei mit den Programmeinstellungen (options.ini) war beschädigt.")));
    EXPECT_TRUE(notice->text().endsWith(QDir::toNativeSeparators(COptionsModel::DamagedFilePath())));
    EXPECT_TRUE(notice->detailedText().contains(QStringLiteral("line 4")));
    EXPECT_TRUE(notice->detailedText().contains(QStringLiteral("line 5"))) << notice->detailedText().toStdString();
    notice->close();
    // Shown again (a restore from minimised), the window does not tell it twice.
    m_Window->hide();
    m_Window->show();
    // Gives a notice queued by the second show() the chance to appear before the check; without
    // running events its absence would prove nothing.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // A closed box may still exist as a child of the window, so the check is that none is visible,
    // not that none is found.
    for (const QMessageBox *box : m_Window->findChildren<QMessageBox *>(QStringLiteral("options_file_damage")))
        EXPECT_FALSE(box->isVisible());
}

} // namespace options_window_test
