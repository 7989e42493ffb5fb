// What the options window does while it is shown: page help, warnings, the export
// page's consistency, the choosers, the exclusive choices, the values the engine takes
// at once and the preview pictures of the "Berechnung" page.

#include "options/options_window.h"

#include "options/external_program_chooser.h"
#include "options/options_messages.h"
#include "options/options_model.h"
#include "options/own_program.h"

#include "core/engine_state.h"
#include "core/scalar_math.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/dock_widgets.h"
#include "foundation/hdr_slider.h"
#include "foundation/thread_safe_pixmap.h"
#include "views/widget_graphics.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextBrowser>

#include <memory>

// Keeps the controls and the options model in step in both directions. A user's change goes from
// the control's slot into the model, and Changed() then cleans the text fields, refreshes
// dependent labels and turns the apply button on. In the other direction ShowValues() puts the
// model's values on the controls with their signals blocked, then redraws the pictures itself.
// Because those redraws also end in Changed(), code that wants the apply button off has to disable
// it after ShowValues(). Slots shared by a row of controls find their index through sender(), so
// they depend on being called by a signal.
void HDROptionsWindow::ShowValues()
{
    {
        // The blockers live only in this scope: signals come back before the pictures are redrawn
        // below.
        std::vector<std::unique_ptr<QSignalBlocker>> blockers;
        blockers.reserve(m_Quiet.size());
        for (QWidget *control : m_Quiet)
            blockers.push_back(std::make_unique<QSignalBlocker>(control));
        for (const std::function<void()> &show : m_Shows)
            show();
    }
    const bool originalPath = m_pOptions->Values().useOriginalPath;
    for (QWidget *widget : m_pPrefixRow)
        widget->setVisible(originalPath);
    // The blocked controls could not trigger these redraws, so they are called directly. Each
    // passes a null source to Changed(), which therefore raises neither the language nor the
    // safety warning.
    qualityChanged();
    optimizeChanged();
    luminanceUpdated();
}

void HDROptionsWindow::SelectCurrentLanguage()
{
    m_pOptions->SelectCurrentLanguage();
    const int entry = m_pOptions->Values().languageIndex;
    if (entry >= 0 && entry < m_pLanguageComboBox->count()) {
        // Without the blocker, showing the current locale would count as a user's choice and could
        // bring up the restart warning in Changed().
        const QSignalBlocker quiet(m_pLanguageComboBox);
        m_pLanguageComboBox->setCurrentIndex(entry);
    }
}

void HDROptionsWindow::Warn(const QString &text)
{
    ShowOptionsWarning(this, text);
}

namespace
{

// Which of a row of controls sent the signal; -1 when none of them did.
template <typename Control, size_t Count>
int optionsSenderIndex(const QObject *source, Control *const (&controls)[Count])
{
    // A null source matches nothing, even if an entry of the row is null too. For the third
    // control of a row the result is 2.
    for (size_t index = 0; index < Count; ++index)
        if (source && static_cast<const QObject *>(controls[index]) == source)
            return int(index);
    return -1;
}

} // namespace

// ---- Page help and showing

QString HDROptionsWindow::PageHelpText(int index) const
{
    switch (index) {
    case 0:
    case 1:
        return tr("HDROptionsWindow Programm Velquin") + tr("HDROptionsWindow ToolTips") +
               tr("HDROptionsWindow Compression") + tr("HDROptionsWindow Undo") + tr("HDROptionsWindow Previewsize");
    case 2:
        return tr("HDROptionsWindow Berechnung Velquin");
    case 3:
        return tr("HDROptionsWindow Fileformat");
    case 4:
        return tr("HDROptionsWindow Automatics");
    default:
        return QString();
    }
}

void HDROptionsWindow::tabChanged(int index)
{
    // QTabWidget reports -1 when no page is current; the help shown so far then stays.
    if (index < 0 || index > 4)
        return;
    // With an info dock the text goes through the dock first, and the panel shows what the dock
    // hands back; without one the panel takes the page text directly.
    if (g_InfoDock) {
        g_InfoDock->SetInfoText(PageHelpText(index));
        if (InfoPanel())
            InfoPanel()->setHtml(g_InfoDock->GetInfoText());
    } else if (InfoPanel()) {
        InfoPanel()->setHtml(PageHelpText(index));
    }
}

void HDROptionsWindow::showEvent(QShowEvent *event)
{
    m_pOptions->ClearApplied();
    // The model may have changed since the window was last open (a reset from the main
    // window, a program chosen for sending).
    ShowValues();
    // Has to come before the tab is chosen, because tabChanged() overwrites the dock's text.
    // done() puts the saved text back.
    if (g_InfoDock)
        g_InfoDock->SetSavedText(g_InfoDock->GetInfoText());
    // QTabWidget sends no change signal when the index stays the same, so for page 0 the help is
    // set by a direct call.
    if (m_pTabWidget->currentIndex() != 0)
        m_pTabWidget->setCurrentIndex(0);
    else
        tabChanged(0);
    // ShowValues() above has turned the button on through Changed(); nothing is waiting to be
    // applied yet, so it goes off here, after that call.
    m_pApplyButton->setEnabled(false);
    HDRInfoDialog::showEvent(event);
}

void HDROptionsWindow::done(int r)
{
    // QDialog's accept() and reject() both end in done(), so the dock gets its earlier text back
    // whichever way the window is closed.
    if (g_InfoDock)
        g_InfoDock->SetInfoText(g_InfoDock->SavedText());
    HDRInfoDialog::done(r);
}

// ---- Changes

void HDROptionsWindow::anythingChanged()
{
    // sender() is null when this is called directly instead of by a signal; Changed() accepts
    // that.
    Changed(sender());
}

void HDROptionsWindow::Changed(QObject *source)
{
    OptionValues &values = m_pOptions->Values();
    if (source && source == m_pLanguageComboBox)
        Warn(tr("Messagebox Erfordert einen Neustart des Programms."));
    // Warns only when the box has just been switched off in the visible window; a change while the
    // window is hidden stays silent.
    if (source && source == m_pAutoSafeBoxCheckBox && !m_pAutoSafeBoxCheckBox->isChecked() && isVisible())
        Warn(tr("Das Abschalten der Sicherheitsabfragen ist gefährlich."));

    for (QWidget *widget : m_pPrefixRow)
        widget->setVisible(m_pUseOriginalPathCheckBox->isChecked());

    // Prefix and suffix become parts of file names: anything else than these turns into "_".
    static const QString kAllowed =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-+()_ #");
    // Replaces character by character, so the length stays the same: "a/b" becomes "a_b". Letters
    // outside A to Z, such as umlauts, are replaced as well.
    for (QLineEdit *edit : {m_pPrefixEdit, m_pSuffixEdit}) {
        QString text = edit->text();
        for (QChar &c : text)
            if (!kAllowed.contains(c))
                c = QLatin1Char('_');
        if (text != edit->text())
            edit->setText(text); // notifies again, and then finds nothing left to clean
    }

    // Indexed by the format entry. Prefix "HDR", suffix "v2" and format 1 give
    // "HDR_Dateiname_v2.jpg", with the middle part as translated. An empty prefix or suffix drops
    // its underscore too, and an index outside 0..2 shows no extension.
    static const char *const kExtensions[3] = {".tif", ".jpg", ".tiff"};
    const QString prefix = m_pPrefixEdit->text();
    const QString suffix = m_pSuffixEdit->text();
    const int format = m_pSaveFormatComboBox->currentIndex();
    m_pExampleLabel->setText(QStringLiteral("-> <b>") + (prefix.isEmpty() ? QString() : prefix + QStringLiteral("_")) +
                             tr("Dateiname") + (suffix.isEmpty() ? QString() : QStringLiteral("_") + suffix) +
                             (format >= 0 && format < 3 ? QString::fromLatin1(kExtensions[format]) : QString()) +
                             QStringLiteral("</b>"));

    // Renaming a slot changes only the model; the new caption reaches the check box here.
    for (int slot = 0; slot < kSlots; ++slot)
        m_pSlotChoices[slot]->setText(values.editorNames[slot]);

    // A slot that sends to this program itself would start it on its own result: a path
    // typed or pasted into a field goes as soon as it names the program.
    bool cleared = false;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!IsOwnProgram(m_pSlotPathEdits[slot]->text()))
            continue;
        // The model is cleared by hand because the field's signal, which would otherwise carry the
        // change, is blocked for the clearing below.
        values.editorPaths[slot].clear();
        const QSignalBlocker quiet(m_pSlotPathEdits[slot]);
        m_pSlotPathEdits[slot]->clear();
        cleared = true;
    }
    // One warning is enough, however many slots were cleared in this pass.
    if (cleared)
        WarnOwnProgram(this);

    m_pApplyButton->setEnabled(true);
}

// ---- Buttons of the window

void HDROptionsWindow::defaultClicked()
{
    const int page = m_pTabWidget->currentIndex();
    // At most one flag is true: page 2 gives false, false, true, false, false, and without a
    // current page nothing is selected for reset.
    m_pOptions->ResetPages(page == 0, page == 1, page == 2, page == 3, page == 4);
    ShowValues();
    Changed(nullptr);
}

void HDROptionsWindow::applyClicked()
{
    Apply();
}

bool HDROptionsWindow::Apply()
{
    const bool written = m_pOptions->applyClicked();
    // Must run before the button is set, since it turns the button on whatever the result of the
    // write was.
    ShowValues();
    // Confirmed settings that are not in the file would be gone at the next start: the
    // user is told, and "Übernehmen" stays on for another try.
    m_pApplyButton->setEnabled(!written);
    if (!written)
        WarnOptionsNotSaved(this, *m_pOptions);
    return written;
}

void HDROptionsWindow::confirmClicked()
{
    // After a failed write the window stays open, so the settings can still be applied again.
    if (Apply())
        accept();
}

void HDROptionsWindow::cancelClicked()
{
    // Both values are taken before LoadOptions() overwrites them. With language entry 3 chosen and
    // entry 1 in the file, the comparison below finds a difference and the restart warning
    // appears.
    const bool safeBoxBefore = m_pOptions->Values().autoSafeBox;
    const int languageBefore = m_pOptions->Values().languageIndex;
    m_pOptions->LoadOptions();
    ShowValues();
    // The re-read speaks up as the controls would had the user changed them back.
    if (m_pOptions->Values().languageIndex != languageBefore)
        Changed(m_pLanguageComboBox);
    // Relies on ShowValues() having already unchecked the box, and on the window still being
    // visible: Changed() tests both before it warns. That is why reject() comes last.
    if (safeBoxBefore && !m_pOptions->Values().autoSafeBox)
        Changed(m_pAutoSafeBoxCheckBox);
    if (m_SendToCaptionsChanged)
        m_SendToCaptionsChanged();
    reject();
}

// ---- Export page

void HDROptionsWindow::selectPathClicked()
{
    const int found = optionsSenderIndex(sender(), m_pFolderButtons);
    // A call from anything but one of the folder buttons is taken as meant for the first folder.
    const int folder = found < 0 ? 0 : found;
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Pfad auswählen"), m_pFolderEdits[folder]->text(),
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled dialog returns an empty string, which must not erase the path. Signals stay on
    // here, because the field's own change carries the new path into the model.
    if (!chosen.isEmpty())
        m_pFolderEdits[folder]->setText(chosen);
}

void HDROptionsWindow::selectExternalCheckboxClicked()
{
    const int found = optionsSenderIndex(sender(), m_pSlotChoices);
    const int slot = found < 0 ? 0 : found;
    OptionValues &values = m_pOptions->Values();
    values.selectedSlot = slot;
    for (int other = 0; other < kSlots; ++other)
        if (other != slot)
            m_pSlotChoices[other]->setChecked(false);
    // Clicking the chosen slot again unchooses it: the first slot takes over.
    if (!m_pSlotChoices[slot]->isChecked()) {
        // A second click on chosen slot 4 has just unchecked it, so slot 0 is checked and selected
        // instead. A second click on slot 0 checks it again, so one slot is always chosen.
        m_pSlotChoices[0]->setChecked(true);
        values.selectedSlot = 0;
    }
    Changed(nullptr);
}

void HDROptionsWindow::selectRenameExternalClicked()
{
    const int slot = optionsSenderIndex(sender(), m_pRenameButtons);
    if (slot < 0)
        return;
    HDRInputDialog input(this, tr("Exportfeld umbenennen"), tr("Vergeben Sie einen Namen:"),
                         m_pSlotChoices[slot]->text(), tr("OK"), tr("Abbrechen"));
    input.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::TextInput));
    // Cancelling leaves the old caption in the model and notifies nobody.
    if (input.exec() != QDialog::Accepted)
        return;
    m_pOptions->Values().editorNames[slot] = input.textValue();
    Changed(nullptr);
    if (m_SendToCaptionsChanged)
        m_SendToCaptionsChanged();
}

void HDROptionsWindow::selectExternalClicked()
{
    int slot = optionsSenderIndex(sender(), m_pSlotButtons);
    if (slot < 0) {
        // Reached when no slot button sent the signal: the first checked slot is taken.
        for (int choice = 0; choice < kSlots && slot < 0; ++choice)
            if (m_pSlotChoices[choice]->isChecked())
                slot = choice;
    }
    // Without a chosen slot the selected one is meant; it is always 0..11.
    if (slot < 0)
        slot = m_pOptions->Values().selectedSlot;
    // The program chooser of this system offers the desktop's image applications as
    // well as any executable file. It refuses this program itself with its warning, so
    // the field shows only what the slot now holds.
    if (SelectExternalProgram(this, *m_pOptions, slot)) {
        {
            // The slot already holds the new path, so the field only displays it and must not
            // report it back as an edit.
            const QSignalBlocker quiet(m_pSlotPathEdits[slot]);
            m_pSlotPathEdits[slot]->setText(m_pOptions->Values().editorPaths[slot]);
        }
        Changed(nullptr);
    }
}

// ---- Values the engine takes at once

void HDROptionsWindow::CompressionLevelChanged()
{
    // The new level has to be in the model before the model is told to act on it; the undo and
    // TM3d handlers below keep the same order.
    m_pOptions->Values().compression.SetValue(m_pCompressionSlider->GetValue());
    m_pOptions->CompressionLevelChanged();
    Changed(nullptr);
}

void HDROptionsWindow::UndoSaveChanged()
{
    m_pOptions->Values().undoSave = m_pUndoSaveCheckBox->isChecked();
    m_pOptions->UndoSaveChanged();
    Changed(nullptr);
}

void HDROptionsWindow::TM3dChanged()
{
    m_pOptions->Values().tm3d.SetValue(m_pTM3dRSlider->GetValue());
    m_pOptions->TM3dChanged();
    Changed(nullptr);
}

// ---- Exclusive choices

void HDROptionsWindow::previewSizeClicked()
{
    QObject *source = sender();
    if (source == m_pPreviewOneToOneButton)
        m_pPreviewFastButton->setChecked(false);
    else if (source == m_pPreviewFastButton)
        m_pPreviewOneToOneButton->setChecked(false);
    // Read only after the other button was released, so at most one of the two is on.
    const bool oneToOne = m_pPreviewOneToOneButton->isChecked();
    const bool fast = m_pPreviewFastButton->isChecked();
    // The free size counts only in mode 0, when neither button is pressed; 1:1 gives mode 1 and
    // fast gives mode 2.
    m_pPreviewSizeField->setEnabled(!oneToOne && !fast);
    m_pOptions->Values().previewMode = oneToOne ? 1 : (fast ? 2 : 0);
    Changed(nullptr);
}

void HDROptionsWindow::sampleRateClicked()
{
    const int rate = optionsSenderIndex(sender(), m_pRateButtons);
    // Sets every button, including the sender: clicking the pressed one again would otherwise
    // release it and leave no rate shown.
    for (int button = 0; button < kRates; ++button)
        m_pRateButtons[button]->setChecked(button == rate);
    if (rate >= 0)
        m_pOptions->Values().sampleRateIndex = rate;
    // The index counts from 0 while the messages count from 1, so index 4 is step 5.
    if (rate == 4)
        Warn(tr("Achtung: Abtastdichte Stufe 5"));
    else if (rate == 5)
        Warn(tr("Achtung: Abtastdichte Stufe 6"));
    Changed(nullptr);
}

// ---- Luminance

void HDROptionsWindow::luminancePresetSelected()
{
    // The model sets the preset's weights and reports them through luminanceUpdated.
    m_pOptions->SelectLuminancePreset(m_pLuminancePresetsComboBox->currentIndex());
}

void HDROptionsWindow::luminanceSliderUpdated()
{
    const int channel = optionsSenderIndex(sender(), m_pLuminanceSliders);
    if (channel < 0)
        return;
    // Only the moved channel is passed on; the control positions and pictures are refreshed in
    // luminanceUpdated().
    m_pOptions->MoveLuminanceSlider(channel, m_pLuminanceSliders[channel]->GetValue());
}

// ---- Pictures

void HDROptionsWindow::DrawPicture(QLabel *label, int width, int height, const std::function<void(uint32_t *)> &render,
                                   uint32_t *keep)
{
    if (width <= 0 || height <= 0)
        return;
    std::unique_ptr<uint32_t[]> own;
    uint32_t *pixels = keep;
    // A kept buffer is taken as already drawn and render is not called, so the caller may pass an
    // empty function with it. Otherwise a zeroed buffer, fully transparent in ARGB32, is drawn and
    // freed on return.
    if (!pixels) {
        own.reset(new uint32_t[size_t(width) * size_t(height)]());
        pixels = own.get();
        render(pixels);
    }
    // QImage uses the pixels in place without copying them, so the buffer has to outlive the
    // image. A row is 4 * width bytes, one uint32_t per pixel.
    QImage image(reinterpret_cast<uchar *>(pixels), width, height, 4 * width, QImage::Format_ARGB32);
    CThreadSafePixmap picture(&image);
    CThreadSafePixmap::CreatePixmapThreadSafe(&picture);
    label->setPixmap(picture.m_Pixmap);
}

void HDROptionsWindow::qualityChanged()
{
    const float quality = m_pOptions->Values().quality.Position();
    const float shape = m_pOptions->Values().kernelShape.Position();
    // The picture grows with the quality: position 0 gives 0.4 of the label, position 0.5 gives
    // 0.675, so a 200 pixel wide label gets a picture 80 or 135 pixels wide.
    const float scale = 0.4f + 0.55f * quality;
    const int labelWidth = m_pQualityLabel->width();
    const int labelHeight = m_pQualityLabel->height();
    // The lower bound keeps tiny labels drawable: a width of 10 at scale 0.4 would give 4 and is
    // raised to 5.
    const int width = MP_Clamp(int(float(labelWidth) * scale), 5, labelWidth);
    const int height = MP_Clamp(int(float(labelHeight) * scale), 5, labelHeight);
    // The shape works in reverse: position 0 passes 7 to the renderer, 0.5 passes 3.5 and 1 passes
    // 0.
    DrawPicture(m_pQualityLabel, width, height, [&](uint32_t *pixels) {
        MP_UI_RenderQualityIcon(pixels, width, height, width, (1.0f - shape) * 7.0f);
    });
    Changed(nullptr);
}

void HDROptionsWindow::optimizeChanged()
{
    const float position = m_pOptions->Values().exposureCurve.Position();
    const int width = m_pOptimizeLabel->width();
    const int height = m_pOptimizeLabel->height();
    // Also reversed, but never down to zero within 0..1: position 0 passes 4, position 1 passes
    // 0.25.
    DrawPicture(m_pOptimizeLabel, width, height, [&](uint32_t *pixels) {
        MP_UI_RenderOptimizeIcon(pixels, width, height, width, (1.0f - position) * 3.75f + 0.25f);
    });
    Changed(nullptr);
}

void HDROptionsWindow::luminanceUpdated()
{
    const OptionValues &values = m_pOptions->Values();
    {
        // Blocked because a change of the entry would select the preset in the model again, which
        // reports back to this function. The sliders are set quietly for the same reason.
        const QSignalBlocker quietPresets(m_pLuminancePresetsComboBox);
        m_pLuminancePresetsComboBox->setCurrentIndex(values.luminancePreset);
        for (int channel = 0; channel < 3; ++channel)
            m_pLuminanceSliders[channel]->SetValueQuiet(values.luminance[channel].value);
    }
    const int width = m_pLuminanceColorLabel->width();
    const int height = m_pLuminanceColorLabel->height();
    // Drawn on the first call that finds the label with a size. Later calls combine this buffer
    // with the label's current width and height, so the label must keep the size it had then.
    if (!m_pColorWheel && width > 0 && height > 0) {
        m_pColorWheel = new uint32_t[size_t(width) * size_t(height)]();
        MP_UI_RenderColorWheel(m_pColorWheel, width, height, width);
    }
    if (m_pColorWheel)
        DrawPicture(m_pLuminanceColorLabel, width, height, {}, m_pColorWheel);
    const float red = values.luminance[0].Position();
    const float green = values.luminance[1].Position();
    const float blue = values.luminance[2].Position();
    // Uses the size of the colour label for the gray one as well, and is drawn anew on each call
    // because it depends on the three weights.
    DrawPicture(m_pLuminanceGrayLabel, width, height,
                [&](uint32_t *pixels) { MP_UI_RenderLuminanceWheel(pixels, width, height, width, red, green, blue); });
    Changed(nullptr);
}
