#pragma once
// The objects that own a project's state (the current exposure series, the docks, the
// crop window, RAW module and selective painter) derive from IProject as a further base.
// Constructing that part enters the object into g_ProjectParticipants, destroying it
// removes it again, so saving and opening a project walks the list without knowing the
// participants. The order of construction is the order of saving and loading.
//
// Project files come from other people and machines. A participant reads what is sound
// and reports what it could not read (a missing or damaged file, a key of the wrong
// type) with ReportLoadProblem; a participant whose files could not be written says so
// with ReportSaveFailure, and the project code then keeps the earlier project.

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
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
    // participant removed during the walk is not called any more. Saving returns false
    // when a participant reported a failure during the walk.
    static bool SaveAllParticipants(QSettings *projectSettings, const QString &dataFolderPath);
    // Raises the project-loading flag for the walk.
    static void LoadAllParticipants(QSettings *projectSettings, const QString &dataFolderPath);
    // True while LoadAllParticipants runs.
    static bool IsProjectLoading();

    // ---- Problems of the project being read or written, in the order reported; the
    // project code empties both lists before it starts.
    static void ReportLoadProblem(const QString &text);
    static void ReportSaveFailure(const QString &text);
    static QStringList LoadProblems();
    static QStringList SaveFailures();
    static void ClearProblems();

    // The path of a file of the data folder, named by the participant; empty when the
    // name is no plain file name ("..", a separator, a drive or an absolute path) or when
    // an existing entry of that name leads out of the folder (a link to elsewhere). A
    // project from elsewhere can thus never make the program read or write outside its
    // data folder.
    static QString DataFilePath(const QString &dataFolderPath, const QString &fileName);

protected:
    // A copy is a participant of its own; assignment leaves both entries as they are.
    IProject(const IProject &);
    IProject &operator=(const IProject &) { return *this; }
};

// Holds the place in the walk of a part that is built on first use: the walk builds the part
// through the given function and hands the call on, so that a project is saved and loaded by
// the same participants in the same order whether the part was built before or not. The
// part's builder takes the part itself out of the list (TakePlace), as this place stands for it.
class CProjectPlace : public IProject
{
public:
    explicit CProjectPlace(std::function<IProject *()> build) : m_Build(std::move(build)) {}

    void SaveProject(QSettings *projectSettings, QString dataFolderPath) override;
    void LoadProject(QSettings *projectSettings, QString dataFolderPath) override;

    static void TakePlace(IProject *part) { Unregister(part); }

private:
    std::function<IProject *()> m_Build;
};

// Not owning; registration order, no duplicates.
extern std::vector<IProject *> g_ProjectParticipants;
