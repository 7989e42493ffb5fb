// Feeds arbitrary bytes, as the painter's settings file, to the reader of the mask panel's
// sub-type lists. Project folders are passed between machines and edited by hand. Beyond
// not crashing: whatever the file holds, every type's order lists each of the type's keys
// exactly once, every key keeps a non-empty name, and the lists survive being written and
// read again unchanged.

#include "settings_files_fuzz.h"
#include "selectivepainter/mask_types.h"
#include "pipeline/guarded_ini.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

[[noreturn]] void subTypeFuzzFail(const char *what, int type)
{
    std::fprintf(stderr, "sub-type lists: %s (type %d)\n", what, type);
    std::abort();
}

void subTypeFuzzCheck(const CSePa_SubTypeLists &lists, const CSePa_SubTypeLists &defaults)
{
    for (int type = 0; type < CSePa_SubTypeLists::kTypeCount; ++type) {
        QVector<unsigned int> order = lists.GetOrder(type);
        QVector<unsigned int> expected = defaults.GetOrder(type);
        std::sort(order.begin(), order.end());
        std::sort(expected.begin(), expected.end());
        if (order != expected)
            subTypeFuzzFail("order is not the type's keys", type);
        if (lists.GetNames(type).size() != defaults.GetNames(type).size())
            subTypeFuzzFail("name count", type);
        for (const QString &name : lists.GetNames(type))
            if (name.isEmpty())
                subTypeFuzzFail("empty name", type);
    }
}

} // namespace

int FuzzSubTypeListsFile(const uint8_t *data, size_t size)
{
    const QString path = SettingsFuzzWriteFile(QStringLiteral("SelectivePainter.ini"), data, size);
    if (path.isEmpty())
        return 0;

    const CSePa_SubTypeLists defaults;
    CSePa_SubTypeLists lists;
    {
        QSettings settings(path, GuardedIniFormat()); // as the project reader reads it
        lists.LoadData(settings);
    }
    subTypeFuzzCheck(lists, defaults);

    const QString again = SettingsFuzzPath(QStringLiteral("again.ini"));
    QFile::remove(again);
    {
        QSettings settings(again, QSettings::IniFormat);
        lists.SaveData(settings);
    }
    CSePa_SubTypeLists reread;
    QSettings settings(again, QSettings::IniFormat);
    reread.LoadData(settings);
    for (int type = 0; type < CSePa_SubTypeLists::kTypeCount; ++type)
        if (reread.GetOrder(type) != lists.GetOrder(type) || reread.GetNames(type) != lists.GetNames(type))
            subTypeFuzzFail("lists changed on the way through a file", type);
    return 0;
}
