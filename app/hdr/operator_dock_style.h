#pragma once
// What a style switch refreshes on the HDR operator dock. The dock implements this
// interface; the main window hands it to the style switch.

class QWidget;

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

// The panel style of the operator dock, expanded and set on panel; a null panel is ignored.
void ApplyOperatorPanelStyle(QWidget *panel);
