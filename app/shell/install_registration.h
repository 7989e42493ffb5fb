#pragma once
// The two marks every start leaves on the machine. The install registration is a small
// ini file in the "ProjectData" folder of the home folder that all programs of the
// family share: through it sibling programs find this one. The file-type registration
// makes the desktop open ".quillmereProject" files with this program: it is kept in the
// family's registry store and, for the desktop itself, as a shared-mime-info type and a
// desktop entry in the user's data folder.

#include <QCoreApplication>
#include <QString>

// "<home>/ProjectData/Quillmere 7.ini".
QString InstallRegistrationFilePath();
// Writes the registration of the running program's folder. Failures are not reported.
void writeInstallRegistration();
// The same for any program folder and registration file.
void writeInstallRegistration(const QString &programFolder, const QString &registrationFile);

// Registers ".quillmereProject" for the running executable.
void registerProjectFileType();

class WindowsRegistryHelper
{
    Q_DECLARE_TR_FUNCTIONS(WindowsRegistryHelper)

public:
    // executable: absolute path of the program that opens the files.
    explicit WindowsRegistryHelper(const QString &executable);

    // Writes the ProgID, its icon and open command and those of the executable, stopping
    // at the first write that fails; the extension is given to the ProgID only while it
    // belongs to no other one. Then registers the type with the desktop.
    void registerFileType(const QString &progId, const QString &description, const QString &extension, int iconIndex);
    // Writes one value below "Software\Classes\"; an empty value name is the key's default
    // value. A failure shows a warning box and returns false.
    bool setUserClassesValue(const QString &key, const QString &value, const QString &valueName = QString());

    // The quoted executable followed by a comma and the icon index.
    QString IconText(int iconIndex) const;
    // The quoted executable followed by the quoted "%1" where the desktop puts the file.
    QString CommandText() const;

private:
    QString m_sExecutable;
};

// The shared-mime-info type of project files.
inline constexpr char kProjectMimeType[] = "application/x-quillmere-project";
// The base name of the desktop entry and of the type's file in the user's data folder.
inline constexpr char kDesktopApplicationId[] = "quillmere";
