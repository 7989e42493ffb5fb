// The presets dock's preset files: the next user preset file, the import check, and the
// copy, rename, delete, import and export that the user drives through the dock's
// buttons and dialogs. No preset file of the user is lost or overwritten on the way.

#include "presets_test_support.h"

#include "app/foundation/modal_helpers.h"

#include "foundation/GUI/push_buttons.h"
#include "hdr/exposure_label.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace presets_dock_files_test {

using qm_test::PresetsDockFixture;
using qm_test::SPresetRecipe;

// Drives the presets dock over real preset files and compares the boxes it shows with what lies on
// disk. A test writes its files first and then calls Open, so the boxes start from these files:
// the two shipped presets are boxes 0 and 1, and a user preset follows as box 2. Shipped paths
// count from 1 and user paths from 0, so box 0 belongs to SystemPath(1). Clicks and dialogs block
// until they are answered, so the answers are armed beforehand. Security questions are switched
// off, except where a test is about them.
class PresetFiles : public PresetsDockFixture
{
protected:
    void SetUp() override
    {
        PresetsDockFixture::SetUp();
        // The order fixes the box numbers used below. Just the first preset has a search tag, and
        // the two first parameter values differ, so a copy can be traced back to its source.
        WriteSystemPresets({{QStringLiteral("Hafen"), QStringLiteral("natural"), QStringLiteral("Nacht"), 0.6f},
                            {QStringLiteral("Turm"), QStringLiteral("architecture"), QString(), 0.4f}});
        m_Options.options.securityQueries = false;
    }

    static QByteArray Bytes(const QString &path)
    {
        // A file that cannot be opened gives an empty array, just like an empty file, so the
        // comparisons rest on files that are known to exist.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs a click that opens a text dialog and enters the text.
    static void EnterText(QAbstractButton *button, const QString &text)
    {
        // Armed before the click, because the click does not return until the text dialog has
        // closed. The ASSERT keeps another kind of modal window from being filled in by mistake.
        const auto answer = qm_test::WhenModalShows([text](QWidget *modal) {
            auto *dialog = qobject_cast<QInputDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setTextValue(text);
            dialog->accept();
        });
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(PresetFiles, NextUserPresetFileIsOneAboveTheHighestNumber)
{
    // Gaps are not filled: with 0 to 4 and 7 in use the next number is 8, not 5. Six digits are
    // the least width and not a limit, as 1000000 is followed by 1000001.
    const struct {
        QStringList existing;
        const char *next;
    } cases[] = {
        {{}, "000000"},
        {{"000000", "000001", "000002", "000003", "000004", "000007"}, "000008"},
        {{"000000", "000001", "000002", "000003", "000004"}, "000005"},
        // Seven digits sort before six, and a name without a number sorts last.
        {{"000003", "1000000"}, "1000001"},
        {{"000003", "zz"}, "000004"},
    };
    // The dock is opened once, before the folder is changed for each case, so the path must come
    // from the folder's content at the time of the call.
    HDRPresetsDockWidget &dock = Open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.next);
        QDir(m_sUserFolder).removeRecursively();
        QDir().mkpath(m_sUserFolder);
        // The files are empty; their names are what counts here. Each temporary QFile closes its
        // file when it is destroyed.
        for (const QString &number : c.existing)
            QFile(m_sUserFolder + QStringLiteral("velquinpp_vu_") + number + QStringLiteral(".ini"))
                .open(QIODevice::WriteOnly);
        const QString path = dock.createNewPresetFilePath();
        EXPECT_EQ(path, m_sUserFolder + QStringLiteral("velquinpp_vu_%1.ini").arg(QLatin1String(c.next)));
        // The call just proposes a path. It neither creates the file nor gives a name that is
        // already taken.
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(PresetFiles, ImportCheckTellsWhyAFileIsRefused)
{
    HDRPresetsDockWidget &dock = Open();
    QTemporaryDir folder;
    const auto write = [&folder](const char *name, const QVariantMap &keys) {
        const QString path = folder.filePath(QLatin1String(name));
        // The settings object writes its keys to disk at the latest when it is destroyed at the
        // end of the lambda, so the file is complete when the caller gets the path.
        QSettings settings(path, QSettings::IniFormat);
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            settings.setValue(it.key(), it.value());
        return path;
    };
    // The smallest set of keys that is accepted. It has no version keys, so a preset without a
    // version is not refused for that.
    const QVariantMap header = {{QStringLiteral("TimeStamp"), 1600000000},
                                {QStringLiteral("DisplayName"), QStringLiteral("Neu")},
                                {QStringLiteral("Category"), QStringLiteral("fx")}};
    // Adds keys first and removes keys afterwards, on a copy, so the shared header stays the same
    // for the next case.
    const auto with = [&header](const QVariantMap &more, const QStringList &without = {}) {
        QVariantMap keys = header;
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            keys.insert(it.key(), it.value());
        for (const QString &key : without)
            keys.remove(key);
        return keys;
    };
    // The family is 2 unless a case names another one; with family 3 even the lower version 7.0.0
    // is refused.
    const auto version = [](int major, int minor, int build, int family = 2) {
        return QVariantMap{{QStringLiteral("VersionMajor"), major},
                           {QStringLiteral("VersionMinor"), minor},
                           {QStringLiteral("VersionBuild"), build},
                           {QStringLiteral("VersionFamily"), family}};
    };
    // Versions are compared part by part: 7.23.3822 still passes and build 3823 does not, while
    // 6.99.99999 passes because its major number is lower. The huge numbers fit into a 32-bit int,
    // but doubling one already overflows it. Cases with two reasons fix which one is reported: a
    // missing category wins over a missing time stamp and over the file name, and a newer version
    // wins over a missing name.
    const struct {
        QString path;
        int result;
    } cases[] = {
        {write("plain.ini", header), 0},
        {write("current.ini", with(version(7, 23, 3822))), 0},
        {write("older.ini", with(version(6, 99, 99999))), 0},
        {write("newer_build.ini", with(version(7, 23, 3823))), 4},
        {write("newer_minor.ini", with(version(7, 24, 0))), 4},
        {write("newer_major.ini", with(version(8, 0, 0))), 4},
        {write("other_family.ini", with(version(7, 0, 0, 3))), 4},
        {write("huge.ini", with(version(2000000000, 2000000000, 0))), 4},
        {write("no_stamp.ini", with({}, {QStringLiteral("TimeStamp")})), 1},
        {write("no_name.ini", with({}, {QStringLiteral("DisplayName")})), 2},
        {write("no_stamp_no_category.ini", with({}, {QStringLiteral("TimeStamp"), QStringLiteral("Category")})), 3},
        {write("newer_no_name.ini", with(version(8, 0, 0), {QStringLiteral("DisplayName")})), 4},
        {write("packpp_va_01.ini", header), 6},
        {write("brokenpp_va_01.ini", with({}, {QStringLiteral("Category")})), 3},
        {folder.filePath(QStringLiteral("missing.ini")), 3},
        // A shipped preset matches itself.
        {SystemPath(1), 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(dock.checkImportFile(c.path), c.result);
    }
}

TEST_F(PresetFiles, CopyMakesANewUserPresetAndLeavesTheSourceAlone)
{
    // Takes user number 0, so the copy has to become number 1 and must not replace this file.
    WritePreset(UserPath(0), {QStringLiteral("Alt"), QStringLiteral("user"), QString()});
    const QByteArray userBefore = Bytes(UserPath(0));
    HDRPresetsDockWidget &dock = Open();
    HDRPresetGroupBox *source = dock.boxAt(0);
    // Read before the copy, so that the comparison below shows a change of even one byte in the
    // shipped file.
    const QByteArray sourceBefore = Bytes(SystemPath(1));
    const uint32_t stampBefore = source->postProcessing->m_TimeStamp;
    // The signal is overloaded, so qOverload names the version with the two pointers. The count of
    // 1 further down means that the copy is applied once.
    QSignalSpy applied(&dock,
                       qOverload<CPostProcessing *, HDRPresetGroupBox *>(&HDRPresetsDockWidget::updatePostProcessing));

    EnterText(source->copyButton, QStringLiteral("Mein Hafen"));

    // Two shipped presets, the earlier user preset and the copy make four boxes, with the copy at
    // the end.
    ASSERT_EQ(dock.boxCount(), 4);
    HDRPresetGroupBox *copy = dock.boxAt(3);
    EXPECT_EQ(copy->postProcessing->GetFilePath(), UserPath(1));
    EXPECT_EQ(copy->postProcessing->GetName(), QStringLiteral("Mein Hafen"));
    // The copy changes its category from natural to user but keeps the search tag and the operator
    // values of its source.
    EXPECT_EQ(copy->postProcessing->GetCategory(), QStringLiteral("user"));
    EXPECT_EQ(copy->postProcessing->GetSearchTag(), QStringLiteral("Nacht"));
    EXPECT_NE(copy->postProcessing->m_TimeStamp, stampBefore);
    ASSERT_EQ(copy->postProcessing->Operators().size(), 1);
    EXPECT_FLOAT_EQ(copy->postProcessing->Operators()[0].Parameters[0].pfValues[0], 0.6f);
    EXPECT_TRUE(copy->isHighlighted());
    EXPECT_TRUE(copy->isUserPreset);
    EXPECT_EQ(applied.size(), 1);
    // Source and the earlier user preset are untouched, in memory and on disk.
    EXPECT_EQ(Bytes(SystemPath(1)), sourceBefore);
    EXPECT_EQ(Bytes(UserPath(0)), userBefore);
    // The copy must have a preset object of its own. If it shared the source's object, the new
    // path and time stamp would show up here too.
    EXPECT_EQ(source->postProcessing->GetFilePath(), SystemPath(1));
    EXPECT_EQ(source->postProcessing->m_TimeStamp, stampBefore);
    // The button's text counts the user presets, so the copy raises the number to 2.
    EXPECT_TRUE(dock.filterButton(1)->isEnabled());
    EXPECT_EQ(dock.filterButton(1)->text(), QStringLiteral("Benutzer: 2"));
}

TEST_F(PresetFiles, RenameAndTagAreSavedAndDeleteRemovesFileBoxAndFavourite)
{
    WritePreset(UserPath(0), {QStringLiteral("Alt"), QStringLiteral("user"), QString()});
    HDRPresetsDockWidget &dock = Open();
    HDRPresetGroupBox *own = dock.boxAt(2);
    EnterText(own->renameButton, QStringLiteral("Neu"));
    EXPECT_EQ(own->title(), QStringLiteral("user Neu"));
    // Read from the settings of the preset file and not from the box: the rename has to be saved
    // at once, without a further step.
    EXPECT_EQ(QSettings(UserPath(0), QSettings::IniFormat).value(QStringLiteral("DisplayName")).toString(),
              QStringLiteral("Neu"));
    EnterText(own->searchTagButton, QStringLiteral("Küste, Abend"));
    EXPECT_EQ(QSettings(UserPath(0), QSettings::IniFormat).value(QStringLiteral("SearchTag")).toString(),
              QStringLiteral("Küste, Abend"));
    // Words of any script: the umlaut belongs to its word.
    const auto *tags = dock.findChild<QComboBox *>(QStringLiteral("presetSearchTagComboBox"));
    // The tag is one string in the file, but the combo box offers its words one by one. findText
    // gives -1 for a word that is not listed.
    EXPECT_NE(tags->findText(QStringLiteral("Küste")), -1);
    EXPECT_NE(tags->findText(QStringLiteral("Abend")), -1);

    QTest::mouseClick(own->favouriteButton, Qt::LeftButton);
    ASSERT_TRUE(HDRPresetGroupBox::isFavourite(UserPath(0)));
    // An entry in other letter case goes with it: switched off is no favourite.
    HDRPresetGroupBox::setFavourite(true, UserPath(0).toUpper());
    HDRPresetGroupBox::setFavourite(false, UserPath(0));
    EXPECT_FALSE(HDRPresetGroupBox::isFavourite(UserPath(0)));
    // Made a favourite again, so that the deletion below has an entry to remove.
    HDRPresetGroupBox::setFavourite(true, UserPath(0));
    // The question answered "Nein" keeps everything.
    m_Options.options.securityQueries = true;
    {
        // In its own block, so that the handler is gone before the second click, which must delete
        // without a question.
        const auto answer = qm_test::WhenModalShows([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
        QTest::mouseClick(own->deleteButton, Qt::LeftButton);
    }
    ASSERT_EQ(dock.boxCount(), 3);
    EXPECT_TRUE(QFile::exists(UserPath(0)));
    m_Options.options.securityQueries = false;
    // This click removes the box, so own is not used after it.
    QTest::mouseClick(own->deleteButton, Qt::LeftButton);
    EXPECT_EQ(dock.boxCount(), 2);
    EXPECT_FALSE(QFile::exists(UserPath(0)));
    EXPECT_FALSE(HDRPresetGroupBox::isFavourite(UserPath(0)));
    // That was the last user preset, so the filter for user presets has nothing left to show and
    // is disabled.
    EXPECT_FALSE(dock.filterButton(1)->isEnabled());
}

TEST_F(PresetFiles, AFileThatCannotBeDeletedKeepsItsBoxAndIsReported)
{
    WritePreset(UserPath(0), {QStringLiteral("Alt"), QStringLiteral("user"), QString()});
    HDRPresetsDockWidget &dock = Open();
    HDRPresetGroupBox *own = dock.boxAt(2);
    // A folder now stands where the file was; removing it as a file fails.
    ASSERT_TRUE(QFile::remove(UserPath(0)));
    // The subfolder keeps the folder from being empty, so it could not be removed as an empty
    // folder either.
    ASSERT_TRUE(QDir().mkpath(UserPath(0) + QStringLiteral("/inside")));
    QString shown;
    {
        // Security questions are off here, so the window that appears is the report of the
        // failure. Its name is kept for the check and accepting it lets the click return.
        const auto answer = qm_test::WhenModalShows([&shown](QWidget *modal) {
            shown = modal->objectName();
            static_cast<QDialog *>(modal)->accept();
        });
        QTest::mouseClick(own->deleteButton, Qt::LeftButton);
    }
    EXPECT_EQ(shown, QStringLiteral("presetDeleteFailed"));
    // Two shipped presets and the user preset: the box may go just when its file is gone.
    EXPECT_EQ(dock.boxCount(), 3);
    EXPECT_TRUE(QFileInfo(UserPath(0)).isDir());
}

TEST_F(PresetFiles, ImportTakesPresetsOverAndReportsWhatItRefused)
{
    QTemporaryDir folder;
    const QString fresh = folder.filePath(QStringLiteral("fresh.ini"));
    WritePreset(fresh, {QStringLiteral("Frisch"), QStringLiteral("fx"), QStringLiteral("Neu")}, 1650000000);
    const QString faulty = folder.filePath(QStringLiteral("faulty.ini"));
    // Has neither a time stamp nor a category, so the import check refuses it.
    QSettings(faulty, QSettings::IniFormat).setValue(QStringLiteral("DisplayName"), QStringLiteral("x"));
    HDRPresetsDockWidget &dock = Open();

    QString report;
    {
        // The file dialog, then the report.
        const auto choose = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            // The folder is set before the names, because the names are entered relative to it.
            // Several files in one selection are written in quotes and separated by a space.
            dialog->setDirectory(folder.path());
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                ->setText(QStringLiteral("\"fresh.ini\" \"faulty.ini\""));
            // QFileDialog declares accept as protected, while it is public in QDialog, so the call
            // goes through the base class.
            static_cast<QDialog *>(dialog)->accept();
        });
        QTimer reportReader;
        // The report opens after the file dialog, within the same call, so a timer waits for it.
        // It checks the object name and thereby leaves the file dialog alone.
        QObject::connect(&reportReader, &QTimer::timeout, [&report] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box->objectName() == QLatin1String("presetImportReport")) {
                report = box->text();
                box->reject();
            }
        });
        reportReader.start(10);
        dock.importButtonClicked();
    }
    ASSERT_EQ(dock.boxCount(), 3);
    EXPECT_EQ(dock.boxAt(2)->postProcessing->GetFilePath(), UserPath(0));
    // The imported file is taken over byte for byte, so unlike a copy it keeps its category and
    // its time stamp.
    EXPECT_EQ(Bytes(UserPath(0)), Bytes(fresh));
    EXPECT_TRUE(dock.boxAt(2)->isHighlighted());
    EXPECT_EQ(report, QStringLiteral("<font color=\"#5fbf5f\">Importierte Presets:<br/> - fresh.ini</font><br/><br/>"
                                     "<font color=\"#bf5f5f\">Fehlerhafte Presets:<br/> - faulty.ini</font>"));
    // The copy is now a user preset of the same header: a second import finds it.
    EXPECT_EQ(dock.checkImportFile(fresh), 5);
}

TEST_F(PresetFiles, ExportWritesTheSelectedPresetAsTheUsersOwn)
{
    HDRPresetsDockWidget &dock = Open();
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("export.ini"));
    // Nothing selected: nothing asked, nothing written.
    dock.exportButtonClicked();
    EXPECT_FALSE(QFile::exists(target));

    // A click on the preview picture selects the box, and the selected preset is the one that is
    // exported.
    QTest::mouseClick(dock.boxAt(1)->previewLabel, Qt::LeftButton);
    QString offered;
    {
        const auto choose = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            // The offered name is read before it is overwritten. It is made of the category, a
            // space and the display name.
            offered = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            dialog->setDirectory(folder.path());
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("export.ini"));
            static_cast<QDialog *>(dialog)->accept();
        });
        dock.exportButtonClicked();
    }
    EXPECT_EQ(offered, QStringLiteral("architecture Turm"));
    QSettings exported(target, QSettings::IniFormat);
    // The category is changed to user in the exported file, while the checks at the end expect the
    // preset in the dock to keep its category and path.
    EXPECT_EQ(exported.value(QStringLiteral("Category")).toString(), QStringLiteral("user"));
    EXPECT_EQ(exported.value(QStringLiteral("DisplayName")).toString(), QStringLiteral("Turm"));
    EXPECT_NE(exported.value(QStringLiteral("TimeStamp")).toUInt(), 1700000001u);
    EXPECT_EQ(dock.boxAt(1)->postProcessing->GetFilePath(), SystemPath(2));
    EXPECT_EQ(dock.boxAt(1)->postProcessing->GetCategory(), QStringLiteral("architecture"));
}

TEST_F(PresetFiles, ExportOffersTheDisplayNameAsAFileNameOfTheFolder)
{
    // Replaces the shipped presets written by SetUp, and does so before Open, so that the dock
    // finds the name with the special characters.
    WriteSystemPresets({{QStringLiteral("Hafen"), QStringLiteral("natural"), QStringLiteral("Nacht"), 0.6f},
                        {QStringLiteral("Nord/Süd 1:2"), QStringLiteral("architecture"), QString(), 0.4f}});
    HDRPresetsDockWidget &dock = Open();
    QTemporaryDir folder;
    QTest::mouseClick(dock.boxAt(1)->previewLabel, Qt::LeftButton);
    ASSERT_EQ(dock.boxAt(1)->postProcessing->GetDisplayName(), QStringLiteral("Nord/Süd 1:2"));
    QString offered, offeredFolder;
    {
        const auto choose = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            offered = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            // A slash left in the name would be read as a folder: "architecture Nord/Süd 1:2"
            // would become the file "Süd 1:2" in a folder "architecture Nord". The folder is
            // therefore checked along with the name.
            offeredFolder = dialog->directory().absolutePath();
            dialog->setDirectory(folder.path());
            static_cast<QDialog *>(dialog)->accept();
        });
        dock.exportButtonClicked();
    }
    // The slash and the colon each become an underscore, while the spaces and the umlaut stay.
    EXPECT_EQ(offered, QStringLiteral("architecture Nord_Süd 1_2"));
    EXPECT_FALSE(offeredFolder.contains(QStringLiteral("Nord"))) << offeredFolder.toStdString();
    // Accepted as offered, the file lands in the chosen folder under that name.
    const QString target = folder.filePath(QStringLiteral("architecture Nord_Süd 1_2.ini"));
    ASSERT_TRUE(QFile::exists(target));
    // The replacement concerns the file name alone; the display name inside the file keeps its
    // slash and colon.
    EXPECT_EQ(QSettings(target, QSettings::IniFormat).value(QStringLiteral("DisplayName")).toString(),
              QStringLiteral("Nord/Süd 1:2"));
}

} // namespace presets_dock_files_test
