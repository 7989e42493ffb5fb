// A batch run: every active series of the list is loaded at full size, fused with the
// current HDR method and either saved as a 32-bit file (fusion mode) or post-processed
// with the chosen preset and saved. A run never replaces a file (an input, an earlier
// result): a taken name gets a number. A series that cannot be loaded, or whose buffers
// cannot be had, is reported and the run goes on with the next.

#include "batch/batch_window.h"

#include "batch/batch_exposure_widget.h"
#include "batch/batch_files.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_conversion.h"
#include "core/random.h"
#include "files/image_writer.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/options_access.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "hdr/fusion_float.h"
#include "hdr/operator_dock.h"
#include "post_processing.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <cmath>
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
    ~CBatchFullSize() { CProgramState::Instance()->m_bPreviewMode = true; }
    CBatchFullSize(const CBatchFullSize &) = delete;
    CBatchFullSize &operator=(const CBatchFullSize &) = delete;
};

QString batchTr(const char *text)
{
    return QCoreApplication::translate("HDRBatchProcessThread", text);
}

QString batchWidgetTr(const char *text)
{
    return QCoreApplication::translate("HDRBatchExposureWidget", text);
}

QString batchFileName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString BatchProgressReport(int done, int total, double elapsedSumMs)
{
    QString report = QStringLiteral("%1/%2 ").arg(done).arg(total) +
                     batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "abgeschlossen"));
    if (done <= 0)
        return report;
    const double estimate = double(total - done) * elapsedSumMs / double(done);
    const int minutes = int(estimate / 60000.0);
    const int seconds = int(std::fmod(estimate / 1000.0, 60.0));
    if (minutes > 0 || seconds > 0) {
        report += QStringLiteral(" - ") + batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "geschätze Restzeit")) +
                  QStringLiteral(": ");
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

void HDRBatchWindow::StartProcessing()
{
    m_pProgressThread = new HDRProgressThread(1, 0);
    m_bCancelRequested = false;
    m_bCancelReported = false;
    HDRProgressThread::RegisterStep(kBatchStep, true);
    HDRProgressThread::AddMessage(kBatchStep, tr("Progress Stapelverarbeitung starten"), 1);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Stapelverarbeitung"));
    for (const QString &path : std::as_const(m_SkippedFiles))
        HDRProgressThread::AddMessage(
            kBatchStep, batchFileName(path) + QStringLiteral(": ") + tr("Die Bilddatei konnte nicht gelesen werden."),
            1);
    for (HDRBatchExposureWidget *widget : std::as_const(m_SeriesWidgets)) {
        widget->BuildFileList();
        widget->ReleaseSeries();
    }
    if (m_pProgressThread->m_pWindow)
        if (QPushButton *stop = m_pProgressThread->m_pWindow->EnableCancel(true))
            connect(stop, &QPushButton::clicked, this, &HDRBatchWindow::progressCancelRequested);
    m_pStartButton->setEnabled(false);
    m_pProcessThread = new HDRBatchProcessThread(this);
    connect(m_pProcessThread, &HDRBatchProcessThread::removeBatchExposure, this, &HDRBatchWindow::disableBatchExposure);
    connect(m_pProcessThread, &HDRBatchProcessThread::finished, this, &HDRBatchWindow::batchProcessFinished,
            Qt::QueuedConnection);
    m_pProcessThread->start();
}

void HDRBatchWindow::batchProcessFinished()
{
    delete std::exchange(m_pProgressThread, nullptr);
    if (m_pProcessThread)
        std::exchange(m_pProcessThread, nullptr)->deleteLater();
    defaultClicked();
}

HDRBatchProcessThread::HDRBatchProcessThread(HDRBatchWindow *window) : QObject(window), m_pWindow(window) {}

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
    QTimer::singleShot(0, this, &HDRBatchProcessThread::Step);
}

void HDRBatchProcessThread::Step()
{
    const int count = int(m_pWindow->m_SeriesWidgets.size());
    if (m_iNext < 0 || m_pWindow->m_bCancelRequested || m_iNext >= count) {
        m_bRunning = false;
        emit finished();
        return;
    }
    const int index = m_iNext--;
    HDRBatchExposureWidget *widget = m_pWindow->m_SeriesWidgets[index];
    if (widget->isCheckable() && widget->isChecked()) {
        if (g_OptionSwitches)
            g_OptionSwitches->ApplyLuminanceWeights();
        MP_UI_AdvanceRandomSeed();
        MP_UI_SetAnimCount(MP_UI_GetAnimCount() + 1.0f);
        const double stamp = MP_GetTimeStamp();

        const QString extension = m_pWindow->m_pFormatComboBox->currentData().toString();
        const QString target = m_pWindow->m_pTargetLineEdit->text();
        if (m_pWindow->m_iHDR32Mode) {
            if (FIBITMAP *bitmap = FuseSeries(widget)) {
                const QString path = BatchOutputPath(target, widget->title(), extension);
                HDRProgressThread::AddMessage(kBatchStep,
                                              batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Speichere")) +
                                                  QLatin1Char(' ') + batchFileName(path),
                                              0);
                SaveFloatBitmap(path, int(FreeImage_GetWidth(bitmap)), int(FreeImage_GetHeight(bitmap)), bitmap);
                FreeImage_Unload(bitmap);
            }
        } else {
            int width = 0, height = 0;
            if (uint16_t *result = PostProcessSeries(widget, &width, &height)) {
                const QString path = BatchOutputPath(target, widget->title(), extension);
                HDRProgressThread::AddMessage(kBatchStep,
                                              batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Speichere")) +
                                                  QLatin1Char(' ') + batchFileName(path),
                                              0);
                const CExposureSeries *series = widget->m_pSeries;
                const QString master = series && series->m_pMaster ? series->m_pMaster->GetFilePath()
                                                                   : widget->m_Files.value(0).strFilePath;
                SaveImage(path, result, 100, false, nullptr, width, height, master, nullptr);
                std::free(result);
            }
        }
        ++m_iDone;
        m_dElapsedSum += MP_GetElapsedMs(stamp);
        HDRProgressThread::AddMessage(kBatchStep, BatchProgressReport(m_iDone, m_iTotal, m_dElapsedSum), 1);
    }
    emit removeBatchExposure(quint32(index));
    HDRProgressThread::SetProgress(kBatchStep, 1.0f - float(index) / float(count));
    // The next series after the event loop has run: the windows paint, a cancel is seen.
    QTimer::singleShot(0, this, &HDRBatchProcessThread::Step);
}

bool HDRBatchProcessThread::LoadSeries(HDRBatchExposureWidget *widget)
{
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
    VecSExp files = widget->m_Files;
    widget->m_pSeries->LoadFiles(files);
    if (widget->m_pSeries->m_Exposures.isEmpty() || !widget->m_pSeries->m_pImage) {
        HDRProgressThread::AddMessage(
            kBatchStep,
            widget->title() + QStringLiteral(": ") +
                batchWidgetTr(
                    QT_TRANSLATE_NOOP("HDRBatchExposureWidget", "Belichtungsreihe konnte nicht geladen werden.")),
            1);
        return false;
    }
    return true;
}

FIBITMAP *HDRBatchProcessThread::FuseSeries(HDRBatchExposureWidget *widget)
{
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
        return nullptr;
    }
    HDRFusionParams record;
    record.width = width;
    record.height = height;
    for (const CExposure *exposure : std::as_const(series->m_Exposures)) {
        if (!exposure->m_bActive)
            continue;
        HDRFusionExposure entry;
        entry.image = exposure->m_pImage;
        entry.weightPlane = exposure->m_pWeight;
        entry.deGhostPlane = exposure->m_pDeGhost;
        entry.synthetic = exposure->m_bSynthetic ? 1 : 0;
        entry.globalWeight = exposure->m_fGlobalWeight;
        entry.averageLuminance = exposure->m_fAvgLuminance;
        record.exposures.push_back(entry);
    }
    const CExposure *reference = series->m_pMaster ? series->m_pMaster : series->m_Exposures.first();
    record.referenceImage = reference->m_pImage;
    record.parameters[0][0] = 0.5f;
    record.outputBitmap = bitmap;
    if (!MP_CalcHDRFusionFloat(&record, 0, height, 4)) {
        FreeImage_Unload(bitmap);
        HDRProgressThread::AddMessage(
            kBatchStep, batchTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Zu wenig Arbeitsspeicher")), 2);
        return nullptr;
    }
    return bitmap;
}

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
        return nullptr;
    }
    MP_MT_CopyRGB16(series->m_pImage, result, *width, *height);
    if (CPostProcessing *postProcessing = HDRBatchExposureWidget::PresetPostProcessing()) {
        HDRProgressThread::AddMessage(kBatchStep,
                                      batchWidgetTr(QT_TRANSLATE_NOOP("HDRBatchExposureWidget", "Post Processing")) +
                                          QStringLiteral(": ") + widget->title(),
                                      0);
        postProcessing->SetExposureSeries(series);
        postProcessing->ProcessImage(*width, *height, false, result, *width, *height);
    }
    return result;
}
