#pragma once
// The head of every parameter record of the selective painter: a type code and an index,
// from which the record names its group in a settings file.
//
// Type codes: 1..6 mask parameters ("Type"), 7..12 paint parameters ("PaintParam"),
// 13..18 mask buffer parameters ("Mask"), 19 composite image buffers ("Image"). Within
// each range the mask types come in the order Standard, Composite, Texture, 3D,
// Colorfilter, Colorize. Code 0 and codes above 19 name no group: such a record writes
// and reads nothing.

#include <QString>

class QSettings;

// Readers of the painter's settings files, which may come from another machine or be
// edited by hand: a missing key or a value that does not read as its kind keeps current.
// Relative values (0..1) are held to that range, a NaN to 0.
float SePa_Unit(float value);
bool SePa_ReadBool(QSettings &settings, const QString &key, bool current);
int SePa_ReadInt(QSettings &settings, const QString &key, int current);
float SePa_ReadRel(QSettings &settings, const QString &key, float current);

// The version pair of a settings file ("VersionMajor", "VersionMinor"); -1 when missing.
struct SSePa_Version {
    int iMajor = -1;
    int iMinor = -1;
};

struct SSePa_ParamBase {
    SSePa_ParamBase() = default;
    SSePa_ParamBase(int type, int index) : iType(type), iIndex(index) {}

    int iType = 0;   // 0..19
    int iIndex = -1; // position of the mask within its type; -1 for none
    // Set by every constructor and cleared by nothing here: a record whose flag is off is
    // passed over where a container looks for a stand-in record.
    bool bConstructed = true;

    // "Type", "PaintParam", "Mask", "Image"; empty for a code that names no group.
    static QString sGroupPrefix(int type);
    // "Standard", "Composite", "Texture", "3D", "Colorfilter", "Colorize"; empty for 0 and
    // codes above 19.
    static QString sSubTypeName(int type);
    // "Prefix_SubType" for index -1, else "Prefix_SubType_NN" (index as at least two
    // digits); empty when the type names no group.
    static QString sGroupName(int type, int index);

    // The group name with the record's own type when type is 0.
    QString GroupName(int type = 0) const;
    // Opens the record's group (with its own type when type is 0) and returns true; the
    // caller ends it. Returns false and opens nothing when the type names no group.
    bool BeginGroup(QSettings &settings, int type = 0) const;
};
