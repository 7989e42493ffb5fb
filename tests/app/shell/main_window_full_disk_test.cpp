// Every writer of a file the program keeps, on a really full disk: the user's home folder is
// a small file system of the test's own, filled to its last byte before the write. Each
// writer first writes its file with room to spare; the write that then fails leaves every
// file of the disk as it was, byte for byte, with no temporary file beside it, reports the
// failure to its caller, and tells the user which file and why: the project save in its
// progress window with the unsaved mark kept, the settings files in a notice that does not
// wait, the preset in its box; the recovery project at the end of a session only in the log.
// A file the user made read-only is refused by every writer and told in the same way.

#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "support/build_paths.h"
#include "support/quietly.h"
#include "support/small_disk.h"
#include "support/window_input.h"

#include "batch/batch_window.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"
#include "projects/recent_projects.h"
#include "projects/undo_points.h"
#include "raw/development/raw_development_window.h"
#include "raw/raw_module_profile_files.h"
#include "selectivepainter/paint_param.h"
#include "shell/install_registration.h"
#include "shell/startup.h"
#include "tools/stencil_painter.h"

#include "addons/painter_textures.h"
#include "foundation/collapsible_state.h"
#include "foundation/program_state.h"
#include "foundation/program_version.h"
#include "foundation/shortcut_manager.h"
#include "foundation/statistic.h"
#include "platform/user_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

namespace main_window_full_disk_test
{

// How a failed write reaches the user.
enum class ETold {
    Notice,   // a box that does not wait, naming the file and the cause
    Box,      // the window's own message box
    Progress, // the progress window's report
    Caller,   // the cause goes back to the caller, whose window shows it
    LogOnly,  // nothing shown: the end of a session may have no one to answer
};

struct SWriterCase {
    const char *name;
    ETold told;
    // The file the writer replaces; it exists after the first write.
    std::function<QString()> target;
    // Runs the writer as the program does, round 1 with room, round 2 on the full disk;
    // what it reports to its caller (nothing for a writer that tells only the user).
    std::function<std::optional<bool>(int round)> write;
    // What the message names, when not the target.
    std::function<QString()> named = {};
    // How much room the disk keeps for the second scenario, when not the pages below the
    // target's size (a project writes its data folder before its file).
    std::function<qint64()> room = {};
};

class MainWindowFullDisk : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The keys the program ships: Ctrl+S saves the project.
        QDir().mkpath(QStringLiteral("settings"));
        QFile::remove(QStringLiteral("settings/shortcuts.ini"));
        QFile::copy(CShortcutManager::DefaultFilePath(TestProgramDir()), QStringLiteral("settings/shortcuts.ini"));
        m_sPicture = QDir::current().absoluteFilePath(QStringLiteral("pictures/harbour.png"));
        QDir().mkpath(QStringLiteral("pictures"));
        qm_test::writePng16(m_sPicture, qm_test::gradientImage(96, 64), 96, 64);

        // The whole home folder: the user folder, the profiles, the registry store.
        m_pDisk = std::make_unique<qm_test::ScopedSmallDisk>(QDir::homePath(), qint64(16) << 20);
        if (!m_pDisk->Mounted())
            return;
        m_sUserFolder = Helper::UserFolder();
        m_Window = Open();
        m_Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
        ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(m_sPicture, true); }));
    }
    void TearDown() override
    {
        CloseNotices();
        m_Window.reset();
        m_pDisk.reset();
        QFile::remove(QStringLiteral("settings/shortcuts.ini"));
    }

    // What the docks and tool windows ask of the main window.
    IMainWindowHooks &Hooks() const { return *m_Window; }
    QString UserFile(const char *name) const { return m_sUserFolder + QLatin1String(name); }

    qint64 FreeBytes() const
    {
        struct statvfs disk = {};
        return ::statvfs(QFile::encodeName(m_pDisk->Folder()).constData(), &disk) == 0
                   ? qint64(disk.f_bfree) * qint64(disk.f_frsize)
                   : 0;
    }

    // Every file of the small disk with its bytes, but the disk's own filler.
    QMap<QString, QByteArray> DiskSnapshot() const
    {
        QMap<QString, QByteArray> files = qm_test::FolderSnapshot(m_pDisk->Folder());
        files.remove(qm_test::ScopedSmallDisk::FillerName());
        return files;
    }

    // The files that differ between two snapshots, or are in only one.
    static QStringList Changed(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
    {
        QStringList changed;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (!before.contains(it.key()) || before.value(it.key()) != it.value())
                changed << it.key() + QStringLiteral(" (%1 bytes)").arg(it.value().size());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!after.contains(it.key()))
                changed << it.key() + QStringLiteral(" (gone)");
        return changed;
    }

    static QList<QMessageBox *> Notices()
    {
        QList<QMessageBox *> notices;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("writeFailureNotice") && widget->isVisible())
                notices << static_cast<QMessageBox *>(widget);
        return notices;
    }
    static void CloseNotices()
    {
        for (QMessageBox *notice : Notices())
            delete notice;
    }

    // The user's preset box made once from the first shipped preset.
    HDRPresetGroupBox *UserPresetBox()
    {
        auto *dock = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
        if (!m_pUserPreset) {
            const int before = dock->boxCount();
            qm_test::Quietly([&] { dock->copyPresetClicked(dock->boxAt(0), QStringLiteral("Mine")); });
            if (dock->boxCount() > before)
                m_pUserPreset = dock->boxAt(dock->boxCount() - 1);
        }
        return m_pUserPreset;
    }

    // The second write of the case on a disk with `room` bytes left (or, with `readOnly`, on
    // a disk with room but the target made read-only), and what it did.
    void WriteOnFullDisk(const SWriterCase &c, const QString &target, qint64 room, QStringList &boxes,
                         bool readOnly = false)
    {
        const QString noSpace = QString::fromLocal8Bit(std::strerror(readOnly ? EACCES : ENOSPC));
        boxes.clear();
        const QByteArray targetName = QFile::encodeName(target);
        struct stat writable = {};
        if (readOnly) {
            ASSERT_EQ(::stat(targetName.constData(), &writable), 0);
            ASSERT_EQ(::chmod(targetName.constData(), 0444), 0);
        } else {
            m_pDisk->Fill(room);
        }
        const QMap<QString, QByteArray> before = DiskSnapshot();
        m_sCause.clear();
        QStringList progress;
        std::optional<bool> reported;
        {
            qm_test::CapturedMessages messages;
            reported = qm_test::Quietly([&] { return c.write(2); });
            QCoreApplication::processEvents();
            progress = messages.Texts(2);
        }
        QStringList notices;
        for (QMessageBox *notice : Notices())
            notices << notice->text();

        QStringList changed = Changed(before, DiskSnapshot());
        // Commands count their use: with room on the disk the counters may be written, whole.
        if ((room > 0 || readOnly) && target != m_Window->Statistic()->FilePath())
            changed.removeIf(
                [](const QString &file) { return file.startsWith(QStringLiteral("Quillmere 7/statistic.ini")); });
        EXPECT_TRUE(changed.isEmpty()) << "every file as it was, nothing temporary left: "
                                       << changed.join(QStringLiteral(", ")).toStdString();
        EXPECT_NE(reported, std::optional<bool>(true)) << "a failed write is never reported as written";
        const QString named = QDir::toNativeSeparators(c.named ? c.named() : target);
        const auto names = [&](const QStringList &texts) {
            const QString all = texts.join(QLatin1Char('\n'));
            return all.contains(named) && all.contains(noSpace);
        };
        switch (c.told) {
        case ETold::Notice:
            EXPECT_TRUE(names(notices)) << notices.join('\n').toStdString();
            break;
        case ETold::Box:
            EXPECT_TRUE(names(boxes)) << boxes.join('\n').toStdString();
            break;
        case ETold::Progress:
            EXPECT_TRUE(names(progress)) << progress.join('\n').toStdString();
            break;
        case ETold::Caller:
            EXPECT_EQ(m_sCause, noSpace);
            EXPECT_TRUE(notices.isEmpty() && boxes.isEmpty());
            break;
        case ETold::LogOnly:
            EXPECT_TRUE(notices.isEmpty() && boxes.isEmpty() && progress.isEmpty())
                << (notices + boxes + progress).join('\n').toStdString();
            break;
        }
        CloseNotices();
        if (readOnly) {
            struct stat info = {};
            EXPECT_EQ(::stat(targetName.constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0444u);
            ::chmod(targetName.constData(), writable.st_mode & 07777);
        } else {
            m_pDisk->Free();
        }
    }

    std::unique_ptr<qm_test::ScopedSmallDisk> m_pDisk;
    std::unique_ptr<HDRMainWindow> m_Window;
    QString m_sPicture;
    QString m_sCause;      // what a writer of the kind ETold::Caller handed back
    QString m_sPresetName; // the name typed into the preset's rename dialog
    HDRPresetGroupBox *m_pUserPreset = nullptr;
    qint64 m_iFirstWriteBytes = 0; // what the case's first write took of the disk
};

TEST_F(MainWindowFullDisk, NoWriterReplacesAFileByAShortOneAndEveryFailureIsTold)
{
    QM_SKIP_UNLESS_MOUNTED(*m_pDisk);
    const QString projectFile = QDir::homePath() + QStringLiteral("/projects/trip") + QLatin1String(kProjectExtension);
    const QString programFolder = QDir::current().absoluteFilePath(QStringLiteral("program"));
    QDir().mkpath(programFolder + QStringLiteral("/settings"));
    QSettings(programFolder + QStringLiteral("/settings/link_velquin.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("openbrowserpage"), QStringLiteral("https://example.org/welcome"));

    const SWriterCase cases[] = {
        {"project, saved with Ctrl+S",
         ETold::Progress,
         [&] { return projectFile; },
         [&](int round) -> std::optional<bool> {
             if (round == 1) {
                 QDir().mkpath(QFileInfo(projectFile).absolutePath());
                 return m_Window->SaveRecoveryProject(projectFile);
             }
             Hooks().MarkWorkChanged();
             qm_test::KeyInWindow(m_Window.get(), Qt::Key_S, Qt::ControlModifier);
             // The unsaved mark is what the save reports.
             return !m_Window->HasUnsavedChanges();
         },
         {},
         // Room for all of the new project but the last page of its file, which is written
         // last: the file is cut short after the data folder went in whole.
         [&] { return m_iFirstWriteBytes - 4096; }},
        {"undo point", ETold::Progress, [&] { return UndoPoints::ProjectPath(m_Window->GetUserDataPath(), 0); },
         [&](int) -> std::optional<bool> {
             const int level = m_Window->GetUndoLevel();
             Hooks().SetUndoPoint();
             return m_Window->GetUndoLevel() > level;
         },
         [&] { return UndoPoints::ProjectPath(m_Window->GetUserDataPath(), m_Window->GetUndoLevel() + 1); }},
        {"recovery project at the end of a session", ETold::LogOnly,
         [&] { return m_Window->GetUserDataPath() + QStringLiteral("Recover") + QLatin1String(kProjectExtension); },
         [&](int) -> std::optional<bool> {
             return m_Window->SaveRecoveryProject(m_Window->GetUserDataPath() + QStringLiteral("Recover") +
                                                  QLatin1String(kProjectExtension));
         }},
        {"RAW development settings", ETold::Notice, [&] { return UserFile("rawdev.ini"); },
         [&](int) -> std::optional<bool> {
             return m_Window->findChild<HDRRAWDevelopmentWindow *>(QStringLiteral("raw_development_window"))
                 ->SaveSettings(QStringLiteral("rawdev"));
         }},
        {"RAW module user profile", ETold::Caller,
         [&] { return CRawModuleProfile::GetUserProfilesFolder() + QStringLiteral("/UserProfile0.prf"); },
         [&](int round) -> std::optional<bool> {
             CRawModuleProfile profile;
             profile.SetFromFileName(QStringLiteral("UserProfile0.prf"));
             profile.sData.strName = QStringLiteral("Mine %1").arg(round);
             profile.sData.iType = CRawModuleProfile::eUSER;
             return profile.WriteFile(&m_sCause);
         }},
        {"user preset, renamed in its box", ETold::Box, [&] { return UserPresetBox()->postProcessing->GetFilePath(); },
         [&](int round) -> std::optional<bool> {
             // A stack of a few presets: a file of several pages.
             if (round == 1)
                 for (const QString &name : QDir(HDRPresetsDockWidget::SystemPresetFolder())
                                                .entryList({QStringLiteral("velquinpp_v2_*.ini")})
                                                .mid(0, 6))
                     UserPresetBox()->postProcessing->AppendPreset(HDRPresetsDockWidget::SystemPresetFolder() + name);
             m_sPresetName = QStringLiteral("Mine %1").arg(round);
             // The new box is the last of the dock's list: scrolled into view, then clicked.
             QPushButton *rename = UserPresetBox()->renameButton;
             m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"))
                 ->findChild<QScrollArea *>()
                 ->ensureWidgetVisible(rename);
             qm_test::ClickInWindow(rename);
             if (round == 1)
                 EXPECT_EQ(QSettings(UserPresetBox()->postProcessing->GetFilePath(), QSettings::IniFormat)
                               .value(QStringLiteral("DisplayName"))
                               .toString(),
                           m_sPresetName);
             return std::nullopt;
         }},
        {"welcome page choice", ETold::Notice, [&] { return UserFile("welcome.ini"); },
         [&](int) -> std::optional<bool> {
             auto *welcome = m_Window->findChild<QDialog *>(QStringLiteral("m_pWelcomeWindow"));
             welcome->show();
             auto *box = welcome->findChild<QCheckBox *>(QStringLiteral("welcomeShowAlways"));
             QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
             welcome->hide();
             return std::nullopt;
         }},
        {"window layout", ETold::Notice, [&] { return UserFile("window.ini"); },
         [&](int) -> std::optional<bool> {
             m_Window->SaveWindowState(true);
             return std::nullopt;
         }},
        {"usage statistics", ETold::Notice, [&] { return m_Window->Statistic()->FilePath(); },
         [&](int) -> std::optional<bool> {
             m_Window->Statistic()->Add(QStringLiteral("m_iProgramStarted"), 1);
             return std::nullopt;
         }},
        {"interface style", ETold::Notice, [&] { return UserFile("stylecode.ini"); },
         [&](int round) -> std::optional<bool> {
             m_Window->StyleToFolderSettings(round, 0, true, 1, QStringLiteral("Sans"));
             return std::nullopt;
         }},
        {"language", ETold::Notice, [&] { return UserFile("language.ini"); },
         [&](int round) -> std::optional<bool> {
             CProgramState::Instance()->SetLocale(round == 1 ? QStringLiteral("de_DE") : QStringLiteral("en_GB"));
             return std::nullopt;
         }},
        {"batch format", ETold::Notice, [&] { return UserFile("batchsaveformat.ini"); },
         [&](int round) -> std::optional<bool> {
             m_Window->BatchWindow()->SaveFormatIndex(round);
             return std::nullopt;
         }},
        {"expanded sections", ETold::Notice, [&] { return UserFile("collapsibles.ini"); },
         [&](int round) -> std::optional<bool> {
             SaveCollapsibleState(QStringLiteral("FullDisk/Section"), round == 1);
             return std::nullopt;
         }},
        {"remembered folder", ETold::Notice, [&] { return UserFile("lastsaveformat.ini"); },
         [&](int round) -> std::optional<bool> {
             CFileDialogMemory::SetLastDialogPath(QStringLiteral("/pictures/%1").arg(round), QStringLiteral("fullDisk"),
                                                  false);
             return std::nullopt;
         }},
        {"history index", ETold::Notice, [&] { return m_Window->GetHistoryFolder() + QStringLiteral("index.ini"); },
         [&](int round) -> std::optional<bool> {
             QDir().mkpath(m_Window->GetHistoryFolder());
             m_Window->SetHistoryIndex(round);
             return std::nullopt;
         }},
        {"recent projects", ETold::Notice, [&] { return UserFile("recentprojects.ini"); },
         [&](int round) -> std::optional<bool> {
             AddRecentProject(QStringLiteral("/projects/p%1").arg(round) + QLatin1String(kProjectExtension));
             return std::nullopt;
         }},
        {"preset favourites", ETold::Notice, [&] { return HDRPresetGroupBox::FavouritesFilePath(); },
         [&](int round) -> std::optional<bool> {
             return HDRPresetGroupBox::setFavourite(true, QStringLiteral("/presets/p%1.ini").arg(round));
         }},
        {"install registration", ETold::Notice,
         [&] { return QDir::homePath() + QStringLiteral("/ProjectData/registration.ini"); },
         [&](int round) -> std::optional<bool> {
             writeInstallRegistration(programFolder + QString::number(round),
                                      QDir::homePath() + QStringLiteral("/ProjectData/registration.ini"));
             return std::nullopt;
         }},
        {"start counter", ETold::Notice, [&] { return UserFile("oem.ini"); },
         [&](int) -> std::optional<bool> {
             InstallationPageToOpen(programFolder);
             return std::nullopt;
         }},
        {"stencil corrections", ETold::Caller, [&] { return UserFile("corrections.stc"); },
         [&](int) -> std::optional<bool> {
             return m_Window->StencilPainter()->ExportStencils(UserFile("corrections.stc"), &m_sCause);
         }},
        {"brush settings", ETold::Caller, [&] { return UserFile("brush.spb"); },
         [&](int round) -> std::optional<bool> {
             CSePa_PaintParam brush = CSePa_PaintParam::sCreateParamSet().front();
             brush.AdaptToImage(0.5f);
             brush.SetBrushSizeRel(0.1f * float(round));
             return SaveSePaBrushSettings(UserFile("brush.spb"), brush, &m_sCause);
         }},
        {"texture database", ETold::Caller, [&] { return UserFile("textures.tdb"); },
         [&](int) -> std::optional<bool> {
             return PainterTextures::SaveDatabase(UserFile("textures.tdb"), nullptr, &m_sCause) == 0;
         }},
        {"registry store", ETold::Caller, [&] { return qm::platform::UserRegistry::filePath(); },
         [&](int round) -> std::optional<bool> {
             return qm::platform::UserRegistry::setValue(QStringLiteral("Software\\FullDisk"), QString(),
                                                         QString::number(round), &m_sCause);
         }},
    };

    // The preset's rename dialog gets the round's name; every message box is noted and closed.
    QStringList boxes;
    auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
        if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            input->setTextValue(m_sPresetName);
            input->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << qm_test::MessageBoxText(box);
            box->buttons().first()->click();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            dialog->reject();
        }
    });
    for (const SWriterCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = c.target();
        boxes.clear();
        CloseNotices();
        const qint64 freeBefore = FreeBytes();
        EXPECT_NE(qm_test::Quietly([&] { return c.write(1); }), std::optional<bool>(false));
        m_iFirstWriteBytes = freeBefore - FreeBytes();
        ASSERT_TRUE(QFileInfo(target).isFile()) << target.toStdString();
        ASSERT_TRUE(boxes.isEmpty() && Notices().isEmpty()) << boxes.join('\n').toStdString();

        // A disk full to its last byte, then one with room for part of the file, which a
        // writer that does not check what it wrote takes for a whole file.
        QList<qint64> rooms{0};
        if (const qint64 part = c.room ? c.room() : (QFileInfo(target).size() - 1) / 4096 * 4096; part > 0)
            rooms << part;
        for (const qint64 room : rooms) {
            SCOPED_TRACE(room == 0 ? "full disk" : "room for part of the file");
            WriteOnFullDisk(c, target, room, boxes);
        }
        // A writer that writes a file of its own each time is not stopped by the first one.
        if (!c.named) {
            SCOPED_TRACE("read-only file");
            WriteOnFullDisk(c, target, 0, boxes, true);
        }
    }
}

} // namespace main_window_full_disk_test
