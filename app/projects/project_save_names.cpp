/*
 * Turns a project path into the places where a save puts its pieces, builds their names, finds
 * them again in those folders and deletes those of dead saves. ProjectSavePlacesFor comes first:
 * its result feeds the path builder, the search and the removal, and the removal works on the list
 * the search returns. Names are built and read back through the same role words and name stem, so
 * both sides must change together. The stamp ties the pieces of one save to each other, to its
 * lock and to the SaveStamp key of the project file.
 */
#include "projects/project_save_names.h"

#include "projects/project_files.h"

#include "foundation/program_version.h"

#include "pipeline/guarded_ini.h"
#include "platform/atomic_files.h"
#include "platform/own_temporaries.h"
#include "platform/system_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>

#include <sys/stat.h>

namespace
{

// These words are part of the names on disk and are repeated in both patterns of
// FindProjectSavePieces; changing one here alone would leave existing pieces unfound.
const char *SavePieceRoleName(EProjectSaveRole role)
{
    switch (role) {
    case EProjectSaveRole::Saving:
        return "saving";
    case EProjectSaveRole::Writing:
        return "writing";
    case EProjectSaveRole::Staged:
        return "staged";
    case EProjectSaveRole::Replaced:
        return "replaced";
    case EProjectSaveRole::Lock:
        break;
    }
    return "lock";
}

// Any word that is not one of the four becomes Lock, so callers pass only what a role pattern has
// matched.
EProjectSaveRole SavePieceRole(const QString &name)
{
    for (EProjectSaveRole role :
         {EProjectSaveRole::Saving, EProjectSaveRole::Writing, EProjectSaveRole::Staged, EProjectSaveRole::Replaced})
        if (name == QLatin1String(SavePieceRoleName(role)))
            return role;
    return EProjectSaveRole::Lock;
}

// Works on the text alone: "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
QString SavePieceFolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QStringList SavePieceEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// lstat looks at the entry itself, so a link is neither a folder nor a file here, whatever it
// leads to; an entry that cannot be examined gives false too.
bool SavePieceIs(const QString &path, bool folder)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
           (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
}

// Whether an earlier version's piece is its save's: the data folder carries the save's stamp,
// the project file being written names it.
bool EarlierSavePieceCarries(const SProjectSavePiece &piece, const QString &stamp)
{
    // The type is tested first, so no stamp is read through a link. The caller keeps Replaced
    // pieces out, which leaves data folders for the line below.
    if (piece.role == EProjectSaveRole::Writing)
        return SavePieceIs(piece.path, false) && ProjectFileSaveStamp(piece.path) == stamp;
    return SavePieceIs(piece.path, true) && ReadDataFolderStamp(piece.path).stamp == stamp;
}

} // namespace

SProjectSavePlaces ProjectSavePlacesFor(const QString &projectFile)
{
    const SProjectPaths paths = ProjectPathsFor(projectFile);
    SProjectSavePlaces places;
    places.projectFile = paths.projectFile;
    places.folder = paths.folder.isEmpty() ? QStringLiteral(".") : paths.folder;
    places.projectName = QFileInfo(paths.projectFile).fileName();
    places.projectTarget = qm::platform::fileWrittenFor(paths.projectFile);
    // The project file and the data folder may be links to different places, so each gets its own
    // holding folder. With /a/p linked to /b/q, the project file's pieces go to /b, while the data
    // folder's stay in /a unless it is a link as well.
    places.targetFolder =
        places.projectTarget == paths.projectFile ? places.folder : SavePieceFolderOf(places.projectTarget);
    places.dataLink = places.folder + QLatin1Char('/') + paths.name + QLatin1String(kProjectDataExtension);
    places.linked = QFileInfo(places.dataLink).isSymLink();
    places.dataFolder = places.linked ? qm::platform::fileWrittenFor(places.dataLink) : places.dataLink;
    places.dataParent = SavePieceFolderOf(places.dataFolder);
    return places;
}

QString ProjectSavePiecePath(const SProjectSavePlaces &places, EProjectSaveRole role, const QString &stamp)
{
    const bool besideProject = role == EProjectSaveRole::Writing || role == EProjectSaveRole::Lock;
    const QString folder = besideProject ? places.targetFolder : places.dataParent;
    // The stem is worked out for the folder the piece goes to, so it may differ between the two
    // places; the search works it out per folder in the same way.
    return folder + QLatin1Char('/') +
           qm::platform::markedName(qm::platform::markedNameStem(folder, places.projectName),
                                    QLatin1String(SavePieceRoleName(role)) + QLatin1Char('-') + stamp);
}

QList<SProjectSavePiece> FindProjectSavePieces(const SProjectSavePlaces &places, const QString &projectStamp)
{
    // Earlier versions put every piece beside the names as given.
    QStringList folders, seen;
    // Often all three are the same folder. Comparing cleaned absolute paths lists it once, so that
    // no piece is reported twice, while the spelling as given is kept for the pieces' paths.
    for (const QString &folder : {places.folder, places.targetFolder, places.dataParent}) {
        const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        if (!seen.contains(absolute)) {
            seen << absolute;
            folders << folder;
        }
    }
    static const QRegularExpression markedTag(
        QStringLiteral("^(saving|writing|staged|replaced|lock)-([0-9a-z]{1,16})$"));
    // Thirteen digits hold any 64-bit number in base 36: 36^12 is about 4.7e18, too few, and 36^13
    // about 1.7e20. The project name is escaped because its dots would otherwise match any
    // character.
    const QRegularExpression earlierName(QLatin1String("^\\.") + QRegularExpression::escape(places.projectName) +
                                         QLatin1String("\\.(saving|writing|replaced|staged)-([0-9a-z]{1,13})$"));
    QList<SProjectSavePiece> pieces, earlier;
    for (const QString &folder : std::as_const(folders)) {
        const QString stem = qm::platform::markedNameStem(folder, places.projectName);
        for (const QString &name : SavePieceEntries(folder)) {
            QString readStem, tag;
            if (qm::platform::readMarkedName(name, &readStem, &tag)) {
                const QRegularExpressionMatch match = markedTag.match(tag);
                if (readStem == stem && match.hasMatch())
                    pieces.append(
                        {folder + QLatin1Char('/') + name, SavePieceRole(match.captured(1)), match.captured(2), false});
                // A marked name ends here even when its stem belongs to another project, so it is
                // never tried as an earlier version's name.
                continue;
            }
            const QRegularExpressionMatch match = earlierName.match(name);
            if (match.hasMatch())
                earlier.append(
                    {folder + QLatin1Char('/') + name, SavePieceRole(match.captured(1)), match.captured(2), true});
        }
    }

    // An earlier version's save, proven by a stamp its pieces or the project file carry; a stamp
    // is a random number of 64 bits, which nothing else in a folder names by chance.
    QStringList proven;
    if (!projectStamp.isEmpty())
        proven << projectStamp;
    // Stamps are gathered in full before any piece is judged, since one piece can prove another: a
    // project file being written that names k3 also proves a "saving-k3" folder that has no stamp
    // inside yet.
    for (const SProjectSavePiece &piece : std::as_const(earlier))
        if (piece.role != EProjectSaveRole::Replaced && EarlierSavePieceCarries(piece, piece.stamp))
            proven << piece.stamp;
    for (const SProjectSavePiece &piece : std::as_const(earlier)) {
        const bool ours = piece.role == EProjectSaveRole::Replaced
                              ? SavePieceIs(piece.path, true) && !ReadDataFolderStamp(piece.path).stamp.isEmpty()
                              : proven.contains(piece.stamp);
        if (ours)
            pieces.append(piece);
    }
    return pieces;
}

QStringList RemoveDeadProjectSavePieces(const SProjectSavePlaces &places, const QList<SProjectSavePiece> &pieces,
                                        const QString &keptStamp, const QDateTime &before,
                                        const QDateTime &earlierBefore)
{
    // Grouped by stamp, because a lock covers one whole save; earlier versions' pieces are kept
    // apart as they have no lock to ask.
    QMap<QString, QList<SProjectSavePiece>> marked, earlier;
    for (const SProjectSavePiece &piece : pieces)
        (piece.earlier ? earlier : marked)[piece.stamp].append(piece);

    QStringList removed;
    const auto removePiece = [&](const SProjectSavePiece &piece, const QDateTime &changedBefore) {
        // The lock file is left to the claim below, which must hold it until the other pieces have
        // been dealt with.
        if (piece.role == EProjectSaveRole::Lock ||
            (piece.role == EProjectSaveRole::Staged && !keptStamp.isEmpty() && piece.stamp == keptStamp))
            return;
        const auto kind =
            piece.role == EProjectSaveRole::Writing ? qm::platform::EntryKind::File : qm::platform::EntryKind::Folder;
        if (qm::platform::removeLeftover(piece.path, kind, changedBefore))
            removed << piece.path;
    };

    for (auto save = marked.cbegin(); save != marked.cend(); ++save) {
        const QString lock = ProjectSavePiecePath(places, EProjectSaveRole::Lock, save.key());
        // Noted before the claim is taken, so that the lock is reported as removed only if it was
        // there beforehand.
        const bool lockThere = QFileInfo::exists(lock);
        // A live save holds it: nothing of that save is touched.
        qm::platform::CEntryClaim claim;
        if (!claim.Take(lock))
            continue;
        for (const SProjectSavePiece &piece : save.value())
            removePiece(piece, before);
        // Built from the stamp and not taken from the list, so that leftovers of writing this file
        // are looked for even when the file itself is gone.
        const QString writing =
            QFileInfo(ProjectSavePiecePath(places, EProjectSaveRole::Writing, save.key())).fileName();
        for (const QString &name : qm::platform::removeAtomicWriteLeftovers(places.targetFolder, before, {writing}))
            removed << places.targetFolder + QLatin1Char('/') + name;
        // Comes last: giving up the lock sooner would let another process claim this save during
        // the removal.
        claim.Remove();
        if (lockThere)
            removed << lock;
    }

    for (auto save = earlier.cbegin(); save != earlier.cend(); ++save) {
        bool stamped = false;
        for (const SProjectSavePiece &piece : save.value()) {
            removePiece(piece, earlierBefore);
            stamped = stamped || piece.role != EProjectSaveRole::Replaced;
        }
        // A group of set-aside folders alone names no project file that was being written, so
        // there are no temporary files to look for.
        if (!stamped)
            continue;
        // What the earlier writer of the project file left beside it: its temporary file, the lock
        // file of Qt's settings writer and the file that writer wrote through.
        const QRegularExpression temporary(QLatin1String("^\\.") +
                                           QRegularExpression::escape(QLatin1Char('.') + places.projectName +
                                                                      QLatin1String(".writing-") + save.key()) +
                                           QLatin1String("\\.[A-Za-z0-9]{6}(\\.lock|\\.[A-Za-z0-9]{6})?$"));
        // For project "p.x" and stamp k3 this matches "..p.x.writing-k3.Ab12Cd", alone or followed
        // by ".lock" or by a dot and six more letters or digits.
        for (const QString &name : SavePieceEntries(places.folder)) {
            const QString path = places.folder + QLatin1Char('/') + name;
            if (temporary.match(name).hasMatch() &&
                qm::platform::removeLeftover(path, qm::platform::EntryKind::File, earlierBefore))
                removed << path;
        }
    }
    return removed;
}

bool ReadProjectFileSaveStamp(const QString &projectFile, QString *stamp)
{
    stamp->clear();
    const QFileInfo file(projectFile);
    // A link that leads nowhere is not taken for a missing file; it goes on to the reading below.
    if (!file.exists() && !file.isSymLink())
        return true;
    QSettings::SettingsMap keys;
    QStringList damage;
    if (!ReadGuardedIniKeys(projectFile, keys, damage) || !damage.isEmpty())
        return false;
    const QString read = keys.value(QStringLiteral("SaveStamp")).toString();
    // A stamp of the wrong form counts as unreadable, not as absent, so
    // CompleteInterruptedProjectSave leaves everything alone.
    if (!read.isEmpty() && !IsProjectSaveStamp(read))
        return false;
    *stamp = read;
    return true;
}

// Drops the success flag, so an empty result may also mean a damaged file; a caller that must tell
// them apart uses ReadProjectFileSaveStamp.
QString ProjectFileSaveStamp(const QString &projectFile)
{
    QString stamp;
    ReadProjectFileSaveStamp(projectFile, &stamp);
    return stamp;
}

QDateTime ProjectSaveRunStart()
{
    const std::optional<int64_t> started = qm::platform::processStartTime();
    // Without a known start time the moment of the call serves as the limit.
    return started ? QDateTime::fromSecsSinceEpoch(*started) : QDateTime::currentDateTime();
}
