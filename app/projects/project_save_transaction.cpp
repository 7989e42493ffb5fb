#include "projects/project_save_transaction.h"

#include "projects/project_files.h"
#include "projects/project_folders.h"

#include "foundation/program_version.h"

#include "platform/atomic_files.h"
#include "platform/system_info.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

namespace
{

// A hidden name of its own beside the project, so that the user's folder shows no trace
// while a save runs and two saves never meet.
QString SiblingName(const QString &folder, const QString &name, const char *role)
{
    return folder + QStringLiteral("/.") + name + QLatin1Char('.') + QLatin1String(role) + QLatin1Char('-') +
           QString::number(QRandomGenerator::global()->generate64(), 36);
}

bool Rename(const QString &from, const QString &to)
{
    // One system call: a file replaces its target at once, a folder takes a free name.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString SystemText(int error)
{
    return QString::fromLocal8Bit(qm::platform::systemErrorText(error).c_str());
}

bool Exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

CProjectSaveTransaction::CProjectSaveTransaction(const QString &projectPath)
{
    const SProjectPaths paths = ProjectPathsFor(projectPath);
    m_sProjectFile = paths.projectFile;
    m_sFolder = paths.folder.isEmpty() ? QStringLiteral(".") : paths.folder;
    // Always the new pair, whatever the name the project was read under.
    m_sDataFolder = m_sFolder + QLatin1Char('/') + paths.name + QLatin1String(kProjectDataExtension);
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
    return Fail(path, error != 0 ? SystemText(error) : QString());
}

bool CProjectSaveTransaction::SyncNewPair()
{
    QString cause;
    QDirIterator files(m_sTemporaryFolder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // Named as the user will look for it.
        if (!qm::platform::syncFileToDisk(file, &cause))
            return Fail(m_sDataFolder + file.mid(m_sTemporaryFolder.size()), cause);
    }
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

bool CProjectSaveTransaction::Begin()
{
    const QString name = QFileInfo(m_sProjectFile).fileName();
    errno = 0;
    if (!QDir().mkpath(m_sFolder))
        return FailWithErrno(m_sProjectFile);
    if (QFileInfo(m_sProjectFile).isDir())
        return Fail(m_sProjectFile, SystemText(EISDIR));
    // Something else where the data folder must go is not the project's to replace.
    const QFileInfo data(m_sDataFolder);
    if (data.exists() && !data.isDir())
        return Fail(m_sDataFolder, SystemText(ENOTDIR));
    m_sTemporaryFolder = SiblingName(m_sFolder, name, "saving");
    // A folder that refuses writing: the user is told of the project they asked for.
    if (!QDir().mkdir(m_sTemporaryFolder)) {
        m_sTemporaryFolder.clear();
        return FailWithErrno(m_sProjectFile);
    }
    m_sTemporaryFile = SiblingName(m_sFolder, name, "writing");
    QFile probe(m_sTemporaryFile);
    if (!probe.open(QIODevice::WriteOnly))
        return Fail(m_sProjectFile, probe.errorString());
    probe.close();
    // A replaced project file keeps its mode, owner and group, and one the user made
    // read-only is not replaced; a new one keeps what the system gave the probe (0666 less
    // the umask).
    QString cause;
    if (!qm::platform::adoptReplacedFileAttributes(m_sTemporaryFile, m_sProjectFile, &cause))
        return Fail(m_sProjectFile, cause);
    return true;
}

bool CProjectSaveTransaction::Commit()
{
    if (m_sTemporaryFile.isEmpty() || m_sTemporaryFolder.isEmpty())
        return false;
    if (!SyncNewPair())
        return false;
    const QString project = QFileInfo(m_sProjectFile).fileName();
    QString aside;
    if (Exists(m_sDataFolder)) {
        aside = SiblingName(m_sFolder, project, "replaced");
        if (!Rename(m_sDataFolder, aside))
            return FailWithErrno(m_sDataFolder);
    }
    if (!Rename(m_sTemporaryFolder, m_sDataFolder)) {
        const int error = errno;
        if (!aside.isEmpty())
            Rename(aside, m_sDataFolder);
        errno = error;
        return FailWithErrno(m_sDataFolder);
    }
    if (!Rename(m_sTemporaryFile, m_sProjectFile)) {
        const int error = errno;
        // The new folder goes back to its temporary name, to be discarded.
        Rename(m_sDataFolder, m_sTemporaryFolder);
        if (!aside.isEmpty())
            Rename(aside, m_sDataFolder);
        errno = error;
        return FailWithErrno(m_sProjectFile);
    }
    m_bCommitted = true;
    m_sTemporaryFile.clear();
    m_sTemporaryFolder.clear();
    if (!aside.isEmpty())
        RemoveProjectFolder(aside);
    return true;
}
