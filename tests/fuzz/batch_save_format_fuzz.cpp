// Feeds arbitrary bytes as the batch window's "batchsaveformat.ini" to its reader. The
// file lives in the user folder and may be edited by hand; whatever it holds, each mode
// gets an index of its own list of target formats.

#include "batch/batch_files.h"
#include "settings_files_fuzz.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int FuzzBatchSaveFormatFile(const uint8_t *data, size_t size)
{
    // A name of its own per input: Qt's settings cache would otherwise hand out what it
    // read from an earlier input of the same size and time.
    static unsigned run = 0;
    ++run;
    const QString path = SettingsFuzzWriteFile(QStringLiteral("batchsaveformat%1.ini").arg(run), data, size);
    if (path.isEmpty())
        return 0;
    const struct {
        int mode;
        int count;
    } lists[] = {{0, 5}, {1, 4}};
    for (const auto &list : lists) {
        const int index = BatchReadFormatIndex(path, list.mode, list.count);
        if (index < 0 || index >= list.count) {
            std::fprintf(stderr, "batch save format: index %d outside a list of %d\n", index, list.count);
            std::abort();
        }
    }
    QFile::remove(path);
    return 0;
}
