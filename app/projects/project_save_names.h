#pragma once
// The hidden names of the pieces a project save makes beside the project (see
// project_save_transaction.h): ".<project file name>.<role>-<stamp>~<check>", marked as this
// program's (see platform/own_temporaries.h), the project's name shortened in them where it
// would take them past the folder's name length. Every piece of a save carries its stamp, and
// the save holds its lock file (role "lock") from before its first piece is made until after its
// last is gone: the pieces of a save whose lock file nobody holds are a dead save's, whichever
// process or program run made them.
//
// The pieces of the project file stand beside it; those of the data folder beside the data
// folder. Where a link stands in the place of either, they stand beside what it points to,
// which is what the save replaces: a data folder moved to another disk gets its new folder on
// that disk, and the link stays.
//
// Earlier versions named the pieces ".<project file name>.<role>-<stamp>" without a mark and
// held no lock. Such a piece is taken for the project's only where its save is proven the
// project's: the data folder among its pieces carries its stamp, its project file being
// written names it, or the project file does. A set-aside earlier data folder
// (".<project>.replaced-<id>") must carry a data folder's stamp of its own.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

enum class EProjectSaveRole {
    Saving,   // the new data folder being written
    Writing,  // the new project file being written
    Staged,   // the new data folder, whole, waiting for its place
    Replaced, // the earlier data folder, set aside
    Lock,     // the lock file the save holds
};

// Where a project's save puts its pieces.
struct SProjectSavePlaces {
    QString projectFile;   // as given
    QString folder;        // the folder of the project file's name, where the data folder's name is
    QString projectName;   // the project file's name
    QString projectTarget; // the file the save replaces: the end of a link in the project file's place
    QString targetFolder;  // the folder that holds it: its pieces and the save's lock file
    QString dataFolder;    // the data folder: the folder at the end of a link in its place
    QString dataLink;      // the data folder's own name beside the project file
    QString dataParent;    // the folder that holds the data folder: its pieces
    bool linked = false;   // a link stands in the data folder's place
};
// For the project at `projectFile`, always with the data folder of the new pair.
SProjectSavePlaces ProjectSavePlacesFor(const QString &projectFile);

// The piece's path: beside the project file for the project file and the lock, beside the data
// folder for the data folders.
QString ProjectSavePiecePath(const SProjectSavePlaces &places, EProjectSaveRole role, const QString &stamp);

struct SProjectSavePiece {
    QString path;
    EProjectSaveRole role = EProjectSaveRole::Saving;
    QString stamp;
    bool earlier = false; // named as an earlier version named them
};

// The pieces of the project's saves in both places; of earlier versions' pieces only those
// proven the project's (above). `projectStamp` is the stamp the project file names.
QList<SProjectSavePiece> FindProjectSavePieces(const SProjectSavePlaces &places, const QString &projectStamp);

// Removes those of `pieces` whose save is dead: while this holds its lock file, which goes
// last. A folder goes with all it holds (links as links, nothing behind them), a project file
// only as a plain file, with what the write of that file left; never a link. The staged
// folder of `keptStamp` stays. Marked pieces only when last changed before `before` (at any
// time when it is invalid: the lock alone tells a live save); earlier versions' pieces only
// when last changed before `earlierBefore`. Returns the paths removed.
QStringList RemoveDeadProjectSavePieces(const SProjectSavePlaces &places, const QList<SProjectSavePiece> &pieces,
                                        const QString &keptStamp, const QDateTime &before,
                                        const QDateTime &earlierBefore);

// The stamp of the save that wrote the project file, read past the settings library's cache of
// parsed files (which would hand a later open this reading); empty for a file without one, a
// damaged file, or a stamp this program does not make.
QString ProjectFileSaveStamp(const QString &projectFile);
// The same, false for a project file that is there but cannot be read whole: what its saves
// left may then be its data. A file not there names no stamp.
bool ReadProjectFileSaveStamp(const QString &projectFile, QString *stamp);

// The start of this run: what an earlier version's save left is older.
QDateTime ProjectSaveRunStart();
