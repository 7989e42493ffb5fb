#pragma once
// The general worker of the document model. Every piece of series work that runs per
// exposure, per row band or per file piece (alignment searches, de-ghost weights,
// re-exposure, crop, mirror, flip and rotation, preview regeneration, saving and loading
// of exposure data, image loading for stacking) is one job: a CAlignmentThread whose
// fields carry the inputs, whose job code selects the operation and whose fields receive
// the outputs. A requester collects one worker per unit of work in a CAlignmentThreadSet,
// fills each worker's fields, runs the set (which returns when every job has finished),
// reads the outputs and deletes the set:
//
//   MP_ClearBuffer();
//   CAlignmentThreadSet set(MP_GetMaxBufferCount(width, height, 6));
//   for (CExposure *exposure : exposures)
//       set.AddThread(CAlignmentThread::eJobMirror)->m_pExposure = exposure;
//   set.Run();
//
// Workers of one set never share what they write: each has its own exposure, row band,
// file piece, scratch buffer and engine task list; read-only inputs may be shared. Every
// pointer field borrows memory that the requester keeps alive until the set is deleted.

#include "hdr/rgb16_packing.h"

#include <FreeImage.h>
#include <QString>
#include <QThread>
#include <QVector>

#include <cstdint>

class CExposure;
struct HDRFusionParams;
struct MP_Params;

class CAlignmentThread : public QThread
{
    Q_OBJECT

public:
    // The job codes. A code that no job has does nothing and leaves every field as it was.
    enum EJob {
        eJobShiftSearch = 1,       // MP_AlignScroll
        eJobDetailSearch = 2,      // MP_AlignDetail
        eJobMicroSearch = 3,       // MP_AlignMikro
        eJobCrop = 4,              // CExposure::Crop, previews not regenerated
        eJobPreviews = 5,          // CExposure::RegeneratePreviews
        eJobBlurPlane = 9,         // box blur of m_pPlane by m_pParams
        eJobDeGhostWeights = 10,   // MP_CalcDeGhostWeights
        eJobReExpose = 11,         // MP_ReExposeToLuminance
        eJobSaveExposure = 16,     // the exposure's image and de-ghost plane as piece files
        eJobLoadExposure = 17,     // and back
        eJobWritePiece = 18,       // WriteBufferPiece
        eJobProjectPreviews = 19,  // as 5, for project loading
        eJobRotateLeft = 20,       // CExposure::RotateLeft
        eJobRotateRight = 21,      // CExposure::RotateRight
        eJobMirror = 22,           // CExposure::Mirror
        eJobFlip = 23,             // CExposure::Flip
        eJobLuminanceMap = 24,     // MP_CalcLuminanceFalseColorMap of m_pFusion, rows m_iFirstRow .. m_iEndRow
        eJobRotationSearch = 25,   // MP_AlignRotate
        eJobZoomSearch = 26,       // MP_AlignZoom
        eJobCropWithPreviews = 28, // CExposure::Crop, previews regenerated
        eJobLoadImage = 29,        // LoadImageToFiBitmap
        eJobStackAlign = 31,       // shift, second shift, rotation and zoom in one
        eJobWriteBuffer = 32,      // WriteBufferFiles
        eJobReadBuffer = 33,       // ReadBufferFiles
    };

    // A job that lives outside this file: it reads and writes the worker's fields.
    using JobFunction = void (*)(CAlignmentThread &);
    // Adds a job under a code that has none yet; false, with nothing changed, for a code
    // that is taken. Register before the sets that use it run.
    static bool RegisterJob(int code, JobFunction job);

    CAlignmentThread() = default;
    ~CAlignmentThread() override;

    int m_iJob = 0;
    // The engine operation's result code; the file jobs OR in 1 for every failed piece,
    // except job 17, which ORs in 1 for a failed image and 2 for a failed plane.
    int m_iResult = 0;
    // The file jobs: the first file that could not be written and why ("path: cause").
    QString m_strFailure;
    CExposure *m_pExposure = nullptr;
    uint16_t *m_pImage = nullptr;  // the searches' reference image; the image job 11 re-exposes
    uint16_t *m_pImage2 = nullptr; // the image the searches move; the preview job 10 compares
    uint16_t *m_pPreview = nullptr;
    uint16_t *m_pPreview2 = nullptr;
    uint64_t m_iOffset = 0; // bytes; the piece job 18 writes
    uint64_t m_iLength = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iPreviewWidth = 0;
    int m_iPreviewHeight = 0;
    float m_fQuality = 0.0f;
    float m_fRadius = 0.0f;
    int m_iGridSize = 0;
    float m_fMinEquality = 0.0f;
    float m_fEqualityBefore = 0.0f; // out: share of bitmap pixels equal to the reference
    float m_fEqualityAfter = 1.0f;
    // Right and bottom exclusive: out of the searches, the part of the moved image that
    // still holds image data; in the crop jobs the rectangle to keep.
    int m_iLeft = 0;
    int m_iTop = 0;
    int m_iRight = 0;
    int m_iBottom = 0;
    uint8_t *m_pReferenceBitmap = nullptr; // one byte per pixel
    int m_iIndex = -1;                     // the requester's; no job reads it
    // The engine task list of the row bands; -1 runs them on the worker's own thread.
    int m_iTaskList = -1;
    MP_Params *m_pParams = nullptr;
    HDRFusionParams *m_pFusion = nullptr;
    int m_iFirstRow = 0;
    int m_iEndRow = 0; // exclusive
    int16_t *m_pPlane = nullptr;
    int16_t *m_pPlane2 = nullptr;
    float m_fDeGhostStrength = 0.5f;
    float m_fDeGhostGradient = 0.5f;
    float m_fDeGhostGradientMinimum = 0.0f;
    int m_iDeGhostFlags = 0;
    float m_fLuminance = 0.5f;
    float m_fTargetLuminance = 0.5f;
    QString m_strFile;  // the exposure's image file of jobs 16 and 17
    QString m_strFile2; // its de-ghost plane file
    // The data of the buffer jobs; the scratch block of the searches (null: their own).
    uint8_t *m_pBuffer = nullptr;
    int m_iInterpolation = 0;
    int m_iPass = 0;
    float m_fPreviewLuminance = -1.0f; // out of job 29
    FIBITMAP *m_pBitmap = nullptr;     // out of job 29, the requester's afterwards
    QString m_strPath;
    int m_iBytesPerPixel = 0;
    // Mode bits of the packing filter of stored exposure images (jobs 16 and 17): the
    // main window's save mode, which must be the same for saving and loading.
    int m_iPackMode = MP_PACKMODE_STORAGE;

protected:
    void run() override;

private:
    friend class CAlignmentThreadSet;
    // Finished, on a thread of its own or, when no thread could be started, on the set's.
    bool IsDone() const { return m_bRanOnCaller || isFinished(); }
    bool m_bRanOnCaller = false;
};

// The workers of one batch of jobs, run in waves: at most the wave size at a time, a wave
// started only when the one before has ended, workers in the order they were added. The
// set owns its workers. Build it, run it once and delete it within one operation.
class CAlignmentThreadSet
{
public:
    static constexpr int kMaxWaveSize = 64;

    // suggestedCount: what MP_GetMaxBufferCount allows for the work; not used for the
    // waves, which hold 64 workers while the engine's multithreading flag is set, else 1.
    explicit CAlignmentThreadSet(int suggestedCount);
    ~CAlignmentThreadSet();
    CAlignmentThreadSet(const CAlignmentThreadSet &) = delete;
    CAlignmentThreadSet &operator=(const CAlignmentThreadSet &) = delete;

    // A new worker with every field at its initial value and the job code set.
    CAlignmentThread *AddThread(int job);
    // Runs every worker and returns when all have finished; at once for an empty set.
    // Blocks without a time limit.
    void Run();

    int WaveSize() const { return m_iWaveSize; }
    int SuggestedCount() const { return m_iSuggestedCount; }
    const QVector<CAlignmentThread *> &Threads() const { return m_Threads; }

    // "Using up to N threads at 32BIT", while the engine's diagnostic output is on.
    static void LogThreadCount(int suggestedCount);

private:
    int m_iSuggestedCount;
    int m_iWaveSize;
    QVector<CAlignmentThread *> m_Threads;
};
