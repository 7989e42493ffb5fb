#pragma once
// Camera and user profiles of the RAW adjustment module: one settings record (the value
// block with its header) per ".prf" file, in "Camera Profiles" and "User Camera Profiles"
// of "ProjectData" in the home folder. The header's hash ties a file to its file name, so a
// file copied or moved under another name is not taken.
//
// Profile files come from users (copied between machines, edited by hand): they are read
// through the guarded ini reader, and written whole into a file beside the old one that
// then takes its place, so that a failed write leaves the earlier profile as it was.

#include "model/raw_module_data.h"

#include <QMetaType>
#include <QString>

struct CRawModuleProfile {
    enum EType { eCAMERA = 0, eUSER = 1 };

    // The key of a profile: its file base name with blanks as "_", and its kind.
    struct SDesc {
        QString strId;
        int32_t iType = 0;
        bool operator==(const SDesc &other) const { return iType == other.iType && strId == other.strId; }
        bool operator!=(const SDesc &other) const { return !(*this == other); }
    };

    QString strFile; // file base name without ".prf"
    SRawModuleData sData;

    QString GetFileName() const { return strFile + QStringLiteral(".prf"); }
    // The user folder for a user profile, the camera folder for any other kind.
    QString GetFolder() const;
    QString GetPath() const { return GetFolder() + QLatin1Char('/') + GetFileName(); }
    QString GetId() const { return ReplaceBlanks(strFile); }
    SDesc GetDesc() const { return SDesc{GetId(), sData.iType}; }
    QString GetDisplayName() const { return sData.strName; }
    // The base name of a file name (its ".prf" taken off); empty for an empty name.
    void SetFromFileName(const QString &fileName);
    // Writes the profile into its file; keys of the old file that the record does not
    // write stay. False (the old file as it was, the cause in *cause) when it could not be
    // written whole, or when the old file is damaged; nothing and true for a profile
    // without a file name.
    bool WriteFile(QString *cause = nullptr) const;

    // home + "/ProjectData", and its two profile folders.
    static QString GetProfilesFolder();
    static QString GetUserProfilesFolder();
    static QString GetCameraProfilesFolder();
    // "UserProfile" + number + ".prf".
    static QString GetUserProfileFileName(int number);
    static QString ReplaceBlanks(const QString &text);
    // MD5 (32 lower-case hex digits) of the file name's UTF-8 bytes followed by the salt.
    static QString CalcHash(const QString &fileName);

    // Reads a profile file into *data (fallback for what it lacks). False, with the cause
    // in *problem, for a file the guarded reader refuses; *data is then untouched.
    static bool ReadFile(const QString &path, const SRawModuleData &fallback, SRawModuleData *data,
                         QString *problem = nullptr);
    // Writes the record into the file at path as WriteFile does.
    static bool WriteToPath(const QString &path, const SRawModuleData &data, QString *cause = nullptr);
};

Q_DECLARE_METATYPE(CRawModuleProfile::SDesc)
