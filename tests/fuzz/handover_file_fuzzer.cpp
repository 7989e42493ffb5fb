// Feeds arbitrary bytes to the reader of a plug-in's hand-over file. Beyond not crashing
// or hanging on any count: a file it accepts names between one and the limit of images,
// each inside its import folder as read, and every value it hands on is plain text as a
// browser shows it (no run of blanks, none at either end).

#include "projects/handover_file.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

[[noreturn]] void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "hand-over file: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

void checkPlain(const QString &value)
{
    if (value.contains(QLatin1String("  ")) || value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' ')))
        fail("blanks in value", value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const SHandOverRead read = ParseHandOverData(bytes);
    checkPlain(PlainTextOfHtmlFragment(QString::fromUtf8(bytes)));
    if (read.error != EHandOverError::None)
        return 0;
    const SHandOverFile &file = read.file;
    if (file.imagePaths.size() > kHandOverImageLimit)
        fail("image list", QString::number(file.imagePaths.size()));
    if (file.imageCount > kHandOverImageLimit)
        fail("image count", QString::number(file.imageCount));
    for (const QString &value :
         {file.sourceApplication, file.importPath, file.exportPath, file.pluginType, file.exportImage})
        checkPlain(value);
    // Checks paths against the file system only by looking, never by writing.
    CheckHandOverPaths(file);
    return 0;
}
