#pragma once
// The engine's process-wide settings and run-time values behind the MP_UI_ accessors.
// Plain words without locks: the GUI thread writes them, band workers only read them.

#include "core/types.h"

// Thread count of the multi-threaded operations: the start-up argument clamped to 1..64.
int MP_UI_GetThreadCount();

// Abort flag: while not 0 no task is queued.
void MP_UI_SetAbort(int value);
int MP_UI_GetAbort();

// Diagnostic and timing printouts on standard output are made only while not 0.
void MP_UI_SetLogOutput(int value);
int MP_UI_GetLogOutput();
