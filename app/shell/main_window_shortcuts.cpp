// The keyboard shortcuts: read once at construction from "shortcuts.ini" in the "settings"
// folder beside the program (the current folder), put on the menu actions, on keys of the
// image view, and lent to the tool windows that read keys of their own.

#include "shell/main_window.h"

#include "colormodule/color_controls.h"
#include "colormodule/color_module.h"
#include "postprocessing/post_processing_dock.h"
#include "projects/history_view.h"
#include "raw/raw_module.h"
#include "selectivepainter/selective_painter.h"
#include "tools/crop_window.h"
#include "tools/geometry_painter.h"
#include "tools/stencil_painter.h"
#include "views/compare_window.h"
#include "views/image_preview.h"
#include "views/variant_browser.h"

#include "foundation/shortcut_manager.h"
#include "options/shortcut_window.h"

#include <QAction>
#include <QDir>
#include <QShortcut>

void HDRMainWindow::CreateShortcuts()
{
    m_pShortcutManager = new CShortcutManager(CShortcutManager::DefaultFilePath(QDir::currentPath()));

    m_pShortcutManager->SetCategory(QStringLiteral("Menu"));
    const struct {
        const char *key;
        QAction *action;
    } menu[] = {
        {"newProjectAct", newProjectAct},
        {"openProjectAct", openProjectAct},
        {"saveProjectAct", saveProjectAct},
        {"saveProjectAsAct", saveProjectAsAct},
        {"loadImageAct", loadImageAct},
        {"saveResultImageAct", saveResultImageAct},
        {"sendResultImageToAct", sendResultImageToAct},
        {"createExposureSeriesAct", createExposureSeriesAct},
        {"setUndoAct", setUndoAct},
        {"getUndoAct", getUndoAct},
        {"timelineWindowAct", timelineWindowAct},
        {"printResultImageAct", printResultImageAct},
        {"clipboardResultImageAct", clipboardResultImageAct},
        {"exitAct", exitAct},
        {"postProcessingAct", postProcessingAct},
        {"rawDevelopmentAct", rawDevelopmentAct},
        {"restoreDefaultWindowStateAct", restoreDefaultWindowStateAct},
        {"propertiesAct", propertiesAct},
        {"homepageAct", homepageAct},
        {"aboutAct", aboutAct},
        {"showExifAct", showExifAct},
        {"showHistogramMenuAct", showHistogramMenuAct},
        {"showFullscreenAct", showFullscreenAct},
        {"frameColorAct", frameColorAct},
    };
    for (const auto &entry : menu) {
        const QKeySequence sequence = m_pShortcutManager->GetKeySequence(QString::fromLatin1(entry.key), 0);
        if (!sequence.isEmpty() && entry.action)
            entry.action->setShortcut(sequence);
    }

    m_pShortcutManager->SetCategory(QStringLiteral("Other"));
    const auto viewKey = [this](const char *key, QShortcut *&member, void (HDRImagePreview::*slot)()) {
        member = m_pShortcutManager->CreateShortcut(this, QString::fromLatin1(key), 0);
        if (member && m_pImagePreview)
            connect(member, &QShortcut::activated, m_pImagePreview, slot);
    };
    viewKey("zoomIn", m_pZoomInShortcut, &HDRImagePreview::zoomInClicked);
    viewKey("zoomOut", m_pZoomOutShortcut, &HDRImagePreview::zoomOutClicked);
    // The key presses the fit button, so that the view keeps fitting and a double click
    // goes back to the actual size, as after a click on the button.
    viewKey("zoomFitToScreen", m_pZoomFitToScreenShortcut, &HDRImagePreview::enableFitToScreen);
    viewKey("zoomActualSize", m_pZoomActualSizeShortcut, &HDRImagePreview::actualSizeClicked);
    viewKey("realtimeMode", m_pRealtimeModeShortcut, &HDRImagePreview::realTimeModeClicked);
    m_pMagnifierLockShortcut = m_pShortcutManager->CreateShortcut(this, QStringLiteral("magnifierLock"), 0);
    if (m_pMagnifierLockShortcut && m_pPostProcessingDockWidget) {
        connect(m_pMagnifierLockShortcut, &QShortcut::activated, m_pPostProcessingDockWidget,
                &HDRPostProcessingDockWidget::OnRadarLock);
        m_pPostProcessingDockWidget->setRadarToolTip(
            m_pMagnifierLockShortcut->key().toString(QKeySequence::NativeText));
    }

    // Each window with keys of its own reads its category, in the manager's lending order.
    if (m_pHistoryView)
        m_pHistoryView->createShortcuts(m_pShortcutManager);
    if (m_pAlgorithmBrowser)
        m_pAlgorithmBrowser->registerShortcuts(m_pShortcutManager);
    if (m_pCropWindow)
        m_pCropWindow->SetUpShortcuts(*m_pShortcutManager);
    if (m_pGeometryPainter)
        m_pGeometryPainter->InitShortcuts(m_pShortcutManager);
    if (m_pSRCompareWindow)
        m_pSRCompareWindow->CreateShortcuts(m_pShortcutManager);
    // The painter and the RAW module are built on first use: their keys wait for them.
    m_pSelectivePainterKeys = std::make_unique<CSePa_ShortcutKeys>();
    m_pSelectivePainterKeys->Read(m_pShortcutManager);
    if (m_pSelectivePainter)
        m_pSelectivePainter->SetShortcutKeys(*m_pSelectivePainterKeys);
    m_pRawModuleKeys = std::make_unique<SRawModuleShortcutKeys>(CRawModule::ReadShortcutKeys(m_pShortcutManager));
    if (m_pRawModule)
        m_pRawModule->SetUpShortcuts(*m_pRawModuleKeys);
    m_pColourModuleKeys = std::make_unique<ColorModule::SColorModuleShortcutKeys>(
        ColorModule::CColorControls::ReadShortcutKeys(m_pShortcutManager));
    if (m_pColourModule)
        m_pColourModule->ColorControls()->SetUpShortcuts(*m_pColourModuleKeys);
    if (m_pStencilPainter)
        m_pStencilPainter->CreateShortcuts(m_pShortcutManager);

    if (m_pShortcutWindow)
        m_pShortcutWindow->CreateShortcutPage(m_pShortcutManager);
    delete m_pShortcutManager;
    m_pShortcutManager = nullptr;
}
