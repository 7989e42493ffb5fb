#pragma once
// Saving a project never damages the one it replaces, and a save cut short at any instant
// (a crash, a kill, a power cut) leaves a whole project: the earlier one or the new one.
//
//   CProjectSaveTransaction save(projectPath);
//   if (!save.Begin(saveMode))           // save.FailedPath() names what could not be made
//       ...;
//   save.WriteProjectFile([&](QSettings &settings) {
//       ... "SaveStamp" = save.Stamp(), the keys, and the participants' files into
//       save.DataFolder() ...
//   });
//   if (!save.Commit())                  // swaps the new pair in
//       ...;
//
// A project is two names, the project file and the data folder beside it, and no system
// call replaces two names at once. So every save has a stamp of its own, written into the
// project file ("SaveStamp") and into the data folder (project_files.h), and the pair is
// replaced in this order, each step one rename (the pieces' hidden names are in
// project_save_names.h):
//   1. the new data folder and project file are written under hidden names ("saving",
//      "writing") and flushed to the disk;
//   2. the data folder is renamed to its "staged" name;
//   3. the new project file replaces the old one: from here on the project is the new one;
//   4. the old data folder is renamed to its "replaced" name and the staged folder takes the
//      data folder's name;
//   5. the old data folder is removed.
// Until step 3 the old pair stands untouched. From step 3 until step 4 is done the project
// file names a stamp that its data folder does not carry; the folder that does is the
// staged one beside it, whole since step 1. CompleteInterruptedProjectSave finds that
// state and finishes step 4; every open and every save of the project runs it first. A
// reader that finds a mismatch without the staged folder refuses the project rather than
// read its keys with another save's data.
//
// A save holds its lock file from before its first piece until after its last: what a save
// left whose lock nobody holds (a crash, a kill) is removed by the next open or save of the
// project, the staged folder the project file names excepted, which that open puts in place.
// A save under way in another copy of the program is never touched.
//
// A data folder that is a link (moved to another disk) stays a link to the same place: the
// new data folder is made beside the folder the link points to and takes that folder's name
// there. A link that leads nowhere, or to something that is not a folder, fails the save. A
// project file that is a link stays one too: the file it points to is replaced.
//
// The subfolders of the earlier data folder (undo points, the RAW module's and the
// painter's folders, and whatever else a user keeps there) are kept: the new folder gets
// them as hard links (copies where the file system has none) before anything is written,
// so that the earlier data folder stays whole until it is replaced. Writers into the data
// folder replace files, never write into them, so a linked file is never changed for both.
// The loose files of the earlier folder are not taken: the participants write theirs anew.

#include "projects/project_save_names.h"

#include "platform/own_temporaries.h"

#include <QString>

#include <functional>

class QSettings;

class CProjectSaveTransaction
{
public:
    explicit CProjectSaveTransaction(const QString &projectPath);
    // Removes what an uncommitted save wrote.
    ~CProjectSaveTransaction();
    CProjectSaveTransaction(const CProjectSaveTransaction &) = delete;
    CProjectSaveTransaction &operator=(const CProjectSaveTransaction &) = delete;

    // Finishes an interrupted earlier save of the project, creates the project's folder
    // when missing and the temporary data folder with the earlier one's subfolders, stamped
    // with this save and the packing mode its image data is written with. The new folders
    // take the earlier ones' modes, owners and groups; a data folder that nobody may write
    // is not replaced (the save fails, naming it).
    bool Begin(int saveMode);
    // Where the new project is written until Commit.
    QString ProjectFile() const { return m_sTemporaryFile; }
    // Writes the new project file whole, with the keys `fill` sets (see atomic_files.h); false,
    // with the cause, when it could not.
    bool WriteProjectFile(const std::function<void(QSettings &)> &fill, QString *cause);
    QString DataFolder() const { return m_sTemporaryFolder; }
    // The stamp of this save, for the project file's "SaveStamp".
    QString Stamp() const { return m_sStamp; }
    // Gives the new pair the project's names and removes the old pair. After a failure
    // once the project file was replaced, the new project stands all the same and is
    // finished by the next open or save; Committed() then says so.
    bool Commit();
    bool Committed() const { return m_bCommitted; }
    // After a failure: the file or folder that could not be made or replaced, and why (the
    // system's text).
    QString FailedPath() const { return m_sFailedPath; }
    QString FailureCause() const { return m_sFailureCause; }

    // The project's own names: its file, and its data folder (the folder a link there points to).
    QString TargetProjectFile() const { return m_sProjectFile; }
    QString TargetDataFolder() const { return m_sDataFolder; }

    // For tests of a save cut short: called with the name of each step of Begin and
    // Commit as it is reached ("begun", "writing" once the project file's keys are set and
    // before the file is written, "written", "flushed", "staged", "committed", "set aside",
    // "in place", "done").
    using StepHook = void (*)(const char *step);
    static void SetStepHook(StepHook hook);

private:
    bool Fail(const QString &path, const QString &cause);
    bool FailWithErrno(const QString &path);
    bool TakeLock();
    bool KeepSubfolders();
    bool SyncNewPair();
    void Discard();

    SProjectSavePlaces m_Places;
    QString m_sProjectFile;
    QString m_sDataFolder;
    QString m_sFolder;
    QString m_sStamp;
    QString m_sTemporaryFile;
    QString m_sTemporaryFolder;
    QString m_sFailedPath;
    QString m_sFailureCause;
    bool m_bCommitted = false;
    // Held from Begin until the save is over (see above), what it discards included.
    qm::platform::CMarkedTemporary m_Lock;
};

enum class EInterruptedSave {
    None,      // nothing was pending: the project is as its last save left it
    Completed, // a save cut short after its project file was replaced is finished now
    Failed,    // such a save was found, but its data folder could not be put in place
};

// Removes a project that has served (the recovery project once it was declined or loaded):
// its file, its data folder (a link as a link) and what any of its dead saves left beside
// them, staged and set-aside data folders included, which no later start would take for a
// leftover once the project file is gone.
void RemoveProjectWithSaveLeftovers(const QString &projectPath);

// Brings the data folder of a project whose save was cut short into place (step 4 above)
// and removes what the project's dead saves left that is no longer needed, also where no
// project file is there yet (a first save killed) or it names no stamp. A project file that
// cannot be read whole is left alone with all its saves left, and so is a save another copy of
// the program has under way.
EInterruptedSave CompleteInterruptedProjectSave(const QString &projectPath);
