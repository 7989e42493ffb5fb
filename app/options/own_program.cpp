#include "options/own_program.h"

#include "platform/desktop_applications.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

#include <sys/stat.h>

namespace
{

struct SFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const SFileIdentity &other) const { return device == other.device && inode == other.inode; }
};

// The file a path leads to after every link: one file has one identity, whatever its
// names (links, hard links, another letter case on a file system that ignores case).
std::optional<SFileIdentity> ownProgramIdentity(const QString &path)
{
    struct stat info {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return SFileIdentity{info.st_dev, info.st_ino};
}

bool ownProgramFile(const QString &path)
{
    const QString started = QCoreApplication::applicationFilePath();
    if (!path.isEmpty() && QDir::cleanPath(QFileInfo(path).absoluteFilePath()) == started)
        return true;
    const std::optional<SFileIdentity> candidate = ownProgramIdentity(path);
    if (!candidate)
        return false;
    // The running file itself, also when an update has since put another file under its
    // name; and whatever now carries that name.
    return candidate == ownProgramIdentity(QStringLiteral("/proc/self/exe")) ||
           candidate == ownProgramIdentity(started);
}

// How deep wrappers may nest (env starting sh starting env ...): a real entry needs two.
constexpr int kMaxWrapperDepth = 4;

bool isShellAssignment(const QString &word)
{
    const qsizetype equals = word.indexOf(QLatin1Char('='));
    if (equals <= 0 || word.at(0).isDigit())
        return false;
    for (qsizetype i = 0; i < equals; ++i)
        if (!(word.at(i).isLetterOrNumber() || word.at(i) == QLatin1Char('_')) || word.at(i).unicode() > 127)
            return false;
    return true;
}

// The simple commands of a shell command line, each as its words with the quotes taken
// off: split at unquoted ";", "&", "|", newlines and parentheses. Words that the shell
// would still expand keep their "$" or "`", so that the caller can pass them over.
// Nothing for a line with an unclosed quote.
std::optional<QList<QStringList>> shellSimpleCommands(const QString &line)
{
    QList<QStringList> commands;
    QStringList words;
    QString word;
    bool inWord = false;
    const auto endWord = [&] {
        if (inWord)
            words << word;
        word.clear();
        inWord = false;
    };
    const auto endCommand = [&] {
        endWord();
        if (!words.isEmpty())
            commands << words;
        words.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\'')) {
            inWord = true;
            const qsizetype end = line.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                return std::nullopt; // unclosed: not a plain command line
            word += line.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == QLatin1Char('"')) {
            inWord = true;
            qsizetype j = i + 1;
            for (; j < line.size() && line.at(j) != QLatin1Char('"'); ++j) {
                if (line.at(j) == QLatin1Char('\\') && j + 1 < line.size() &&
                    QStringLiteral("$`\"\\\n").contains(line.at(j + 1)))
                    ++j;
                word += line.at(j);
            }
            if (j >= line.size())
                return std::nullopt;
            i = j;
        } else if (c == QLatin1Char('\\')) {
            inWord = true;
            if (i + 1 < line.size())
                word += line.at(++i);
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            endWord();
        } else if (QStringLiteral(";&|()\n").contains(c)) {
            endCommand();
        } else {
            inWord = true;
            word += c;
        }
    }
    endCommand();
    return commands;
}

// The programs a command starts in the end, the command's own first: through "env" with
// its options and assignments, and through "sh -c", "bash -c" or "dash -c" with a plain
// command line, each of whose commands counts.
void collectStartedPrograms(const QString &program, QStringList arguments, int depth, QStringList *programs)
{
    programs->append(program);
    if (depth >= kMaxWrapperDepth)
        return;
    const QString name = program.mid(program.lastIndexOf(QLatin1Char('/')) + 1);
    if (name == QLatin1String("env")) {
        while (!arguments.isEmpty()) {
            const QString argument = arguments.takeFirst();
            if (argument == QLatin1String("--"))
                continue;
            // Options with a value in the next argument; the split string is a command
            // line of its own put before the rest.
            if (argument == QLatin1String("-u") || argument == QLatin1String("--unset") ||
                argument == QLatin1String("-C") || argument == QLatin1String("--chdir")) {
                if (!arguments.isEmpty())
                    arguments.removeFirst();
                continue;
            }
            if (argument.startsWith(QLatin1String("-S")) || argument.startsWith(QLatin1String("--split-string"))) {
                QString line;
                if (argument == QLatin1String("-S") || argument == QLatin1String("--split-string"))
                    line = arguments.isEmpty() ? QString() : arguments.takeFirst();
                else if (argument.startsWith(QLatin1String("--split-string=")))
                    line = argument.mid(argument.indexOf(QLatin1Char('=')) + 1);
                else
                    line = argument.mid(2);
                const std::optional<QList<QStringList>> split = shellSimpleCommands(line);
                if (split && split->size() == 1)
                    arguments = split->constFirst() + arguments;
                continue;
            }
            if (argument.startsWith(QLatin1Char('-')) || argument.contains(QLatin1Char('=')))
                continue; // a flag, an option with its value attached, an assignment
            collectStartedPrograms(argument, arguments, depth + 1, programs);
            return;
        }
        return;
    }
    if (name != QLatin1String("sh") && name != QLatin1String("bash") && name != QLatin1String("dash"))
        return;
    bool command = false;
    QString line;
    while (!arguments.isEmpty()) {
        const QString argument = arguments.takeFirst();
        if (argument == QLatin1String("-o") || argument == QLatin1String("+o") || argument == QLatin1String("-O") ||
            argument == QLatin1String("+O")) {
            if (!arguments.isEmpty())
                arguments.removeFirst();
            continue;
        }
        if (argument == QLatin1String("--")) {
            if (!arguments.isEmpty())
                line = arguments.takeFirst();
            break;
        }
        if (argument.startsWith(QLatin1String("--")))
            continue;
        if (argument.size() > 1 && (argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1Char('+')))) {
            command = command || (argument.at(0) == QLatin1Char('-') && argument.contains(QLatin1Char('c')));
            continue;
        }
        line = argument;
        break;
    }
    // Without -c the first argument is a script file, which is not looked into.
    if (!command)
        return;
    const std::optional<QList<QStringList>> commands = shellSimpleCommands(line);
    if (!commands)
        return;
    for (QStringList words : *commands) {
        while (!words.isEmpty() &&
               (isShellAssignment(words.constFirst()) || words.constFirst() == QLatin1String("exec") ||
                words.constFirst() == QLatin1String("command")))
            words.removeFirst();
        if (words.isEmpty() || words.constFirst().contains(QLatin1Char('$')) ||
            words.constFirst().contains(QLatin1Char('`')))
            continue;
        const QString started = words.takeFirst();
        collectStartedPrograms(started, words, depth + 1, programs);
    }
}

} // namespace

bool IsOwnProgram(const QString &program)
{
    if (program.isEmpty())
        return false;
    if (!qm::platform::isDesktopEntryPath(program))
        return ownProgramFile(program);
    const std::optional<qm::platform::DesktopApplication> application = qm::platform::readDesktopApplication(program);
    if (!application)
        return false;
    // The command line as the start splits it, and as a shell would: a line in single
    // quotes, which entries do not know but some desktops take, reaches a wrapper whole
    // only in the second.
    QStringList programs;
    for (const qm::platform::DesktopCommand &command : qm::platform::desktopCommands(*application, {}))
        collectStartedPrograms(command.program, command.arguments, 0, &programs);
    if (const std::optional<QList<QStringList>> commands = shellSimpleCommands(application->exec))
        for (QStringList words : *commands)
            if (!words.isEmpty()) {
                const QString first = words.takeFirst();
                collectStartedPrograms(first, words, 0, &programs);
            }
    for (const QString &started : programs) {
        // A bare name is looked for on the search path, as the start does.
        const QString file = started.contains(QLatin1Char('/')) ? started : QStandardPaths::findExecutable(started);
        if (ownProgramFile(file))
            return true;
    }
    return false;
}
