#pragma once
// Saving a project never damages the one it replaces. The new project file and data
// folder are written under temporary names beside it; only when both are complete do
// they take the project's names, and the old pair is removed after that. A save that
// fails on the way (a full disk, a folder without permission, a participant whose files
// could not be written) leaves the earlier project exactly as it was, and no temporary
// file or folder behind.
//
//   CProjectSaveTransaction save(projectPath);
//   if (!save.Begin())                   // save.FailedPath() names what could not be made
//       ...;
//   Helper::WriteIniFileAtomically(save.ProjectFile(), [&](QSettings &settings) {
//       ... keys, and the participants' files into save.DataFolder() ...
//   });
//   if (!save.Commit())                  // swaps the new pair in
//       ...;
//
// Commit first flushes every new file to the disk: a disk that takes its blocks late
// fails the save there, while the earlier pair is still in place.
//
// Between the two renames of Commit the new data folder stands beside the old project
// file for an instant; a reader then finds data that does not match its keys and refuses
// it as damaged rather than reading the wrong image.

#include <QString>

class CProjectSaveTransaction
{
public:
    explicit CProjectSaveTransaction(const QString &projectPath);
    // Removes what an uncommitted save wrote.
    ~CProjectSaveTransaction();
    CProjectSaveTransaction(const CProjectSaveTransaction &) = delete;
    CProjectSaveTransaction &operator=(const CProjectSaveTransaction &) = delete;

    // Creates the project's folder when missing and the empty temporary data folder.
    bool Begin();
    // Where the new project is written until Commit.
    QString ProjectFile() const { return m_sTemporaryFile; }
    QString DataFolder() const { return m_sTemporaryFolder; }
    // Gives the new pair the project's names and removes the old pair.
    bool Commit();
    // After a failure: the file or folder that could not be made or replaced, and why (the
    // system's text).
    QString FailedPath() const { return m_sFailedPath; }
    QString FailureCause() const { return m_sFailureCause; }

    // The project's own names.
    QString TargetProjectFile() const { return m_sProjectFile; }
    QString TargetDataFolder() const { return m_sDataFolder; }

private:
    bool Fail(const QString &path, const QString &cause);
    bool FailWithErrno(const QString &path);
    bool SyncNewPair();
    void Discard();

    QString m_sProjectFile;
    QString m_sDataFolder;
    QString m_sFolder;
    QString m_sTemporaryFile;
    QString m_sTemporaryFolder;
    QString m_sFailedPath;
    QString m_sFailureCause;
    bool m_bCommitted = false;
};
