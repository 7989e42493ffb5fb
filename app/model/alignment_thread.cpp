#include "model/alignment_thread.h"

#include "model/buffer_files.h"
#include "model/exposure.h"

#include "files/image_file_reading.h"

#include "core/blur.h"
#include "core/engine_state.h"
#include "core/tsan_annotations.h"
#include "hdr/align_detail.h"
#include "hdr/align_rotate.h"
#include "hdr/align_search.h"
#include "hdr/align_shift.h"
#include "hdr/align_zoom.h"
#include "hdr/deghost_weights.h"
#include "hdr/fusion_jobs.h"
#include "hdr/reexpose_luminance.h"
#include "hdr/rgb16_packing.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <shared_mutex>

namespace
{

// ---- The searches. Their rectangle starts as the whole image; the combined job of the
// stacking module sets it once for its four searches.

void WholeImageRectangle(CAlignmentThread &w)
{
    w.m_iLeft = 0;
    w.m_iTop = 0;
    w.m_iRight = w.m_iWidth;
    w.m_iBottom = w.m_iHeight;
}

void SearchShift(CAlignmentThread &w)
{
    w.m_iResult = MP_AlignScroll(w.m_iTaskList, w.m_pBuffer, w.m_pImage, w.m_pImage2, w.m_iWidth, w.m_iHeight,
                                 w.m_fQuality, w.m_fRadius, &w.m_fEqualityBefore, &w.m_fEqualityAfter, &w.m_iLeft,
                                 &w.m_iTop, &w.m_iRight, &w.m_iBottom, w.m_pReferenceBitmap);
}

// Rotation and zoom take a fixed step of 0.1.
void SearchRotation(CAlignmentThread &w)
{
    w.m_iResult =
        MP_AlignRotate(w.m_iPass, w.m_iTaskList, w.m_pBuffer, w.m_pImage, w.m_pImage2, w.m_iWidth, w.m_iHeight,
                       w.m_iInterpolation, w.m_fQuality, 0.1f, w.m_fMinEquality, &w.m_fEqualityBefore,
                       &w.m_fEqualityAfter, &w.m_iLeft, &w.m_iTop, &w.m_iRight, &w.m_iBottom, w.m_pReferenceBitmap);
}

void SearchZoom(CAlignmentThread &w)
{
    w.m_iResult =
        MP_AlignZoom(w.m_iPass, w.m_iTaskList, w.m_pBuffer, w.m_pImage, w.m_pImage2, w.m_iWidth, w.m_iHeight,
                     w.m_iInterpolation, w.m_fQuality, 0.1f, w.m_fMinEquality, &w.m_fEqualityBefore,
                     &w.m_fEqualityAfter, &w.m_iLeft, &w.m_iTop, &w.m_iRight, &w.m_iBottom, w.m_pReferenceBitmap);
}

void ShiftSearchJob(CAlignmentThread &w)
{
    WholeImageRectangle(w);
    SearchShift(w);
}

void DetailSearchJob(CAlignmentThread &w)
{
    w.m_iResult = MP_AlignDetail(w.m_iTaskList, w.m_pBuffer, w.m_pImage, w.m_pImage2, w.m_iWidth, w.m_iHeight,
                                 w.m_iInterpolation, w.m_fQuality, w.m_fRadius, w.m_iGridSize, w.m_fMinEquality,
                                 &w.m_fEqualityBefore, &w.m_fEqualityAfter, w.m_pReferenceBitmap);
}

void MicroSearchJob(CAlignmentThread &w)
{
    w.m_iResult = MP_AlignMikro(w.m_iTaskList, w.m_pBuffer, w.m_pImage, w.m_pImage2, w.m_iWidth, w.m_iHeight,
                                w.m_iInterpolation, &w.m_fEqualityBefore, &w.m_fEqualityAfter, w.m_pReferenceBitmap);
}

void RotationSearchJob(CAlignmentThread &w)
{
    WholeImageRectangle(w);
    SearchRotation(w);
}

void ZoomSearchJob(CAlignmentThread &w)
{
    WholeImageRectangle(w);
    SearchZoom(w);
}

// A second shift search catches what the first left, unless the first found nothing better.
void StackAlignJob(CAlignmentThread &w)
{
    WholeImageRectangle(w);
    SearchShift(w);
    if (w.m_iResult != MP_ALIGN_NO_IMPROVEMENT)
        SearchShift(w);
    SearchRotation(w);
    SearchZoom(w);
}

// ---- Exposure geometry and previews.

void CropJob(CAlignmentThread &w)
{
    if (w.m_pExposure)
        w.m_pExposure->Crop(w.m_iLeft, w.m_iTop, w.m_iRight, w.m_iBottom, false);
}

void CropWithPreviewsJob(CAlignmentThread &w)
{
    if (w.m_pExposure)
        w.m_pExposure->Crop(w.m_iLeft, w.m_iTop, w.m_iRight, w.m_iBottom, true);
}

void PreviewsJob(CAlignmentThread &w)
{
    if (w.m_pExposure)
        w.m_pExposure->RegeneratePreviews();
}

template <void (CExposure::*Turn)()> void TurnJob(CAlignmentThread &w)
{
    if (w.m_pExposure)
        (w.m_pExposure->*Turn)();
}

// ---- Planes and re-exposure.

// 360-degree panoramas continue across the left and right edge.
void BlurPlaneJob(CAlignmentThread &w)
{
    if (!w.m_pPlane || !w.m_pParams)
        return;
    if (MP_UI_GetPanorama360() == 1)
        MP_BlurUnsignedShortBuffer(w.m_iWidth, w.m_iHeight, w.m_pPlane, w.m_pPlane, 2, 2, w.m_pParams);
    else
        MP_BlurShortBuffer(w.m_iWidth, w.m_iHeight, w.m_pPlane, w.m_pPlane, 2, 2, w.m_pParams);
}

void DeGhostWeightsJob(CAlignmentThread &w)
{
    w.m_iResult = MP_CalcDeGhostWeights(w.m_iPreviewWidth, w.m_iPreviewHeight, w.m_iWidth, w.m_iHeight, w.m_pImage2,
                                        w.m_pReferenceBitmap, w.m_pPlane2, w.m_pPlane, w.m_fDeGhostStrength,
                                        w.m_fDeGhostGradient, w.m_fDeGhostGradientMinimum, w.m_iDeGhostFlags);
}

void LuminanceMapJob(CAlignmentThread &w)
{
    MP_CalcLuminanceFalseColorMap(w.m_pFusion, w.m_iFirstRow, w.m_iEndRow);
}

void ReExposeJob(CAlignmentThread &w)
{
    w.m_iResult = MP_ReExposeToLuminance(w.m_iWidth, w.m_iHeight, w.m_iPreviewWidth, w.m_iPreviewHeight, w.m_fLuminance,
                                         w.m_fTargetLuminance, w.m_pImage, w.m_pImage2, w.m_pPreview, w.m_pPreview2);
}

// ---- Files.

// Bytes of width x height samples of `bytesPerSample`; 0 for a size not known (-1) or none.
uint64_t BufferBytes(int64_t width, int64_t height, int64_t bytesPerSample)
{
    return width > 0 && height > 0 && bytesPerSample > 0 ? uint64_t(width * height * bytesPerSample) : 0;
}

uint64_t ExposureBytes(const CExposure &e, int bytesPerPixel)
{
    // Sizes of all bits set are not known yet.
    if (e.m_iWidth == 0xFFFFFFFFu || e.m_iHeight == 0xFFFFFFFFu)
        return 0;
    return BufferBytes(e.m_iWidth, e.m_iHeight, bytesPerPixel);
}

// A synthetic exposure stores only its de-ghost plane: its image is made again from the
// master after loading. The image is packed in place for the compressor and unpacked
// again, so it is bit for bit as before (the program stores with an exact mode).
void SaveExposureJob(CAlignmentThread &w)
{
    CExposure *e = w.m_pExposure;
    if (!e)
        return;
    const int width = int(e->m_iWidth), height = int(e->m_iHeight);
    if (!e->m_bSynthetic) {
        const uint64_t bytes = ExposureBytes(*e, 6);
        const bool pack = MP_UI_GetCompression() != 0;
        // Data written unpacked where packed data is expected would be read as garbage.
        if (bytes == 0 || (pack && MP_PackRGB16ForCompression(e->m_pImage, width, height, w.m_iPackMode) != 0)) {
            w.m_iResult |= 1;
        } else {
            w.m_iResult |=
                WriteBufferFiles(reinterpret_cast<const uint8_t *>(e->m_pImage), bytes, w.m_strFile, &w.m_strFailure);
            if (pack)
                MP_UnpackRGB16AfterDecompression(e->m_pImage, width, height, w.m_iPackMode);
        }
    }
    const uint64_t planeBytes = ExposureBytes(*e, 2);
    w.m_iResult |= planeBytes == 0 ? 1
                                   : WriteBufferFiles(reinterpret_cast<const uint8_t *>(e->m_pDeGhost), planeBytes,
                                                      w.m_strFile2, &w.m_strFailure);
}

// The image and plane exist at the exposure's size; the requester allocated them. A
// failed image sets bit 1 of the result, a failed plane bit 2, so that the requester can
// keep an image whose plane alone was lost.
void LoadExposureJob(CAlignmentThread &w)
{
    CExposure *e = w.m_pExposure;
    if (!e)
        return;
    const int width = int(e->m_iWidth), height = int(e->m_iHeight);
    if (!e->m_bSynthetic) {
        const uint64_t bytes = ExposureBytes(*e, 6);
        int result = bytes == 0 ? 1 : ReadBufferFiles(reinterpret_cast<uint8_t *>(e->m_pImage), bytes, w.m_strFile);
        if (result == 0 && MP_UI_GetCompression() &&
            MP_UnpackRGB16AfterDecompression(e->m_pImage, width, height, w.m_iPackMode) != 0)
            result = 1;
        w.m_iResult |= result;
    }
    const uint64_t planeBytes = ExposureBytes(*e, 2);
    if (planeBytes == 0 ||
        ReadBufferFiles(reinterpret_cast<uint8_t *>(e->m_pDeGhost), planeBytes, w.m_strFile2) != 0)
        w.m_iResult |= 2;
}

void WritePieceJob(CAlignmentThread &w)
{
    w.m_iResult |= WriteBufferPiece(w.m_pBuffer, w.m_iOffset, w.m_iLength, w.m_strPath, &w.m_strFailure);
}

void WriteBufferJob(CAlignmentThread &w)
{
    const uint64_t bytes = BufferBytes(w.m_iWidth, w.m_iHeight, w.m_iBytesPerPixel);
    w.m_iResult |= bytes == 0 ? 1 : WriteBufferFiles(w.m_pBuffer, bytes, w.m_strPath, &w.m_strFailure);
}

void ReadBufferJob(CAlignmentThread &w)
{
    const uint64_t bytes = BufferBytes(w.m_iWidth, w.m_iHeight, w.m_iBytesPerPixel);
    w.m_iResult |= bytes == 0 ? 1 : ReadBufferFiles(w.m_pBuffer, bytes, w.m_strPath);
}

void LoadImageJob(CAlignmentThread &w)
{
    w.m_pBitmap = LoadImageToFiBitmap(w.m_strPath, &w.m_fPreviewLuminance);
}

// Every job of the document model. A job added here gets a code of its own in EJob.
struct SJob {
    int code;
    CAlignmentThread::JobFunction run;
};
constexpr SJob kJobs[] = {
    {CAlignmentThread::eJobShiftSearch, ShiftSearchJob},
    {CAlignmentThread::eJobDetailSearch, DetailSearchJob},
    {CAlignmentThread::eJobMicroSearch, MicroSearchJob},
    {CAlignmentThread::eJobCrop, CropJob},
    {CAlignmentThread::eJobPreviews, PreviewsJob},
    {CAlignmentThread::eJobBlurPlane, BlurPlaneJob},
    {CAlignmentThread::eJobDeGhostWeights, DeGhostWeightsJob},
    {CAlignmentThread::eJobReExpose, ReExposeJob},
    {CAlignmentThread::eJobSaveExposure, SaveExposureJob},
    {CAlignmentThread::eJobLoadExposure, LoadExposureJob},
    {CAlignmentThread::eJobWritePiece, WritePieceJob},
    {CAlignmentThread::eJobProjectPreviews, PreviewsJob},
    {CAlignmentThread::eJobRotateLeft, TurnJob<&CExposure::RotateLeft>},
    {CAlignmentThread::eJobRotateRight, TurnJob<&CExposure::RotateRight>},
    {CAlignmentThread::eJobMirror, TurnJob<&CExposure::Mirror>},
    {CAlignmentThread::eJobFlip, TurnJob<&CExposure::Flip>},
    {CAlignmentThread::eJobLuminanceMap, LuminanceMapJob},
    {CAlignmentThread::eJobRotationSearch, RotationSearchJob},
    {CAlignmentThread::eJobZoomSearch, ZoomSearchJob},
    {CAlignmentThread::eJobCropWithPreviews, CropWithPreviewsJob},
    {CAlignmentThread::eJobLoadImage, LoadImageJob},
    {CAlignmentThread::eJobStackAlign, StackAlignJob},
    {CAlignmentThread::eJobWriteBuffer, WriteBufferJob},
    {CAlignmentThread::eJobReadBuffer, ReadBufferJob},
};

CAlignmentThread::JobFunction BuiltInJob(int code)
{
    for (const SJob &job : kJobs)
        if (job.code == code)
            return job.run;
    return nullptr;
}

// Jobs registered from outside; read by every worker, written before the sets run.
std::shared_mutex g_RegisteredJobsLock;
std::map<int, CAlignmentThread::JobFunction> &RegisteredJobs()
{
    static std::map<int, CAlignmentThread::JobFunction> jobs;
    return jobs;
}

CAlignmentThread::JobFunction FindJob(int code)
{
    if (CAlignmentThread::JobFunction job = BuiltInJob(code))
        return job;
    std::shared_lock lock(g_RegisteredJobsLock);
    const auto found = RegisteredJobs().find(code);
    return found == RegisteredJobs().end() ? nullptr : found->second;
}

} // namespace

bool CAlignmentThread::RegisterJob(int code, JobFunction job)
{
    if (!job || BuiltInJob(code))
        return false;
    std::unique_lock lock(g_RegisteredJobsLock);
    return RegisteredJobs().emplace(code, job).second;
}

CAlignmentThread::~CAlignmentThread()
{
    // The set waits for every worker it starts; one that never started has nothing to wait for.
    wait();
}

void CAlignmentThread::run()
{
    if (const JobFunction job = FindJob(m_iJob))
        job(*this);
    // Qt's join is invisible to the thread checker of the test build; the set takes this up
    // once the thread is done.
    MP_TsanRelease(this);
}

CAlignmentThreadSet::CAlignmentThreadSet(int suggestedCount)
    : m_iSuggestedCount(suggestedCount), m_iWaveSize(MP_UI_GetMultiThreadCompression() ? kMaxWaveSize : 1)
{
}

CAlignmentThreadSet::~CAlignmentThreadSet()
{
    for (CAlignmentThread *worker : std::as_const(m_Threads))
        delete worker;
    m_Threads.clear();
}

CAlignmentThread *CAlignmentThreadSet::AddThread(int job)
{
    auto *worker = new CAlignmentThread;
    worker->m_iJob = job;
    m_Threads.append(worker);
    return worker;
}

void CAlignmentThreadSet::Run()
{
    while (!m_Threads.isEmpty()) {
        if (std::all_of(m_Threads.cbegin(), m_Threads.cend(), [](const CAlignmentThread *w) { return w->IsDone(); }))
            return;
        int started = 0;
        for (CAlignmentThread *worker : std::as_const(m_Threads)) {
            if (worker->isRunning() || worker->IsDone())
                continue;
            worker->start(QThread::InheritPriority);
            // When the system refuses another thread, the job still runs, on this one.
            if (!worker->isRunning() && !worker->isFinished()) {
                worker->run();
                worker->m_bRanOnCaller = true;
            }
            if (++started >= m_iWaveSize)
                break;
        }
        for (CAlignmentThread *worker : std::as_const(m_Threads)) {
            if (worker->isRunning())
                worker->wait();
            MP_TsanAcquire(worker);
        }
    }
}

void CAlignmentThreadSet::LogThreadCount(int suggestedCount)
{
    if (MP_UI_GetLogOutput()) {
        std::printf("Using up to %d threads at 32BIT\n", suggestedCount);
        std::fflush(stdout);
    }
}
