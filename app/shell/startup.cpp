#include "shell/startup.h"

#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/program_version.h"

#include "platform/stdout_redirect.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <array>
#include <utility>

namespace
{

// The one redirection of the start-up log; standard output is put back before the
// event loop runs.
qm::platform::StdoutRedirect g_StartupLog;

} // namespace

QString SingleInstanceKey()
{
    return QStringLiteral("VELQUIN_SORVANE_%1_%2_28B15F1D").arg(kProgramVersionMajor).arg(kProgramVersionFamily);
}

QString WindowsVersionName(int versionValue)
{
    static constexpr std::array<std::pair<int, const char *>, 12> kNames = {{
        {1, "Windows 3.1"},
        {2, "Windows 95"},
        {3, "Windows 98"},
        {4, "Windows ME"},
        {16, "Windows NT"},
        {32, "Windows 2000"},
        {48, "Windows XP"},
        {64, "Windows 2003"},
        {128, "Windows Vista"},
        {144, "Windows 7"},
        {160, "Windows 8"},
        {176, "Windows 8.1"},
    }};
    for (const auto &[value, name] : kNames)
        if (value == versionValue)
            return QString::fromLatin1(name);
    return QString();
}

QString WindowsVersionText(int versionValue)
{
    QString name = WindowsVersionName(versionValue);
    if (name.isEmpty())
        name = QStringLiteral("Windows");
    return name + QStringLiteral(" (x64 Client)");
}

QString ArgumentText(int argc, char **argv)
{
    // The system's 8-bit encoding: UTF-8 file names stay intact. A relative file name
    // means a file of the folder the program was started in, which is neither the
    // program folder (the working folder from here on) nor that of a running instance
    // that is handed the text.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const bool option = argument.startsWith(QLatin1Char('-'));
        arguments << (option || argument.isEmpty() || QDir::isAbsolutePath(argument)
                          ? argument
                          : QDir::cleanPath(QDir::current().absoluteFilePath(argument)));
    }
    return arguments.join(QLatin1Char(' '));
}

bool IsLanguageOnlyRun(const QStringList &arguments)
{
    return arguments.size() > 1 && arguments.at(1) == QLatin1String("-InitializeAndExit");
}

QString LanguageOnlyRunLocale(const QStringList &arguments)
{
    if (!IsLanguageOnlyRun(arguments) || arguments.size() < 3)
        return QString();
    const QString &choice = arguments.at(2);
    if (choice == QLatin1String("-Lang_DE"))
        return QStringLiteral("de_DE");
    if (choice == QLatin1String("-Lang_EN"))
        return QStringLiteral("en_GB");
    if (choice == QLatin1String("-Lang_FR"))
        return QStringLiteral("fr_FR");
    return QString();
}

QString InstallationPageToOpen(const QString &programFolder)
{
    const QString linkFile = programFolder + QStringLiteral("/settings/link_velquin.ini");
    if (!QFileInfo(linkFile).isFile())
        return QString();
    const QString address =
        QSettings(linkFile, QSettings::IniFormat).value(QStringLiteral("openbrowserpage")).toString();
    if (address.isEmpty())
        return QString();

    const QString counterFile = Helper::UserFilePath(QStringLiteral("oem.ini"));
    const QString key = QStringLiteral("loaded");
    unsigned starts = 1;
    if (QFileInfo::exists(counterFile)) {
        bool ok = false;
        starts = QSettings(counterFile, QSettings::IniFormat).value(key).toUInt(&ok);
        starts = (ok ? starts : 0) + 1;
    }
    GUI::UpdateSettingsFile(counterFile, [&](QSettings &counter) { counter.setValue(key, starts); });
    return starts <= 2 ? address : QString();
}

void openStartupLog()
{
    // Without the file the lines stay on standard output rather than being lost.
    g_StartupLog.redirectTo(Helper::UserFilePath(QStringLiteral("startup.log")));
}

void closeStartupLog()
{
    g_StartupLog.restore();
}
