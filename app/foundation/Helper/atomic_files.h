#pragma once
// The application's names for the files written whole or not at all (see
// platform/atomic_files.h): an earlier file survives any failure byte for byte, keeps its
// mode, owner and group, a link in its place stays, a read-only file is refused, and a failed
// write says why in *cause. The user's own settings, lists and records in the user folder
// are written with FileAccess::Private; projects, presets, pictures and other documents are
// ordinary files.

#include "platform/atomic_files.h"

namespace Helper
{

using FileAccess = qm::platform::FileAccess;

inline bool WriteFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &write,
                                QString *cause = nullptr, FileAccess access = FileAccess::Ordinary)
{
    return qm::platform::writeFileAtomically(path, write, cause, access);
}

inline bool WriteFileAtomically(const QString &path, const QByteArray &content, QString *cause = nullptr,
                                FileAccess access = FileAccess::Ordinary)
{
    return qm::platform::writeFileAtomically(path, content, cause, access);
}

// Every key of the file is one that `fill` sets.
inline bool WriteIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill,
                                   QString *cause = nullptr, FileAccess access = FileAccess::Ordinary)
{
    return qm::platform::writeIniFileAtomically(path, fill, cause, access);
}

// The keys of the earlier file stay unless `fill` changes or removes them.
inline bool UpdateIniFileAtomically(const QString &path, const std::function<void(QSettings &)> &fill,
                                    QString *cause = nullptr, FileAccess access = FileAccess::Ordinary)
{
    return qm::platform::updateIniFileAtomically(path, fill, cause, access);
}

// The file a write of `path` goes to (the end of a link in its place): what a refused write
// names.
inline QString FileWrittenFor(const QString &path)
{
    return qm::platform::fileWrittenFor(path);
}

inline bool IniFileIsWhole(const QString &path, qsizetype keys)
{
    return qm::platform::iniFileIsWhole(path, keys);
}

} // namespace Helper
