/*
 * Adds two presets of the presets dock and keeps the sum as a new user preset. Each showing
 * refills both lists from the dock and takes a new result path; each selection writes the two
 * presets to temporary files, appends them to an empty preset and writes that to the result path
 * for the preview. The result file therefore exists before the user agrees: confirmClicked names
 * and saves it and sets isConfirmed, and without that flag done deletes it. The info dock's text
 * is stored on showing and put back in done.
 */
#include "postprocessing/preset_combine_window.h"

#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"
#include "foundation/main_window_hooks.h"

#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/dialog_bases.h"
#include "foundation/dock_widgets.h"
#include "hdr/exposure_label.h"
#include "pipeline/post_processing.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace
{

// Copies what the info dock holds at this moment, so a new text has to be set in the dock first.
// Without the dock the panel keeps its content.
void ShowInfoInPanel(HDRInfoDialog *dialog)
{
    if (g_InfoDock)
        dialog->InfoPanel()->setHtml(g_InfoDock->GetInfoText());
}

// A preset without a name would stand in the dock as an empty title: the dialog's OK is
// available only while the name holds more than blanks.
void RequireCombinedName(QInputDialog &input)
{
    // If the dialog has no button box or no OK button, nothing is guarded here; confirmClicked
    // therefore tests the name once more.
    const auto *buttons = input.findChild<QDialogButtonBox *>();
    QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    if (!ok)
        return;
    // Captures the button by value, since the local pointer is gone when the signal comes. The
    // button is also the context of the connection, which ends with it.
    const auto update = [ok](const QString &name) { ok->setEnabled(!name.trimmed().isEmpty()); };
    QObject::connect(&input, &QInputDialog::textValueChanged, ok, update);
    // The signal reports later changes only, so the name the dialog opens with is judged here.
    update(input.textValue());
}

} // namespace

// Builds the widgets only. The lists stay empty until showEvent, because the presets of the dock
// can differ from one showing to the next.
HDRPresetCombineWindow::HDRPresetCombineWindow(QWidget *parent, HDRPresetsDockWidget *presetsDock)
    : HDRInfoDialog(parent), presetsDock(presetsDock)
{
    const bool large = GUI::IsLargeScreen();
    setWindowIcon(QIcon::fromTheme(QStringLiteral("PresetCombine")));
    setWindowTitle(tr("Voreinstellungen kombinieren"));

    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("combine_addition"));
    const QString pageStyle = QStringLiteral(".QWidget { background: #STYLE_BACKGROUND+1; }");
    page->setStyleSheet(g_MainWindowHooks ? g_MainWindowHooks->ReplaceStyleTags(pageStyle) : pageStyle);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setSizeConstraint(QLayout::SetFixedSize);

    auto *upper = new QHBoxLayout();
    pageLayout->addLayout(upper);
    // Builds one operand, a list above its preview box. The members are passed by reference so
    // that one lambda can fill both pairs. Both lists lead to the same slot, which reads the two
    // selections afresh and so needs no index.
    const auto column = [&](GUI::CComboBox *&combo, HDRPresetGroupBox *&box, const char *name, const QString &listTip,
                            const QString &boxTip) {
        auto *layout = new QVBoxLayout();
        layout->setContentsMargins(0, 0, 0, 0);
        combo = new GUI::CComboBox(page);
        combo->setObjectName(QLatin1String(name));
        combo->setToolTip(GUI::ToolTipHtml(listTip));
        combo->setMaxVisibleItems(15);
        combo->setFixedHeight(large ? 32 : 24);
        connect(combo, &QComboBox::currentIndexChanged, this, &HDRPresetCombineWindow::presetSelected);
        layout->addWidget(combo);
        box = NewBox(page, boxTip);
        layout->addWidget(box);
        upper->addLayout(layout);
    };
    column(presetComboA, presetBoxA, "presetComboA", tr("PostProcessing Preset A"), tr("tooltip Preset Groupbox A"));
    upper->addSpacing(10);
    auto *plus = new QLabel(page);
    plus->setPixmap(QIcon::fromTheme(QStringLiteral("PresetCombineAdd")).pixmap(32, 32));
    plus->setAlignment(Qt::AlignCenter);
    upper->addWidget(plus);
    upper->addSpacing(10);
    column(presetComboB, presetBoxB, "presetComboB", tr("PostProcessing Preset B"), tr("tooltip Preset Groupbox B"));

    resultBox = NewBox(page, tr("tooltip Preset Groupbox Result"));
    if (resultBox->previewLabel)
        resultBox->previewLabel->setFixedSize(504, 320);
    pageLayout->addWidget(resultBox, 0, Qt::AlignHCenter);

    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("combine_presets_tab"));
    tabWidget->addTab(page, tr("Addieren"));
    // Connected after the page is added: the first tab becomes current at once and would call
    // tabChanged while the window is still being built.
    connect(tabWidget, &QTabWidget::currentChanged, this, &HDRPresetCombineWindow::tabChanged);

    auto *content = new QVBoxLayout();
    content->addWidget(tabWidget);
    auto *buttons = new QHBoxLayout();
    // An empty widget that takes up the spare width and so pushes the fixed-size buttons to the
    // right.
    buttons->addWidget(new QWidget(this));
    combineButton = new QPushButton(tr("Kombinieren"), this);
    combineButton->setObjectName(QStringLiteral("combineButton"));
    combineButton->setToolTip(GUI::ToolTipHtml(tr("Kombinieren ausführen")));
    cancelButton = new QPushButton(tr("Abbrechen"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setToolTip(GUI::ToolTipHtml(tr("Kombinieren abbrechen")));
    if (g_MainWindowHooks) {
        g_MainWindowHooks->SetGreenButtonStyle(combineButton);
        g_MainWindowHooks->SetRedButtonStyle(cancelButton);
    }
    for (QPushButton *button : {combineButton, cancelButton}) {
        button->setFixedSize(large ? 136 : 76, large ? 40 : 34);
        buttons->addWidget(button);
    }
    connect(combineButton, &QPushButton::clicked, this, &HDRPresetCombineWindow::confirmClicked);
    connect(cancelButton, &QPushButton::clicked, this, &HDRPresetCombineWindow::cancelClicked);
    content->addLayout(buttons);
    MainLayout()->addLayout(content);

    combineButton->setFocus();
    CreateInfoArea();
}

HDRPresetGroupBox *HDRPresetCombineWindow::NewBox(QWidget *page, const QString &toolTip)
{
    auto *box = new HDRPresetGroupBox(page, true);
    box->setToolTip(GUI::ToolTipHtml(toolTip));
    if (box->previewLabel)
        box->previewLabel->m_bHighlightEnabled = false;
    box->hideControls();
    return box;
}

// The letter makes the name, so 'A' gives _tempA.ini in the user preset folder. The names are
// fixed: each selection overwrites the files of the one before, and done can find them again.
QString HDRPresetCombineWindow::TempFilePath(char which)
{
    return HDRPresetsDockWidget::UserPresetFolder() + QStringLiteral("_temp%1.ini").arg(QLatin1Char(which));
}

void HDRPresetCombineWindow::showEvent(QShowEvent *event)
{
    // Must precede any new info text, since done restores what is stored here.
    if (g_InfoDock)
        g_InfoDock->SetSavedText(g_InfoDock->GetInfoText());
    // Switching to the first tab sets the text through tabChanged. If that tab is already current
    // no signal comes, so the other branch does the same by hand.
    if (tabWidget->currentIndex() != 0) {
        tabWidget->setCurrentIndex(0);
    } else {
        if (g_InfoDock)
            g_InfoDock->SetInfoText(tr("HDRPresetCombineWindow Addition"));
        ShowInfoInPanel(this);
    }
    // A new path and a cleared flag for each showing; a flag left over from an earlier
    // confirmation would keep done from deleting a discarded result.
    resultFilePath = presetsDock->createNewPresetFilePath();
    isConfirmed = false;

    int selected = 0;
    {
        // Clearing and filling the lists would otherwise run presetSelected along the way, each
        // time writing files and drawing previews. The one call after the filling replaces them.
        const QSignalBlocker blockA(presetComboA);
        const QSignalBlocker blockB(presetComboB);
        presetComboA->clear();
        presetComboB->clear();
        // Boxes that failed to load are skipped, so a list row is not a dock position. The
        // position is kept as user data: if box 1 failed, box 2 stands in row 1 with the value 2.
        for (int i = 0; i < presetsDock->boxCount(); ++i) {
            const HDRPresetGroupBox *box = presetsDock->boxAt(i);
            if (box->isLoadFailed)
                continue;
            presetComboA->addItem(QIcon(), box->title(), i);
            presetComboB->addItem(QIcon(), box->title(), i);
            // Preselects the highlighted preset as A; with none highlighted it is the first row. B
            // starts on its first row in either case.
            if (box->isHighlighted())
                selected = presetComboA->count() - 1;
        }
        presetComboA->setCurrentIndex(selected);
    }
    // Without a loadable preset there is nothing to combine.
    combineButton->setEnabled(presetComboA->count() > 0);
    presetSelected(-1);
    presetComboA->setFixedWidth(presetBoxA->width());
    presetComboB->setFixedWidth(presetBoxB->width());
    HDRInfoDialog::showEvent(event);
}

void HDRPresetCombineWindow::tabChanged(int index)
{
    if (index == 0 && g_InfoDock)
        g_InfoDock->SetInfoText(tr("HDRPresetCombineWindow Addition"));
    ShowInfoInPanel(this);
}

void HDRPresetCombineWindow::presetSelected(int /*index*/)
{
    // With empty lists there is no valid dock position to look up, so the previews are cleared and
    // no file is written.
    if (presetComboA->count() == 0) {
        for (HDRPresetGroupBox *box : {presetBoxA, presetBoxB, resultBox})
            box->clearPreview();
        return;
    }
    const auto presetOf = [this](const GUI::CComboBox *combo) {
        const int position = combo->currentData().toInt();
        return presetsDock->boxAt(position)->postProcessing;
    };
    CPostProcessing *presetA = presetOf(presetComboA);
    CPostProcessing *presetB = presetOf(presetComboB);
    const QString tempA = TempFilePath('A');
    const QString tempB = TempFilePath('B');
    // A file that could not be written is reported; its preview then stays empty.
    const auto write = [this](CPostProcessing *preset, const QString &path) {
        if (QString cause; !preset->SavePresetAs(path, false, &cause))
            GUI::ShowWriteFailure(this, path, cause);
    };
    // The operands go to files of their own, so that the preview boxes and the combination work on
    // these copies and not on the files of the dock's presets.
    write(presetA, tempA);
    write(presetB, tempB);
    for (auto [box, path] : {std::pair{presetBoxA, tempA}, std::pair{presetBoxB, tempB}}) {
        box->setPresetFile(path);
        box->hideControls();
        box->createPreview();
    }

    // If the new combination cannot be written, the file of the previous pair would otherwise
    // remain and be previewed as the result.
    QFile::remove(resultFilePath);
    CPostProcessing combination;
    combination.AppendPreset(tempA);
    combination.AppendPreset(tempB);
    // Set after both presets are appended, so the joined name stands whatever they brought along.
    // It is also the name proposed in confirmClicked.
    combination.SetName(presetA->GetDisplayName() + QStringLiteral(" + ") + presetB->GetDisplayName());
    combination.SetCategory(QStringLiteral("user"));
    write(&combination, resultFilePath);

    resultBox->setPresetFile(resultFilePath);
    resultBox->hideControls();
    resultBox->createPreview();
}

void HDRPresetCombineWindow::confirmClicked()
{
    // Without a loaded result there is nothing to name or save.
    if (!resultBox->postProcessing)
        return;
    HDRInputDialog input(this, tr("Voreinstellungen kombinieren"), tr("Vergeben sie einen Namen:"),
                         resultBox->postProcessing->GetDisplayName(), tr("OK"), tr("Abbrechen"));
    input.setObjectName(QStringLiteral("combineNameDialog"));
    input.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::TextInput));
    RequireCombinedName(input);
    if (input.exec() != QDialog::Accepted || input.textValue().trimmed().isEmpty())
        return;
    resultBox->postProcessing->SetName(input.textValue());
    // Not written: the window stays open with the combination, and the user is told why.
    if (QString cause; !resultBox->postProcessing->SavePreset(false, &cause)) {
        GUI::ShowWriteFailure(this, resultFilePath, cause);
        return;
    }
    // Set before accept, which leads to done: there an unconfirmed result file is deleted, and the
    // dock could no longer load it below.
    isConfirmed = true;
    accept();
    if (g_MainWindowHooks)
        g_MainWindowHooks->addStatistic(QStringLiteral("m_iPresetCreated"), 1);
    presetsDock->createNewPresetFromFilePath(resultFilePath);
}

void HDRPresetCombineWindow::cancelClicked()
{
    // Closing a visible dialog rejects it, which also ends in done, so cancelling cleans up the
    // same way.
    close();
}

// Shared end of confirming, cancelling and closing, and hence the place for the clean-up. The path
// is empty if the window was never shown.
void HDRPresetCombineWindow::done(int r)
{
    if (g_InfoDock)
        g_InfoDock->SetInfoText(g_InfoDock->SavedText());
    QFile::remove(TempFilePath('A'));
    QFile::remove(TempFilePath('B'));
    if (!isConfirmed && !resultFilePath.isEmpty())
        QFile::remove(resultFilePath);
    HDRInfoDialog::done(r);
}
