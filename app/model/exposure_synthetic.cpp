// Synthetic exposures, computed from a source exposure by re-exposure with an exposure
// value of their own, and the way back: reading the exposure's file again.

#include "model/exposure.h"

#include "model/exposure_series.h"
#include "model/image_loader.h"

#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "opencl/opencl_manager.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_statistics.h"
#include "core/params.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{


} // namespace

// A null source means the way back to the file. Otherwise the kernel fills only one buffer,
// preview or full image, by the current preview mode, and m_bSyntheticPrev records which one.
bool CExposure::MakeSynthetic(CExposure *source, float value)
{
    if (!source) {
        if (m_strFilePath.isEmpty())
            return false;
        m_bSynthetic = false;
        return ReloadFromFile();
    }
    // Only an exposure without an image takes over the source's size, set before Allocate()
    // because that call gets no dimensions.
    if (!m_pImage) {
        m_iWidth = source->m_iWidth;
        m_iHeight = source->m_iHeight;
        m_iWidthPrev = source->m_iWidthPrev;
        m_iHeightPrev = source->m_iHeightPrev;
        if (!Allocate())
            return false;
    } else if (source->m_iWidth != m_iWidth || source->m_iHeight != m_iHeight || source->m_iWidthPrev != m_iWidthPrev ||
               source->m_iHeightPrev != m_iHeightPrev) {
        // A source of another size would be read beyond its end.
        return false;
    }
    const bool preview = CProgramState::Instance()->m_bPreviewMode;
    m_bSynthetic = true;
    // Any negative value selects the neutral 0.5: -1 becomes 0.5, while 0 stays 0.
    m_fExposureValue = value < 0.0f ? 0.5f : value;
    m_bSyntheticPrev = preview;

    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
    params->p[0][0] = 0.5f; // the source counts as neutral
    params->p[1][0] = m_fExposureValue;
    // Size and both buffers must follow the same mode, since full dimensions on preview buffers
    // would run past their end.
    const int width = int(preview ? m_iWidthPrev : m_iWidth);
    const int height = int(preview ? m_iHeightPrev : m_iHeight);
    uint16_t *from = preview ? source->m_pImagePrev : source->m_pImage;
    uint16_t *to = preview ? m_pImagePrev : m_pImage;
    OpenCLManager::instance()->runKernel("MP_calcPixelReExposePicture", width, height, from, to, 6, 6, params.get(), -1,
                                         0.0f, 0.0f, true, true);
    m_fAvgLuminance = MP_UI_GetAverageLuminance(width, height, to);
    return true;
}

// Exposure value and synthetic flag are reset only after Process() succeeds, so a failure leaves
// both as they were on entry.
bool CExposure::ReloadFromFile()
{
    HDRProgressThread::RegisterStep(ProgressSteps::kLoadImage, false);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Ladevorgang"));
    FIBITMAP *bitmap = nullptr;
    float previewLuminance = -1.0f;
    QString failure;
    {
        // The loader ends with this block, so its results are copied out first.
        CImageLoader loader;
        loader.AddFile(m_strFilePath, true);
        loader.Run();
        // The -1 arguments leave only the user's percentage in effect: at 25 percent the side
        // factor is 0.5, and 4000 x 3000 becomes 2000 x 1500. A percentage changed since the
        // exposure got its size can therefore fail the size check below.
        bitmap = CExposureSeries::RescaleImage(loader.m_vBitmaps.front(), -1.0f, -1, -1);
        previewLuminance = loader.m_vPreviewLuminances.front();
        failure = loader.m_vFailures.front();
    }
    m_bMetadataLoaded = false;
    if (!bitmap) {
        // The loader's own reason comes first, if it has one; a bitmap refused by RescaleImage
        // also arrives here as null.
        if (!failure.isEmpty())
            ReportMessage(ProgressSteps::kLoadImage, failure, 2);
        ReportMessage(ProgressSteps::kLoadImage, IExposure::tr("Die Bilddatei konnte nicht neu geladen werden"), 2);
        return false;
    }
    // The exposure keeps its dimensions, so an image of another size is unloaded rather than
    // processed.
    if (FreeImage_GetWidth(bitmap) != m_iWidth || FreeImage_GetHeight(bitmap) != m_iHeight) {
        ReportMessage(ProgressSteps::kLoadImage, IExposure::tr("Die neu geladene Bilddatei hat nicht die passene Auflösung"), 2);
        FreeImage_Unload(bitmap);
        return false;
    }
    MP_StartTimer();
    if (!Process(bitmap, previewLuminance))
        return false;
    m_fAvgLuminance = MP_UI_GetAverageLuminance(int(m_iWidth), int(m_iHeight), m_pImage);
    if (MP_UI_GetLogOutput())
        std::printf("%11.4f ms MP_UI_GetAverageLuminance\n", MP_StopTimer());
    m_fExposureValue = 0.5f;
    m_bSynthetic = false;
    return true;
}
