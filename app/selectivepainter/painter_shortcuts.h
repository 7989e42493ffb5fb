#pragma once
// The keyboard shortcuts of the selective painter window, category "SelectivePainter" of
// "shortcuts.ini". The keys are read once, when the main window reads all its shortcuts;
// the shortcuts themselves are made on the window's widgets each time the window builds
// them, with window context, so they work while the painter window is active. An action
// without a key gets no shortcut.

#include <QKeySequence>

#include <array>
#include <functional>

class CSePa_Image;
class CSePa_MaskDisplayControls;
class CSePa_PaintControls;
class CShortcutManager;
class QAbstractButton;

// The widgets the shortcuts go to; any of them may be null, its shortcuts are then left out.
struct SSePa_ShortcutTargets {
    CSePa_MaskDisplayControls *maskDisplay = nullptr;
    CSePa_Image *canvas = nullptr;
    CSePa_PaintControls *paint = nullptr;
    // The mask panel's undo and redo buttons, looked up when the shortcuts are made; an
    // empty function or a null button gives no shortcut.
    std::function<QAbstractButton *()> undoButton;
    std::function<QAbstractButton *()> redoButton;
};

class CSePa_ShortcutKeys
{
public:
    // One entry per shortcut of the window, in the order the keys are read.
    enum EShortcut {
        eOpacityOverwriteMin,
        eOpacityOverwriteMax,
        eZoomIn,
        eZoomOut,
        eZoom1To1,
        ePaintModeAdd,
        ePaintModeAddClip,
        ePaintModeSubtract,
        ePaintModeSubtractClip,
        ePaintModeSmooth,
        ePaintModePick,
        ePaintModeFill,
        eBrushModeFill,
        eBrushModeRaycast,
        eBrushSizePlusA,
        eBrushSizePlusB,
        eBrushSizePlusBFast,
        eBrushSizeMinusA,
        eBrushSizeMinusB,
        eBrushSizeMinusBFast,
        eBrushOpacityPlus,
        eBrushOpacityMinus,
        eBrushEdgeDetectPlus,
        eBrushEdgeDetectMinus,
        eBrushSoftnessPlus,
        eBrushSoftnessMinus,
        eUndo,
        eRedo,
        eShortcutCount
    };

    // Reads every key of the category from the manager; nothing without a manager.
    void Read(CShortcutManager *manager);
    // The key of an entry; empty when it has none.
    QKeySequence Key(EShortcut shortcut) const { return m_Keys[shortcut]; }
    // Makes and connects the shortcut of every entry with a key whose widget exists.
    void Attach(const SSePa_ShortcutTargets &targets) const;

private:
    std::array<QKeySequence, eShortcutCount> m_Keys;
};
