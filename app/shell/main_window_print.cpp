// The two commands that hand the result out without a file: the shown picture onto the
// clipboard, and the result printed at full size.

#include "shell/main_window.h"

#include "postprocessing/presets_dock.h"
#include "views/image_preview.h"
#include "views/preview_label.h"

#include "core/engine_state.h"
#include "files/result_printing.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/program_state.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPrintDialog>
#include <QPrinter>

void HDRMainWindow::clipboardResultImage()
{
    // The picture the view shows, as it shows it (8 bits per channel).
    if (!g_pPreviewLabel)
        return;
    const QPixmap picture = g_pPreviewLabel->pixmap();
    if (!picture.isNull())
        QApplication::clipboard()->setPixmap(picture, QClipboard::Clipboard);
}

void HDRMainWindow::printResultImage()
{
    if (!m_pExposureSeries)
        return;
    // A result shown at preview size is printed at full size; the mode, the view and the
    // preset previews are left as they were found.
    const bool previewAtStart = CProgramState::Instance()->m_bPreviewMode;
    // A picture fitted to the window stays fitted, and refits as the window changes size.
    const bool fitted = m_pImagePreview && m_pImagePreview->fitButton()->isChecked();
    if (m_pImagePreview)
        m_pImagePreview->saveViewState();
    const bool switchPreview = previewAtStart && MP_UI_GetPreviewScalingFactor() < 1.0f;
    if (switchPreview)
        TogglePreviewModeButton();
    PausePresetPreviews();

    QPrinter printer(QPrinter::ScreenResolution);
    int width = 0, height = 0;
    const uint16_t *pixels = ResultPixelsOfMode(&width, &height);
    if (height < width)
        printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer);
    if (dialog.exec() == QDialog::Accepted) {
        const EPrintResult printed =
            pixels ? PrintRGB16Image(printer, pixels, width, height) : EPrintResult::eNoPicture;
        if (printed == EPrintResult::eNoPicture)
            ShowWarningBox(tr("Warnung"), tr("Es ist kein berechnetes Ergebnisbild vorhanden."));
        else if (printed == EPrintResult::eNoMemory)
            ShowWarningBox(tr("Warnung"), tr("Nicht genug Arbeitsspeicher vorhanden."));
        else if (printed == EPrintResult::eNoPrinter)
            ShowWarningBox(tr("Warnung"), tr("Der Drucker konnte nicht gestartet werden."));
    }

    ResumePresetPreviews();
    if (postProcessingAct->isChecked() && m_pPresetsDockWidget)
        m_pPresetsDockWidget->restartPreviews(true);
    if (switchPreview && !CProgramState::Instance()->m_bPreviewMode)
        TogglePreviewModeButton();
    if (fitted)
        m_pImagePreview->enableFitToScreen();
    else if (m_pImagePreview)
        m_pImagePreview->restoreViewState();
}
