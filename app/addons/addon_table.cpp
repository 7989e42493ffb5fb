#include "addons/addon_table.h"

#include "pipeline/guarded_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace
{

// A description is a few hundred bytes; a larger file is no description (and is not
// parsed), and a longer text is no name or folder of a package.
constexpr qint64 kAddonDescriptionLimit = 64 * 1024;
constexpr qsizetype kAddonTextLimit = 260;

} // namespace

QString CAddonTable::RecordName(const QString &descriptionName)
{
    const qsizetype dot = descriptionName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? descriptionName : descriptionName.left(dot)) + QStringLiteral(".ini");
}

int32_t CAddonTable::RecordedSize(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    return int32_t(uint32_t(uint64_t(file.size()) & 0xFFFFFFFFu));
}

int CAddonTable::RecordEntries(const QSettings &record)
{
    // Every entry takes at least one key: a larger Amount (edited by hand) names nothing
    // more and would only keep the readers walking.
    const int amount = record.value(QStringLiteral("Amount"), 0).toInt();
    return amount < 0 ? 0 : int(std::min<qsizetype>(amount, record.allKeys().size()));
}

SAddonInfo CAddonTable::ReadInfo(const QString &path)
{
    SAddonInfo info;
    const QFileInfo fileInfo(path);
    if (!fileInfo.isFile() || fileInfo.size() > kAddonDescriptionLimit)
        return info;
    // A package comes from elsewhere: no serialised value is decoded beyond what it holds.
    QSettings file(path, GuardedIniFormat());
    file.beginGroup(QStringLiteral("Addon"));
    const auto text = [&file](const char *key, QString &value) {
        if (!file.contains(QLatin1String(key)))
            return;
        const QString read = file.value(QLatin1String(key)).toString();
        if (read.size() <= kAddonTextLimit)
            value = read;
    };
    const auto flag = [&file](const char *key, bool &value) {
        if (file.contains(QLatin1String(key)))
            value = file.value(QLatin1String(key)).toBool();
    };
    const auto number = [&file](const char *key, int &value) {
        if (file.contains(QLatin1String(key)))
            value = file.value(QLatin1String(key)).toInt();
    };
    text("name", info.name);
    flag("textures_2d", info.textures_2d);
    flag("textures_3d", info.textures_3d);
    flag("textures_an", info.textures_an);
    flag("textures_li", info.textures_li);
    flag("textures_nat", info.textures_nat);
    flag("textures_cd0", info.textures_cd0);
    flag("textures_cd2", info.textures_cd2);
    text("ppxml", info.ppxml);
    text("settings", info.settings);
    text("textures", info.textures);
    text("xml", info.xml);
    text("presets", info.presets);
    number("hash", info.hash);
    number("addonversion", info.addonversion);
    number("family", info.family);
    number("majorversion", info.majorversion);
    number("minorversion", info.minorversion);
    number("buildversion", info.buildversion);
    return info;
}

bool CAddonTable::IsSupported(const SAddonInfo &info)
{
    const long long version =
        info.majorversion * 10000000LL + info.minorversion * 100000LL + static_cast<long long>(info.buildversion);
    return info.family == 2 && version <= kProgramVersion;
}

void CAddonTable::Load(const QString &userDataPath)
{
    std::printf("Loading Addons...\n");
    m_Records.fill(SAddonInfo());
    const QString folder = userDataPath + QStringLiteral("Addons/");
    const QStringList descriptions = QDir(folder).entryList({QStringLiteral("*.praddon")}, QDir::Files, QDir::Name);
    for (int i = 0; i < kSize && i < descriptions.size(); ++i) {
        SAddonInfo &info = m_Records[size_t(i)];
        info = ReadInfo(folder + descriptions[i]);
        if (!IsSupported(info)) {
            info.checkState = 1;
        } else {
            const QString recordPath = folder + RecordName(descriptions[i]);
            const QSettings record(recordPath, GuardedIniFormat());
            const int amount = QFileInfo(recordPath).isFile() ? RecordEntries(record) : 0;
            if (amount >= 1) {
                info.active = true;
                for (int k = 0; k < amount; ++k) {
                    if (!record.value(QStringLiteral("checksize%1").arg(k), false).toBool())
                        continue;
                    const QString path = record.value(QStringLiteral("name%1").arg(k)).toString();
                    // A checked entry without a recorded size counts as changed: no
                    // import writes one, so the record was edited by hand. An entry
                    // recorded with size 0 passes whether or not its path is there: it
                    // stands for what the import could not open as a file, such as the
                    // catalogue folder of a package without a catalogue, which the
                    // clean-up removes once it is empty.
                    const QString sizeKey = QStringLiteral("size%1").arg(k);
                    const bool hasSize = record.contains(sizeKey);
                    const int32_t expected = hasSize ? int32_t(record.value(sizeKey).toInt()) : 0;
                    const int32_t actual = RecordedSize(path);
                    if (!hasSize || expected != actual) {
                        info.active = false;
                        info.checkState = 2;
                        std::printf(" Addon File %s -> wrong size: %d/%d\n", path.toUtf8().constData(), int(expected),
                                    int(actual));
                        break;
                    }
                }
            }
        }
        std::printf(" Addon '%s' %s\n", info.name.toUtf8().constData(), info.active ? "accepted" : "rejected");
    }
    std::printf("_____________________________________________________________\n");
    std::fflush(stdout);
}

const SAddonInfo *CAddonTable::Record(int index) const
{
    return index >= 0 && index < kSize ? &m_Records[size_t(index)] : nullptr;
}

bool CAddonTable::AnyActiveWith(bool SAddonInfo::*flag) const
{
    return std::any_of(m_Records.begin(), m_Records.end(),
                       [flag](const SAddonInfo &info) { return info.active && info.*flag; });
}

bool CAddonTable::IsActive(int index) const
{
    const SAddonInfo *info = Record(index);
    return info && info->active;
}

QString CAddonTable::OperatorXml(int index) const
{
    const SAddonInfo *info = Record(index);
    return info ? info->ppxml : QString();
}

QString CAddonTable::PresetsPrefix(int index) const
{
    const SAddonInfo *info = Record(index);
    return info ? info->presets : QString();
}
