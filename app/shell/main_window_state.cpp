// The window layout: the default arrangement, the layout kept in "window.ini" from one
// run to the next, the work area hidden while there is nothing to work on, and the view
// mode that a work dock brought to the front picks.

#include "shell/main_window.h"

#include "postprocessing/presets_dock.h"
#include "projects/timeline_dock.h"

#include "hdr/exposure_dock.h"
#include "hdr/operator_dock.h"
#include "options/welcome_window.h"
#include "views/compare_dock.h"
#include "views/image_preview.h"
#include "views/info_docks.h"

#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/desktop_queries.h"
#include "foundation/dock_widgets.h"
#include "postprocessing/post_processing_dock.h"

#include <QAction>
#include <QDataStream>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QToolBar>

#include <algorithm>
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

void RestoreButtonChecked(QSettings &settings, const QString &key, QAbstractButton *button)
{
    if (button && settings.contains(key))
        button->setChecked(settings.value(key).toBool());
}

// How a dock's object name stands in a state that saveState() wrote.
QByteArray StateDockName(const QString &name)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << name;
    return bytes;
}

// The compare dock's name before it took the one it has now; layouts saved then still
// place the dock by it.
const char *const kFormerCompareDockName = "m_pCompareDock";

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
    const QString geometryKey = QStringLiteral("window/geometry");
    const QString stateKey = QStringLiteral("window/state");
    if (save) {
        GUI::UpdateSettingsFile(
            WindowStateFilePath(),
            [&](QSettings &settings) {
                settings.setValue(geometryKey, saveGeometry());
                settings.setValue(stateKey, saveState(0));
                SaveSize(settings, QStringLiteral("presetsdock"), m_pPresetsDockWidget);
                SaveChecked(settings, QStringLiteral("infoact/checked"), showInfoAct);
                SaveSize(settings, QStringLiteral("infodock"), m_pInfoDockWidget);
                SaveChecked(settings, QStringLiteral("exifact/checked"), showExifAct);
                SaveChecked(settings, QStringLiteral("histogramact/checked"), showHistogramAct);
                SaveChecked(settings, QStringLiteral("framecoloract/checked"), frameColorAct);
                if (m_pImagePreview)
                    settings.setValue(QStringLiteral("imagepreview/additional/checked"),
                                      m_pImagePreview->toolsButton()->isChecked());
                SaveChecked(settings, QStringLiteral("comparewindowact/checked"), compareWindowAct);
                SaveChecked(settings, QStringLiteral("timelinewindowact/checked"), timelineWindowAct);
            },
            this);
        return;
    }

    QSettings settings(WindowStateFilePath(), QSettings::IniFormat);
    if (settings.contains(geometryKey))
        restoreGeometry(settings.value(geometryKey).toByteArray());
    // Qt ignores what of a saved state does not match the current docks and tool bars.
    if (settings.contains(stateKey)) {
        const QByteArray state = settings.value(stateKey).toByteArray();
        const QString compareName = m_pCompareDock ? m_pCompareDock->objectName() : QString();
        const bool formerCompareName = m_pCompareDock && !state.contains(StateDockName(compareName)) &&
                                       state.contains(StateDockName(QLatin1String(kFormerCompareDockName)));
        if (formerCompareName)
            m_pCompareDock->setObjectName(QLatin1String(kFormerCompareDockName));
        restoreState(state, 0);
        if (formerCompareName)
            m_pCompareDock->setObjectName(compareName);
    }
    RestoreSize(settings, QStringLiteral("presetsdock"), m_pPresetsDockWidget);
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
    if (m_pImagePreview)
        RestoreButtonChecked(settings, QStringLiteral("imagepreview/additional/checked"),
                             m_pImagePreview->toolsButton());

    m_pInfoDockWidget->setVisible(IsInfoActionEnabled() && showInfoAct->isChecked());
    m_pInfoDockWidgetStart->setVisible(!IsInfoActionEnabled());
    if (m_pCompareDock)
        m_pCompareDock->AdaptSize(true);
    RestoreChecked(settings, QStringLiteral("comparewindowact/checked"), compareWindowAct);
    RestoreChecked(settings, QStringLiteral("timelinewindowact/checked"), timelineWindowAct);
    // The timeline is open exactly while there are undo points, whatever was saved (its
    // action is disabled without them, so it is set here rather than triggered).
    SyncTimelineAction();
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
    for (QDockWidget *dock : std::initializer_list<QDockWidget *>{m_pHDROperatorDock, m_pExposureSeriesDock,
                                                                  m_pPresetsDockWidget, m_pPostProcessingDockWidget})
        if (dock) {
            dock->setFloating(false);
            addDockWidget(dock == m_pPostProcessingDockWidget ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea, dock);
        }

    // The EXIF, histogram and compare docks show the document: without one they stay
    // closed, whatever their actions say, or they would float over the start page.
    const bool document = m_pExposureSeries != nullptr;
    const auto floatLeft = [this, document](QDockWidget *dock, const QAction *action) {
        addDockWidget(Qt::LeftDockWidgetArea, dock);
        dock->setFloating(true);
        dock->setVisible(document && action && action->isChecked());
    };
    if (m_pExifDock) {
        floatLeft(m_pExifDock, showExifAct);
        m_pExifDock->resize(0, 0);
    }
    if (m_pHistogramDock)
        floatLeft(m_pHistogramDock, showHistogramAct);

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
    if (m_pImagePreview)
        m_pImagePreview->toolsButton()->setChecked(false);

    // 80 percent of the screen, centred on the part the task bars leave free. On a screen
    // smaller than the window's least size the window cannot fit: its title bar and
    // menus stay on the screen that shows it, and it reaches out to the right and bottom.
    const QScreen *shownOn = screen();
    const QRect screenArea = shownOn ? shownOn->geometry() : Helper::GetScreenGeometry();
    const QRect available = shownOn ? shownOn->availableGeometry() : Helper::GetAvailableScreenGeometry();
    resize(screenArea.width() * 8 / 10, screenArea.height() * 8 / 10);
    QRect frame = frameGeometry();
    frame.moveCenter(QPoint((available.left() + available.right()) / 2, (available.top() + available.bottom()) / 2));
    frame.moveTopLeft(QPoint(std::max(frame.left(), available.left()), std::max(frame.top(), available.top())));
    move(frame.topLeft());

    // The EXIF dock near the right edge, the histogram just below it; the edge the user
    // sees, where the window reaches beyond the screen.
    const QPoint at = pos();
    const int rightEdge = std::min(at.x() + width(), available.right() + 1);
    if (m_pExifDock)
        m_pExifDock->move(rightEdge - m_pExifDock->width() - 40, at.y() + 120);
    if (m_pHistogramDock)
        m_pHistogramDock->move(rightEdge - m_pHistogramDock->width() - 40,
                               at.y() + ((m_pExifDock ? m_pExifDock->height() : 0) - 1) + 171);
    if (m_pCompareDock) {
        floatLeft(m_pCompareDock, compareWindowAct);
        m_pCompareDock->move(at.x() + 40, at.y() + 120);
        m_pCompareDock->AdaptSize(true);
    }
    if (m_pTimelineDock) {
        m_pTimelineDock->setFloating(false);
        addDockWidget(Qt::BottomDockWidgetArea, m_pTimelineDock);
        m_pTimelineDock->setVisible(timelineWindowAct && timelineWindowAct->isChecked());
        m_pTimelineDock->move(at.x() + 40, at.y() + 120);
        m_pTimelineDock->FitFloatingSize(true);
        tabifyDockWidget(m_pInfoDockWidget, m_pTimelineDock);
    }
}

void HDRMainWindow::resetWindowState()
{
    restoreDefaultWindowState();
    // The welcome page appears again at the next start.
    if (m_pWelcomeWindow)
        m_pWelcomeWindow->ResetShowAlways();
}

void HDRMainWindow::dockVisibilityChanged(bool visible)
{
    if (!visible)
        return;
    auto *dock = qobject_cast<QDockWidget *>(sender());
    int mode = 0;
    if (!dock)
        return;
    if (dock == m_pExposureSeriesDock)
        mode = 1;
    else if (dock == m_pHDROperatorDock)
        mode = 2;
    else if (dock == m_pPresetsDockWidget)
        mode = 3;
    else if (dock == m_pPostProcessingDockWidget)
        mode = 4;
    if (mode == 0)
        return;
    // Both docks of a stage are shown again together with the window (after it was
    // minimised, say): only a dock that comes to the front over another, or one of the
    // other stage, is the user's choice.
    const bool sameStage = (mode >= 3) == IsPostProcessingStageActive();
    if (sameStage && tabifiedDockWidgets(dock).isEmpty())
        return;
    SetViewMode(mode);
}

void HDRMainWindow::ShowDocumentDocks()
{
    // Floating windows of their own: they come with the window, never on the desktop before
    // it (a picture opened at start-up is loaded while the window waits behind the splash).
    const bool document = m_pExposureSeries != nullptr && isVisible();
    const auto follow = [document](QDockWidget *dock, const QAction *action) {
        if (dock && action)
            dock->setVisible(document && action->isChecked());
    };
    follow(m_pExifDock, showExifAct);
    follow(m_pHistogramDock, showHistogramAct);
    follow(m_pCompareDock, compareWindowAct);
}

void HDRMainWindow::HideWorkArea()
{
    // Left showing without a document the docks would float over the start page and
    // squeeze it; the actions of the EXIF, histogram and compare docks keep their state,
    // so the next document shows them again. What the work docks hold belongs to the
    // document: the next one starts from the HDR defaults, and the EXIF and histogram
    // docks show nothing of the old one.
    {
        // Hidden here, a work dock must not pick a view mode on its way out.
        const QSignalBlocker exposureBlocker(m_pExposureSeriesDock);
        const QSignalBlocker presetsBlocker(m_pPresetsDockWidget);
        const QSignalBlocker postBlocker(m_pPostProcessingDockWidget);
        if (m_pExposureSeriesDock) {
            m_pExposureSeriesDock->raise();
            m_pExposureSeriesDock->hide();
        }
        if (m_pHDROperatorDock) {
            const QSignalBlocker operatorBlocker(m_pHDROperatorDock);
            m_pHDROperatorDock->hide();
            m_pHDROperatorDock->ResetParameters();
        }
        if (m_pPresetsDockWidget) {
            m_pPresetsDockWidget->raise();
            m_pPresetsDockWidget->hide();
        }
        if (m_pPostProcessingDockWidget)
            m_pPostProcessingDockWidget->hide();
    }
    m_pCurrentPostProcessing = nullptr;
    if (m_pExifDock) {
        m_pExifDock->setExposure(nullptr);
        m_pExifDock->hide();
    }
    if (m_pHistogramDock) {
        m_pHistogramDock->setHistogramPixmap(QPixmap());
        m_pHistogramDock->hide();
    }
    if (m_pImagePreview)
        m_pImagePreview->hide();
    if (m_pToolBarImage)
        m_pToolBarImage->hide();
    if (m_pCompareDock)
        m_pCompareDock->hide();
    // The timeline follows its entries (the document reset shows it again while it has any).
    if (m_pTimelineDock)
        m_pTimelineDock->hide();
}
