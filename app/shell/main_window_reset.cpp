// The two resets of the "Zurücksetzen" menu: the interface (style, colours, fonts and
// window layout) and the calculation settings (learned optimizer trends and the
// calculation page of the options). Each asks first while the options want security
// queries, resets through the owners of the settings and brings the display up to date.

#include "shell/main_window.h"

#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"

#include "model/exposure_series.h"

#include "core/engine_state.h"
#include "foundation/dialog_bases.h"
#include "options/options_model.h"
#include "raw/development/raw_development_window.h"

#include <QAction>
#include <QFile>
#include <memory>

bool HDRMainWindow::ConfirmReset(const QString &title, const QString &question)
{
    if (!m_pOptionsModel->AlwaysShowSecurityQueries())
        return true;
    HDRMessageBox box(this, QMessageBox::Question, title, question, tr("Ja"), tr("Nein"));
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
    box.exec();
    return box.IsYesClicked();
}

void HDRMainWindow::resetInterfaceSettings()
{
    if (!ConfirmReset(tr("Interface zurücksetzen"),
                      tr("Sollen alle Interfaceeinstellungen auf Standardwerte zurückgesetzt werden?")))
        return;
    // A file that cannot be removed is read again unchanged.
    QFile::remove(m_sUserDataPath + QStringLiteral("stylecode.ini"));
    ReadStyleFromFolderSettings();
    ApplyStyleSheet();
    // As if the default font size had been chosen from the menu: the style slot stores the
    // style and gives every window, dock and menu the current values.
    if (QAction *defaultFontSize = StyleMenus().apFontSizeActions[2])
        defaultFontSize->activate(QAction::Trigger);
    if (restoreDefaultWindowStateAct)
        restoreDefaultWindowStateAct->activate(QAction::Trigger);
}

void HDRMainWindow::resetGfxCalcSettings()
{
    if (!ConfirmReset(tr("Berechnungseinstellungen zurücksetzen"),
                      tr("Sollen alle Berechnungseinstellungen auf Standardwerte zurückgesetzt werden?")))
        return;
    if (m_pRAWDevelopmentWindow)
        m_pRAWDevelopmentWindow->ResetSettings();
    const bool postProcessingStage = postProcessingAct && postProcessingAct->isChecked();
    PausePresetPreviews();
    const std::unique_ptr<HDRMainWindow, void (*)(HDRMainWindow *)> resume(
        this, [](HDRMainWindow *window) { window->ResumePresetPreviews(); });
    // The optimizers start learning anew: the file goes, and so do the trends the dock
    // learned from it, or switching an optimizer on would still start at the old trend.
    if (m_pPostProcessingDockWidget)
        m_pPostProcessingDockWidget->resetOptimizerTrends();
    m_pOptionsModel->ResetPagesAndApply(false, false, true, false, false);
    if (postProcessingStage) {
        if (m_pPresetsDockWidget)
            m_pPresetsDockWidget->restartPreviews(true); // made as the pause ends
        // The result stays until the next recalculation.
        return;
    }
    if (m_pExposureSeries) {
        m_pExposureSeries->HasCalculationStateChanged(true);
        CalcSeriesHDRImage(false, true);
        updateExposureDisplay(true, true, false);
    }
}
