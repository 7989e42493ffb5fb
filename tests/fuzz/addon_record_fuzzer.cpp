// Feeds arbitrary bytes as an addon's install record ("Addons/fuzz.ini", beside its
// description and the files an import put in place) to the start-up clean-up, the
// start-up check and the removal; users edit records by hand, and links may stand
// anywhere in a user folder. Beyond not crashing: nothing outside "Addons/" changes (what
// a link leads to included), the clean-up keeps every file that the record lists, and an
// addon the check accepts is a supported one with no objection.
//
// The first byte chooses links that stand in the user folder; the rest is the record, in
// which "@USER@" stands for the user folder of the run (the seeds are records that the
// import wrote).

#include "addon_fuzz_support.h"

#include "addons/addon_packages.h"
#include "addons/addon_table.h"
#include "pipeline/guarded_ini.h"

#include <QSettings>
#include <QtGlobal>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace
{

constexpr const char *kAddonRecordFuzz = "addon record";

enum : unsigned {
    kSettingsLinked = 1u << 0, // "Addons/settings" a link to an empty folder elsewhere
    kXmlLinked = 1u << 1,      // "Addons/xml" likewise
    kTextureLinked = 1u << 2,  // a texture file a link to a file elsewhere
    kAddonsLinked = 1u << 3,   // "Addons" itself a link to a folder elsewhere
    kRecordLinked = 1u << 4,   // the record a link to a file elsewhere
};

void addonRecordFuzzLink(const QString &target, const QString &link)
{
    if (QFileInfo(link).isDir())
        QDir(link).removeRecursively();
    else
        QFile::remove(link);
    QFile::link(target, link);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The start-up steps report to standard output, line by line, and Qt warns of every
    // file name with a zero in it.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    if (!std::freopen("/dev/null", "w", stdout))
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned flags = data[0];
    const addon_fuzz::STree tree = addon_fuzz::FreshTree();
    QByteArray record(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    record.replace("@USER@", QFile::encodeName(tree.user));

    // An installed addon as an import leaves it, with an image beside its texture (the
    // loader prefers it) and a stray file that no record lists.
    const QString &addons = tree.addons;
    addon_fuzz::WriteFile(addons + QStringLiteral("fuzz.praddon"),
                          "[Addon]\nname=Fuzz\nfamily=2\nhash=290671\nmajorversion=7\nminorversion=23\n"
                          "buildversion=3822\nxml=xml\nppxml=fuzz.xml\nsettings=settings\npresets=fuzz_\n"
                          "textures=textures\n");
    addon_fuzz::WriteFile(addons + QStringLiteral("xml/fuzz.xml"), "<operators/>");
    addon_fuzz::WriteFile(addons + QStringLiteral("settings/fuzz_a.ini"), "[General]\n");
    addon_fuzz::WriteFile(addons + QStringLiteral("textures/wood.dat"), QByteArray(24, '\x20'));
    addon_fuzz::WriteFile(addons + QStringLiteral("textures/wood.jpg"), "jpg");
    addon_fuzz::WriteFile(addons + QStringLiteral("textures/stray.dat"), "stray");
    if (flags & kRecordLinked) {
        addon_fuzz::WriteFile(tree.outside + QStringLiteral("record.ini"), record);
        QFile::link(tree.outside + QStringLiteral("record.ini"), addons + QStringLiteral("fuzz.ini"));
    } else {
        addon_fuzz::WriteFile(addons + QStringLiteral("fuzz.ini"), record);
    }
    if (flags & kSettingsLinked)
        addonRecordFuzzLink(tree.outside + QStringLiteral("empty/settings"), addons + QStringLiteral("settings"));
    if (flags & kXmlLinked)
        addonRecordFuzzLink(tree.outside + QStringLiteral("empty/xml"), addons + QStringLiteral("xml"));
    if (flags & kTextureLinked)
        QFile::link(tree.outside + QStringLiteral("secret.dat"), addons + QStringLiteral("textures/far.dat"));
    if (flags & kAddonsLinked) {
        const QString moved = tree.outside + QStringLiteral("addons");
        QDir().rename(tree.user + QStringLiteral("Addons"), moved);
        QFile::link(moved, tree.user + QStringLiteral("Addons"));
    }

    // The files the record lists (by the record's own reading), and which of them the
    // clean-up may not delete: the files of the two folders it cleans that the record
    // names exactly, and the images beside a listed texture.
    QStringList listed;
    {
        const QSettings read(addons + QStringLiteral("fuzz.ini"), GuardedIniFormat());
        const int amount = CAddonTable::RecordEntries(read);
        for (int k = 0; k < amount; ++k) {
            QString path = read.value(QStringLiteral("name%1").arg(k)).toString();
            if (path.isEmpty())
                continue;
            listed << path;
            path.replace(QLatin1String(".dat"), QLatin1String(".jpg"));
            listed << path;
            path.replace(QLatin1String(".jpg"), QLatin1String(".tif"));
            listed << path;
        }
    }
    QStringList kept;
    for (const char *folder : {"textures/", "settings/"}) {
        const QString listing = addons + QLatin1String(folder);
        for (const QString &name : QDir(listing).entryList({QStringLiteral("*.*")}, QDir::Files))
            if (listed.contains(listing + name))
                kept << listing + name;
    }

    const auto outsideBefore = addon_fuzz::Picture(tree.root, addons);
    AddonPackages::RemoveUnusedFiles(tree.user);
    for (const QString &path : std::as_const(kept))
        if (!QFileInfo::exists(path))
            addon_fuzz::Fail(kAddonRecordFuzz, "the clean-up deleted a listed file", path);

    CAddonTable table;
    table.Load(tree.user);
    for (int index = 0; index < CAddonTable::kSize; ++index) {
        const SAddonInfo *info = table.Record(index);
        if (info->active && (info->checkState != 0 || !CAddonTable::IsSupported(*info)))
            addon_fuzz::Fail(kAddonRecordFuzz, "an addon accepted with an objection");
    }

    AddonPackages::Remove(QStringLiteral("fuzz.praddon"), tree.user);
    AddonPackages::RemoveUnusedFiles(tree.user);
    const QString changed = addon_fuzz::Difference(outsideBefore, addon_fuzz::Picture(tree.root, addons));
    if (!changed.isEmpty())
        addon_fuzz::Fail(kAddonRecordFuzz, "a file outside the addon folder changed:", changed);
    return 0;
}
