#pragma once
// The program's version and names as start-up, the title, the crash message, the
// update check and the registrations show or compare them.

inline constexpr int kProgramVersionMajor = 7;
inline constexpr int kProgramVersionMinor = 23;
inline constexpr int kProgramVersionBuild = 3822;
// Shown in the title, the crash message and the about window.
inline constexpr char kProgramVersionText[] = "V7.23.03822";
// Compared with the version the update check downloads.
inline constexpr int kProgramVersionNumber = 702303822;

// The program family's version the install registration writes.
inline constexpr int kProgramVersionFamily = 2;
inline constexpr int kProgramVersionVersion = 2;

inline constexpr char kOrganisationName[] = "Vellamor";
// Product name and major version; the user folder and the install registration are
// named after it.
inline constexpr char kProductName[] = "Quillmere 7";

inline constexpr char kProjectExtension[] = ".quillmereProject";
inline constexpr char kProjectDataExtension[] = ".quillmeredata";
