/*
 * Prepares light frames for summing, one call of Process per frame. The first frame sets the
 * target brightness and leaves its bitmaps behind; later frames are changed in place to fit it and
 * end as a queued alignment job. The steps build on each other: bitmaps are compared only after
 * the brightness has been matched, and a frame is turned before its job is queued. The parameter
 * block, the scratch buffer and the work plane are shared by all steps, so calls must not overlap.
 */
#include "shell/light_frame_matching.h"

#include "model/alignment_thread.h"

#include "core/engine_timer.h"
#include "core/image_conversion.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/resample.h"
#include "hdr/align_bitmaps.h"
#include "opencl/opencl_manager.h"
#include "operators/tone/synthetic_exposure.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace
{

constexpr char kReExposeKernel[] = "MP_calcPixelReExposePicture";
// Luminance matching: the frame counts as matched within this distance, after at most
// this many measurements.
constexpr float kLuminanceTolerance = 0.001f;
constexpr int kLuminanceRounds = 10;

// Returns null when memory is short instead of throwing, and leaves the values uninitialised;
// callers test the pointer and fill the array before reading it.
template <typename T> std::unique_ptr<T[]> TryAllocate(size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

// The text is printed as it stands, so a percent sign in a file name does no harm. Flushing shows
// the parts of a line while the frame is still being worked on.
void PrintAndFlush(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

CLightFrameMatcher::CLightFrameMatcher(const SSettings &settings)
    : m_Settings(settings), m_pParams(std::make_unique<MP_Params>())
{
    // The slot counter is taken modulo this number, so it must not be 0.
    m_Settings.workerCount = std::max(1, m_Settings.workerCount);
}

CLightFrameMatcher::~CLightFrameMatcher() = default;

void CLightFrameMatcher::Process(uint16_t *frame, int width, int height, float previewLuminance, const QString &path,
                                 int frameCount, CAlignmentThreadSet &alignments)
{
    if (!frame || width < 1 || height < 1)
        return;
    const QString fileName = QFileInfo(path).fileName();

    // A negative luminance means that no preview was measured.
    if (m_Settings.previewLuminance && previewLuminance >= 0.0f) {
        const double stamp = MP_GetTimeStamp();
        CorrectToPreviewLuminance(frame, width, height, previewLuminance);
        m_dPreviewMs += MP_GetElapsedMs(stamp);
    }

    const double stamp = MP_GetTimeStamp();
    if (frameCount == 0) {
        // Measured after the preview correction, so later frames are matched to the corrected
        // brightness of the reference.
        m_fReferenceLuminance = MP_GetAverageLuminance(width, height, frame);
        PrintAndFlush(QString::asprintf("%s - %f", qPrintable(fileName), double(m_fReferenceLuminance)));
    } else {
        MatchLuminance(frame, width, height, fileName);
    }
    const double matchingMs = MP_GetElapsedMs(stamp);
    m_dLuminanceMs += matchingMs;
    PrintAndFlush(QString::asprintf(" -> %f ms \r\n", matchingMs));

    if (frameCount == 0) {
        PrepareReference(frame, width, height);
        return;
    }
    // The reference planes have the reference's size, which every summed frame shares.
    if (!m_pNormalisedReference || width != m_iWidth || height != m_iHeight)
        return;
    TurnIfUpsideDown(frame, width, height, fileName);
    QueueAlignment(frame, width, height, alignments);
}

void CLightFrameMatcher::ReExposeThroughRunner(uint16_t *frame, int width, int height, float from, float to)
{
    m_pParams->p[0][0] = from;
    m_pParams->p[1][0] = to;
    OpenCLManager::instance()->runKernel(kReExposeKernel, width, height, frame, frame, 6, 6, m_pParams.get(), -1, 0.0f,
                                         0.0f, true, true);
}

void CLightFrameMatcher::CorrectToPreviewLuminance(uint16_t *frame, int width, int height, float previewLuminance)
{
    const float difference = previewLuminance - MP_UI_GetAverageLuminance(width, height, frame);
    const float sign = difference > 0.0f ? 1.0f : (difference < 0.0f ? -1.0f : 0.0f);
    // The small exponent makes even slight differences count. A difference of 0.01 gives about
    // 0.45 and an exposure of 0.72, -0.01 gives 0.28, and 0 gives 0.5, the starting exposure. The
    // clamp matters at the dark end, where -1 would otherwise give 0.
    const float exposure = std::clamp(0.5f + 0.5f * sign * std::pow(std::fabs(difference), 0.175f), 0.01f, 1.0f);
    *m_pParams = MP_Params{};
    ReExposeThroughRunner(frame, width, height, 0.5f, exposure);
}

void CLightFrameMatcher::MatchLuminance(uint16_t *frame, int width, int height, const QString &fileName)
{
    PrintAndFlush(fileName + QStringLiteral(" - "));
    // The search works on a copy of a quarter of the width and height, at least 32 x 32,
    // which for a tiny frame is larger than the frame: the scratch holds either.
    const int reducedWidth = std::max(32, width / 4), reducedHeight = std::max(32, height / 4);
    const size_t reducedValues = size_t(reducedWidth) * size_t(reducedHeight) * 3;
    // The scratch is allocated once and reused for later frames. If it is missing or too small for
    // this one, the frame keeps its brightness.
    if (!m_pScratch) {
        m_iScratchValues = std::max(size_t(width) * size_t(height) * 3, reducedValues);
        m_pScratch = TryAllocate<uint16_t>(m_iScratchValues);
    }
    if (!m_pScratch || m_iScratchValues < reducedValues)
        return;
    const std::unique_ptr<uint16_t[]> reduced = TryAllocate<uint16_t>(reducedValues);
    if (!reduced)
        return;
    MP_MT_ResampleRGB16(float(reducedWidth), float(reducedHeight), float(reducedWidth), float(width), float(height),
                        0.0f, 0.0f, float(width), float(height), frame, reduced.get());

    // The search halves its step each round: a copy measured at 0.40 against a reference of 0.50
    // moves the exposure from 0.5 to 0.75, and the next step is 0.125. All steps together stay
    // below 0.5, so the exposure never reaches 0 or 1.
    float exposure = 0.5f, step = 0.25f, measured = 0.0f;
    for (int round = 0; round < kLuminanceRounds; ++round) {
        m_pParams->p[0][0] = 0.5f;
        m_pParams->p[1][0] = exposure;
        // Each round starts again from the untouched reduced copy, so rounding and clipping do not
        // add up over the rounds.
        MP_calcPixelReExposePicture(reducedWidth, reducedHeight, reduced.get(), m_pScratch.get(), 6, 6,
                                    m_pParams.get());
        measured = MP_MT_GetAverageLuminance(reducedWidth, reducedHeight, m_pScratch.get());
        PrintAndFlush(QString::asprintf(" %f ", double(measured)));
        // Leaving before the adjustment keeps the exposure that was just measured.
        if (std::fabs(measured - m_fReferenceLuminance) < kLuminanceTolerance)
            break;
        exposure += measured > m_fReferenceLuminance ? -step : step;
        step *= 0.5f;
    }
    m_pParams->p[0][0] = 0.5f;
    m_pParams->p[1][0] = exposure;
    // The full frame is re-exposed only once, with the exposure found on the copy.
    MP_calcPixelReExposePicture(width, height, frame, frame, 6, 6, m_pParams.get());
    PrintAndFlush(QString::asprintf("-> %f (changed)", double(measured)));
}

// The smoothing needs the work plane. PrepareReference drops both reference bitmaps when it is
// missing, and the test for them keeps later frames from coming here.
void CLightFrameMatcher::BuildBitmap(const uint16_t *frame, int width, int height, uint8_t *bitmap)
{
    MP_CalcAlignMTB(0, frame, bitmap, width, height, nullptr, nullptr, nullptr);
    MP_SmoothAlignMTB(0, 2, width, height, bitmap, m_pWorkPlane.get());
}

void CLightFrameMatcher::PrepareReference(uint16_t *frame, int width, int height)
{
    m_iWidth = width;
    m_iHeight = height;
    const size_t pixels = size_t(width) * size_t(height);
    m_pPlainReference = TryAllocate<uint8_t>(pixels);
    m_pNormalisedReference = TryAllocate<uint8_t>(pixels);
    m_pFrameBitmap = TryAllocate<uint8_t>(pixels);
    m_pWorkPlane = TryAllocate<uint8_t>(pixels);
    if (!m_pWorkPlane) {
        // Without the work plane no bitmap can be smoothed, so none is made.
        m_pPlainReference.reset();
        m_pNormalisedReference.reset();
        return;
    }
    // The plain bitmap has to be made before the re-exposure below changes the frame.
    if (m_pPlainReference)
        BuildBitmap(frame, width, height, m_pPlainReference.get());
    // The alignment compares bitmaps of the reference taken to mid exposure.
    const float luminance = MP_UI_GetAverageLuminance(width, height, frame);
    // A dark reference is raised and a bright one lowered: a luminance of 0.3 gives the exposure
    // 0.7.
    ReExposeThroughRunner(frame, width, height, 0.5f, 1.0f - luminance);
    if (m_pNormalisedReference)
        BuildBitmap(frame, width, height, m_pNormalisedReference.get());
    // The same step with its exposures swapped takes the frame back toward its own brightness,
    // since the caller still sums it.
    ReExposeThroughRunner(frame, width, height, 1.0f - luminance, 0.5f);
}

void CLightFrameMatcher::TurnIfUpsideDown(uint16_t *frame, int width, int height, const QString &fileName)
{
    if (!m_pFrameBitmap || !m_pPlainReference)
        return;
    const double stamp = MP_GetTimeStamp();
    BuildBitmap(frame, width, height, m_pFrameBitmap.get());
    float straight = 0.0f, turned = 0.0f;
    MP_CalcMTBEqualityRotated180(m_pPlainReference.get(), m_pFrameBitmap.get(), width, height, &straight, &turned);
    // A tie leaves the frame as it is.
    const bool turn = turned > straight;
    if (turn) {
        // Two mirrorings make a half turn without a second buffer: in a 3 x 2 frame the pixel
        // (0,0) ends at (2,1).
        MP_MT_FlipHorizontal(frame, width, height);
        MP_MT_FlipVertical(frame, width, height);
    }
    const double turnMs = MP_GetElapsedMs(stamp);
    m_dTurnMs += turnMs;
    PrintAndFlush(fileName + QString::asprintf(": 180 Congruence: %f - %f", double(straight), double(turned)) +
                  (turn ? QStringLiteral(" - flipped") : QStringLiteral(" - not flipped")) +
                  QString::asprintf(" -> %f ms \r\n", turnMs));
}

void CLightFrameMatcher::QueueAlignment(uint16_t *frame, int width, int height, CAlignmentThreadSet &alignments)
{
    CAlignmentThread *job = alignments.AddThread(CAlignmentThread::eJobStackAlign);
    // The job holds bare pointers to the frame and, below, to the reference bitmap. Both must stay
    // alive until the batch has run, so no new reference may be prepared and the matcher not
    // destroyed before then.
    job->m_pImage = frame;
    job->m_pImage2 = frame;
    job->m_iWidth = width;
    job->m_iHeight = height;
    job->m_fQuality = m_Settings.accuracy;
    job->m_fRadius = m_Settings.radius;
    job->m_pReferenceBitmap = m_pNormalisedReference.get();
    job->m_iInterpolation = m_Settings.interpolation;
    job->m_fMinEquality = 0.9f;
    job->m_iGridSize = 64;
    // With 4 workers the jobs take the slots 0, 1, 2, 3 and then 0 again.
    job->m_iTaskList = m_iSlot;
    job->m_iPass = 1;
    job->m_pBuffer = nullptr;
    // Jobs of one batch run at once; the slot wraps only after a batch's worth of jobs,
    // so no two of them share the engine's per-slot work space.
    m_iSlot = (m_iSlot + 1) % m_Settings.workerCount;
}
