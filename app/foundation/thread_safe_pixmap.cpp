#include "foundation/thread_safe_pixmap.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{

// Guards the pending request and the done flag. Standard types, so that the test build's
// thread checker sees the wait give the lock up and take it back.
std::mutex g_HandOverMutex;
std::condition_variable g_HandOverDone;
// Held by a worker for its whole request, so a second worker cannot overwrite the
// pending request of the first. The GUI thread never takes it.
std::mutex g_RequestMutex;

void Convert(CThreadSafePixmap *request)
{
    request->m_Pixmap = request->m_pImage ? QPixmap::fromImage(*request->m_pImage, Qt::AutoColor) : QPixmap();
}

} // namespace

CThreadSafePixmap::CThreadSafePixmap(QImage *image) : m_pImage(image)
{
    CreatePixmapThreadSafe(this);
}

void CThreadSafePixmap::SetImage(QImage *image)
{
    m_pImage = image;
    CreatePixmapThreadSafe(this);
}

CPixmapHandOver::CPixmapHandOver()
{
    connect(this, &CPixmapHandOver::CreatePixmapThreadSafeSignal, this, &CPixmapHandOver::CreatePixmapThreadSafeSlot,
            Qt::AutoConnection);
}

CPixmapHandOver *CPixmapHandOver::Instance()
{
    // Created by whichever thread asks first and handed to the GUI thread, where its slot
    // must run.
    static CPixmapHandOver *const handOver = [] {
        auto *created = new CPixmapHandOver;
        if (QCoreApplication *app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return handOver;
}

void CPixmapHandOver::CreatePixmapThreadSafeSlot()
{
    std::unique_lock locker(g_HandOverMutex);
    if (m_pPendingRequest)
        Convert(m_pPendingRequest);
    m_pPendingRequest = nullptr;
    m_bDone = true;
    g_HandOverDone.notify_all();
}

void CThreadSafePixmap::CreatePixmapThreadSafe(CThreadSafePixmap *request)
{
    if (!request)
        return;
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        Convert(request);
        return;
    }

    std::lock_guard requestLocker(g_RequestMutex);
    CPixmapHandOver *handOver = CPixmapHandOver::Instance();
    {
        std::unique_lock locker(g_HandOverMutex);
        handOver->m_pPendingRequest = request;
        handOver->m_bDone = false;
    }
    emit handOver->CreatePixmapThreadSafeSignal();
    std::unique_lock locker(g_HandOverMutex);
    while (!handOver->m_bDone) {
        // A program that is shutting down serves no more requests.
        if (QCoreApplication::closingDown()) {
            handOver->m_pPendingRequest = nullptr;
            request->m_Pixmap = QPixmap();
            return;
        }
        g_HandOverDone.wait_for(locker, std::chrono::milliseconds(5));
    }
}
