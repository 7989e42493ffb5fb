#pragma once
// The scrolling list of colour layers in the colour-module window: it adds (up to ten),
// removes and reorders the layers, keeps a clipboard record for copy and paste, hands the
// colours picked in the zoom view to the picking layer, offers the shortcut slots that
// act on the open layer, and saves and loads the whole list as a layer-set file.

#include "colormodule/color_layer_data.h"
#include "foundation/GUI/section_frames.h"

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QPointF>
#include <QString>

#include <utility>
#include <vector>

class CShortcutManager;
class QPushButton;
class QSettings;
class QShortcut;
class QVBoxLayout;

namespace ColorModule
{

class CColorLayer;

// The layer list's keys of the category "ColorModule" of "shortcuts.ini", read when the
// main window reads all the program's keys (the module is built on first use): each action
// that has a key, with that key.
struct SColorModuleShortcutKeys {
    std::vector<std::pair<QString, QKeySequence>> keys;
};

// What the list asks of the module window around it: its abort shortcut, the zoom view's
// colour-wheel display and mask saving, whether a pick runs and the realtime switch.
class IColorControlsOwner
{
public:
    virtual ~IColorControlsOwner() = default;
    virtual void SetAbortShortcutEnabled(bool on) = 0;
    virtual bool IsAbortShortcutEnabled() const = 0;
    virtual void SetShowColorWheel(bool show) = 0;
    virtual void SaveModifiedMask() = 0;
    virtual bool IsPicking() const = 0;
    virtual bool Realtime() const = 0;
};

// Keeps its scroll position while the list is disabled during a pick.
class CScrollArea : public GUI::CScrollArea
{
    Q_OBJECT
public:
    explicit CScrollArea(QWidget *parent = nullptr);
    void RestoreScrollPosition();

public slots:
    void VerticalRangeChanged(int, int);

protected:
    int m_iRememberedScrollValue = -1; // -1: none
};

class CColorControls : public CScrollArea
{
    Q_OBJECT
public:
    explicit CColorControls(IColorControlsOwner *owner, QWidget *parent = nullptr);
    ~CColorControls() override;

    IColorControlsOwner *Owner() const { return m_pOwner; }
    int LayerCount() const { return int(m_Layers.size()); }
    CColorLayer *Layer(int index) const;
    CColorLayer *OpenLayer() const;
    int OpenLayerIndex() const;
    std::vector<SColorLayerData> GetLayerData() const;
    bool IsPickingSrc() const;
    bool IsPickingDst() const;
    bool IsShowingModifiedMask() const;
    void StopPicking();
    void UpdateControls(unsigned flags);
    void RemoveAllLayers();
    bool AddLayer();
    bool RemoveLayer(int index);
    bool MoveLayerUp(int index);
    bool MoveLayerDown(int index);
    void SetDisabledWhilePicking(bool on) { m_bDisabledWhilePicking = on; }

    void tSave(QSettings &settings) const;
    void tLoad(QSettings &settings);

    // The actions are named after the shortcut slots: "newLayer", "openLayer1" to
    // "openLayer10" (the layers by their numbers), "deleteLayer", "pickSourceColor",
    // "pickDestinationColor", "invertSelection", "copy", "paste", "showMask", "saveMask",
    // "resetLayer", "moveLayerUp" and "moveLayerDown".
    static SColorModuleShortcutKeys ReadShortcutKeys(CShortcutManager *manager);
    // One shortcut per key, over the whole module window; like the list's buttons they
    // rest while the list waits for a pick.
    void SetUpShortcuts(const SColorModuleShortcutKeys &keys);
    const QList<QShortcut *> &Shortcuts() const { return m_Shortcuts; }

    // The clipboard record for copy and paste between layers.
    bool IsClipboardFilled() const { return m_bClipboardFilled; }
    const SColorLayerData &Clipboard() const { return m_Clipboard; }
    void SetClipboard(const SColorLayerData &data);

    QPushButton *AddButton() const { return m_pAddButton; }
    QPushButton *SaveButton() const { return m_pSaveButton; }
    QPushButton *LoadButton() const { return m_pLoadButton; }

signals:
    void SigUpdate(uint flags);

public slots:
    void OnUpdate(uint flags);
    void OnAddLayer();
    void OnSCNewLayer() { OnAddLayer(); }
    void OnSaveLayerSettings();
    void OnLoadLayerSettings();
    void OnRemoveLayer(int index);
    void OnMoveLayerUp(int index);
    void OnMoveLayerDown(int index);
    void OnSetSrcColor(QColor colour, QPointF posRel);
    void OnSetDstColor(QColor colour, QPointF posRel);
    void OnSCOpenLayer(int index);
    void OnSCDeleteLayer();
    void OnSCPickSourceColor();
    void OnSCPickDestinationColor();
    void OnSCInvertSelection();
    void OnSCCopy();
    void OnSCPaste();
    void OnSCShowMask();
    void OnSCSaveMask();
    void OnSCResetLayer();
    void OnSCMoveLayerUp();
    void OnSCMoveLayerDown();

private:
    void UpdateLayout();
    void Renumber();
    CColorLayer *ActiveOpenLayer() const;
    void NudgeCursor();

    IColorControlsOwner *m_pOwner;
    bool m_bDisabledWhilePicking = true;
    QPushButton *m_pAddButton = nullptr;
    QPushButton *m_pSaveButton = nullptr;
    QPushButton *m_pLoadButton = nullptr;
    QVBoxLayout *m_pLayersLayout = nullptr;
    QList<CColorLayer *> m_Layers;
    QList<QShortcut *> m_Shortcuts;
    bool m_bClipboardFilled = false;
    SColorLayerData m_Clipboard;
};

} // namespace ColorModule
