#pragma once
// The next click anywhere in the application for one tool: the position picker lets the
// user press its pipette and then click into any view. While a capture runs, every mouse
// press, release and double click, key press and release and drop that reaches a widget
// of the GUI thread goes to the receiver first (the window a widget sits in passes its
// input on to the widget, and only that delivery is asked about); the receiver swallows
// it (false) or ends the capture and lets it through (true). At most one capture exists
// at a time.

#include <QObject>

class QEvent;

class IGlobalStateReceiver
{
public:
    virtual void BeginCapture() = 0;
    virtual void EndCapture() = 0;
    // true ends the capture and delivers the event; false swallows it.
    virtual bool FilterEvent(QObject *watched, QEvent *event) = 0;

protected:
    // Receivers are never deleted through this interface.
    ~IGlobalStateReceiver() = default;
};

class CGlobalState : public QObject
{
    Q_OBJECT
public:
    // Replaces any running capture (whose receiver gets no EndCapture), then begins one
    // for the receiver and installs the filter on the application object.
    static void Start(IGlobalStateReceiver *receiver);
    // Deletes the current capture object, if any; the main function calls it at the end.
    static void Release();

    IGlobalStateReceiver *Receiver() const { return m_pReceiver; }
    bool IsCapturing() const { return m_bCapturing; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CGlobalState(IGlobalStateReceiver *receiver) : m_pReceiver(receiver) {}

    IGlobalStateReceiver *m_pReceiver;
    bool m_bCapturing = false;
    // Above 0 while the receiver is being asked; a release then defers the deletion.
    int m_iInReceiver = 0;
};

// The current capture object; null when none.
extern CGlobalState *g_GlobalState;
