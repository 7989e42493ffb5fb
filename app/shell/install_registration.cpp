/*
 * Records the program in two places: an ini file for sibling programs, and the per-user file-type
 * entries that open project files with it. The ini side is a single update of one settings file.
 * The file-type side builds its icon and command texts from the executable path, writes them key
 * by key through one helper that reports failures in a box, and then hands the same type to the
 * desktop. Running either again writes the same entries anew.
 */
#include "shell/install_registration.h"

#include "foundation/program_version.h"

#include "platform/desktop_integration.h"
#include "platform/user_registry.h"

#include "foundation/GUI/kit_log.h"
#include "foundation/GUI/message_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

namespace
{

const QString kClassesRoot = QStringLiteral("Software\\Classes\\");

} // namespace

QString InstallRegistrationFilePath()
{
    return QDir::homePath() + QStringLiteral("/ProjectData/") + QLatin1String(kProductName) + QStringLiteral(".ini");
}

void writeInstallRegistration()
{
    writeInstallRegistration(QCoreApplication::applicationDirPath(), InstallRegistrationFilePath());
}

void writeInstallRegistration(const QString &programFolder, const QString &registrationFile)
{
    // The folder may not exist on a first start; mkpath creates it with its parents and succeeds
    // when it is already there.
    QDir().mkpath(QFileInfo(registrationFile).absolutePath());
    GUI::UpdateSettingsFile(registrationFile, [&](QSettings &registration) {
        registration.setValue(QStringLiteral("Path"), programFolder);

        // The programs of the folder, leaving out the OpenCL check and any uninstaller; of
        // several the last by name is taken. On this system programs are the executable
        // files, with or without an ".exe" ending.
        const QStringList programs = QDir(programFolder).entryList(QDir::Files | QDir::Executable, QDir::Name);
        // Each accepted program overwrites the two values of the one before, which is how the last
        // by name wins. When none is accepted, neither value is set here.
        for (const QString &program : programs) {
            if (program.contains(QLatin1String("OpenCL"), Qt::CaseInsensitive) ||
                program.contains(QLatin1String("unins"), Qt::CaseInsensitive))
                continue;
            QString displayName = program;
            // Only the shown name loses the ending, so "Tool.EXE" is displayed as "Tool" while the
            // Application value keeps the real file name.
            displayName.remove(QStringLiteral(".exe"), Qt::CaseInsensitive);
            registration.setValue(QStringLiteral("Display_Name"), displayName);
            registration.setValue(QStringLiteral("Application"), programFolder + QLatin1Char('/') + program);
        }

        registration.setValue(QStringLiteral("Version_Family"), kProgramVersionFamily);
        registration.setValue(QStringLiteral("Version_Version"), kProgramVersionVersion);
        registration.setValue(QStringLiteral("Version_Major"), kProgramVersionMajor);
        registration.setValue(QStringLiteral("Version_Minor"), kProgramVersionMinor);
        registration.setValue(QStringLiteral("Version_Build"), kProgramVersionBuild);
    });
}

void registerProjectFileType()
{
    WindowsRegistryHelper(QCoreApplication::applicationFilePath())
        .registerFileType(QStringLiteral("Quillmere Sorvane.Project"),
                          WindowsRegistryHelper::tr("Velquin Sorvane Projektdatei"), QLatin1String(kProjectExtension),
                          1);
}

WindowsRegistryHelper::WindowsRegistryHelper(const QString &executable) : m_sExecutable(executable) {}

QString WindowsRegistryHelper::IconText(int iconIndex) const
{
    // The quotes enclose the path alone and the index follows outside them, as in
    // "C:\Apps\Tool.exe",1. Icon indices count from 0, so 1 means the second icon.
    return QLatin1Char('"') + QDir::toNativeSeparators(m_sExecutable) + QStringLiteral("\",") +
           QString::number(iconIndex);
}

QString WindowsRegistryHelper::CommandText() const
{
    // The %1 is meant for the shell and stays in the text, so arg() must not be applied to this
    // string. Its quotes keep a file path with spaces together as one argument.
    return QLatin1Char('"') + QDir::toNativeSeparators(m_sExecutable) + QStringLiteral("\" \"%1\"");
}

bool WindowsRegistryHelper::setUserClassesValue(const QString &key, const QString &value, const QString &valueName)
{
    const QString fullKey = kClassesRoot + key;
    QString cause;
    if (qm::platform::UserRegistry::setValue(fullKey, valueName, value, &cause))
        return true;
    // Only the translated sentence goes through arg(); the failure text is appended afterwards, so
    // a percent sign in it is not taken for a placeholder.
    QMessageBox::warning(nullptr, tr("Error in setting Registry values"),
                         tr("registration database update failed for key '%1'.").arg(fullKey) + QLatin1Char('\n') +
                             GUI::WriteFailureText(qm::platform::UserRegistry::filePath(), cause),
                         QMessageBox::Ok);
    return false;
}

void WindowsRegistryHelper::registerFileType(const QString &progId, const QString &description,
                                             const QString &extension, int iconIndex)
{
    // The path is expected with forward slashes, as Qt delivers it; the native form is made only
    // for the texts written.
    const QString executableName = m_sExecutable.mid(m_sExecutable.lastIndexOf(QLatin1Char('/')) + 1);
    const QString applicationKey = QStringLiteral("Applications\\") + executableName;
    // The && chain ends at the first failed write, so the user sees one warning box and not five.
    // The extension and the desktop are then left untouched, as both would refer to an incomplete
    // ProgID.
    const bool written = setUserClassesValue(progId, description) &&
                         setUserClassesValue(progId + QStringLiteral("\\DefaultIcon"), IconText(iconIndex)) &&
                         setUserClassesValue(progId + QStringLiteral("\\shell\\Open\\command"), CommandText()) &&
                         setUserClassesValue(applicationKey + QStringLiteral("\\DefaultIcon"), IconText(iconIndex)) &&
                         setUserClassesValue(applicationKey + QStringLiteral("\\shell\\Open\\command"), CommandText());
    if (!written)
        return;

    // An extension that already belongs to another program keeps its owner.
    const std::optional<QString> owner = qm::platform::UserRegistry::value(kClassesRoot + extension, QString());
    // A missing value, an empty one or our own ProgID counts as free, which lets a later start
    // renew the entry.
    if (!owner || owner->isEmpty() || *owner == progId) {
        if (setUserClassesValue(extension, progId))
            setUserClassesValue(extension + QStringLiteral("\\ShellNew"), QString(), QStringLiteral("NullFile"));
    }

    // This part runs even when the extension stayed with another owner. Its errors go to the log
    // only, without a box.
    qm::platform::DesktopFileType type;
    type.mimeType = QLatin1String(kProjectMimeType);
    type.extension = extension;
    type.description = description;
    type.applicationId = QLatin1String(kDesktopApplicationId);
    type.applicationName = QLatin1String(kProductName);
    type.executable = m_sExecutable;
    const qm::platform::DesktopRegistrationResult result = qm::platform::registerDesktopFileType(type);
    for (const QString &error : result.errors)
        GUI::KitLog(QStringLiteral("Desktop file type registration: ") + error);
}
