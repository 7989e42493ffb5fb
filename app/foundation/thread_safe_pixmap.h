#pragma once
// Pixmaps may only be made on the GUI thread, yet image loading and preview threads
// produce the images that views show. A CThreadSafePixmap built on the GUI thread
// converts at once; built on any other thread it asks the GUI thread to convert and
// waits until that is done. The GUI thread must keep processing events while such
// workers run: one that waits for them without doing so never serves the request.

#include <QImage>
#include <QObject>
#include <QPixmap>

class CThreadSafePixmap
{
public:
    CThreadSafePixmap() = default;
    // The image is not owned and must outlive the conversion.
    explicit CThreadSafePixmap(QImage *image);

    void SetImage(QImage *image);

    // Converts request->m_pImage into request->m_Pixmap on the GUI thread: directly when
    // called there, otherwise by a queued hand-over that the caller waits for. Requests
    // of several workers are served one after the other.
    static void CreatePixmapThreadSafe(CThreadSafePixmap *request);

    QImage *m_pImage = nullptr;
    QPixmap m_Pixmap;
};

// The GUI-thread end of the hand-over: the signal is queued to the GUI thread, whose
// slot converts the pending request and sets the done flag the worker waits for.
class CPixmapHandOver : public QObject
{
    Q_OBJECT
public:
    // The one hand-over of the program, living on the GUI thread.
    static CPixmapHandOver *Instance();

signals:
    void CreatePixmapThreadSafeSignal();

public slots:
    void CreatePixmapThreadSafeSlot();

private:
    CPixmapHandOver();
    friend class CThreadSafePixmap;

    CThreadSafePixmap *m_pPendingRequest = nullptr;
    bool m_bDone = false;
};
