/*
 * Supplies the shared behaviour of the main window that needs no knowledge of the concrete window
 * class. The info functions work on the window's info action, and the refresh functions fetch a
 * dock through a virtual getter and skip it when it is null. The remaining functions answer for a
 * window without a document, with empty values or null pictures.
 */
#include "foundation/main_window_hooks.h"

#include "foundation/dock_widgets.h"
#include "foundation/dock_style_interfaces.h"

#include <QAction>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSize>

#include <cstdio>

IMainWindowHooks *g_MainWindowHooks = nullptr;

void IMainWindowHooks::SetInfoShown(bool shown)
{
    QAction *action = InfoAction();
    if (!action)
        return;
    {
        // Keeps handlers of the action from running, as the dock is set directly below.
        const QSignalBlocker blocker(action);
        action->setChecked(shown);
    }
    if (g_InfoDock)
        g_InfoDock->setVisible(action->isEnabled() && action->isChecked());
}

// Unlike SetInfoShown, this lets the action's signals out and leaves the dock itself alone.
void IMainWindowHooks::showInfoClickedExternal(bool show)
{
    if (QAction *action = InfoAction())
        action->setChecked(show);
}

void IMainWindowHooks::infoDockClosed()
{
    if (QAction *action = InfoAction())
        action->setChecked(false);
}

void IMainWindowHooks::RefreshOperatorDock()
{
    if (IOperatorDockStyle *dock = OperatorDockStyle()) {
        dock->RefreshPanelStyle();
        dock->RefreshButtonStyles();
    }
}

void IMainWindowHooks::RefreshPresetsDock()
{
    IPresetsDockStyle *dock = PresetsDockStyle();
    if (!dock)
        return;
    // With the dock hidden, only the exposure display is updated and the selected preset is not
    // clicked.
    if (!dock->IsDockVisible()) {
        updateExposureDisplay(false, true, false);
        return;
    }
    if (!HasCurrentPostProcessingSet())
        return;
    if (IPresetGroupBoxStyle *box = dock->getSelectedPresetBox()) {
        // The repaint comes last so that it includes the highlight.
        box->labelClicked();
        box->SetLabelHighlighted(true);
        box->RepaintBox();
    }
}

void IMainWindowHooks::RefreshPostProcessingDock()
{
    if (IPostProcessingDockStyle *dock = PostProcessingDockStyle()) {
        dock->RefreshButtonStyles();
        if (dock->IsDockVisible())
            dock->RepaintDock();
    }
}

void IMainWindowHooks::RefreshCompareDock()
{
    const IOperatorDockStyle *operatorDock = OperatorDockStyle();
    const IPostProcessingDockStyle *postDock = PostProcessingDockStyle();
    const bool workDockVisible =
        (operatorDock && operatorDock->IsDockVisible()) || (postDock && postDock->IsDockVisible());
    // The call repaints as well as answers, so it stands last and is skipped when both work docks
    // are hidden.
    if (workDockVisible && UpdateCompareDockIfVisible()) {
        std::printf("m_pCompareDock->Refresh()\n");
        std::fflush(stdout);
    }
}

void IMainWindowHooks::RefreshShownImage()
{
    if (HasImageView() && HasCurrentExposureSeries())
        OnSwapImage(false);
}

QString IMainWindowHooks::SelectCurveFileToLoad()
{
    return QString();
}

QString IMainWindowHooks::SelectCurveFileToSave()
{
    return QString();
}

QPixmap IMainWindowHooks::GetSourcePixmap()
{
    return QPixmap();
}

QPixmap IMainWindowHooks::GetCurrentPixmap()
{
    return QPixmap();
}

QSize IMainWindowHooks::CurrentSeriesSize(bool /*previewSize*/) const
{
    return QSize();
}

QString IMainWindowHooks::GetAddonOperatorXml(int /*index*/) const
{
    return QString();
}

QString IMainWindowHooks::GetAddonPresetsPrefix(int /*index*/) const
{
    return QString();
}

uint16_t *IMainWindowHooks::GetCurrentImage(int *width, int *height) const
{
    *width = 0;
    *height = 0;
    return nullptr;
}

uint16_t *IMainWindowHooks::GetMasterImage(int *width, int *height) const
{
    // The qualified name bypasses virtual dispatch: a window that overrides only GetCurrentImage
    // still gets null and 0 x 0 here.
    return IMainWindowHooks::GetCurrentImage(width, height);
}

uint16_t *IMainWindowHooks::GetSeriesImage(int *width, int *height) const
{
    return IMainWindowHooks::GetCurrentImage(width, height);
}

uint16_t *IMainWindowHooks::GetPostProcessingResult(int *width, int *height) const
{
    return IMainWindowHooks::GetCurrentImage(width, height);
}
