// The previews of the found series: a thread queues one request per series, and the GUI
// thread computes them one by one between its other events; and the window's answers to
// a series' context menu.

#include "batch/batch_window.h"

#include "batch/batch_exposure_widget.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace
{

// From this many series on, calculatePreview computes no picture at all and only moves the
// progress bar.
constexpr int kBatchPreviewLimit = 250;

} // namespace

void HDRBatchPreviewsThread::run()
{
    // The loop only posts requests and so ends long before the previews are computed; m_bStop
    // therefore spares just the requests not yet sent.
    for (quint32 i = 0; i < m_uiCount && !m_bStop; ++i)
        emit calculatePreview(i);
}

// The indices restrict the run to one or two series; -1 for both means the whole list. While
// m_bLoading is set the call does nothing.
void HDRBatchWindow::StartPreviews(int seriesA, int seriesB, bool fuse)
{
    if (m_bLoading)
        return;
    AdjustListHeight(false);
    m_bPreviewFuse = fuse;
    // With no series there is no thread whose end could finish the run, so the bar,
    // m_bPreviewsDone and the start button are set here.
    if (m_SeriesWidgets.isEmpty()) {
        if (!m_strLoadPath.isEmpty())
            SetStatus(tr("Der Quellordner enthält keine Bilddateien.") + ScanProblemsText());
        m_pProgressBar->setValue(0);
        m_bPreviewsDone = true;
        m_pStartButton->setText(tr("Starten"));
        m_pStartButton->setEnabled(true);
        return;
    }
    StopPreviews();
    m_iPreviewSeriesA = seriesA;
    m_iPreviewSeriesB = seriesB;
    SetStatus(tr("Previews der gefundenen Bilder werden erzeugt..."));
    m_pPreviewsThread = new HDRBatchPreviewsThread(quint32(m_SeriesWidgets.size()));
    connect(m_pPreviewsThread, &HDRBatchPreviewsThread::calculatePreview, this, &HDRBatchWindow::calculatePreview,
            Qt::QueuedConnection);
    // Queued to the same receiver as the requests, this arrives after the last of them, so the
    // previews are done when previewsThreadFinished runs.
    connect(m_pPreviewsThread, &QThread::finished, this, &HDRBatchWindow::previewsThreadFinished, Qt::QueuedConnection);
    m_pPreviewsThread->start(QThread::IdlePriority);
}

QString HDRBatchWindow::ScanProblemsText()
{
    // A few names; the tool tip has them all.
    const auto names = [](const QList<QPair<QString, QString>> &files) {
        QStringList list;
        for (const auto &[path, reason] : files)
            list << path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        // Up to three names are joined as they are; five files give "a, b, c, ... (5)", where the
        // number is the total and not the rest.
        return list.size() <= 3
                   ? list.join(QStringLiteral(", "))
                   : list.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(", ... (%1)").arg(list.size());
    };
    QString text;
    QStringList reasons;
    if (!m_SkippedFiles.isEmpty())
        text += QStringLiteral(" - ") + tr("Nicht lesbar: %1").arg(names(m_SkippedFiles));
    if (!m_DamagedFiles.isEmpty())
        text += QStringLiteral(" - ") + tr("Beschädigt: %1").arg(names(m_DamagedFiles));
    // The reasons, one file a line, where the pointer rests on the status.
    for (const auto &[path, reason] : std::as_const(m_SkippedFiles) + m_DamagedFiles)
        reasons << path.mid(path.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral(": ") + reason;
    // Set even when there are no reasons, which clears the tool tip of an earlier scan.
    m_pStatusLabel->setToolTip(reasons.join(QLatin1Char('\n')));
    return text;
}

void HDRBatchWindow::calculatePreview(quint32 uiPreviewIdx)
{
    // A request of an earlier run can still arrive after the list was rebuilt.
    const int count = int(m_SeriesWidgets.size());
    if (int(uiPreviewIdx) >= count)
        return;
    if (count < kBatchPreviewLimit) {
        const bool all = m_iPreviewSeriesA == -1 && m_iPreviewSeriesB == -1;
        if (all || int(uiPreviewIdx) == m_iPreviewSeriesA || int(uiPreviewIdx) == m_iPreviewSeriesB)
            m_SeriesWidgets[int(uiPreviewIdx)]->CalcPreview(m_bPreviewFuse);
    }
    const float maximum = float(m_pProgressBar->maximum());
    // Previews fill the last fifth of the bar: with a maximum of 100 and 4 series, index 1 gives
    // 80 + 20 * 2 / 4 = 90.
    m_pProgressBar->setValue(int(maximum * 0.8f + maximum * 0.2f * float(uiPreviewIdx + 1) / float(count)));
}

void HDRBatchWindow::previewsThreadFinished()
{
    // Only the thread of the current run counts; a stopped one was deleted.
    if (sender() != m_pPreviewsThread)
        return;
    m_pProgressBar->setValue(m_pProgressBar->maximum());
    m_iPreviewSeriesA = -1;
    m_iPreviewSeriesB = -1;
    QString status = m_iBrowserMode ? tr("Bildersuche abgeschlossen") : tr("Bilder anpassen oder Berechnung starten");
    SetStatus(status + ScanProblemsText());
    const QMutexLocker locker(&m_Mutex);
    m_bPreviewsDone = true;
    // A start asked for while previews were still running is carried out now, with m_Mutex still
    // held; the check of m_pProcessThread prevents a second run beside a current one.
    if (m_bStartRequested && !m_pProcessThread)
        StartProcessing();
}

void HDRBatchWindow::contextMenuOpenSeriesAsProject()
{
    // sender() is set only in a slot called through a signal; without a known widget the window
    // still closes, but m_ResultSeries stays as it was.
    auto *widget = qobject_cast<HDRBatchExposureWidget *>(sender());
    if (widget && m_SeriesWidgets.contains(widget)) {
        widget->BuildFileList();
        m_ResultSeries = widget->GetFileList();
    }
    QTimer::singleShot(5, this, &QWidget::close);
}

void HDRBatchWindow::contextMenuRemoveSeries()
{
    auto *widget = qobject_cast<HDRBatchExposureWidget *>(sender());
    const int index = widget ? int(m_SeriesWidgets.indexOf(widget)) : -1;
    if (index >= 0)
        disableBatchExposure(quint32(index));
}

// The entry is hidden and unchecked but stays in m_SeriesWidgets, since previews and the batch run
// address series by index and removing one would shift the others.
void HDRBatchWindow::disableBatchExposure(quint32 exp)
{
    if (int(exp) >= int(m_SeriesWidgets.size()))
        return;
    if (g_pBatchPreviewPopup)
        g_pBatchPreviewPopup->hide();
    // The popup lets go of its source before ReleaseSeries below takes the series away.
    g_pBatchPopupSource = nullptr;
    HDRBatchExposureWidget *widget = m_SeriesWidgets[int(exp)];
    widget->setChecked(false);
    widget->hide();
    widget->ReleaseSeries();
    widget->m_bDisabled = true;
    m_pSeriesGroupBox->setTitle(m_strSeriesTitle + QStringLiteral(": %1").arg(m_SeriesWidgets.size()));
}
