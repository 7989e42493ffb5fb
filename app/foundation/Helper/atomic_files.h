#pragma once
// The application's names for the files written whole or not at all (see
// platform/atomic_files.h): an earlier file survives any failure byte for byte, and a
// failed write says why in *cause.

#include "platform/atomic_files.h"

namespace Helper
{

inline bool WriteFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &write,
                                QString *cause = nullptr)
{
    return qm::platform::writeFileAtomically(path, write, cause);
}

inline bool WriteFileAtomically(const QString &path, const QByteArray &content, QString *cause = nullptr)
{
    return qm::platform::writeFileAtomically(path, content, cause);
}

// Every key of the file is one that `fill` sets.
inline bool WriteIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill,
                                   QString *cause = nullptr)
{
    return qm::platform::writeIniFileAtomically(path, fill, cause);
}

// The keys of the earlier file stay unless `fill` changes or removes them.
inline bool UpdateIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill,
                                    QString *cause = nullptr)
{
    return qm::platform::updateIniFileAtomically(path, fill, cause);
}

inline bool IniFileIsWhole(const QString &path, qsizetype keys)
{
    return qm::platform::iniFileIsWhole(path, keys);
}

} // namespace Helper
