// The two engine-wide switches of the selected filters group: the panorama mode, in which
// the neighbourhood operators treat the left and right picture edges as joined, and the
// radius display of the main view. Both hold for every calculation that starts after the
// switch, and are not part of the current settings.

#include "postprocessing/post_processing_dock.h"

#include "model/exposure_series.h"
#include "foundation/main_window_hooks.h"

#include "core/engine_state.h"
#include "pipeline/post_processing.h"
#include "foundation/GUI/push_buttons.h"

#include <QCheckBox>

void HDRPostProcessingDockWidget::panoramaModeClicked()
{
    MP_UI_SetPanoramaMode(m_pPanoramaModeCheckBox->isChecked() ? 1 : 0);
    // The series image depends on the mode too; the series skips the work when its
    // stored calculation state is unchanged. It is calculated here, outside the main
    // window's calculations, so the preset previews are held off by hand.
    if (CExposureSeries *series = g_pCurrentExposureSeries) {
        if (g_MainWindowHooks)
            g_MainWindowHooks->PausePresetPreviews();
        series->CalcHDRImage(false, true);
        if (g_MainWindowHooks)
            g_MainWindowHooks->ResumePresetPreviews();
    }
    RecalculateAfterChange(ERecalculation::Unpaused);
}

void HDRPostProcessingDockWidget::radiusDisplayClicked()
{
    MP_UI_SetShowRadius(m_pRadiusDisplayButton->isChecked() ? 1 : 0);
    RecalculateAfterChange(ERecalculation::Unpaused);
}
