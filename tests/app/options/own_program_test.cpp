// No external program slot ever names this program itself, whatever route sets it: the
// options window's chooser (a program file or an application entry that starts it), a
// path typed into the window, the main window's chooser when "send to" has no program
// yet, and a path read from "options.ini" at start. Each attempt warns once (the file
// only leaves a log line), and neither the options nor their file keep such a path, also
// after a restart. Driven over the real main window, with input sent to its windows.

#include "app/files/file_test_support.h"
#include "app/shell/modal_script.h"
#include "app/shell/send_to_support.h"
#include "app/shell/window_fixture.h"
#include "support/window_input.h"

#include "options/options_model.h"
#include "options/options_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace own_program_test
{

QString OwnWarning()
{
    return HDROptionsWindow::tr("Unzulässiger Export exe Pfad gefunden");
}

template <typename Widget> Widget *Named(QWidget *window, const QString &name)
{
    auto *child = window->findChild<Widget *>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
}

// Runs the user's step once the modal window's own event loop runs, so that the windows
// the step opens find the script free to answer them.
qm_test::ModalScript::Step Later(std::function<void(QWidget *)> step)
{
    return [step](QWidget *modal) { QTimer::singleShot(0, modal, [step, modal] { step(modal); }); };
}

// The chooser's "choose a program file" and, in its file dialog, the file typed in.
std::vector<qm_test::ModalScript::Step> ChooseProgramFile(const QString &file)
{
    return {Later([](QWidget *chooser) {
                qm_test::ClickInWindow(Named<QPushButton>(chooser, QStringLiteral("browse_button")));
            }),
            Later([file](QWidget *files) {
                qm_test::TypeInWindow(files, file);
                qm_test::KeyInWindow(files, Qt::Key_Return);
            })};
}

void AnswerOk(QWidget *box)
{
    qm_test::ClickInWindow(static_cast<QMessageBox *>(box)->buttons().constFirst());
}

class OwnProgram : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_sOwn = QCoreApplication::applicationFilePath();
        m_sLink = QDir::current().absoluteFilePath(QStringLiteral("me"));
        ASSERT_TRUE(QFile::link(m_sOwn, m_sLink));
        // The desktop's applications are the test's only.
        m_OldDataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_NoSystemApplications.path()));
    }
    void TearDown() override
    {
        m_Window.reset();
        qputenv("XDG_DATA_DIRS", m_OldDataDirs);
    }

    // An application entry for images that starts program.
    static QString ApplicationEntry(const QString &id, const QString &program)
    {
        return ApplicationEntryWithCommand(id, QStringLiteral("\"%1\" %f").arg(program));
    }
    // An application entry for images with the command line as the entry's file holds it.
    static QString ApplicationEntryWithCommand(const QString &id, const QString &exec)
    {
        const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/") + id;
        QDir().mkpath(QFileInfo(entry).absolutePath());
        QFile file(entry);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Quillmere Again\nExec=%1\n"
                                  "MimeType=image/tiff;image/jpeg;\n")
                       .arg(exec)
                       .toUtf8());
        return entry;
    }

    const OptionValues &Values() const { return m_Window->OptionsWindow()->Options()->Values(); }
    QByteArray FileBytes() const { return qm_test::FileBytes(m_sUserFolder + QStringLiteral("options.ini")); }

    // Neither the options nor their file name this program in any way.
    void ExpectNoSlotNamesThisProgram(const QStringList &ways) const
    {
        for (int slot = 0; slot < OptionValues::kSlotCount; ++slot)
            EXPECT_FALSE(ways.contains(Values().editorPaths[slot])) << "slot " << slot;
        const QByteArray file = FileBytes();
        ASSERT_FALSE(file.isEmpty());
        for (const QString &way : ways)
            EXPECT_FALSE(file.contains(way.toUtf8())) << way.toStdString();
    }

    QAction *Command(const QString &text) const
    {
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text().contains(text))
                return action;
        ADD_FAILURE() << "no command " << text.toStdString();
        return nullptr;
    }

    QString m_sOwn;
    QString m_sLink;
    std::unique_ptr<HDRMainWindow> m_Window;

private:
    QTemporaryDir m_NoSystemApplications;
    QByteArray m_OldDataDirs;
};

TEST_F(OwnProgram, TheOptionsWindowKeepsItInNoSlotOnAnyOfItsRoutes)
{
    const QString entry = ApplicationEntry(QStringLiteral("quillmere-again.desktop"), m_sOwn);
    qm_test::RecordingEditor editor(QDir::currentPath(), QStringLiteral("editor"));
    m_Window = Open();

    bool stayedOpen = false;
    std::vector<qm_test::ModalScript::Step> steps{Later([&](QWidget *options) {
        auto *tabs = Named<QTabWidget>(options, QStringLiteral("options_programm_tab"));
        qm_test::ClickInWindow(tabs->tabBar(), tabs->tabBar()->tabRect(1).center());
        const auto slotWidget = [options](const char *kind, int slot) {
            return Named<QWidget>(options, QStringLiteral("options_slot_%1_%2").arg(QLatin1String(kind)).arg(slot));
        };
        // Slot 5: the program file itself, through the chooser's file dialog.
        qm_test::ClickInWindow(slotWidget("button", 5));
        // Slot 6: an application entry that starts it.
        qm_test::ClickInWindow(slotWidget("button", 6));
        // Slot 7: a link to it, typed in.
        qm_test::ClickInWindow(slotWidget("path", 7));
        qm_test::TypeInWindow(options, m_sLink);
        // Slot 4: another program, typed in, stays.
        qm_test::ClickInWindow(slotWidget("path", 4));
        qm_test::TypeInWindow(options, editor.Program());
        stayedOpen = options->isVisible();
        qm_test::ClickInWindow(Named<QPushButton>(options, QStringLiteral("options_ok")));
    })};
    for (qm_test::ModalScript::Step &step : ChooseProgramFile(m_sOwn))
        steps.push_back(step);
    steps.push_back(AnswerOk);
    steps.push_back(Later([](QWidget *chooser) {
        auto *list = Named<QListWidget>(chooser, QStringLiteral("image_applications"));
        ASSERT_EQ(list->count(), 1);
        qm_test::ClickInWindow(list->viewport(), list->visualItemRect(list->item(0)).center());
        qm_test::ClickInWindow(Named<QPushButton>(chooser, QStringLiteral("ok_button")));
    }));
    steps.push_back(AnswerOk);
    steps.push_back(AnswerOk);
    {
        qm_test::ModalScript script(steps);
        Command(HDRMainWindow::tr("Einstellungen..."))->trigger();
        EXPECT_EQ(script.Answered(), steps.size());
        // One warning for each attempt.
        EXPECT_EQ(script.m_Seen, (QStringList{"HDROptionsWindow", "CExternalProgramChooser", "QFileDialog",
                                              OwnWarning(), "CExternalProgramChooser", OwnWarning(), OwnWarning()}));
    }
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_Window->OptionsWindow()->Options()->GetEditorPath(4), editor.Program());
    for (int slot : {5, 6, 7})
        EXPECT_TRUE(Values().editorPaths[slot].isEmpty()) << slot;
    ExpectNoSlotNamesThisProgram({m_sOwn, m_sLink, entry});

    // The next start finds nothing to drop and keeps the other program.
    m_Window.reset();
    m_Window = Open();
    EXPECT_FALSE(m_sOutput.contains(QStringLiteral("names this program itself")));
    EXPECT_EQ(Values().editorPaths[4], editor.Program());
    ExpectNoSlotNamesThisProgram({m_sOwn, m_sLink, entry});
}

// "send to" without a program opens the main window's chooser: choosing this program
// sends nothing, starts nothing and stores nothing.
TEST_F(OwnProgram, TheSendToChooserRefusesIt)
{
    qm_test::TemporaryFolderOfTheTest temporary;
    SetOptions({{QStringLiteral("external/useoriginalpath"), false}});
    m_Window = Open();
    testing::internal::CaptureStdout();
    m_Window->SetExposureSeries(qm_test::MakeSeries(1, 96, 64, 1, QDir::current().absoluteFilePath("IMG_1.tif")));
    testing::internal::GetCapturedStdout();

    std::vector<qm_test::ModalScript::Step> steps = ChooseProgramFile(m_sLink);
    steps.push_back(AnswerOk);
    {
        qm_test::ModalScript script(steps);
        testing::internal::CaptureStdout();
        Command(HDRMainWindow::tr("Ergebnisbild extern öffnen"))->trigger();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(script.m_Seen, (QStringList{"CExternalProgramChooser", "QFileDialog", OwnWarning()}));
    }
    EXPECT_FALSE(QFile::exists(temporary.Path(QStringLiteral("VELQUINSorvaneExport")))) << "nothing was sent";
    EXPECT_TRUE(Values().editorPaths[0].isEmpty());
    ExpectNoSlotNamesThisProgram({m_sOwn, m_sLink});
    m_Window.reset();
    m_Window = Open();
    ExpectNoSlotNamesThisProgram({m_sOwn, m_sLink});
}

// A file edited by hand (or written by an older version) that names the program: the
// path is dropped at start with a log line, and "send to" asks for a program instead.
TEST_F(OwnProgram, AStoredPathIsDroppedAtStart)
{
    SetOptions({{QStringLiteral("external/editor8"), m_sLink}, {QStringLiteral("external/index"), 7}});
    m_Window = Open();
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("external/editor8 names this program itself: dropped")))
        << m_sOutput.toStdString();
    EXPECT_EQ(Values().selectedSlot, 7);
    EXPECT_TRUE(Values().editorPaths[7].isEmpty());
    ExpectNoSlotNamesThisProgram({m_sOwn, m_sLink});

    testing::internal::CaptureStdout();
    m_Window->SetExposureSeries(qm_test::MakeSeries(1, 96, 64, 1, QDir::current().absoluteFilePath("IMG_1.tif")));
    testing::internal::GetCapturedStdout();
    qm_test::ModalScript script({}); // the chooser is cancelled
    Command(HDRMainWindow::tr("Ergebnisbild extern öffnen"))->trigger();
    EXPECT_EQ(script.m_Seen, QStringList{"CExternalProgramChooser"});
}

// An entry that starts the program through a wrapper is the program too: env with its
// options and assignments, sh or bash with a command line (in the entry's double quotes,
// or in the single quotes of a shell, which entries do not know). The same wrappers
// around another program keep their slot.
TEST_F(OwnProgram, AnEntryThatStartsItThroughAWrapperIsDroppedFromItsSlot)
{
    qm_test::RecordingEditor editor(QDir::currentPath(), QStringLiteral("editor"));
    const struct {
        const char *exec; // %1: the program through a link, %2: another program
        bool own;
    } cases[] = {
        {"env QM_TRACE=1 %1 %f", true},
        {"/usr/bin/env -i -u LANG --chdir /tmp PATH=/usr/bin -- \"%1\" %f", true},
        {"env -S \"LC_ALL=C %1\" %f", true},
        {"sh -c \"\\\\\"%1\\\\\" \\\\\"\\\\$1\\\\\"\" sh %f", true},
        {"bash -lc \"cd /tmp && exec env X=1 %1 \\\\\"\\\\$@\\\\\"\" bash %f", true},
        {"sh -c '%1 \"$1\"' sh %f", true},
        {"dash -e -c \"%2 first; %1\"", true},
        {"env QM_TRACE=1 %2 %f", false},
        {"sh -c \"exec \\\\\"%2\\\\\" \\\\\"\\\\$1\\\\\"\" sh %f", false},
        {"sh %1", false}, // a script file, not the program
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.exec);
        const QString entry = ApplicationEntryWithCommand(QStringLiteral("wrapped-%1.desktop").arg(i),
                                                          QString::fromUtf8(c.exec)
                                                              .replace(QStringLiteral("%1"), m_sLink)
                                                              .replace(QStringLiteral("%2"), editor.Program()));
        SetOptions({{QStringLiteral("external/editor5"), entry}, {QStringLiteral("external/index"), 4}});
        m_Window.reset();
        m_Window = Open();
        EXPECT_EQ(m_sOutput.contains(QStringLiteral("external/editor5 names this program itself: dropped")), c.own)
            << m_sOutput.toStdString();
        EXPECT_EQ(Values().editorPaths[4].isEmpty(), c.own);
        if (c.own)
            ExpectNoSlotNamesThisProgram({entry});
    }
}

} // namespace own_program_test
