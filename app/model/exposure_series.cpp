/*
 * Keeps the list of exposures and the decisions that hang on it: their order, which one is the
 * master, and whether the image has to be computed again. UpdateMaster chooses by average
 * luminance and, when the master changes, has UpdateSyntheticExposures rebuild the synthetic
 * exposures from it. StoreCalculationState takes a snapshot that HasCalculationStateChanged later
 * compares position by position, so a new order counts as a change too. The reserve block is
 * counted by its users, so every AcquireReserve needs a ReleaseReserve. Nothing here locks the
 * list; only the generation counter is atomic.
 */
#include "model/exposure_series.h"

#include "foundation/options_access.h"
#include "foundation/program_state.h"
#include "pipeline/pipeline_hooks.h"
#include "pipeline/post_processing.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_conversion.h"
#include "core/params.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

bool LogOn()
{
    return MP_UI_GetLogOutput() != 0;
}

} // namespace

// Takes over as the current series without deleting or remembering the one that was current
// before; whoever made that one still has to delete it.
CExposureSeries::CExposureSeries()
{
    RaiseImageGeneration();
    g_pCurrentExposureSeries = this;
}

void CExposureSeries::RaiseImageGeneration()
{
    // One count for all series, so that a new series at a freed one's address differs.
    static std::atomic<uint64_t> s_LastImageGeneration{0};
    // Increment and read are one atomic step, so two series cannot draw the same number. The first
    // number given out is 1.
    m_uImageGeneration = ++s_LastImageGeneration;
}

CExposureSeries::~CExposureSeries()
{
    for (CExposure *exposure : std::as_const(m_Exposures))
        delete exposure;
    m_Exposures.clear();
    // Both blocks come from std::malloc, and freeing null does nothing. The reserve goes here even
    // if shares of it were not given back.
    std::free(m_pDepthMap);
    std::free(m_pReserve);
    // Another series that is current (the main window's, while the batch window drops
    // its own) stays current.
    if (g_pCurrentExposureSeries == this)
        g_pCurrentExposureSeries = nullptr;
}

int CExposureSeries::GetActiveCount() const
{
    return int(
        std::count_if(m_Exposures.cbegin(), m_Exposures.cend(), [](const CExposure *e) { return e->m_bActive; }));
}

void CExposureSeries::SwapExposures(int i, int j)
{
    m_Exposures.swapItemsAt(i, j);
}

void CExposureSeries::SortExposures()
{
    const qsizetype count = m_Exposures.size();
    if (count < 2)
        return;
    // Each pass carries the brightest remaining exposure to the end: 0.5, 0.2, 0.3 becomes 0.2,
    // 0.3, 0.5 in the first. The strict comparison is what leaves equal luminances in their order.
    for (qsizetype pass = 0; pass < count; ++pass)
        for (qsizetype j = 0; j + 1 < count; ++j)
            if (m_Exposures[j]->m_fAvgLuminance > m_Exposures[j + 1]->m_fAvgLuminance)
                m_Exposures.swapItemsAt(j, j + 1);
}

void CExposureSeries::AddBatchExposure(CExposure *exposure)
{
    if (!exposure || m_Exposures.size() >= 3)
        return;
    // Must come before the append, which ends the empty state. Sizes of later exposures are not
    // compared with the series here.
    if (m_Exposures.isEmpty()) {
        m_iWidth = exposure->m_iWidth;
        m_iHeight = exposure->m_iHeight;
        m_iWidthPrev = exposure->m_iWidthPrev;
        m_iHeightPrev = exposure->m_iHeightPrev;
    }
    m_Exposures.append(exposure);
    SortExposures();
}

namespace
{

// The caller names the full-size and the preview member, and the preview mode picks one at the
// time of the call, so a pointer obtained earlier does not follow a switch of the mode.
template <class Buffer>
Buffer *OfPresentMode(const QVector<CExposure *> &exposures, int n, Buffer *CExposure::*full,
                      Buffer *CExposure::*preview)
{
    if (exposures.isEmpty())
        return nullptr;
    // Position 5 in a series of three gives the last exposure, -1 the first. The empty series has
    // to be ruled out before, since std::clamp needs an upper bound that is not below the lower
    // one.
    const CExposure *e = exposures[std::clamp(qsizetype(n), qsizetype(0), exposures.size() - 1)];
    return CProgramState::Instance()->m_bPreviewMode ? e->*preview : e->*full;
}

} // namespace

uint16_t *CExposureSeries::GetExposureImage(int n) const
{
    // The template argument is spelled out because these members are named through the base class;
    // deduction would not convert them to members of CExposure.
    return OfPresentMode<uint16_t>(m_Exposures, n, &IExposure::m_pImage, &IExposure::m_pImagePrev);
}

uint16_t *CExposureSeries::GetExposureWeightPlane(int n) const
{
    return OfPresentMode<uint16_t>(m_Exposures, n, &CExposure::m_pWeight, &CExposure::m_pWeightPrev);
}

int16_t *CExposureSeries::GetExposureDeGhostPlane(int n) const
{
    return OfPresentMode<int16_t>(m_Exposures, n, &CExposure::m_pDeGhost, &CExposure::m_pDeGhostPrev);
}

QString CExposureSeries::GetExposureFileName(int n) const
{
    if (m_Exposures.isEmpty())
        return QString();
    return m_Exposures[std::clamp(qsizetype(n), qsizetype(0), m_Exposures.size() - 1)]->GetFileName();
}

// Sorts a separate list of the loaded exposures, so the series keeps its own order. Synthetic ones
// cannot be chosen, as they are themselves computed from the master. Without a loaded exposure the
// present master stays.
void CExposureSeries::UpdateMaster()
{
    std::vector<CExposure *> loaded;
    for (CExposure *e : std::as_const(m_Exposures)) {
        if (e->m_bSynthetic)
            continue;
        e->m_bMaster = false;
        loaded.push_back(e);
    }
    if (loaded.empty())
        return;
    // Equal luminances keep their series order.
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const CExposure *a, const CExposure *b) { return a->m_fAvgLuminance < b->m_fAvgLuminance; });
    const bool log = LogOn();
    // The middle exposure (index 2 of 4) stays chosen only if no distance below is under 1.
    size_t n = loaded.size() / 2;
    if (log)
        std::printf("UpdateMaster()\n");

    // The base leans towards the darkest well-exposed shot, which keeps the most highlight
    // detail; shots outside 0.07 .. 0.9 are too dark or too bright to count.
    float minimum = 1.0f, maximum = 0.0f;
    for (size_t i = 0; i < loaded.size(); ++i) {
        const float luminance = loaded[i]->m_fAvgLuminance;
        const bool inRange = luminance >= 0.07f && luminance <= 0.9f;
        if (inRange) {
            minimum = std::min(minimum, luminance);
            maximum = std::max(maximum, luminance);
        }
        if (log)
            std::printf("%sExposure: %d - Lum: %f\n", inRange ? "->" : "  ", int(i), double(luminance));
    }
    // For luminances 0.05, 0.2, 0.4 and 0.8 the first is out of range, so the base is 0.7 x 0.2 +
    // 0.3 x 0.8 = 0.38 and the 0.4 shot wins. With none in range the starting values 1 and 0
    // remain, which the comparison recognises.
    const float base = maximum >= minimum ? 0.7f * minimum + 0.3f * maximum : 0.25f;
    if (log)
        std::printf("MinLum: %f - MaxLum: %f -> BaseLum: %f\n", double(minimum), double(maximum), double(base));
    float bestDistance = 1.0f;
    // Shots out of range shape no base but still compete here: 0.03 and 0.95 give the base 0.25,
    // and 0.03 is nearer. On a tie the darker one wins, because the list is sorted and the
    // comparison strict.
    for (size_t i = 0; i < loaded.size(); ++i) {
        const float distance = std::fabs(loaded[i]->m_fAvgLuminance - base);
        if (distance < bestDistance) {
            bestDistance = distance;
            n = i;
        }
    }
    if (log) {
        std::printf("Masterindex: %d (%d) - Lum: %f\n", int(n), int(loaded.size()), double(loaded[n]->m_fAvgLuminance));
        std::fflush(stdout);
    }

    // The old master is written to, so it must still exist: code that deletes it has to clear
    // m_pMaster first. Its flag is cleared separately because the loop above passes over a master
    // that has become synthetic.
    CExposure *previous = m_pMaster;
    if (previous)
        previous->m_bMaster = false;
    m_pMaster = loaded[n];
    m_pMaster->m_bMaster = true;
    // m_pMaster has to be set by now, since UpdateSyntheticExposures reads it. If the same master
    // is chosen again, the synthetic exposures are not recomputed.
    if (m_pMaster != previous) {
        UpdateSyntheticExposures();
        m_pMaster->GetExif(nullptr, nullptr);
    }
}

void CExposureSeries::UpdateSyntheticExposures()
{
    // Without a master there is nothing to compute from (and a synthetic exposure given no
    // source would turn back into its photograph).
    if (!m_pMaster)
        return;
    for (CExposure *e : std::as_const(m_Exposures))
        if (e->m_bSynthetic && e != m_pMaster)
            e->MakeSynthetic(m_pMaster, e->m_fExposureValue);
}

bool CExposureSeries::AcquireReserve()
{
    if (!m_pReserve)
        m_pReserve = std::malloc(kReserveBytes);
    // Counted even when the allocation failed, so that the caller's ReleaseReserve balances. A
    // later call tries the allocation again.
    ++m_iReserveUsers;
    return m_pReserve != nullptr;
}

void CExposureSeries::ReleaseReserve()
{
    // A release without a holder is ignored, which keeps the count from going negative.
    if (m_iReserveUsers <= 0)
        return;
    if (--m_iReserveUsers == 0) {
        std::free(m_pReserve);
        m_pReserve = nullptr;
    }
}

void CExposureSeries::StoreCalculationState()
{
    // The exposure pointers are stored for comparison only and are not followed later, so the
    // snapshot may outlive the exposures it names.
    m_StoredState.entries.clear();
    for (const CExposure *e : std::as_const(m_Exposures))
        m_StoredState.entries.push_back({e, e->m_fAvgLuminance, e->m_fGlobalWeight, e->m_bActive, e->m_bMaster,
                                         e->m_bSynthetic, e->m_fExposureValue});
    m_StoredState.operatorName = m_sOperatorName;
    std::memcpy(m_StoredState.operatorParams, m_fOperatorParams, sizeof(m_fOperatorParams));
}

bool CExposureSeries::HasCalculationStateChanged(bool clear)
{
    // A series that lost its last exposures differs too, though every exposure it still
    // has is as stored.
    bool changed =
        m_StoredState.operatorName != m_sOperatorName || m_StoredState.entries.size() != size_t(m_Exposures.size());
    // Indexing the stored entries by i is valid because a difference in count has already set
    // changed, which keeps the loop from starting.
    for (qsizetype i = 0; i < m_Exposures.size() && !changed; ++i) {
        const SStoredExposure &s = m_StoredState.entries[size_t(i)];
        const CExposure *e = m_Exposures[i];
        // Exact comparisons on purpose: any change of a value is a change of the image.
        changed = s.exposure != e || !(s.avgLuminance == e->m_fAvgLuminance) ||
                  !(s.globalWeight == e->m_fGlobalWeight) || s.active != e->m_bActive || s.master != e->m_bMaster ||
                  s.synthetic != e->m_bSynthetic || !(s.exposureValue == e->m_fExposureValue);
    }
    // All rows and columns are compared, whether or not the method uses them. Written as a negated
    // equality, a NaN counts as a change.
    for (int row = 0; row < kParameterRows && !changed; ++row)
        for (int column = 0; column < kParameterColumns && !changed; ++column)
            changed = !(m_StoredState.operatorParams[row][column] == m_fOperatorParams[row][column]);
    if (clear)
        m_StoredState = SHDRCalculationState();
    return changed;
}

void CExposureSeries::ApplyLuminanceWeights()
{
    if (g_OptionSwitches)
        g_OptionSwitches->ApplyLuminanceWeights();
}

// IMG_1001 to IMG_1005 share "IMG_100" and give "IMG_1001_2_3_4_5", 16 characters. With a
// maxLength of 15 the result is "IMG_1001_2___5". The short form is not measured again, so
// maxLength chooses the form rather than guaranteeing a length.
QString CExposureSeries::GetResultBaseName(int maxLength) const
{
    QStringList names;
    for (const CExposure *e : std::as_const(m_Exposures)) {
        if (!e || e->m_bSynthetic)
            continue;
        const QString name = e->GetFileName();
        // Only the last ending goes: "a.b.tif" becomes "a.b".
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        names.append(dot < 0 ? name : name.left(dot));
    }
    if (names.isEmpty())
        return QString();
    // The host application's plug-in lists its images the other way round.
    const bool descending = PP_Host().pluginSourceApplication() == QLatin1String("Lightroom");
    std::stable_sort(names.begin(), names.end(), [descending](const QString &a, const QString &b) {
        // Descending swaps the operands instead of negating the result, since a sort needs equal
        // names to compare as not less in both directions.
        return descending ? b.toLower() < a.toLower() : a.toLower() < b.toLower();
    });

    qsizetype common = names.first().size();
    if (names.size() > 1) {
        qsizetype shortest = names.first().size();
        for (const QString &name : std::as_const(names))
            shortest = std::min(shortest, name.size());
        common = 0;
        // The common beginning grows by one character until a name disagrees. It is case-sensitive
        // although the sorting is not: "Img_1" and "IMG_2" share only "I".
        for (qsizetype j = 1; j <= shortest; ++j) {
            const QStringView start = QStringView(names.first()).left(j);
            if (!std::all_of(names.cbegin(), names.cend(), [&](const QString &n) { return n.startsWith(start); }))
                break;
            common = j;
        }
    }
    QString result = names.first();
    // A name equal to the common beginning adds nothing but the "_".
    for (qsizetype i = 1; i < names.size(); ++i)
        result += QLatin1Char('_') + names[i].mid(common);
    if (result.size() > maxLength) {
        result = names.first();
        if (names.size() >= 2)
            result += QLatin1Char('_') + names[1].mid(common);
        if (names.size() >= 3)
            result += QStringLiteral("___") + names.last().mid(common);
    }
    return result;
}
