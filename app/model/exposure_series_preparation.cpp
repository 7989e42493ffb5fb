// Changes to the make-up of a series after its files were loaded: the preparation that
// aligns, optimises and de-ghosts as the RAW development window asks, the switch of an
// exposure between loaded and synthetic, the removal of an exposure, and new preview
// images whenever the preview size has to follow the view.

#include "model/exposure_series.h"

#include "model/alignment_thread.h"
#include "model/raw_import_settings.h"

#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "opencl/opencl_manager.h"
#include "pipeline/pipeline_hooks.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "hdr/buffer_probe.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

constexpr uint32_t kPreparationUnknownSize = 0xFFFFFFFFu;

// A search slider's relative position as the searches take it: the lower half of the
// slider covers 0.2 .. 0.5, the upper half is passed as it is.
float SearchSetting(float v)
{
    return v < 0.5f ? 0.6f * v + 0.2f : v;
}

} // namespace

void CExposureSeries::PrepareSeries(CExposure *exposure)
{
    const IRawImportSettings &settings = RawImportSettings();
    const auto checked = [&](ERawCheck check) { return settings.IsChecked(check); };
    ApplyLuminanceWeights();

    bool aligned = false;
    if (checked(ERawCheck::AlignmentGroup) &&
        (checked(ERawCheck::AlignmentDisplacement) || checked(ERawCheck::AlignmentRotate) ||
         checked(ERawCheck::AlignmentZoom) || checked(ERawCheck::AlignmentDetail) ||
         checked(ERawCheck::AlignmentMicroDetails))) {
        AlignExposures(2, checked(ERawCheck::AlignmentDisplacement), checked(ERawCheck::AlignmentRotate),
                       checked(ERawCheck::AlignmentZoom), checked(ERawCheck::AlignmentDetail),
                       checked(ERawCheck::AlignmentMicroDetails), SearchSetting(settings.GetAlignSearchRadius()),
                       SearchSetting(settings.GetAlignAccuracy()), checked(ERawCheck::AlignmentAutoCrop),
                       settings.GetAlignInterpolation(), checked(ERawCheck::AlignmentGenetic), exposure);
        aligned = true;
    }
    const bool optimizeGroup = checked(ERawCheck::OptimizeGroup);
    if (optimizeGroup && checked(ERawCheck::OptimizeExposure))
        OptimizeLatitude();
    if (aligned || optimizeGroup)
        UpdateSyntheticExposures();
    // A single exposure is never de-ghosted: the corrections of the others were made
    // against the series as it was.
    if (checked(ERawCheck::DeGhostGroup) && !exposure)
        AutoDeGhost(settings.GetDeGhostSharpness(), settings.GetDeGhostGradient(), settings.GetDeGhostGradientMinimum(),
                    0);
}

bool CExposureSeries::SetSyntheticExposure(CExposure *exposure, float value, bool append, bool recalculate)
{
    const auto single = [this] { return m_Exposures.size() == 1; };
    bool changed = false;
    if (exposure) {
        if (exposure == m_pMaster || !m_Exposures.contains(exposure))
            return single();
        if (exposure->m_bSynthetic) {
            if (!exposure->MakeSynthetic(nullptr, -1.0f)) {
                // Neither its file nor a computed picture is left to show.
                RemoveExposure(exposure, true, false);
                return single();
            }
            UpdateMaster();
            SortExposures();
        } else {
            // Without a master there is nothing to compute it from; a loaded exposure is
            // not thrown away for that.
            if (!m_pMaster)
                return single();
            if (!exposure->MakeSynthetic(m_pMaster, -1.0f)) {
                RemoveExposure(exposure, true, false);
                return single();
            }
        }
        changed = true;
    } else {
        if (single())
            return true;
        if (!AcquireReserve()) {
            HDRProgressThread::AddMessage(
                2, QCoreApplication::translate("IExposure", "Es steht nicht genug Arbeitsspeicher zur Verfügung."), 2);
            ReleaseReserve();
            return false;
        }
        auto created = std::make_unique<CExposure>();
        const bool made = m_pMaster && created->MakeSynthetic(m_pMaster, value);
        ReleaseReserve();
        if (!made)
            return single();
        if (append)
            m_Exposures.append(created.release());
        else
            m_Exposures.prepend(created.release());
        changed = true;
    }
    if (changed && recalculate && CProgramState::Instance()->m_bRealTime)
        CalcHDRImage(false, true);
    return single();
}

void CExposureSeries::RemoveExposure(CExposure *exposure, bool deleteIt, bool allowMaster)
{
    if (!exposure || (!allowMaster && exposure == m_pMaster) || !m_Exposures.contains(exposure))
        return;
    DetachExposure(exposure, deleteIt, true);
    if (!m_Exposures.isEmpty())
        CalcHDRImage(false, true);
}

void CExposureSeries::DetachExposure(CExposure *exposure, bool deleteIt, bool updateMaster)
{
    if (!exposure || (!updateMaster && exposure == m_pMaster) || !m_Exposures.contains(exposure))
        return;
    m_Exposures.removeOne(exposure);
    if (exposure == m_pMaster)
        m_pMaster = nullptr;
    if (deleteIt)
        delete exposure;
    if (!m_Exposures.isEmpty() && updateMaster)
        UpdateMaster();
}

void CExposureSeries::RegeneratePreviews()
{
    if (m_iWidth == kPreparationUnknownSize || m_iHeight == kPreparationUnknownSize || m_iWidth == 0 || m_iHeight == 0)
        return;
    for (const CExposure *e : std::as_const(m_Exposures))
        if (!e->m_pImage)
            return;
    const uint32_t oldWidth = m_iWidthPrev, oldHeight = m_iHeightPrev;
    const int width = int(m_iWidth), height = int(m_iHeight);

    int viewWidth = 0, viewHeight = 0;
    PP_Host().imageViewSize(&viewWidth, &viewHeight);
    const float scaling = MP_UI_GetPreviewScalingFactor();
    const int mode = MP_UI_GetPreviewSizeMode();
    if (mode >= 1 && viewWidth > 150 && viewHeight > 150) {
        // The largest picture that fits the view with a margin of 10 pixels, in steps of
        // 0.1 %; mode 2 takes a quarter of its pixels.
        float w = float(width), h = float(height);
        do {
            w *= 0.999f;
            h *= 0.999f;
        } while (!(int(w) < viewWidth - 10 && int(h) < viewHeight - 10));
        const float megapixels = float(int(h / float(mode)) * int(w / float(mode))) / 1000000.0f;
        MP_UI_SetPreviewSize(std::clamp(megapixels, 0.3f, 8.3f));
        std::printf("%d,%d -> %d,%d\n", viewWidth, viewHeight, int(w), int(h));
    }
    float previewWidth = 0.0f, previewHeight = 0.0f;
    MP_FitToMegapixels(width, height, MP_UI_GetPreviewSize(), &previewWidth, &previewHeight, nullptr);
    MP_UI_SetPreviewScalingFactor(scaling);
    if (uint32_t(previewWidth) == oldWidth && uint32_t(previewHeight) == oldHeight)
        return;

    std::printf("____________________________________________________________\n"
                "Previews neu erzeugen: %u,%u -> %u,%u\n",
                oldWidth, oldHeight, uint32_t(previewWidth), uint32_t(previewHeight));
    const double stamp = MP_GetTimeStamp();
    RecreatePreviewBuffers();
    const int suggested = MP_GetMaxBufferCount(width, height, 0);
    CAlignmentThreadSet set(suggested);
    for (CExposure *e : std::as_const(m_Exposures)) {
        // Synthetic pictures follow the master at full size; without a master they keep
        // the picture they have.
        if (e->m_bSynthetic && m_pMaster && m_pMaster->m_pImage && e != m_pMaster) {
            auto params = std::make_unique<MP_Params>();
            std::memset(params.get(), 0, sizeof(MP_Params));
            params->p[0][0] = 0.5f;
            params->p[1][0] = e->m_fExposureValue;
            OpenCLManager::instance()->runKernel("MP_calcPixelReExposePicture", width, height, m_pMaster->m_pImage,
                                                 e->m_pImage, 6, 6, params.get(), -1, 0.0f, 0.0f, true, true);
        }
        set.AddThread(CAlignmentThread::eJobPreviews)->m_pExposure = e;
    }
    set.Run();
    std::printf("%11.4f ms build Preview exposure\n", MP_GetElapsedMs(stamp));
    std::fflush(stdout);
}

void CExposureSeries::RecreatePreviewBuffers()
{
    MP_ClearBuffer();
    for (CExposure *e : std::as_const(m_Exposures))
        e->ResizePreview();
    float previewWidth = 0.0f, previewHeight = 0.0f;
    // Leaves the factor of the new size as the engine's preview scaling factor.
    MP_FitToMegapixels(int(m_iWidth), int(m_iHeight), MP_UI_GetPreviewSize(), &previewWidth, &previewHeight, nullptr);
    m_iWidthPrev = uint32_t(previewWidth);
    m_iHeightPrev = uint32_t(previewHeight);
    if (m_pImagePrev) {
        std::free(m_pImagePrev);
        m_pImagePrev = static_cast<uint16_t *>(std::malloc(size_t(m_iWidthPrev) * m_iHeightPrev * 6));
        if (!m_pImagePrev)
            ReportOutOfMemory();
    }
}
