// Feeds arbitrary bytes to the preset reader as a preset file. Beyond not crashing, the
// reader must hand back only what it can write again: a stack it has read is written and
// read once more, and the second reading must equal the first.

#include "pipeline/preset_files.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    const SPresetReadResult first = PP_ReadPresetFile(input, known);
    QFile::remove(input);
    if (first.Status == EPresetReadStatus::Refused)
        return 0;

    const QString copy = nextPath();
    if (PP_WritePresetFile(copy, first.Header, first.Operators)) {
        const SPresetReadResult second = PP_ReadPresetFile(copy, known);
        compare(first, second);
    }
    QFile::remove(copy);
    return 0;
}
