// What the rest of the program asks of the options: folders, external programs, the
// selected slot, undo amounts and the switches the foundation reads.

#include "options_test_support.h"

#include "foundation/options_access.h"

namespace options_accessors_test {

TEST_F(OptionsTest, FoldersFallBackToTheCurrentDirectoryWhenTheyDoNotExist)
{
    auto model = MakeModel();
    // The relative names are created in the process's current directory, the same one the expected
    // paths are built from.
    QDir().mkpath(QStringLiteral("results"));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(QStringLiteral("file.txt")).open(QIODevice::WriteOnly);
    OptionValues &v = model->Values();
    v.folders[COptionsModel::FolderProjects] = QDir::currentPath() + QStringLiteral("/gone");
    v.folders[COptionsModel::FolderSeries] = QString();
    v.folders[COptionsModel::FolderResults] = QDir::currentPath() + QStringLiteral("/results");
    v.folders[COptionsModel::FolderPresets] = QDir::currentPath() + QStringLiteral("/file.txt");

    EXPECT_EQ(model->GetProjectFolder(), QDir::currentPath());
    // A folder that was not set stays empty; the fallback is for a path that is set but names no
    // existing folder.
    EXPECT_EQ(model->GetSeriesFolder(), QString());
    EXPECT_EQ(model->GetResultsFolder(), v.folders[COptionsModel::FolderResults]);
    EXPECT_EQ(model->GetPresetsPath(), QDir::currentPath()); // a file is no folder
    // The five folders have the indexes 0 to 4; an index on either side of them gives an empty
    // text instead of reading past the array.
    EXPECT_EQ(model->GetFolder(5), QString());
    EXPECT_EQ(model->GetFolder(-1), QString());
}

TEST_F(OptionsTest, EditorPathsNameExistingPrograms)
{
    // Creates an empty file with the given permissions and returns its absolute path, the form in
    // which the cases store programs.
    auto make = [](const QString &name, QFile::Permissions permissions) {
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        file.setPermissions(permissions);
        return QDir::current().absoluteFilePath(name);
    };
    // Without an execute bit, Editor.EXE can be accepted for its suffix alone, in capitals too,
    // while notes.txt has neither suffix nor bit. The script is the reverse: no suffix, but
    // executable by its owner.
    const QFile::Permissions plain = QFile::ReadOwner | QFile::WriteOwner;
    const QString upperExe = make(QStringLiteral("Editor.EXE"), plain);
    const QString text = make(QStringLiteral("notes.txt"), plain);
    const QString script = make(QStringLiteral("editor"), plain | QFile::ExeOwner);

    // A path that is not accepted reads as an empty text; the stored path itself is not changed by
    // asking for it.
    struct Case {
        QString path;
        bool accepted;
    };
    const Case cases[] = {
        {upperExe, true},
        {text, false},
        {QDir::current().absoluteFilePath(QStringLiteral("missing.exe")), false},
        {script, true}, // programs here need no ".exe"
        {QDir::currentPath() + QStringLiteral("/"), false},
        {QString(), false},
    };
    auto model = MakeModel();
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.path.toStdString());
        model->Values().editorPaths[3] = testCase.path;
        EXPECT_EQ(model->GetEditorPath(3), testCase.accepted ? testCase.path : QString());
    }
    // Slots count from 0 to 11, so 12 is the first index past the end.
    EXPECT_EQ(model->GetEditorPath(12), QString());

    model->SetSelectedExternalEditor(3);
    EXPECT_EQ(model->GetSelectedEditorPath(), model->GetEditorPath(3));
}

TEST_F(OptionsTest, SelectingASlotOutsideTheTwelveChangesNothing)
{
    auto model = MakeModel();
    model->SetSelectedExternalEditor(11);
    EXPECT_EQ(model->Values().selectedSlot, 11);
    // A wrong slot is ignored, not moved to the nearest one. This differs from reading the file,
    // where index=12 selects slot 0.
    model->SetSelectedExternalEditor(12);
    model->SetSelectedExternalEditor(-1);
    EXPECT_EQ(model->Values().selectedSlot, 11);
    // Three dashes are the default name of a slot without a program of its own; a slot that does
    // not exist has an empty name instead.
    EXPECT_EQ(model->GetEditorName(11), QStringLiteral("---"));
    EXPECT_EQ(model->GetEditorName(12), QString());
}

TEST_F(OptionsTest, UndoAmountFollowsTheChoice)
{
    // No entry chosen (a file that named none of the list) drops no undo point.
    const std::pair<int, int> cases[] = {{0, 1},  {1, 5},         {2, 10},        {3, 20},
                                         {4, 50}, {5, 134217727}, {6, 134217727}, {-1, 134217727}};
    // One model serves all cases, because the amount is worked out from the current index at each
    // call.
    auto model = MakeModel();
    for (const auto &[entry, amount] : cases) {
        model->Values().undoAmountIndex = entry;
        EXPECT_EQ(model->GetUndoAmount(), amount) << "entry " << entry;
    }
}

TEST_F(OptionsTest, StartedModelIsTheProgramsOptionsUntilItGoes)
{
    {
        // The inner block ends the model's life before the last check, which expects the global
        // pointer to be cleared with it.
        auto model = MakeModel();
        model->InitializeFromFile();
        ASSERT_EQ(g_OptionSwitches, model.get());
        model->Values().autoSafeBox = false;
        // The switch follows the value at once, without an apply, and the information switch does
        // not depend on it.
        EXPECT_FALSE(g_OptionSwitches->AlwaysShowSecurityQueries());
        EXPECT_TRUE(g_OptionSwitches->AlwaysShowInformation());
    }
    EXPECT_EQ(g_OptionSwitches, nullptr);
}

TEST_F(OptionsTest, DefaultsOfOnePageLeaveTheOthersAlone)
{
    auto model = MakeModel();
    // The reference stays usable across both resets, since they change the values in place.
    OptionValues &v = model->Values();
    v.exportSuffix = QStringLiteral("X");
    v.jpgQuality.SetValue(20);
    v.editorPaths[2] = QStringLiteral("/x");
    v.editorNames[5] = QStringLiteral("Mine");

    // The fourth flag resets the file format page: the quality goes from 20 back to 95, while the
    // export suffix keeps its X.
    model->ResetPages(false, false, false, true, false);
    EXPECT_EQ(v.jpgQuality.value, 95);
    EXPECT_EQ(v.exportSuffix, QStringLiteral("X"));

    // The second flag resets the external programs together with the export texts, names and paths
    // of the slots included.
    model->ResetPages(false, true, false, false, false);
    EXPECT_EQ(v.exportSuffix, QStringLiteral("QUILLMERE"));
    EXPECT_EQ(v.editorPaths[2], QString());
    EXPECT_EQ(v.editorNames[5], QStringLiteral("---"));
    EXPECT_EQ(v.selectedSlot, 0);
}

} // namespace options_accessors_test
