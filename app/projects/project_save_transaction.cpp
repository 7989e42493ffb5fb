#include "projects/project_save_transaction.h"

#include "projects/project_files.h"
#include "projects/project_folders.h"

#include "foundation/program_version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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

bool CProjectSaveTransaction::Fail(const QString &path)
{
    m_sFailedPath = path;
    Discard();
    return false;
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
    if (!QDir().mkpath(m_sFolder) || QFileInfo(m_sProjectFile).isDir())
        return Fail(m_sProjectFile);
    // Something else where the data folder must go is not the project's to replace.
    const QFileInfo data(m_sDataFolder);
    if (data.exists() && !data.isDir())
        return Fail(m_sDataFolder);
    m_sTemporaryFolder = SiblingName(m_sFolder, name, "saving");
    // A folder that refuses writing: the user is told of the project they asked for.
    if (!QDir().mkdir(m_sTemporaryFolder)) {
        m_sTemporaryFolder.clear();
        return Fail(m_sProjectFile);
    }
    m_sTemporaryFile = SiblingName(m_sFolder, name, "writing");
    QFile probe(m_sTemporaryFile);
    if (!probe.open(QIODevice::WriteOnly))
        return Fail(m_sProjectFile);
    probe.close();
    // A replaced project file keeps its permissions, a new one gets the usual ones.
    QFile::setPermissions(m_sTemporaryFile, QFile::exists(m_sProjectFile) ? QFile::permissions(m_sProjectFile)
                                                                          : QFile::ReadOwner | QFile::WriteOwner |
                                                                                QFile::ReadGroup | QFile::ReadOther);
    return true;
}

bool CProjectSaveTransaction::Commit()
{
    if (m_sTemporaryFile.isEmpty() || m_sTemporaryFolder.isEmpty())
        return false;
    const QString project = QFileInfo(m_sProjectFile).fileName();
    QString aside;
    if (Exists(m_sDataFolder)) {
        aside = SiblingName(m_sFolder, project, "replaced");
        if (!Rename(m_sDataFolder, aside))
            return Fail(m_sDataFolder);
    }
    if (!Rename(m_sTemporaryFolder, m_sDataFolder)) {
        if (!aside.isEmpty())
            Rename(aside, m_sDataFolder);
        return Fail(m_sDataFolder);
    }
    if (!Rename(m_sTemporaryFile, m_sProjectFile)) {
        // The new folder goes back to its temporary name, to be discarded.
        Rename(m_sDataFolder, m_sTemporaryFolder);
        if (!aside.isEmpty())
            Rename(aside, m_sDataFolder);
        return Fail(m_sProjectFile);
    }
    m_bCommitted = true;
    m_sTemporaryFile.clear();
    m_sTemporaryFolder.clear();
    if (!aside.isEmpty())
        RemoveProjectFolder(aside);
    return true;
}
