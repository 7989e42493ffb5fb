// The exposure dock's edits of the series: an exposure switched on or off, made synthetic
// or loaded again, deleted, weighted or re-exposed, and the order and choice of the
// exposures as a whole. The dock only asks; the window changes the series, recalculates
// the HDR image as the real-time mode says and shows the exposure stage again.

#include "shell/main_window.h"

#include "hdr/exposure_dock.h"
#include "postprocessing/post_processing_dock.h"
#include "model/exposure_series.h"

#include "foundation/program_state.h"
#include "foundation/progress_service.h"

#include <algorithm>

namespace
{

bool ExposuresRealTime()
{
    return CProgramState::Instance()->m_bRealTime;
}

} // namespace

bool HDRMainWindow::IsExposureOfSeries(const CExposure *exposure) const
{
    // The dock may still hold an exposure that a removal took away: it is compared, never
    // followed, until it is found in the series.
    return exposure && m_pExposureSeries && m_pExposureSeries->m_Exposures.contains(const_cast<CExposure *>(exposure));
}

void HDRMainWindow::activateExposure(CExposure *pExposure, bool bActive)
{
    if (IsExposureOfSeries(pExposure)) {
        m_pExposureSeries->StoreCalculationState();
        pExposure->m_bActive = bActive;
        if (ExposuresRealTime()) {
            HDRProgressThread progress(1, GetProgressDelay());
            if (CalcSeriesHDRImage(false, true))
                updateExposureDisplay(false, true, false);
        } else {
            setRecalcEnabled(true);
        }
    }
    SetViewMode(1);
}

void HDRMainWindow::syntheticExposure(CExposure *pExposure)
{
    if (!IsExposureOfSeries(pExposure)) {
        SetViewMode(1);
        return;
    }
    const qsizetype countBefore = m_pExposureSeries->m_Exposures.size();
    const bool restoredFromFile = pExposure->m_bSynthetic && !pExposure->GetFileName().isEmpty();
    {
        // Reading the file again takes a step of its own; the import preparation of the
        // RAW development settings would add its steps here.
        HDRProgressThread progress(restoredFromFile ? 2 : 1, restoredFromFile ? 0 : GetProgressDelay());
        RunCalculation([&] {
            m_pExposureSeries->SetSyntheticExposure(pExposure, -1.0f, true, true);
            // The exposure may have been removed (and deleted) when its file could not be
            // read: only the series is asked from here on.
            if (restoredFromFile)
                m_pExposureSeries->CalcHDRImage(false, true);
        });
    }
    const bool countChanged = m_pExposureSeries->m_Exposures.size() != countBefore;
    // A removed exposure may have been the shown one.
    updateExposureDisplay(!countChanged, true, false);
    if (!ExposuresRealTime() && countChanged)
        setRecalcEnabled(true);
    SetViewMode(1);
}

void HDRMainWindow::deleteExposure(CExposure *pExposure)
{
    if (IsExposureOfSeries(pExposure)) {
        {
            HDRProgressThread progress(1, GetProgressDelay());
            RunCalculation([&] { m_pExposureSeries->RemoveExposure(pExposure, true, false); });
        }
        updateExposureDisplay(false, true, false);
        setRecalcEnabled(false);
    }
    SetViewMode(1);
}

void HDRMainWindow::globalWeightChanged(CExposure *pExposure, float fGlobalWeight)
{
    if (IsExposureOfSeries(pExposure)) {
        // A weight of -1 marks the weights of the dock's presets; any other change leaves
        // the preset choice of the exposure dock for the user's own weights.
        if (m_pExposureSeriesDock && !(pExposure->m_fGlobalWeight == -1.0f))
            m_pExposureSeriesDock->ResetPresetToIndex(0);
        m_pExposureSeries->StoreCalculationState();
        pExposure->m_fGlobalWeight = fGlobalWeight;
        if (m_pExposureSeries->HasCalculationStateChanged(false)) {
            if (ExposuresRealTime()) {
                HDRProgressThread progress(1, GetProgressDelay());
                if (CalcSeriesHDRImage(false, true))
                    updateExposureDisplay(true, true, true);
            } else {
                setRecalcEnabled(true);
            }
        }
    }
    SetViewMode(1);
}

void HDRMainWindow::synExposureValueChanged(CExposure *pExposure, float fExposureValue)
{
    // A NaN on either side counts as a change.
    if (IsExposureOfSeries(pExposure) && !(pExposure->m_fExposureValue == fExposureValue)) {
        m_pExposureSeries->StoreCalculationState();
        bool recalculated = false;
        {
            HDRProgressThread progress(1, GetProgressDelay());
            CExposure *master = m_pExposureSeries->m_pMaster;
            RunCalculation([&] {
                if (pExposure->m_bSynthetic) {
                    // Without a master there is nothing to re-expose from (and no source
                    // would read the photograph again).
                    if (master)
                        pExposure->MakeSynthetic(master, fExposureValue);
                } else {
                    pExposure->ReExpose(fExposureValue);
                    if (pExposure == master)
                        m_pExposureSeries->UpdateSyntheticExposures();
                }
            });
            if (ExposuresRealTime())
                recalculated = CalcSeriesHDRImage(false, true);
        }
        if (!ExposuresRealTime() || recalculated)
            updateExposureDisplay(true, true, true);
        if (m_pShownExposure)
            updateHistogram();
        if (!ExposuresRealTime())
            setRecalcEnabled(true);
    }
    SetViewMode(1);
}

void HDRMainWindow::InvertExposureOrder()
{
    if (!m_pExposureSeries)
        return;
    const int count = int(m_pExposureSeries->m_Exposures.size());
    for (int i = 0; i < count / 2; ++i)
        m_pExposureSeries->SwapExposures(i, count - 1 - i);
    geometryClicked();
    updateExposureDisplay(false, true, false);
    SetViewMode(1);
}

void HDRMainWindow::SkipImages(int n)
{
    if (!m_pExposureSeries)
        return;
    const int step = std::max(1, n);
    for (int i = 0; i < int(m_pExposureSeries->m_Exposures.size()); ++i)
        m_pExposureSeries->m_Exposures[i]->m_bActive = i % step == 0;
    geometryClicked();
    updateExposureDisplay(false, true, false);
    SetViewMode(1);
}

void HDRMainWindow::ActivateAllExposures()
{
    if (!m_pExposureSeries)
        return;
    for (CExposure *exposure : std::as_const(m_pExposureSeries->m_Exposures))
        exposure->m_bActive = true;
    geometryClicked();
    updateExposureDisplay(false, true, false);
    SetViewMode(1);
}

void HDRMainWindow::OpenSelectivePainter(bool showTransferWindow, bool showTransferDirect)
{
    if (m_pPostProcessingDockWidget)
        m_pPostProcessingDockWidget->selectivePainterOpen(showTransferWindow, showTransferDirect);
}

void HDRMainWindow::RefreshExposureDock()
{
    // The exposure dock forgets the exposure selected in its group box.
    if (m_pExposureSeriesDock && m_pExposureSeries)
        m_pExposureSeriesDock->ClearAllSelectedExposureDockStates(m_pExposureSeries);
}
