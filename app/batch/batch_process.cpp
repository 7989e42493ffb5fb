// A batch run: every active series of the list is loaded at full size, fused with the
// current HDR method and either saved as a 32-bit file (fusion mode) or post-processed
// with the chosen preset and saved. A run never replaces a file (an input, an earlier
// result): a taken name gets a number. A series that cannot be loaded, that the image
// libraries read only in part, whose buffers cannot be had or whose file cannot be
// written is reported with its reason and the run goes on with the next; the run ends
// with a summary of what was written and what was not, in the window and in a log file.

#include "batch/batch_window.h"

#include "batch/batch_exposure_widget.h"
#include "batch/batch_files.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_conversion.h"
#include "core/random.h"
#include "files/image_writer.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/Helper/atomic_files.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/options_access.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "hdr/fusion_float.h"
#include "hdr/operator_dock.h"
#include "post_processing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace
{

constexpr uint32_t kBatchStep = 11;

// Preview mode off while one series is worked on at full size, on again afterwards.
class CBatchFullSize
{
public:
    CBatchFullSize() { CProgramState::Instance()->m_bPreviewMode = false; }
    // Sets true instead of the value found before, so two nested objects would turn preview mode
    // on when the inner one ends.
    ~CBatchFullSize() { CProgramState::Instance()->m_bPreviewMode = true; }
    CBatchFullSize(const CBatchFullSize &) = delete;
    CBatchFullSize &operator=(const CBatchFullSize &) = delete;
};

QString batchTr(const char *text)
{
    // The context has to equal the one in the QT_TRANSLATE_NOOP around the text, or the lookup
    // finds no translation and returns the source text.
    return QCoreApplication::translate("HDRBatchProcessThread", text);
}

QString batchWidgetTr(const char *text)
{
    return QCoreApplication::translate("HDRBatchExposureWidget", text);
}

QString batchFileName(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole string.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// Builds the line shown after each series: the count, the outcome (an empty one means finished)
// and the time left, taken from the mean duration so far.
QString BatchProgressReport(int done, int total, double elapsedSumMs, const QString &outcome)
{
    QString report =
        QStringLiteral("%1/%2 ").arg(done).arg(total) +
        (outcome.isEmpty() ? batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "abgeschlossen")) : outcome);
    // Leaves before the division below when nothing is done yet.
    if (done <= 0)
        return report;
    // With 2 of 5 done in 60000 ms, 3 * 60000 / 2 = 90000 ms remain, which the next lines split
    // into 1 minute and 30 seconds.
    const double estimate = double(total - done) * elapsedSumMs / double(done);
    const int minutes = int(estimate / 60000.0);
    const int seconds = int(std::fmod(estimate / 1000.0, 60.0));
    // An estimate below one second rounds down to 0 and 0, and the time is left out altogether.
    if (minutes > 0 || seconds > 0) {
        report += QStringLiteral(" - ") + batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "geschätze Restzeit")) +
                  QStringLiteral(": ");
        // Singular and plural are separate texts to translate, and a part that is 0 is not
        // mentioned.
        if (minutes > 1)
            report += QString::number(minutes) + QLatin1Char(' ') +
                      batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Minuten")) + QLatin1Char(' ');
        else if (minutes == 1)
            report += QString::number(minutes) + QLatin1Char(' ') +
                      batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Minute")) + QLatin1Char(' ');
        if (seconds > 1)
            report += QString::number(seconds) + QLatin1Char(' ') +
                      batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Sekunden"));
        else if (seconds == 1)
            report += QString::number(seconds) + QLatin1Char(' ') +
                      batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Sekunde"));
    }
    return report;
}

// Sets up one run: progress window, summary and list are brought to a fresh state before the
// worker object starts. The run ends in batchProcessFinished, which undoes what is set here.
void HDRBatchWindow::StartProcessing()
{
    m_pProgressThread = new HDRProgressThread(1, 0);
    // A cancel left over from the run before would make the first Step end this one at once.
    m_bCancelRequested = false;
    m_bCancelReported = false;
    // A new start: the last run's summary goes, this run's begins with what the scan
    // could not take.
    ShowSummary({});
    // Reset first, then filled from the scan's lists, so the files the scan left out appear in
    // each run's summary although no Step ever sees them.
    m_Summary = SBatchSummary();
    for (const auto &[path, reason] : std::as_const(m_SkippedFiles))
        m_Summary.unreadable.append({batchFileName(path), reason});
    for (const auto &[path, reason] : std::as_const(m_DamagedFiles))
        m_Summary.damaged.append({batchFileName(path), reason});

    HDRProgressThread::RegisterStep(kBatchStep, true);
    HDRProgressThread::AddMessage(kBatchStep, tr("Progress Stapelverarbeitung starten"), 1);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Stapelverarbeitung"));
    for (const auto &[name, reason] : std::as_const(m_Summary.unreadable))
        HDRProgressThread::AddMessage(kBatchStep, name + QStringLiteral(": ") + reason, 1);
    for (const auto &[name, reason] : std::as_const(m_Summary.damaged))
        HDRProgressThread::AddMessage(kBatchStep, name + QStringLiteral(": ") + reason, 1);
    // Entries that a cancelled run left keep the files they listed.
    for (HDRBatchExposureWidget *widget : std::as_const(m_SeriesWidgets)) {
        if (!widget->m_pSeries)
            continue;
        widget->BuildFileList();
        widget->ReleaseSeries();
    }
    // Without a progress window, or without a button from it, the run goes on but offers no cancel
    // there.
    if (m_pProgressThread->m_pWindow)
        if (QPushButton *stop = m_pProgressThread->m_pWindow->EnableCancel(true))
            connect(stop, &QPushButton::clicked, this, &HDRBatchWindow::progressCancelRequested);
    m_pStartButton->setEnabled(false);
    // Despite its name this is a QObject child of the window that works in the window's own
    // thread, one series per timer event; the window is therefore blocked while a series is
    // computed.
    m_pProcessThread = new HDRBatchProcessThread(this);
    // Both objects live in the same thread, so this connection is direct: disableBatchExposure has
    // finished when the emit in Step returns.
    connect(m_pProcessThread, &HDRBatchProcessThread::removeBatchExposure, this, &HDRBatchWindow::disableBatchExposure);
    connect(m_pProcessThread, &HDRBatchProcessThread::finished, this, &HDRBatchWindow::batchProcessFinished,
            Qt::QueuedConnection);
    m_pProcessThread->start();
}

// Closes a run, whether it reached the end of the list, was cancelled or was aborted: it completes
// the summary, shows and logs it, and makes the window ready for another start.
void HDRBatchWindow::batchProcessFinished()
{
    // Ended once: an abort ends the run at once, and the queued report comes after.
    HDRBatchProcessThread *thread = std::exchange(m_pProcessThread, nullptr);
    if (!thread)
        return;
    // Deleted later and not at once, as events for the object may still be queued; a Step among
    // them finds m_bRunning false.
    thread->deleteLater();

    m_Summary.notProcessed = 0;
    // Each entry that Step has dealt with was unchecked by disableBatchExposure, so those still
    // checked are the ones the run did not reach.
    for (const HDRBatchExposureWidget *widget : std::as_const(m_SeriesWidgets))
        m_Summary.notProcessed += widget->isCheckable() && widget->isChecked() && !widget->m_bDisabled;
    // A cancel that came during the last active series left nothing undone, and the run then
    // counts as complete.
    m_Summary.cancelled = m_bCancelRequested && m_Summary.notProcessed > 0;
    const QStringList lines = BatchSummaryLines(m_Summary);
    const bool allWritten = m_Summary.failed.isEmpty() && m_Summary.unreadable.isEmpty() &&
                            m_Summary.damaged.isEmpty() && !m_Summary.cancelled;
    for (const QString &line : lines)
        HDRProgressThread::AddMessage(kBatchStep, line, allWritten ? 0 : 1);
    ShowSummary(lines);
    WriteLogFile(lines);
    // Needs at least one line from BatchSummaryLines; the first says how the run ended.
    SetStatus(lines.first());
    m_pStartButton->setText(tr("Starten"));
    m_pStartButton->setEnabled(true);
    // Cleared so that previews finishing later do not start another run from an old request.
    m_bStartRequested = false;
    // After an error this waits until the user has read the log and goes on.
    delete std::exchange(m_pProgressThread, nullptr);
}

// Returns true when no run is left. Between two series the run is ended on the spot; inside one it
// returns false, and the caller has to ask again once that series is through.
bool HDRBatchWindow::AbortProcessing()
{
    if (!m_pProcessThread)
        return true;
    progressCancelRequested();
    if (m_pProcessThread->IsInSeries())
        return false;
    m_pProcessThread->Stop();
    // Called directly because the finished signal is queued; its later delivery finds
    // m_pProcessThread null and returns.
    batchProcessFinished();
    return m_pProcessThread == nullptr;
}

QString HDRBatchWindow::SummaryText() const
{
    return m_pSummaryView->toPlainText();
}

QString HDRBatchWindow::LogFilePath()
{
    return Helper::UserFilePath(QStringLiteral("batch.log"));
}

void HDRBatchWindow::ShowSummary(const QStringList &lines)
{
    m_pSummaryView->setPlainText(lines.join(QLatin1Char('\n')));
    // Acts only when the visibility has to change: hidden with lines to show, or shown with none.
    // The list height is adjusted only then, as the view takes room from the list or gives it
    // back.
    if (m_pSummaryView->isHidden() != lines.isEmpty()) {
        m_pSummaryView->setVisible(!lines.isEmpty());
        AdjustListHeight(m_SeriesWidgets.size() >= 250);
    }
}

void HDRBatchWindow::WriteLogFile(const QStringList &lines)
{
    // The settings are read from the widgets when the run ends, not when it started.
    QStringList log{QCoreApplication::translate("ProgressWindowTitle", "Stapelverarbeitung") + QStringLiteral(" ") +
                        QDateTime::currentDateTime().toString(Qt::ISODate),
                    tr("Quellordner:") + QLatin1Char(' ') + m_strLoadPath,
                    tr("Zielordner:") + QLatin1Char(' ') + m_pTargetLineEdit->text(),
                    tr("Zielformat:") + QLatin1Char(' ') + m_pFormatComboBox->currentText()};
    if (m_pOperatorDock)
        log << tr("HDR-Methode:") + QLatin1Char(' ') + m_pOperatorDock->CurrentMethodName();
    // The preset plays no part in fusion mode, so it is logged only for processed output.
    if (!m_iHDR32Mode)
        log << tr("PP Voreinstellung Color/Velquin:") + QLatin1Char(' ') + m_pPresetComboBox->currentText();
    log << QString() << lines;
    // A log that cannot be written costs the run nothing: the window shows the same, and the
    // log of the run before stays as it was.
    QString cause;
    if (!Helper::WriteFileAtomically(LogFilePath(), (log.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), &cause,
                                     Helper::FileAccess::Private))
        std::printf("Batch log not written: %s: %s\n", qPrintable(LogFilePath()), qPrintable(cause));
}

HDRBatchProcessThread::HDRBatchProcessThread(HDRBatchWindow *window) : QObject(window), m_pWindow(window) {}

// Counts the active series for the progress text and puts the position on the last entry; the list
// is worked through from its end to its start.
void HDRBatchProcessThread::start()
{
    m_iTotal = 0;
    for (HDRBatchExposureWidget *widget : std::as_const(m_pWindow->m_SeriesWidgets))
        m_iTotal += widget->isCheckable() && widget->isChecked();
    MP_UI_SetAnimCount(0);
    m_iDone = 0;
    m_dElapsedSum = 0.0;
    m_iNext = int(m_pWindow->m_SeriesWidgets.size()) - 1;
    m_bRunning = true;
    // The first Step comes from the event loop, so StartProcessing has returned before a series is
    // loaded.
    QTimer::singleShot(0, this, &HDRBatchProcessThread::Step);
}

void HDRBatchProcessThread::Stop()
{
    // The exchange lets finished go out once per start, however often Stop is called.
    if (!std::exchange(m_bRunning, false))
        return;
    emit finished();
}

// Handles one list entry per call and then queues itself again. Cancelling takes effect at the
// check below, between two series and not within one.
void HDRBatchProcessThread::Step()
{
    if (!m_bRunning)
        return;
    const int count = int(m_pWindow->m_SeriesWidgets.size());
    // The last test covers a list that has become shorter since the previous Step.
    if (m_iNext < 0 || m_pWindow->m_bCancelRequested || m_iNext >= count) {
        Stop();
        return;
    }
    // Moved on before the work begins, so the next Step takes the entry before this one whatever
    // the outcome here.
    const int index = m_iNext--;
    HDRBatchExposureWidget *widget = m_pWindow->m_SeriesWidgets[index];
    // An entry that is not checked is passed over, but removeBatchExposure below still takes it
    // off the visible list.
    if (widget->isCheckable() && widget->isChecked()) {
        // Stays set until the outcome is recorded, which keeps AbortProcessing from ending the run
        // in the middle of a series.
        m_bInSeries = true;
        if (g_OptionSwitches)
            g_OptionSwitches->ApplyLuminanceWeights();
        MP_UI_AdvanceRandomSeed();
        // start() set the count to 0, so the first processed series runs with 1, the second with
        // 2, and so on.
        MP_UI_SetAnimCount(MP_UI_GetAnimCount() + 1.0f);
        const double stamp = MP_GetTimeStamp();
        ProcessSeries(widget);
        ++m_iDone;
        // Failed series count as done with their time as well, while entries passed over add
        // neither, so the mean covers just the series worked on.
        m_dElapsedSum += MP_GetElapsedMs(stamp);

        // A series is reported as done only when its file stands.
        SBatchSummary &summary = m_pWindow->m_Summary;
        // The summary names a series by its first file, or by its title when it lists no files.
        const QString source =
            widget->m_Files.isEmpty() ? widget->title() : batchFileName(widget->m_Files.first().strFilePath);
        QString outcome;
        uint32_t severity = 1;
        switch (m_eOutcome) {
        case EOutcome::Written:
            summary.written << m_strResultName;
            break;
        case EOutcome::Failed:
            summary.failed.append({source, m_strReason});
            outcome = batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "fehlgeschlagen"));
            severity = 2;
            break;
        case EOutcome::Unreadable:
            summary.unreadable.append({source, m_strReason});
            outcome = batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "übersprungen"));
            break;
        case EOutcome::Damaged:
            summary.damaged.append({source, m_strReason});
            outcome = batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "übersprungen"));
            break;
        }
        // A written series leaves the outcome empty, for which BatchProgressReport puts its own
        // word for finished.
        if (!outcome.isEmpty())
            outcome += QStringLiteral(": ") + source + QStringLiteral(" - ") + m_strReason;
        HDRProgressThread::AddMessage(kBatchStep, BatchProgressReport(m_iDone, m_iTotal, m_dElapsedSum, outcome),
                                      severity);
        m_bInSeries = false;
    }
    // Releases the loaded series before the next one is loaded, so full-size pictures of two
    // series are not held at once.
    emit removeBatchExposure(quint32(index));
    // The index falls while the work advances: with 4 entries, index 3 gives 0.25 and index 0
    // gives 1.0.
    HDRProgressThread::SetProgress(kBatchStep, 1.0f - float(index) / float(count));
    // The next series after the event loop has run: the windows paint, a cancel is seen.
    QTimer::singleShot(0, this, &HDRBatchProcessThread::Step);
}

// Only records the outcome for Step to report; the caller still has to free what it holds and
// return.
void HDRBatchProcessThread::Fail(EOutcome outcome, const QString &reason)
{
    m_eOutcome = outcome;
    m_strReason = reason;
}

// Takes one series from its files to a saved result and leaves the outcome in m_eOutcome,
// m_strReason and m_strResultName, which Step reads afterwards.
void HDRBatchProcessThread::ProcessSeries(HDRBatchExposureWidget *widget)
{
    // Written is assumed from the start, so each path that gives up has to call Fail before
    // returning; FuseSeries and PostProcessSeries do so before they return null.
    m_eOutcome = EOutcome::Written;
    m_strReason.clear();
    m_strResultName.clear();
    const QString extension = m_pWindow->m_pFormatComboBox->currentData().toString();
    const QString target = m_pWindow->m_pTargetLineEdit->text();
    // A target that takes no file is found before the series is loaded for nothing.
    const QString problem = BatchTargetProblem(target);
    if (!problem.isEmpty()) {
        Fail(EOutcome::Failed, problem);
        return;
    }
    const auto announce = [](const QString &path) {
        HDRProgressThread::AddMessage(kBatchStep,
                                      batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Speichere")) +
                                          QLatin1Char(' ') + batchFileName(path),
                                      0);
    };
    QString path;
    bool saved = false;
    qint64 bytes = 0;
    if (m_pWindow->m_iHDR32Mode) {
        FIBITMAP *bitmap = FuseSeries(widget);
        if (!bitmap)
            return;
        // The name is chosen after the computation, right before saving, so a file that appeared
        // in the target meanwhile counts as taken.
        path = BatchOutputPath(target, widget->title(), extension);
        announce(path);
        const int width = int(FreeImage_GetWidth(bitmap));
        const int height = int(FreeImage_GetHeight(bitmap));
        // Three 4-byte floats per pixel. The cast comes first because the product can exceed an
        // int: 20000 * 10000 * 12 is 2.4 billion.
        bytes = qint64(width) * height * 12;
        saved = SaveFloatBitmap(path, width, height, bitmap);
        // FuseSeries handed the bitmap over, so it is freed here whether or not saving worked.
        FreeImage_Unload(bitmap);
    } else {
        int width = 0, height = 0;
        uint16_t *result = PostProcessSeries(widget, &width, &height);
        if (!result)
            return;
        path = BatchOutputPath(target, widget->title(), extension);
        announce(path);
        const CExposureSeries *series = widget->m_pSeries;
        // The master picture's path, or that of the first listed file when there is no master;
        // value(0) yields a default entry instead of failing on an empty list.
        const QString master =
            series && series->m_pMaster ? series->m_pMaster->GetFilePath() : widget->m_Files.value(0).strFilePath;
        // Three 16-bit channels per pixel, the same size that PostProcessSeries allocates; it
        // serves only to explain a failed write.
        bytes = qint64(width) * height * 6;
        saved = SaveImage(path, result, 100, false, nullptr, width, height, master, nullptr);
        // Matches the malloc in PostProcessSeries; delete would be wrong for this buffer.
        std::free(result);
    }
    if (!saved) {
        // The reason is looked up after the attempt, from the state the target folder is in now.
        Fail(EOutcome::Failed, BatchWriteFailure(target, bytes));
        return;
    }
    // A float TIFF is stored under ".tif".
    m_strResultName = batchFileName(path);
    if (m_strResultName.endsWith(QLatin1String(".tif32"), Qt::CaseInsensitive))
        m_strResultName.chop(2);
}

// Loads the widget's files into a new series held by the widget. On false the reason is already
// recorded through Fail, and the series stays attached until disableBatchExposure releases it.
bool HDRBatchProcessThread::LoadSeries(HDRBatchExposureWidget *widget)
{
    // Drops a series still attached, whose pointer the next line overwrites.
    widget->ReleaseSeries();
    widget->m_pSeries = new CExposureSeries;
    if (HDROperatorDockWidget *dock = m_pWindow->m_pOperatorDock) {
        widget->m_pSeries->m_sOperatorName = dock->GetCurrentKernel();
        dock->GetParameters(widget->m_pSeries->m_fOperatorParams);
    }
    HDRProgressThread::AddMessage(kBatchStep,
                                  batchWidgetTr(QT_TRANSLATE_NOOP("HDRBatchExposureWidget", "Bildvorbereitung")) +
                                      QStringLiteral(": ") + widget->title(),
                                  0);
    // LoadFiles gets a copy, so the widget's own list stays as it is for the messages and the path
    // lookup that follow.
    VecSExp files = widget->m_Files;
    CExposureSeries *series = widget->m_pSeries;
    series->LoadFiles(files);
    // A picture the image libraries could read only in part would come out as a result
    // of whatever filled the gap; it is left out, as at the scan.
    if (!series->m_DamagedFileReports.isEmpty()) {
        QStringList what;
        // Keeps what follows the first ": ", as "a.jpg: cut off" becomes "cut off"; the summary
        // already puts a file name beside the reason.
        for (const QString &report : std::as_const(series->m_DamagedFileReports))
            what << report.mid(report.indexOf(QStringLiteral(": ")) + 2);
        Fail(EOutcome::Damaged, what.join(QStringLiteral("; ")));
        return false;
    }
    if (series->m_Exposures.isEmpty() || !series->m_pImage) {
        const QString reason =
            batchWidgetTr(QT_TRANSLATE_NOOP("HDRBatchExposureWidget", "Belichtungsreihe konnte nicht geladen werden."));
        HDRProgressThread::AddMessage(kBatchStep, widget->title() + QStringLiteral(": ") + reason, 1);
        // A file gone or locked since the scan is unreadable; one still there failed to
        // load for want of memory.
        const bool readable = std::all_of(files.cbegin(), files.cend(), [](const SExp &entry) {
            const QFileInfo info(entry.strFilePath);
            return info.isFile() && info.isReadable();
        });
        Fail(readable ? EOutcome::Failed : EOutcome::Unreadable, reason);
        return false;
    }
    return true;
}

// Returns a float RGB bitmap that the caller must unload, or null after Fail.
FIBITMAP *HDRBatchProcessThread::FuseSeries(HDRBatchExposureWidget *widget)
{
    // Declared before loading, so that both the load and the fusion run at full size; the
    // destructor restores preview mode on each return.
    const CBatchFullSize fullSize;
    if (!LoadSeries(widget))
        return nullptr;
    CExposureSeries *series = widget->m_pSeries;
    const int width = int(series->m_iWidth);
    const int height = int(series->m_iHeight);
    FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGBF, width, height);
    if (!bitmap) {
        HDRProgressThread::AddMessage(
            kBatchStep, batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Zu wenig Arbeitsspeicher")), 2);
        Fail(EOutcome::Failed, batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Zu wenig Arbeitsspeicher")));
        return nullptr;
    }
    HDRFusionParams record;
    record.width = width;
    record.height = height;
    for (const CExposure *exposure : std::as_const(series->m_Exposures)) {
        // Exposures the user or the series has inactive do not enter the fusion.
        if (!exposure->m_bActive)
            continue;
        HDRFusionExposure entry;
        // The entry points into the loaded series, which therefore has to stay attached until the
        // fusion has returned.
        entry.image = exposure->m_pImage;
        entry.weightPlane = exposure->m_pWeight;
        entry.deGhostPlane = exposure->m_pDeGhost;
        entry.synthetic = exposure->m_bSynthetic ? 1 : 0;
        entry.globalWeight = exposure->m_fGlobalWeight;
        entry.averageLuminance = exposure->m_fAvgLuminance;
        record.exposures.push_back(entry);
    }
    // first() needs a list that is not empty, which LoadSeries has made sure of.
    const CExposure *reference = series->m_pMaster ? series->m_pMaster : series->m_Exposures.first();
    record.referenceImage = reference->m_pImage;
    record.parameters[0][0] = 0.5f;
    record.outputBitmap = bitmap;
    if (!MP_CalcHDRFusionFloat(&record, 0, height, 4)) {
        // The caller gets null and could not free the bitmap, so it is unloaded here.
        FreeImage_Unload(bitmap);
        HDRProgressThread::AddMessage(
            kBatchStep, batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Zu wenig Arbeitsspeicher")), 2);
        Fail(EOutcome::Failed, batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Zu wenig Arbeitsspeicher")));
        return nullptr;
    }
    return bitmap;
}

// Returns a 16-bit RGB buffer that the caller releases with std::free, or null after Fail. The
// size is written only once the series is loaded, so it is valid only with a buffer.
uint16_t *HDRBatchProcessThread::PostProcessSeries(HDRBatchExposureWidget *widget, int *width, int *height)
{
    const CBatchFullSize fullSize;
    if (!LoadSeries(widget))
        return nullptr;
    CExposureSeries *series = widget->m_pSeries;
    *width = int(series->m_iWidth);
    *height = int(series->m_iHeight);
    // The result gets a buffer of its own: a series too large for the memory left is
    // reported, and the run goes on with the next.
    const size_t bytes = size_t(*width) * size_t(*height) * 6;
    auto *result = static_cast<uint16_t *>(std::malloc(bytes));
    if (!result) {
        HDRProgressThread::AddMessage(
            kBatchStep,
            widget->title() + QStringLiteral(": ") +
                batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Zu wenig Arbeitsspeicher")),
            2);
        Fail(EOutcome::Failed, batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Zu wenig Arbeitsspeicher")));
        return nullptr;
    }
    MP_MT_CopyRGB16(series->m_pImage, result, *width, *height);
    // Without a preset object the copied picture is returned as it is.
    if (CPostProcessing *postProcessing = HDRBatchExposureWidget::PresetPostProcessing()) {
        HDRProgressThread::AddMessage(kBatchStep,
                                      batchWidgetTr(QT_TRANSLATE_NOOP("HDRBatchExposureWidget", "Post Processing")) +
                                          QStringLiteral(": ") + widget->title(),
                                      0);
        // The object is shared through PresetPostProcessing, so it must be pointed at this series
        // before ProcessImage runs.
        postProcessing->SetExposureSeries(series);
        postProcessing->ProcessImage(*width, *height, false, result, *width, *height);
    }
    return result;
}
