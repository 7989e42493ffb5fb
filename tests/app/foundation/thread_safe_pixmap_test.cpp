/*
 * Checks that CThreadSafePixmap turns a QImage into a QPixmap from any thread. In the GUI thread
 * the conversion happens at once; a worker's request goes through CPixmapHandOver to the GUI
 * thread, and the worker waits for the result. The GUI thread must therefore keep its event loop
 * running while workers convert.
 */
#include "foundation/thread_safe_pixmap.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <array>
#include <memory>

namespace thread_safe_pixmap_test {

TEST(ThreadSafePixmap, GuiThreadConvertsAtOnceWithoutTheHandOver)
{
    // The spy counts hand-over signals; the count must still be 0 after a conversion in the GUI
    // thread.
    QSignalSpy handOvers(CPixmapHandOver::Instance(), &CPixmapHandOver::CreatePixmapThreadSafeSignal);
    QImage image(31, 17, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    CThreadSafePixmap pixmap(&image);
    EXPECT_EQ(pixmap.m_Pixmap.size(), QSize(31, 17));
    EXPECT_EQ(pixmap.m_Pixmap.toImage().pixelColor(3, 3), QColor(Qt::darkCyan));
    EXPECT_EQ(handOvers.count(), 0);

    QImage other(5, 6, QImage::Format_ARGB32);
    pixmap.SetImage(&other);
    EXPECT_EQ(pixmap.m_Pixmap.size(), QSize(5, 6));
    // Only the address of the caller's image is kept here, not a copy.
    EXPECT_EQ(pixmap.m_pImage, &other);

    CThreadSafePixmap empty;
    EXPECT_TRUE(empty.m_Pixmap.isNull());
    EXPECT_EQ(empty.m_pImage, nullptr);
}

TEST(ThreadSafePixmap, WorkersWaitForTheGuiThreadAndKeepTheirRequestsApart)
{
    constexpr int kWorkers = 6;
    std::array<QImage, kWorkers> images;
    std::array<CThreadSafePixmap, kWorkers> pixmaps;
    std::array<std::unique_ptr<QThread>, kWorkers> workers;
    for (int i = 0; i < kWorkers; ++i) {
        // Each worker has its own size and colour, so a result delivered to the wrong pixmap shows
        // up below.
        images[i] = QImage(10 + i, 20 + i, QImage::Format_RGB32);
        images[i].fill(QColor(40 * i, 0, 0));
        workers[i].reset(QThread::create([&pixmaps, &images, i] {
            // Repeating the request makes it likelier that several workers wait at the same time.
            for (int round = 0; round < 5; ++round)
                pixmaps[i].SetImage(&images[i]);
        }));
    }
    for (auto &worker : workers)
        worker->start();
    // The GUI thread serves the requests while it waits: its event loop keeps running.
    for (auto &worker : workers)
        EXPECT_TRUE(QTest::qWaitFor([&worker] { return worker->isFinished(); }, 10000));
    for (int i = 0; i < kWorkers; ++i) {
        EXPECT_EQ(pixmaps[i].m_Pixmap.size(), QSize(10 + i, 20 + i)) << i;
        EXPECT_EQ(pixmaps[i].m_Pixmap.toImage().pixelColor(0, 0), QColor(40 * i, 0, 0)) << i;
    }
}

} // namespace thread_safe_pixmap_test
