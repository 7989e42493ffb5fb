// The dock's four variant browsers: the current picture rendered once per choice of one
// setting (grey colour space, film type, blend mode of the selected operator, optimizer
// type), shown side by side in the variant browser, and the picked choice applied. They
// share one run and differ in the choices and a few steps.

#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preview_mode_switch.h"

#include "postprocessing/operator_lists.h"
#include "postprocessing/presets_dock_link.h"
#include "foundation/main_window_hooks.h"
#include "views/variant_browser.h"
#include "views/image_preview.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/dialog_bases.h"
#include "foundation/program_state.h"
#include "pipeline/post_processing.h"

#include <QListWidget>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <iostream>

// Returns the browser's own result, which is an index among the pictures shown and not among the
// choices, or -1 when there is no browser to show. The run is modal: exec() blocks until the
// browser closes, so the callbacks in run may capture the caller's locals.
int HDRPostProcessingDockWidget::RunVariantBrowser(const SVariantRun &run)
{
    HDRAlgorithmBrowser *browser = g_MainWindowHooks ? g_MainWindowHooks->AlgorithmBrowser() : nullptr;
    ReportUsageEvent(run.usageKey);
    if (!browser)
        return -1;
    const bool previewMode = PreviewModeSwitch::IsOn();
    if (g_pImagePreview)
        g_pImagePreview->saveViewState();
    // Until the browser has closed and its choice is calculated.
    const CPresetPreviewPause pause(m_pPresetsDock);
    // The pictures are made with preview mode on; previewMode remembers the state found so that it
    // can be put back after the choice.
    if (!previewMode)
        PreviewModeSwitch::Toggle();

    // Runs only once a browser is known to exist, so a run that cannot start leaves the settings
    // untouched.
    if (run.before)
        run.before();
    MP_UI_SetBrowseMode(1);
    MP_UI_SetBrowseStepTime(0.0f);
    const double start = MP_GetTimeStamp();
    QStringList captions;
    std::array<uint8_t *, HDRAlgorithmBrowser::kMaxVariants> pictures{};
    QVector<int> choiceOfVariant;
    // Stays -1 if the current choice is skipped or lies beyond the last picture that fits.
    browser->m_iReferenceVariant = -1;
    int variants = 0;
    // d counts choices and variants counts pictures. A skipped choice uses up no slot, and the
    // second condition keeps variants inside the fixed pictures array.
    for (int d = 0; d < run.choices && variants < HDRAlgorithmBrowser::kMaxVariants; ++d) {
        // Set before the skip test, so progress also advances over skipped choices. Without a
        // callback, the second of five choices gives 2 / 5 = 0.4.
        MP_UI_SetBrowseProgress(run.progress ? run.progress(d) : float(d + 1) / float(run.choices));
        if (run.skipped && run.skipped(d))
            continue;
        // Has to come before GetCurrentImage(), since the picture is taken from whatever image is
        // current at that moment.
        run.apply(d);
        MP_UI_SetBrowseStepTime(float(MP_GetElapsedMs(start)));
        int width = 0, height = 0;
        const uint16_t *image = g_MainWindowHooks->GetCurrentImage(&width, &height);
        pictures[size_t(variants)] = HDRAlgorithmBrowser::NewVariantPicture(image, width, height);
        browser->setVariant(pictures[size_t(variants)], variants, width, height);
        captions.append(run.caption(d));
        if (d == run.current)
            browser->m_iReferenceVariant = variants;
        // Maps a picture back to its choice. If choice 1 of four is skipped, the list is 0, 2, 3,
        // and picking picture 1 means choice 2.
        choiceOfVariant.append(d);
        ++variants;
    }
    // Browse mode covers only the rendering loop and is off again before the dialog opens.
    MP_UI_SetBrowseMode(0);
    if (run.logCreateImages)
        std::cout << "Create Images: " << MP_GetElapsedMs(start) << " ms" << std::endl;

    browser->setVariantCount(variants);
    browser->setVariantNames(captions);
    browser->exec();
    for (int v = 0; v < variants; ++v) {
        // The browser is given a null picture before the buffer is released, so it keeps no
        // pointer to freed memory. The buffers belong to this method and are released with free(),
        // so NewVariantPicture() must allocate to match.
        browser->setVariant(nullptr, v, 0, 0);
        std::free(pictures[size_t(v)]);
    }
    const int result = browser->m_iResultVariant;
    if (result == -2)
        return result;

    // A result that names no picture, such as -1, falls back to the choice that was current at the
    // start. This is needed because the loop leaves the last rendered choice applied.
    const int final = result >= 0 && result < choiceOfVariant.size() ? choiceOfVariant[result] : run.current;
    run.applyFinal(final);
    // If preview mode is already as it was at the start, nothing needs toggling and the final
    // choice is recalculated explicitly. Otherwise the mode is switched back, and
    // finalRecalculation is not called.
    if (PreviewModeSwitch::IsOn() == previewMode) {
        if (run.finalRecalculation)
            run.finalRecalculation();
        RecalculateAfterChange(ERecalculation::Unpaused);
    } else {
        PreviewModeSwitch::Toggle();
    }
    if (g_pImagePreview)
        g_pImagePreview->restoreViewState();
    if (run.restartPreviews && m_pPresetsDock && g_MainWindowHooks && g_MainWindowHooks->PresetsDockStyle() &&
        g_MainWindowHooks->PresetsDockStyle()->IsDockVisible())
        m_pPresetsDock->restartPreviews(true); // made as the pause ends
    return result;
}

void HDRPostProcessingDockWidget::greyScaleColorSpaceBrowserButtonClicked()
{
    // Scans from 3 down to 1 and stops at the first checked button, so the highest one wins: with
    // 1 and 3 checked, current is 3. If none of these is checked, it stays 0.
    int current = 0;
    for (int i = 3; i > 0 && current == 0; --i)
        if (m_pGreyColorSpace[i]->isChecked())
            current = i;
    // Sets all four buttons on each call, so exactly one ends up checked for d from 0 to 3.
    const auto check = [this](int d) {
        for (int i = 0; i < 4; ++i)
            m_pGreyColorSpace[i]->setChecked(i == d);
    };
    SVariantRun run;
    run.usageKey = "0310_FusionProfileBrowser";
    run.choices = 4;
    run.current = current;
    run.before = [current] {
        std::cout << "HDR-Alg.Amount: " << 4 << " - selected: " << current << std::endl;
    };
    run.progress = [](int d) { return float(d + 1) * 0.25f; };
    run.apply = [this, check](int d) {
        check(d);
        RecalculateAfterChange(ERecalculation::Unpaused);
    };
    run.caption = [](int d) {
        // The order must match the indices of m_pGreyColorSpace. The macro only marks the texts
        // for translation; tr() looks them up at run time, under the same context.
        static const char *const names[4] = {
            QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "GreyColorSpace Browser RGB"),
            QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "GreyColorSpace Browser HSV"),
            QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "GreyColorSpace Browser HSL"),
            QT_TRANSLATE_NOOP("HDRPostProcessingDockWidget", "GreyColorSpace Browser Luma")};
        return tr(names[d]);
    };
    // Only sets the buttons; the shared run does the recalculation afterwards.
    run.applyFinal = check;
    run.finalRecalculation = [] {
        if (g_MainWindowHooks)
            g_MainWindowHooks->RecalcHDRImage();
    };
    RunVariantBrowser(run);
}

void HDRPostProcessingDockWidget::filmTypeTypBrowserButtonClicked()
{
    // Calls the index handler itself after setting the box, both for each picture and for the
    // final choice.
    const auto select = [this](int d) {
        m_pFilmTypComboBox->SetCurrentIndex(d, true);
        handleFilmTypIndexChanged();
    };
    SVariantRun run;
    run.usageKey = "0410_FotofilmBrowser";
    run.choices = m_pFilmTypComboBox->count();
    run.current = m_pFilmTypComboBox->currentIndex();
    // Entries without text get no picture, so picture and combo box indices can differ here.
    run.skipped = [this](int d) { return m_pFilmTypComboBox->itemText(d).isEmpty(); };
    run.apply = [this, select](int d) {
        select(d);
        RecalculateAfterChange(ERecalculation::Unpaused);
    };
    run.caption = [this](int d) { return m_pFilmTypComboBox->itemText(d); };
    run.applyFinal = select;
    run.logCreateImages = true;
    RunVariantBrowser(run);
}

void HDRPostProcessingDockWidget::layermodeTypBrowserButtonClicked()
{
    // currentRow() is -1 when nothing is selected.
    const int row = m_pStackList->currentRow();
    if (row < 0 || m_ParameterWidgets.isEmpty())
        return;
    // List rows and parameter widgets are numbered differently, so the row is translated and the
    // result checked before use.
    const int index = operatorIndexOfRow(row);
    if (index < 0 || index >= m_ParameterWidgets.size() || ParameterWidgets(index).BlendModeCombos.isEmpty())
        return;
    GUI::CComboBox *combo = ParameterWidgets(index).BlendModeCombos[0];
    if (combo->count() == 0)
        return;
    // With signals open, each choice reaches the entry through parameterValueChanged().
    const auto select = [combo](int d) { combo->setCurrentIndex(d); };
    SVariantRun run;
    run.usageKey = "0706_LayermodeBrowser";
    run.choices = combo->count();
    run.current = combo->currentIndex();
    run.skipped = [combo](int d) { return combo->itemText(d).isEmpty(); };
    // Unlike the other browsers, there is no explicit recalculation here; the change goes out
    // through the combo box's signal.
    run.apply = select;
    run.caption = [combo](int d) { return combo->itemText(d); };
    run.applyFinal = select;
    run.logCreateImages = true;
    run.restartPreviews = false;
    RunVariantBrowser(run);
}

void HDRPostProcessingDockWidget::optimizeTypBrowserButtonClicked()
{
    GUI::CPushButton *gamma = m_Optimizers[1].button;
    GUI::CPushButton *contrast = m_Optimizers[2].button;
    // One optimizer being off is enough to ask. Answering no ends here, before any setting has
    // changed.
    const bool switchOn = !gamma->isChecked() || !contrast->isChecked();
    if (switchOn) {
        HDRMessageBox question(this, QMessageBox::Question, tr("Optimierungen einschalten?"),
                               tr("Für einen guten Vergleich der Voreinstellungen des Optimierungs-Assistenten "
                                  "sollten die Tonwert- sowie die Klarheitsoptimierung aktiv sein. Wollen Sie diese "
                                  "Optimierungen aktivieren?"),
                               tr("Ja"), tr("Nein"));
        question.setObjectName(QStringLiteral("optimizerBrowserQuestion"));
        question.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
        question.exec();
        if (!question.IsYesClicked())
            return;
    }
    const auto select = [this](int d) { m_pOptimizeTypComboBox->SetCurrentIndex(d, true); };
    SVariantRun run;
    run.usageKey = "0450_OptimizerBrowser";
    run.choices = m_pOptimizeTypComboBox->count();
    run.current = m_pOptimizeTypComboBox->currentIndex();
    // The optimizers are switched on inside the run, before the first picture, so that every
    // variant is rendered with both active.
    if (switchOn)
        run.before = [this, gamma, contrast] {
            // setChecked() does not emit clicked(), so the click handler is called by hand, and
            // only for a button that was off.
            if (!gamma->isChecked()) {
                gamma->setChecked(true);
                optimizeGammaButtonClicked();
            }
            if (!contrast->isChecked()) {
                contrast->setChecked(true);
                optimizeContrastButtonClicked();
            }
        };
    run.apply = [this, select](int d) {
        select(d);
        RecalculateAfterChange(ERecalculation::Unpaused);
    };
    run.caption = [this](int d) { return m_pOptimizeTypComboBox->itemText(d); };
    run.applyFinal = select;
    RunVariantBrowser(run);
}
