#include "foundation/Helper/atomic_files.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryFile>

#include <cstdio>

namespace Helper
{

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
        settings.sync();
        if (settings.status() != QSettings::NoError)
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
