// Feeds arbitrary bytes to the reader of texture databases (".tdb"), the files in which
// users pass the selective painter's texture sets to each other. Beyond not crashing: a
// file that is not a whole database (a count other than 64, a length other than its
// presence bytes announce) is refused and leaves the set's files as they were; an accepted
// one leaves exactly the files its presence bytes name, each the 16-bit widening of its
// picture.

#include "addons/painter_texture_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace texture_database_fuzzer
{

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "texture database: %s\n", what);
    std::abort();
}

} // namespace texture_database_fuzzer

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace texture_database_fuzzer;
    using namespace PainterTextures;
    static QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    QDir set(folder.filePath(QStringLiteral("set")));
    set.removeRecursively();
    QDir().mkpath(set.path());
    // A texture of the set before the reading; its content does not matter to the reader.
    const QString kept = set.filePath(FileName(kFirstId + 7));
    const QByteArray keptBytes("an old texture");
    {
        QFile file(kept);
        if (!file.open(QIODevice::WriteOnly) || file.write(keptBytes) != keptBytes.size())
            return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString database = folder.filePath(QStringLiteral("input.tdb"));
    {
        QFile file(database);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }

    bool whole = bytes.size() >= 4;
    const qint32 count = whole ? qFromLittleEndian<qint32>(bytes.constData()) : -1;
    whole = whole && count == kCount && bytes.size() >= 4 + count;
    qint64 pictures = 0;
    for (qint32 n = 0; whole && n < count; ++n)
        pictures += bytes[4 + n] != 0 ? 1 : 0;
    whole = whole && bytes.size() == 4 + count + pictures * kSlotBytes;

    const int result = ReadDatabase(database, set.path());
    if ((result == 0) != whole)
        fail(whole ? "a whole database refused" : "a broken database taken");
    if (!whole) {
        QFile file(kept);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != keptBytes)
            fail("a refused database touched the set");
        return 0;
    }
    qint64 offset = 4 + count;
    for (int n = 0; n < kCount; ++n) {
        const bool present = n < count && bytes[4 + n] != 0;
        QFile file(set.filePath(FileName(kFirstId + n)));
        if (file.exists() != present)
            fail(present ? "a present slot without its file" : "a file for an absent slot");
        if (!present)
            continue;
        if (!file.open(QIODevice::ReadOnly) || file.size() != kFileBytes)
            fail("a slot file of another size");
        const QByteArray written = file.readAll();
        for (qint64 i = 0; i < kSlotBytes; ++i)
            if (qFromLittleEndian<quint16>(written.constData() + 2 * i) != quint16(uint8_t(bytes[offset + i]) * 257))
                fail("a value not widened from the picture");
        offset += kSlotBytes;
    }
    return 0;
}
