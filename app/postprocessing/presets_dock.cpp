// Construction of the presets dock, where its presets come from, the list of boxes and
// the operations on it (add, delete, favourites, reorder, layout, selection).

#include "postprocessing/presets_dock.h"

#include "foundation/main_window_hooks.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/Helper/user_folder.h"
#include "pipeline/post_processing.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

// Builds one box per preset file and keeps the boxes in m_PresetBoxes, whose order is the display
// order and, through the file names, the load order of the next start. The constructor fills the
// list through addPresetBox, which also wires each box's signals to the slots here. The slots
// change the list or the files first, then refresh the filter buttons or the grid through
// relayoutBoxes, which places only boxes whose isVisible flag is set. Applying a preset is left to
// the receiver of updatePostProcessing. Boxes are owned by the dock, and background rendering has
// to be stopped before one of them is deleted.
HDRPresetsDockWidget *g_pPresetsDockWidget = nullptr;

namespace
{

void PrintStep(double stamp, const QString &text)
{
    // Cuts the elapsed time to whole milliseconds; the text brings its own unit, so 12.7 with " ms
    // - Connect" prints " 12 ms - Connect". The flush makes the line appear at once even when the
    // output is buffered.
    std::printf(" %d%s\n", int(MP_GetElapsedMs(stamp)), text.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Files only, in name order.
QStringList ListPresets(const QString &folder, const QString &filter)
{
    // entryList gives bare names, so callers put the folder in front again. A folder that does not
    // exist gives an empty list, not an error.
    return QDir(folder).entryList({filter}, QDir::Files, QDir::Name);
}

// The two boxes that swapped places write their presets under their new file names; a
// file that could not be written is reported and keeps what it held.
void SaveSwappedPresets(QWidget *dock, HDRPresetGroupBox *first, HDRPresetGroupBox *second)
{
    // The callers must have exchanged the file paths already. Each box is saved and reported on
    // its own, so a failure of the first does not keep the second from being written.
    for (HDRPresetGroupBox *box : {first, second}) {
        QString cause;
        if (!box->postProcessing->SavePreset(false, &cause))
            GUI::ShowWriteFailure(dock, box->postProcessing->GetFilePath(), cause);
    }
}

} // namespace

_QPushButton::_QPushButton(QWidget *parent, const QString &text, const QString &key)
    : QPushButton(text, parent), m_sKey(key), m_sText(text)
{
}

// Loads shipped, addon and user presets in that order, which becomes the order of the boxes. The
// panel and the grid come first because boxes and layout depend on them; the filter controls are
// filled once the list is complete.
HDRPresetsDockWidget::HDRPresetsDockWidget(const QString &title, QWidget *parent, Qt::WindowFlags flags)
    : HDRDockWidget(title, parent, flags)
{
    double stamp = MP_GetTimeStamp();
    m_pContentLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_pContentLayout->setContentsMargins(5, 11, 5, 11);
    ScrollArea()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollArea()->setStyleSheet(
        GUI::ReplaceStyleTags(QStringLiteral("QScrollArea { background-color: transparent; border: 0px solid "
                                             "#STYLE_MAINCOLOR-2; }")));
    setMinimumHeight(300);

    // relayoutBoxes subtracts this panel's height, so the panel must exist before the first box
    // enters the list.
    m_pTopPanel = createTopPanel();
    m_pContentLayout->addWidget(m_pTopPanel);

    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setObjectName(QStringLiteral("presetScrollArea"));
    m_pScrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pScrollArea->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_pScrollArea->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_pContentLayout->addWidget(m_pScrollArea);
    auto *grid = new QWidget(this);
    m_pGridLayout = new QGridLayout(grid);
    m_pGridLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pGridLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_pGridLayout->setContentsMargins(2, 2, 2, 2);
    m_pGridLayout->setSpacing(5);
    // setWidget hands the grid widget over to the scroll area, which owns it from here on. The
    // layout is attached before this call, as QScrollArea requires for the content to show.
    m_pScrollArea->setWidget(grid);

    // Shipped presets.
    const QStringList system = ListPresets(SystemPresetFolder(), QStringLiteral("velquinpp_v%1_*.ini").arg(2));
    PrintStep(stamp, QStringLiteral(" ms - System getPresetsFromFolder"));
    // The filter becomes "velquinpp_v2_*.ini", which does not match user files named
    // "velquinpp_vu_...". A folder holding only those therefore still counts as having no shipped
    // presets.
    if (system.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, tr("Critical error"),
                        tr("No post-processing presets found! Please reinstall..."), QMessageBox::Ok);
        box.exec();
        std::exit(-1);
    }
    stamp = MP_GetTimeStamp();
    for (const QString &name : system)
        addPresetBox(SystemPresetFolder() + name, false);
    PrintStep(stamp, QStringLiteral(" ms - System CreatePresetGroupBoxes"));

    // Presets of the active addons; two addons with one prefix add each file once.
    QStringList addonPaths;
    const QString addonFolder = UserPresetFolder() + QStringLiteral("Addons/") + QStringLiteral("settings/");
    // Without the main window hooks the loop body never runs and addon presets are left out.
    for (int index = 0; g_MainWindowHooks && index < 128; ++index) {
        const QString prefix = g_MainWindowHooks->GetAddonPresetsPrefix(index);
        // An empty prefix would turn the filter into "*.ini" and take in every preset file of the
        // addon folder.
        if (!g_MainWindowHooks->IsAddonActive(index) || prefix.isEmpty())
            continue;
        stamp = MP_GetTimeStamp();
        for (const QString &name : ListPresets(addonFolder, prefix + QStringLiteral("*.ini"))) {
            const QString path = addonFolder + name;
            // Prefixes may also overlap: "ab" and "abc" both match "abc_1.ini", and only the first
            // active addon to reach the file adds its box.
            if (addonPaths.contains(path))
                continue;
            addPresetBox(path, true);
            addonPaths.append(path);
        }
        PrintStep(stamp, QStringLiteral(" ms - Addon ") + g_MainWindowHooks->GetAddonOperatorXml(index) +
                             QStringLiteral(" CreatePresetGroupBoxes"));
    }

    // The user's own presets.
    stamp = MP_GetTimeStamp();
    const QStringList user = ListPresets(UserPresetFolder(), QStringLiteral("velquinpp_vu_*.ini"));
    PrintStep(stamp, QStringLiteral(" ms - User getPresetsFromFolder"));
    stamp = MP_GetTimeStamp();
    for (const QString &name : user)
        addPresetBox(UserPresetFolder() + name, true);
    PrintStep(stamp, QStringLiteral(" ms - User CreatePresetGroupBoxes"));

    // The main window connects the two updatePostProcessing signals to its slots.
    stamp = MP_GetTimeStamp();
    connect(&m_PreviewTimer, &QTimer::timeout, this, &HDRPresetsDockWidget::createOnePreview);
    connect(&m_Renderer, &CPresetPreviewRenderer::rendered, this, &HDRPresetsDockWidget::previewRendered);
    PrintStep(stamp, QStringLiteral(" ms - Connect"));

    stamp = MP_GetTimeStamp();
    FillFilterTagComboBoxFromPresets();
    PrintStep(stamp, QStringLiteral(" ms - FillFilterTagComboBoxFromPresets"));

    // Set once all stored presets have their boxes, and before the filter and selection steps
    // below.
    g_pPresetsDockWidget = this;

    stamp = MP_GetTimeStamp();
    resetLabelHighlights();
    PrintStep(stamp, QStringLiteral(" ms - resetLabelHighlights"));
    stamp = MP_GetTimeStamp();
    EnableFilterButtons();
    PrintStep(stamp, QStringLiteral(" ms - EnableFilterButtons"));
    stamp = MP_GetTimeStamp();
    setAllVisibleStates();
    PrintStep(stamp, QStringLiteral(" ms - ActivateFirstPresetInCategory"));
}

HDRPresetsDockWidget::~HDRPresetsDockWidget()
{
    const double stamp = MP_GetTimeStamp();
    // The timer and the renderer stop before the boxes go, so that no tick or finished picture
    // looks for a box that is already deleted.
    m_PreviewTimer.stop();
    m_Renderer.Cancel();
    for (int i = int(m_PresetBoxes.size()) - 1; i >= 0; --i) {
        // Deleting a child widget also takes it out of its parent, so Qt does not delete it a
        // second time when the dock's own children are destroyed.
        delete m_PresetBoxes[i];
        m_PresetBoxes[i] = nullptr;
    }
    CPostProcessing::ReleaseResultBuffers();
    std::printf("~HDRPresetsDockWidget: %d ms\n", int(MP_GetElapsedMs(stamp)));
    std::fflush(stdout);
    // Cleared only if it points to this dock, so another instance that has taken the pointer over
    // keeps it.
    if (g_pPresetsDockWidget == this)
        g_pPresetsDockWidget = nullptr;
}

QString HDRPresetsDockWidget::UserPresetFolder()
{
    return Helper::UserFolder();
}

QString HDRPresetsDockWidget::SystemPresetFolder()
{
    // Relative to the working directory of the process, not to the program file. The closing slash
    // matters because callers append the bare file name.
    return QDir::currentPath() + QStringLiteral("/settings/");
}

void HDRPresetsDockWidget::GetHelpText(QString &text)
{
    m_HelpText = tr("HDRPresetsDockWidget velquin") + tr("HDRPresetsDockWidget PresetCombiner") +
                 tr("HDRPresetsDockWidget PresetImportExport") + QStringLiteral("</br>");
    text = m_HelpText;
}

// ---- The boxes

HDRPresetGroupBox *HDRPresetsDockWidget::getSelectedPresetBox()
{
    // Visibility is not tested: a highlighted box counts as selected even while the filter hides
    // it.
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        if (box->isHighlighted())
            return box;
    return nullptr;
}

int HDRPresetsDockWidget::indexOfBox(const HDRPresetGroupBox *box) const
{
    // The list holds non-const pointers, hence the cast; the box itself is not changed. The result
    // is -1 for a box that is not in the list, which the slots below test for.
    return int(m_PresetBoxes.indexOf(const_cast<HDRPresetGroupBox *>(box)));
}

HDRPresetGroupBox *HDRPresetsDockWidget::addPresetBox(const QString &filePath, bool editable)
{
    auto *box = new HDRPresetGroupBox(m_pScrollArea, editable);
    box->setObjectName(QStringLiteral("presetBox"));
    // The token identifies the box when its picture arrives. A list index could not do this, since
    // deleting and moving boxes shifts the indexes.
    box->setProperty("previewToken", m_iNextToken++);
    box->setToolTip(QStringLiteral("<H4><p>") + tr("tooltip Preset Groupbox") + QStringLiteral("</p></H4><p></p>"));
    box->setPresetFile(filePath);
    // Qt calls directly connected slots in the order of connection, so the preset is applied
    // before the highlights are cleared.
    connect(box, qOverload<HDRPresetGroupBox *>(&HDRPresetGroupBox::labelClicked), this,
            &HDRPresetsDockWidget::labelClicked);
    connect(box, qOverload<HDRPresetGroupBox *>(&HDRPresetGroupBox::labelClicked), this,
            &HDRPresetsDockWidget::resetLabelHighlights);
    connect(box, &HDRPresetGroupBox::favouritePresetClicked, this, &HDRPresetsDockWidget::favouritePresetClicked);
    connect(box, &HDRPresetGroupBox::copyPresetClicked, this, &HDRPresetsDockWidget::copyPresetClicked);
    connect(box, &HDRPresetGroupBox::deletePresetClicked, this, &HDRPresetsDockWidget::deletePresetClicked);
    connect(box, &HDRPresetGroupBox::movePresetUpClicked, this, &HDRPresetsDockWidget::movePresetUpClicked);
    connect(box, &HDRPresetGroupBox::movePresetDownClicked, this, &HDRPresetsDockWidget::movePresetDownClicked);
    // Every box has the first box's size, whatever its own contents.
    if (!m_PresetBoxes.isEmpty()) {
        // The first box sizes itself to its contents; the others take its size.
        box->layout()->setSizeConstraint(QLayout::SetNoConstraint);
        box->setFixedSize(m_PresetBoxes.first()->sizeHint());
    }
    // The box stays hidden and outside the grid until relayoutBoxes places it. Appending it last
    // also means that the size test above sees an empty list for the very first box.
    box->hide();
    m_PresetBoxes.append(box);
    return box;
}

void HDRPresetsDockWidget::resetLabelHighlights()
{
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        box->setHighlighted(false);
}

void HDRPresetsDockWidget::labelClicked(HDRPresetGroupBox *pPresetGroupBox)
{
    emit updatePostProcessing(pPresetGroupBox->postProcessing, pPresetGroupBox);
}

void HDRPresetsDockWidget::combineButtonClicked()
{
    // Only the usage counting depends on the hooks; the signal is emitted without them too.
    if (g_MainWindowHooks) {
        g_MainWindowHooks->addStatistic(QStringLiteral("m_iPresetCombinerOpened"), 1);
        g_MainWindowHooks->ReportUsageEvent(QStringLiteral("0405_PresetCombiner"));
    }
    emit combineClicked();
}

void HDRPresetsDockWidget::shopButtonClicked()
{
    if (g_MainWindowHooks)
        g_MainWindowHooks->OpenHomepage();
}

void HDRPresetsDockWidget::createNewPresetFromFilePath(QString FilePath)
{
    AddNewUserPreset(FilePath);
}

void HDRPresetsDockWidget::AddNewUserPreset(const QString &filePath)
{
    // The buttons are refreshed right after the box joins the list, because the view may be
    // switched by a click on button 1 and a disabled button ignores click().
    HDRPresetGroupBox *box = addPresetBox(filePath, true);
    EnableFilterButtons();
    if (m_FilterButtons[0]->isChecked() || m_FilterButtons[1]->isChecked())
        relayoutBoxes();
    else
        clickWithoutActivation(1);
    // The new box was appended to the list, so the end of the scroll range is where it is found.
    box->reloadClicked(true, false);
    scrollToEnd();
}

void HDRPresetsDockWidget::clickWithoutActivation(int buttonIndex)
{
    // click() runs the connected slots before it returns, so the flag is down exactly while the
    // view changes. ActivateFirstPresetInCategory reads it and does nothing meanwhile.
    m_bAutoActivate = false;
    m_FilterButtons[buttonIndex]->click();
    m_bAutoActivate = true;
}

void HDRPresetsDockWidget::deletePresetClicked(HDRPresetGroupBox *pPresetGroupBox)
{
    const int index = indexOfBox(pPresetGroupBox);
    if (index < 0)
        return;
    const bool wasHighlighted = pPresetGroupBox->isHighlighted();
    // The file goes first: a box whose file stays would come back at the next start.
    const QString path = pPresetGroupBox->postProcessing->GetFilePath();
    // A file that is already missing does not block the removal of the box. If the file exists and
    // cannot be removed, the method returns with list, box and selection unchanged.
    if (QFile::exists(path) && !QFile::remove(path)) {
        QMessageBox box(QMessageBox::Warning, tr("Voreinstellung löschen"),
                        tr("Die Datei der Voreinstellung konnte nicht gelöscht werden: %1").arg(path), QMessageBox::Ok,
                        this);
        box.setObjectName(QStringLiteral("presetDeleteFailed"));
        box.exec();
        return;
    }
    // The order matters: rendering stops, listeners let go of the settings while these still
    // exist, the box leaves the list, and only then is it deleted. EnableFilterButtons and the
    // later steps thus never meet a dangling pointer.
    CancelRenderer();
    emit presetRemoved(pPresetGroupBox->postProcessing);
    m_PresetBoxes.remove(index);
    delete pPresetGroupBox;
    EnableFilterButtons();
    const _QPushButton *favourites = m_FilterButtons[m_iFavouritesButtonIndex];
    const _QPushButton *userButton = m_FilterButtons[1];
    // Deleting the last favourite or the last user preset can leave its button checked but
    // disabled, with nothing to show. The view then goes to button 0.
    if ((!favourites->isEnabled() && favourites->isChecked()) ||
        (!userButton->isEnabled() && userButton->isChecked())) {
        m_FilterButtons[0]->click();
    } else {
        relayoutBoxes();
        // A new preset is chosen only if the deleted one was selected; otherwise the current
        // selection stays.
        if (wasHighlighted)
            ActivateFirstPresetInCategory();
    }
    FillFilterTagComboBoxFromPresets();
}

void HDRPresetsDockWidget::favouritePresetClicked(HDRPresetGroupBox *)
{
    // Refreshes the buttons first, because the change may have added the first favourite or
    // removed the last one.
    EnableFilterButtons();
    _QPushButton *favourites = m_FilterButtons[m_iFavouritesButtonIndex];
    if (!favourites->isEnabled() && favourites->isChecked())
        m_FilterButtons[0]->click();
    if (favourites->isChecked() && favourites->isEnabled()) {
        // click() toggles a checkable button. Unchecking it first makes the click end in the
        // checked state, so the favourites view is filtered again instead of being switched off.
        favourites->setChecked(false);
        favourites->click();
    }
}

void HDRPresetsDockWidget::movePresetUpClicked(HDRPresetGroupBox *pPresetGroupBox)
{
    const int i = indexOfBox(pPresetGroupBox);
    // Covers both the first box, which cannot go higher, and -1 for a box not in the list.
    if (i <= 0)
        return;
    const QString &category = pPresetGroupBox->postProcessing->GetCategory();
    bool sameBefore = false;
    // A box with no earlier box of its category is already the first of it, and the move is
    // ignored.
    for (int j = 0; j < i && !sameBefore; ++j)
        sameBefore = m_PresetBoxes[j]->postProcessing->GetCategory() == category;
    if (!sameBefore)
        return;
    HDRPresetGroupBox *other = m_PresetBoxes[i - 1];
    m_PresetBoxes.swapItemsAt(i, i - 1);
    // Each file path stays at its position: the load order follows the file names.
    const QString path = pPresetGroupBox->postProcessing->GetFilePath();
    // Example: the moved preset has "velquinpp_vu_000004.ini" and its neighbour
    // "velquinpp_vu_000003.ini". Afterwards the moved one owns 000003 and the neighbour 000004, so
    // the next start, which sorts by name, loads them in the new order. The old path is kept in a
    // copy because this call overwrites it.
    pPresetGroupBox->postProcessing->SetFilePath(other->postProcessing->GetFilePath());
    other->postProcessing->SetFilePath(path);
    SaveSwappedPresets(this, pPresetGroupBox, other);
    relayoutBoxes();
}

void HDRPresetsDockWidget::movePresetDownClicked(HDRPresetGroupBox *pPresetGroupBox)
{
    const int i = indexOfBox(pPresetGroupBox);
    // The last box has no successor; without this test the access to i + 1 below would run past
    // the list.
    if (i < 0 || i + 1 >= m_PresetBoxes.size())
        return;
    const QString &category = pPresetGroupBox->postProcessing->GetCategory();
    bool sameAfter = false;
    for (int j = i + 1; j < m_PresetBoxes.size() && !sameAfter; ++j)
        sameAfter = m_PresetBoxes[j]->postProcessing->GetCategory() == category;
    if (!sameAfter)
        return;
    HDRPresetGroupBox *other = m_PresetBoxes[i + 1];
    m_PresetBoxes.swapItemsAt(i, i + 1);
    const QString path = pPresetGroupBox->postProcessing->GetFilePath();
    // The same exchange as when moving up: the files must follow the swapped positions, or the old
    // order would return at the next start.
    pPresetGroupBox->postProcessing->SetFilePath(other->postProcessing->GetFilePath());
    other->postProcessing->SetFilePath(path);
    SaveSwappedPresets(this, pPresetGroupBox, other);
    relayoutBoxes();
}

// ---- Layout and selection

void HDRPresetsDockWidget::relayoutBoxes()
{
    // Also protects early resize events: the first box is read below, and the panel and scroll
    // area are certain to exist only once there is a box.
    if (m_PresetBoxes.isEmpty())
        return;
    const int dockWidth = width();
    const int boxWidth = m_PresetBoxes.first()->sizeHint().width();
    // Takes all boxes out of the grid, hidden ones included, so that no stale cell remains.
    // removeWidget does not delete or hide a box.
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        m_pGridLayout->removeWidget(box);
    QVector<HDRPresetGroupBox *> shown;
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        if (box->isVisible)
            shown.append(box);
    // A floating dock narrower than one box still shows one column.
    const int columns = isFloating() ? std::max(1, dockWidth / (boxWidth + 8)) : 1;
    // The first box's own layout gives its size, also before it was ever shown.
    const QSize boxSize = m_PresetBoxes.first()->sizeHint();
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        if (box != m_PresetBoxes.first() && box->size() != boxSize)
            box->setFixedSize(boxSize);
    for (int n = 0; n < shown.size(); ++n) {
        shown[n]->show();
        // Fills row by row: with 3 columns, n = 4 goes to row 1, column 1.
        m_pGridLayout->addWidget(shown[n], n / columns, n % columns);
    }
    if (dockWidth - 12 > 0)
        m_pScrollArea->setFixedWidth(dockWidth - 12);
    const int scrollHeight = height() - m_pTopPanel->height() - (isFloating() ? 30 : 55);
    if (scrollHeight > 0)
        m_pScrollArea->setFixedHeight(scrollHeight);
}

void HDRPresetsDockWidget::ActivateFirstPresetInCategory()
{
    // Nothing happens while clickWithoutActivation holds the flag down.
    if (!m_bAutoActivate || m_PresetBoxes.isEmpty())
        return;
    HDRPresetGroupBox *first = nullptr;
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        if (box->isVisible) {
            first = box;
            break;
        }
    if (!first)
        return;
    resetCalculatedStates();
    resetLabelHighlights();
    // The highlight is set before the signal, so a receiver that asks getSelectedPresetBox already
    // gets this box.
    first->setHighlighted(true);
    emit updatePostProcessing(first->postProcessing, first);
    ensureSelectedVisible();
}

void HDRPresetsDockWidget::ensureSelectedVisible()
{
    if (m_PresetBoxes.isEmpty())
        return;
    // Falls back to the first box of the list when no visible box is highlighted.
    HDRPresetGroupBox *target = m_PresetBoxes.first();
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        if (box->isVisible && box->isHighlighted()) {
            target = box;
            break;
        }
    m_pScrollArea->ensureWidgetVisible(target, 50, 50);
}

void HDRPresetsDockWidget::scrollToEnd()
{
    m_pScrollArea->horizontalScrollBar()->setValue(m_pScrollArea->horizontalScrollBar()->maximum());
    m_pScrollArea->verticalScrollBar()->setValue(m_pScrollArea->verticalScrollBar()->maximum());
}

void HDRPresetsDockWidget::clearPreviews()
{
    // The timer stops first so that it cannot queue a new picture between the cancel and the
    // clearing of the boxes.
    m_PreviewTimer.stop();
    CancelRenderer();
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes))
        box->clearPreview();
}

void HDRPresetsDockWidget::reloadAllPresets()
{
    for (HDRPresetGroupBox *box : std::as_const(m_PresetBoxes)) {
        // Loading again from the file replaces the settings in memory, so there is nothing left to
        // reset or save and both controls are disabled. A failed load is noted on the box, and the
        // loop goes on.
        box->isLoadFailed = !box->postProcessing->LoadPreset();
        box->setResetEnabled(false);
        if (box->saveButton)
            box->saveButton->setEnabled(false);
    }
}

void HDRPresetsDockWidget::resizeEvent(QResizeEvent *event)
{
    HDRDockWidget::resizeEvent(event);
    // The number of columns and the size of the scroll area are derived from the dock's size, so
    // both are worked out again after each resize.
    relayoutBoxes();
}

void HDRPresetsDockWidget::showEvent(QShowEvent *event)
{
    if (QWidget::isVisible()) {
        const int dockWidth = GUI::ScreenExtra() + 282;
        if (isFloating()) {
            // setFixedWidth in the docked case sets minimum and maximum alike. A floating dock
            // needs the maximum raised again, or it could not be widened to more columns.
            setMinimumWidth(dockWidth);
            setMaximumWidth(16777215);
        } else {
            setFixedWidth(dockWidth);
        }
        m_pContent->adjustSize();
    }
    HDRDockWidget::showEvent(event);
}
