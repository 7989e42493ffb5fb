/*
 * Fills INI settings into a temporary file beside the target, checks it, then renames it over the
 * target. A failure at any step returns false with the target's content untouched. The check
 * compares key lines read back from disk with the keys QSettings holds in memory.
 */
#include "foundation/Helper/atomic_files.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryFile>

#include <cstdio>

namespace Helper
{

bool IniFileIsWhole(const QString &path, qsizetype keys)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return keys == 0;
    // A last line without its newline means the write was cut short.
    if (!bytes.endsWith('\n'))
        return false;
    // With [a], x=1 and y=2 the count is 2, as the section line is skipped.
    qsizetype keyLines = 0;
    for (const QByteArray &line : bytes.split('\n'))
        if (!line.startsWith('[') && line.contains('='))
            ++keyLines;
    return keyLines == keys;
}

bool WriteIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill)
{
    // In the target's folder, so that the rename stays on one file system.
    QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return false;
    temporary.close();
    {
        QSettings settings(temporary.fileName(), QSettings::IniFormat);
        fill(settings);
        // Forces the write now, so that the status and the read-back below see its result.
        settings.sync();
        if (settings.status() != QSettings::NoError || !IniFileIsWhole(temporary.fileName(), settings.allKeys().size()))
            return false;
    }
    // A new file gets the usual permissions, a replaced one keeps its own.
    const QFile::Permissions permissions =
        QFile::exists(path) ? QFile::permissions(path)
                            : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(temporary.fileName(), permissions);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    temporary.setAutoRemove(false);
    return true;
}

} // namespace Helper
