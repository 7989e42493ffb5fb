#include "projects/project_save_transaction.h"

#include "projects/project_files.h"
#include "projects/project_folders.h"

#include "foundation/program_version.h"

#include "platform/atomic_files.h"
#include "platform/own_temporaries.h"
#include "platform/system_info.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace
{

CProjectSaveTransaction::StepHook g_SaveStepHook = nullptr;

void SaveStep(const char *step)
{
    if (g_SaveStepHook)
        g_SaveStepHook(step);
}

QString NewSaveId()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

bool SaveRename(const QString &from, const QString &to)
{
    // One system call: a file replaces its target at once, a folder takes a free name.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString SaveSystemText(int error)
{
    return QString::fromLocal8Bit(qm::platform::systemErrorText(error).c_str());
}

bool SaveEntryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A rename is on the disk only once its folder is.
void SyncSaveFolder(const QString &folder)
{
    QString ignored;
    qm::platform::syncFileToDisk(folder, &ignored);
}

// A folder the save makes in the place of `earlier` takes what its owner set on it: its mode
// (mkdir gives the mode less the umask) and its owner and group where the process may set
// them. The owner goes first, as a change of owner clears the set-id bits of the mode.
void TakeOverFolderAttributes(const QString &folder, const struct stat &earlier)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::chown(name.constData(), earlier.st_uid, earlier.st_gid) != 0)
        (void)!::chown(name.constData(), uid_t(-1), earlier.st_gid);
    (void)!::chmod(name.constData(), earlier.st_mode & 07777);
}

// Recreates the folder `source` as `target`: its folders anew, its files as hard links to
// the same data (copies where the file system has no links), its links with the same
// text; nothing behind a link is touched. On failure *failedPath is what could not be
// made and *cause why.
bool LinkSaveFolderTree(const QString &source, const QString &target, QString *failedPath, QString *cause)
{
    const auto fail = [&](const QString &path, int error) {
        *failedPath = path;
        *cause = error != 0 ? SaveSystemText(error) : QString();
        return false;
    };
    struct stat sourceInfo = {};
    const bool sourceKnown = ::lstat(QFile::encodeName(source).constData(), &sourceInfo) == 0;
    // Writable by its owner until its entries are made; its own mode comes last.
    if (::mkdir(QFile::encodeName(target).constData(), 0700) != 0)
        return fail(target, errno);
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString to = target + QLatin1Char('/') + entry.fileName();
        const QByteArray from8 = QFile::encodeName(entry.filePath());
        const QByteArray to8 = QFile::encodeName(to);
        if (entry.isSymLink()) {
            char text[PATH_MAX];
            const ssize_t length = ::readlink(from8.constData(), text, sizeof text - 1);
            if (length < 0)
                return fail(to, errno);
            text[length] = '\0';
            if (::symlink(text, to8.constData()) != 0)
                return fail(to, errno);
        } else if (entry.isDir()) {
            if (!LinkSaveFolderTree(entry.filePath(), to, failedPath, cause))
                return false;
        } else if (entry.isFile()) {
            if (::link(from8.constData(), to8.constData()) == 0)
                continue;
            QFile file(entry.filePath());
            if (!file.copy(to)) {
                *failedPath = to;
                *cause = file.errorString();
                return false;
            }
        }
        // Pipes, sockets and devices are no part of a project.
    }
    if (sourceKnown)
        TakeOverFolderAttributes(target, sourceInfo);
    return true;
}

// Whether `path` is the staged data folder of the save stamped `stamp`.
bool IsStagedDataOf(const QString &path, const QString &stamp)
{
    const QFileInfo staged(path);
    return staged.isDir() && !staged.isSymLink() && ReadDataFolderStamp(path).stamp == stamp;
}

// Steps 4 and 5 of a save (see the header) of the save stamped `stamp`. *error is the
// system's error of a failure.
EInterruptedSave PutStagedDataInPlace(const SProjectSavePlaces &places, const QString &stamp, int *error)
{
    *error = 0;
    // Named as this program names it, or as an earlier version did.
    QString staged = ProjectSavePiecePath(places, EProjectSaveRole::Staged, stamp);
    if (!IsStagedDataOf(staged, stamp)) {
        staged = places.dataParent + QStringLiteral("/.") + places.projectName + QStringLiteral(".staged-") + stamp;
        if (!IsStagedDataOf(staged, stamp))
            return EInterruptedSave::None;
    }
    QString aside;
    if (SaveEntryExists(places.dataFolder)) {
        aside = ProjectSavePiecePath(places, EProjectSaveRole::Replaced, stamp);
        if (!SaveRename(places.dataFolder, aside)) {
            *error = errno;
            return EInterruptedSave::Failed;
        }
        SaveStep("set aside");
    }
    if (!SaveRename(staged, places.dataFolder)) {
        *error = errno;
        if (!aside.isEmpty())
            SaveRename(aside, places.dataFolder);
        return EInterruptedSave::Failed;
    }
    SyncSaveFolder(places.dataParent);
    SaveStep("in place");
    if (!aside.isEmpty())
        RemoveProjectFolder(aside);
    return EInterruptedSave::Completed;
}

// What dead saves of the project left behind, but the staged data folder of `keptStamp`.
void RemoveSaveLeftovers(const SProjectSavePlaces &places, const QString &keptStamp)
{
    RemoveDeadProjectSavePieces(places, FindProjectSavePieces(places, keptStamp), keptStamp, QDateTime(),
                                ProjectSaveRunStart());
}

} // namespace

void CProjectSaveTransaction::SetStepHook(StepHook hook)
{
    g_SaveStepHook = hook;
}

EInterruptedSave CompleteInterruptedProjectSave(const QString &projectPath)
{
    const SProjectPaths paths = ProjectPathsFor(projectPath);
    // A project file that cannot be read whole may name any of what its saves left: nothing is
    // touched. One that is not there (a first save killed) or names no stamp keeps nothing.
    QString stamp;
    if (paths.oldFormat || QFileInfo(paths.projectFile).isDir() || !ReadProjectFileSaveStamp(paths.projectFile, &stamp))
        return EInterruptedSave::None;
    const SProjectSavePlaces places = ProjectSavePlacesFor(paths.projectFile);
    EInterruptedSave result = EInterruptedSave::None;
    if (!stamp.isEmpty() && ReadDataFolderStamp(places.dataFolder).stamp != stamp) {
        int error = 0;
        {
            // The save itself may still be on its way, in another copy of the program.
            qm::platform::CEntryClaim claim;
            if (!claim.Take(ProjectSavePiecePath(places, EProjectSaveRole::Lock, stamp)))
                return EInterruptedSave::None;
            result = PutStagedDataInPlace(places, stamp, &error);
            claim.Remove();
        }
        if (result == EInterruptedSave::Completed)
            std::printf("Completed the interrupted save of %s\n", qPrintable(paths.projectFile));
        else if (result == EInterruptedSave::Failed)
            std::printf("Could not complete the interrupted save of %s: %s\n", qPrintable(paths.projectFile),
                        qPrintable(SaveSystemText(error)));
        std::fflush(stdout);
    }
    // After a failure the folders stay as they are for the next attempt.
    if (result != EInterruptedSave::Failed)
        RemoveSaveLeftovers(places, stamp);
    return result;
}

void RemoveProjectWithSaveLeftovers(const QString &projectPath)
{
    const SProjectPaths paths = ProjectPathsFor(projectPath);
    const SProjectSavePlaces places = ProjectSavePlacesFor(paths.projectFile);
    // Found while the project file still names its stamp.
    const QList<SProjectSavePiece> pieces = FindProjectSavePieces(places, ProjectFileSaveStamp(paths.projectFile));
    QFile::remove(paths.projectFile);
    RemoveProjectFolder(paths.dataFolder);
    RemoveDeadProjectSavePieces(places, pieces, QString(), QDateTime(), ProjectSaveRunStart());
}

CProjectSaveTransaction::CProjectSaveTransaction(const QString &projectPath)
    : m_Places(ProjectSavePlacesFor(projectPath)), m_sStamp(NewSaveId())
{
    m_sProjectFile = m_Places.projectFile;
    m_sFolder = m_Places.folder;
    // Always the new pair, whatever the name the project was read under; behind a link, the
    // folder it points to.
    m_sDataFolder = m_Places.dataFolder;
}

CProjectSaveTransaction::~CProjectSaveTransaction()
{
    if (!m_bCommitted)
        Discard();
}

bool CProjectSaveTransaction::Fail(const QString &path, const QString &cause)
{
    m_sFailedPath = path;
    m_sFailureCause = cause;
    Discard();
    return false;
}

bool CProjectSaveTransaction::FailWithErrno(const QString &path)
{
    // Taken before the clean-up can set another error.
    const int error = errno;
    return Fail(path, error != 0 ? SaveSystemText(error) : QString());
}

bool CProjectSaveTransaction::TakeLock()
{
    // A stamp another save holds (of a chance of one in 2^64) takes another.
    for (int attempt = 0; attempt < 8; ++attempt) {
        QString cause;
        if (m_Lock.CreateAt(ProjectSavePiecePath(m_Places, EProjectSaveRole::Lock, m_sStamp),
                            qm::platform::EntryKind::File, 0600, &cause))
            return true;
        if (errno != EEXIST)
            return Fail(m_sProjectFile, cause);
        m_sStamp = NewSaveId();
    }
    return Fail(m_sProjectFile, SaveSystemText(EEXIST));
}

bool CProjectSaveTransaction::KeepSubfolders()
{
    const QFileInfo data(m_sDataFolder);
    // A link at the end of a link: nothing is taken from behind it.
    if (!data.isDir() || data.isSymLink())
        return true;
    const QFileInfoList folders = QDir(m_sDataFolder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : folders) {
        if (folder.isSymLink())
            continue;
        QString failed, cause;
        if (!LinkSaveFolderTree(folder.filePath(), m_sTemporaryFolder + QLatin1Char('/') + folder.fileName(), &failed,
                                &cause))
            // Named as the user will look for it.
            return Fail(m_sDataFolder + failed.mid(m_sTemporaryFolder.size()), cause);
    }
    return true;
}

bool CProjectSaveTransaction::SyncNewPair()
{
    QString cause;
    QDirIterator entries(m_sTemporaryFolder,
                         QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        // Folders as far as the file system flushes them (some refuse it for folders).
        if (entries.fileInfo().isDir()) {
            SyncSaveFolder(entry);
            continue;
        }
        // Named as the user will look for it.
        if (!qm::platform::syncFileToDisk(entry, &cause))
            return Fail(m_sDataFolder + entry.mid(m_sTemporaryFolder.size()), cause);
    }
    SyncSaveFolder(m_sTemporaryFolder);
    if (!qm::platform::syncFileToDisk(m_sTemporaryFile, &cause))
        return Fail(m_sProjectFile, cause);
    return true;
}

void CProjectSaveTransaction::Discard()
{
    if (!m_sTemporaryFile.isEmpty())
        QFile::remove(m_sTemporaryFile);
    if (!m_sTemporaryFolder.isEmpty())
        RemoveProjectFolder(m_sTemporaryFolder);
    m_sTemporaryFile.clear();
    m_sTemporaryFolder.clear();
}

bool CProjectSaveTransaction::Begin(int saveMode)
{
    errno = 0;
    if (!QDir().mkpath(m_sFolder))
        return FailWithErrno(m_sProjectFile);
    if (QFileInfo(m_sProjectFile).isDir())
        return Fail(m_sProjectFile, SaveSystemText(EISDIR));
    // Something else where the data folder must go is not the project's to replace; a link
    // there must lead to a folder, which is what the save replaces.
    struct stat data = {};
    if (::lstat(QFile::encodeName(m_sDataFolder).constData(), &data) != 0) {
        if (m_Places.linked)
            return FailWithErrno(m_sDataFolder);
    } else if (!S_ISDIR(data.st_mode)) {
        return Fail(m_sDataFolder, SaveSystemText(S_ISLNK(data.st_mode) ? ELOOP : ENOTDIR));
    }
    if (!TakeLock())
        return false;
    // An earlier save cut short is finished first: its data folder is the one whose
    // subfolders this save keeps.
    CompleteInterruptedProjectSave(m_sProjectFile);
    // The data folder is replaced as a file is: one that nobody may write (the user made it
    // read-only) stays as it is, and the new one keeps what its owner set on the earlier one
    // (a folder kept private stays private).
    struct stat earlierData = {};
    const bool replacesData =
        ::lstat(QFile::encodeName(m_sDataFolder).constData(), &earlierData) == 0 && S_ISDIR(earlierData.st_mode);
    if (replacesData && (earlierData.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return Fail(m_sDataFolder, SaveSystemText(EACCES));
    m_sTemporaryFolder = ProjectSavePiecePath(m_Places, EProjectSaveRole::Saving, m_sStamp);
    // A folder that refuses writing: the user is told of the project they asked for, or of the
    // data folder where it lies elsewhere.
    if (!QDir().mkdir(m_sTemporaryFolder)) {
        m_sTemporaryFolder.clear();
        return FailWithErrno(m_Places.linked ? m_sDataFolder : m_sProjectFile);
    }
    if (replacesData)
        TakeOverFolderAttributes(m_sTemporaryFolder, earlierData);
    m_sTemporaryFile = ProjectSavePiecePath(m_Places, EProjectSaveRole::Writing, m_sStamp);
    QFile probe(m_sTemporaryFile);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Fail(m_sProjectFile, probe.errorString());
    probe.close();
    // A replaced project file keeps its mode, owner and group, and one the user made
    // read-only is not replaced; a new one keeps what the system gave the probe (0666 less
    // the umask).
    QString cause;
    if (!qm::platform::adoptReplacedFileAttributes(m_sTemporaryFile, m_sProjectFile, &cause))
        return Fail(m_sProjectFile, cause);
    if (!KeepSubfolders())
        return false;
    // As for the probe: a disk without room is told of the project asked for.
    if (!WriteDataFolderStamp(m_sTemporaryFolder, m_sStamp, saveMode, &cause))
        return Fail(m_sProjectFile, cause);
    SaveStep("begun");
    return true;
}

bool CProjectSaveTransaction::WriteProjectFile(const std::function<void(QSettings &)> &fill, QString *cause)
{
    if (m_sTemporaryFile.isEmpty())
        return false;
    return qm::platform::writeIniFileAtomically(
        m_sTemporaryFile,
        [&](QSettings &settings) {
            fill(settings);
            SaveStep("writing");
        },
        cause);
}

bool CProjectSaveTransaction::Commit()
{
    if (m_sTemporaryFile.isEmpty() || m_sTemporaryFolder.isEmpty())
        return false;
    SaveStep("written");
    // A disk that takes its blocks late fails the save here, while the earlier pair is in
    // place; and no rename below reaches the disk before the data it names.
    if (!SyncNewPair())
        return false;
    SaveStep("flushed");
    const QString staged = ProjectSavePiecePath(m_Places, EProjectSaveRole::Staged, m_sStamp);
    if (!SaveRename(m_sTemporaryFolder, staged))
        return FailWithErrno(m_sDataFolder);
    m_sTemporaryFolder = staged;
    SyncSaveFolder(m_Places.dataParent);
    SaveStep("staged");
    // Behind a link, the file it points to: the link stays.
    if (!SaveRename(m_sTemporaryFile, m_Places.projectTarget))
        return FailWithErrno(m_sProjectFile);
    // From here on the project is the new one: the staged folder is its data until it takes
    // the data folder's name, and is no longer this save's to discard.
    m_bCommitted = true;
    m_sTemporaryFile.clear();
    m_sTemporaryFolder.clear();
    SyncSaveFolder(m_Places.targetFolder);
    SaveStep("committed");
    int error = 0;
    if (PutStagedDataInPlace(m_Places, m_sStamp, &error) != EInterruptedSave::Completed) {
        errno = error;
        return FailWithErrno(m_sDataFolder);
    }
    SaveStep("done");
    return true;
}
