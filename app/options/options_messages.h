#pragma once
// The warnings about the options, the same box wherever the options change: in the
// options window, and from the main window's commands that choose a program for a slot
// or store the slot a send-to entry selected.

#include <QString>

class COptionsModel;
class QWidget;

// A warning box over parent with the text and one "Ok" button.
void ShowOptionsWarning(QWidget *parent, const QString &text);
// A program slot was to name this program itself; the slot keeps no such program.
void WarnOwnProgram(QWidget *parent);
// The options' last write failed: which file and why. The old file is still in place.
void WarnOptionsNotSaved(QWidget *parent, const COptionsModel &options);
