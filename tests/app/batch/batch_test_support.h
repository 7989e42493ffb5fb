#pragma once
// The batch window driven from a test: the walk in the window while it runs modally, the
// pictures a batch takes, and waiting for the window's state.

#include "app/shell/modal_script.h"

#include "batch/batch_window.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/progress_service.h"
#include "shell/main_window.h"

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTextEdit>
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

// The same in 16 bits per channel, as a TIFF, with values that use the low byte too.
inline void WriteBatchPicture16(const QString &path, int seed)
{
    FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGB16, 500, 500);
    for (unsigned y = 0; y < 500; ++y) {
        auto *line = reinterpret_cast<FIRGB16 *>(FreeImage_GetScanLine(bitmap, y));
        for (unsigned x = 0; x < 500; ++x) {
            line[x].red = WORD((x + seed * 40) * 131);
            line[x].green = WORD((y + seed * 20) * 127);
            line[x].blue = WORD((x + y) * 65);
        }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(FreeImage_Save(FIF_TIFF, bitmap, path.toLocal8Bit().constData(), TIFF_NONE));
    FreeImage_Unload(bitmap);
}

// Cuts a file down to the given share of its bytes, as an interrupted copy leaves it.
inline void CutShort(const QString &path, double share)
{
    QFile file(path);
    ASSERT_TRUE(file.resize(qint64(double(file.size()) * share)));
}

// Goes on past the progress window's error prompt at the end of a run, as the user
// would after reading it, and keeps what the log said then.
class CContinueClicker : public QObject
{
public:
    CContinueClicker()
    {
        connect(&m_Timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<HDRProgressWindow *>(widget))
                    if (window->isVisible() && window->ContinueButton()->isVisible() &&
                        window->ContinueButton()->isEnabled()) {
                        m_Logs << window->Log()->toPlainText();
                        window->ContinueButton()->click();
                        // Once, as a user clicks: the window goes a moment later.
                        window->ContinueButton()->setEnabled(false);
                    }
        });
        m_Timer.start(20);
    }
    QStringList m_Logs; // one per prompt

private:
    QTimer m_Timer;
};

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
