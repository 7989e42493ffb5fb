// The scan of the source folder: the accepted files are decoded on load threads, at most
// 32 at a time, while the window goes on painting; each file that loads whole becomes a
// series of its own in the list, and each that does not is named with its reason.

#include "batch/batch_window.h"

#include "batch/batch_exposure_widget.h"
#include "batch/batch_files.h"
#include "core/engine_state.h"
#include "files/freeimage_files.h"
#include "files/image_file_reading.h"
#include "files/image_load_failure.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/tool_tips.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace
{

// StartNextLoadThreads begins at most this many threads per call, and the next wave waits until
// the running count is back to zero: 70 files go as 32, 32 and 6.
constexpr int kBatchLoadWave = 32;
// From this many accepted files on, StartScan shrinks the list before loading: 250 files do so,
// 249 do not.
constexpr int kBatchCompactListFiles = 250;

} // namespace

// Runs on the load thread and leaves its result in the object: m_pBitmap, m_Damage or
// m_strFailure. loadThreadFinished reads these once the thread has finished, which is why run()
// takes no lock.
void HDRBatchLoadThread::run()
{
    // The file itself is asked for its type first and its name is the fallback. A type that stays
    // unknown, or one FreeImage cannot read, ends the run with a failure text and without a
    // decode.
    FREE_IMAGE_FORMAT format = FreeImageGetFileType(m_strFile, 0);
    if (format == FIF_UNKNOWN)
        format = FreeImageGetFIFFromFilename(m_strFile);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
        m_strFailure = ImageFailureText(ImageFileFailure(m_strFile));
        return;
    }
    // The embedded preview of a RAW file and a fast decoding of a JPEG are enough here.
    const int flags = (format == FIF_RAW || format == FIF_JPEG) ? 1 : 0;
    FIBITMAP *bitmap = nullptr;
    {
        // The collector has to exist before the load and is read before its scope ends. A bitmap
        // together with damage messages means that a part of the file could not be read.
        const CImageLibraryMessages messages;
        bitmap = FreeImageLoad(format, m_strFile, flags);
        if (bitmap)
            m_Damage = messages.Damage();
        else
            m_strFailure = ImageFailureText(ImageLoadFailure(m_strFile, messages));
    }
    // The pointer returned here is the one the thread object keeps. loadThreadFinished unloads it
    // after use, or StopLoading does if the report was not handled.
    m_pBitmap = AutoRotateByExif(bitmap);
}

// Makes one thread object per accepted file up front but starts just the first wave, so
// m_LoadThreads.size() is the total that the progress bar is measured against.
void HDRBatchWindow::StartScan()
{
    StopLoading();
    SetStatus(tr("Der Quellordner wird nach Dateien durchsucht."));
    repaint();
    // Lets the status text appear before the folder search blocks this thread. User input is held
    // back, so that no click can begin another scan in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const bool log = MP_UI_GetLogOutput() != 0;
    if (log)
        std::printf("LoadPath: %s\n", m_strLoadPath.toLocal8Bit().constData());

    const int mask = m_pExtensionComboBox->currentData().toInt();
    // Without a folder the list stays empty and the scan ends with the same message as for an
    // empty folder. This happens when a filter is changed before a source has been chosen.
    const QStringList accepted = m_strLoadPath.isEmpty()
                                     ? QStringList()
                                     : BatchFindSourceFiles(m_strLoadPath, m_pRecursiveCheckBox->isChecked(), mask,
                                                            m_pTextFilterLineEdit->text());
    if (log) {
        std::printf("Batchfiles after Extension Filter: %lld\n", static_cast<long long>(accepted.size()));
        std::fflush(stdout);
    }
    m_SkippedFiles.clear();
    m_DamagedFiles.clear();
    if (accepted.isEmpty()) {
        SetStatus(tr("Der Quellordner enthält keine Bilddateien."));
        return;
    }
    if (accepted.size() >= kBatchCompactListFiles) {
        AdjustListHeight(true);
        repaint();
    }
    for (const QString &path : accepted) {
        auto *thread = new HDRBatchLoadThread;
        thread->m_strFile = path;
        // The queued connection brings the report into the window's own thread through the event
        // loop. A thread that finishes very quickly is therefore handled after m_bLoading has been
        // set below, and not dropped.
        connect(thread, &QThread::finished, this, &HDRBatchWindow::loadThreadFinished, Qt::QueuedConnection);
        m_LoadThreads.push_back(thread);
    }
    SetStatus(tr("Order wird nach Bildmaterial durchsucht..."));
    m_bLoading = StartNextLoadThreads();
    if (m_bLoading) {
        m_pProgressBar->setValue(0);
        m_pProgressBar->setEnabled(true);
    }
}

// Starts the next wave and tells whether there was one; false means that no thread is left
// unstarted. loadThreadFinished calls this while it already holds m_Mutex, so the mutex has to
// allow a second lock by the same thread.
bool HDRBatchWindow::StartNextLoadThreads()
{
    const QMutexLocker locker(&m_Mutex);
    int started = 0;
    for (HDRBatchLoadThread *thread : m_LoadThreads) {
        if (started >= kBatchLoadWave)
            break;
        // A thread that is neither running nor finished has not been started yet. The walk begins
        // at the front on every call and passes over the earlier waves this way.
        if (thread->isRunning() || thread->isFinished())
            continue;
        thread->start(QThread::IdlePriority);
        ++started;
    }
    // Counts reports still to come rather than threads still at work: loadThreadFinished takes one
    // off when it has handled a result.
    m_iLoadThreadsRunning += started;
    return started > 0;
}

// Turns one thread's result into a series or a named reason, then starts the next wave or, after
// the last report, closes the scan and begins the previews.
void HDRBatchWindow::loadThreadFinished()
{
    const QMutexLocker locker(&m_Mutex);
    // A report already queued can still arrive after StopLoading or after the scan's end; it is
    // dropped here.
    if (!m_bLoading)
        return;
    // The report may come from a thread of a stopped scan that is deleted by now: the
    // sender is only compared, never used, until it is found among this scan's threads.
    const QObject *sender = this->sender();
    const auto found = std::find_if(m_LoadThreads.begin(), m_LoadThreads.end(),
                                    [sender](const HDRBatchLoadThread *thread) { return thread == sender; });
    HDRBatchLoadThread *thread = found != m_LoadThreads.end() ? *found : nullptr;
    // m_bReported lets a thread count once, which keeps both counters in step with the number of
    // files.
    if (thread && thread->isFinished() && !thread->m_bReported) {
        thread->m_bReported = true;
        FIBITMAP *bitmap = thread->m_pBitmap;
        auto exposure = std::make_unique<CExposureBatch>();
        if (!bitmap) {
            // The same cause as a load of the file into the main window names.
            QString reason = tr("Die Bilddatei konnte nicht gelesen werden.");
            if (!thread->m_strFailure.isEmpty())
                reason += QLatin1Char(' ') + thread->m_strFailure;
            m_SkippedFiles.append({thread->m_strFile, reason});
        } else if (!thread->m_Damage.isEmpty()) {
            // The part that could not be read would be filled with grey: such a picture is
            // not processed, and the user is told why.
            m_DamagedFiles.append({thread->m_strFile, thread->m_Damage.join(QStringLiteral("; "))});
        } else if (exposure->Load(thread->m_strFile, bitmap) && exposure->Prepare(bitmap, thread->m_fExposureValue)) {
            // Ownership passes to AddSeriesWidget. In the other branches the unique_ptr deletes
            // the exposure.
            AddSeriesWidget(exposure.release());
        } else if (FreeImage_GetWidth(bitmap) < 500 || FreeImage_GetHeight(bitmap) < 500) {
            // Load and Prepare give no cause, so it is inferred after they fail: a 640 x 480
            // picture gets the size message, a 4000 x 3000 one the memory message.
            m_SkippedFiles.append({thread->m_strFile, tr("Das Bild ist kleiner als 500 x 500 Pixel.")});
        } else {
            m_SkippedFiles.append({thread->m_strFile, tr("Es steht nicht genug Arbeitsspeicher zur Verfügung.")});
        }
        // Freed with the report, so that decoded pictures do not pile up over a long scan. The
        // null left behind keeps StopLoading from unloading the bitmap again.
        if (thread->m_pBitmap)
            FreeImage_Unload(std::exchange(thread->m_pBitmap, nullptr));
        ++m_iLoadThreadsFinished;
        // Loading fills the first 80 percent of the bar: with a maximum of 100, 50 of 200 files
        // give 20.
        m_pProgressBar->setValue(
            int(float(m_pProgressBar->maximum()) * 0.8f * float(m_iLoadThreadsFinished) / float(m_LoadThreads.size())));
        --m_iLoadThreadsRunning;
    }
    if (m_iLoadThreadsRunning > 0 || StartNextLoadThreads())
        return;

    // The scan is complete.
    for (HDRBatchExposureWidget *widget : std::as_const(m_SeriesWidgets))
        widget->UpdateThumbnails(true);
    m_pProgressBar->setValue(int(float(m_pProgressBar->maximum()) * 0.8f));
    m_bLoading = false;
    for (HDRBatchExposureWidget *widget : std::as_const(m_SeriesWidgets)) {
        connect(widget, &HDRBatchExposureWidget::openSeriesAsProject, this,
                &HDRBatchWindow::contextMenuOpenSeriesAsProject, Qt::UniqueConnection);
        connect(widget, &HDRBatchExposureWidget::removeSeries, this, &HDRBatchWindow::contextMenuRemoveSeries,
                Qt::UniqueConnection);
        // Rows become ready together, once the list is complete and their signals are connected.
        widget->m_bReady = true;
    }
    for (const auto &[path, reason] : std::as_const(m_SkippedFiles))
        std::printf("Batch: %s not loaded: %s\n", path.toLocal8Bit().constData(), reason.toLocal8Bit().constData());
    for (const auto &[path, reason] : std::as_const(m_DamagedFiles))
        std::printf("Batch: %s damaged, not loaded: %s\n", path.toLocal8Bit().constData(),
                    reason.toLocal8Bit().constData());
    std::fflush(stdout);
    StartPreviews(-1, -1, true);
}

// Takes over the exposure: it is deleted here if the widget does not accept it. The row stays in
// the list in both cases, and its tooltip says 0 x 0 when it has no series.
HDRBatchExposureWidget *HDRBatchWindow::AddSeriesWidget(CExposure *exposure)
{
    auto *widget = new HDRBatchExposureWidget(m_iBrowserMode);
    m_pSeriesLayout->addWidget(widget);
    // The row follows the window's width but keeps at least 200 pixels: a window 900 wide gives
    // 790.
    widget->setFixedWidth(std::max(200, width() - 110));
    m_SeriesWidgets.append(widget);
    if (!widget->AddExposure(exposure))
        delete exposure;
    const CExposureSeries *series = widget->m_pSeries;
    widget->setToolTip(GUI::ToolTipHtml(
        tr("Auflösung: %1 x %2 Pixel<br/>").arg(series ? series->m_iWidth : 0).arg(series ? series->m_iHeight : 0) +
        widget->toolTip()));
    {
        const QSignalBlocker blocker(m_pSeriesGroupBox);
        m_pSeriesGroupBox->setTitle(m_strSeriesTitle + QStringLiteral(": %1").arg(m_SeriesWidgets.size()));
    }
    if (m_SeriesWidgets.size() <= 10 && m_pSeriesScrollArea->widget())
        m_pSeriesScrollArea->widget()->adjustSize();
    if (g_pBatchPreviewPopup)
        g_pBatchPreviewPopup->hide();
    g_pBatchPopupSource = nullptr;
    return widget;
}
