#pragma once
// What the RAW module keeps in a project: which of its four side sections are expanded and
// the protect section's settings, in "RawModule/RawModule.ini" of the project's data
// folder. The value blocks are not part of it: opening a project starts from the defaults.
//
// The file is written beside the old one first and takes its name only when complete, so
// a save that fails keeps the earlier state. A file from elsewhere is read as a whole or
// not at all: one unusable key refuses it, and the module keeps what it had.

#include "raw/raw_module_protect.h"

#include <QString>

struct SRawModuleProjectState {
    int iVersionMajor = 1;
    int iVersionMinor = 0;
    // The sections' expanded states, with the defaults of a key that is missing.
    bool bOptionsOpened = true;
    bool bHistogramOpened = false;
    bool bInformationOpened = false;
    bool bProtectOpened = false;
    CRawModuleProtectAera::SData protect;
};

enum class ERawModuleProjectRead {
    eMissing,      // no folder "RawModule" or no file in it
    eOtherVersion, // a major version other than 1 (or none): the file is not looked at
    eRead,         // the state holds the file's contents
    eDamaged,      // refused whole; the state is unchanged
};

// "RawModule" in the data folder, or empty when that name leads out of the folder.
QString RawModuleProjectFolder(const QString &dataFolderPath);
// The folder's file: the folder + "/RawModule.ini".
QString RawModuleProjectIniPath(const QString &folder);

// Reads the file; *problem names the cause of a refusal. Unusable keys are reported as
// problems of the project being read as well.
ERawModuleProjectRead RawModuleReadProjectState(const QString &iniPath, SRawModuleProjectState &state,
                                                QString *problem = nullptr);

// Writes the state as "RawModule.ini" into the folder (made when missing) and removes the
// folder's other visible files; hidden files and sub-folders stay. False, with the path
// that could not be made or written and why, when the earlier file was kept.
bool RawModuleWriteProjectState(const QString &folder, const SRawModuleProjectState &state,
                                QString *failedPath = nullptr, QString *cause = nullptr);
