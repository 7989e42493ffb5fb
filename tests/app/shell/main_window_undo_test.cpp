// Undo points in the real main window: a series of edits in the post-processing dock,
// each followed by "Undopunkt setzen"; every point loads back to exactly the result it
// recorded, a newer point can be loaded again after an older one, "Undopunkt holen"
// walks back to the first; a point that is not whole is neither offered nor taken; the
// options' level limit drops the oldest points first, passing over one it cannot remove;
// closing the window removes the points and nothing else of the user folder; the
// timeline loads a point only through its button and never over work it could not keep;
// and its hover preview shows whatever the home folder is called.

#include "box_script.h"
#include "modal_script.h"
#include "shipped_shortcuts.h"
#include "stack_editing.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"
#include "support/window_input.h"

#include "hdr/exposure_label.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"
#include "projects/recent_projects.h"
#include "projects/timeline_dock.h"

#include "core/engine_state.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace main_window_undo_test {

constexpr int W = 320, H = 240;

class MainWindowUndo : public qm_test::MainWindowFixture
{
protected:
    template <typename Call> auto Quietly(Call call) { return qm_test::Quietly(call); }
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        m_sImagePath = QDir::current().absoluteFilePath(QStringLiteral("pictures/IMG 0102.png"));
        QDir().mkpath(QStringLiteral("pictures"));
        qm_test::writePng16(m_sImagePath, qm_test::gradientImage(W, H), W, H);
        m_Window = Open();
        Options().Values().autoSafeBox = false;
        // The level limit alone decides, whatever the test machine's disk holds.
        Options().Values().undoSafetyMem.value = 0.0;
        ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    }
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
    }
    COptionsModel &Options() const { return *dynamic_cast<COptionsModel *>(g_OptionSwitches); }

    // The first call picks a preset and adds a "BasicTools" entry; each sets its brightness.
    void Edit(int brightness) { qm_test::EditBrightnessOfStack(m_Window.get(), m_bStackBuilt, brightness); }

    std::vector<uint16_t> Result() const
    {
        int width = 0, height = 0;
        const uint16_t *result = m_Window->GetPostProcessingResult(&width, &height);
        return result ? std::vector<uint16_t>(result, result + size_t(width) * height * 3) : std::vector<uint16_t>();
    }

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text); }
    void Trigger(const char *text) { Quietly([&] { Command(text)->trigger(); }); }
    QString Folder(int level) const { return m_sUserFolder + QStringLiteral("temp%1/").arg(level); }
    // What the user is told of a point whose folder the system would not move: its place
    // in the timeline from 1, its caption, the folder and the system's reason.
    QString NotDeleted(int level, const QString &caption) const
    {
        const QString point =
            caption.isEmpty() ? QString::number(level + 1) : QStringLiteral("%1 (\"%2\")").arg(level + 1).arg(caption);
        QString folder = Folder(level);
        folder.chop(1);
        return HDRMainWindow::tr("Der Undo-Punkt %1 konnte nicht gelöscht werden.").arg(point) + QLatin1Char('\n') +
               HDRMainWindow::tr("Ursache: %1")
                   .arg(folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EPERM)));
    }
    // The undo folders of the user folder, with any a removal left behind.
    QStringList UndoFolders() const
    {
        return QDir(m_sUserFolder).entryList({QStringLiteral("temp*")}, QDir::Dirs | QDir::Hidden, QDir::Name);
    }
    void ShowWindow()
    {
        m_Window->resize(1600, 1000);
        m_Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
        QCoreApplication::processEvents();
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    qm_test::NeutralRawSettings m_Settings;
    QString m_sImagePath;
    bool m_bStackBuilt = false;
};

TEST_F(MainWindowUndo, EveryPointLoadsBackTheResultItRecorded)
{
    QAction *getUndo = Command("Undopunkt holen");
    ASSERT_NE(getUndo, nullptr);
    EXPECT_FALSE(getUndo->isEnabled());

    std::vector<std::vector<uint16_t>> recorded;
    QString title;
    for (int brightness : {40, -60, 25}) {
        Edit(brightness);
        recorded.push_back(Result());
        ASSERT_FALSE(recorded.back().empty());
        title = m_Window->windowTitle();
        Trigger("Undopunkt setzen");
    }
    ASSERT_NE(recorded[0], recorded[1]);
    ASSERT_NE(recorded[1], recorded[2]);
    EXPECT_EQ(m_Window->GetUndoLevel(), 2);
    EXPECT_TRUE(getUndo->isEnabled());
    // Writing a point is no save: the caption, the project path and the modified mark stay.
    EXPECT_EQ(m_Window->windowTitle(), title);
    EXPECT_TRUE(m_Window->GetProjectPath().isEmpty());
    EXPECT_TRUE(m_Window->HasUnsavedChanges());
    EXPECT_TRUE(RecentProjects().isEmpty()) << "undo points are no recent projects";

    // The files of a point.
    EXPECT_TRUE(QFileInfo(Folder(0) + QStringLiteral("undo.quillmereProject")).isFile());
    EXPECT_TRUE(QFileInfo(Folder(0) + QStringLiteral("undo.quillmeredata")).isDir());
    EXPECT_FALSE(QFileInfo::exists(Folder(0) + QStringLiteral("undo.quillmeredata/timeline.ini")));
    EXPECT_TRUE(QSettings(Folder(0) + QStringLiteral("undo.quillmereProject"), QSettings::IniFormat)
                    .value(QStringLiteral("IsActualProjectUndo"))
                    .toBool());
    const QImage preview(Folder(0) + QStringLiteral("undo.png"));
    EXPECT_EQ(preview.size(), QSize(640, 480)) << "a third of the 1920 pixels wide screen, 4:3";
    EXPECT_EQ(QFileInfo(Folder(0) + QStringLiteral("undo.dat")).size(), 115200);
    EXPECT_FALSE(QSettings(Folder(0) + QStringLiteral("datetime.ini"), QSettings::IniFormat)
                     .value(QStringLiteral("datetime"))
                     .toString()
                     .isEmpty());

    // More work, then the oldest point and again the newer ones: each as recorded, all kept.
    Edit(-10);
    for (int level : {0, 2, 1}) {
        Quietly([&] { m_Window->LoadUndoPoint(level); });
        EXPECT_EQ(Result(), recorded[size_t(level)]) << "point " << level;
        EXPECT_EQ(m_Window->GetUndoLevel(), 2);
        EXPECT_TRUE(m_Window->GetProjectPath().isEmpty());
    }

    // "Undopunkt holen" takes the newest point back and removes it, down to none.
    for (int level = 2; level >= 0; --level) {
        Trigger("Undopunkt holen");
        EXPECT_EQ(Result(), recorded[size_t(level)]) << "point " << level;
        EXPECT_EQ(m_Window->GetUndoLevel(), level - 1);
        EXPECT_FALSE(QFileInfo::exists(Folder(level)));
    }
    EXPECT_FALSE(getUndo->isEnabled());
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iUndoSaved")), 3);
}

TEST_F(MainWindowUndo, TheOptionsAskForAPointBeforeATool)
{
    using Tool = IMainWindowHooks::EUndoBefore;
    const struct {
        Tool tool;
        bool OptionValues::*option;
    } tools[] = {
        {Tool::StencilPainter, &OptionValues::autoUndoStencil},
        {Tool::SelectivePainter, &OptionValues::autoUndoSelectivePaint},
        {Tool::RawDevelopment, &OptionValues::autoUndoRAW},
    };
    int brightness = 10;
    for (const auto &t : tools) {
        SCOPED_TRACE(int(t.tool));
        Edit(brightness += 15);
        const std::vector<uint16_t> before = Result();
        ASSERT_FALSE(before.empty());
        const int level = m_Window->GetUndoLevel();

        // Off: the tool opens without a point.
        Options().Values().*t.option = false;
        Quietly([&] { g_MainWindowHooks->SetUndoPointBefore(t.tool); });
        EXPECT_EQ(m_Window->GetUndoLevel(), level);

        Options().Values().*t.option = true;
        Quietly([&] { g_MainWindowHooks->SetUndoPointBefore(t.tool); });
        Options().Values().*t.option = false;
        ASSERT_EQ(m_Window->GetUndoLevel(), level + 1);

        // The work done in the tool, then taken back: exactly the recorded document.
        Edit(-50);
        ASSERT_NE(Result(), before);
        Trigger("Undopunkt holen");
        EXPECT_EQ(Result(), before);
        EXPECT_EQ(m_Window->GetUndoLevel(), level);
    }
}

TEST_F(MainWindowUndo, ThePaintersOpenedFromTheDockWriteTheirPointFirst)
{
    const struct {
        const char *button;
        bool OptionValues::*option;
    } painters[] = {
        {"m_pStencilOpenButton", &OptionValues::autoUndoStencil},
        {"m_pSelectivePainterOpenButton", &OptionValues::autoUndoSelectivePaint},
    };
    int brightness = 20;
    for (const auto &p : painters) {
        SCOPED_TRACE(p.button);
        Edit(brightness += 15);
        const std::vector<uint16_t> before = Result();
        const int level = m_Window->GetUndoLevel();
        Options().Values().*p.option = true;
        int levelWhileOpen = -1;
        {
            // Progress windows come and go by themselves; the painter is answered.
            const auto close = qm_test::WhenEachModalShows([&](QWidget *modal) {
                auto *painter = qobject_cast<QDialog *>(modal);
                if (!painter)
                    return;
                levelWhileOpen = m_Window->GetUndoLevel();
                painter->reject();
            });
            auto *button = m_Window->findChild<QPushButton *>(QString::fromLatin1(p.button));
            ASSERT_NE(button, nullptr);
            Quietly([&] { button->click(); });
        }
        Options().Values().*p.option = false;
        EXPECT_EQ(levelWhileOpen, level + 1) << "the point is there before the painter shows";

        Edit(-40);
        Trigger("Undopunkt holen");
        EXPECT_EQ(Result(), before);
    }
}

TEST_F(MainWindowUndo, TheLevelLimitDropsTheOldestPointsAndClosingRemovesThem)
{
    Options().Values().undoAmountIndex = 1; // 5
    std::vector<std::vector<uint16_t>> recorded;
    for (int n = 0; n < 7; ++n) {
        Edit(10 * n - 30);
        recorded.push_back(Result());
        Trigger("Undopunkt setzen");
        EXPECT_EQ(m_Window->GetUndoLevel(), std::min(n, 4)) << "after point " << n;
    }
    // The two oldest went; the newest is the last one written.
    Quietly([&] { m_Window->LoadUndoPoint(0); });
    EXPECT_EQ(Result(), recorded[2]);
    Quietly([&] { m_Window->LoadUndoPoint(4); });
    EXPECT_EQ(Result(), recorded[6]);

    // With the questions on, "Nein" keeps the points beyond the limit, "Ja" removes them.
    Options().Values().autoSafeBox = true;
    Options().Values().undoAmountIndex = 0; // 1
    QStringList asked;
    {
        auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                asked << box->text();
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == HDRMainWindow::tr("Nein"))
                        button->click();
            }
        });
        Trigger("Undopunkt setzen");
    }
    EXPECT_EQ(asked, QStringList{HDRMainWindow::tr("Es steht nur noch wenig Speicher für weitere Undo-Punkte zur "
                                                   "Verfügung. Wollen Sie die Undo-Punkte automatisch bereinigen "
                                                   "lassen?")});
    EXPECT_EQ(m_Window->GetUndoLevel(), 5);
    {
        auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == HDRMainWindow::tr("Ja"))
                        button->click();
        });
        Trigger("Undopunkt setzen");
    }
    EXPECT_EQ(m_Window->GetUndoLevel(), 0) << "the newest point always stays";
    Quietly([&] { m_Window->LoadUndoPoint(0); });
    EXPECT_EQ(Result(), recorded[6]);

    // Closing removes the undo folders and keeps the rest of the user folder.
    ASSERT_TRUE(QDir().mkpath(m_sUserFolder + QStringLiteral("History")));
    ASSERT_TRUE(QDir().mkpath(m_sUserFolder + QStringLiteral("templates")));
    Options().Values().autoSafeBox = false;
    Quietly([&] { m_Window->close(); });
    EXPECT_FALSE(QFileInfo::exists(Folder(0)));
    EXPECT_TRUE(QFileInfo(m_sUserFolder + QStringLiteral("History")).isDir());
    EXPECT_TRUE(QFileInfo(m_sUserFolder + QStringLiteral("templates")).isDir());
}

TEST_F(MainWindowUndo, TheTimelineLoadsNotesAndDeletesPointsAndAProjectBringsThemBack)
{
    HDRTimelineDockWidget *timeline = m_Window->TimelineDock();
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(timeline->isHidden());
    std::vector<std::vector<uint16_t>> recorded;
    for (int brightness : {40, -60, 25}) {
        Edit(brightness);
        recorded.push_back(Result());
        Trigger("Undopunkt setzen");
    }
    EXPECT_FALSE(timeline->isHidden());
    EXPECT_TRUE(Command("Timeline")->isChecked());
    EXPECT_EQ(timeline->getEntryCount(), 3);
    EXPECT_EQ(timeline->HighlightedEntry(), 2) << "the newest point";
    EXPECT_TRUE(timeline->windowTitle().startsWith(HDRMainWindow::tr("Timeline Window") + QStringLiteral(" - 3 ") +
                                                   HDRTimelineDockWidget::tr("Undo-Einträge")))
        << timeline->windowTitle().toStdString();
    const auto button = [&](const char *name, int index) {
        return timeline->findChild<QPushButton *>(QLatin1String(name) + QString::number(index));
    };

    // A new result takes the highlight away; loading an entry gives it to that entry.
    Edit(-10);
    Edit(5);
    EXPECT_EQ(timeline->HighlightedEntry(), -1);
    ASSERT_NE(button("timelineLoad", 0), nullptr);
    Quietly([&] { QTest::mouseClick(button("timelineLoad", 0), Qt::LeftButton); });
    const int level = m_Window->GetUndoLevel();
    EXPECT_EQ(Result(), recorded[0]);
    EXPECT_EQ(timeline->HighlightedEntry(), 0);
    EXPECT_EQ(timeline->getEntryCount(), level + 1);

    // A note replaces the caption, on disk too.
    {
        auto answer = qm_test::WhenModalShows([](QWidget *modal) {
            auto *dialog = qobject_cast<QInputDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setTextValue(QStringLiteral("Before the sky was darkened"));
            dialog->accept();
        });
        QTest::mouseClick(button("timelineNote", 0), Qt::LeftButton);
    }
    EXPECT_EQ(timeline->Caption(0), QStringLiteral("Before the sky was darkened"));
    EXPECT_EQ(QSettings(Folder(0) + QStringLiteral("datetime.ini"), QSettings::IniFormat)
                  .value(QStringLiteral("datetime"))
                  .toString(),
              QStringLiteral("Before the sky was darkened"));

    // Deleting entry 1 moves the later points down.
    Quietly([&] { QTest::mouseClick(button("timelineDelete", 1), Qt::LeftButton); });
    QCoreApplication::processEvents();
    EXPECT_EQ(m_Window->GetUndoLevel(), level - 1);
    EXPECT_EQ(timeline->getEntryCount(), level);
    Quietly([&] { QTest::mouseClick(button("timelineLoad", 1), Qt::LeftButton); });
    EXPECT_EQ(Result(), recorded[2]);

    // Saved with the undo points, the project brings them and the note back.
    MP_UI_SetUndoSave(1);
    const QString project = QDir::current().absoluteFilePath(QStringLiteral("work/undo.quillmereProject"));
    QDir().mkpath(QStringLiteral("work"));
    ASSERT_TRUE(Quietly([&] { return m_Window->SaveRecoveryProject(project); }));
    Quietly([&] { m_Window->close(); });
    EXPECT_FALSE(QFileInfo::exists(Folder(0)));
    m_Window = Open();
    Options().Values().autoSafeBox = false;
    Options().Values().undoSafetyMem.value = 0.0;
    auto boxes = qm_test::WhenEachModalShows([](QWidget *) {});
    // Copying the points back shows its progress under its own title.
    std::vector<float> recovery;
    QStringList titles;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        HDRProgressThread *service = g_ProgressThread.load();
        if (!service)
            return;
        for (const SProgressStep &step : service->Steps())
            if (step.uiStepId == ProgressSteps::kUndoRecovery) {
                recovery.push_back(step.fProgress);
                if (service->m_pWindow && !titles.contains(service->m_pWindow->windowTitle()))
                    titles << service->m_pWindow->windowTitle();
            }
    });
    sampler.start(0);
    Quietly([&] { m_Window->openProject(project); });
    sampler.stop();
    ASSERT_FALSE(recovery.empty());
    EXPECT_TRUE(std::is_sorted(recovery.begin(), recovery.end()));
    EXPECT_TRUE(std::any_of(recovery.begin(), recovery.end(), [](float f) { return f > 0.0f && f < 1.0f; }));
    EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [](const QString &title) {
        return title.contains(QCoreApplication::translate("ProgressWindowTitle", "Undo recovery"));
    })) << titles.join('|').toStdString();
    timeline = m_Window->TimelineDock();
    EXPECT_EQ(m_Window->GetUndoLevel(), level - 1);
    ASSERT_EQ(timeline->getEntryCount(), level);
    EXPECT_FALSE(timeline->isHidden());
    EXPECT_EQ(timeline->Caption(0), QStringLiteral("Before the sky was darkened"));
    Quietly([&] { m_Window->LoadUndoPoint(0); });
    EXPECT_EQ(Result(), recorded[0]);

    // The points' files come from elsewhere as well and are read bounded. A list whose
    // count asks for 2^31 entries with none behind it: in a caption file the point keeps
    // no caption, in "timeline.ini" no point comes back and the user is told.
    const QByteArray bomb("@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x18QVector< unsigned int >\\0\\x7f\\xff\\xff\\xff)");
    const QString data = QDir::current().absoluteFilePath(QStringLiteral("work/undo.quillmeredata"));
    qm_test::writeBytes(data + QStringLiteral("/temp1/datetime.ini"), "[General]\ndatetime=" + bomb + "\n");
    QStringList shown;
    const auto reopen = [&] {
        shown.clear();
        auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                // The notices, not the question whether to save the work before.
                if (box->buttons().size() == 1)
                    shown << qm_test::MessageBoxText(modal);
                for (QAbstractButton *choice : box->buttons())
                    if (choice->text() == HDRMainWindow::tr("Nein") || box->buttons().size() == 1) {
                        choice->click();
                        return;
                    }
            }
        });
        Quietly([&] { m_Window->openProject(project); });
    };
    reopen();
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
    ASSERT_EQ(timeline->getEntryCount(), level);
    EXPECT_EQ(timeline->Caption(0), QStringLiteral("Before the sky was darkened"));
    EXPECT_EQ(timeline->Caption(1), QString());
    qm_test::writeBytes(data + QStringLiteral("/timeline.ini"), "[General]\nundolevel=" + bomb + "\n");
    reopen();
    EXPECT_EQ(shown, QStringList{HDRMainWindow::tr("Das Projekt wurde nicht vollständig geladen.") +
                                 QStringLiteral("\n\n") +
                                 HDRMainWindow::tr("Die Datei timeline.ini ist beschädigt; die Undo-Punkte des "
                                                   "Projekts wurden nicht übernommen.")});
    EXPECT_EQ(Result(), recorded[2]) << "the project itself is loaded";
    EXPECT_EQ(m_Window->GetUndoLevel(), -1);
    EXPECT_EQ(timeline->getEntryCount(), 0);
}

TEST_F(MainWindowUndo, ANoteOrADeletionThatCannotBeWrittenChangesNoEntry)
{
    HDRTimelineDockWidget *timeline = m_Window->TimelineDock();
    for (int brightness : {40, -60, 25}) {
        Edit(brightness);
        Trigger("Undopunkt setzen");
    }
    ASSERT_EQ(timeline->getEntryCount(), 3);
    const auto button = [&](const char *name, int index) {
        return timeline->findChild<QPushButton *>(QLatin1String(name) + QString::number(index));
    };
    const auto mark = [&](int level) {
        QFile file(Folder(level) + QStringLiteral("undo.quillmeredata/mark"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (int level = 0; level < 3; ++level) {
        QFile file(Folder(level) + QStringLiteral("undo.quillmeredata/mark"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1, char('0' + level)));
    }

    // The note's file cannot be written: the caption keeps what the point holds.
    const QString caption = timeline->Caption(1);
    QFile::remove(Folder(1) + QStringLiteral("datetime.ini"));
    ASSERT_TRUE(QDir().mkpath(Folder(1) + QStringLiteral("datetime.ini")));
    {
        qm_test::ModalScript script({[](QWidget *modal) {
                                         auto *dialog = qobject_cast<QInputDialog *>(modal);
                                         ASSERT_NE(dialog, nullptr);
                                         dialog->setTextValue(QStringLiteral("Lost note"));
                                         dialog->accept();
                                     },
                                     [](QWidget *modal) { static_cast<QDialog *>(modal)->accept(); }});
        QTest::mouseClick(button("timelineNote", 1), Qt::LeftButton);
        EXPECT_EQ(script.m_Seen.value(1), HDRTimelineDockWidget::tr("Die Notiz konnte nicht gespeichert werden."));
    }
    EXPECT_EQ(timeline->Caption(1), caption);

    // A point whose folder cannot be moved stays, and so do the levels of the others.
    qm_test::ScopedReadOnlyFolder fixed(Folder(1));
    if (!fixed.Holds()) {
        std::fprintf(stderr, "undo folder that cannot be moved not checked: it stays writable\n");
        return;
    }
    const int level = m_Window->GetUndoLevel();
    {
        qm_test::ModalScript script({[](QWidget *modal) { static_cast<QDialog *>(modal)->accept(); }});
        Quietly([&] { QTest::mouseClick(button("timelineDelete", 1), Qt::LeftButton); });
        QCoreApplication::processEvents();
        EXPECT_EQ(script.m_Seen, QStringList{NotDeleted(1, QString())}) << "its caption could not be kept";
    }
    EXPECT_EQ(m_Window->GetUndoLevel(), level);
    EXPECT_EQ(timeline->getEntryCount(), 3);
    EXPECT_EQ(mark(0) + mark(1) + mark(2), QByteArray("012"));
}

TEST_F(MainWindowUndo, TheCleanUpPassesOverAPointItCannotRemoveAndEnds)
{
    std::vector<std::vector<uint16_t>> recorded;
    for (int brightness : {40, -60, 25}) {
        Edit(brightness);
        recorded.push_back(Result());
        Trigger("Undopunkt setzen");
    }
    ASSERT_EQ(m_Window->GetUndoLevel(), 2);
    // The oldest point's folder can be neither moved nor deleted.
    std::optional<qm_test::ScopedReadOnlyFolder> fixed(std::in_place, Folder(0));
    if (!fixed->Holds())
        GTEST_SKIP() << "no folder can be made unremovable here (no immutable flag)";
    Edit(-20);
    const std::vector<uint16_t> work = Result();

    // One point allowed: the clean-up after the fourth point keeps the one it cannot
    // remove, takes the next oldest instead, tells the user once and ends. Should the
    // same point be reported again and again, its folder gives way after the third
    // report, so that the test fails rather than hangs.
    Options().Values().undoAmountIndex = 0;
    const QString caption = m_Window->TimelineDock()->Caption(0);
    ASSERT_FALSE(caption.isEmpty());
    QStringList shown;
    {
        auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            shown << box->text();
            if (shown.size() == 3)
                fixed.reset();
            box->buttons().front()->click();
        });
        Trigger("Undopunkt setzen");
    }
    fixed.reset();
    EXPECT_EQ(shown, QStringList{NotDeleted(0, caption)});
    ASSERT_EQ(m_Window->GetUndoLevel(), 1);
    EXPECT_EQ(UndoFolders(), (QStringList{QStringLiteral("temp0"), QStringLiteral("temp1")}));
    EXPECT_EQ(m_Window->TimelineDock()->getEntryCount(), 2);
    EXPECT_EQ(Result(), work) << "the clean-up leaves the document alone";

    // The kept point is whole and still the oldest; the newest is the work just kept.
    Quietly([&] { m_Window->LoadUndoPoint(0); });
    EXPECT_EQ(Result(), recorded[0]);
    Quietly([&] { m_Window->LoadUndoPoint(1); });
    EXPECT_EQ(Result(), work);
}

TEST_F(MainWindowUndo, TheTimelineLoadsOnlyThroughItsButtonAndNeverOverWorkItCannotKeep)
{
    ShowWindow();
    HDRTimelineDockWidget *timeline = m_Window->TimelineDock();
    std::vector<std::vector<uint16_t>> recorded;
    for (int brightness : {40, -60}) {
        Edit(brightness);
        recorded.push_back(Result());
        Trigger("Undopunkt setzen");
    }
    // Two new results since the last point: enough for the load button to keep them.
    Edit(-10);
    Edit(15);
    const std::vector<uint16_t> work = Result();
    ASSERT_NE(work, recorded[1]);
    QCoreApplication::processEvents();
    const auto entry = [&](const char *name, int index) {
        return timeline->findChild<QWidget *>(QLatin1String(name) + QString::number(index));
    };
    ASSERT_TRUE(entry("timelineLabel", 0) && entry("timelineLoad", 0));
    ASSERT_TRUE(entry("timelineLoad", 0)->isVisible());

    // A click on a point's picture loads nothing and marks nothing.
    Quietly([&] { qm_test::ClickInWindow(entry("timelineLabel", 0)); });
    EXPECT_EQ(Result(), work);
    EXPECT_EQ(m_Window->GetUndoLevel(), 1);
    EXPECT_EQ(timeline->HighlightedEntry(), -1);

    // The point that would keep the work cannot be written: the point asked for is not
    // loaded, and the user is told why.
    const QStringList folders = UndoFolders();
    QStringList shown, errors;
    {
        qm_test::ScopedReadOnlyFolder full(m_sUserFolder);
        if (!full.Holds())
            GTEST_SKIP() << "the user folder cannot be made to refuse new folders here";
        qm_test::BoxScript boxes({HDRMainWindow::tr("Ok")});
        qm_test::CapturedMessages messages;
        Quietly([&] { qm_test::ClickInWindow(entry("timelineLoad", 0)); });
        errors = messages.Texts(2);
        shown = boxes.Shown();
    }
    EXPECT_TRUE(errors.contains(HDRMainWindow::tr("Der Undo-Punkt wurde nicht gesetzt.")))
        << errors.join('\n').toStdString();
    EXPECT_EQ(shown, QStringList{HDRMainWindow::tr("Der aktuelle Stand konnte nicht als Undo-Punkt gesichert "
                                                   "werden. Der Timeline-Punkt wurde nicht geladen, damit keine "
                                                   "Arbeit verloren geht.") +
                                 QStringLiteral(" | ")});
    EXPECT_EQ(Result(), work);
    EXPECT_EQ(m_Window->GetUndoLevel(), 1);
    EXPECT_EQ(UndoFolders(), folders);
    EXPECT_EQ(timeline->getEntryCount(), 2);

    // With room again the same click keeps the work as the newest point, then loads.
    Quietly([&] { qm_test::ClickInWindow(entry("timelineLoad", 0)); });
    EXPECT_EQ(Result(), recorded[0]);
    EXPECT_EQ(m_Window->GetUndoLevel(), 2);
    EXPECT_EQ(timeline->HighlightedEntry(), 0);
    Quietly([&] { m_Window->LoadUndoPoint(2); });
    EXPECT_EQ(Result(), work);
}

TEST_F(MainWindowUndo, TheHoverPreviewShowsWhateverTheHomeFolderIsCalled)
{
    // A window over a home folder whose name holds quotes and URL characters.
    m_Window.reset();
    const QString home = QDir::current().absoluteFilePath(QStringLiteral("Ann's \"photos\" #1 & 100%"));
    ASSERT_TRUE(QDir().mkpath(home));
    qputenv("HOME", QFile::encodeName(home));
    m_sUserFolder = Helper::UserFolder();
    ASSERT_TRUE(m_sUserFolder.startsWith(home));
    m_Window = Open();
    Options().Values().autoSafeBox = false;
    Options().Values().undoSafetyMem.value = 0.0;
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    m_bStackBuilt = false;
    Edit(30);
    Trigger("Undopunkt setzen");
    ShowWindow();
    QWidget *picture = m_Window->TimelineDock()->findChild<QWidget *>(QStringLiteral("timelineLabel0"));
    ASSERT_NE(picture, nullptr);
    const QImage preview = QImage(Folder(0) + QStringLiteral("undo.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(preview.size(), QSize(640, 480));

    qm_test::PointAt(picture);
    QWidget *tip = nullptr;
    for (int wait = 0; wait < 100 && !tip; ++wait) {
        QTest::qWait(10);
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
                tip = widget;
    }
    ASSERT_NE(tip, nullptr) << "no preview shown";
    // The preview picture stands whole somewhere in the tool tip.
    const QImage shown = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint samples[] = {{0, 0}, {639, 479}, {170, 130}, {320, 240}, {470, 350}, {200, 330}};
    bool found = false;
    for (int y = 0; y + preview.height() <= shown.height() && !found; ++y)
        for (int x = 0; x + preview.width() <= shown.width() && !found; ++x)
            found = std::all_of(std::begin(samples), std::end(samples),
                                [&](const QPoint &at) { return shown.pixel(at + QPoint(x, y)) == preview.pixel(at); });
    EXPECT_TRUE(found) << "tool tip " << shown.width() << " x " << shown.height();
}

TEST_F(MainWindowUndo, EachNewPointShowsWholeAndHighlightedAtTheRightOfTheStrip)
{
    // A window with the keys the program ships.
    const qm_test::ShippedShortcuts keys;
    m_Window.reset();
    m_Window = Open();
    Options().Values().autoSafeBox = false;
    Options().Values().undoSafetyMem.value = 0.0;
    ASSERT_TRUE(Quietly([&] { return m_Window->loadImage(m_sImagePath, true); }));
    m_bStackBuilt = false;
    ShowWindow();
    HDRTimelineDockWidget *timeline = m_Window->TimelineDock();
    auto *strip = timeline->findChild<QScrollArea *>();
    ASSERT_NE(strip, nullptr);
    const auto entryPart = [&](const char *name, int level) {
        return timeline->findChild<QWidget *>(QLatin1String(name) + QString::number(level));
    };
    // Enough points to fill more than the strip's width, each set with the key.
    for (int level = 0; level < 9; ++level) {
        Edit(10 * level - 40);
        QApplication::setActiveWindow(m_Window.get());
        Quietly([&] { qm_test::KeyInWindow(m_Window.get(), Qt::Key_U, Qt::ControlModifier); });
        QCoreApplication::processEvents();
        ASSERT_EQ(m_Window->GetUndoLevel(), level);
        const QRect view = strip->viewport()->rect();
        for (const char *part : {"timelineLabel", "timelineLoad", "timelineNote", "timelineDelete"}) {
            QWidget *widget = entryPart(part, level);
            ASSERT_NE(widget, nullptr) << part;
            const QRect shown(widget->mapTo(strip->viewport(), QPoint(0, 0)), widget->size());
            EXPECT_TRUE(view.contains(shown))
                << "point " << level << ": " << part << " at " << shown.x() << "," << shown.y() << " " << shown.width()
                << "x" << shown.height() << " in a strip of " << view.width() << "x" << view.height();
        }
        EXPECT_EQ(timeline->HighlightedEntry(), level);
    }
    // What the user sees: the newest thumbnail in the strip's picture, down to its last row.
    QWidget *newest = entryPart("timelineLabel", 8);
    const QImage strip8 = strip->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage thumbnail = newest->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = newest->mapTo(strip->viewport(), QPoint(0, 0));
    for (const QPoint &sample : {QPoint(80, 60), QPoint(80, thumbnail.height() - 3), QPoint(5, thumbnail.height() - 3)})
        EXPECT_EQ(strip8.pixel(at + sample), thumbnail.pixel(sample)) << sample.x() << "," << sample.y();
}

TEST_F(MainWindowUndo, AChangeWaitingForItsRecalculationTakesThePointsHighlight)
{
    ShowWindow();
    Edit(30);
    // Real-time calculation off, with the view's button: a change now only enables the
    // recalculation, and the point no longer shows what the settings will give.
    auto *realTime = m_Window->findChild<QAbstractButton *>(QStringLiteral("realTimeButton"));
    ASSERT_NE(realTime, nullptr);
    ASSERT_TRUE(realTime->isChecked());
    Quietly([&] { qm_test::ClickInWindow(realTime); });
    ASSERT_FALSE(CProgramState::Instance()->m_bRealTime);
    Trigger("Undopunkt setzen");
    HDRTimelineDockWidget *timeline = m_Window->TimelineDock();
    ASSERT_EQ(timeline->HighlightedEntry(), 0);
    auto *label = timeline->findChild<HDRExposureLabel *>(QStringLiteral("timelineLabel0"));
    ASSERT_NE(label, nullptr);
    const QString highlighted = label->styleSheet();

    const std::vector<uint16_t> atPoint = Result();
    Edit(-20);
    EXPECT_EQ(Result(), atPoint) << "nothing is calculated yet";
    auto *recalculate = m_Window->findChild<QAbstractButton *>(QStringLiteral("recalcButton"));
    ASSERT_NE(recalculate, nullptr);
    EXPECT_TRUE(recalculate->isEnabled());
    EXPECT_EQ(timeline->HighlightedEntry(), -1);
    EXPECT_NE(label->styleSheet().toStdString(), highlighted.toStdString())
        << "the frame still shows the point as current";
}

TEST(TimelineDock, LongCaptionsAreShortenedInTheEntryFrame)
{
    EXPECT_EQ(HDRTimelineDockWidget::ShortCaption(QString(25, 'a')), QString(25, 'a'));
    EXPECT_EQ(HDRTimelineDockWidget::ShortCaption(QString(26, 'a')), QString(22, 'a') + QStringLiteral("..."));
}

// The entry's frame shows at most 25 characters of its caption; the pointer resting on the
// frame shows the whole caption, the date and time with its seconds or a note as it was
// typed, so that two points a few minutes apart can be told apart.
TEST_F(MainWindowUndo, TheWholeCaptionShowsOverTheEntrysFrame)
{
    Edit(30);
    Trigger("Undopunkt setzen");
    ShowWindow();
    HDRTimelineDockWidget *timeline = m_Window->TimelineDock();
    QWidget *picture = timeline->findChild<QWidget *>(QStringLiteral("timelineLabel0"));
    ASSERT_NE(picture, nullptr);
    auto *frame = qobject_cast<QGroupBox *>(picture->parentWidget());
    ASSERT_NE(frame, nullptr);
    const auto hoverText = [&] {
        QToolTip::hideText();
        QTest::qWait(20);
        // On the frame's title, where no part of the entry lies.
        const QPoint at(frame->width() / 2, 2);
        EXPECT_EQ(frame->childAt(at), nullptr);
        qm_test::ActivateWindow(frame);
        qm_test::PointAt(frame, at);
        for (int wait = 0; wait < 200 && !QToolTip::isVisible(); ++wait)
            QTest::qWait(10);
        return QToolTip::isVisible() ? QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText() : QString();
    };

    const QString stamp = timeline->Caption(0);
    ASSERT_GT(stamp.size(), 25) << stamp.toStdString();
    EXPECT_EQ(frame->title(), HDRTimelineDockWidget::ShortCaption(stamp));
    EXPECT_EQ(hoverText(), stamp);

    const QString note = QStringLiteral("Sky <darker> & the crop kept at 3:2");
    {
        auto answer = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *dialog = qobject_cast<QInputDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setTextValue(note);
            dialog->accept();
        });
        qm_test::ClickInWindow(timeline->findChild<QPushButton *>(QStringLiteral("timelineNote0")));
    }
    ASSERT_EQ(timeline->Caption(0), note);
    EXPECT_EQ(frame->title(), HDRTimelineDockWidget::ShortCaption(note));
    EXPECT_EQ(hoverText(), note);
    QToolTip::hideText();
}

TEST_F(MainWindowUndo, APointThatIsNotWholeIsNeitherOfferedNorTakenBack)
{
    Edit(40);
    const std::vector<uint16_t> first = Result();
    ASSERT_FALSE(first.empty());

    // The disk fills up while the point is written: no point, and the user is told.
    QStringList errors;
    {
        qm_test::CapturedMessages messages;
        qm_test::ScopedFileSizeLimit limit(512);
        Trigger("Undopunkt setzen");
        errors = messages.Texts(2);
    }
    EXPECT_TRUE(errors.contains(HDRMainWindow::tr("Der Undo-Punkt wurde nicht gesetzt.")))
        << errors.join('\n').toStdString();
    EXPECT_EQ(m_Window->GetUndoLevel(), -1);
    EXPECT_FALSE(Command("Undopunkt holen")->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(Folder(0)));
    EXPECT_TRUE(m_Window->HasUnsavedChanges());

    // A whole point whose image data is lost afterwards: taking it back keeps the
    // document and the point, which may still be copied away by hand.
    Trigger("Undopunkt setzen");
    ASSERT_EQ(m_Window->GetUndoLevel(), 0);
    Edit(-60);
    const std::vector<uint16_t> current = Result();
    ASSERT_NE(current, first);
    QDir data(Folder(0) + QStringLiteral("undo.quillmeredata"));
    const QStringList images = data.entryList({QStringLiteral("CMap*")}, QDir::Files);
    ASSERT_FALSE(images.isEmpty());
    for (const QString &name : images)
        ASSERT_TRUE(data.remove(name));
    QStringList shown;
    {
        qm_test::BoxScript boxes({HDRMainWindow::tr("Ok")});
        Trigger("Undopunkt holen");
        shown = boxes.Shown();
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(HDRMainWindow::tr(
        "Der Undo-Punkt ist unvollständig und kann nicht geladen werden. Das Bild bleibt unverändert.")));
    EXPECT_EQ(Result(), current);
    EXPECT_EQ(m_Window->GetUndoLevel(), 0);
    EXPECT_TRUE(QFileInfo::exists(Folder(0)));
    EXPECT_TRUE(Command("Undopunkt holen")->isEnabled());
}

} // namespace main_window_undo_test
