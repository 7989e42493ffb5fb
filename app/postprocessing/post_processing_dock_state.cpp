// What concerns the dock as a whole rather than one area: its part of the reset for a
// new project.

#include "postprocessing/post_processing_dock.h"

#include "foundation/GUI/push_buttons.h"

void HDRPostProcessingDockWidget::ResetFilterCategories()
{
    // The all-categories button's own slot checks the category toggles and refills the list.
    m_pFilterAllButton->click();
}

void HDRPostProcessingDockWidget::ResetSelectivePainterButtons()
{
    // Only the checked states: their slots would switch the engine and recalculate, and
    // the engine values are reset with the document.
    m_pSelectivePainterOptimizerButton->setChecked(false);
    m_pSelectivePainterActiveButton->setChecked(true);
}
