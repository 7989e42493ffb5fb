#include "batch/batch_window.h"

#include <utility>

HDRBatchWindow::HDRBatchWindow(QWidget *parent, HDROperatorDockWidget *operatorDock, HDRPresetsDockWidget *presetsDock)
    : HDRInfoDialog(parent), m_pOperatorDock(operatorDock), m_pPresetsDock(presetsDock)
{
    setObjectName(QStringLiteral("batch_window"));
    SetBrowserMode(0);
}

void HDRBatchWindow::SetBrowserMode(int mode)
{
    m_iBrowserMode = mode;
    setWindowTitle(mode ? tr("Bilddaten-Browser") : tr("Stapelverarbeitung"));
}

void HDRBatchWindow::SetHDR32Mode(int on)
{
    m_iHDR32Mode = on;
}

void HDRBatchWindow::SetStartPath(const QString &folder)
{
    m_strStartPath = folder;
}

void HDRBatchWindow::showEvent(QShowEvent *event)
{
    m_ResultSeries.clear();
    m_ResultImagePaths.clear();
    m_strLoadPath.clear();
    if (!m_strStartPath.isEmpty())
        m_strLoadPath = std::exchange(m_strStartPath, QString());
    HDRInfoDialog::showEvent(event);
}
