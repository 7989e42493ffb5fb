// The series' own image, from which the post-processing starts: a copy of one reference
// exposure (the master, else a fallback among the active exposures), made at preview
// size, at full size or at both, the preview slightly sharpened. Each pass makes the
// active exposures' weight maps with the series' HDR method, which the significance test,
// the weight-map pictures and the fusion of 32-bit files read. Around the copy the
// global weights, the synthetic exposures and the preview size are brought up to date;
// with the engine's debug flag the result is a false-colour map of the luminance.

#include "model/exposure_series.h"

#include "model/alignment_thread.h"
#include "model/hdr_operator_settings.h"
#include "model/raw_import_settings.h"

#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "opencl/opencl_manager.h"
#include "pipeline/pipeline_hooks.h"

#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_conversion.h"
#include "core/params.h"
#include "hdr/buffer_probe.h"
#include "hdr/deghost_table.h"
#include "hdr/fusion_params.h"
#include "hdr/weight_map_frame.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Progress step of preparing the series image.
constexpr uint32_t kHDRStep = 3;
// The luminance map is always cut into this many row bands.
constexpr int kMapBands = 64;

// Stamp of the previous pass, for the line "Time since last HDR".
double g_dLastPassStamp = 0.0;

bool hdrSeriesLogOn()
{
    return MP_UI_GetLogOutput() != 0;
}

// The HDR calculation's own modes: the panorama mode on for a 360-degree panorama, else
// as switched when the calculation starts.
MP_CalcModes HDRCalculationModes()
{
    MP_CalcModes modes = MP_UI_GetCalcModes();
    if (MP_UI_GetPanorama360() == 1)
        modes.panoramaMode = 1;
    return modes;
}

} // namespace

const CExposure *CExposureSeries::ReferenceExposure() const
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
    return reference;
}

bool CExposureSeries::FillFusionRecord(HDRFusionParams &record, bool preview) const
{
    record.width = int(preview ? m_iWidthPrev : m_iWidth);
    record.height = int(preview ? m_iHeightPrev : m_iHeight);
    record.previewScalingFactor = preview ? MP_UI_GetPreviewScalingFactor() : 1.0f;
    record.compression = HDROperatorSettings().GetCompression();
    record.exposures.clear();
    bool complete = true;
    for (const CExposure *e : std::as_const(m_Exposures)) {
        if (!e->m_bActive)
            continue;
        HDRFusionExposure entry;
        entry.image = preview ? e->m_pImagePrev : e->m_pImage;
        entry.weightPlane = preview ? e->m_pWeightPrev : e->m_pWeight;
        entry.deGhostPlane = preview ? e->m_pDeGhostPrev : e->m_pDeGhost;
        entry.synthetic = e->m_bSynthetic ? 1 : 0;
        entry.globalWeight = e->m_fGlobalWeight;
        entry.averageLuminance = e->m_fAvgLuminance;
        // An exposure of another size than the series' would be read past its end.
        const uint32_t width = preview ? e->m_iWidthPrev : e->m_iWidth;
        const uint32_t height = preview ? e->m_iHeightPrev : e->m_iHeight;
        complete = complete && entry.complete() && int(width) == record.width && int(height) == record.height;
        record.exposures.push_back(entry);
    }
    const CExposure *reference = ReferenceExposure();
    record.referenceImage = reference ? (preview ? reference->m_pImagePrev : reference->m_pImage) : nullptr;
    for (int row = 0; row < 5; ++row)
        record.parameters[row][0] = m_fOperatorParams[row][0];
    return complete && !record.exposures.empty() && record.referenceImage && record.width > 0 && record.height > 0;
}

void CExposureSeries::CalcWeightMaps(bool preview, const MP_Params &settings)
{
    const int width = int(preview ? m_iWidthPrev : m_iWidth);
    const int height = int(preview ? m_iHeightPrev : m_iHeight);
    if (width <= 0 || height <= 0)
        return;
    const size_t pixels = size_t(width) * size_t(height);
    const QByteArray kernel = m_sOperatorName.toLatin1();
    // Only a weight-map operator may write into a plane; any other would write a whole
    // RGB16 image there.
    const bool weightMapMethod = MP_IsHDRWeightMapKernel(kernel.constData());
    for (CExposure *e : std::as_const(m_Exposures)) {
        uint16_t *plane = preview ? e->m_pWeightPrev : e->m_pWeight;
        uint16_t *image = preview ? e->m_pImagePrev : e->m_pImage;
        const bool sized = int(preview ? e->m_iWidthPrev : e->m_iWidth) == width &&
                           int(preview ? e->m_iHeightPrev : e->m_iHeight) == height;
        if (!e->m_bActive || !plane || !sized)
            continue;
        int32_t result = MP_OUTOFMEMORY;
        if (weightMapMethod && image) {
            auto record = std::make_unique<MP_Params>(settings);
            OpenCLManager::completeRecord(kernel.constData(), width, height, record.get());
            result =
                MP_CalcPixelByName(kernel.constData(), width, height, image, plane, 6, 2, record.get(), -1, 0.0f, 0.0f);
        }
        if (result != MP_SUCCESS)
            std::fill(plane, plane + pixels, uint16_t(0));
    }
}

bool CExposureSeries::CalcHDRImage(bool force, bool fullSizeOnlyWhenBusy)
{
    const MP_CalculationScope calculation(HDRCalculationModes());
    // The stored state is used up either way.
    if (!force && !HasCalculationStateChanged(true))
        return false;
    MP_UI_SetPostProcessingBusy(1);
    const int weightPreset = HDROperatorSettings().GetWeightPresetIndex();
    if (weightPreset >= 0)
        CalcGlobalHDRWeights(weightPreset);
    MP_UI_SetPrepareIndex(0.0f);
    MP_UI_SetPrepareFlag(0);

    IPostProcessingHost &host = PP_Host();
    const bool busy = MP_UI_GetBusy() != 0;
    if (!busy) {
        host.enableSaveProject();
        if (host.advanceRunCounter() > 2)
            host.resetTimelineHighlights();
        host.updateWindowTitle();
    }
    m_dCalculationStart = MP_GetTimeStamp();
    if (!busy) {
        HDRProgressThread::RegisterStep(kHDRStep);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Bildvorbereitung"));
    }
    RegeneratePreviews();
    host.fitToScreenIfPending();
    if (!busy)
        MP_CalcDeGhostTable(RawImportSettings().GetDeGhostIntensity());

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
    host.refreshCompareDockAfterHDR();
    MP_UI_SetPostProcessingBusy(0);
    std::fflush(stdout);
    return true;
}

void CExposureSeries::CalcHDRPass(bool preview, bool lastPass)
{
    if (lastPass)
        HDRProgressThread::AddMessage(kHDRStep, tr("Berechne HDR-Bild"), 0, 0.0f);
    const bool log = hdrSeriesLogOn();
    if (log) {
        std::printf("_____________________________________________________________\n");
        std::printf("%11.4f ms Time since last HDR - MP_buffer_size: %llu\n", MP_GetElapsedMs(g_dLastPassStamp),
                    static_cast<unsigned long long>(MP_ScratchBuffer.size));
    }
    g_dLastPassStamp = MP_GetTimeStamp();

    // Synthetic exposures last computed at the other size follow the master at this one.
    if (m_pMaster)
        for (CExposure *e : std::as_const(m_Exposures))
            if (e->m_bSynthetic && e != m_pMaster && e->m_bSyntheticPrev != preview)
                e->MakeSynthetic(m_pMaster, e->m_fExposureValue);

    const int width = int(preview ? m_iWidthPrev : m_iWidth);
    const int height = int(preview ? m_iHeightPrev : m_iHeight);
    HDRFusionParams fusion;
    FillFusionRecord(fusion, preview);

    // Allocate reports a shortage of memory; the exposures stay and nothing is calculated.
    if (!m_pImage && !m_pImagePrev && !Allocate())
        return;
    fusion.outputImage = preview ? m_pImagePrev : m_pImage;
    ApplyLuminanceWeights();

    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    params->loopstep = MP_UI_GetLoopstep();
    MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
    params->previewscalingfactor = fusion.previewScalingFactor;
    params->kernel_exponent = MP_UI_GetKernelExponent();
    std::memcpy(params->p, fusion.parameters, sizeof(fusion.parameters));
    if (log)
        std::printf("Resolution (%d,%d) - Megapixel: %f - Preview scaling: %f\n", width, height,
                    double(width) * double(height) / 1000000.0, double(fusion.previewScalingFactor));
    if (lastPass)
        HDRProgressThread::AddMessage(kHDRStep, tr("Erzeuge Gewichtungsmaps"), 0, 0.01f);
    CalcWeightMaps(preview, *params);
    if (lastPass)
        HDRProgressThread::AddMessage(kHDRStep, tr("Fusioniere Belichtungsreihe"), 0, 0.7f);

    uint16_t *output = fusion.outputImage;
    // A series whose last exposure was switched off keeps its previous image.
    if (output && fusion.referenceImage && width > 0 && height > 0) {
        MP_StartTimer();
        MP_ClearBuffer();
        const double stamp = MP_GetTimeStamp();
        MP_MT_CopyRGB16(fusion.referenceImage, output, width, height);
        if (log)
            std::printf("%11.4f ms copy image to HDR\n", MP_GetElapsedMs(stamp));
        if (preview) {
            // A slight sharpening of the reduced picture.
            std::memset(params->p, 0, sizeof(params->p));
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
        if (log) {
            const double milliseconds = MP_GetElapsedMs(m_dCalculationStart);
            std::printf("%11.4f ms HDR calculation time - MP_buffer_size: %llu (%5.2f Megapixel/s)\n", milliseconds,
                        static_cast<unsigned long long>(MP_ScratchBuffer.size),
                        milliseconds > 0.0 ? double(width) * double(height) / milliseconds / 1000.0 : 0.0);
        }
        if (MP_UI_GetDebugFlag())
            CalcLuminanceMap(fusion, lastPass);
        RaiseImageGeneration();
    }
    if (lastPass)
        HDRProgressThread::AddMessage(kHDRStep, tr("HDR-Berechnung abgeschlossen"), 0, 1.0f);
}

void CExposureSeries::CalcLuminanceMap(HDRFusionParams &fusion, bool lastPass)
{
    MP_StartTimer();
    if (lastPass)
        HDRProgressThread::AddMessage(kHDRStep, tr("Erzeuge Luminanz-Karte"), 0, 0.94f);
    CAlignmentThreadSet set(MP_GetMaxBufferCount(fusion.width, fusion.height, 6));
    int firstRow = 0;
    for (int band = 1; band <= kMapBands; ++band) {
        CAlignmentThread *worker = set.AddThread(CAlignmentThread::eJobLuminanceMap);
        worker->m_pFusion = &fusion;
        worker->m_iFirstRow = firstRow;
        worker->m_iEndRow = std::min(fusion.height, int(float(band) * float(fusion.height) * 0.015625f));
        firstRow = worker->m_iEndRow;
    }
    set.Run();
    if (hdrSeriesLogOn())
        std::printf("%11.4f ms Luminance Map\n", MP_StopTimer());
}
