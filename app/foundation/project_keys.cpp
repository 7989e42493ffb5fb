/*
 * Turns the raw entries of a QSettings into typed values for the code that reads a project. The
 * typed readers first go through Fetch, which settles whether the key exists, and then convert and
 * check the value themselves. A reader ends either with a value that passed its checks or with the
 * caller's fallback, which is returned as given and not held against the range. Problems go to the
 * list kept by IProject, so a caller that must know of them looks there.
 */
#include "foundation/project_keys.h"

#include "foundation/project_participants.h"

#include <QSettings>
#include <QVariant>

#include <cmath>

bool CProjectKeys::Has(const QString &key) const
{
    return m_Settings.contains(key);
}

QString CProjectKeys::MissingText(const QString &key)
{
    return tr("Im Projekt fehlt der Eintrag \"%1\".").arg(key);
}

QString CProjectKeys::InvalidText(const QString &key)
{
    return tr("Der Eintrag \"%1\" des Projekts hat einen ungültigen Wert.").arg(key);
}

// Leaves *value untouched when it returns false. A missing key has been dealt with here by then,
// so the readers return their fallback without a report of their own.
bool CProjectKeys::Fetch(const QString &key, EPresence presence, QVariant *value) const
{
    if (!m_Settings.contains(key)) {
        if (presence == Required)
            IProject::ReportLoadProblem(MissingText(key));
        return false;
    }
    *value = m_Settings.value(key);
    return true;
}

int CProjectKeys::Int(const QString &key, int fallback, EPresence presence, int minimum, int maximum) const
{
    QVariant value;
    if (!Fetch(key, presence, &value))
        return fallback;
    bool ok = false;
    // Whole numbers only: a text such as "7.5" or "1e3" is not one.
    const qlonglong number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toLongLong(&ok)
                                                                   : value.toLongLong(&ok);
    // The conversion runs in 64 bits so that a number beyond int still arrives whole: "3000000000"
    // parses, exceeds any maximum an int can hold and gives the fallback instead of wrapping to a
    // negative value.
    if (!ok || number < minimum || number > maximum) {
        IProject::ReportLoadProblem(InvalidText(key));
        return fallback;
    }
    return int(number);
}

uint32_t CProjectKeys::UInt(const QString &key, uint32_t fallback, EPresence presence, uint32_t minimum,
                            uint32_t maximum) const
{
    QVariant value;
    if (!Fetch(key, presence, &value))
        return fallback;
    bool ok = false;
    // A signed 64-bit number holds the whole uint32_t range and keeps a minus sign visible: "-1"
    // stays -1 and fails the minimum, where an unsigned wrap would make it 4294967295.
    const qlonglong number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toLongLong(&ok)
                                                                   : value.toLongLong(&ok);
    if (!ok || number < qlonglong(minimum) || number > qlonglong(maximum)) {
        IProject::ReportLoadProblem(InvalidText(key));
        return fallback;
    }
    return uint32_t(number);
}

float CProjectKeys::Float(const QString &key, float fallback, EPresence presence, float minimum, float maximum) const
{
    QVariant value;
    if (!Fetch(key, presence, &value))
        return fallback;
    bool ok = false;
    const float number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toFloat(&ok)
                                                               : value.toFloat(&ok);
    // The text "nan" converts successfully, and NaN would slip through both range comparisons, as
    // each of them is false for it; isfinite stops it.
    if (!ok || !std::isfinite(number) || number < minimum || number > maximum) {
        IProject::ReportLoadProblem(InvalidText(key));
        return fallback;
    }
    return number;
}

bool CProjectKeys::Bool(const QString &key, bool fallback, EPresence presence) const
{
    QVariant value;
    if (!Fetch(key, presence, &value))
        return fallback;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // A value that is neither boolean nor text becomes an empty string here, matches none of the
    // words and is reported.
    const QString text = value.typeId() == QMetaType::QString ? value.toString().trimmed().toLower() : QString();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    IProject::ReportLoadProblem(InvalidText(key));
    return fallback;
}

QString CProjectKeys::String(const QString &key, const QString &fallback, EPresence presence) const
{
    QVariant value;
    if (!Fetch(key, presence, &value))
        return fallback;
    // A text with a comma comes back as a list; anything else is not a text at all.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    if (value.typeId() != QMetaType::QString) {
        IProject::ReportLoadProblem(InvalidText(key));
        return fallback;
    }
    // Returned as stored, without the trimming the other readers do; an existing empty text is a
    // valid value and does not bring in the fallback.
    return value.toString();
}
