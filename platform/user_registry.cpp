#include "platform/user_registry.h"

#include "platform/atomic_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace qm::platform
{

namespace
{

QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vellamor"),
                     QStringLiteral("Registry"));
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
        path, [&](QSettings &store) { store.setValue(settingsKey(keyPath, valueName), value); }, cause);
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
    return openStore().fileName();
}

} // namespace qm::platform
