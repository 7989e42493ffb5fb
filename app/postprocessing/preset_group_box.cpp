/*
 * Builds the preset box's widgets and ties each button to a slot that works on the one
 * CPostProcessing object the box owns. setPresetFile binds that object to a file and loads it, and
 * has to run before the slots have a preset to work on. The slots then change the object, write it
 * through SaveToOwnFile or pass the step on by signal. Pictures come either from createPreview,
 * which goes through result buffers shared by the static CPostProcessing calls, or ready-made
 * through setPreviewPixmap. Favourites are kept apart from the preset in a list file shared by
 * every box, so the static functions for them need no box.
 */
#include "postprocessing/preset_group_box.h"

#include "postprocessing/presets_dock.h"
#include "foundation/main_window_hooks.h"

#include "core/engine_state.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/atomic_files.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/dialog_bases.h"
#include "foundation/options_access.h"
#include "hdr/exposure_label.h"
#include "model/exposure_series.h"
#include "pipeline/post_processing.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QSpacerItem>
#include <QTextStream>
#include <QVBoxLayout>

namespace
{

// Without installed main window hooks the count is dropped, so a box also works where no main
// window has set them.
void Count(const char *counter)
{
    if (g_MainWindowHooks)
        g_MainWindowHooks->addStatistic(QString::fromLatin1(counter), 1);
}

void Report(const char *key)
{
    if (g_MainWindowHooks)
        g_MainWindowHooks->ReportUsageEvent(QString::fromLatin1(key));
}

// The lines of the favourites list; false when the file exists but cannot be read.
bool ReadFavourites(QStringList &entries)
{
    // Cleared before anything can fail, so a caller that ignores the return value gets an empty
    // list instead of stale entries.
    entries.clear();
    QFile file(HDRPresetGroupBox::FavouritesFilePath());
    // A missing file counts as an empty list, read successfully; that is what lets the first
    // favourite create the file.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The stream strips the line ends and, in Qt 6, reads UTF-8 by default, which matches how
    // setFavourite writes the entries.
    QTextStream stream(&file);
    while (!stream.atEnd())
        entries.append(stream.readLine());
    return true;
}

} // namespace

// The label and buttons are Qt children of the box. Buttons made only for an editable box stay
// null otherwise, so code touching them has to test the pointer first.
HDRPresetGroupBox::HDRPresetGroupBox(QWidget *parent, bool editable)
    : QGroupBox(parent), postProcessing(new CPostProcessing), isEditable(editable)
{
    const int buttonHeight = GUI::IsLargeScreen() ? 26 : 18;
    auto *layout = new QHBoxLayout(this);
    // The box always takes the size its layout asks for, so it shrinks or grows as buttons are
    // hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    previewLabel = new HDRExposureLabel(this);
    previewLabel->setObjectName(QStringLiteral("previewLabel"));
    previewLabel->setFixedSize(PictureSize());
    previewLabel->m_bKeepHighlight = true;
    previewLabel->m_iBorderWidth = 3;
    // labelClicked names both a slot without arguments and a signal carrying the box; qOverload<>
    // picks the slot.
    connect(previewLabel, &HDRExposureLabel::clicked, this, qOverload<>(&HDRPresetGroupBox::labelClicked));
    layout->addWidget(previewLabel);

    auto *column = new QVBoxLayout;
    column->setAlignment(Qt::AlignTop);
    column->setSpacing(3);
    layout->addLayout(column);
    const auto spacer = [column] {
        column->addItem(new QSpacerItem(1, 8, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));
    };
    const auto add = [&](const char *name, const char *icon, const QString &toolTip, void (HDRPresetGroupBox::*slot)(),
                         int maxHeight) {
        GUI::CPushButton *button = AddButton(icon, toolTip, slot, maxHeight);
        button->setObjectName(QLatin1String(name));
        column->addWidget(button);
        return button;
    };

    favouriteButton = add("favouriteButton", "PresetFavouriteUnselected", tr("Favourit"),
                          &HDRPresetGroupBox::favouriteClicked, buttonHeight);
    // A checkable button toggles before it emits clicked, so favouriteClicked already reads the
    // new state.
    favouriteButton->setCheckable(true);
    spacer();
    copyButton = add("copyButton", "PresetCopy", tr("Duplizieren"), &HDRPresetGroupBox::copyClicked, buttonHeight);
    resetButton = add("resetButton", "PresetToDefault", tr("Zurücksetzen"), &HDRPresetGroupBox::reloadButtonClicked,
                      buttonHeight);
    if (editable) {
        saveButton = add("saveButton", "PresetSave", tr("Einstellungen speichern"), &HDRPresetGroupBox::saveClicked,
                         buttonHeight);
        renameButton =
            add("renameButton", "PresetEdit", tr("Umbenennen"), &HDRPresetGroupBox::renameClicked, buttonHeight);
        deleteButton =
            add("deleteButton", "PresetDelete", tr("Löschen"), &HDRPresetGroupBox::deleteClicked, buttonHeight);
        spacer();
        searchTagButton =
            add("searchTagButton", "PresetSearchTag", tr("Suchfilter setzen"), &HDRPresetGroupBox::tagClicked, 18);
    }

    setStyleSheet((GUI::IsLargeScreen() ? QStringLiteral("QGroupBox {  padding-top: 13px;  padding-bottom: -7px; }")
                                   : QStringLiteral("QGroupBox {  padding-top: 10px;  padding-bottom: -7px; }")) +
                  QStringLiteral("QGroupBox::title { subcontrol-origin: margin; left: 6px; }"));
}

HDRPresetGroupBox::~HDRPresetGroupBox()
{
    delete postProcessing;
}

// Width grows with the full screen extra, height with three quarters of it in integer arithmetic.
// An extra of 60 gives 270 x 205; 250 gives 460 x 347, since 750 / 4 is cut to 187.
QSize HDRPresetGroupBox::PictureSize()
{
    const int s = GUI::ScreenExtra();
    return QSize(s + 210, (3 * s) / 4 + 160);
}

GUI::CPushButton *HDRPresetGroupBox::AddButton(const char *icon, const QString &toolTip,
                                               void (HDRPresetGroupBox::*slot)(), int maxHeight)
{
    auto *button = new GUI::CPushButton(this);
    button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    button->setToolTip(GUI::ToolTipHtml(toolTip));
    button->setMaximumSize(18, maxHeight);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
}

// ---- Binding and pictures

void HDRPresetGroupBox::setPresetFile(const QString &filePath)
{
    // Decided by the path alone: the marker may stand anywhere in it, and its case matters.
    isUserPreset = filePath.contains(QLatin1String("_vu_"));
    // Brings back the favourite button, and below the user preset buttons, even after
    // hideControls. A box meant as a plain picture therefore needs hideControls after this call.
    favouriteButton->show();
    for (GUI::CPushButton *button : {renameButton, searchTagButton, saveButton, deleteButton})
        if (button)
            button->setVisible(isUserPreset);
    DisableResetAndSave();
    for (GUI::CPushButton *button : {moveUpButton, moveDownButton})
        if (button)
            button->hide();

    // The path comes first because LoadPreset takes none and reads the file set here. A failed
    // load is only recorded; favourite state and title are still updated.
    postProcessing->SetFilePath(filePath);
    isLoadFailed = !postProcessing->LoadPreset();
    // setChecked does not emit clicked, so showing the state does not rewrite the favourites list.
    favouriteButton->setChecked(isFavourite(filePath));
    updateFavouriteIcon();
    RefreshTitle();
}

void HDRPresetGroupBox::createPreview()
{
    CExposureSeries *series = g_pCurrentExposureSeries;
    if (!series)
        return;
    // Pixels and size must come from the same source: the reduced preview image if there is one,
    // otherwise the full image.
    const uint16_t *image = series->m_pImagePrev ? series->m_pImagePrev : series->m_pImage;
    const QSize size = series->m_pImagePrev ? QSize(int(series->m_iWidthPrev), int(series->m_iHeightPrev))
                                            : QSize(int(series->m_iWidth), int(series->m_iHeight));
    if (!image || size.isEmpty())
        return;
    postProcessing->SetExposureSeries(series);
    // The buffer is prepared before the run and fetched straight after it by updatePreview.
    // Another small run in between would replace the picture.
    CPostProcessing::PrepareResultBuffer(image, size, previewLabel->size(), true);
    // Process is given the full image's size although the buffer holds a small picture.
    postProcessing->Process(int(series->m_iWidth), int(series->m_iHeight), true);
    updatePreview();
}

void HDRPresetGroupBox::updatePreview()
{
    // A null picture leaves the one already shown in place.
    const QPixmap picture = CPostProcessing::CreateResultPixmap(false, true);
    if (!picture.isNull())
        previewLabel->setPixmap(picture);
}

void HDRPresetGroupBox::setPreviewPixmap(const QPixmap &picture)
{
    if (!picture.isNull())
        previewLabel->setPixmap(picture);
}

void HDRPresetGroupBox::clearPreview()
{
    previewLabel->clear();
}

void HDRPresetGroupBox::setHighlighted(bool highlighted)
{
    previewLabel->SetHighlighted(highlighted);
}

bool HDRPresetGroupBox::isHighlighted() const
{
    return previewLabel->m_bHighlighted;
}

void HDRPresetGroupBox::setResetEnabled(bool enabled)
{
    resetButton->setEnabled(enabled);
}

void HDRPresetGroupBox::hideControls()
{
    for (GUI::CPushButton *button : {favouriteButton, moveUpButton, moveDownButton, renameButton, searchTagButton,
                                     resetButton, copyButton, deleteButton, saveButton})
        if (button)
            button->hide();
    previewLabel->SetHighlighted(false);
}

// Nothing links the icon to the checked state, so call this after each setChecked.
void HDRPresetGroupBox::updateFavouriteIcon()
{
    favouriteButton->setIcon(QIcon::fromTheme(favouriteButton->isChecked()
                                                  ? QStringLiteral("PresetFavourite")
                                                  : QStringLiteral("PresetFavouriteUnselected")));
}

void HDRPresetGroupBox::RefreshTitle()
{
    setTitle(postProcessing->GetFullDisplayName());
}

void HDRPresetGroupBox::DisableResetAndSave()
{
    resetButton->setEnabled(false);
    if (saveButton)
        saveButton->setEnabled(false);
}

// ---- Favourites

QString HDRPresetGroupBox::FavouritesFilePath()
{
    return Helper::UserFilePath(QStringLiteral("favourites.ini"));
}

// A list that cannot be read answers false here, just like a path that is not in it.
bool HDRPresetGroupBox::isFavourite(const QString &filePath)
{
    QStringList entries;
    ReadFavourites(entries);
    return entries.contains(filePath, Qt::CaseInsensitive);
}

bool HDRPresetGroupBox::setFavourite(bool add, const QString &filePath)
{
    QStringList entries;
    // A list that exists but cannot be read is left alone rather than replaced by one
    // that has lost every other favourite.
    if (!ReadFavourites(entries))
        return false;
    // Adding a listed path again, even in other letter case, creates no second line. Removing
    // drops every spelling: "A.ini" and "a.ini" both go when either is given.
    if (add) {
        if (!entries.contains(filePath, Qt::CaseInsensitive))
            entries.append(filePath);
    } else {
        // Membership ignores case, so removal does too: switched off means no favourite.
        entries.removeIf(
            [&filePath](const QString &entry) { return entry.compare(filePath, Qt::CaseInsensitive) == 0; });
    }
    // Each entry ends with a line break, and removing the last favourite writes an empty file.
    QByteArray content;
    for (const QString &entry : std::as_const(entries))
        content += entry.toUtf8() + '\n';
    QString cause;
    if (Helper::WriteFileAtomically(FavouritesFilePath(), content, &cause, Helper::FileAccess::Private))
        return true;
    GUI::ShowWriteFailure(nullptr, FavouritesFilePath(), cause);
    return false;
}

// ---- Dialogs

bool HDRPresetGroupBox::AskText(const QString &title, const QString &label, QString &text)
{
    // text is both the suggestion shown and the result; on cancel it keeps the caller's value. An
    // empty entry is not checked for here.
    HDRInputDialog dialog(this, title, label, text, tr("OK"), tr("Abbrechen"));
    dialog.setObjectName(QStringLiteral("presetInputDialog"));
    dialog.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::TextInput));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}

bool HDRPresetGroupBox::Confirm(const QString &title, const QString &text)
{
    // The question is skipped only when the options exist and switch it off; without options the
    // user is asked.
    if (g_OptionSwitches && !g_OptionSwitches->AlwaysShowSecurityQueries())
        return true;
    HDRMessageBox box(this, QMessageBox::Question, title, text, tr("Ja"), tr("Nein"));
    box.setObjectName(QStringLiteral("presetQuestion"));
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
    box.exec();
    return box.IsYesClicked();
}

// On false the callers leave the reset and save buttons as they are, so changes still unsaved can
// be saved again.
bool HDRPresetGroupBox::SaveToOwnFile()
{
    QString cause;
    if (postProcessing->SavePreset(false, &cause))
        return true;
    HDRMessageBox box(this, QMessageBox::Warning, tr("Voreinstellung speichern"),
                      GUI::WriteFailureText(postProcessing->GetFilePath(), cause), QString(), tr("Ok"));
    box.setObjectName(QStringLiteral("presetSaveFailed"));
    box.exec();
    return false;
}

// ---- Slots, in the order of the buttons

void HDRPresetGroupBox::favouriteClicked()
{
    setFavourite(favouriteButton->isChecked(), postProcessing->GetFilePath());
    // The button shows what the list holds, also when it could not be written.
    favouriteButton->setChecked(isFavourite(postProcessing->GetFilePath()));
    updateFavouriteIcon();
    emit favouritePresetClicked(this);
}

void HDRPresetGroupBox::copyClicked()
{
    // A preset shown as "Abend" is suggested as "Abend (Kopie)", or the translated word. The box
    // only asks for the name; the receiver of the signal makes the copy.
    QString name = postProcessing->GetDisplayName() + QStringLiteral(" (") + tr("Kopie") + QLatin1Char(')');
    if (!AskText(tr("Voreinstellung kopieren"), tr("Vergeben sie einen Namen:"), name))
        return;
    Count("m_iPresetCreated");
    Report("0605_PresetCreated");
    emit copyPresetClicked(this, name);
}

void HDRPresetGroupBox::reloadButtonClicked()
{
    reloadClicked(true, true);
    Report("0608_PresetToDefault");
}

// Loading from the file discards the changes in memory. With askforreload false this happens
// without a question.
void HDRPresetGroupBox::reloadClicked(bool bForceUpdate, bool askforreload)
{
    if (askforreload &&
        !Confirm(
            tr("Voreinstellung zurücksetzen"),
            tr("Soll die Voreinstellung \"%1\" wirklich zurückgesetzt werden?").arg(postProcessing->GetDisplayName())))
        return;
    isLoadFailed = !postProcessing->LoadPreset();
    // Set before the signal below, so that its receivers already find the request.
    postProcessing->recalcRequested = bForceUpdate;
    DisableResetAndSave();
    emit labelClicked(this);
    // Comes after the signal, so the box ends up highlighted whatever directly connected receivers
    // did to the highlight.
    previewLabel->SetHighlighted(true);
}

void HDRPresetGroupBox::saveClicked()
{
    if (SaveToOwnFile())
        DisableResetAndSave();
}

void HDRPresetGroupBox::renameClicked()
{
    QString name = postProcessing->GetDisplayName();
    if (!AskText(tr("Voreinstellung umbenennen"), tr("Vergeben sie einen neuen Namen:"), name))
        return;
    Count("m_iPresetRenamed");
    Report("0607_PresetRenamed");
    // Name and title change before the file is written. If writing fails, the new name stays in
    // memory and in the title. A successful save writes the other pending changes along with it,
    // which is why reset and save are then disabled.
    postProcessing->SetName(name);
    RefreshTitle();
    if (SaveToOwnFile())
        DisableResetAndSave();
}

void HDRPresetGroupBox::deleteClicked()
{
    if (!Confirm(tr("Voreinstellung löschen"),
                 tr("Soll die Voreinstellung \"%1\" wirklich gelöscht werden?").arg(postProcessing->GetDisplayName())))
        return;
    // The entry goes while the box still knows its path. The result is not checked, so a
    // favourites list that cannot be written does not stop the deletion.
    setFavourite(false, postProcessing->GetFilePath());
    Count("m_iPresetDeleted");
    Report("0606_PresetDeleted");
    // Kept as the last statement: the receiver carries out the deletion, and nothing here touches
    // the box afterwards.
    emit deletePresetClicked(this);
}

void HDRPresetGroupBox::tagClicked()
{
    QString tag = postProcessing->GetTranslatedSearchTag();
    if (!AskText(tr("Suchfilter setzen"), tr("Vergeben Sie einen Suchfilter für diese Voreinstellung."), tag))
        return;
    // The typed text is stored as it stands, also when it is the shown form of the old tag.
    postProcessing->SetSearchTag(tag);
    if (SaveToOwnFile())
        DisableResetAndSave();
    // Runs after a failed save too, because the tag in memory has already changed.
    if (g_pPresetsDockWidget)
        g_pPresetsDockWidget->FillFilterTagComboBoxFromPresets();
}

void HDRPresetGroupBox::moveUpClicked()
{
    Count("m_iPresetResorted");
    emit movePresetUpClicked(this);
}

void HDRPresetGroupBox::moveDownClicked()
{
    Count("m_iPresetResorted");
    emit movePresetDownClicked(this);
}

void HDRPresetGroupBox::labelClicked()
{
    // The argument selects the signal of the same name, which tells receivers which box was
    // clicked; without it the slot would call itself.
    emit labelClicked(this);
}
