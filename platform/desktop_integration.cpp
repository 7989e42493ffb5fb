/*
 * Registers a file type and the application that opens it for the current user, by writing a MIME
 * description and a desktop entry below the user's data folder. Each file is written only when its
 * content differs, and only such a write is followed by the tool that rebuilds the matching cache,
 * so repeating an unchanged registration starts no process. Failures are collected in the result
 * instead of stopping the work: the desktop entry is still attempted when the MIME part failed.
 */
#include "platform/desktop_integration.h"

#include "platform/atomic_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace qm::platform
{

namespace
{

// The caller's thread blocks for up to this long for each tool.
constexpr int kToolTimeoutMs = 10000;

// Escapes <, >, & and the double quote, which covers both element text and the double-quoted
// attributes used below.
QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Desktop entry strings escape backslashes, line ends and tabs.
QString desktopEntryString(QString text)
{
    // Backslashes must go first; otherwise the one put in for a line end would be doubled, and the
    // text would be read back as a backslash and an "n".
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}

// Writes the file when its content differs; true when it was written.
bool writeWhenChanged(const QString &path, const QByteArray &content, DesktopRegistrationResult &result)
{
    // False means either unchanged or failed; only the entry in result.errors tells them apart. A
    // missing file can't be opened and so counts as different.
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return false;
    existing.close();
    // The result is not checked here: a folder that could not be made shows up as a failed write,
    // with its cause.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString cause;
    if (!writeFileAtomically(path, content, &cause)) {
        result.errors << QStringLiteral("cannot write %1: %2").arg(path, cause);
        return false;
    }
    result.writtenFiles << path;
    return true;
}

void runCacheTool(const QString &tool, const QString &folder, DesktopRegistrationResult &result)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return; // the desktop picks the files up on its own, only later
    QProcess process;
    // Puts the tool's error output into the same stream, so the failure text below includes it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {folder});
    if (!process.waitForFinished(kToolTimeoutMs)) {
        // Waits again after the kill, so the process is gone before its object is destroyed.
        process.kill();
        process.waitForFinished();
        result.errors << QStringLiteral("%1 did not finish").arg(tool);
        return;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        result.errors << QStringLiteral("%1 failed: %2").arg(tool, QString::fromLocal8Bit(process.readAll()).trimmed());
}

} // namespace

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// Gives one argument in the form splitExec in desktop_applications.cpp takes apart. An empty
// argument needs quotes to exist at all; /opt/My App/qm is quoted for its blank, and a$b becomes
// "a\$b".
QString desktopExecArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString escaped = argument;
    // A literal percent sign would be taken for a field code.
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (!needsQuotes)
        return escaped;
    QString quoted;
    for (const QChar c : escaped) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

DesktopRegistrationResult registerDesktopFileType(const DesktopFileType &type)
{
    DesktopRegistrationResult result;
    const QString dataFolder = userDataFolder();
    if (dataFolder.isEmpty()) {
        result.errors << QStringLiteral("no user data folder");
        return result;
    }

    const QString mimeFolder = dataFolder + QStringLiteral("/mime");
    // All values go into one arg() call, which fills the markers in a single pass: a "%2" inside a
    // value is left alone. The desktop entry below relies on the same.
    const QString mimeXml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <glob pattern=\"*%3\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(xmlEscaped(type.mimeType), xmlEscaped(type.description), xmlEscaped(type.extension));
    const QString mimeFile = mimeFolder + QStringLiteral("/packages/") + type.applicationId + QStringLiteral(".xml");
    if (writeWhenChanged(mimeFile, mimeXml.toUtf8(), result))
        runCacheTool(QStringLiteral("update-mime-database"), mimeFolder, result);

    const QString applicationsFolder = dataFolder + QStringLiteral("/applications");
    // The path is escaped twice, first as an Exec argument and then as an entry string, the
    // reverse of the order in which it is read: a$b ends up in the file as "a\\$b". The "%f" is no
    // marker for arg() and stays as the field code, giving one start per file.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2 %f\n"
                                         "MimeType=%3;\n"
                                         "Terminal=false\n"
                                         "Categories=Graphics;Photography;\n")
                              .arg(desktopEntryString(type.applicationName),
                                   desktopEntryString(desktopExecArgument(type.executable)), type.mimeType);
    const QString entryFile = applicationsFolder + QLatin1Char('/') + type.applicationId + QStringLiteral(".desktop");
    if (writeWhenChanged(entryFile, entry.toUtf8(), result))
        runCacheTool(QStringLiteral("update-desktop-database"), applicationsFolder, result);
    return result;
}

} // namespace qm::platform
