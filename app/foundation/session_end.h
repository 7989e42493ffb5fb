#pragma once
// The end of the session: the system has asked the program to end (a logout, a process
// manager, Ctrl+C). From then on nobody is there to answer a question or press a button,
// and the session manager does not wait for long. Work that runs the event loop (a slider
// playback, a gallery run, a batch run) looks here and ends as its own cancel would,
// without asking; questions are answered as if closed, and an error that would wait for
// its continue button is only logged. The GUI thread only.

class CSessionEnd
{
public:
    static bool IsEnding();
    // Once per session; the main window's end of the session calls it.
    static void Begin();
    // The window whose session ended is gone: a window built afterwards (the tests build
    // one after another) starts a session of its own.
    static void Clear();
};
