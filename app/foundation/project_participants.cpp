/*
 * Keeps the list of objects that take part in saving and loading a project and runs both over it.
 * The constructors and the destructor of IProject maintain the list, and WalkParticipants copes
 * with changes made to it by the calls it hands out. Participants return nothing; they add texts
 * to two shared lists, which grow until ClearProblems empties them. No lock guards this state.
 */
#include "foundation/project_participants.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

std::vector<IProject *> g_ProjectParticipants;

namespace
{

bool g_bProjectLoading = false;
QStringList g_LoadProblems;
QStringList g_SaveFailures;

// Walks a snapshot of the list, skipping entries that left it in the meantime: a
// participant may destroy another one (a dock closing a window) while it loads.
template <typename Call> void WalkParticipants(Call call)
{
    const std::vector<IProject *> snapshot = g_ProjectParticipants;
    for (IProject *participant : snapshot) {
        // Only the address is compared, so a pointer whose object is gone is not dereferenced.
        const bool stillListed = std::find(g_ProjectParticipants.begin(), g_ProjectParticipants.end(), participant) !=
                                 g_ProjectParticipants.end();
        if (stillListed)
            call(participant);
    }
    // Participants created during the walk (the list grew) are visited too.
    for (size_t i = 0; i < g_ProjectParticipants.size(); ++i) {
        // The size is read anew on each pass because a call may grow the vector. If B adds C while
        // A and B are walked, this loop finds only C to be new.
        IProject *participant = g_ProjectParticipants[i];
        if (std::find(snapshot.begin(), snapshot.end(), participant) == snapshot.end())
            call(participant);
    }
}

} // namespace

IProject::IProject()
{
    // Only the address is stored: the derived part does not exist yet, so no virtual function may
    // be called on the entry until construction has ended.
    Register(this);
}

IProject::IProject(const IProject &)
{
    // An implicit copy constructor would register nothing, and the copy would be left out of
    // saving and loading.
    Register(this);
}

IProject::~IProject()
{
    Unregister(this);
}

void IProject::Register(IProject *participant)
{
    if (participant && std::find(g_ProjectParticipants.begin(), g_ProjectParticipants.end(), participant) ==
                           g_ProjectParticipants.end())
        g_ProjectParticipants.push_back(participant);
}

void IProject::Unregister(IProject *participant)
{
    // An unlisted address is no error: a part taken out by TakePlace comes here again from its
    // destructor.
    const auto entry = std::find(g_ProjectParticipants.begin(), g_ProjectParticipants.end(), participant);
    if (entry != g_ProjectParticipants.end())
        g_ProjectParticipants.erase(entry);
}

bool IProject::SaveAllParticipants(QSettings *projectSettings, const QString &dataFolderPath)
{
    // The count is compared because earlier failures may still be listed: 2 before and 3 after
    // means the walk added one, and the result is false.
    const qsizetype failuresBefore = g_SaveFailures.size();
    WalkParticipants([&](IProject *participant) { participant->SaveProject(projectSettings, dataFolderPath); });
    return g_SaveFailures.size() == failuresBefore;
}

void IProject::LoadAllParticipants(QSettings *projectSettings, const QString &dataFolderPath)
{
    // The earlier value is put back afterwards, not false, so a load nested in another keeps the
    // flag raised until the outer one ends.
    const bool wasLoading = std::exchange(g_bProjectLoading, true);
    WalkParticipants([&](IProject *participant) { participant->LoadProject(projectSettings, dataFolderPath); });
    g_bProjectLoading = wasLoading;
}

void CProjectPlace::SaveProject(QSettings *projectSettings, QString dataFolderPath)
{
    // An empty function or a null part makes the call do nothing. A part still in the list would
    // be called a second time by the walk.
    if (IProject *part = m_Build ? m_Build() : nullptr)
        part->SaveProject(projectSettings, dataFolderPath);
}

void CProjectPlace::LoadProject(QSettings *projectSettings, QString dataFolderPath)
{
    if (IProject *part = m_Build ? m_Build() : nullptr)
        part->LoadProject(projectSettings, dataFolderPath);
}

bool IProject::IsProjectLoading()
{
    return g_bProjectLoading;
}

void IProject::ReportLoadProblem(const QString &text)
{
    g_LoadProblems << text;
}

void IProject::ReportSaveFailure(const QString &text)
{
    g_SaveFailures << text;
}

QStringList IProject::LoadProblems()
{
    return g_LoadProblems;
}

QStringList IProject::SaveFailures()
{
    return g_SaveFailures;
}

void IProject::ClearProblems()
{
    g_LoadProblems.clear();
    g_SaveFailures.clear();
}

QString IProject::DataFilePath(const QString &dataFolderPath, const QString &fileName)
{
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
        fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName.contains(QLatin1Char(':')) || fileName.contains(QChar(0)))
        return QString();
    const QString path = dataFolderPath + QLatin1Char('/') + fileName;
    const QFileInfo entry(path);
    // exists() follows links and is false for one whose target is gone; without isSymLink such a
    // link would pass as a free name.
    if (!entry.exists() && !entry.isSymLink())
        return path;
    // An existing entry must be the folder's own: a link that leads elsewhere (or
    // nowhere) is not followed.
    const QString folder = QFileInfo(dataFolderPath).canonicalFilePath();
    const QString target = entry.canonicalFilePath();
    // Both sides are canonical, so a data folder that is itself reached through a link still
    // matches. With the folder /p/d, an entry a.raw linking to /x/a.raw resolves to the folder /x
    // and is refused, while a link to another file directly in /p/d passes.
    if (folder.isEmpty() || target.isEmpty() || QFileInfo(target).absolutePath() != folder)
        return QString();
    return path;
}
