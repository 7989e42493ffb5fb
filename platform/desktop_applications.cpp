/*
 * Turns desktop entry files into a list of applications and, for a chosen one, into the program
 * starts that open given files. Reading and starting are separate stages: an entry's main group
 * becomes a map of raw, still escaped values, from which the application record is filled, and
 * only when commands are built is its Exec text split into arguments and its field codes replaced.
 * An entry that fails a check gives no record, and an Exec line that can't be used gives an empty
 * command list, so callers get no error text. Nothing is cached: each listing reads the folders
 * again.
 */
#include "platform/desktop_applications.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace qm::platform
{

namespace
{

// Entry files are small; anything larger is not one.
constexpr qint64 kMaxEntryBytes = 1 << 20;

// The escapes of desktop entry strings: \s, \n, \t, \r and \\.
QString unescapeValue(const QString &value)
{
    // One pass over the text, so a character produced by an escape is not read again: a doubled
    // backslash followed by "s" gives a backslash and an "s", not a blank. A single backslash at
    // the very end has nothing to escape and is kept.
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            text += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            text += QLatin1Char(' ');
            break;
        case 'n':
            text += QLatin1Char('\n');
            break;
        case 't':
            text += QLatin1Char('\t');
            break;
        case 'r':
            text += QLatin1Char('\r');
            break;
        case '\\':
            text += QLatin1Char('\\');
            break;
        default: // ";" of lists and anything unknown keep their backslash for the list split
            text += c;
            text += next;
        }
    }
    return text;
}

// Takes the raw value, in which "\;" is still a semicolon inside an item. Empty items are dropped,
// so the usual closing semicolon adds nothing: "image/png;image/jpeg;" gives two items.
QStringList splitList(const QString &value)
{
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size() && value[i + 1] == QLatin1Char(';')) {
            item += QLatin1Char(';');
            ++i;
        } else if (value[i] == QLatin1Char(';')) {
            if (!item.isEmpty())
                items << item;
            item.clear();
        } else {
            item += value[i];
        }
    }
    if (!item.isEmpty())
        items << item;
    return items;
}

// The keys of the "[Desktop Entry]" group; empty when the file is no entry.
QHash<QString, QString> readEntryGroup(const QString &path)
{
    // Values stay escaped here, because lists and plain strings are decoded differently by the
    // callers. A file that can't be opened or is too large gives an empty map, which
    // readDesktopApplication then rejects for its missing Type.
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxEntryBytes)
        return keys;
    bool inEntry = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header switches reading off again, so the Name or Exec of an
            // additional action can't be mistaken for the application's own.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // A line without "=" gives -1 and one with nothing before it gives 0; neither holds a key.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inEntry || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key)) // the first of repeated keys counts
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

// Tries the full locale, then the language alone, then the plain key: for "de_DE" these are
// Name[de_DE], Name[de] and Name. An empty translation counts as missing, and the result is empty
// when the plain key is missing too.
QString localisedValue(const QHash<QString, QString> &keys, const QString &key)
{
    const QString locale = QLocale().name(); // "de_DE"
    for (const QString &variant : {locale, locale.section(QLatin1Char('_'), 0, 0)}) {
        const auto found = keys.constFind(key + QLatin1Char('[') + variant + QLatin1Char(']'));
        if (found != keys.constEnd() && !found->isEmpty())
            return unescapeValue(*found);
    }
    return unescapeValue(keys.value(key));
}

// An absolute path must itself be executable; any other name is searched for in the PATH folders.
bool programPresent(const QString &program)
{
    if (QFileInfo(program).isAbsolute())
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Splits an Exec line into its arguments as the desktop entry rules quote them: blanks
// separate, double quotes group, and within quotes a backslash escapes ", `, $ and \.
std::optional<QStringList> splitExec(const QString &exec)
{
    QStringList arguments;
    QString current;
    // `started` tells an empty quoted argument from a mere run of blanks: a "" b gives three
    // arguments, the middle one empty, while extra blanks between a and b add none. Quoted and
    // unquoted pieces that touch join into one argument, so --title="a b" is a single one.
    bool quoted = false, started = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size() && QStringLiteral("\"`$\\").contains(exec[i + 1]))
                current += exec[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (started)
                arguments << current;
            current.clear();
            started = false;
        } else if (c == QLatin1Char('"')) {
            quoted = started = true;
        } else {
            current += c;
            started = true;
        }
    }
    // An unclosed quote makes the whole line invalid, as the end of its last argument is unknown.
    if (quoted)
        return std::nullopt;
    if (started)
        arguments << current;
    return arguments;
}

// Replaces the codes inside one argument that stand for a single value; %f and %u by
// `file` (empty when the start has none).
QString expandWithin(const QString &argument, const DesktopApplication &application, const QString &file,
                     const QString &url)
{
    // Inserted values are not scanned again, so a file name or an encoded URL that contains "%"
    // comes through unchanged. With the file /a/b.png, "--open=%f" becomes "--open=/a/b.png".
    QString text;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != QLatin1Char('%') || i + 1 == argument.size()) {
            text += argument[i];
            continue;
        }
        switch (argument[++i].unicode()) {
        case '%':
            text += QLatin1Char('%');
            break;
        case 'f':
            text += file;
            break;
        case 'u':
            text += url;
            break;
        case 'c':
            text += application.name;
            break;
        case 'k':
            text += application.entryPath;
            break;
        default:
            break; // %F, %U and %i stand alone; deprecated codes are dropped
        }
    }
    return text;
}

} // namespace

bool isDesktopEntryPath(const QString &path)
{
    return path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

std::optional<DesktopApplication> readDesktopApplication(const QString &entryPath)
{
    const QHash<QString, QString> keys = readEntryGroup(entryPath);
    // An empty map fails the first test, so unreadable files end here as well.
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application") ||
        keys.value(QStringLiteral("Hidden")) == QLatin1String("true") ||
        keys.value(QStringLiteral("NoDisplay")) == QLatin1String("true"))
        return std::nullopt;
    DesktopApplication application;
    // First of two decoding layers: this one removes the string escapes, splitExec later the
    // quoting. In the file "a\\$b" (with its quotes) becomes "a\$b" here and the argument a$b
    // there.
    application.exec = unescapeValue(keys.value(QStringLiteral("Exec")));
    const QString tryExec = unescapeValue(keys.value(QStringLiteral("TryExec")));
    if (application.exec.isEmpty() || (!tryExec.isEmpty() && !programPresent(tryExec)))
        return std::nullopt;
    application.entryPath = QFileInfo(entryPath).absoluteFilePath();
    application.id = QFileInfo(entryPath).fileName();
    application.name = localisedValue(keys, QStringLiteral("Name"));
    // Only the last suffix goes: "org.example.Viewer.desktop" is shown as "org.example.Viewer".
    if (application.name.isEmpty())
        application.name = QFileInfo(entryPath).completeBaseName();
    application.icon = unescapeValue(keys.value(QStringLiteral("Icon")));
    application.mimeTypes = splitList(keys.value(QStringLiteral("MimeType")));
    return application;
}

QList<DesktopApplication> imageApplications()
{
    QList<DesktopApplication> found;
    QHash<QString, bool> seen; // ids, the user's folder first
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator entries(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            // The id of an entry in a subfolder joins the folders with "-".
            const QString id = path.mid(folder.size() + 1).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            // Marked before the entry is read, so that a user's entry with Hidden=true, which
            // gives no application, still keeps the system's entry of the same id out of the list.
            seen.insert(id, true);
            std::optional<DesktopApplication> application = readDesktopApplication(path);
            if (!application)
                continue;
            // readDesktopApplication knows only the bare file name; the id with the folder part
            // replaces it, so "kde/viewer.desktop" becomes "kde-viewer.desktop".
            application->id = id;
            const bool opensImages =
                std::any_of(application->mimeTypes.cbegin(), application->mimeTypes.cend(),
                            [](const QString &type) { return type.startsWith(QLatin1String("image/")); });
            if (opensImages)
                found << *application;
        }
    }
    // Stable, so applications with equal names keep the order in which the folders were searched.
    std::stable_sort(found.begin(), found.end(), [](const DesktopApplication &a, const DesktopApplication &b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return found;
}

QList<DesktopCommand> desktopCommands(const DesktopApplication &application, const QStringList &files)
{
    // Splitting comes before the codes are replaced, so a file name with blanks or quotes stays
    // one argument and needs no quoting.
    const std::optional<QStringList> split = splitExec(application.exec);
    // The program itself is never a field code.
    if (!split || split->isEmpty() || split->constFirst().startsWith(QLatin1Char('%')))
        return {};
    static const QStringList kDeprecatedCodes{QStringLiteral("%d"), QStringLiteral("%D"), QStringLiteral("%n"),
                                              QStringLiteral("%N"), QStringLiteral("%v"), QStringLiteral("%m")};
    QStringList urls;
    for (const QString &file : files)
        urls << QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);

    const auto hasCode = [&](const char *code) {
        return std::any_of(split->cbegin(), split->cend(),
                           [&](const QString &argument) { return argument.contains(QLatin1String(code)); });
    };
    // %f and %u take one file per start.
    const bool oneFilePerStart = hasCode("%f") || hasCode("%u");
    const bool anyFileCode = oneFilePerStart || hasCode("%F") || hasCode("%U");
    // At least one start even without files, so the application can be opened on its own. Three
    // files give three starts for "viewer %f" but one for "viewer %F".
    const int starts = oneFilePerStart ? std::max<int>(1, int(files.size())) : 1;

    QList<DesktopCommand> commands;
    for (int n = 0; n < starts; ++n) {
        const QString file = oneFilePerStart && n < files.size() ? files[n] : QString();
        const QString url = oneFilePerStart && n < urls.size() ? urls[n] : QString();
        QStringList arguments;
        for (const QString &argument : *split) {
            if (argument == QLatin1String("%F"))
                arguments << files;
            else if (argument == QLatin1String("%U"))
                arguments << urls;
            else if (argument == QLatin1String("%i")) {
                // The icon code turns into two arguments, or into none when the entry names no
                // icon.
                if (!application.icon.isEmpty())
                    arguments << QStringLiteral("--icon") << application.icon;
            } else if ((argument == QLatin1String("%f") && file.isEmpty()) ||
                       (argument == QLatin1String("%u") && url.isEmpty()) || kDeprecatedCodes.contains(argument))
                continue; // nothing to give: the code goes, not an empty argument
            else
                arguments << expandWithin(argument, application, file, url);
        }
        // Without a code the line has no place for files, so they go at the end of its single
        // start.
        if (!anyFileCode)
            arguments << files;
        if (arguments.isEmpty())
            return {};
        DesktopCommand command;
        command.program = arguments.takeFirst();
        command.arguments = arguments;
        // An Exec line that begins with "" gives an empty program name; no start is returned then.
        if (command.program.isEmpty())
            return {};
        commands << command;
    }
    return commands;
}

} // namespace qm::platform
