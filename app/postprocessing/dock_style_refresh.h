#pragma once
// What a style switch refreshes on the post-processing and presets docks. The docks
// implement these interfaces; the main window hands them to the style switch.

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
