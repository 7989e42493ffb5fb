#include "model/exposure_series.h"

#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "opencl/opencl_manager.h"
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
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

// Progress step of preparing the series image.
constexpr uint32_t kHDRStep = 3;

bool LogOn()
{
    return MP_UI_GetLogOutput() != 0;
}

} // namespace

CExposureSeries::CExposureSeries()
{
    g_pCurrentExposureSeries = this;
}

CExposureSeries::~CExposureSeries()
{
    for (CExposure *exposure : std::as_const(m_Exposures))
        delete exposure;
    m_Exposures.clear();
    g_pCurrentExposureSeries = nullptr;
}

int CExposureSeries::GetActiveCount() const
{
    return int(std::count_if(m_Exposures.cbegin(), m_Exposures.cend(), [](const CExposure *e) { return e->m_bActive; }));
}

void CExposureSeries::StoreCalculationState()
{
    m_StoredState.entries.clear();
    for (const CExposure *e : std::as_const(m_Exposures))
        m_StoredState.entries.push_back(
            {e, e->m_fAvgLuminance, e->m_fGlobalWeight, e->m_bActive, e->m_bMaster, e->m_bSynthetic, e->m_fExposureValue});
    m_StoredState.operatorName = m_sOperatorName;
    std::memcpy(m_StoredState.operatorParams, m_fOperatorParams, sizeof(m_fOperatorParams));
}

bool CExposureSeries::HasCalculationStateChanged(bool clear)
{
    bool changed = m_StoredState.operatorName != m_sOperatorName;
    for (qsizetype i = 0; i < m_Exposures.size() && !changed; ++i) {
        if (size_t(i) >= m_StoredState.entries.size()) {
            changed = true;
            break;
        }
        const SStoredExposure &s = m_StoredState.entries[size_t(i)];
        const CExposure *e = m_Exposures[i];
        // Exact comparisons on purpose: any change of a value is a change of the image.
        changed = s.exposure != e || !(s.avgLuminance == e->m_fAvgLuminance) ||
                  !(s.globalWeight == e->m_fGlobalWeight) || s.active != e->m_bActive || s.master != e->m_bMaster ||
                  s.synthetic != e->m_bSynthetic || !(s.exposureValue == e->m_fExposureValue);
    }
    for (int row = 0; row < kParameterRows && !changed; ++row)
        for (int column = 0; column < kParameterColumns && !changed; ++column)
            changed = !(m_StoredState.operatorParams[row][column] == m_fOperatorParams[row][column]);
    if (clear)
        m_StoredState = SHDRCalculationState();
    return changed;
}

const uint16_t *CExposureSeries::ReferenceImage(bool preview) const
{
    std::vector<const CExposure *> active;
    for (const CExposure *e : std::as_const(m_Exposures))
        if (e->m_bActive)
            active.push_back(e);
    if (active.empty())
        return nullptr;
    const CExposure *reference = nullptr;
    for (const CExposure *e : active)
        if (e->m_bMaster)
            reference = e;
    if (!reference)
        for (const CExposure *e : active)
            if (e->m_fAvgLuminance < 0.5f)
                reference = e;
    if (!reference)
        reference = active[active.size() / 2];
    return preview ? reference->m_pImagePrev : reference->m_pImage;
}

bool CExposureSeries::CalcHDRImage(bool force, bool fullSizeOnlyWhenBusy)
{
    if (!force && !HasCalculationStateChanged(true))
        return false;
    MP_UI_SetPostProcessingBusy(1);
    IPostProcessingHost &host = PP_Host();
    const bool busy = MP_UI_GetBusy() != 0;
    if (!busy) {
        host.enableSaveProject();
        if (host.advanceRunCounter() > 2)
            host.resetTimelineHighlights();
        host.updateWindowTitle();
        HDRProgressThread::RegisterStep(kHDRStep);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Bildvorbereitung"));
    }
    host.fitToScreenIfPending();

    // Each pass sets the preview-mode flag for itself; the last one leaves it as it was.
    bool &previewMode = CProgramState::Instance()->m_bPreviewMode;
    if (previewMode) {
        CalcHDRPass(true, true);
    } else if (fullSizeOnlyWhenBusy && busy) {
        CalcHDRPass(false, true);
    } else {
        previewMode = true;
        CalcHDRPass(true, false);
        previewMode = false;
        CalcHDRPass(false, true);
    }
    MP_UI_SetPostProcessingBusy(0);
    return true;
}

void CExposureSeries::CalcHDRPass(bool preview, bool lastPass)
{
    if (lastPass)
        HDRProgressThread::AddMessage(kHDRStep, tr("Berechne HDR-Bild"), 0, 0.0f);
    const int width = int(preview ? m_iWidthPrev : m_iWidth);
    const int height = int(preview ? m_iHeightPrev : m_iHeight);
    // Allocate reports a shortage of memory; the exposures stay and nothing is calculated.
    if (!m_pImage && !m_pImagePrev && !Allocate())
        return;
    uint16_t *output = preview ? m_pImagePrev : m_pImage;
    const uint16_t *reference = ReferenceImage(preview);
    // A series whose last exposure was switched off keeps its previous image.
    if (output && reference && width > 0 && height > 0) {
        const double stamp = MP_GetTimeStamp();
        MP_ClearBuffer();
        MP_MT_CopyRGB16(reference, output, width, height);
        if (LogOn())
            std::printf("%11.4f ms copy image to HDR\n", MP_GetElapsedMs(stamp));
        if (preview) {
            // A slight sharpening of the reduced picture.
            auto params = std::make_unique<MP_Params>();
            std::memset(params.get(), 0, sizeof(MP_Params));
            params->loopstep = MP_UI_GetLoopstep();
            MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
            params->previewscalingfactor = MP_UI_GetPreviewScalingFactor();
            params->kernel_exponent = MP_UI_GetKernelExponent();
            params->p[0][0] = 0.4f;
            for (int point = 0; point < 6; ++point) {
                params->p[1][point * 2] = 0.2f * float(point);
                params->p[1][point * 2 + 1] = 1.0f;
            }
            params->p[2][0] = 0.0f;
            params->p[2][1] = 100.0f;
            OpenCLManager::instance()->runKernel("MP_calcPixelSharpen", width, height, output, output, 6, 6,
                                                 params.get(), -1, 0.0f, 0.0f, true, true);
        }
    }
    if (lastPass)
        HDRProgressThread::AddMessage(kHDRStep, tr("HDR-Berechnung abgeschlossen"), 0, 1.0f);
    std::fflush(stdout);
}

void CExposureSeries::ClearDeGhostCorrections()
{
    for (CExposure *e : std::as_const(m_Exposures)) {
        if (e->m_pDeGhost)
            std::memset(e->m_pDeGhost, 0, size_t(e->m_iWidth) * e->m_iHeight * sizeof(int16_t));
        if (e->m_pDeGhostPrev)
            std::memset(e->m_pDeGhostPrev, 0, size_t(e->m_iWidthPrev) * e->m_iHeightPrev * sizeof(int16_t));
    }
}

QString CExposureSeries::GetResultBaseName(int maxLength) const
{
    QStringList names;
    for (const CExposure *e : std::as_const(m_Exposures)) {
        if (!e || e->m_bSynthetic)
            continue;
        const QString name = e->GetFileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        names.append(dot < 0 ? name : name.left(dot));
    }
    if (names.isEmpty())
        return QString();
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });

    qsizetype common = names.first().size();
    if (names.size() > 1) {
        qsizetype shortest = names.first().size();
        for (const QString &name : std::as_const(names))
            shortest = std::min(shortest, name.size());
        common = 0;
        for (qsizetype j = 1; j <= shortest; ++j) {
            const QStringView start = QStringView(names.first()).left(j);
            if (!std::all_of(names.cbegin(), names.cend(), [&](const QString &n) { return n.startsWith(start); }))
                break;
            common = j;
        }
    }
    QString result = names.first();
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
