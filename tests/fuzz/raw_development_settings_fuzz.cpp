// Feeds arbitrary bytes as "rawdev.ini" to the reader of the RAW development settings;
// users edit the file by hand. Beyond not crashing: every value read has the type of its
// key and lies in its control's range, and what was read comes back unchanged after a
// write and a second read.

#include "settings_files_fuzz.h"
#include "raw/development/raw_development_settings_file.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

// Aborting is what makes the fuzzer record the input as a failure. Checks that concern the whole
// map pass an empty key.
[[noreturn]] void rawDevFuzzFail(const char *what, const QString &key)
{
    std::fprintf(stderr, "RAW development settings: %s %s\n", what, key.toLatin1().constData());
    std::abort();
}

// Walks the table of known keys rather than the map, so each value is judged by the kind its key
// declares.
void rawDevFuzzCheckRanges(const QVariantMap &values)
{
    for (const SRawDevKey &key : kRawDevelopmentKeys) {
        const QString name = QString::fromLatin1(key.pszKey);
        const auto found = values.constFind(name);
        // A key the reader left out is allowed; only values present are checked.
        if (found == values.cend())
            continue;
        switch (key.eType) {
        case ERawDevValue::Bool:
            if (found->typeId() != QMetaType::Bool)
                rawDevFuzzFail("not a bool:", name);
            break;
        case ERawDevValue::Index:
            // The type is tested first because toInt() would also convert a string such as "3".
            // With an iCount of 3, indexes 0 to 2 pass.
            if (found->typeId() != QMetaType::Int || found->toInt() < 0 || found->toInt() >= key.iCount)
                rawDevFuzzFail("index out of range:", name);
            break;
        case ERawDevValue::Percent: {
            const double percent = found->toDouble();
            // NaN needs its own test, since it compares false against both bounds and would slip
            // through.
            if (found->typeId() != QMetaType::Double || std::isnan(percent) || percent < 10.0 || percent > 900.0)
                rawDevFuzzFail("scale out of range:", name);
            break;
        }
        case ERawDevValue::Relative: {
            const float position = found->toFloat();
            if (found->typeId() != QMetaType::Float || std::isnan(position) || position < 0.0f || position > 1.0f)
                rawDevFuzzFail("slider position out of range:", name);
            break;
        }
        }
    }
    // The loop looks up table names only, so a map larger than the table must hold a name it never
    // saw.
    if (values.size() > qsizetype(kRawDevelopmentKeys.size()))
        rawDevFuzzFail("keys beyond the table", QString());
}

} // namespace

int FuzzRawDevelopmentSettingsFile(const uint8_t *data, size_t size)
{
    const QString path = SettingsFuzzWriteFile(QStringLiteral("rawdev.ini"), data, size);
    if (path.isEmpty())
        return 0;
    const QVariantMap values = ReadRawDevelopmentSettings(path);
    rawDevFuzzCheckRanges(values);

    const QString again = SettingsFuzzPath(QStringLiteral("again.ini"));
    // The sub-type lists reader uses the same name in the same folder, so leftover keys could
    // otherwise mix into this round trip.
    QFile::remove(again);
    WriteRawDevelopmentSettings(again, values);
    const QVariantMap reread = ReadRawDevelopmentSettings(again);
    // QVariantMap keeps its keys sorted, so the lists compare directly. This also catches added
    // keys, which the loop below would not visit.
    if (reread.keys() != values.keys())
        rawDevFuzzFail("keys changed on the way through a file", QString());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (reread.value(it.key()) != it.value())
            rawDevFuzzFail("value changed on the way through a file:", it.key());
    return 0;
}
