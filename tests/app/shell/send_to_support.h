#pragma once
// For the tests of the roads by which the result leaves the main window: a series of
// exposures built in memory, a stand-in external program that records the arguments it
// was started with, and a temporary folder of the system that belongs to the test.

#include "model/exposure_series.h"

#include "app/files/file_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>

namespace qm_test
{

// A series of `count` loaded exposures of width x height, the first the master. Each
// has its own picture (the test picture brightened by 3000 per exposure number), a
// weight plane of 1000 x (number + 1) and a de-ghost plane of -100; its preview is every
// second pixel when previewScale is 2, else the full picture.
inline CExposureSeries *MakeSeries(int count, int width, int height, int previewScale, const QString &masterPath)
{
    auto *series = new CExposureSeries;
    const int previewWidth = width / previewScale, previewHeight = height / previewScale;
    for (int n = 0; n < count; ++n) {
        auto *exposure = new CExposure;
        exposure->m_iWidth = uint32_t(width);
        exposure->m_iHeight = uint32_t(height);
        exposure->m_iWidthPrev = uint32_t(previewWidth);
        exposure->m_iHeightPrev = uint32_t(previewHeight);
        EXPECT_TRUE(exposure->Allocate());
        std::vector<uint16_t> picture = gradientImage(width, height);
        for (uint16_t &value : picture)
            value = uint16_t(std::min(65535, value + 3000 * n));
        std::memcpy(exposure->m_pImage, picture.data(), picture.size() * 2);
        for (int y = 0; y < previewHeight; ++y)
            for (int x = 0; x < previewWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    exposure->m_pImagePrev[(size_t(y) * previewWidth + x) * 3 + c] =
                        picture[(size_t(y * previewScale) * width + x * previewScale) * 3 + c];
        for (size_t i = 0; i < size_t(width) * height; ++i) {
            exposure->m_pWeight[i] = uint16_t(1000 * (n + 1));
            exposure->m_pDeGhost[i] = -100;
        }
        for (size_t i = 0; i < size_t(previewWidth) * previewHeight; ++i) {
            exposure->m_pWeightPrev[i] = uint16_t(1000 * (n + 1));
            exposure->m_pDeGhostPrev[i] = -100;
        }
        const QString file = n == 0 ? masterPath : QStringLiteral("/photos/IMG_010%1.tif").arg(n + 1);
        exposure->m_strFilePath = file;
        exposure->m_strFileName = QFileInfo(file).fileName();
        exposure->m_bMaster = n == 0;
        series->m_Exposures.append(exposure);
    }
    series->m_pMaster = series->m_Exposures.first();
    series->m_iWidth = uint32_t(width);
    series->m_iHeight = uint32_t(height);
    series->m_iWidthPrev = uint32_t(previewWidth);
    series->m_iHeightPrev = uint32_t(previewHeight);
    return series;
}

// A shell script that writes the arguments it was started with, one per line, to a file
// beside it. Each start is taken by one Arguments() call.
class RecordingEditor
{
public:
    // name: the script's file name in folder.
    RecordingEditor(const QString &folder, const QString &name)
        : m_sProgram(folder + QLatin1Char('/') + name), m_sRecord(m_sProgram + QStringLiteral(".args"))
    {
        QFile script(m_sProgram);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // Written beside and renamed, so that a record is never read half written.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                         .arg(m_sRecord)
                         .toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        QFile::remove(m_sRecord); // of an earlier test
    }

    QString Program() const { return m_sProgram; }

    // The arguments of the next start, one per line, waiting up to five seconds for it;
    // empty when none came.
    std::string Arguments() { return ArgumentList().join(QLatin1Char('\n')).toStdString(); }
    QStringList ArgumentList()
    {
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(m_sRecord) && clock.elapsed() < 5000)
            QTest::qWait(20);
        QFile record(m_sRecord);
        if (!record.open(QIODevice::ReadOnly))
            return {};
        QStringList arguments = QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        record.remove();
        return arguments;
    }

    // True when the program was not started within the time.
    bool NotStarted(int milliseconds = 300) const
    {
        QTest::qWait(milliseconds);
        return !QFile::exists(m_sRecord);
    }

private:
    QString m_sProgram;
    QString m_sRecord;
};

// The system's temporary folder points into a folder of the test while it lives, so that
// tests running at the same time never share the send-to export folder.
class TemporaryFolderOfTheTest
{
public:
    TemporaryFolderOfTheTest() : m_Old(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(m_Folder.path())); }
    ~TemporaryFolderOfTheTest()
    {
        if (m_Old.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_Old);
    }
    QString Path(const QString &name) const { return m_Folder.filePath(name); }

private:
    QTemporaryDir m_Folder{QDir::currentPath() + QStringLiteral("/tmpXXXXXX")};
    QByteArray m_Old;
};

// Acts once on the first modal window of type T, passing over others (such as the
// modal progress window of a save, which may show first). Keep it alive around the
// modal call; a window of type T still open five seconds later is rejected, so that a
// test fails instead of hanging.
template <typename T> class TypedModalAction
{
public:
    explicit TypedModalAction(std::function<void(T *)> action) : m_Action(std::move(action))
    {
        m_Clock.start();
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Poll(); });
        m_Timer.start(10);
    }

private:
    void Poll()
    {
        T *modal = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!m_bDone && modal && modal->isVisible()) {
            m_bDone = true;
            m_Target = modal;
            m_Action(modal);
            return;
        }
        if (m_Clock.elapsed() > 5000) {
            if (QDialog *stuck = qobject_cast<QDialog *>(m_bDone ? m_Target.data() : modal);
                stuck && stuck->isVisible())
                stuck->reject();
            m_Timer.stop();
        }
    }

    std::function<void(T *)> m_Action;
    QTimer m_Timer;
    QElapsedTimer m_Clock;
    bool m_bDone = false;
    QPointer<QWidget> m_Target;
};

template <typename T>
[[nodiscard]] std::unique_ptr<TypedModalAction<T>> WhenModalOfTypeShows(std::function<void(T *)> action)
{
    return std::make_unique<TypedModalAction<T>>(std::move(action));
}

} // namespace qm_test
