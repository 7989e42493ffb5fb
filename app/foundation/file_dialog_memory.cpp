/*
 * Remembers the last folders and file filters of file dialogs in three small ini files in the user
 * folder. Each setter goes through WriteValue() and each getter through ReadValue(), which open
 * the file anew, so nothing is cached in between. Paths are stored under a key chosen by the
 * caller, filters under one fixed key.
 */
#include "foundation/file_dialog_memory.h"

#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/user_folder.h"

#include <QFileInfo>
#include <QSettings>

namespace
{

void WriteValue(const QString &fileName, const QString &key, const QString &value)
{
    GUI::UpdateSettingsFile(Helper::UserFilePath(fileName),
                            [&](QSettings &settings) { settings.setValue(key, value); });
}

QString ReadValue(const QString &fileName, const QString &key)
{
    const QString path = Helper::UserFilePath(fileName);
    // Before the first save there is no file, and the answer is an empty string, the same as for a
    // key that is not stored.
    if (!QFileInfo::exists(path))
        return QString();
    const QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(key);
    // A value with commas reads back as a list; give the text back as it was written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

const QString kDialogPathFile = QStringLiteral("lastsaveformat.ini");
const QString kFileFilterFile = QStringLiteral("lastfilefilter.ini");
const QString kVideoFilterFile = QStringLiteral("lastvideofilefilter.ini");
// Shared by the two filter files; only the separate file names keep the general and the video
// filter apart.
const QString kFilterKey = QStringLiteral("FileFilter");

} // namespace

void CFileDialogMemory::SetLastDialogPath(const QString &path, const QString &key, bool cutFileName)
{
    QString stored = path;
    // Separators are unified first so that the search below finds the last one: "C:\Pics\a.png"
    // becomes "C:/Pics/a.png" and is cut to "C:/Pics". A bare "a.png" has no slash and is stored
    // whole.
    stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (cutFileName) {
        const qsizetype slash = stored.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0)
            stored.truncate(slash);
    }
    WriteValue(kDialogPathFile, key, stored);
}

QString CFileDialogMemory::GetLastDialogPath(const QString &key)
{
    return ReadValue(kDialogPathFile, key);
}

void CFileDialogMemory::SetLastFileFilter(const QString &filter)
{
    WriteValue(kFileFilterFile, kFilterKey, filter);
}

QString CFileDialogMemory::GetLastFileFilter()
{
    return ReadValue(kFileFilterFile, kFilterKey);
}

void CFileDialogMemory::SetLastVideoFileFilter(const QString &filter)
{
    WriteValue(kVideoFilterFile, kFilterKey, filter);
}

QString CFileDialogMemory::GetLastVideoFileFilter()
{
    return ReadValue(kVideoFilterFile, kFilterKey);
}
