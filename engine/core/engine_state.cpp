#include "core/engine_state.h"

namespace {
int g_threadCount = 1;
int g_abort = 0;
int g_logOutput = 0;
} // namespace

int MP_UI_GetThreadCount() { return g_threadCount; }

void MP_UI_SetAbort(int value) { g_abort = value; }
int MP_UI_GetAbort() { return g_abort; }

void MP_UI_SetLogOutput(int value) { g_logOutput = value; }
int MP_UI_GetLogOutput() { return g_logOutput; }
