#include "platform/user_registry.h"

#include "platform/atomic_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace qm::platform
{

namespace
{

// The user's configuration folder, "Vellamor/Registry.conf", where Qt keeps a native user
// store of that name. The path is worked out at every call: Qt's own settings paths are
// fixed at their first use, and the store must follow the environment the program has now.
QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Vellamor/Registry.conf");
}

QSettings openStore()
{
    return QSettings(storePath(), QSettings::IniFormat);
}

QString settingsKey(const QString &keyPath, const QString &valueName)
{
    QString key = keyPath;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return key + QLatin1Char('/') + (valueName.isEmpty() ? QStringLiteral("Default") : valueName);
}

} // namespace

bool UserRegistry::setValue(const QString &keyPath, const QString &valueName, const QString &value, QString *cause)
{
    // The store is replaced whole or not at all: a full disk keeps every key it held.
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return updateIniFileAtomically(
        path, [&](QSettings &store) { store.setValue(settingsKey(keyPath, valueName), value); }, cause,
        FileAccess::Private);
}

std::optional<QString> UserRegistry::value(const QString &keyPath, const QString &valueName)
{
    const QSettings store = openStore();
    const QVariant stored = store.value(settingsKey(keyPath, valueName));
    if (!stored.isValid())
        return std::nullopt;
    return stored.toString();
}

QString UserRegistry::filePath()
{
    return storePath();
}

} // namespace qm::platform
