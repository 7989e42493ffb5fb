// Changes to the make-up of a series after loading: an exposure turned synthetic or back
// into its photograph, a new synthetic exposure, and the removal of an exposure.

#include "model/exposure_series.h"

#include "foundation/program_state.h"

#include <memory>

namespace
{

// Removes the exposure from the list; false when it is not there (or it is the master and
// the master may not go).
bool TakeOut(CExposureSeries &series, CExposure *exposure, bool deleteIt, bool allowMaster)
{
    if (!exposure || (!allowMaster && exposure == series.m_pMaster))
        return false;
    const qsizetype index = series.m_Exposures.indexOf(exposure);
    if (index < 0)
        return false;
    series.m_Exposures.removeAt(index);
    // The removed exposure is never touched again: a deleted master must not be chosen.
    if (exposure == series.m_pMaster)
        series.m_pMaster = nullptr;
    if (deleteIt)
        delete exposure;
    return true;
}

} // namespace

bool CExposureSeries::SetSyntheticExposure(CExposure *exposure, float value, bool append, bool recalculate)
{
    const auto holdsOne = [this] { return m_Exposures.size() == 1; };
    if (exposure) {
        if (exposure == m_pMaster || !m_Exposures.contains(exposure))
            return holdsOne();
        if (exposure->m_bSynthetic) {
            if (!exposure->MakeSynthetic(nullptr, value)) {
                RemoveExposure(exposure, true, false);
                return holdsOne();
            }
            UpdateMaster();
            SortExposures();
        } else if (!exposure->MakeSynthetic(m_pMaster, -1.0f)) {
            RemoveExposure(exposure, true, false);
            return holdsOne();
        }
    } else {
        if (holdsOne())
            return true;
        // A series without a master has nothing to re-expose from.
        if (!m_pMaster)
            return holdsOne();
        const bool reserved = AcquireReserve();
        std::unique_ptr<CExposure> created;
        if (reserved) {
            created = std::make_unique<CExposure>();
            if (!created->MakeSynthetic(m_pMaster, value))
                created.reset();
        } else {
            ReportOutOfMemory();
        }
        ReleaseReserve();
        if (!created)
            return holdsOne();
        if (append)
            m_Exposures.append(created.release());
        else
            m_Exposures.prepend(created.release());
    }
    if (recalculate && CProgramState::Instance()->m_bRealTime)
        CalcHDRImage(false, true);
    return holdsOne();
}

void CExposureSeries::RemoveExposure(CExposure *exposure, bool deleteIt, bool allowMaster)
{
    if (!TakeOut(*this, exposure, deleteIt, allowMaster) || m_Exposures.isEmpty())
        return;
    UpdateMaster();
    CalcHDRImage(false, true);
}

void CExposureSeries::DetachExposure(CExposure *exposure, bool deleteIt, bool updateMaster)
{
    if (TakeOut(*this, exposure, deleteIt, updateMaster) && updateMaster && !m_Exposures.isEmpty())
        UpdateMaster();
}
