#pragma once
// Folders and settings of this build that tests read at run time. They are compiled into one small
// generated source rather than passed to every test file, so that a clone of the tree at
// another path still finds every test object in the compiler cache.

#include <QString>

QString TestSourceDir();  // the source tree
QString TestProgramDir(); // where the built program and its helper programs lie
QString TestScreenGrab(); // the screen grabber of the end-to-end tests

// Whether the program's code runs under a sanitizer (their own heap books, their hold on
// memory limits): a run-time answer, so the tests' objects are the same in every build.
bool TestBuildUnderSanitizer();
