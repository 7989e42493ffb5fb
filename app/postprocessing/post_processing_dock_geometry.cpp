// Two tools on the selected operator's parameter page: the geometry shapes that limit
// where the operator acts (edit in the geometry painter, copy and paste through a
// clipboard shared by every operator, gradient presets, delete), and the real-time
// playback that runs one slider through its range while the picture follows.

#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preview_mode_switch.h"

#include "postprocessing/gradient_window.h"
#include "postprocessing/operator_lists.h"
#include "postprocessing/position_picker.h"
#include "foundation/main_window_hooks.h"
#include "tools/geometry_painter.h"
#include "views/image_preview.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/dialog_bases.h"
#include "foundation/document_work.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "foundation/session_end.h"
#include "foundation/view_only_work.h"
#include "pipeline/post_processing.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>

#include <cstdio>
#include <memory>

// Makes the shapes of one picker available to every operator. The paste buttons of all parameter
// pages are enabled, since the clipboard is shared, and entries without a button are passed over.
// The complete set of kGeometryShapes slots is copied, including unused ones, so a later paste
// replaces the whole set of the target and does not add to it.
void HDRPostProcessingDockWidget::CopyGeometryToClipboard(const HDRPositionPicker *picker)
{
    m_bGeometryCopied = true;
    for (const SParameterWidgets &widgets : m_ParameterWidgets)
        for (QPushButton *paste : widgets.GeometryPasteButtons)
            if (paste)
                paste->setEnabled(true);
    for (unsigned n = 0; n < kGeometryShapes; ++n)
        picker->getGeometry(m_GeometryClipboard[n], n);
}

// One slot serves the edit, gradient, copy, paste and delete buttons of all pages. It finds the
// pressed button by comparing sender() with the widgets of the current page, which gives both the
// action and the picker to apply it to.
void HDRPostProcessingDockWidget::geometryButtonPressed()
{
    const int row = m_pStackList->currentRow();
    if (row < 0)
        return;
    // Two numberings are in use: row is the place in the operator stack and indexes the stack
    // entries, while index selects the parameter page with its widgets. They must not be
    // exchanged.
    const int index = operatorIndexOfRow(row);
    if (index < 0 || index >= m_ParameterWidgets.size())
        return;
    const SParameterWidgets &widgets = ParameterWidgets(index);
    enum class EAction { None, Edit, Gradient, Copy, Paste, Delete } action = EAction::None;
    HDRPositionPicker *picker = nullptr;
    QObject *button = sender();
    // The button lists and GeometryPickers run in parallel: position i belongs to the same picker
    // in each. The loop is bounded by the edit buttons alone, so whoever fills the lists has to
    // keep them equally long, with null for a button that does not exist.
    for (int i = 0; i < widgets.GeometryEditButtons.size(); ++i) {
        const struct {
            QPushButton *button;
            EAction action;
            const char *key;
        } candidates[] = {
            {widgets.GeometryEditButtons[i], EAction::Edit, "0707_GeometryEditOpen"},
            {widgets.GeometryPresetButtons[i], EAction::Gradient, "0710_GeometryEditGradient"},
            {widgets.GeometryCopyButtons[i], EAction::Copy, "0708_GeometryEditCopy"},
            {widgets.GeometryPasteButtons[i], EAction::Paste, "0709_GeometryEditPaste"},
            {widgets.GeometryDeleteButtons[i], EAction::Delete, "0711_GeometryEditDelete"},
        };
        // The null test keeps a missing button from matching a null sender when the method is
        // called without a signal.
        for (const auto &candidate : candidates)
            if (candidate.button && candidate.button == button) {
                ReportUsageEvent(candidate.key);
                action = candidate.action;
                picker = widgets.GeometryPickers[i];
            }
    }
    if (!picker)
        return;
    std::printf("corresponding GeometryPicker found\n");
    std::fflush(stdout);

    switch (action) {
    case EAction::Edit: {
        CGeometryPainter *painter = g_MainWindowHooks ? g_MainWindowHooks->GeometryPainter() : nullptr;
        if (!painter)
            return;
        // The painter is opened with preview mode on. The mode found here is remembered so that it
        // can be compared after the painter has closed.
        const bool previewMode = PreviewModeSwitch::IsOn();
        if (!previewMode)
            PreviewModeSwitch::Toggle();
        const QVector<SPPOperator> *entries = StackEntries();
        const QString caption = entries && row < entries->size() ? (*entries)[row].Name : QString();
        if (painter->Show(picker, caption)) {
            if (PreviewModeSwitch::IsOn() != previewMode)
                PreviewModeSwitch::Toggle();
            decorateOperatorItems();
        }
        break;
    }
    case EAction::Copy:
        CopyGeometryToClipboard(picker);
        break;
    case EAction::Paste:
        // A paste overwrites all shapes of the picker, so it asks first; refusing leaves before
        // anything has been changed.
        if (!AskConfirmation(tr("Geometrien einfügen"), tr("Sollen alle Geometrien aus dem Zwischenspeicher eingefügt werden?")))
            return;
        for (unsigned n = 0; n < kGeometryShapes; ++n)
            picker->setGeometry(m_GeometryClipboard[n], n);
        // Sent after the last shape, so the listeners read the complete new set and not a mixture
        // of old and new shapes.
        picker->emitValueUpdated();
        decorateOperatorItems();
        break;
    case EAction::Delete:
        if (!AskConfirmation(tr("Alle Geometrien löschen"),
                             tr("Sollen alle Geometrien für diesen Effekt entfernt werden?"))) {
            decorateOperatorItems();
            return;
        }
        picker->applyPositions(true);
        picker->emitValueUpdated();
        decorateOperatorItems();
        break;
    case EAction::Gradient: {
        // A slot counts as used when its first value is not 0. If no slot is used the clipboard is
        // left alone, so an earlier copy is not replaced by an empty set.
        bool inUse = false;
        for (unsigned n = 0; n < kGeometryShapes; ++n) {
            float shape[8];
            picker->getGeometry(shape, n);
            inUse = inUse || shape[0] != 0.0f;
        }
        // The replaced shapes can be pasted back.
        if (inUse)
            CopyGeometryToClipboard(picker);
        HDRGradientWindow *gradients = g_MainWindowHooks ? g_MainWindowHooks->GradientWindow() : nullptr;
        // Stays at -1 when there is no gradient window, and the range check below then skips the
        // replacement just as for a window closed without a valid choice.
        int k = -1;
        if (gradients) {
            gradients->exec();
            k = gradients->m_iIndex;
        }
        if (k >= 0 && k < HDRGradientWindow::ePresetCount) {
            // Clears the picker as in the delete case; the preset then goes into slot 0 and is the
            // only shape left.
            picker->applyPositions(true);
            float shape[8];
            HDRGradientWindow::PresetShape(k, shape);
            picker->setGeometry(shape, 0);
        }
        picker->emitValueUpdated();
        decorateOperatorItems();
        break;
    }
    case EAction::None:
        break;
    }
}

// Lets the user pick a texture for a slider whose value is a texture slot number. The button is
// found by sender(), and its position in SliderButtons is also the position of its slider.
void HDRPostProcessingDockWidget::textureButtonPressed()
{
    const int row = m_pStackList->currentRow();
    QVector<SPPOperator> *entries = StackEntries();
    if (row < 0 || !entries || row >= entries->size() || !g_MainWindowHooks)
        return;
    const int index = operatorIndexOfRow(row);
    if (index < 0 || index >= m_ParameterWidgets.size())
        return;
    const SParameterWidgets &widgets = ParameterWidgets(index);
    for (int i = 0; i < widgets.SliderButtons.size() && i < widgets.Sliders.size(); ++i) {
        if (widgets.SliderButtons[i] != sender())
            continue;
        HDRSlider *slider = widgets.Sliders[i];
        const int slot = g_MainWindowHooks->SelectTexture(slider);
        // A negative slot means that no texture was chosen, and the slider keeps its value.
        if (slot >= 0) {
            slider->SetValueQuiet(slot);
            // Emitted by hand after the quiet setter, so the listeners run when the new slot
            // number is already in the slider.
            emit slider->valueUpdated();
        }
        return;
    }
}

// Plays one slider through its range inside this slot: a loop of up to 1500 steps moves the
// slider, writes its value into the stack entry and asks for a new picture, processing events
// between the steps. Preview mode, sample rate and kernel exponent are changed for the playback
// and restored at the end.
void HDRPostProcessingDockWidget::sliderButtonPressed()
{
    const int row = m_pStackList->currentRow();
    QVector<SPPOperator> *entries = StackEntries();
    if (row < 0 || !entries || row >= entries->size())
        return;
    const int index = operatorIndexOfRow(row);
    if (index < 0 || index >= m_ParameterWidgets.size())
        return;
    const SParameterWidgets &widgets = ParameterWidgets(index);
    int k = -1;
    // The position k found here is used twice: for the slider on the page and for the parameter of
    // the stack entry, so both lists must have the same order.
    for (int i = 0; i < widgets.SliderButtons.size() && i < widgets.Sliders.size(); ++i)
        if (widgets.SliderButtons[i] == sender())
            k = i;
    if (k < 0)
        return;
    HDRSlider *slider = widgets.Sliders[k];

    const bool previewMode = PreviewModeSwitch::IsOn();
    if (!previewMode) {
        HDRMessageBox question(this, QMessageBox::Question, tr("Titel Echtzeit-Wiedergabe"),
                               tr("Message Echtzeit-Wiedergabe nur im Preview Mode"), tr("Ja"), tr("Nein"));
        question.setObjectName(QStringLiteral("playbackQuestion"));
        question.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
        question.exec();
        // Playback needs preview mode. Nothing has been changed up to this point, so a refusal can
        // simply return.
        if (!question.IsYesClicked())
            return;
        PreviewModeSwitch::Toggle();
    }
    if (g_MainWindowHooks)
        g_MainWindowHooks->addStatistic(QStringLiteral("m_iAnimModeUsed"), 1);
    ReportUsageEvent("0407_RealtimePreview");

    const float sampleRate = MP_UI_GetSampleRate();
    // The playback runs the event loop on the document's result: a file handed in from
    // outside waits until it has ended.
    const CDocumentWorkScope playback;
    const float kernelExponent = MP_UI_GetKernelExponent();
    // Playback settings: the sample rate becomes 0.45 and the exponent is raised to at least 3.5,
    // while a higher one is kept. The values read just before are the ones to restore.
    MP_UI_SetSampleRate(0.45f);
    if (kernelExponent < 3.5f)
        MP_UI_SetKernelExponent(3.5f);
    // A playback that ends where it started shows the work and changes nothing; one
    // stopped with Escape leaves the slider, and the work, at the value shown last.
    auto looking = std::make_unique<CViewOnlyScope>();
    const int startValue = slider->GetValue();
    QCoreApplication::processEvents();
    MP_UI_SetRealtimePreview(1);
    // Cleared after the waiting events were processed, so an Escape pressed before the playback
    // does not end it in its first step.
    MP_UI_SetEscapePressed(0);

    const float start = slider->GetRelativeValue();
    float phase = start;
    double debtMs = 0.0;
    // 1500 steps of 1/750 add up to 2.0, which is one full way through the range and back to the
    // starting point.
    constexpr int kSteps = 1500;
    for (int step = 0; step < kSteps; ++step) {
        QCoreApplication::processEvents();
        // Read right after the events of this step, so a key press takes effect in the same step.
        const bool escaped = MP_UI_GetEscapePressed() != 0;
        // At the end of the session the playback ends as after its last step: the slider
        // goes back to where it stood, which is what the recovery project keeps.
        const bool last = step == kSteps - 1 || escaped || MP_UI_GetRealtimePreview() == 0 || CSessionEnd::IsEnding();
        phase += 1.0f / 750.0f;
        // Folds the growing phase into the range 0 to 1: 0.4 stays 0.4, 1.3 becomes 0.7 on the way
        // down, 2.2 becomes 0.2 on the way up again. From a start of 0.4 the slider thus runs up
        // to 1, down to 0 and back to 0.4.
        const float shown = phase > 1.0f && phase <= 2.0f ? 2.0f - phase : (phase > 2.0f && phase <= 3.0f ? phase - 2.0f : phase);
        slider->SetRelativeValue(shown);
        if (last) {
            // Restored before the last picture is requested below, so the one that remains on
            // screen is calculated with the normal settings.
            MP_UI_SetSampleRate(sampleRate);
            MP_UI_SetKernelExponent(kernelExponent);
            MP_UI_SetRealtimePreview(0);
            // Sets the exact starting position, since 1500 float additions leave a small error.
            // After Escape the value shown last stays.
            if (!escaped)
                slider->SetRelativeValue(start);
            QCoreApplication::processEvents();
        }
        // A step stands for 3.5 ms. After a calculation of 20 ms five steps pass without a picture
        // (16.5, 13, 9.5, 6, 2.5 ms left) and the sixth calculates again. The slider moves on in
        // the skipped steps, so slow calculations make the playback coarser and not longer. The
        // last step is not skipped, because it produces the final picture.
        if (debtMs >= 3.5 && !last) {
            debtMs -= 3.5;
            continue;
        }
        const double stamp = MP_GetTimeStamp();
        // The list may have changed while events were processed.
        entries = StackEntries();
        if (entries && row < entries->size() && (*entries)[row].Parameters.size() > k) {
            (*entries)[row].Parameters[k].pfValues[0] = slider->GetRelativeValue();
            // The value is stored in any case, but an operator that is switched off in the list
            // does not affect the result, so no calculation is requested for it.
            if (m_pStackList->item(row) && m_pStackList->item(row)->checkState() == Qt::Checked && m_pPostProcessing) {
                m_pPostProcessing->settingsChanged = true;
                m_pPostProcessing->changeOutsidePreset = true;
                emit updateCurrentPostProcessing();
            }
        }
        // Replaces the remaining debt instead of adding to it; less than 3.5 ms is lost that way.
        debtMs = MP_GetElapsedMs(stamp);
        MP_UI_SetRealtimePreviewTime(float(debtMs));
        if (g_pImagePreview) {
            // Turns the relative position into the number shown to the user, with the fraction cut
            // off: 0.5 on a slider from 0 to 100 gives 50.
            const int value = int(float(slider->minimum()) +
                                  slider->GetRelativeValue() * float(slider->maximum() - slider->minimum()));
            g_pImagePreview->setPlaybackText(slider->getLabelText() + QStringLiteral(" %1").arg(value) +
                                             slider->getUnitText());
        }
        if (last)
            break;
    }
    // The view-only scope is ended by hand, so that MarkWorkChanged below runs outside it.
    looking.reset();
    // Compared in whole slider values: a playback that returned to its start is equal and marks
    // nothing, one stopped with Escape elsewhere differs.
    if (slider->GetValue() != startValue && g_MainWindowHooks)
        g_MainWindowHooks->MarkWorkChanged();
    MP_UI_SetSampleRate(sampleRate);
    MP_UI_SetKernelExponent(kernelExponent);
    if (PreviewModeSwitch::IsOn() != previewMode)
        PreviewModeSwitch::Toggle();
}
