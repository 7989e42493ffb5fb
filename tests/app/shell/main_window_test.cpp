#include "window_fixture.h"

#include "app/foundation/modal_helpers.h"

#include "core/engine_state.h"
#include "files/web_animation.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/desktop_queries.h"
#include "foundation/dock_widgets.h"
#include "platform/own_temporaries.h"
#include "projects/project_save_names.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QSysInfo>

#include <ctime>
#include <utime.h>

#include <memory>

namespace main_window_test {

// Product and version, in whatever language the process runs.
QString BaseTitle()
{
    return QCoreApplication::translate("Program", "VERSION_NAME_NEUTRAL VELQUIN") + QStringLiteral(" (") +
           HDRMainWindow::tr("64-Bit") + QStringLiteral(") - V7.23.03822");
}

class MainWindowTest : public qm_test::MainWindowFixture
{
protected:
    static HDRInfoDockWidget *Dock(HDRMainWindow &window, const char *name)
    {
        return window.findChild<HDRInfoDockWidget *>(QLatin1String(name));
    }
};

TEST_F(MainWindowTest, StartStateCountersAndLog)
{
    const double openedFrom = Helper::GetUtcTimeStamp();
    auto window = Open();
    const double openedUntil = Helper::GetUtcTimeStamp();
    EXPECT_EQ(g_pMainWindow, window.get());
    EXPECT_EQ(g_MainWindowHooks, window.get());
    EXPECT_TRUE(window->isHidden()) << "start-up shows it";
    EXPECT_EQ(window->minimumSize(), QSize(1360, 750));
    EXPECT_EQ(window->windowTitle(), BaseTitle());

    // The start screen shows; the information dock waits for work.
    HDRInfoDockWidget *info = Dock(*window, "m_pInfoDockWidget");
    HDRInfoDockWidget *start = Dock(*window, "m_pInfoDockWidgetStart");
    ASSERT_TRUE(info && start);
    EXPECT_EQ(g_InfoDock, info);
    EXPECT_TRUE(info->isHidden());
    EXPECT_FALSE(start->isHidden());
    EXPECT_EQ(window->dockWidgetArea(info), Qt::BottomDockWidgetArea);
    EXPECT_EQ(window->dockWidgetArea(start), Qt::TopDockWidgetArea);
    EXPECT_NE(window->findChild<QDialog *>(QStringLiteral("statistic_window")), nullptr);

    // The start counts as a start, not as a reset of the layout.
    EXPECT_EQ(window->Statistic()->Value(QStringLiteral("m_iProgramStarted")), 1);
    EXPECT_EQ(window->Statistic()->Value(QStringLiteral("m_iWindowsResetted")), 0);
    EXPECT_EQ(MP_UI_GetPickerRadius(), 5);
    for (const char *step : {" ms - Create m_pHDRStatistic", " ms - createOptionsWindow", " ms - createInfoDock",
                             " ms - MainWindow Init", "Start at Difference  : 0"})
        EXPECT_TRUE(m_sOutput.contains(QLatin1String(step))) << step;
    const QSettings startTime(m_sUserFolder + QStringLiteral("starttime.ini"), QSettings::IniFormat);
    // Written while the window was built (a slow machine may take seconds for that).
    const double written = startTime.value(QStringLiteral("StartTime")).toDouble();
    EXPECT_GE(written, openedFrom - 1.0);
    EXPECT_LE(written, openedUntil + 1.0);
    EXPECT_TRUE(QFile::exists(m_sUserFolder + QStringLiteral("options.ini")));

    window.reset();
    EXPECT_EQ(g_pMainWindow, nullptr);
    EXPECT_EQ(g_InfoDock, nullptr);
    window = Open();
    EXPECT_EQ(window->Statistic()->Value(QStringLiteral("m_iProgramStarted")), 2);
    EXPECT_EQ(window->Statistic()->Value(QStringLiteral("m_iWindowsResetted")), 0);

    const struct {
        int width;
        int radius;
    } radii[] = {{1920, 5}, {2559, 5}, {2560, 6}, {3839, 6}, {3840, 9}};
    for (const auto &r : radii)
        EXPECT_EQ(HDRMainWindow::PickerRadiusForScreenWidth(r.width), r.radius) << r.width;
}

TEST_F(MainWindowTest, LayoutIsSavedOnCloseAndRestoredAtTheNextStart)
{
    // First start: the default layout, 80 percent of the screen at the least size.
    auto window = Open();
    const QRect screen = Helper::GetScreenGeometry();
    EXPECT_EQ(window->size(), QSize(std::max(1360, screen.width() * 8 / 10), std::max(750, screen.height() * 8 / 10)));

    window->setGeometry(40, 50, 1500, 820);
    HDRInfoDockWidget *start = Dock(*window, "m_pInfoDockWidgetStart");
    window->addDockWidget(Qt::LeftDockWidgetArea, start);
    window->close();
    window.reset();
    const QSettings saved(m_sUserFolder + QStringLiteral("window.ini"), QSettings::IniFormat);
    for (const char *key : {"window/geometry", "window/state", "infodock/width", "infodock/height"})
        EXPECT_TRUE(saved.contains(QLatin1String(key))) << key;

    window = Open();
    EXPECT_EQ(window->geometry().size(), QSize(1500, 820));
    EXPECT_EQ(window->dockWidgetArea(Dock(*window, "m_pInfoDockWidgetStart")), Qt::LeftDockWidgetArea);
    window.reset();

    // A state Qt cannot read leaves the default layout in place.
    QSettings(m_sUserFolder + QStringLiteral("window.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("window/state"), QByteArray("not a state"));
    window = Open();
    EXPECT_EQ(window->dockWidgetArea(Dock(*window, "m_pInfoDockWidgetStart")), Qt::TopDockWidgetArea);
}

TEST_F(MainWindowTest, RecoveryProjectIsOfferedOnlyWithoutArguments)
{
    const QString project = m_sUserFolder + QStringLiteral("Recover.quillmereProject");
    const QString data = m_sUserFolder + QStringLiteral("Recover.quillmeredata");
    const struct {
        QString arguments;
        QString answer; // empty: no question expected
        bool kept;
    } cases[] = {
        {QString(), HDRMainWindow::tr("Nein"), false},
        // Accepted, but it holds no image and cannot be loaded (which is said): it stays
        // for the next start.
        {QString(), HDRMainWindow::tr("Ja"), true},
        {QStringLiteral("x.unknown"), QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        QSettings(project, QSettings::IniFormat).setValue(QStringLiteral("Version"), 200);
        QDir().mkpath(data + QStringLiteral("/temp0"));
        QStringList shown;
        auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            // The loading's progress window comes and goes by itself.
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            shown << box->text();
            for (QAbstractButton *button : box->buttons())
                if (button->text() == c.answer || button->text() == HDRMainWindow::tr("Ok"))
                    button->click();
        });
        auto window = Open(c.arguments);
        answer.reset();
        const QString question = shown.value(0);
        EXPECT_EQ(question.isEmpty(), c.answer.isEmpty()) << question.toStdString();
        if (c.kept && !c.answer.isEmpty()) {
            ASSERT_EQ(shown.size(), 2);
            EXPECT_TRUE(shown[1].startsWith(HDRMainWindow::tr("Das Projekt konnte nicht geladen werden.")));
        }
        EXPECT_EQ(QFile::exists(project), c.kept);
        EXPECT_EQ(QFile::exists(data), c.kept);
        EXPECT_EQ(window->windowTitle(), BaseTitle());
        // Without work there is nothing to save on an error.
        EXPECT_FALSE(window->SaveRecoveryProject(m_sUserFolder + QStringLiteral("Other.quillmereProject")));
        EXPECT_FALSE(QFile::exists(m_sUserFolder + QStringLiteral("Other.quillmereProject")));
    }
}

// At the start, what writes of an earlier run that never ended left in the program's folders
// goes, once the recovery project has been offered as the crash left it; what this run wrote,
// the user's own files of the shapes earlier writers gave theirs, and anything in folders that
// are not the program's, stays.
TEST_F(MainWindowTest, TheStartRemovesWhatCrashedWritesLeftAfterOfferingTheRecoveryProject)
{
    const QString recovery = m_sUserFolder + QStringLiteral("Recover.quillmereProject");
    QSettings(recovery, QSettings::IniFormat).setValue(QStringLiteral("Version"), 200);
    QDir().mkpath(m_sUserFolder + QStringLiteral("Recover.quillmeredata/temp0"));
    // The writers' names, as they give them.
    const auto temporary = [&](const QString &folder, const char *target, const char *tag) {
        const QString in = m_sUserFolder + folder;
        QDir().mkpath(in);
        return folder +
               qm::platform::markedName(qm::platform::markedNameStem(in, QLatin1String(target)), QLatin1String(tag));
    };
    const SProjectSavePlaces recoveryPlaces = ProjectSavePlacesFor(recovery);
    const auto piece = [&](EProjectSaveRole role, const char *stamp, const char *inside = "") {
        return QDir(m_sUserFolder).relativeFilePath(ProjectSavePiecePath(recoveryPlaces, role, QLatin1String(stamp))) +
               QLatin1String(inside);
    };
    const QString options = temporary(QString(), "options.ini", "qmf-0000abcd");
    const QStringList leftovers = {
        options, temporary(QStringLiteral("History/"), "index.ini", "qmd-0000abce") + QStringLiteral("/settings.ini"),
        temporary(QStringLiteral("temp0/"), "datetime.ini", "qmf-0000abcf"),
        temporary(QString(), kAnimationFramesName, "qmd-0000abd0") + QStringLiteral("/0000.jpg"),
        // An earlier version's settings write, which its lock file proves.
        QStringLiteral(".window.ini.Ab12Cd"), QStringLiteral(".window.ini.Ab12Cd.lock"),
        piece(EProjectSaveRole::Writing, "1a"), piece(EProjectSaveRole::Lock, "1a"),
        piece(EProjectSaveRole::Saving, "1a", "/x.dat"),
        // A recovery save cut short after its data folder was staged or the earlier one set
        // aside: with the declined project they are no copy of anything.
        piece(EProjectSaveRole::Staged, "2b", "/x.dat"), piece(EProjectSaveRole::Replaced, "3c", "/x.dat")};
    const QStringList usersOwn = {QStringLiteral("Mine/.photo.jpg.Ab12Cd"), QStringLiteral(".todo.backup"),
                                  QStringLiteral("History/.2026.review"),
                                  QStringLiteral("movieframes-Summer/beach.jpg"), QStringLiteral(".notes.ini.Ab12Cd")};
    const time_t hourAgo = time(nullptr) - 3600;
    const utimbuf aged = {hourAgo, hourAgo};
    for (const QString &name : leftovers + usersOwn) {
        const QString path = m_sUserFolder + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (name.endsWith(QLatin1String(".window.ini.Ab12Cd.lock")))
            file.write("999999999\n" + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                       QSysInfo::machineHostName().toUtf8() + "\nmachine\nan earlier boot\n");
        file.close();
        // Written by an earlier run, all but the last, which this run wrote.
        if (name != usersOwn.last()) {
            ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &aged), 0);
            ASSERT_EQ(::utime(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &aged), 0);
        }
    }
    const auto present = [&](const QStringList &names) {
        QStringList found;
        for (const QString &name : names)
            if (QFileInfo::exists(m_sUserFolder + name))
                found << name;
        return found;
    };

    QStringList atTheQuestion;
    auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        atTheQuestion = present(leftovers);
        for (QAbstractButton *button : box->buttons())
            if (button->text() == HDRMainWindow::tr("Nein"))
                button->click();
    });
    auto window = Open();
    answer.reset();
    EXPECT_EQ(atTheQuestion, leftovers) << "the recovery project is offered as the crash left it";
    EXPECT_FALSE(QFile::exists(recovery));
    EXPECT_EQ(present(leftovers), QStringList());
    for (const QString &leftover : leftovers) {
        const QString top = leftover.section(QLatin1Char('/'), 0, leftover.startsWith(QLatin1Char('.')) ? 0 : 1);
        EXPECT_FALSE(QFileInfo::exists(m_sUserFolder + top)) << top.toStdString();
    }
    EXPECT_EQ(present(usersOwn), usersOwn);
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("Removed what a write of an earlier run left: ") + m_sUserFolder +
                                   options + QLatin1Char('\n')))
        << m_sOutput.toStdString();
}

TEST(MainWindowTitle, FollowsTheDocument)
{
    const auto title = [](auto change) {
        SWindowTitleInputs inputs;
        change(inputs);
        return HDRMainWindow::ComposeWindowTitle(inputs);
    };
    const QString base = BaseTitle();
    EXPECT_EQ(title([](auto &) {}), base);
    EXPECT_EQ(title([](auto &i) {
                  i.hasSeries = true;
                  i.masterFilePath = QStringLiteral("/p/a.tif");
                  i.exposureCount = 3;
              }),
              base + QStringLiteral(" - /p/a.tif (+2)"));
    EXPECT_EQ(title([](auto &i) {
                  i.hasSeries = true;
                  i.masterFilePath = QStringLiteral("/p/a.tif");
                  i.exposureCount = 1;
              }),
              base + QStringLiteral(" - /p/a.tif"));
    // Work not yet saved as a project carries the same mark of unsaved changes.
    EXPECT_EQ(title([](auto &i) {
                  i.hasSeries = true;
                  i.masterFilePath = QStringLiteral("/p/a.tif");
                  i.exposureCount = 3;
                  i.unsavedChanges = true;
              }),
              base + QStringLiteral(" - */p/a.tif (+2)"));
    // The project wins over the series and is marked while it has unsaved changes.
    const auto project = [](SWindowTitleInputs &i) {
        i.hasSeries = true;
        i.masterFilePath = QStringLiteral("/p/a.tif");
        i.exposureCount = 2;
        i.projectPath = QStringLiteral("/p/work.quillmereProject");
    };
    EXPECT_EQ(title(project), base + QStringLiteral(" - /p/work.quillmereProject"));
    EXPECT_EQ(title([&](auto &i) {
                  project(i);
                  i.unsavedChanges = true;
              }),
              base + QStringLiteral(" - */p/work.quillmereProject"));
    // A video wins over the project; filter plug-in mode shows no document at all.
    EXPECT_EQ(title([&](auto &i) {
                  project(i);
                  i.videoLoaded = true;
                  i.videoFilePath = QStringLiteral("/v/clip.mp4");
              }),
              base + QStringLiteral(" - /v/clip.mp4"));
    EXPECT_EQ(title([&](auto &i) {
                  project(i);
                  i.videoLoaded = true;
                  i.videoFilePath = QStringLiteral("/v/clip.mp4");
                  i.unsavedChanges = true;
              }),
              base + QStringLiteral(" - */v/clip.mp4"));
    EXPECT_EQ(title([&](auto &i) {
                  project(i);
                  i.videoLoaded = true;
                  i.videoFilePath = QStringLiteral("/v/clip.mp4");
                  i.pluginType = QStringLiteral("FILTER");
              }),
              base);
    // Runs of blanks in a path shrink to one.
    EXPECT_EQ(title([](auto &i) { i.projectPath = QStringLiteral("/p/a  b    c.quillmereProject"); }),
              base + QStringLiteral(" - /p/a b c.quillmereProject"));
    // During batch processing the title is left alone.
    EXPECT_FALSE(title([](auto &i) { i.batchMode = true; }).has_value());
}

TEST_F(MainWindowTest, TitleStaysDuringBatchProcessing)
{
    auto window = Open();
    window->setWindowTitle(QStringLiteral("batch"));
    MP_UI_SetBatchMode(1);
    window->UpdateWindowTitle();
    MP_UI_SetBatchMode(0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("batch"));
    window->UpdateWindowTitle();
    EXPECT_EQ(window->windowTitle(), BaseTitle());
}

} // namespace main_window_test
