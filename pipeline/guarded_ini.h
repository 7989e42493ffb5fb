#pragma once
// A reader for settings files that come from elsewhere (projects from other machines,
// brush files users pass on, files edited by hand) in Qt's ini format. Qt's own reader
// decodes every "@Variant(...)" value of a section as soon as one key of it is read and
// allocates whatever count such a value carries, so a few hundred bytes can ask for
// gigabytes. This reader parses the file itself and decodes only the kinds the program
// writes (colours, numbers, sizes, points and two list types), a list only when its count fits
// into the bytes that follow; a file with any other serialised value is refused whole. Every
// other key and value of a file Qt's writer made reads as Qt's reader reads it; a quote left
// open, which Qt's reader would run on into the lines after it, is a damaged value.

#include <QSettings>
#include <QString>
#include <QStringList>

// A settings format that reads through this parser (it cannot write). A refused file
// opens with the status QSettings::FormatError and no keys.
QSettings::Format GuardedIniFormat();
// Why the last file read on this thread was refused; empty when it was not.
QString GuardedIniProblem();

// False, with the cause in *problem, when the file cannot be read or would be refused.
bool CheckGuardedIniFile(const QString &path, QString *problem = nullptr);

// Reads the file key by key, for a reader that takes every key it can (a file users edit
// by hand, where one bad line must not cost the others): the lines the reader above would
// refuse the file for are listed in `damage`, one text a line, and cost only themselves. A
// refused value stands in the map as an invalid value (the key is there, its value
// converts to nothing); a section name without its closing bracket runs to the end of its
// line. False when the file cannot be opened.
bool ReadGuardedIniKeys(const QString &path, QSettings::SettingsMap &map, QStringList &damage);
