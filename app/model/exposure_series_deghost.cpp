// Automatic de-ghosting: where an exposure's content differs from the reference exposure
// (something moved between the shots), negative corrections are painted into its de-ghost
// planes and softened, so that the fusion counts it less there. The comparison runs at
// preview size, one worker job per exposure; the softening is a box blur per plane.

#include "model/exposure_series.h"

#include "model/alignment_thread.h"
#include "model/raw_import_settings.h"

#include "foundation/progress_service.h"
#include "pipeline/pipeline_hooks.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/params.h"
#include "hdr/align_settings.h"
#include "hdr/buffer_probe.h"
#include "hdr/deghost_bitmaps.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr uint32_t kDeGhostStep = 8;

// Softens the corrections of every exposure whose weights job painted some (result 1):
// a two-pass box blur whose radius shrinks as the strength grows.
void BlurCorrections(const QVector<CExposure *> &exposures, const std::vector<int> &results, int width, int height,
                     float strength, int16_t *CExposure::*plane)
{
    // The record is zeroed because only two of its entries are set below. All blur jobs share it
    // through a raw pointer, so it has to outlive the run at the end of this function.
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    // The radius follows the longer side, so the full-size and the preview plane are softened over
    // about the same share of the picture. With a longer side of 6000 and strength 0.5 it is 6000
    // * 0.26 * 0.48 - 1 = 747.8; with strength 1 it falls to 6000 * 0.02 * 0.48 - 1 = 56.6.
    params->p[0][0] = float(std::max(width, height)) * (0.5f - 0.48f * strength) * 0.48f - 1.0f;
    params->p[1][0] = 2.0f;
    CAlignmentThreadSet set(MP_GetMaxBufferCount(width, height, 2));
    for (qsizetype i = 0; i < exposures.size(); ++i) {
        // The results are indexed like the exposures, so the vector needs one entry for every
        // exposure, including those that had no weights job.
        if (results[size_t(i)] != 1)
            continue;
        CAlignmentThread *worker = set.AddThread(CAlignmentThread::eJobBlurPlane);
        // The member pointer selects the full-size or the preview plane. The width and height
        // passed in must be those of the same plane.
        worker->m_pPlane = exposures[i]->*plane;
        worker->m_iWidth = width;
        worker->m_iHeight = height;
        worker->m_pParams = params.get();
    }
    set.Run();
}

} // namespace

// Builds a one-byte-per-pixel bitmap from the reference preview, lets one job per other exposure
// compare its preview with it and write both de-ghost planes, then blurs the planes of each size
// separately. It does not call ClearDeGhostCorrections or start an HDR calculation itself.
void CExposureSeries::AutoDeGhost(float strength, float gradient, float gradientMinimum, int flags)
{
    HDRProgressThread::RegisterStep(kDeGhostStep);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Geisterbildkorrektur"));
    HDRProgressThread::AddMessage(kDeGhostStep, tr("Ermittle Geisterbilder"), 0, 0.0f);
    std::printf("_____________________________________________________________\nAutomatic De-Ghosting\n");

    MP_ClearBuffer();
    // The bitmap size is an engine-wide setting, changed for this run and put back at the end. A
    // return added in between would leave it at 4 for later alignments.
    const int savedBitmapSize = MP_UI_GetAlignMTBSize();
    MP_UI_SetAlignMTBSize(4);
    // The bitmaps rest on the grey conversion the user chose.
    ApplyLuminanceWeights();
    const bool local = RawImportSettings().IsChecked(ERawCheck::DeGhostLocal);
    MP_UI_SetDeGhostOption(local ? 1 : 0);
    MP_UI_SetDeGhostLocalMethod(0);

    const int width = int(m_iWidth), height = int(m_iHeight);
    const int previewWidth = int(m_iWidthPrev), previewHeight = int(m_iHeightPrev);
    const bool sized = !m_Exposures.isEmpty() && width > 0 && height > 0 && previewWidth > 0 && previewHeight > 0 &&
                       m_iWidth != 0xFFFFFFFFu && m_iWidthPrev != 0xFFFFFFFFu;
    // Without a master the first exposure serves as the reference; if several are marked, the last
    // one wins.
    qsizetype referenceIndex = 0;
    for (qsizetype i = 0; i < m_Exposures.size(); ++i)
        if (m_Exposures[i]->m_bMaster)
            referenceIndex = i;
    // Without the reference's preview there is nothing to compare with.
    std::vector<uint8_t> reference;
    // The size test comes first because it also rules out an empty series, where index 0 would not
    // exist.
    if (sized && m_Exposures[referenceIndex]->m_pImagePrev) {
        try {
            reference.resize(size_t(previewWidth) * size_t(previewHeight));
        } catch (const std::bad_alloc &) {
            // An empty bitmap is the sign to skip the whole comparison. Only the closing steps
            // then run, and the planes stay as they were.
            reference.clear();
        }
    }
    if (!reference.empty()) {
        MP_StartTimer();
        std::printf("Find best exposure:\n");
        std::printf("Best Exposure is %d: %d\n", int(referenceIndex), 0);
        const CExposure *referenceExposure = m_Exposures[referenceIndex];
        if (local)
            MP_CalcDeGhostReferenceMTBLocal(referenceExposure->m_pImagePrev, reference.data(), previewWidth,
                                            previewHeight, nullptr, nullptr);
        else
            MP_CalcDeGhostReferenceMTB(referenceExposure->m_pImagePrev, reference.data(), previewWidth, previewHeight,
                                       nullptr, nullptr);
        std::printf("%11.4f ms Reference MTB\n", MP_StopTimer());
        HDRProgressThread::SetProgress(kDeGhostStep, 0.2f);

        // Exposures that get no job keep 0 here, so the blur leaves their planes alone.
        std::vector<int> results(size_t(m_Exposures.size()), 0);
        {
            CAlignmentThreadSet set(MP_GetMaxBufferCount(width, height, 1));
            for (qsizetype i = 0; i < m_Exposures.size(); ++i) {
                CExposure *e = m_Exposures[i];
                // Inactive exposures are not left out, so their planes hold corrections too if
                // they are switched on later.
                if (e->m_bSynthetic || i == referenceIndex)
                    continue;
                CAlignmentThread *worker = set.AddThread(CAlignmentThread::eJobDeGhostWeights);
                worker->m_iWidth = width;
                worker->m_iHeight = height;
                worker->m_iPreviewWidth = previewWidth;
                worker->m_iPreviewHeight = previewHeight;
                worker->m_pImage2 = e->m_pImagePrev;
                worker->m_pReferenceBitmap = reference.data();
                // The comparison reads only the preview, but the job is given both planes, which
                // is why it needs both pairs of sizes.
                worker->m_pPlane = e->m_pDeGhost;
                worker->m_pPlane2 = e->m_pDeGhostPrev;
                worker->m_fDeGhostStrength = strength;
                worker->m_fDeGhostGradient = gradient;
                worker->m_fDeGhostGradientMinimum = gradientMinimum;
                worker->m_iDeGhostFlags = flags;
                // Skipped exposures make job numbers and exposure indices differ: with three
                // exposures and the reference at index 1, the second job belongs to exposure 2.
                // The index carries each result back to its exposure.
                worker->m_iIndex = int(i);
            }
            // The results may be read only after this call. The jobs also point into the reference
            // bitmap, which therefore lives outside this block.
            set.Run();
            for (const CAlignmentThread *worker : set.Threads())
                results[size_t(worker->m_iIndex)] = worker->m_iResult;
        }
        std::printf("%11.4f ms CalcDeGhostWeights()\n", MP_StopTimer());
        HDRProgressThread::AddMessage(kDeGhostStep, tr("Glätte Geisterbildbereiche"), 0, 0.7f);

        MP_StartTimer();
        BlurCorrections(m_Exposures, results, width, height, strength, &CExposure::m_pDeGhost);
        if (MP_UI_GetLogOutput())
            std::printf("%11.4f ms CalcDeGhostBlur()-Fullsize\n", MP_StopTimer());
        MP_StartTimer();
        // The same results serve both sizes, since one job covered both planes of its exposure.
        BlurCorrections(m_Exposures, results, previewWidth, previewHeight, strength, &CExposure::m_pDeGhostPrev);
        std::printf("%11.4f ms CalcDeGhostBlur()-Preview\n", MP_StopTimer());
    }
    // This also runs when the comparison was skipped, so that the registered progress step still
    // reaches its end.
    HDRProgressThread::SetProgress(kDeGhostStep, 1.0f);
    MP_UI_SetAlignMTBSize(savedBitmapSize);
    std::fflush(stdout);
}

// Zero means no correction, as the painted values are negative. The planes stay allocated, and the
// HDR image is not recalculated here.
void CExposureSeries::ClearDeGhostCorrections()
{
    for (CExposure *e : std::as_const(m_Exposures)) {
        // The exposure's own size is used, not that of the series, so the fill matches its plane.
        // The cast comes first so that the product is formed in size_t: 8000 x 6000 pixels take
        // 96,000,000 bytes.
        if (e->m_pDeGhost)
            std::memset(e->m_pDeGhost, 0, size_t(e->m_iWidth) * e->m_iHeight * sizeof(int16_t));
        if (e->m_pDeGhostPrev)
            std::memset(e->m_pDeGhostPrev, 0, size_t(e->m_iWidthPrev) * e->m_iHeightPrev * sizeof(int16_t));
    }
}
