// Alignment of the exposures of a series with its master before they are fused. Each
// correction (rotation, shift, zoom, detail, micro-detail) is an engine search that
// compares the threshold bitmap of one exposure with the master's and moves the exposure's
// full-size image when it finds a better fit; one search per exposure runs as a worker job,
// stage by stage, in one or several passes. Around the searches the master and nearly
// black or white exposures are made temporarily brighter or darker, so that their bitmaps
// carry information; after each pass the series can be cropped to the area every moved
// exposure still covers.

#include "model/exposure_series.h"

#include "model/alignment_thread.h"
#include "model/raw_import_settings.h"

#include "foundation/progress_service.h"
#include "opencl/opencl_manager.h"
#include "pipeline/pipeline_hooks.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/types.h"
#include "hdr/align_bitmaps.h"
#include "hdr/align_search.h"
#include "hdr/align_settings.h"
#include "hdr/buffer_probe.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Brings the exposures of a series into line with the master and then refreshes their previews.
// The master's bitmap is rebuilt at the start of each pass and shared by the jobs; a stage fills a
// thread set with one job per exposure, runs it and reads the results back from the worker
// objects. Those results go into a state record kept by series position, which decides who takes
// part in later stages, and into stage averages, which decide whether another pass follows.
// Temporary exposure levels are remembered, because they must be undone before synthetic exposures
// and previews are made from the images.
constexpr uint32_t kAlignStep = 6;
// The engine keeps this many task lists for the searches' row bands.
constexpr int kTaskLists = 64;
// The crop never makes a side smaller than this.
constexpr int kMinimumCropSide = 500;

// Runs the re-exposure curve from level `from` to level `to` (0.5 neutral) over a
// full-size image; source and target are the same image except for a synthetic exposure
// made from the master.
void ReExpose(int width, int height, uint16_t *source, uint16_t *target, float from, float to)
{
    if (!source || !target)
        return;
    // The operator may write into its record: a fresh one per run.
    auto params = std::make_unique<MP_Params>();
    // Zeroing leaves each parameter other than the two levels at 0 instead of at heap garbage.
    std::memset(params.get(), 0, sizeof(MP_Params));
    // Swapping the two levels reverses the direction: a run from 0.5 to 0.8 is taken back by a run
    // from 0.8 to 0.5.
    params->p[0][0] = from;
    params->p[1][0] = to;
    OpenCLManager::instance()->runKernel("MP_calcPixelReExposePicture", width, height, source, target, 6, 6,
                                         params.get(), -1, 0.0f, 0.0f, true, true);
}

// Puts the engine's diagnostic output back at every exit.
class CLogOutputOn
{
public:
    // The old value is read in the initializer list, so it is saved before the body overwrites it.
    CLogOutputOn() : m_iSaved(MP_UI_GetLogOutput()) { MP_UI_SetLogOutput(1); }
    ~CLogOutputOn() { MP_UI_SetLogOutput(m_iSaved); }
    // A copy would restore the saved value a second time, at the end of its own lifetime, so
    // copying is ruled out.
    CLogOutputOn(const CLogOutputOn &) = delete;
    CLogOutputOn &operator=(const CLogOutputOn &) = delete;

private:
    int m_iSaved;
};

// The values index stageOn and averages in AlignExposures, so a reordering here must be matched in
// the stageOn initializer.
enum class EStage { Rotate, Shift, Zoom, Detail, Micro };

// One row of the stage table: the job that a worker runs, the progress text as a translation key,
// and the untranslated label for the timing line in the console.
struct SStage {
    EStage stage;
    int job;
    const char *message;
    const char *timing;
};

// The row order is the order of execution within a pass: whole-image corrections come before the
// local ones, which start from the result. QT_TRANSLATE_NOOP merely marks the texts for
// extraction; tr() looks them up when the stage starts.
constexpr SStage kStages[] = {
    {EStage::Rotate, CAlignmentThread::eJobRotationSearch,
     QT_TRANSLATE_NOOP("CExposureSeries", "Berechne Rotate-Bildausrichtung"), "AlignRotate"},
    {EStage::Shift, CAlignmentThread::eJobShiftSearch,
     QT_TRANSLATE_NOOP("CExposureSeries", "Berechne Verschiebungs-Bildausrichtung"), "AlignScroll"},
    {EStage::Zoom, CAlignmentThread::eJobZoomSearch,
     QT_TRANSLATE_NOOP("CExposureSeries", "Berechne Zoom-Bildausrichtung"), "AlignZoom"},
    {EStage::Detail, CAlignmentThread::eJobDetailSearch,
     QT_TRANSLATE_NOOP("CExposureSeries", "Berechne Detail-Bildausrichtung"), "AlignDetail"},
    {EStage::Micro, CAlignmentThread::eJobMicroSearch,
     QT_TRANSLATE_NOOP("CExposureSeries", "Berechne Mikrodetail-Bildausrichtung"), "AlignMikro"},
};

// One entry per exposure of the series, by its position.
struct SExposureState {
    // A real level is a square and so never negative, which keeps -1 free as the marker; 0 is a
    // valid level.
    float level = -1.0f; // re-exposure level; -1: not re-exposed
    // Once set, it stays set for the rest of the run and keeps the exposure out of each later
    // stage and pass.
    bool skip = false;
    // Cleared at the start of each pass and set by a successful search of any stage in it.
    bool improved = false;
};

// Right and bottom are exclusive: the full image is 0, 0, width, height, and a side is the plain
// difference.
struct SRectangle {
    int left = 0, top = 0, right = 0, bottom = 0;
};

} // namespace

// Returns null when no exposure is marked as master; if several are, the last one in the series
// wins.
uint16_t *CExposureSeries::MasterImage() const
{
    const CExposure *master = nullptr;
    for (const CExposure *e : std::as_const(m_Exposures))
        if (e->m_bMaster)
            master = e;
    return master ? master->m_pImage : nullptr;
}

// Aligns the exposures in place. With pExposure null, each exposure that is neither master nor
// synthetic is aligned, otherwise just the given one. Passes count from 1, and the detail and
// micro-detail stages wait until pass iFirstDetailPass. The radius and accuracy go to the searches
// of all stages but micro-detail. The previews are rebuilt for the whole series, even when a
// single exposure was aligned.
void CExposureSeries::AlignExposures(int iFirstDetailPass, bool bShift, bool bRotate, bool bZoom, bool bDetail,
                                     bool bMicroDetail, float fRadius, float fAccuracy, bool bAutoCrop,
                                     int iInterpolation, bool bMultiPass, CExposure *pExposure)
{
    HDRProgressThread::RegisterStep(kAlignStep);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Bildausrichtung"));
    MP_UI_SetAlignQuality(RawImportSettings().GetAlignQuality());
    const CLogOutputOn logOutput;
    MP_UI_CalcZoomTable(iInterpolation);
    int width = int(m_iWidth), height = int(m_iHeight);
    HDRProgressThread::AddMessage(kAlignStep, tr("Berechne Bildausrichtung"), 0, 0.0f);
    uint16_t *master = MasterImage();

    const bool stageOn[] = {bRotate, bShift, bZoom, bDetail, bMicroDetail};
    const int stageCount = int(std::count(std::begin(stageOn), std::end(stageOn), true));
    const bool anyStage = stageCount > 0;
    // Share of the progress bar given to the searches, split evenly over the enabled stages: with
    // rotation and shift on, each gets 0.85 / 2 = 0.425, spread over the maximum number of passes.
    const float base = bShift ? 0.85f : 0.95f;
    const float stageWeight = stageCount > 0 ? base / float(stageCount) : base;

    MP_ClearBuffer();
    ApplyLuminanceWeights();
    // No image has been changed up to here, so a plain return is enough; the guard object resets
    // the log output.
    if (!master || width <= 0 || height <= 0 || m_iWidth == 0xFFFFFFFFu || m_iHeight == 0xFFFFFFFFu)
        return;

    std::printf("_____________________________________________________________\n");
    std::printf("Alignment -> Radius: %f Quality: %f\n", double(fRadius), double(fAccuracy));
    HDRProgressThread::AddMessage(kAlignStep, tr("Masterbild wird temporär umbelichtet"), 0);
    // A dark master is lightened and a light one darkened, so that its bitmap is detailed.
    const float masterLuminance = MP_UI_GetAverageLuminance(width, height, master);
    // Mirrors the average around neutral: a luminance of 0.2 gives level 0.8, while 0.5 stays at
    // 0.5. The level is needed again at the end to undo the change.
    const float masterLevel = 1.0f - masterLuminance;
    ReExpose(width, height, master, master, 0.5f, masterLevel);

    // Widening before the multiplication keeps large images from overflowing int: 50000 x 50000 is
    // 2.5 billion pixels.
    const size_t pixels = size_t(width) * size_t(height);
    auto *reference = static_cast<uint8_t *>(std::malloc(pixels));
    auto *smoothing = static_cast<uint8_t *>(std::malloc(pixels));
    // Without both the reference bitmap cannot be built, and the searches would compare
    // with garbage.
    if (!reference || !smoothing) {
        std::free(reference);
        std::free(smoothing);
        // The master has already been re-exposed, so this exit has to bring it back to neutral
        // itself.
        ReExpose(width, height, master, master, masterLevel, 0.5f);
        return;
    }

    // The master is the reference and must not move; synthetic exposures are made anew from it at
    // the end, so aligning them would be wasted.
    const auto toAlign = [&](const CExposure *e) {
        return (!pExposure || e == pExposure) && !e->m_bSynthetic && !e->m_bMaster;
    };
    const int alignCount =
        int(std::count_if(m_Exposures.cbegin(), m_Exposures.cend(), [&](const CExposure *e) { return toAlign(e); }));
    std::printf("%d Pictures found for alignment\n", alignCount);

    // Indexed by position in m_Exposures, so the series must keep its order and length until the
    // levels have been undone.
    std::vector<SExposureState> states(size_t(m_Exposures.size()));
    const bool reExposeFlat = anyStage && alignCount > 0;
    if (reExposeFlat) {
        const double stamp = MP_GetTimeStamp();
        for (qsizetype i = 0; i < m_Exposures.size(); ++i) {
            CExposure *e = m_Exposures[i];
            if (!toAlign(e))
                continue;
            const float luminance = MP_UI_GetAverageLuminance(width, height, e->m_pImage);
            if (luminance <= 0.02f || luminance >= 0.98f) {
                // Squaring pushes the level close to the opposite end: luminance 0.01 gives 0.99 x
                // 0.99 = 0.9801, luminance 0.99 gives 0.0001.
                const float level = (1.0f - luminance) * (1.0f - luminance);
                // Stored per exposure, since the way back after the last pass needs exactly this
                // starting level.
                states[size_t(i)].level = level;
                HDRProgressThread::AddMessage(kAlignStep,
                                              e->GetFileName() + QLatin1Char(' ') + tr("wird temporär umbelichtet"), 0);
                std::printf("Umbelichtung von %f auf %f\n", double(luminance), double(level));
                ReExpose(width, height, e->m_pImage, e->m_pImage, 0.5f, level);
            }
        }
        std::printf("%11.4f ms Umbelichtung\n", MP_GetElapsedMs(stamp));
    }

    MP_UI_SetAlignOption(bMultiPass ? 1 : 0);
    // The option is read back from the engine, and that value, not the parameter, sets the pass
    // limits.
    const bool multiPass = MP_UI_GetAlignOption() != 0;
    const int minimumPasses = multiPass ? 2 : 1;
    const int maximumPasses = multiPass ? MP_align_max_passes : 1;

    const double runStamp = MP_GetTimeStamp();
    int pass = 0;
    // These outlive a pass: a local stage that ran without a single success is not run again in
    // later passes.
    bool detailStop = false, microStop = false;
    // Each pass overwrites all five entries, with the stage's mean gain or with 0 if the stage did
    // not run.
    float averages[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}; // by EStage
    float overallImprovement = 0.0f;
    float fraction = 0.0f;

    const int threadCount = MP_GetMaxBufferCount(width, height, 8);
    CAlignmentThreadSet::LogThreadCount(threadCount);
    const int scratchCount =
        std::min<int>(kTaskLists, int(std::count_if(m_Exposures.cbegin(), m_Exposures.cend(), [](const CExposure *e) {
                          return !e->m_bSynthetic && !e->m_bMaster;
                      })));
    // A buffer that cannot be had stays null: its searches allocate their own.
    std::vector<uint8_t *> scratch(size_t(std::max(scratchCount, 1)), nullptr);
    // Sized for the uncropped image. Cropping can only make the images smaller, so the buffers
    // stay large enough in later passes.
    for (int b = 0; b < scratchCount; ++b)
        scratch[size_t(b)] = static_cast<uint8_t *>(std::malloc(MP_AlignScratchBytes(width, height)));
    // A series of up to 64 exposures gives each search the task list of its position;
    // beyond that, the k-th job of a stage takes list k mod 64, which no other job of its
    // wave has.
    const bool byPosition = m_Exposures.size() <= kTaskLists;

    const auto passSum = [&] {
        float sum = 0.0f;
        for (float average : averages)
            sum += average;
        return sum;
    };
    // In multi-pass mode two passes run regardless of their gain; further ones follow while the
    // last pass's summed averages exceed the threshold, up to the maximum.
    while (pass < minimumPasses || (pass < maximumPasses && passSum() > MP_align_pass_min_improvement)) {
        ++pass;
        // Rebuilt in each pass because a crop at the end of the previous one may have changed the
        // master's image and size.
        MP_CalcAlignMTB(-1, master, reference, width, height, nullptr, nullptr, nullptr);
        MP_SmoothAlignMTB(-1, 2, width, height, reference, smoothing);
        for (SExposureState &state : states)
            state.improved = false;
        // Starts as the whole image; the stages of this pass can only narrow it.
        SRectangle crop{0, 0, width, height};

        for (const SStage &stage : kStages) {
            const int s = int(stage.stage);
            const bool local = stage.stage == EStage::Detail || stage.stage == EStage::Micro;
            // For the three whole-image stages the choice of flag has no effect, as both uses of
            // it are guarded by local.
            bool &stopFlag = stage.stage == EStage::Micro ? microStop : detailStop;
            const bool runs = stageOn[s] && (!local || (!stopFlag && pass >= iFirstDetailPass));
            if (!runs) {
                // A stage that did not run must not carry an old gain into the sum that decides on
                // another pass.
                averages[s] = 0.0f;
                continue;
            }
            float accumulated = 0.0f;
            CAlignmentThreadSet set(threadCount);
            HDRProgressThread::AddMessage(kAlignStep, tr(stage.message), 0);
            int k = 0;
            for (qsizetype i = 0; i < m_Exposures.size(); ++i) {
                CExposure *e = m_Exposures[i];
                if (!toAlign(e) || states[size_t(i)].skip)
                    continue;
                CAlignmentThread *worker = set.AddThread(stage.job);
                worker->m_pExposure = e;
                worker->m_pImage = master;
                worker->m_pImage2 = e->m_pImage;
                worker->m_iWidth = width;
                worker->m_iHeight = height;
                worker->m_pReferenceBitmap = reference;
                // The series position, not the job number: skipped exposures make the two drift
                // apart, and the result must find its own state record.
                worker->m_iIndex = int(i);
                worker->m_iTaskList = byPosition ? int(i) : k % kTaskLists;
                worker->m_iInterpolation = iInterpolation;
                worker->m_iPass = pass;
                // The vector has at least one entry, so the modulo never divides by zero, even if
                // no exposure can be aligned.
                worker->m_pBuffer = scratch[size_t(k % int(scratch.size()))];
                if (stage.stage != EStage::Micro) {
                    worker->m_fQuality = fAccuracy;
                    worker->m_fRadius = fRadius;
                }
                if (stage.stage == EStage::Rotate || stage.stage == EStage::Zoom || stage.stage == EStage::Detail)
                    worker->m_fMinEquality = 0.9f;
                if (stage.stage == EStage::Detail)
                    worker->m_iGridSize = 64;
                ++k;
            }
            const double stamp = MP_GetTimeStamp();
            set.Run();
            // Assumes the stage is exhausted; a single success below clears the flag again.
            if (local)
                stopFlag = true;
            const QVector<CAlignmentThread *> &workers = set.Threads();
            for (qsizetype j = 0; j < workers.size(); ++j) {
                const CAlignmentThread *worker = workers[j];
                // Narrows to the area common to the jobs: left edges of 4 and 9 give 9, right
                // edges of 3990 and 3985 give 3985. The local stages leave the rectangle alone.
                if (!local) {
                    crop.left = std::max(crop.left, worker->m_iLeft);
                    crop.top = std::max(crop.top, worker->m_iTop);
                    crop.right = std::min(crop.right, worker->m_iRight);
                    crop.bottom = std::min(crop.bottom, worker->m_iBottom);
                }
                SExposureState &state = states[size_t(worker->m_iIndex)];
                const QString name = worker->m_pExposure->GetFileName() + QLatin1Char(' ');
                const auto report = [&](const char *phrase, uint32_t severity) {
                    HDRProgressThread::AddMessage(kAlignStep, name + tr(phrase), severity, fraction);
                };
                switch (worker->m_iResult) {
                case MP_SUCCESS:
                    report(QT_TR_NOOP("wurde erfolgreich ausgerichtet"), 0);
                    // The gain in equality with the master: from 0.93 to 0.97 adds 0.04 to the
                    // stage's total.
                    accumulated += worker->m_fEqualityAfter - worker->m_fEqualityBefore;
                    state.improved = true;
                    if (local)
                        stopFlag = false;
                    break;
                case MP_OUTOFMEMORY:
                    report(QT_TR_NOOP("nicht genug freier Speicher verfügbar"), 2);
                    break;
                case MP_ZEROPOINTER:
                    report(QT_TR_NOOP("enthält einen Leerzeiger"), 2);
                    break;
                case MP_ALIGN_FLAT:
                    report(QT_TR_NOOP("enthält zu wenig Information"), 1);
                    // Too little content for one search means too little for the others, so the
                    // exposure drops out of the run, whatever the stage.
                    state.skip = true;
                    break;
                case MP_ALIGN_ALREADY_EQUAL:
                    report(QT_TR_NOOP("benötigt keine Ausrichtung"), 1);
                    // After a whole-image stage the other corrections may still find something, so
                    // the exposure drops out only when a local stage reports this.
                    if (local)
                        state.skip = true;
                    break;
                // Leaves the exposure in play for the next stage; dropping it after a pass without
                // gain is decided below.
                case MP_ALIGN_NO_IMPROVEMENT:
                    report(QT_TR_NOOP("erreichte keine Verbesserung"), 1);
                    break;
                default:
                    break;
                }
                std::printf("%d to Master - from %f to %f - Error:%d\n", int(j), double(worker->m_fEqualityBefore),
                            double(worker->m_fEqualityAfter), worker->m_iResult);
            }
            std::printf("%11.4f ms %s Gesamt\n", MP_GetElapsedMs(stamp), stage.timing);
            // Without an exposure to align there is no improvement to average.
            averages[s] = alignCount > 0 ? accumulated / float(alignCount) : 0.0f;
            fraction += stageWeight / float(maximumPasses);
            HDRProgressThread::SetProgress(kAlignStep, fraction);
        }

        // With this setting, an exposure that gained nothing in this pass is left out of the
        // following ones, including detail stages that would start later.
        if (MP_align_skip_on_no_change == 1)
            for (SExposureState &state : states)
                if (!state.improved)
                    state.skip = true;

        if (bAutoCrop && (crop.left > 0 || crop.top > 0 || crop.right < width || crop.bottom < height)) {
            MP_StartTimer();
            HDRProgressThread::AddMessage(kAlignStep, tr("Unnötige Bereiche werden entfernt"), 0);
            std::printf("Cropping Images\nOld size: %d/%d - %u/%u\nPlanned Size: %d,%d - %d,%d\n", width, height,
                        m_iWidthPrev, m_iHeightPrev, crop.left, crop.top, crop.right, crop.bottom);
            int steps = 0;
            // Widens a side that is too short by one pixel at each end per step: 2000 to 2400
            // becomes 1950 to 2450 after 50 steps. The step limit ends the loop for images that
            // are themselves smaller than the minimum and could never reach it.
            while ((crop.right - crop.left < kMinimumCropSide || crop.bottom - crop.top < kMinimumCropSide) &&
                   steps < 1000) {
                if (crop.right - crop.left < kMinimumCropSide) {
                    --crop.left;
                    ++crop.right;
                }
                if (crop.bottom - crop.top < kMinimumCropSide) {
                    --crop.top;
                    ++crop.bottom;
                }
                // At an image border the clamp holds that edge, so the side grows by one pixel per
                // step at the other end: 0 to 450 needs 50 steps to reach 500.
                crop.left = std::max(crop.left, 0);
                crop.top = std::max(crop.top, 0);
                crop.right = std::min(crop.right, width);
                crop.bottom = std::min(crop.bottom, height);
                ++steps;
            }
            std::printf("Count: %d Cropped Size: %d,%d - %d,%d\n", steps, crop.left, crop.top, crop.right, crop.bottom);
            // A rectangle the series refuses leaves sizes and images as they were.
            if (Resize(crop.left, crop.top, crop.right, crop.bottom, false) == 0) {
                // Later passes, the undoing of the levels and the previews must work with the
                // cropped size, and the master pointer is fetched again in case its image was
                // replaced.
                width = int(m_iWidth);
                height = int(m_iHeight);
                master = MasterImage();
                std::printf("New size: %d/%d - %u/%u\n", width, height, m_iWidthPrev, m_iHeightPrev);
            }
            std::printf("%11.4f ms Alignment Rescale\n", MP_StopTimer());
            fraction += 0.1f / float(maximumPasses);
            HDRProgressThread::SetProgress(kAlignStep, fraction);
        }

        std::printf("Alignment Pass %d - avg.Improvement S:%8.6f R:%8.6f Z:%8.6f D:%8.6f M:%8.6f\n", pass,
                    double(averages[int(EStage::Shift)]), double(averages[int(EStage::Rotate)]),
                    double(averages[int(EStage::Zoom)]), double(averages[int(EStage::Detail)]),
                    double(averages[int(EStage::Micro)]));
        // Goes to the log only; the loop condition looks at the last pass alone.
        overallImprovement += passSum();
    }

    for (uint8_t *buffer : scratch)
        std::free(buffer);
    std::printf("Overall Improvement: %7.5f\n", double(overallImprovement));

    if (reExposeFlat) {
        const double stamp = MP_GetTimeStamp();
        // Runs after the last pass, with the current size, and touches just the exposures that
        // were given a level.
        for (qsizetype i = 0; i < m_Exposures.size(); ++i)
            if (states[size_t(i)].level >= 0.0f)
                ReExpose(width, height, m_Exposures[i]->m_pImage, m_Exposures[i]->m_pImage, states[size_t(i)].level,
                         0.5f);
        std::printf("%11.4f ms Zurückbelichtung\n", MP_GetElapsedMs(stamp));
    }
    master = MasterImage();
    if (master) {
        HDRProgressThread::AddMessage(kAlignStep, tr("Masterbild wird wieder hergestellt"), 0);
        // Must come before the previews: synthetic exposures are computed below from a master
        // assumed to be at 0.5.
        ReExpose(width, height, master, master, masterLevel, 0.5f);
    }
    std::printf("%11.4f ms Alignment Full\n", MP_GetElapsedMs(runStamp));

    HDRProgressThread::AddMessage(kAlignStep, tr("Erstelle Preview Belichtungsreihe"), 0);
    MP_StartTimer();
    const int previewThreads = MP_GetMaxBufferCount(width, height, 0);
    CAlignmentThreadSet::LogThreadCount(previewThreads);
    {
        CAlignmentThreadSet set(previewThreads);
        // Adding a job does not start it; the synthetic images are all written in this loop before
        // Run() builds the previews.
        for (CExposure *e : std::as_const(m_Exposures)) {
            // Synthetic exposures follow the master as it now is.
            if (e->m_bSynthetic && master)
                ReExpose(width, height, master, e->m_pImage, 0.5f, e->m_fExposureValue);
            set.AddThread(CAlignmentThread::eJobPreviews)->m_pExposure = e;
        }
        set.Run();
    }
    std::printf("%11.4f ms build Preview exposure\n", MP_StopTimer());

    std::free(reference);
    std::free(smoothing);
    // Passes that were not needed leave the fraction short of the end, so the step is closed
    // explicitly.
    HDRProgressThread::SetProgress(kAlignStep, 1.0f);
    std::fflush(stdout);
}
