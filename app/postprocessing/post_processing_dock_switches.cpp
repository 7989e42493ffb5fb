// The two engine-wide switches of the selected filters group: the panorama mode, in which
// the neighbourhood operators treat the left and right picture edges as joined, and the
// radius display of the main view. Both hold for every calculation, the preset previews
// included, and are not part of the current settings; they recalculate without pausing
// the previews.

#include "postprocessing/post_processing_dock.h"

#include "model/exposure_series.h"

#include "core/engine_state.h"
#include "pipeline/post_processing.h"
#include "foundation/GUI/push_buttons.h"

#include <QCheckBox>

void HDRPostProcessingDockWidget::panoramaModeClicked()
{
    MP_UI_SetPanoramaMode(m_pPanoramaModeCheckBox->isChecked() ? 1 : 0);
    // The series image depends on the mode too; the series skips the work when its
    // stored calculation state is unchanged.
    if (CExposureSeries *series = g_pCurrentExposureSeries)
        series->CalcHDRImage(false, true);
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::radiusDisplayClicked()
{
    MP_UI_SetShowRadius(m_pRadiusDisplayButton->isChecked() ? 1 : 0);
    RecalculateAfterChange(ERecalculation::Unpaused);
}
