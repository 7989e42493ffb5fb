/*
 * Carries one settings record between memory and its ini file, and works out the file's name,
 * folder and hash. On the way in, ReadFile() lets the guarded reader judge the file before Load()
 * fills the record key by key, with a fallback for what is missing. It does not call IsValid(), so
 * a caller that needs type, hash and version to match must ask for that itself. On the way out,
 * WriteFile() takes the path from type and base name, and WriteToPath() lays the record over the
 * old file's keys through Store(). In both directions the lists of active values decide which ids
 * take part.
 */
#include "raw/raw_module_profile_files.h"

#include "raw/raw_module_content.h"

#include "foundation/Helper/atomic_files.h"
#include "pipeline/guarded_ini.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <cstdio>

namespace
{

// Appended to a file name before it is hashed, so that a hash cannot be made from the
// name alone by any MD5 tool.
constexpr char kRawProfileHashSalt[] = "5f31d0a7";

// Flushed after each line, so that the last messages are out even if the program ends abruptly.
void rawProfileLog(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// The "Param/" group keeps value names apart from the "Header/" keys; reading and writing both
// build their keys here, so the two cannot drift apart.
QString rawProfileParamKey(const QString &name)
{
    return QStringLiteral("Param/") + name;
}

} // namespace

// ---- The settings record ---------------------------------------------------------------

void SRawModuleData::Store(QSettings &settings) const
{
    settings.setValue(QStringLiteral("Header/iVersionMajor"), iVersionMajor);
    settings.setValue(QStringLiteral("Header/iVersionMinor"), iVersionMinor);
    settings.setValue(QStringLiteral("Header/strName"), strName);
    settings.setValue(QStringLiteral("Header/strHash"), strHash);
    settings.setValue(QStringLiteral("Header/iType"), iType);
    rawProfileLog(QStringLiteral("SRawModuleData::Store() -> File: ") + settings.fileName());
    for (int id = 0; id < eVALUEFLOAT_COUNT; ++id)
        WriteToSettings(EValueFloat(id), settings);
    for (int id = 0; id < eVALUEBOOL_COUNT; ++id)
        WriteToSettings(EValueBool(id), settings);
}

void SRawModuleData::WriteToSettings(EValueFloat id, QSettings &settings) const
{
    // An inactive value gets no key, but nothing is removed either: a key of that name copied from
    // the old file by WriteToPath() stays in the new one.
    if (!g_vecActiveFloatValues.contains(int(id))) {
        rawProfileLog(QStringLiteral("  SRawModuleData::WriteToSettings() -> Skipping unused value '") + GetName(id) +
                      QStringLiteral("'."));
        return;
    }
    // A float variant: the ini writer keeps it in its serialised form, bit for bit.
    settings.setValue(rawProfileParamKey(GetName(id)), QVariant(GetFloat(id)));
}

void SRawModuleData::WriteToSettings(EValueBool id, QSettings &settings) const
{
    if (!g_vecActiveBoolValues.contains(int(id))) {
        rawProfileLog(QStringLiteral("  SRawModuleData::WriteToSettings() -> Skipping unused value '") + GetName(id) +
                      QStringLiteral("'."));
        return;
    }
    settings.setValue(rawProfileParamKey(GetName(id)), QVariant(GetBool(id)));
}

float SRawModuleData::ReadValue(const QSettings &settings, const QString &key, float fallback)
{
    // Decimal text is taken as well as the serialised float; text that is no number reads 0.
    return settings.value(key, QVariant(fallback)).toFloat();
}

bool SRawModuleData::ReadValue(const QSettings &settings, const QString &key, bool fallback)
{
    // Text reads as false when it is empty, "0" or "false" in any case; other text, such as "no",
    // reads as true.
    return settings.value(key, QVariant(fallback)).toBool();
}

// An inactive value takes the fallback even when the file has a key for it, so an old key of an
// unused value has no effect on the record.
void SRawModuleData::ReadFromSettings(EValueFloat id, const QSettings &settings, const SRawModuleData &fallback)
{
    if (g_vecActiveFloatValues.contains(int(id)))
        SetFloat(id, ReadValue(settings, rawProfileParamKey(GetName(id)), fallback.GetFloat(id)));
    else
        SetFloat(id, fallback.GetFloat(id));
}

void SRawModuleData::ReadFromSettings(EValueBool id, const QSettings &settings, const SRawModuleData &fallback)
{
    if (g_vecActiveBoolValues.contains(int(id)))
        SetBool(id, ReadValue(settings, rawProfileParamKey(GetName(id)), fallback.GetBool(id)));
    else
        SetBool(id, fallback.GetBool(id));
}

// Fills the whole record from the file, header included. The fallback has to be another object
// than this one, because Reset() runs before its values are read. The fallback serves the
// parameters only; missing header keys become 0 or empty.
void SRawModuleData::Load(const QSettings &settings, const SRawModuleData &fallback)
{
    Reset();
    // A missing major version, or text that is no number, gives 0, which IsValid() later refuses
    // as being below 1.
    iVersionMajor = settings.value(QStringLiteral("Header/iVersionMajor"), 0).toInt();
    iVersionMinor = settings.value(QStringLiteral("Header/iVersionMinor"), 0).toInt();
    strName = settings.value(QStringLiteral("Header/strName"), QString()).toString();
    strHash = settings.value(QStringLiteral("Header/strHash"), QString()).toString();
    // A missing type gives 0, the same as eCAMERA, so such a file can pass the type check only
    // where a camera profile is expected.
    iType = settings.value(QStringLiteral("Header/iType"), 0).toInt();
    for (int id = 0; id < eVALUEFLOAT_COUNT; ++id)
        ReadFromSettings(EValueFloat(id), settings, fallback);
    for (int id = 0; id < eVALUEBOOL_COUNT; ++id)
        ReadFromSettings(EValueBool(id), settings, fallback);
}

// Stops at the first mismatch and logs that one alone. The caller supplies the expected hash, as
// the record does not know which file it came from. The minor version plays no part.
bool SRawModuleData::IsValid(const QString &expectedHash, int expectedType) const
{
    if (strName.isEmpty() || strHash.isEmpty()) {
        rawProfileLog(QStringLiteral("strName isn't valid: ") + strName);
        return false;
    }
    if (iType != expectedType) {
        rawProfileLog(QStringLiteral("iType isn't valid: ") + QString::number(iType) + QStringLiteral(" - Expected: ") +
                      QString::number(expectedType));
        return false;
    }
    if (strHash != expectedHash) {
        rawProfileLog(QStringLiteral("strHash isn't valid: ") + strHash);
        return false;
    }
    if (iVersionMajor < 1) {
        rawProfileLog(QStringLiteral("iVersionMajor isn't valid: ") + QString::number(iVersionMajor));
        return false;
    }
    return true;
}

// ---- Profiles and their files ----------------------------------------------------------

QString CRawModuleProfile::GetProfilesFolder()
{
    return QDir::homePath() + QStringLiteral("/ProjectData");
}

QString CRawModuleProfile::GetUserProfilesFolder()
{
    return GetProfilesFolder() + QStringLiteral("/User Camera Profiles");
}

QString CRawModuleProfile::GetCameraProfilesFolder()
{
    return GetProfilesFolder() + QStringLiteral("/Camera Profiles");
}

QString CRawModuleProfile::GetUserProfileFileName(int number)
{
    return QStringLiteral("UserProfile") + QString::number(number) + QStringLiteral(".prf");
}

// Only the space character is replaced, not tabs. The result cannot be turned back into a file
// name: "My Cam" and "My_Cam" both give "My_Cam".
QString CRawModuleProfile::ReplaceBlanks(const QString &text)
{
    QString replaced = text;
    replaced.replace(QLatin1Char(' '), QLatin1Char('_'));
    return replaced;
}

QString CRawModuleProfile::CalcHash(const QString &fileName)
{
    // Every byte of the name counts, so a change of case or a dropped extension gives another
    // hash. The name must be passed in the same form when a hash is stored and when it is checked.
    const QByteArray input = fileName.toUtf8() + QByteArray(kRawProfileHashSalt);
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Md5).toHex());
}

QString CRawModuleProfile::GetFolder() const
{
    return sData.iType == eUSER ? GetUserProfilesFolder() : GetCameraProfilesFolder();
}

void CRawModuleProfile::SetFromFileName(const QString &fileName)
{
    // Cleared first, so an empty name leaves no earlier base name behind, and WriteFile() then has
    // nothing to write.
    strFile.clear();
    if (fileName.isEmpty())
        return;
    QString base = fileName;
    // In "UserProfile3.prf" the last dot is at index 12; taking four characters from there leaves
    // "UserProfile3". A dot at index 0 is left alone, since removing from it would eat the start
    // of the name.
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        base.remove(dot, 4);
    if (!base.isEmpty())
        strFile = base;
}

bool CRawModuleProfile::WriteFile(QString *cause) const
{
    // Without a base name GetPath() would end in a bare ".prf". The type must be set before this
    // call too, because it chooses the folder.
    if (strFile.isEmpty())
        return true;
    return WriteToPath(GetPath(), sData, cause);
}

bool CRawModuleProfile::ReadFile(const QString &path, const SRawModuleData &fallback, SRawModuleData *data,
                                 QString *problem)
{
    // Checked on its own first: the settings layer keeps files it has read, and a kept
    // file does not report a refusal again.
    QString refusal;
    if (!CheckGuardedIniFile(path, &refusal)) {
        if (problem)
            *problem = refusal.isEmpty() ? QStringLiteral("format") : refusal;
        return false;
    }
    const QSettings settings(path, GuardedIniFormat());
    // The file may have changed since the check above, so the status is asked again before *data
    // is touched.
    if (settings.status() != QSettings::NoError) {
        if (problem)
            *problem = GuardedIniProblem().isEmpty() ? QStringLiteral("format") : GuardedIniProblem();
        return false;
    }
    data->Load(settings, fallback);
    return true;
}

bool CRawModuleProfile::WriteToPath(const QString &path, const SRawModuleData &data, QString *cause)
{
    // Logs the cause, hands it on and returns false, so that each failing step can leave with a
    // single return.
    const auto fail = [&](const QString &why) {
        rawProfileLog(QStringLiteral("CRawModuleProfile::WriteFile() -> Could not write: ") + path +
                      QStringLiteral(": ") + why);
        if (cause)
            *cause = why;
        return false;
    };
    const QFileInfo target(path);
    // Creates missing parent folders as well, and succeeds when the folder is already there, so
    // the first save needs no preparation.
    if (!QDir().mkpath(target.absolutePath()))
        return fail(QCoreApplication::translate("CRawModuleProfile", "Der Ordner %1 konnte nicht angelegt werden.")
                        .arg(QDir::toNativeSeparators(target.absolutePath())));
    // The new file holds the old file's keys (read through the guarded reader, not Qt's
    // own decoding) with the record over them; a damaged old file is the user's to mend
    // and is never written over.
    const bool hadFile = target.exists();
    if (hadFile && !CheckGuardedIniFile(path))
        return fail(QCoreApplication::translate("CRawModuleProfile", "Die vorhandene Datei ist beschädigt."));
    QString why;
    const bool written = Helper::WriteIniFileAtomically(
        path,
        [&](QSettings &out) {
            // The old keys go in first and the record second, because the later value wins: an old
            // "Header/strName" is replaced, while a key unknown to Store() survives.
            if (hadFile) {
                const QSettings old(path, GuardedIniFormat());
                for (const QString &key : old.allKeys())
                    out.setValue(key, old.value(key));
            }
            data.Store(out);
        },
        &why);
    // fail() runs only when the write did not succeed, and its false becomes the result.
    return written || fail(why);
}
