#pragma once
// Typed reading of a project's keys. Project files come from other people, other program
// versions and other machines: a key that is missing gives its default (and is reported
// when the reader needs it), a key whose text is not of its type or lies outside its
// range gives the default too and is reported, naming the key, as a problem of the
// project being read (IProject::ReportLoadProblem). Nothing read here can make a caller
// index, allocate or loop by a value it did not bound.

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <limits>

class QSettings;

class CProjectKeys
{
    Q_DECLARE_TR_FUNCTIONS(CProjectKeys)

public:
    enum EPresence { Optional, Required };

    explicit CProjectKeys(const QSettings &settings) : m_Settings(settings) {}

    bool Has(const QString &key) const;
    int Int(const QString &key, int fallback, EPresence presence = Optional,
            int minimum = std::numeric_limits<int>::min(), int maximum = std::numeric_limits<int>::max()) const;
    uint32_t UInt(const QString &key, uint32_t fallback, EPresence presence = Optional, uint32_t minimum = 0,
                  uint32_t maximum = std::numeric_limits<uint32_t>::max()) const;
    // Finite values only.
    float Float(const QString &key, float fallback, EPresence presence = Optional,
                float minimum = -std::numeric_limits<float>::max(),
                float maximum = std::numeric_limits<float>::max()) const;
    // "true", "false", "1" or "0" in any letter case, or a stored boolean.
    bool Bool(const QString &key, bool fallback, EPresence presence = Optional) const;
    QString String(const QString &key, const QString &fallback = QString(), EPresence presence = Optional) const;

    // The texts reported for a missing or an unusable key.
    static QString MissingText(const QString &key);
    static QString InvalidText(const QString &key);

private:
    // The key's value, or nothing when it is missing (reported when required).
    bool Fetch(const QString &key, EPresence presence, QVariant *value) const;

    const QSettings &m_Settings;
};
