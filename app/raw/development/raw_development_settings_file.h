#pragma once
// "rawdev.ini" in the user folder: the RAW development window's settings between runs,
// one top-level key per control, named after the control. Users may edit the file, so
// every value read is held to its control's range before a control sees it.

#include <QString>
#include <QVariantMap>

#include <array>

enum class ERawDevValue {
    Bool,     // a check box, checkable button or checkable group
    Index,    // a combo box's current index, 0..count-1
    Percent,  // the scale spin box, 10..900
    Relative, // a slider's (value - minimum) / (maximum - minimum), 0..1, stored as a float
};

struct SRawDevKey {
    const char *pszKey;
    ERawDevValue eType;
    int iCount; // the number of items of an index key
};

// The 62 keys in the order they are written and read.
extern const std::array<SRawDevKey, 62> kRawDevelopmentKeys;

// The file of the base name ("rawdev") in the user folder.
QString RawDevelopmentSettingsPath(const QString &name);

// The keys the file holds, each converted as the ini reader does (text that is no number
// gives 0) and held to its range (NaN to the low end); missing keys are left out, as are
// keys the table does not know. A missing file gives an empty map, and so does a file
// holding a stored value of a kind the program does not write (it is refused whole).
QVariantMap ReadRawDevelopmentSettings(const QString &path);

// Writes the keys of the table that the map holds over those the file held; floats stay
// single precision. False, with the cause, when the new file could not be written whole:
// the old one is then left as it was.
bool WriteRawDevelopmentSettings(const QString &path, const QVariantMap &values, QString *cause = nullptr);
