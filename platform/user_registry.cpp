#include "platform/user_registry.h"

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

bool UserRegistry::setValue(const QString &keyPath, const QString &valueName, const QString &value)
{
    QSettings store = openStore();
    store.setValue(settingsKey(keyPath, valueName), value);
    store.sync();
    return store.status() == QSettings::NoError;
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
