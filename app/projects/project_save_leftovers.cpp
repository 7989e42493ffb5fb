#include "projects/project_save_leftovers.h"

#include "projects/project_files.h"
#include "projects/project_save_names.h"

#include <QFileInfo>

QStringList RemoveProjectSaveLeftovers(const QString &projectFile, const QDateTime &before)
{
    const SProjectSavePlaces places = ProjectSavePlacesFor(projectFile);
    const QString projectStamp = ProjectFileSaveStamp(places.projectFile);
    const QList<SProjectSavePiece> pieces = FindProjectSavePieces(places, projectStamp);
    if (pieces.isEmpty())
        return {};

    bool replaced = false;
    bool writing = false;
    for (const SProjectSavePiece &piece : pieces) {
        // A staged data folder whose stamp the project file names is the project's data until
        // the next open puts it in place: then nothing of the project's saves is touched.
        if (piece.role == EProjectSaveRole::Staged && !projectStamp.isEmpty() && piece.stamp == projectStamp)
            return {};
        replaced = replaced || piece.role == EProjectSaveRole::Replaced;
        writing = writing || piece.role == EProjectSaveRole::Writing;
    }
    const bool hasProject = QFileInfo(places.projectFile).isFile();
    const bool hasData = QFileInfo(places.dataFolder).isDir();
    // A save stopped between its renames leaves the earlier data folder set aside beside a new
    // project file not yet in its place: then the leftovers are the project.
    const bool whole = hasProject && hasData && !(replaced && writing);
    const bool nothing = !hasProject && !hasData && !replaced;
    if (!whole && !nothing)
        return {};
    return RemoveDeadProjectSavePieces(places, pieces, QString(), before, before);
}
