// Feeds arbitrary bytes as an addon description (".praddon"); packages come from anyone.
// Beyond not crashing: no text read is longer than a name or folder may be, a file too
// large to be a description reads as the defaults, and every name accepted as safe to
// join stays inside the folder it is joined to.

#include "settings_files_fuzz.h"

#include "addons/addon_packages.h"
#include "addons/addon_table.h"

#include <QDir>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

[[noreturn]] void addonDescriptionFuzzFail(const char *what)
{
    std::fprintf(stderr, "addon description: %s\n", what);
    std::abort();
}

void addonDescriptionFuzzCheckName(const QString &name)
{
    if (name.size() > 260)
        addonDescriptionFuzzFail("a text longer than any name");
    if (!AddonPackages::IsSafeRelativeName(name))
        return;
    const QString base = QStringLiteral("/addon/package");
    const QString joined = QDir::cleanPath(base + QLatin1Char('/') + name);
    if (joined != base && !joined.startsWith(base + QLatin1Char('/')))
        addonDescriptionFuzzFail("a name accepted as safe leads out of its folder");
}

} // namespace

int FuzzAddonDescriptionFile(const uint8_t *data, size_t size)
{
    const QString path = SettingsFuzzWriteFile(QStringLiteral("fuzz.praddon"), data, size);
    if (path.isEmpty())
        return 0;
    const SAddonInfo info = CAddonTable::ReadInfo(path);
    if (info.active || info.checkState != 0)
        addonDescriptionFuzzFail("a description read as checked");
    if (size > 64 * 1024 && (info.family != -1 || !info.name.isEmpty()))
        addonDescriptionFuzzFail("an oversized file was read");
    for (const QString *text : {&info.name, &info.ppxml, &info.settings, &info.textures, &info.xml, &info.presets})
        addonDescriptionFuzzCheckName(*text);
    (void)CAddonTable::IsSupported(info);
    return 0;
}
