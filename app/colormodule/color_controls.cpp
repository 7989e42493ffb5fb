/*
 * Keeps an ordered list of colour layers in a scroll area. Buttons, signals of the layers and
 * keyboard shortcuts lead to the same few operations, which change m_Layers, renumber the layers
 * and rebuild the layout; the slots around them ask the user where needed and emit SigUpdate.
 * UpdateControls() refreshes the widgets and disables the list while a colour is picked. Picked
 * colours come in through OnSetSrcColor() and OnSetDstColor(). Layer sets are read completely
 * before they replace the list.
 */
#include "colormodule/color_controls.h"
#include "colormodule/color_image.h"
#include "colormodule/color_layer.h"
#include "colormodule/color_layer_set_file.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/atomic_files.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/save_file_dialog.h"
#include "foundation/shortcut_manager.h"

#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>
#include <functional>

namespace
{

// Successive layer moves nudge the cursor down and up by turns, so that the widget under
// it sees a move and refreshes its hover state.
bool g_bColorControlsNudgeDown = true;

// One place for the ending, without its dot, so the save filter and the load filter agree.
const QString &colorControlsExtension()
{
    static const QString extension = QStringLiteral("cml");
    return extension;
}

void colorControlsLog(const char *text)
{
    std::printf("%s\n", text);
    // Flushed after each line, so the text appears at once even when stdout is buffered.
    std::fflush(stdout);
}

// The shortcut slots that take no layer, by their action names in "shortcuts.ini".
struct SColorControlsKeyAction {
    const char *action;
    // The pointer type fixes the signature: no argument and no result. Opening a layer needs an
    // index and therefore has its own branch in SetUpShortcuts().
    void (ColorModule::CColorControls::*slot)();
};

// Read by both ReadShortcutKeys() and SetUpShortcuts(), so a new entry is looked up and bound
// without further code.
const SColorControlsKeyAction kColorControlsKeyActions[] = {
    {"newLayer", &ColorModule::CColorControls::OnSCNewLayer},
    {"deleteLayer", &ColorModule::CColorControls::OnSCDeleteLayer},
    {"pickSourceColor", &ColorModule::CColorControls::OnSCPickSourceColor},
    {"pickDestinationColor", &ColorModule::CColorControls::OnSCPickDestinationColor},
    {"invertSelection", &ColorModule::CColorControls::OnSCInvertSelection},
    {"copy", &ColorModule::CColorControls::OnSCCopy},
    {"paste", &ColorModule::CColorControls::OnSCPaste},
    {"showMask", &ColorModule::CColorControls::OnSCShowMask},
    {"saveMask", &ColorModule::CColorControls::OnSCSaveMask},
    {"resetLayer", &ColorModule::CColorControls::OnSCResetLayer},
    {"moveLayerUp", &ColorModule::CColorControls::OnSCMoveLayerUp},
    {"moveLayerDown", &ColorModule::CColorControls::OnSCMoveLayerDown},
};

// "openLayer1" opens or closes the first layer (index 0).
QString colorControlsOpenAction(int index)
{
    return QStringLiteral("openLayer%1").arg(index + 1);
}

} // namespace

namespace ColorModule
{

CScrollArea::CScrollArea(QWidget *parent) : GUI::CScrollArea(parent)
{
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &CScrollArea::VerticalRangeChanged);
}

void CScrollArea::VerticalRangeChanged(int, int)
{
    // The remembered value belongs to the old range. -1 means that nothing is remembered, and
    // RestoreScrollPosition() then leaves the bar alone.
    m_iRememberedScrollValue = -1;
}

void CScrollArea::RestoreScrollPosition()
{
    QScrollBar *bar = verticalScrollBar();
    const int value = m_iRememberedScrollValue;
    // Restores a value that is remembered, lies inside the current range and differs from the
    // present one.
    if (value >= 0 && value >= bar->minimum() && value <= bar->maximum() && value != bar->value())
        bar->setValue(value);
}

// ---------------------------------------------------------------------------------------

CColorControls::CColorControls(IColorControlsOwner *owner, QWidget *parent) : CScrollArea(parent), m_pOwner(owner)
{
    setWidgetResizable(true);
    auto *inner = new QWidget(this);
    auto *column = new QVBoxLayout(inner);
    auto *buttons = new QHBoxLayout;
    m_pAddButton = new QPushButton(QIcon::fromTheme(QStringLiteral("CM_AddLayer")), tr("Layer hinzufügen"), inner);
    m_pAddButton->setObjectName(QStringLiteral("CM_AddLayer"));
    m_pLoadButton = new QPushButton(QIcon::fromTheme(QStringLiteral("CM_LoadLayers")), tr("Laden"), inner);
    m_pLoadButton->setObjectName(QStringLiteral("CM_LoadLayers"));
    m_pSaveButton = new QPushButton(QIcon::fromTheme(QStringLiteral("CM_SaveLayers")), tr("Speichern"), inner);
    m_pSaveButton->setObjectName(QStringLiteral("CM_SaveLayers"));
    buttons->addWidget(m_pAddButton);
    buttons->addStretch(1);
    buttons->addWidget(m_pLoadButton);
    buttons->addWidget(m_pSaveButton);
    column->addLayout(buttons);
    // The layers get a layout of their own, so UpdateLayout() can empty it without touching the
    // button row above or the stretch below.
    m_pLayersLayout = new QVBoxLayout;
    m_pLayersLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_pLayersLayout);
    column->addStretch(1);
    setWidget(inner);
    connect(m_pAddButton, &QPushButton::clicked, this, &CColorControls::OnAddLayer);
    connect(m_pSaveButton, &QPushButton::clicked, this, &CColorControls::OnSaveLayerSettings);
    connect(m_pLoadButton, &QPushButton::clicked, this, &CColorControls::OnLoadLayerSettings);
    // The list starts empty and there is nothing to save; UpdateControls() enables the button once
    // a layer exists.
    m_pSaveButton->setEnabled(false);
}

CColorControls::~CColorControls()
{
    // The layers ask the list while they go; take them out first.
    const QList<CColorLayer *> layers = m_Layers;
    m_Layers.clear();
    for (CColorLayer *layer : layers) {
        // Cuts the connections to this object first, so a signal sent during the layer's
        // destruction does not reach a list that is being torn down.
        layer->disconnect(this);
        delete layer;
    }
}

CColorLayer *CColorControls::Layer(int index) const
{
    // Out-of-range indexes give null, which OnSCOpenLayer() relies on when a shortcut names a
    // layer that does not exist.
    return index >= 0 && index < m_Layers.size() ? m_Layers[index] : nullptr;
}

// Returns the first open layer in list order, or null when all are closed.
CColorLayer *CColorControls::OpenLayer() const
{
    for (CColorLayer *layer : m_Layers)
        if (layer->IsOpen())
            return layer;
    return nullptr;
}

int CColorControls::OpenLayerIndex() const
{
    const CColorLayer *layer = OpenLayer();
    return layer ? layer->Index() : -1;
}

// Null when no layer is open and also when the open one is inactive. The shortcuts that edit a
// layer's content go through here. Picking a source colour uses OpenLayer() instead, because a
// first source pick is what activates a layer.
CColorLayer *CColorControls::ActiveOpenLayer() const
{
    CColorLayer *layer = OpenLayer();
    return layer && layer->Data().m_bActive ? layer : nullptr;
}

// Returns copies in list order, so later edits of the layers do not change the records. That order
// is also what tSave() writes.
std::vector<SColorLayerData> CColorControls::GetLayerData() const
{
    std::vector<SColorLayerData> records;
    records.reserve(size_t(m_Layers.size()));
    for (const CColorLayer *layer : m_Layers)
        records.push_back(layer->Data());
    return records;
}

bool CColorControls::IsPickingSrc() const
{
    for (const CColorLayer *layer : m_Layers)
        if (layer->IsPickingSrc())
            return true;
    return false;
}

bool CColorControls::IsPickingDst() const
{
    for (const CColorLayer *layer : m_Layers)
        if (layer->IsPickingDst())
            return true;
    return false;
}

bool CColorControls::IsShowingModifiedMask() const
{
    const CColorLayer *layer = ActiveOpenLayer();
    // The flag of a closed or inactive layer does not count, even if it is set.
    return layer && layer->Data().m_bShowModifiedMask;
}

void CColorControls::StopPicking()
{
    for (CColorLayer *layer : m_Layers)
        layer->StopPicking();
}

void CColorControls::SetClipboard(const SColorLayerData &data)
{
    m_Clipboard = data;
    // The flag is needed beside the data, because a default record alone could not tell an empty
    // clipboard from a filled one.
    m_bClipboardFilled = true;
}

void CColorControls::UpdateControls(unsigned flags)
{
    for (CColorLayer *layer : m_Layers) {
        if (layer->IsOpen() && layer->Wheel()) {
            CColorImage *wheel = layer->Wheel();
            // The calls stand to the left of || on purpose. With changed first, a hover change
            // would skip ApplyDrag() and the image updates through short-circuit evaluation.
            bool changed = wheel->UpdateHoverPart();
            changed = wheel->ApplyDrag() || changed;
            // The two images are rebuilt just when the caller asks for it; hover and drag are
            // handled on each call for an open layer with a wheel.
            if (flags & kUpdateLayerWheel) {
                changed = wheel->CreateBackgroundImage() || changed;
                try {
                    changed = wheel->CreateWheelImage() || changed;
                } catch (const std::exception &) {
                    // A wheel that is not laid out yet has no picture to make.
                }
            }
            if (changed)
                wheel->update();
        }
        layer->UpdateControls();
    }
    // At the limit the button is switched off; AddLayer() checks the same limit for calls that
    // come another way.
    m_pAddButton->setEnabled(m_Layers.size() < kColorLayerLimit);
    m_pSaveButton->setEnabled(!m_Layers.isEmpty());

    // The list is disabled when the option is set, an owner exists and that owner is picking.
    // Without an owner it stays enabled.
    const bool enable = !(m_bDisabledWhilePicking && m_pOwner && m_pOwner->IsPicking());
    // Leaves early when the state stays the same, so repeated calls during a pick do not overwrite
    // the remembered scroll value.
    if (enable == isEnabled())
        return;
    // Must be stored before setEnabled(), because the call below restores the position if the
    // switch has moved it. The same value serves again when the list is enabled after the pick,
    // unless the scroll range has changed in between.
    if (!enable)
        m_iRememberedScrollValue = verticalScrollBar()->value();
    setEnabled(enable);
    RestoreScrollPosition();
}

// Layers carry their own index, which OpenLayerIndex() and the delete shortcut read. This must
// therefore run after each change to the order of m_Layers, before the indexes are used again.
void CColorControls::Renumber()
{
    for (int i = 0; i < m_Layers.size(); ++i)
        m_Layers[i]->SetIndex(i);
}

void CColorControls::UpdateLayout()
{
    m_pLayersLayout->invalidate();
    // Deletes the layout items, not the layer widgets they refer to; the loop below puts the
    // widgets back in list order.
    while (m_pLayersLayout->count() > 0)
        delete m_pLayersLayout->takeAt(0);
    for (CColorLayer *layer : m_Layers)
        m_pLayersLayout->addWidget(layer, 0, Qt::AlignLeft);
    m_pLayersLayout->update();
}

// Appends a layer at the end, or returns false at the limit without changing anything. It emits no
// SigUpdate, so loading can add many layers and report once. Callers reach the new layer through
// m_Layers.back().
bool CColorControls::AddLayer()
{
    if (m_Layers.size() >= kColorLayerLimit)
        return false;
    auto *layer = new CColorLayer(this);
    connect(layer, &CColorLayer::SigUpdate, this, &CColorControls::OnUpdate);
    connect(layer, &CColorLayer::SigRemoveLayer, this, &CColorControls::OnRemoveLayer);
    connect(layer, &CColorLayer::SigMoveUp, this, &CColorControls::OnMoveLayerUp);
    connect(layer, &CColorLayer::SigMoveDown, this, &CColorControls::OnMoveLayerDown);
    // The request carries no index: it goes straight to the owner and is dropped when there is
    // none.
    connect(layer, &CColorLayer::SigSaveModifiedMask, this, [this] {
        if (m_pOwner)
            m_pOwner->SaveModifiedMask();
    });
    m_Layers.append(layer);
    Renumber();
    UpdateLayout();
    layer->UpdateControls();
    return true;
}

// Removes without asking and without emitting SigUpdate; the question and the signal belong to
// OnRemoveLayer().
bool CColorControls::RemoveLayer(int index)
{
    if (index < 0 || index >= m_Layers.size())
        return false;
    CColorLayer *layer = m_Layers.takeAt(index);
    // The layer is already out of the list, so its signals are cut before the rest of the
    // clean-up.
    layer->disconnect();
    // A pick of the removed layer must not leave the abort shortcut on.
    if ((layer->IsPickingSrc() || layer->IsPickingDst()) && m_pOwner) {
        m_pOwner->SetAbortShortcutEnabled(false);
        if (layer->IsPickingDst())
            m_pOwner->SetShowColorWheel(false);
    }
    // The remaining layers close the gap: after removing index 1 of three, the former index 2
    // becomes 1. The layer is deleted after it has left the layout.
    Renumber();
    UpdateLayout();
    delete layer;
    return true;
}

void CColorControls::RemoveAllLayers()
{
    // Runs from the end, so a removal does not shift the indexes still to come.
    for (int i = int(m_Layers.size()) - 1; i >= 0; --i)
        RemoveLayer(i);
    // The clipboard is emptied too, so a layer copied before a load cannot be pasted afterwards.
    m_Clipboard = SColorLayerData();
    m_bClipboardFilled = false;
}

void CColorControls::NudgeCursor()
{
    QCursor::setPos(QCursor::pos() + QPoint(0, g_bColorControlsNudgeDown ? 1 : -1));
    g_bColorControlsNudgeDown = !g_bColorControlsNudgeDown;
}

bool CColorControls::MoveLayerUp(int index)
{
    // The first test refuses index 0 and negative values, the second one indexes past the end.
    // Index 2 swaps with 1.
    if (index - 1 < 0 || index >= m_Layers.size())
        return false;
    m_Layers.swapItemsAt(index - 1, index);
    Renumber();
    UpdateLayout();
    NudgeCursor();
    return true;
}

bool CColorControls::MoveLayerDown(int index)
{
    // The last layer has no lower neighbour: with three layers, index 2 gives 3 >= 3 and is
    // refused.
    if (index < 0 || index + 1 >= m_Layers.size())
        return false;
    m_Layers.swapItemsAt(index, index + 1);
    Renumber();
    UpdateLayout();
    NudgeCursor();
    return true;
}

// ---------------------------------------------------------------------------------------

void CColorControls::OnUpdate(uint flags)
{
    // Passes a layer's flags on unchanged, so listeners need to connect to the list alone and not
    // to single layers.
    emit SigUpdate(flags);
}

void CColorControls::OnAddLayer()
{
    // At the limit nothing is added, and the check keeps the last existing layer from being opened
    // instead.
    if (AddLayer())
        m_Layers.back()->Open();
}

void CColorControls::OnRemoveLayer(int index)
{
    // Tested before the question, so the user is not asked about a layer that does not exist.
    if (index < 0 || index >= m_Layers.size())
        return;
    if (!GUI::SecurityQuery(this, tr("Layer löschen"), tr("Soll dieser Layer wirklich gelöscht werden?"), tr("Ja"),
                            tr("Nein")))
        return;
    if (RemoveLayer(index))
        emit SigUpdate(35);
}

void CColorControls::OnMoveLayerUp(int index)
{
    // The signal goes out only after a real move; a refused one at the end of the list stays
    // silent. Moving down works the same way.
    if (MoveLayerUp(index))
        emit SigUpdate(35);
}

void CColorControls::OnMoveLayerDown(int index)
{
    if (MoveLayerDown(index))
        emit SigUpdate(35);
}

void CColorControls::OnSetSrcColor(QColor colour, QPointF posRel)
{
    CColorLayer *target = nullptr;
    // The first layer in list order that is picking a source receives the colour.
    for (CColorLayer *layer : m_Layers)
        if (layer->IsPickingSrc()) {
            target = layer;
            break;
        }
    if (target) {
        SColorLayerData &d = target->Data();
        // On the first pick the colour is stored before the reset values are taken, so both are
        // the picked colour. On later picks the order is reversed and the reset values keep the
        // colour from before.
        if (d.m_bSrcFirstSet) {
            d.SetSrcColor(colour, posRel);
            target->SetSrcResetValues();
            d.m_bActive = true; // the first pick activates the layer
            // Without a destination yet, the destination starts as the source colour, limited to
            // 0..1. Clearing the flag makes the next destination pick count as a change of an
            // existing colour.
            if (d.m_bDstFirstSet) {
                d.m_fDstHue = std::clamp(d.m_fSrcHue, 0.0f, 1.0f);
                d.m_fDstSat = std::clamp(d.m_fSrcSat, 0.0f, 1.0f);
                d.m_fDstVal = std::clamp(d.m_fSrcVal, 0.0f, 1.0f);
                target->SetDstResetValues();
                d.m_bDstFirstSet = false;
            }
            d.m_bSrcFirstSet = false;
        } else {
            // The colour before this pick becomes the double-click value.
            target->SetSrcResetValues();
            d.SetSrcColor(colour, posRel);
        }
    }
    // Comes after the loop, because the picking state is what identifies the target. It also ends
    // the pick when no layer was found.
    StopPicking();
    emit SigUpdate(115);
}

void CColorControls::OnSetDstColor(QColor colour, QPointF posRel)
{
    for (CColorLayer *layer : m_Layers) {
        if (!layer->IsPickingDst())
            continue;
        SColorLayerData &d = layer->Data();
        // Follows the same order rule as the source pick: store then take reset values the first
        // time, the other way round later. The source colour and the active flag stay as they are.
        if (d.m_bDstFirstSet) {
            d.SetDstColor(colour, posRel);
            layer->SetDstResetValues();
            d.m_bDstFirstSet = false;
        } else {
            layer->SetDstResetValues();
            d.SetDstColor(colour, posRel);
        }
        break;
    }
    StopPicking();
    emit SigUpdate(115);
}

void CColorControls::OnSCOpenLayer(int index)
{
    // Toggles the layer, so the same key opens and closes it.
    if (CColorLayer *layer = Layer(index))
        layer->OnOpen(!layer->IsOpen());
}

void CColorControls::OnSCDeleteLayer()
{
    // Takes the same way as the layer's own request, so the shortcut asks for confirmation too.
    if (const CColorLayer *layer = OpenLayer())
        OnRemoveLayer(layer->Index());
}

void CColorControls::OnSCPickSourceColor()
{
    CColorLayer *layer = OpenLayer();
    // A pick that is already running is left alone rather than started again.
    if (layer && !layer->IsPickingSrc())
        layer->StartPickSrc();
}

void CColorControls::OnSCPickDestinationColor()
{
    CColorLayer *layer = ActiveOpenLayer();
    if (layer && !layer->IsPickingDst())
        layer->StartPickDst();
}

void CColorControls::OnSCInvertSelection()
{
    // Hands over the opposite of the present state, which makes the shortcut a toggle; the mask
    // shortcut does the same.
    if (CColorLayer *layer = ActiveOpenLayer())
        layer->OnInvert(!layer->Data().m_bInverted);
}

void CColorControls::OnSCCopy()
{
    if (CColorLayer *layer = ActiveOpenLayer())
        layer->OnCopy();
}

void CColorControls::OnSCPaste()
{
    if (CColorLayer *layer = ActiveOpenLayer())
        layer->OnPaste();
}

void CColorControls::OnSCShowMask()
{
    if (CColorLayer *layer = ActiveOpenLayer())
        layer->SetShowModifiedMask(!layer->Data().m_bShowModifiedMask);
}

void CColorControls::OnSCSaveMask()
{
    if (CColorLayer *layer = ActiveOpenLayer())
        layer->OnSaveModifiedMask();
}

void CColorControls::OnSCResetLayer()
{
    if (CColorLayer *layer = ActiveOpenLayer())
        layer->OnReset();
}

void CColorControls::OnSCMoveLayerUp()
{
    // An inactive layer can be moved too, since the order does not depend on its being active.
    if (CColorLayer *layer = OpenLayer())
        layer->OnMoveUp();
}

void CColorControls::OnSCMoveLayerDown()
{
    if (CColorLayer *layer = OpenLayer())
        layer->OnMoveDown();
}

// ---------------------------------------------------------------------------------------

SColorModuleShortcutKeys CColorControls::ReadShortcutKeys(CShortcutManager *manager)
{
    SColorModuleShortcutKeys keys;
    // Without a manager the result is empty, and SetUpShortcuts() then binds nothing.
    if (!manager)
        return keys;
    // Selects the section for the lookups that follow, so it has to come before the first read().
    manager->SetCategory(QStringLiteral("ColorModule"));
    const auto read = [&](const QString &action) {
        const QKeySequence key = manager->GetKeySequence(action);
        // Actions without a key are left out, so no shortcut object is made for them.
        if (!key.isEmpty())
            keys.keys.emplace_back(action, key);
    };
    for (const SColorControlsKeyAction &entry : kColorControlsKeyActions)
        read(QLatin1String(entry.action));
    for (int index = 0; index < kColorLayerLimit; ++index)
        read(colorControlsOpenAction(index));
    return keys;
}

void CColorControls::SetUpShortcuts(const SColorModuleShortcutKeys &keys)
{
    // The old shortcuts are deleted first, so a second call replaces the keys instead of binding
    // them twice.
    qDeleteAll(m_Shortcuts);
    m_Shortcuts.clear();
    for (const auto &[action, key] : keys.keys) {
        std::function<void()> run;
        // Fixed actions are tried first, then the numbered ones: "openLayer3" matches index 2. An
        // action that fits neither leaves run empty and is skipped.
        for (const SColorControlsKeyAction &entry : kColorControlsKeyActions)
            if (action == QLatin1String(entry.action))
                run = [this, slot = entry.slot] { (this->*slot)(); };
        for (int index = 0; !run && index < kColorLayerLimit; ++index)
            if (action == colorControlsOpenAction(index))
                run = [this, index] { OnSCOpenLayer(index); };
        if (!run)
            continue;
        // The list's own window-wide shortcut: it acts wherever the focus is in the module.
        auto *shortcut = new QShortcut(key, this);
        shortcut->setObjectName(QStringLiteral("CM_Key_") + action);
        connect(shortcut, &QShortcut::activated, this, run);
        m_Shortcuts.append(shortcut);
    }
}

void CColorControls::tSave(QSettings &settings) const
{
    colorControlsLog("ColorModule::CColorControls::tSave()");
    WriteColorLayerSet(settings, GetLayerData());
}

void CColorControls::tLoad(QSettings &settings)
{
    colorControlsLog("ColorModule::CColorControls::tLoad()");
    std::vector<SColorLayerData> records;
    // The records are read into a local list first; with any result other than eLoaded the present
    // layers stay.
    if (ReadColorLayerSet(settings, records) != EColorLayerSetRead::eLoaded)
        return;
    RemoveAllLayers();
    for (const SColorLayerData &record : records)
        if (AddLayer())
            m_Layers.back()->Data() = record;
}

void CColorControls::OnSaveLayerSettings()
{
    // Exceptions are caught and shown here, so they do not travel out of the slot into Qt's event
    // handling.
    try {
        GUI::SSaveFileDialog dialog;
        dialog.parent = this;
        dialog.caption = tr("Layer speichern");
        dialog.start = GUI::GetDefaultDialogPath() + QLatin1Char('/') + tr("Meine Layer");
        dialog.filters = QStringLiteral("*.%1").arg(colorControlsExtension());
        // The load dialog lists only layer-set files: a name typed without the ending gets it.
        const QString path = GUI::AskSaveFilePath(dialog);
        // An empty path means that the dialog was cancelled.
        if (path.isEmpty())
            return;
        // Remembered before writing, so the next dialog starts there even if the write fails.
        CFileDialogMemory::SetLastDialogPath(path, CFileDialogMemory::DefaultKey(), true);
        // Keys of the file that this list does not write stay; an earlier file is replaced
        // only by a whole new one.
        QString cause;
        const bool written = Helper::UpdateIniFileAtomically(
            path,
            [&](QSettings &settings) {
                // The version numbers and the layers are written in the same callback and so reach
                // the file together.
                settings.setValue(QStringLiteral("VersionMajor"), 1);
                settings.setValue(QStringLiteral("VersionMinor"), 0);
                tSave(settings);
            },
            &cause);
        if (!written)
            GUI::Critical(this, tr("Layer speichern"), GUI::WriteFailureText(path, cause), tr("Ok"));
    } catch (const std::exception &error) {
        GUI::ShowSystemError(error);
    }
}

void CColorControls::OnLoadLayerSettings()
{
    try {
        // The question is asked just when there are layers to lose; an empty list goes straight to
        // the file dialog.
        if (!m_Layers.isEmpty() &&
            !GUI::SecurityQuery(this, tr("Layer laden"), tr("Sollen bestehende Layer wirklich überschrieben werden?"),
                                tr("Ja"), tr("Nein")))
            return;
        const QString path =
            QFileDialog::getOpenFileName(this, tr("Layer einladen"), GUI::GetDefaultDialogPath(),
                                         tr("Layer (*.%1)").arg(colorControlsExtension()));
        if (path.isEmpty())
            return;
        CFileDialogMemory::SetLastDialogPath(path, CFileDialogMemory::DefaultKey(), true);
        colorControlsLog("ColorModule::CColorControls::tLoad()");
        // The whole file is read before the list changes: a damaged one changes nothing.
        std::vector<SColorLayerData> records;
        QString problem;
        switch (ReadColorLayerSetFile(path, records, &problem)) {
        // A file of another version ends the load without a message, a damaged one names the
        // problem. In both cases the list and the clipboard are untouched.
        case EColorLayerSetRead::eOtherVersion:
            return;
        case EColorLayerSetRead::eDamaged:
            GUI::Critical(this, tr("Layer laden"),
                          tr("Die Datei %1 ist beschädigt und wurde nicht geladen: %2").arg(path, problem), tr("Ok"));
            return;
        case EColorLayerSetRead::eLoaded:
            break;
        }
        RemoveAllLayers();
        for (const SColorLayerData &record : records)
            if (AddLayer())
                m_Layers.back()->Data() = record;
        // One signal after the last record, so listeners see the finished list rather than the
        // steps in between.
        emit SigUpdate(35);
    } catch (const std::exception &error) {
        GUI::ShowSystemError(error);
    }
}

} // namespace ColorModule
