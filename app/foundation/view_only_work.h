#pragma once
// Looking at the work changes nothing of it. Switching the preview, recalculating on the
// view's button, a painter's full-size picture, the full-size result of a save, send-to
// or print, a slider played back and returned: each calculates the picture again, and
// the calculation alone would otherwise count as a change of the work (the title's "*",
// the save command and the save question before the next document). Such a step holds a
// scope while it runs; a change that it does make (a painter that changed something, a
// playback left at another value) is marked once the scope has ended. The GUI thread only.

class CViewOnlyScope
{
public:
    CViewOnlyScope();
    ~CViewOnlyScope();
    CViewOnlyScope(const CViewOnlyScope &) = delete;
    CViewOnlyScope &operator=(const CViewOnlyScope &) = delete;

    // A scope is held somewhere on the GUI thread's stack.
    static bool IsAnyHeld();
};
