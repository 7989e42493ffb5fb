// Feeds arbitrary bytes to the preset reader as a preset file. Beyond not crashing, the
// reader must hand back only what it can write again: a stack it has read is written and
// read once more, and the second reading must equal the first. One kernel stands for the
// operators the catalogue describes: its rows must come back of the catalogue's kinds,
// each value within its control's range. And whatever keys and values the input holds, Qt's
// writer puts them into a file that the guarded reader reads exactly as Qt's reader does.

#include "pipeline/guarded_ini.h"
#include "pipeline/preset_files.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

QString g_folder;
unsigned long g_count = 0;

// QSettings caches parsed files by path, so every input gets a file name of its own.
QString nextPath()
{
    return g_folder + QStringLiteral("/input_%1.ini").arg(++g_count);
}

void removeFolder()
{
    rmdir(g_folder.toLocal8Bit().constData());
}

[[noreturn]] void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "preset round trip: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

bool sameValue(float first, float second)
{
    // Beyond 8192 whole units single precision cannot hold every thousandth, and a save
    // may round such a value once more; parameters never come near it.
    if (first > 8192.0f || first < -8192.0f)
        return true;
    return first == second;
}

// "MP_calcPixelBasicTools" as the catalogue lays it out: three sliders, the mask curve,
// the layer effect and the geometry.
QVector<uint32_t> catalogueKinds(const QString &kernel)
{
    if (kernel == QLatin1String("MP_calcPixelBasicTools"))
        return {eSLIDER, eSLIDER, eSLIDER, eSPLINE, eCOMBO, eGEO};
    return {};
}

void checkAgainstCatalogue(const SPresetReadResult &read)
{
    for (const SPPOperator &op : read.Operators) {
        const QVector<uint32_t> kinds = catalogueKinds(op.Kernel);
        if (kinds.isEmpty())
            continue;
        if (op.Parameters.size() != kinds.size())
            fail("records other than the catalogue's", op.Kernel);
        for (qsizetype j = 0; j < op.Parameters.size(); ++j) {
            const SPPParameter &parameter = op.Parameters[j];
            if (parameter.eType != kinds[j])
                fail("kind not the catalogue's", op.Kernel);
            float held[PP_PARAMETER_VALUES];
            std::copy(std::begin(parameter.pfValues), std::end(parameter.pfValues), held);
            PP_HoldToControlRange(parameter.eType, held);
            for (int k = 0; k < PP_PARAMETER_VALUES; ++k)
                if (PP_EncodePresetValue(held[k]) != PP_EncodePresetValue(parameter.pfValues[k]))
                    fail("value beyond its control's range", op.Kernel);
        }
    }
}

void compare(const SPresetReadResult &first, const SPresetReadResult &second)
{
    if (second.Status == EPresetReadStatus::Refused)
        fail("refused", second.Messages.join(QLatin1Char('|')));
    if (first.Header.TimeStamp != second.Header.TimeStamp || first.Header.DisplayName != second.Header.DisplayName ||
        first.Header.Category != second.Header.Category || first.Header.SearchTag != second.Header.SearchTag)
        fail("header", first.Header.DisplayName);
    if (first.Operators.size() != second.Operators.size())
        fail("operator count", QString::number(second.Operators.size()));
    for (qsizetype i = 0; i < first.Operators.size(); ++i) {
        const SPPOperator &a = first.Operators[i];
        const SPPOperator &b = second.Operators[i];
        if (a.Kernel != b.Kernel || a.uiId != b.uiId || a.eType != b.eType || a.bActive != b.bActive ||
            a.iprecalcSmooth != b.iprecalcSmooth || a.bReadBWPoint != b.bReadBWPoint || a.bCalcBW != b.bCalcBW ||
            a.bCalcGradation != b.bCalcGradation || a.Parameters.size() != b.Parameters.size())
            fail("operator", a.Kernel);
        for (qsizetype j = 0; j < a.Parameters.size(); ++j) {
            if (a.Parameters[j].eType != b.Parameters[j].eType)
                fail("parameter kind", a.Kernel);
            for (int k = 0; k < PP_PARAMETER_VALUES; ++k)
                if (!sameValue(a.Parameters[j].pfValues[k], b.Parameters[j].pfValues[k]))
                    fail("value", a.Kernel);
        }
    }
}

QByteArray streamed(const QVariant &value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

// Equal values, or a NaN beside a NaN (in a stream they are the same bytes; an empty text and
// a null one are not, but equal).
bool sameVariant(const QVariant &first, const QVariant &second)
{
    return first == second || streamed(first) == streamed(second);
}

QSettings::SettingsMap readBy(QSettings::Format format, const QString &path)
{
    QSettings settings(path, format);
    QSettings::SettingsMap map;
    for (const QString &key : settings.allKeys())
        map.insert(key, settings.value(key));
    return map;
}

// The input's keys and values as the guarded reader takes them (only kinds it decodes, so no
// count in them can make Qt's reader allocate much), written by Qt's writer and read back by
// both readers, each from a copy of its own: on the writer's path, the settings cache of either
// would give the written values instead of reading the file.
void compareWithQtReader(const QString &input)
{
    QSettings::SettingsMap values;
    QStringList damage;
    if (!ReadGuardedIniKeys(input, values, damage))
        return;
    const QString written = nextPath();
    {
        QSettings settings(written, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    const QString ourCopy = nextPath();
    const QString qtCopy = nextPath();
    const bool copied = QFile::copy(written, ourCopy) && QFile::copy(written, qtCopy);
    if (copied) {
        const QSettings::SettingsMap ours = readBy(GuardedIniFormat(), ourCopy);
        const QSettings::SettingsMap qt = readBy(QSettings::IniFormat, qtCopy);
        if (ours.keys() != qt.keys())
            fail("keys other than Qt's reader reads", QStringList(ours.keys()).join(QLatin1Char('|')));
        for (auto it = qt.cbegin(); it != qt.cend(); ++it)
            if (!sameVariant(ours.value(it.key()), it.value()))
                fail("a value other than Qt's reader reads of key", it.key());
    }
    for (const QString &path : {written, ourCopy, qtCopy})
        QFile::remove(path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/preset-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    g_folder = QString::fromLocal8Bit(pattern.c_str());
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = nextPath();
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // One kernel name stands for those the catalogue lacks.
    const PresetKernelCheck known = [](const QString &kernel) { return kernel != QLatin1String("MP_calcPixelGone"); };
    const SPresetReadResult first = PP_ReadPresetFile(input, known, catalogueKinds);
    compareWithQtReader(input);
    QFile::remove(input);
    if (first.Status == EPresetReadStatus::Refused)
        return 0;
    checkAgainstCatalogue(first);

    const QString copy = nextPath();
    if (PP_WritePresetFile(copy, first.Header, first.Operators)) {
        const SPresetReadResult second = PP_ReadPresetFile(copy, known, catalogueKinds);
        compare(first, second);
        if (!second.Messages.filter(QStringLiteral("held to the range")).isEmpty() ||
            !second.Messages.filter(QStringLiteral("read as kind")).isEmpty())
            fail("a saved stack needs repairs", second.Messages.join(QLatin1Char('|')));
    }
    QFile::remove(copy);
    return 0;
}
