#pragma once
// The last folder and the last file filters of the file dialogs, kept from one run to
// the next in three small ini files of the user folder. Nothing is cached, so a value
// written by one dialog is seen by the next at once.

#include <QString>

class CFileDialogMemory
{
public:
    // The key of the folder that the ordinary open and save dialogs share.
    static QString DefaultKey() { return QStringLiteral("lastDialogPath"); }

    // Backslashes become "/"; with cutFileName the part after the last "/" is dropped.
    static void SetLastDialogPath(const QString &path, const QString &key, bool cutFileName);
    static QString GetLastDialogPath(const QString &key);

    static void SetLastFileFilter(const QString &filter);
    static QString GetLastFileFilter();

    static void SetLastVideoFileFilter(const QString &filter);
    static QString GetLastVideoFileFilter();
};
