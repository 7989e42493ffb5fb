#pragma once
// The batch window driven from a test: the walk in the window while it runs modally, the
// pictures a batch takes, and waiting for the window's state.

#include "app/shell/modal_script.h"

#include "batch/batch_window.h"
#include "shell/main_window.h"

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace qm_test
{

// Answers the information box of the first batch run and then works in the batch
// window for as long as the walk takes (a script of modal steps would close a window
// that stays open that long).
class CBatchDriver : public QObject
{
public:
    CBatchDriver(HDRBatchWindow *batch, std::function<void()> walk) : m_pBatch(batch), m_Walk(std::move(walk))
    {
        connect(&m_Timer, &QTimer::timeout, this, [this] { Poll(); });
        m_Timer.start(10);
    }
    int m_iWalks = 0;

private:
    void Poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            qm_test::ClickButton(box, HDRMainWindow::tr("Weiter"));
        } else if (modal == m_pBatch && m_pBatch->isVisible() && m_iWalks == 0) {
            ++m_iWalks;
            m_Timer.stop();
            m_Walk();
            if (m_pBatch->isVisible())
                m_pBatch->close();
        }
    }
    HDRBatchWindow *m_pBatch;
    std::function<void()> m_Walk;
    QTimer m_Timer;
};

// A 500 x 500 picture (the smallest a batch takes) with a gradient that differs per file.
inline void WriteBatchPicture(const QString &path, FREE_IMAGE_FORMAT format, int seed)
{
    FIBITMAP *bitmap = FreeImage_Allocate(500, 500, 24);
    for (unsigned y = 0; y < 500; ++y) {
        BYTE *line = FreeImage_GetScanLine(bitmap, y);
        for (unsigned x = 0; x < 500; ++x) {
            line[x * 3 + 0] = BYTE((x + seed * 40) / 3);
            line[x * 3 + 1] = BYTE((y + seed * 20) / 3);
            line[x * 3 + 2] = BYTE((x + y) / 4);
        }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(FreeImage_Save(format, bitmap, path.toLocal8Bit().constData(), 0));
    FreeImage_Unload(bitmap);
}

inline bool WaitFor(const std::function<bool()> &condition, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace qm_test
