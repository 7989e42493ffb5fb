// The result handed to other programs from the real main window: external editors of
// the options (a recording script stands in for them), the desktop's image applications
// through the program chooser, the family's sibling programs, and the host of a filter
// plug-in.

#include "window_fixture.h"

#include "modal_script.h"
#include "send_to_support.h"

#include "support/small_disk.h"
#include "support/window_input.h"

#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/document_work.h"
#include "foundation/program_state.h"
#include "options/external_program_chooser.h"
#include "options/options_model.h"
#include "options/options_window.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace main_window_send_to_test
{

// Looks the text up in the translation context of HDRMainWindow. The German source text is the
// key, so an expectation built with T follows the language in use.
QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

// Each test writes its options, opens the window with OpenWithSeries, sends through Run or
// BoxTextOf, and then compares what a recording program was started with and which files were
// left. Window, folders and printout belong to the fixture. The save question and the preview flag
// are shared by the whole process, so SetUp and TearDown put them into a known state.
class MainWindowSendTo : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MP_UI_SetPreviewScalingFactor(1.0f);
        // The dock test relies on this start value: it expects the flag to be on again after a
        // full-size export.
        CProgramState::Instance()->m_bPreviewMode = true;
        // Each test its own folder of originals; sends go to the export folder unless a
        // test asks for the folder beside the master.
        QDir().mkpath(m_Temp.Path(QStringLiteral("photos")));
        // The base name comes back in the name of every file sent under it: IMG_0101 becomes
        // IMG_0101.tif or IMG_0101.tiff, depending on the save format.
        m_sMaster = m_Temp.Path(QStringLiteral("photos/IMG_0101.tif"));
        // Tests that do not set this key themselves count on it when they expect their file in
        // ExportFolder().
        SetOptions({{QStringLiteral("external/useoriginalpath"), false}});
    }
    void TearDown() override
    {
        // The window goes first, so that none is left when the shared result buffers are released.
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        // Closing for a plug-in host turns the question off for a while. Setting it here keeps a
        // test that stopped halfway from passing the changed value on to the next one.
        MP_UI_SetAskSaveProject(1);
    }

    // The new window is made before the assignment destroys an old one. A test that opens twice
    // and wants only one window at a time has to reset m_Window first. The printout of
    // SetExposureSeries is thrown away and does not reach m_sRunOutput.
    void OpenWithSeries()
    {
        m_Window = Open();
        testing::internal::CaptureStdout();
        m_Window->SetExposureSeries(qm_test::MakeSeries(1, 96, 64, 1, m_sMaster));
        testing::internal::GetCapturedStdout();
    }

    // Triggers the action (or runs the call) with its printouts captured.
    void Run(const std::function<void()> &call)
    {
        // GoogleTest allows one stdout capture at a time, so the call must neither capture by
        // itself nor go through Run again. The result replaces the printout of the previous Run.
        testing::internal::CaptureStdout();
        call();
        m_sRunOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
    }

    // The text needs to be only a part of the action's text, and the first match in child order
    // wins. The result is null when nothing matches; callers that trigger it directly need a text
    // that exists.
    QAction *Command(const QString &text) const
    {
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text().contains(text))
                return action;
        return nullptr;
    }
    // The same action serves twice: triggered, it sends to the selected editor slot, and its
    // submenu holds one entry per slot.
    QMenu *SendToMenu() const { return Command(T("Ergebnisbild extern öffnen"))->menu(); }

    // Runs the call and answers the message box it shows with "Ok"; its text.
    QString BoxTextOf(const std::function<void()> &call)
    {
        QString text;
        {
            // The answer has to be in place before the call, because a modal box keeps the call
            // from returning until a button is pressed. If no box shows, the text stays empty and
            // the caller's comparison fails.
            auto ok = qm_test::WhenModalOfTypeShows<QMessageBox>([&](QMessageBox *box) {
                text = box->text();
                box->buttons().first()->click();
            });
            Run(call);
        }
        return text;
    }

    // The trailing slash is part of the value, so callers append a bare file name.
    QString ExportFolder() const { return m_Temp.Path(QStringLiteral("VELQUINSorvaneExport/")); }

    // The 8-bit picture of a written file, from the top.
    static std::vector<uint16_t> Pixels8(const QString &path, QSize *size)
    {
        // An unreadable file gives an empty vector and leaves the size untouched.
        const qm_test::Bitmap bitmap = qm_test::loadByContent(path);
        if (!bitmap)
            return {};
        *size = QSize(int(FreeImage_GetWidth(bitmap.get())), int(FreeImage_GetHeight(bitmap.get())));
        // Three channels per pixel, row by row, the same layout as SeriesPicture8, so the two
        // vectors can be compared directly. A 96 x 64 picture gives 18432 values.
        std::vector<uint16_t> pixels;
        for (int y = 0; y < size->height(); ++y)
            for (int x = 0; x < size->width(); ++x)
                for (int c = 0; c < 3; ++c)
                    pixels.push_back(uint16_t(qm_test::bitmapChannel(bitmap.get(), x, y, c)));
        return pixels;
    }

    // The series' 16-bit picture brought down to 8 bits by keeping the high byte, without
    // rounding: 51400 becomes 200 and 255 becomes 0. A sent 8-bit file has to be reduced the same
    // way to compare equal.
    std::vector<uint16_t> SeriesPicture8() const
    {
        int width = 0, height = 0;
        const uint16_t *image = m_Window->GetSeriesImage(&width, &height);
        // The cast comes first so that the product is calculated in size_t and not in int.
        std::vector<uint16_t> pixels(image, image + size_t(width) * height * 3);
        for (uint16_t &value : pixels)
            value >>= 8;
        return pixels;
    }

    // Declared before the window and therefore destroyed after it.
    qm_test::TemporaryFolderOfTheTest m_Temp;
    std::unique_ptr<HDRMainWindow> m_Window;
    QString m_sMaster;
    // Printout of the latest Run only.
    QString m_sRunOutput;
};

// Leaves an empty file, also where one with content was. A failed assertion ends only this
// function, and the calling test goes on.
void Touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST_F(MainWindowSendTo, TheSelectedEditorGetsTheSavedResultFromTheExportFolder)
{
    qm_test::RecordingEditor editor(QDir::currentPath(), QStringLiteral("editor"));
    // The space in the name shows that a program path is handed over whole and not split into
    // words.
    qm_test::RecordingEditor fifth(QDir::currentPath(), QStringLiteral("fifth editor"));
    // The keys count from one while the index counts from zero, and the first slot has no number:
    // index 0 is external/editor, index 4 is external/editor5. Save format 0 gives the ending
    // .tif.
    SetOptions({{QStringLiteral("external/editor"), editor.Program()},
                {QStringLiteral("external/editor5"), fifth.Program()},
                {QStringLiteral("external/editorname5"), QStringLiteral("Fifth")},
                {QStringLiteral("external/index"), 0},
                {QStringLiteral("external/saveformat"), 0},
                {QStringLiteral("external/useoriginalpath"), false}});
    OpenWithSeries();
    // Earlier exports are cleared from the folder; what is not an export stays.
    QDir().mkpath(ExportFolder());
    // The first two have endings of exported pictures and must be gone after a send; the png must
    // survive.
    for (const char *name : {"old.tif", "old.jpeg", "keep.png"})
        Touch(ExportFolder() + QLatin1String(name));

    const QString sent = ExportFolder() + QStringLiteral("IMG_0101.tif");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Run([&] { Command(T("Ergebnisbild extern öffnen"))->trigger(); });
        // Arguments are joined by line breaks, so equality with the bare path also shows that the
        // editor got nothing else.
        EXPECT_EQ(editor.Arguments(), sent.toStdString());
        // The second send finds its first file cleared away: no time stamp is needed.
        EXPECT_EQ(qm_test::folderEntries(ExportFolder()), (QStringList{"IMG_0101.tif", "keep.png"}));
    }
    // This comes from the second round, since Run keeps only its latest printout and the file did
    // not exist before the first.
    EXPECT_TRUE(m_sRunOutput.contains(QStringLiteral("Remove File: ") + sent));
    QSize size;
    // Exact equality is possible because the format stores the pixels without loss.
    EXPECT_EQ(Pixels8(sent, &size), SeriesPicture8());
    EXPECT_EQ(size, QSize(96, 64));
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iImagesExported")), 2);

    // Entry 5 of the submenu sends to editor slot 4, which stays selected.
    EXPECT_EQ(SendToMenu()->actions()[4]->text(), QStringLiteral("Fifth"));
    Run([&] { SendToMenu()->actions()[4]->trigger(); });
    EXPECT_EQ(fifth.Arguments(), sent.toStdString());
    Run([&] { Command(T("Ergebnisbild extern öffnen"))->trigger(); });
    EXPECT_EQ(fifth.Arguments(), sent.toStdString());
    // The first editor ran twice above and its record was read each time, so this speaks of the
    // two sends since then.
    EXPECT_TRUE(editor.NotStarted());
    const QSettings options(m_sUserFolder + QStringLiteral("options.ini"), QSettings::IniFormat);
    EXPECT_EQ(options.value(QStringLiteral("external/index")).toInt(), 4) << "kept for the next start";
}

// The slot a send-to entry selects is written with the other options, by their writer: on
// a full disk the user is told which file could not be written and why, the old file
// stays whole, and the result still goes to the entry's editor.
TEST_F(MainWindowSendTo, AnEntrysChoiceThatCannotBeStoredIsToldAndTheResultStillSent)
{
    qm_test::RecordingEditor fifth(QDir::currentPath(), QStringLiteral("fifth editor"));
    SetOptions({{QStringLiteral("external/editor5"), fifth.Program()}, {QStringLiteral("external/index"), 0}});
    OpenWithSeries();
    const QString path = m_sUserFolder + QStringLiteral("options.ini");
    const QByteArray before = qm_test::FileBytes(path);
    qm_test::ScopedSmallDisk disk(QFileInfo(path).absolutePath());
    // Without the small disk a full one cannot be produced, and the test is skipped instead of
    // failing.
    QM_SKIP_UNLESS_MOUNTED(disk);
    // Filled only after the options are written and the window is open, so the write that fails is
    // the one the menu entry causes.
    disk.Fill();

    // The expected text is built from the options window's own translation, the path and the
    // system's message for a full disk. That message is in the locale's encoding, hence
    // fromLocal8Bit.
    EXPECT_EQ(BoxTextOf([&] { SendToMenu()->actions()[4]->trigger(); }),
              QCoreApplication::translate("HDROptionsWindow", "Die Einstellungen konnten nicht gespeichert werden:") +
                  QStringLiteral("\n\n") + path + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(fifth.Arguments(), (ExportFolder() + QStringLiteral("IMG_0101.tiff")).toStdString());
    EXPECT_EQ(qm_test::FileBytes(path), before);
    // For this run the entry's editor is the selected one all the same.
    EXPECT_EQ(m_Window->OptionsWindow()->Options()->Values().selectedSlot, 4);
}

TEST_F(MainWindowSendTo, BesideTheMasterUnderPrefixAndSuffixNothingIsOverwritten)
{
    qm_test::RecordingEditor editor(QDir::currentPath(), QStringLiteral("editor"));
    // Prefix and suffix are joined to the master's name with underscores: pre, IMG_0101 and suf
    // give pre_IMG_0101_suf. Save format 2 gives the ending .tiff.
    SetOptions({{QStringLiteral("external/editor"), editor.Program()},
                {QStringLiteral("external/saveformat"), 2},
                {QStringLiteral("external/useoriginalpath"), true},
                {QStringLiteral("external/exportprefix"), QStringLiteral("pre")},
                {QStringLiteral("external/exportsuffix"), QStringLiteral("suf")}});
    OpenWithSeries();
    const QString first = m_Temp.Path(QStringLiteral("photos/pre_IMG_0101_suf.tiff"));
    Run([&] { m_Window->sendResultImageTo(); });
    EXPECT_EQ(editor.Arguments(), first.toStdString());
    EXPECT_TRUE(m_sRunOutput.contains(QStringLiteral("MasterName: pre_IMG_0101_suf")));
    // Beside the master nothing is cleared away, so the same name is now taken and the second file
    // has to get another one.
    Run([&] { m_Window->sendResultImageTo(); });
    const QStringList second = editor.ArgumentList();
    ASSERT_EQ(second.size(), 1);
    // The time of the send is not known here, so only its form is checked: eight digits, an
    // underscore and six digits between the suffix and the ending.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/photos/pre_IMG_0101_suf_\\d{8}_\\d{6}\\.tiff$"))
                    .match(second[0])
                    .hasMatch())
        << second[0].toStdString();
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second[0]));
    EXPECT_FALSE(QFile::exists(ExportFolder())) << "the export folder is not needed";

    // A master without a folder sends through the export folder, not the program folder.
    testing::internal::CaptureStdout();
    // The option still asks for the master's folder, but a bare file name has none. Prefix and
    // suffix apply in the export folder as well.
    m_Window->SetExposureSeries(qm_test::MakeSeries(1, 96, 64, 1, QStringLiteral("IMG_0101.tif")));
    testing::internal::GetCapturedStdout();
    Run([&] { m_Window->sendResultImageTo(); });
    EXPECT_EQ(editor.Arguments(), (ExportFolder() + QStringLiteral("pre_IMG_0101_suf.tiff")).toStdString());
}

TEST_F(MainWindowSendTo, WithoutAnEditorTheChooserOffersTheDesktopsImageApplications)
{
    qm_test::RecordingEditor viewer(QDir::currentPath(), QStringLiteral("viewer"));
    // Only the test's applications: the system's folders are left out.
    QTemporaryDir noSystemApplications;
    // Kept because the variable belongs to the whole process; the last line of the test puts it
    // back.
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(noSystemApplications.path()));
    // Desktop entries of the user are looked up in the applications folder below XDG_DATA_HOME,
    // which has to be set for this path to make sense.
    const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/test-viewer.desktop");
    QDir().mkpath(QFileInfo(entry).absolutePath());
    {
        // The block closes the file, so that its content is on disk before the chooser reads it.
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Only %1 is filled in by arg(). The %f stays in the file as the desktop entry's
        // placeholder for the picture's path, and the quotes hold a program path with spaces
        // together.
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Test Viewer\nExec=\"%1\" --view %f\n"
                                  "MimeType=image/tiff;image/jpeg;\n")
                       .arg(viewer.Program())
                       .toUtf8());
    }
    OpenWithSeries();
    const QString sent = ExportFolder() + QStringLiteral("IMG_0101.tiff");

    // Cancelled: nothing is saved, nobody started, nothing stored.
    QString shown;
    {
        auto cancel = qm_test::WhenModalOfTypeShows<CExternalProgramChooser>([&](CExternalProgramChooser *chooser) {
            shown = chooser->objectName();
            chooser->reject();
        });
        Run([&] { Command(T("Ergebnisbild extern öffnen"))->trigger(); });
    }
    EXPECT_EQ(shown, QStringLiteral("external_program_chooser"));
    // The program is chosen before the picture is written, so cancelling leaves no file behind.
    EXPECT_FALSE(QFile::exists(sent));

    QStringList offered;
    {
        auto choose = qm_test::WhenModalOfTypeShows<CExternalProgramChooser>([&](CExternalProgramChooser *modal) {
            auto *list = modal->findChild<QListWidget *>(QStringLiteral("image_applications"));
            // Inside the lambda a failed assertion leaves only the lambda, not the test.
            ASSERT_NE(list, nullptr);
            for (int row = 0; row < list->count(); ++row)
                offered << list->item(row)->text();
            list->setCurrentRow(0);
            QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("ok_button")), Qt::LeftButton);
        });
        Run([&] { Command(T("Ergebnisbild extern öffnen"))->trigger(); });
    }
    EXPECT_EQ(offered, QStringList{QStringLiteral("Test Viewer")});
    // The option comes from the entry's Exec line, and the path has taken the place of %f.
    EXPECT_EQ(viewer.Arguments(), "--view\n" + sent.toStdString());
    const QSettings options(m_sUserFolder + QStringLiteral("options.ini"), QSettings::IniFormat);
    // What is stored is the path of the desktop entry, not the program it starts.
    EXPECT_EQ(options.value(QStringLiteral("external/editor")).toString(), entry) << "stored for the next start";
    qputenv("XDG_DATA_DIRS", oldDirs);
}

TEST_F(MainWindowSendTo, AnyExecutableFileCanBeChosenAsTheEditor)
{
    qm_test::RecordingEditor editor(QDir::currentPath(), QStringLiteral("my editor"));
    OpenWithSeries();
    QDir::Filters listed;
    {
        // The chooser, and over it its file dialog.
        auto browse = qm_test::WhenModalOfTypeShows<CExternalProgramChooser>([&](CExternalProgramChooser *chooser) {
            // The click is put off to the next turn of the event loop, because the file dialog it
            // opens runs a loop of its own and the click returns only when that dialog is closed.
            QTimer::singleShot(0, chooser, [&, chooser] {
                QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("browse_button")), Qt::LeftButton);
            });
            // The timer goes on ticking inside the file dialog's loop. Every 10 ms it looks for
            // the dialog and does nothing until the dialog is the active modal window.
            QTimer *poll = new QTimer(chooser);
            QObject::connect(poll, &QTimer::timeout, [&, poll] {
                auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!files)
                    return;
                // Stopped before the dialog is accepted, so that no later tick handles a dialog a
                // second time.
                poll->stop();
                listed = files->filter();
                files->selectFile(editor.Program());
                // accept() is protected in QFileDialog but public in QDialog, so it is called
                // through the base class. No click on ok follows: choosing the file has to be
                // enough to finish the chooser.
                static_cast<QDialog *>(files)->accept();
            });
            poll->start(10);
        });
        Run([&] { m_Window->sendResultImageTo(); });
    }
    EXPECT_TRUE(listed & QDir::Executable) << "the dialog lists executable files";
    EXPECT_EQ(editor.Arguments(), (ExportFolder() + QStringLiteral("IMG_0101.tiff")).toStdString());
}

TEST_F(MainWindowSendTo, FilterPluginModeSavesForTheHostAndCloses)
{
    qm_test::RecordingEditor editor(QDir::currentPath(), QStringLiteral("editor"));
    // An editor is set up although none may be used, so that NotStarted at the end means
    // something.
    SetOptions({{QStringLiteral("external/editor"), editor.Program()}});
    OpenWithSeries();
    m_Window->show();
    const QString host = QDir::current().absoluteFilePath(QStringLiteral("host"));
    QDir().mkpath(host);
    // The host's file exists beforehand. The result must replace it and not move to a name with a
    // time stamp.
    Touch(host + QStringLiteral("/result.tif"));

    // Without a folder of the host there is nowhere to put the result: the window stays.
    m_Window->SetPluginHandOver(m_sMaster, QStringLiteral("FILTER"), QStringLiteral("result.tif32"), QString());
    EXPECT_EQ(BoxTextOf([&] { m_Window->sendResultImageTo(); }),
              T("Das Filter-Plugin hat keinen Zielordner für das Ergebnisbild übergeben."));
    EXPECT_TRUE(m_Window->isVisible());

    m_Window->SetPluginHandOver(m_sMaster, QStringLiteral("FILTER"), QStringLiteral("result.tif32"), host);
    // The menu's commands send only to the host.
    const QString refusal = T("Während des Filter-Plugin-Modus können Bilddaten nur exklusiv an das Filter-Plugin "
                              "versandt werden.");
    // In plug-in mode the menu's action and a direct sendResultImageTo() differ: the action is
    // refused with a box, while the direct call further down delivers to the host.
    EXPECT_EQ(BoxTextOf([&] { Command(T("Ergebnisbild extern öffnen"))->trigger(); }), refusal);
    EXPECT_EQ(BoxTextOf([&] { SendToMenu()->actions()[0]->trigger(); }), refusal);
    EXPECT_TRUE(m_Window->isVisible());

    // The host's command: its file is overwritten as a 32-bit TIFF, and the window closes.
    Run([&] { m_Window->sendResultImageTo(); });
    EXPECT_FALSE(m_Window->isVisible());
    EXPECT_TRUE(m_sRunOutput.contains(QStringLiteral("HDRMainWindow::exit()")));
    // The save question was off for that close only.
    EXPECT_EQ(MP_UI_GetAskSaveProject(), 1);
    const qm_test::Bitmap written = qm_test::loadByContent(host + QStringLiteral("/result.tif"));
    ASSERT_TRUE(written);
    // Three floating-point channels of 32 bits each. The ending tif32 in the handed-over name
    // chooses this format, while the file on disk is called result.tif.
    EXPECT_EQ(FreeImage_GetImageType(written.get()), FIT_RGBF);
    EXPECT_EQ(qm_test::folderEntries(host), QStringList{"result.tif"});
    EXPECT_TRUE(editor.NotStarted());
}

TEST_F(MainWindowSendTo, SiblingProgramsAreListedRememberedAndSentTo)
{
    const QString registrations = QDir::homePath() + QStringLiteral("/ProjectData/");
    // Kept in the order of the table below, so programs[0] is Beta and programs[1] is Alpha. The
    // box sorts by name and has them the other way round: Alpha at 0, Beta at 1.
    std::vector<std::unique_ptr<qm_test::RecordingEditor>> programs;
    const struct {
        const char *name;
        int version;
    } siblings[] = {{"Beta", 1}, {"Alpha", 3}};
    for (const auto &sibling : siblings) {
        const QString folder = QDir::current().absoluteFilePath(QLatin1String(sibling.name));
        QDir().mkpath(folder);
        programs.push_back(std::make_unique<qm_test::RecordingEditor>(folder, QLatin1String(sibling.name)));
        // The registration is written out when the object is destroyed at the end of each round,
        // before the window looks for programs.
        QSettings ini(registrations + QLatin1String(sibling.name) + QStringLiteral(".ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Path"), folder);
        ini.setValue(QStringLiteral("Display_Name"), QLatin1String(sibling.name));
        ini.setValue(QStringLiteral("Application"), programs.back()->Program());
        ini.setValue(QStringLiteral("Version_Family"), 0);
        ini.setValue(QStringLiteral("Version_Version"), sibling.version);
    }
    // The temporary object writes the file at the end of the statement. The choice has to be there
    // before the window opens.
    QSettings(m_sUserFolder + QStringLiteral("selectedexternal.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Selected"), QStringLiteral("Beta"));
    OpenWithSeries();
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("Looking for other installed products\nAlpha\nBeta\n")));
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral(" ms - LoadAllProductSeriesIniInformation")));

    // The box sits in the tool bar once there is work, on its own before.
    const auto box = [this] {
        // Searched anew on each call, because the box can move between the tool bar and the top
        // level, and the window itself is replaced later in the test.
        if (auto *inWindow = m_Window->findChild<GUI::CComboBox *>(QStringLiteral("sorvaneComboBox")))
            return inWindow;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("sorvaneComboBox"))
                return qobject_cast<GUI::CComboBox *>(widget);
        // The cast gives all returns of the lambda the same type, which its deduced return type
        // requires.
        return static_cast<GUI::CComboBox *>(nullptr);
    };
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->count(), 2);
    EXPECT_EQ(box()->currentIndex(), 1) << "the remembered choice";
    QAction *send =
        Command(T("Überträgt das aktuelle Bild an die ausgewählte Anwendung der 'Sorvane'-Produktfamilie."));
    ASSERT_NE(send, nullptr);
    EXPECT_TRUE(send->isEnabled());
    const QString sent = ExportFolder() + QStringLiteral("IMG_0101.tiff");
    Run([&] { send->trigger(); });
    EXPECT_EQ(programs[0]->Arguments(), sent.toStdString());

    // Changing the selection alone stores the choice; nothing has to be sent for it.
    box()->setCurrentIndex(0);
    const QString rememberedPath = m_sUserFolder + QStringLiteral("selectedexternal.ini");
    const QSettings remembered(rememberedPath, QSettings::IniFormat);
    EXPECT_EQ(remembered.value(QStringLiteral("Selected")).toString(), QStringLiteral("Alpha"));
    Run([&] { send->trigger(); });
    EXPECT_EQ(programs[1]->Arguments(), sent.toStdString());

    // A file the user made read-only keeps the earlier choice, and the user is told.
    ASSERT_TRUE(QFile::setPermissions(rememberedPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    box()->setCurrentIndex(1);
    // Gives the notice the chance to appear. It does not block, so it is searched for among the
    // top-level widgets and not answered as a modal box.
    QCoreApplication::processEvents();
    QStringList notices;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("writeFailureNotice") && widget->isVisible()) {
            notices << static_cast<QMessageBox *>(widget)->text();
            // The loop runs over a copy of the list, so a notice can be deleted on the way.
            delete widget;
        }
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QDir::toNativeSeparators(rememberedPath)) &&
                notices[0].contains(QString::fromLocal8Bit(std::strerror(EACCES))))
        << notices[0].toStdString();
    EXPECT_EQ(QSettings(rememberedPath, QSettings::IniFormat).value(QStringLiteral("Selected")).toString(),
              QStringLiteral("Alpha"));
    // Made writable again, because the next step stores another choice in the same file.
    ASSERT_TRUE(QFile::setPermissions(rememberedPath, QFile::ReadOwner | QFile::WriteOwner));

    // A remembered program that is no longer installed leaves the first one chosen.
    m_Window.reset();
    QSettings(m_sUserFolder + QStringLiteral("selectedexternal.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Selected"), QStringLiteral("Gone"));
    OpenWithSeries();
    EXPECT_EQ(box()->currentIndex(), 0);
}

TEST_F(MainWindowSendTo, ExampleProjectsAreNotExportedAndAFailedStartIsReported)
{
    const QString broken = QDir::current().absoluteFilePath(QStringLiteral("broken"));
    {
        // The file is executable, but its interpreter does not exist: it can pass as a program and
        // fails only when started.
        QFile script(broken);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/no/such/interpreter\n");
        script.close();
        // Adds the execute bit to the permissions the file already has.
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }
    SetOptions({{QStringLiteral("external/editor"), broken}});
    OpenWithSeries();
    m_Window->SetExampleProjectOpen(true);
    EXPECT_EQ(BoxTextOf([&] { m_Window->sendResultImageTo(); }), T("Beispielprojekte können nicht exportiert werden."));
    // The refusal comes before any saving, so not even the folder is made.
    EXPECT_FALSE(QFile::exists(ExportFolder()));

    m_Window->SetExampleProjectOpen(false);
    // Saving comes before starting, so the failed start is reported when the file already exists.
    EXPECT_EQ(BoxTextOf([&] { m_Window->sendResultImageTo(); }),
              T("Das Programm konnte nicht gestartet werden:") + QLatin1Char(' ') + broken);
    EXPECT_TRUE(QFile::exists(ExportFolder() + QStringLiteral("IMG_0101.tiff"))) << "the saved file stays";
}

// The post-processing dock's export buttons of a host plug-in: only the host's own button
// shows, and whichever is clicked, the stored host decides where the result goes.
TEST_F(MainWindowSendTo, TheDocksExportButtonsFollowTheHostAndWriteTheHostsFile)
{
    OpenWithSeries();
    auto *dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    ASSERT_NE(dock, nullptr);
    // Asks isHidden() and not isVisible(), because the window is not on show yet and every button
    // in it would count as not visible. The names come in a fixed order, which the expected lists
    // follow.
    const auto shown = [&] {
        QStringList names;
        for (const char *name :
             {"m_pExportLRButton", "m_pExportPSButton", "m_pExportPSEButton", "m_pExportCancelButton"})
            if (!dock->findChild<QPushButton *>(QLatin1String(name))->isHidden())
                names << QLatin1String(name);
        return names;
    };
    EXPECT_TRUE(shown().isEmpty()) << "hidden until a host hands over";
    // The host's name is compared with its exact case, so "lightroom" shows nothing. Each row also
    // checks that the buttons of the row before are gone. "none" has to stay last, because the
    // step after the loop needs a window without a host.
    const struct {
        const char *host;
        const char *type;
        QStringList buttons;
    } cases[] = {
        {"Photoshop", "FILTER", {"m_pExportPSButton", "m_pExportCancelButton"}},
        {"Photoshop Elements", "", {"m_pExportPSEButton"}},
        {"Lightroom", "", {"m_pExportLRButton"}},
        {"lightroom", "", {}},
        {"none", "", {}},
    };
    for (const auto &c : cases) {
        Run([&] { m_Window->SetImportApplication(QLatin1String(c.host), QLatin1String(c.type)); });
        EXPECT_EQ(shown(), c.buttons) << c.host;
    }

    // Without a host the button sends nothing.
    const QString host = QDir::current().absoluteFilePath(QStringLiteral("host"));
    QDir().mkpath(host);
    m_Window->SetPluginHandOver(m_sMaster, QStringLiteral("FILTER"), QStringLiteral("result.jpg"), host);
    // The button is hidden at this point, so its slot is called by name. Folder and file name are
    // already handed over, yet without a host nothing may be written.
    Run([&] { QMetaObject::invokeMethod(dock, "exportLRButtonClicked"); });
    EXPECT_TRUE(qm_test::folderEntries(host).isEmpty());

    // Photoshop as the host of a filter plug-in: its file, at full size, and the window
    // closes without asking. The preview mode is back on afterwards.
    m_Window->show();
    Run([&] { m_Window->SetImportApplication(QStringLiteral("Photoshop"), QStringLiteral("FILTER")); });
    Run([&] {
        QTest::mouseClick(dock->findChild<QPushButton *>(QStringLiteral("m_pExportPSButton")), Qt::LeftButton);
    });
    EXPECT_EQ(qm_test::folderEntries(host), QStringList{"result.jpg"});
    QSize size;
    // JPEG loses detail, so only the size and readability are checked, not the pixels.
    const std::vector<uint16_t> written = Pixels8(host + QStringLiteral("/result.jpg"), &size);
    EXPECT_EQ(size, QSize(96, 64));
    EXPECT_FALSE(written.empty());
    EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode);
    EXPECT_FALSE(m_Window->isVisible());
    EXPECT_EQ(MP_UI_GetAskSaveProject(), 1);
}

// The cancel closes the window without the save question, for that close only: pressed
// while work is under way, the close waits for the work and comes then; either way the
// question is on again afterwards, for whatever the process does next.
TEST_F(MainWindowSendTo, TheDocksCancelButtonClosesWithoutAskingOrSending)
{
    OpenWithSeries();
    m_Window->show();
    auto *dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    const QString host = QDir::current().absoluteFilePath(QStringLiteral("host"));
    QDir().mkpath(host);
    m_Window->SetPluginHandOver(m_sMaster, QStringLiteral("FILTER"), QStringLiteral("result.tif"), host);
    Run([&] { m_Window->SetImportApplication(QStringLiteral("Photoshop"), QStringLiteral("FILTER")); });
    auto *cancel = dock->findChild<QPushButton *>(QStringLiteral("m_pExportCancelButton"));
    // With no work under way the window closes during the click itself.
    Run([&] { QTest::mouseClick(cancel, Qt::LeftButton); });
    EXPECT_FALSE(m_Window->isVisible());
    EXPECT_EQ(MP_UI_GetAskSaveProject(), 1);
    EXPECT_TRUE(m_sRunOutput.contains(QStringLiteral("HDRMainWindow::exit()")));
    EXPECT_TRUE(qm_test::folderEntries(host).isEmpty());

    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    // The button of the dock on show, pressed as the user presses it.
    QPushButton *shownCancel = nullptr;
    // Only a visible button can take a real click, so the one in the dock on show is picked by its
    // visibility.
    for (QPushButton *button : m_Window->findChildren<QPushButton *>(QStringLiteral("m_pExportCancelButton")))
        if (button->isVisible())
            shownCancel = button;
    ASSERT_NE(shownCancel, nullptr);
    // No answers are given, because no box is expected; one that showed would be listed in m_Seen.
    qm_test::ModalScript nothingAsked({});
    Run([&] {
        // The work under way, held as a calculation holds it while it runs the event loop.
        const CDocumentWorkScope working;
        qm_test::ClickInWindow(shownCancel);
        // Lets the event loop run for 200 ms, time enough for a close that wrongly did not wait to
        // show itself. The work ends only when the lambda returns.
        QTest::qWait(200);
        EXPECT_TRUE(m_Window->isVisible()) << "the close waits for the work";
        EXPECT_EQ(MP_UI_GetAskSaveProject(), 0) << "and is still to come without the question";
    });
    // The postponed close comes through the event loop, so it is waited for, up to 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_Window->isVisible(); }, 10000));
    EXPECT_TRUE(nothingAsked.m_Seen.isEmpty()) << nothingAsked.m_Seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(MP_UI_GetAskSaveProject(), 1);
    EXPECT_TRUE(qm_test::folderEntries(host).isEmpty());
}

} // namespace main_window_send_to_test
