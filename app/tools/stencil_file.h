#pragma once
// The stencil correction file (extension "sec"): an ini file that carries a whole set of
// corrections from one picture to the next, for dust and sensor defects of one camera.
// It comes from elsewhere, so the reader decodes no value it did not expect, reads at
// most 500 corrections and, when any part of the file cannot be read, hands back nothing.

#include "tools/stencil_record.h"

#include <QString>

#include <vector>

// The suffix, without the dot.
inline constexpr const char *kStencilFileSuffix = "sec";

// One slot of the set as the file holds it.
struct SStencilFileSlot {
    unsigned uiSlot = 0; // 0..499
    SStencil sStencil;
};

// Every verdict but Loaded leaves the set as it is.
enum class EStencilFileRead {
    Loaded,        // the slots read; they replace the set
    Unreadable,    // missing, or the file cannot be opened
    NotForUs,      // no "VersionMajor" 1: another format, a newer one, or no settings file at all
    NoCorrections, // "eMAX_STENCILS" missing or outside 1..500: the file was cut short before
                   // its last line, which the writer always fills, or never was a whole set
    Damaged,       // malformed, with values of the wrong kind, or with a number that is
                   // not finite (a finite radius or opacity is held to its range instead)
};

// Writes "VersionMajor" 1, "VersionMinor" 0 and the group "Stencils" with
// "eMAX_STENCILS" 500 and one sub-group "Stencil<slot>" per correction, whole or not at
// all. False, with the cause, when the file could not be written (an older file of that name
// stays).
bool WriteStencilFile(const QString &path, const std::vector<SStencilFileSlot> &stencils, QString *cause = nullptr);

// Reads the slots in use, in slot order; a missing key of a correction takes its default.
// On Damaged, *problem says why.
EStencilFileRead ReadStencilFile(const QString &path, std::vector<SStencilFileSlot> *stencils,
                                 QString *problem = nullptr);
