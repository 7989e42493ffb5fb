#pragma once
// The objects that own a project's state (the current exposure series, the docks, the
// crop window, RAW module and selective painter) derive from IProject as a further base.
// Constructing that part enters the object into g_ProjectParticipants, destroying it
// removes it again, so saving and opening a project walks the list without knowing the
// participants. The order of construction is the order of saving and loading.

#include <QString>

#include <vector>

class QSettings;

class IProject
{
public:
    IProject();
    virtual ~IProject();

    // Writes the participant's keys (under its own key prefix) into the project's ini
    // file and its own files into the data folder.
    virtual void SaveProject(QSettings *projectSettings, QString dataFolderPath) = 0;
    virtual void LoadProject(QSettings *projectSettings, QString dataFolderPath) = 0;

    // Enters a participant into the list unless it is listed already.
    static void Register(IProject *participant);
    // Removes the first entry equal to the participant; the others keep their order.
    static void Unregister(IProject *participant);

    // Calls every participant in list order with the same settings and folder. A
    // participant removed during the walk is not called any more.
    static void SaveAllParticipants(QSettings *projectSettings, const QString &dataFolderPath);
    static void LoadAllParticipants(QSettings *projectSettings, const QString &dataFolderPath);

protected:
    // A copy is a participant of its own; assignment leaves both entries as they are.
    IProject(const IProject &);
    IProject &operator=(const IProject &) { return *this; }
};

// Not owning; registration order, no duplicates.
extern std::vector<IProject *> g_ProjectParticipants;
