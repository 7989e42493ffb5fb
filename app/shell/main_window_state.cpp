// The window layout: the default arrangement, the layout kept in "window.ini" from one
// run to the next, and the work area hidden while there is nothing to work on.

#include "shell/main_window.h"

#include "postprocessing/presets_dock.h"

#include "views/compare_dock.h"
#include "views/image_preview.h"
#include "views/info_docks.h"

#include "foundation/desktop_queries.h"
#include "foundation/dock_widgets.h"
#include "postprocessing/post_processing_dock.h"

#include <QAction>
#include <QSettings>
#include <QToolBar>

#include <initializer_list>

namespace
{

// A key that is missing leaves the action as it is; no triggered() slot runs.
void RestoreChecked(QSettings &settings, const QString &key, QAction *action)
{
    if (action && settings.contains(key))
        action->setChecked(settings.value(key).toBool());
}

void SaveChecked(QSettings &settings, const QString &key, const QAction *action)
{
    if (action)
        settings.setValue(key, action->isChecked());
}

// A size is applied only when both of its keys are there.
void RestoreSize(QSettings &settings, const QString &group, QWidget *widget)
{
    const QString widthKey = group + QStringLiteral("/width");
    const QString heightKey = group + QStringLiteral("/height");
    if (widget && settings.contains(widthKey) && settings.contains(heightKey))
        widget->resize(settings.value(widthKey).toInt(), settings.value(heightKey).toInt());
}

void SaveSize(QSettings &settings, const QString &group, const QWidget *widget)
{
    if (!widget)
        return;
    settings.setValue(group + QStringLiteral("/width"), static_cast<unsigned>(widget->width()));
    settings.setValue(group + QStringLiteral("/height"), static_cast<unsigned>(widget->height()));
}

} // namespace

QString HDRMainWindow::WindowStateFilePath() const
{
    return m_sUserDataPath + QStringLiteral("window.ini");
}

bool HDRMainWindow::IsInfoActionEnabled() const
{
    return showInfoAct && showInfoAct->isEnabled();
}

void HDRMainWindow::SaveWindowState(bool save)
{
    QSettings settings(WindowStateFilePath(), QSettings::IniFormat);
    const QString geometryKey = QStringLiteral("window/geometry");
    const QString stateKey = QStringLiteral("window/state");
    if (save) {
        settings.setValue(geometryKey, saveGeometry());
        settings.setValue(stateKey, saveState(0));
        SaveChecked(settings, QStringLiteral("infoact/checked"), showInfoAct);
        SaveSize(settings, QStringLiteral("infodock"), m_pInfoDockWidget);
        SaveChecked(settings, QStringLiteral("exifact/checked"), showExifAct);
        SaveChecked(settings, QStringLiteral("histogramact/checked"), showHistogramAct);
        SaveChecked(settings, QStringLiteral("framecoloract/checked"), frameColorAct);
        SaveChecked(settings, QStringLiteral("comparewindowact/checked"), compareWindowAct);
        SaveChecked(settings, QStringLiteral("timelinewindowact/checked"), timelineWindowAct);
        return;
    }

    if (settings.contains(geometryKey))
        restoreGeometry(settings.value(geometryKey).toByteArray());
    // Qt ignores what of a saved state does not match the current docks and tool bars.
    if (settings.contains(stateKey))
        restoreState(settings.value(stateKey).toByteArray(), 0);
    RestoreChecked(settings, QStringLiteral("infoact/checked"), showInfoAct);
    RestoreSize(settings, QStringLiteral("infodock"), m_pInfoDockWidget);
    RestoreChecked(settings, QStringLiteral("exifact/checked"), showExifAct);
    // Only the tool-bar action's state is kept; the menu's twin follows it.
    RestoreChecked(settings, QStringLiteral("histogramact/checked"), showHistogramAct);
    RestoreChecked(settings, QStringLiteral("histogramact/checked"), showHistogramMenuAct);
    // Toggled only on a change, so that the image view hears of it once.
    const QString frameKey = QStringLiteral("framecoloract/checked");
    if (frameColorAct && settings.contains(frameKey) && settings.value(frameKey).toBool() != frameColorAct->isChecked())
        frameColorAct->toggle();

    m_pInfoDockWidget->setVisible(IsInfoActionEnabled() && showInfoAct->isChecked());
    m_pInfoDockWidgetStart->setVisible(!IsInfoActionEnabled());
    if (m_pCompareDock)
        m_pCompareDock->AdaptSize(true);
    RestoreChecked(settings, QStringLiteral("comparewindowact/checked"), compareWindowAct);
    RestoreChecked(settings, QStringLiteral("timelinewindowact/checked"), timelineWindowAct);
}

void HDRMainWindow::restoreDefaultWindowState()
{
    addStatistic(QStringLiteral("m_iWindowsResetted"), 1);
    if (m_pToolBar) {
        m_pToolBar->setVisible(true);
        addToolBar(Qt::TopToolBarArea, m_pToolBar);
    }
    if (m_pToolBarImage)
        addToolBar(Qt::TopToolBarArea, m_pToolBarImage);
    // The work docks dock here: HDR operator, exposure and presets docks left, the
    // post-processing dock right; the EXIF and histogram docks float at the right edge.
    if (m_pPresetsDockWidget) {
        m_pPresetsDockWidget->setFloating(false);
        addDockWidget(Qt::LeftDockWidgetArea, m_pPresetsDockWidget);
    }
    if (m_pPostProcessingDockWidget) {
        m_pPostProcessingDockWidget->setFloating(false);
        addDockWidget(Qt::RightDockWidgetArea, m_pPostProcessingDockWidget);
    }

    m_pInfoDockWidget->setFloating(false);
    addDockWidget(Qt::BottomDockWidgetArea, m_pInfoDockWidget);
    if (showInfoAct)
        showInfoAct->setChecked(false);
    m_pInfoDockWidget->setVisible(false);
    // Fixed size only while there is a document whose work docks share the window.
    m_pInfoDockWidget->SetFixedDockSize(m_pExposureSeries != nullptr);

    m_pInfoDockWidgetStart->setFloating(false);
    addDockWidget(Qt::TopDockWidgetArea, m_pInfoDockWidgetStart);
    m_pInfoDockWidgetStart->setVisible(!IsInfoActionEnabled());

    if (frameColorAct && frameColorAct->isChecked())
        frameColorAct->toggle();

    // 80 percent of the screen, centred on the part the task bars leave free.
    const QRect screen = Helper::GetScreenGeometry();
    resize(screen.width() * 8 / 10, screen.height() * 8 / 10);
    const QRect available = Helper::GetAvailableScreenGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(QPoint((available.left() + available.right()) / 2, (available.top() + available.bottom()) / 2));
    move(frame.topLeft());
    // The compare and timeline docks take their places relative to the window from here.
}

void HDRMainWindow::resetWindowState()
{
    restoreDefaultWindowState();
}

void HDRMainWindow::HideWorkArea()
{
    // The work docks, the EXIF and histogram docks, the image view and the compare dock
    // are hidden with the image tool bar: left showing without a document they would float
    // over the start page and squeeze it. Their actions keep their state, so the next
    // document shows them again; the timeline follows its entries.
    if (m_pPostProcessingDockWidget)
        m_pPostProcessingDockWidget->hide();
    if (m_pPresetsDockWidget)
        m_pPresetsDockWidget->hide();
    for (QDockWidget *dock : std::initializer_list<QDockWidget *>{m_pExifDock, m_pHistogramDock, m_pCompareDock})
        if (dock)
            dock->hide();
    m_pCurrentPostProcessing = nullptr;
    if (m_pImagePreview)
        m_pImagePreview->hide();
    if (m_pToolBarImage)
        m_pToolBarImage->hide();
}
