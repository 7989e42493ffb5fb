#pragma once
// Whether a program the options would start is this program itself. An external editor
// slot naming it would make every "send to" start another copy of the program on its own
// result, so no route that sets a slot may keep such a program: the choosers, a path
// typed into the window, and a path read from "options.ini".

#include <QString>

// True when program is the running executable: the same file, however the path reaches
// it (links, ".." steps, a letter case that the file system does not tell apart), or the
// path the program was started from; or a desktop entry whose command starts that file,
// also through "env" (with its options and assignments) or "sh -c", "bash -c" or "dash -c"
// with a plain command line.
bool IsOwnProgram(const QString &program);
