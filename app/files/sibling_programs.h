#pragma once
// The sibling programs of the product family: every program of the family leaves an
// install registration (a Qt ini file without groups) in the shared "ProjectData"
// folder of the home folder, and the send-to box lists the ones that can take an image.

#include <QString>
#include <QStringList>

// "<home>/ProjectData/".
QString SiblingRegistrationFolder();

struct SSiblingPrograms {
    QStringList names; // "Display_Name" of each listed program
    QStringList paths; // its "Application", the executable that is started
};

// Reads the registrations ("*.ini", in name order) and lists the programs sorted by
// family ascending, within a family by version from 4 down to 0, otherwise in file order.
// Left out: families below 0, versions outside 0..4, this program's own generation
// (family 2, version 2), names that contain "Video" in any letter case, and registrations
// whose program file ("Path", "/", "Display_Name", with or without ".exe") is missing.
SSiblingPrograms ReadSiblingPrograms(const QString &registrationFolder);
