#pragma once
// The files of addon packages in "Addons/" of the user folder: the clean-up of files that
// no install record lists any more, the installation of a package with its install
// record, and the removal of an installed addon. A package comes from elsewhere: every
// name its description gives is refused when it could lead out of the package or out of
// "Addons/", and nothing is written or deleted outside "Addons/".

#include "addons/addon_table.h"

#include <QString>

namespace AddonPackages
{

// The whole of a package that an import copies (description, catalogue, presets and
// textures), and the number of its files.
constexpr qint64 kPackageSizeLimit = qint64(2) * 1024 * 1024 * 1024;
constexpr int kPackageFileLimit = 4096;

// A name from a description that may be joined to a folder: empty, or relative with no
// ".." part, no drive, no backslash and no control character.
bool IsSafeRelativeName(const QString &name);

// Whether the path lies inside "Addons/" of the user folder once links are resolved.
bool IsInsideAddonFolder(const QString &path, const QString &userDataPath);

// Deletes the files of "Addons/textures/" and "Addons/settings/" that no install record
// lists (an image of the same name beside a listed ".dat" is kept) and the empty addon
// folders, with the start-up log lines. A folder that is a link to elsewhere is left
// alone with all it holds.
void RemoveUnusedFiles(const QString &userDataPath);

enum class ECompatibility {
    Compatible,
    Foreign, // another product or family, or a description that names no version
    TooNew,  // asks for a newer version of the program
};

// Whether an import may install the description read into `info` from `descriptionPath`:
// family 2 and the product's hash, a version given in all three parts (a description cut
// short names none) and no newer than the program's.
ECompatibility CheckCompatibility(const QString &descriptionPath, const SAddonInfo &info);

enum class EInstall {
    Installed,
    UnsafeName, // a name leads out of the package or of "Addons/", or a folder is a link
    TooLarge,   // more than the size or file limit
    Conflict,   // the description or catalogue is another installed addon's
    CopyFailed, // a file could not be copied: nothing of the package stays
};

struct SInstallOutcome {
    EInstall result = EInstall::Installed;
    QString detail; // the name or path concerned
};

// Copies the package whose description lies at descriptionPath (forward slashes) into
// "Addons/" of the user folder and writes its install record. A preset or texture file
// that another addon's install record lists is kept as it is and listed in this one too.
SInstallOutcome Install(const QString &descriptionPath, const SAddonInfo &info, const QString &userDataPath,
                        qint64 sizeLimit = kPackageSizeLimit);

// Deletes the files that the install record of the description name marks for removal
// (only those inside "Addons/") and the record itself. False, deleting nothing, when
// there is no record, it names no file, or "Addons" is a link to elsewhere.
bool Remove(const QString &descriptionName, const QString &userDataPath);

} // namespace AddonPackages
