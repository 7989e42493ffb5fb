#pragma once
// The per-user registry of the program family: keys with named text values, as the
// install and file-type registrations write them. Kept in a settings file of ours in the
// user's configuration folder ("Vellamor/Registry.conf"). Key paths use "\" between their
// parts ("Software\Classes\.quillmereProject"); the empty value name is the key's
// default value.

#include <QString>

#include <optional>

namespace qm::platform
{

class UserRegistry
{
public:
    // Writes one value and flushes the store; false, with the cause, when the store cannot be
    // written whole (it then holds what it held).
    static bool setValue(const QString &keyPath, const QString &valueName, const QString &value,
                         QString *cause = nullptr);
    // The value, or nothing when the key or the value does not exist.
    static std::optional<QString> value(const QString &keyPath, const QString &valueName);
    // The store's file, for messages.
    static QString filePath();
};

} // namespace qm::platform
