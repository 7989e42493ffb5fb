#pragma once
// What a switch of the interface style refreshes on the docks. The HDR operator, the
// post-processing and the presets docks implement these interfaces; the main window hands
// them to the style switch through its hooks.

class IOperatorDockStyle
{
public:
    virtual ~IOperatorDockStyle() = default;
    // Gives the scroll panel (when it exists) the transparent panel style.
    virtual void RefreshPanelStyle() = 0;
    // Green style on the three confirming buttons, red on the discarding one.
    virtual void RefreshButtonStyles() = 0;
    virtual bool IsDockVisible() const = 0;
};

class IPostProcessingDockStyle
{
public:
    virtual ~IPostProcessingDockStyle() = default;
    // Green style on three of the dock's buttons, red on a fourth.
    virtual void RefreshButtonStyles() = 0;
    virtual bool IsDockVisible() const = 0;
    virtual void RepaintDock() = 0;
};

// A preset box of the presets dock.
class IPresetGroupBoxStyle
{
public:
    virtual ~IPresetGroupBoxStyle() = default;
    // Selects the box's preset again, as a click on its label does.
    virtual void labelClicked() = 0;
    virtual void SetLabelHighlighted(bool highlighted) = 0;
    virtual void RepaintBox() = 0;
};

class IPresetsDockStyle
{
public:
    virtual ~IPresetsDockStyle() = default;
    virtual bool IsDockVisible() const = 0;
    // The first preset box whose label is highlighted, or null.
    virtual IPresetGroupBoxStyle *getSelectedPresetBox() = 0;
};
