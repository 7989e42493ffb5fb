// The batch window's three commands: batch processing, its 32-bit HDR fusion and the image
// browser. Each empties the document first, runs the window and loads what the user chose
// in it as the new document.

#include "shell/main_window.h"

#include "shell/decision_box.h"

#include "batch/batch_window.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "foundation/dialog_bases.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <cstdio>
#include <utility>

namespace
{

void LogLine(const char *line)
{
    if (MP_UI_GetLogOutput()) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    }
}

} // namespace

void HDRMainWindow::AttachBatchWindow(HDRBatchWindow *window)
{
    if (!window || m_pBatchWindow)
        return;
    m_pBatchWindow = window;
    // Built on this window already: a second parenting would restyle its whole tree.
    if (window->parentWidget() != this)
        window->setParent(this, window->windowFlags());
    m_CommandsNotBuilt.remove(exposureSeriesBrowseAct);
    exposureSeriesBrowseAct->setToolTip(QString());
    exposureSeriesBrowseAct->setStatusTip(QString());
    connect(exposureSeriesBrowseAct, &QAction::triggered, this, &HDRMainWindow::exposureSeriesBrowse);
    exposureSeriesBrowseAct->setEnabled(true);
    // The batch itself has its commands in the File menu, below the browser: without them
    // a user could not reach it.
    batchProcessingAct = new QAction(tr("Stapelverarbeitung..."), this);
    batchProcessingAct->setObjectName(QStringLiteral("batchProcessingAct"));
    connect(batchProcessingAct, &QAction::triggered, this, &HDRMainWindow::batchProcessing);
    batchProcessingHDR32Act = new QAction(tr("Stapelverarbeitung (32-Bit HDR)..."), this);
    batchProcessingHDR32Act->setObjectName(QStringLiteral("batchProcessingHDR32Act"));
    connect(batchProcessingHDR32Act, &QAction::triggered, this, &HDRMainWindow::batchProcessingHDR32);
    if (fileMenu)
        fileMenu->insertActions(historyShowAct, {batchProcessingAct, batchProcessingHDR32Act});
}

void HDRMainWindow::ShowNotAvailable(const QString &text)
{
    HDRMessageBox box(this, QMessageBox::Information, tr("Info"), text, QString(), tr("Ok"));
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
    box.exec();
}

void HDRMainWindow::RunBatchWindow(int browserMode, int hdr32Mode)
{
    m_pBatchWindow->SetBrowserMode(browserMode);
    m_pBatchWindow->SetHDR32Mode(hdr32Mode);
    // The batch run needs the textures from its first showing on.
    if (!m_bTexturesLoaded)
        LoadAllTextures();
    m_pBatchWindow->exec();
    MP_ClearBuffer();
    // The window empties its outcome when it shows; what it holds now is the user's choice.
    VecSExp series = m_pBatchWindow->m_ResultSeries;
    const QStringList paths = m_pBatchWindow->m_ResultImagePaths;
    if (!series.isEmpty()) {
        loadExposureLatitudeVecSExp(series, true);
    } else if (!paths.isEmpty()) {
        loadExposureLatitude(paths, true);
    } else {
        SetWorkChanged(false);
        newProject();
    }
}

void HDRMainWindow::batchProcessing()
{
    LogLine("HDRMainWindow::batchProcessing()");
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(2);
        return;
    }
    if (!m_pBatchWindow)
        return;
    if (std::exchange(m_bFirstBatchProcessing, false)) {
        QMessageBox box;
        box.setIcon(QMessageBox::Information);
        QPushButton *next = box.addButton(tr("Weiter"), QMessageBox::AcceptRole);
        SetGreenButtonStyle(next);
        box.setText(tr("Stapelverarbeitung Infobox Überschrift"));
        box.setInformativeText(tr("Stapelverarbeitung Infobox Text bei erstem Aufruf"));
        box.setStyleSheet(ReplaceStyleTags(DecisionBoxStyleSheet(180, 30), 2147483647));
        box.exec();
    }
    if (m_pExposureSeries && !newProject())
        return;
    addStatistic(QStringLiteral("m_iBatchProcessingOpened"), 1);
    ReportUsageEvent(QStringLiteral("0203_BatchProcessing"));
    RunBatchWindow(0, 0);
}

void HDRMainWindow::batchProcessingHDR32()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(2);
        return;
    }
    LogLine("HDRMainWindow::batchProcessingHDR32()");
    if (!m_pBatchWindow)
        return;
    if (m_pExposureSeries && !newProject())
        return;
    addStatistic(QStringLiteral("m_iBatchProcessingOpened"), 1);
    ReportUsageEvent(QStringLiteral("0203_BatchProcessing"));
    RunBatchWindow(0, 1);
}

void HDRMainWindow::exposureSeriesBrowse()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(3);
        return;
    }
    if (!m_pBatchWindow)
        return;
    if (m_pExposureSeries && !newProject())
        return;
    addStatistic(QStringLiteral("m_iImageBrowserOpened"), 1);
    ReportUsageEvent(QStringLiteral("0202_ImageBrowser"));
    RunBatchWindow(1, 0);
}
