#pragma once
// What a style switch refreshes on the HDR operator dock (the interface lies with the
// style switch in the foundation), and the panel style the dock applies.

#include "foundation/dock_style_interfaces.h"

class QWidget;

// The panel style of the operator dock, expanded and set on panel; a null panel is ignored.
void ApplyOperatorPanelStyle(QWidget *panel);
