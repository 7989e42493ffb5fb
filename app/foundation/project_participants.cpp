#include "foundation/project_participants.h"

#include <algorithm>

std::vector<IProject *> g_ProjectParticipants;

namespace
{

// Walks a snapshot of the list, skipping entries that left it in the meantime: a
// participant may destroy another one (a dock closing a window) while it loads.
template <typename Call> void WalkParticipants(Call call)
{
    const std::vector<IProject *> snapshot = g_ProjectParticipants;
    for (IProject *participant : snapshot) {
        const bool stillListed = std::find(g_ProjectParticipants.begin(), g_ProjectParticipants.end(), participant) !=
                                 g_ProjectParticipants.end();
        if (stillListed)
            call(participant);
    }
}

} // namespace

IProject::IProject()
{
    Register(this);
}

IProject::IProject(const IProject &)
{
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
    const auto entry = std::find(g_ProjectParticipants.begin(), g_ProjectParticipants.end(), participant);
    if (entry != g_ProjectParticipants.end())
        g_ProjectParticipants.erase(entry);
}

void IProject::SaveAllParticipants(QSettings *projectSettings, const QString &dataFolderPath)
{
    WalkParticipants([&](IProject *participant) { participant->SaveProject(projectSettings, dataFolderPath); });
}

void IProject::LoadAllParticipants(QSettings *projectSettings, const QString &dataFolderPath)
{
    WalkParticipants([&](IProject *participant) { participant->LoadProject(projectSettings, dataFolderPath); });
}
