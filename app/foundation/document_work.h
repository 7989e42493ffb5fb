#pragma once
// Work on the current document that lets the event loop run before it ends: a load, the
// texture loading, a slider playback, a gallery run. A file handed in from outside (a
// second start, a drop, a plug-in) and a request to end the program wait while any such
// work is under way: handled inside it, they would replace or free the document the work
// still reads. The work holds a scope for as long as it runs; the GUI thread only.

class CDocumentWorkScope
{
public:
    CDocumentWorkScope();
    ~CDocumentWorkScope();
    CDocumentWorkScope(const CDocumentWorkScope &) = delete;
    CDocumentWorkScope &operator=(const CDocumentWorkScope &) = delete;

    // A scope is held somewhere on the GUI thread's stack.
    static bool IsAnyRunning();
};
