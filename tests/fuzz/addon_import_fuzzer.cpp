// Imports arbitrary addon packages; packages come from anyone. Beyond not crashing:
// nothing outside "Addons/" changes (the package itself, the user's other files and what
// links lead to included), through the import, the next start's clean-up and check, the
// removal and the start after it; a refused or failed import leaves the files of
// "Addons/" as they were; and a package the import installed is accepted at the next
// start.
//
// The input: a byte of flags choosing what stands in the user folder before the import
// (an earlier install of the same package, another addon sharing a texture, links), then
// sections separated by a line "%%": the description, the catalogue (put where the
// description names it), then files of the package, each a name line and its bytes; a
// name "s/NAME" goes into the description's preset folder, "t/NAME" into its texture
// folder, any other beside the description.

#include "addon_fuzz_support.h"

#include "addons/addon_packages.h"
#include "addons/addon_table.h"
#include "pipeline/guarded_ini.h"

#include <QList>
#include <QSettings>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace
{

constexpr const char *kAddonImportFuzz = "addon import";

enum : unsigned {
    kEarlierInstall = 1u << 0, // the same package installed before, in another version
    kRecordLinked = 1u << 1,   // its install record's place a link to a file elsewhere
    kTexturesLinked = 1u << 2, // "Addons/textures" a link to an empty folder elsewhere
    kXmlLinked = 1u << 3,      // "Addons/xml" likewise
    kPackageLink = 1u << 4,    // a texture of the package a link to a file outside it
    kOtherAddon = 1u << 5,     // another addon installed, with a texture of the same name
    kAddonsLinked = 1u << 6,   // "Addons" itself a link to an empty folder elsewhere
};

constexpr qint64 kAddonImportFuzzSizeLimit = 1 << 20;

// A name of the input as a file name: letters, digits, '.', '_' and '-', no more.
bool addonImportFuzzName(const QString &name)
{
    if (name.isEmpty() || name.size() > 40 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('_') &&
            c != QLatin1Char('-'))
            return false;
    return true;
}

// A folder the description names, joined to the package when the import would take it.
QString addonImportFuzzFolder(const QString &package, const QString &name)
{
    if (!AddonPackages::IsSafeRelativeName(name))
        return QString();
    return name.isEmpty() ? package : package + name + QLatin1Char('/');
}

// A complete package of the program's own kind in `folder`.
void addonImportFuzzWritePackage(const QString &folder, const QString &file, const QByteArray &texture)
{
    addon_fuzz::WriteFile(folder + file, "[Addon]\nname=" + QFile::encodeName(file) +
                                             "\nfamily=2\nhash=290671\nmajorversion=7\nminorversion=23\n"
                                             "buildversion=3822\nxml=xml\nppxml=" +
                                             QFile::encodeName(file) +
                                             ".xml\nsettings=settings\npresets=fuzz_\ntextures=textures\n");
    addon_fuzz::WriteFile(folder + QStringLiteral("xml/") + file + QStringLiteral(".xml"), "<operators/>");
    addon_fuzz::WriteFile(folder + QStringLiteral("settings/fuzz_p.ini"), "[General]\n");
    addon_fuzz::WriteFile(folder + QStringLiteral("textures/wood.dat"), texture);
}

void addonImportFuzzInstall(const QString &description, const QString &user)
{
    if (AddonPackages::Install(description, CAddonTable::ReadInfo(description), user).result !=
        AddonPackages::EInstall::Installed)
        addon_fuzz::Fail(kAddonImportFuzz, "a package of the program's own kind was refused", description);
}

void addonImportFuzzLink(const QString &target, const QString &link)
{
    QDir().mkpath(QFileInfo(link).absolutePath());
    if (QFileInfo(link).isDir() && !QFileInfo(link).isSymLink())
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
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QList<QByteArray> sections;
    for (qsizetype from = 0;;) {
        const qsizetype at = input.indexOf("\n%%\n", from);
        sections << input.mid(from, at < 0 ? -1 : at - from);
        if (at < 0)
            break;
        from = at + 4;
    }

    const addon_fuzz::STree tree = addon_fuzz::FreshTree();
    const QString &addons = tree.addons;

    // What the user folder holds before the import.
    if (flags & kOtherAddon) {
        addonImportFuzzWritePackage(tree.root + QStringLiteral("other/"), QStringLiteral("other.praddon"),
                                    QByteArray(24, '\x30'));
        addonImportFuzzInstall(tree.root + QStringLiteral("other/other.praddon"), tree.user);
    }
    if (flags & kEarlierInstall) {
        addonImportFuzzWritePackage(tree.root + QStringLiteral("earlier/"), QStringLiteral("fuzz.praddon"),
                                    QByteArray(36, '\x10'));
        addonImportFuzzInstall(tree.root + QStringLiteral("earlier/fuzz.praddon"), tree.user);
    }
    if (flags & kRecordLinked)
        addonImportFuzzLink(tree.outside + QStringLiteral("notes.ini"), addons + QStringLiteral("fuzz.ini"));
    if (flags & kTexturesLinked)
        addonImportFuzzLink(tree.outside + QStringLiteral("empty/textures"), addons + QStringLiteral("textures"));
    if (flags & kXmlLinked)
        addonImportFuzzLink(tree.outside + QStringLiteral("empty/xml"), addons + QStringLiteral("xml"));
    if (flags & kAddonsLinked)
        addonImportFuzzLink(tree.outside + QStringLiteral("empty"), tree.user + QStringLiteral("Addons"));

    // The package: its description, and its files where the description puts them.
    const QString description = tree.package + QStringLiteral("fuzz.praddon");
    addon_fuzz::WriteFile(description, sections.value(0));
    const SAddonInfo info = CAddonTable::ReadInfo(description);
    const QString xml = addonImportFuzzFolder(tree.package, info.xml);
    // Any catalogue name the import takes, so that its install record carries it.
    if (!xml.isEmpty() && !info.ppxml.isEmpty() && AddonPackages::IsSafeRelativeName(info.ppxml) &&
        !info.ppxml.contains(QLatin1Char('/')) && info.ppxml != QLatin1String(".") &&
        QDir::cleanPath(xml + info.ppxml) != description)
        addon_fuzz::WriteFile(xml + info.ppxml, sections.value(1));
    const QString settings = addonImportFuzzFolder(tree.package, info.settings);
    const QString textures = addonImportFuzzFolder(tree.package, info.textures);
    for (qsizetype i = 2; i < sections.size(); ++i) {
        const qsizetype end = sections[i].indexOf('\n');
        QString name = QString::fromUtf8(sections[i].left(end < 0 ? sections[i].size() : end));
        QString folder = tree.package;
        if (name.startsWith(QLatin1String("s/")))
            folder = settings, name = name.mid(2);
        else if (name.startsWith(QLatin1String("t/")))
            folder = textures, name = name.mid(2);
        if (!folder.isEmpty() && addonImportFuzzName(name) && QDir::cleanPath(folder + name) != description)
            addon_fuzz::WriteFile(folder + name, end < 0 ? QByteArray() : sections[i].mid(end + 1));
    }
    if ((flags & kPackageLink) && !textures.isEmpty())
        addonImportFuzzLink(tree.outside + QStringLiteral("secret.dat"), textures + QStringLiteral("link.dat"));

    const auto outsideBefore = addon_fuzz::Picture(tree.root, addons);
    const auto addonsBefore = addon_fuzz::Picture(addons, QString(), false);

    // The import as the command runs it, then the next start, a removal and the start after.
    AddonPackages::EInstall result = AddonPackages::EInstall::UnsafeName;
    if (AddonPackages::CheckCompatibility(description, info) == AddonPackages::ECompatibility::Compatible)
        result = AddonPackages::Install(description, info, tree.user, kAddonImportFuzzSizeLimit).result;
    if (result != AddonPackages::EInstall::Installed) {
        const QString changed = addon_fuzz::Difference(addonsBefore, addon_fuzz::Picture(addons, QString(), false));
        if (!changed.isEmpty())
            addon_fuzz::Fail(kAddonImportFuzz, "a refused import changed the addon folder:", changed);
    } else {
        const QString record = addons + QStringLiteral("fuzz.ini");
        if (!QFileInfo(record).isFile() || QFileInfo(record).isSymLink())
            addon_fuzz::Fail(kAddonImportFuzz, "an import without its install record");
        const QSettings read(record, GuardedIniFormat());
        const int amount = CAddonTable::RecordEntries(read);
        if (amount < 2 || read.value(QStringLiteral("Amount")).toInt() != amount)
            addon_fuzz::Fail(kAddonImportFuzz, "an install record that does not read whole");
        for (int k = 0; k < amount; ++k)
            if (!read.value(QStringLiteral("name%1").arg(k)).toString().startsWith(addons))
                addon_fuzz::Fail(kAddonImportFuzz, "an install record naming a file outside the addon folder");
    }

    AddonPackages::RemoveUnusedFiles(tree.user);
    CAddonTable table;
    table.Load(tree.user);
    // The descriptions are read in name order: "fuzz.praddon" before "other.praddon".
    if (result == AddonPackages::EInstall::Installed && !table.IsActive(0))
        addon_fuzz::Fail(kAddonImportFuzz, "an installed addon was rejected at the next start");
    AddonPackages::Remove(QStringLiteral("fuzz.praddon"), tree.user);
    AddonPackages::RemoveUnusedFiles(tree.user);

    const QString changed = addon_fuzz::Difference(outsideBefore, addon_fuzz::Picture(tree.root, addons));
    if (!changed.isEmpty())
        addon_fuzz::Fail(kAddonImportFuzz, "a file outside the addon folder changed:", changed);
    return 0;
}
