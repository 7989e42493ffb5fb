// Crop, mirror, flip and the two rotations of every exposure of a series, one worker job
// per exposure. The series then brings its own sizes and buffers in line; its own image is
// not transformed, since the next HDR calculation writes it again.

#include "model/exposure_series.h"

#include "model/alignment_thread.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_statistics.h"
#include "hdr/buffer_probe.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace
{

// The crop rectangle of the crop jobs, right and bottom exclusive; unused by the turns.
struct SGeometryRectangle {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// One job per exposure in series order; returns when all have run.
void RunPerExposure(const CExposureSeries &series, int job, int suggestedCount, bool logThreads,
                    const SGeometryRectangle &rectangle = {})
{
    MP_ClearBuffer();
    CAlignmentThreadSet set(suggestedCount);
    if (logThreads)
        CAlignmentThreadSet::LogThreadCount(suggestedCount);
    for (CExposure *exposure : series.m_Exposures) {
        CAlignmentThread *worker = set.AddThread(job);
        worker->m_pExposure = exposure;
        worker->m_iLeft = rectangle.left;
        worker->m_iTop = rectangle.top;
        worker->m_iRight = rectangle.right;
        worker->m_iBottom = rectangle.bottom;
    }
    set.Run();
}

int TurnSeries(CExposureSeries &series, int job, const char *name)
{
    const double stamp = MP_GetTimeStamp();
    // Room for a turned copy beside every image.
    const int suggested = MP_GetMaxBufferCount(int(series.m_iWidth) + 20, int(series.m_iHeight) + 20, 6);
    RunPerExposure(series, job, suggested, true);
    if (job == CAlignmentThread::eJobRotateLeft || job == CAlignmentThread::eJobRotateRight) {
        std::swap(series.m_iWidth, series.m_iHeight);
        std::swap(series.m_iWidthPrev, series.m_iHeightPrev);
    }
    series.RaiseImageGeneration();
    std::printf("%11.4f ms %s\n", MP_GetElapsedMs(stamp), name);
    std::fflush(stdout);
    return 0;
}

// Frees the image and, when there was one, gives it a new uninitialised block of pixels.
void RenewImage(uint16_t *&image, size_t pixels)
{
    if (!image)
        return;
    std::free(image);
    image = static_cast<uint16_t *>(std::malloc(pixels * 6));
    if (!image)
        ReportOutOfMemory();
}

} // namespace

int CExposureSeries::Resize(int left, int top, int right, int bottom, bool regeneratePreview)
{
    // The exposures would refuse such a rectangle one by one, and the series' sizes would
    // no longer match theirs.
    if (left < 0 || top < 0 || right <= left || bottom <= top || m_iWidth == 0xFFFFFFFFu || m_iHeight == 0xFFFFFFFFu ||
        uint32_t(right) > m_iWidth || uint32_t(bottom) > m_iHeight)
        return -1;
    const double stamp = MP_GetTimeStamp();
    RunPerExposure(*this, regeneratePreview ? CAlignmentThread::eJobCropWithPreviews : CAlignmentThread::eJobCrop,
                   MP_GetMaxBufferCount(int(m_iWidth), int(m_iHeight), 6), false, {left, top, right, bottom});

    m_iWidth = uint32_t(right - left);
    m_iHeight = uint32_t(bottom - top);
    RenewImage(m_pImage, size_t(m_iWidth) * m_iHeight);
    if (!ReallocateWorkBuffer(m_iWidth, m_iHeight))
        ReportOutOfMemory();
    float previewWidth = 0.0f, previewHeight = 0.0f;
    MP_FitToMegapixels(int(m_iWidth), int(m_iHeight), MP_UI_GetPreviewSize(), &previewWidth, &previewHeight, nullptr);
    m_iWidthPrev = uint32_t(previewWidth);
    m_iHeightPrev = uint32_t(previewHeight);
    RenewImage(m_pImagePrev, size_t(m_iWidthPrev) * m_iHeightPrev);
    RaiseImageGeneration();
    if (MP_UI_GetLogOutput()) {
        std::printf("CExposureSeries::Resize: %f ms\n", MP_GetElapsedMs(stamp));
        std::fflush(stdout);
    }
    return 0;
}

int CExposureSeries::Mirror()
{
    return TurnSeries(*this, CAlignmentThread::eJobMirror, "Mirror");
}

int CExposureSeries::Flip()
{
    return TurnSeries(*this, CAlignmentThread::eJobFlip, "Flip");
}

int CExposureSeries::RotateLeft()
{
    return TurnSeries(*this, CAlignmentThread::eJobRotateLeft, "RotateLeft");
}

int CExposureSeries::RotateRight()
{
    return TurnSeries(*this, CAlignmentThread::eJobRotateRight, "RotateRight");
}
