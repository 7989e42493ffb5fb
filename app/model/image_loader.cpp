/*
 * Loads a list of image files on worker threads and gathers the outcomes in parallel vectors.
 * AddFile only creates a thread object per path; Run starts them in waves, waits, copies bitmap,
 * preview luminance, damage and failure text out of the threads and then deletes them. Within a
 * thread, run calls Load, which stores its results in its own object, so they need no lock as long
 * as they are read after the wait.
 */
#include "model/image_loader.h"

#include "model/exposure.h"
#include "model/raw_import_settings.h"

#include "files/freeimage_files.h"
#include "files/image_file_reading.h"
#include "files/image_load_failure.h"
#include "foundation/progress_service.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/tsan_annotations.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

CLoadThread::CLoadThread(const QString &filePath, bool loadImage) : m_strFilePath(filePath), m_bLoadImage(loadImage) {}

CLoadThread::~CLoadThread()
{
    // Run joins every thread it starts; a loader destroyed without Run never started one.
    wait();
}

void CLoadThread::run()
{
    Load();
    // Qt's join is invisible to the thread checker of the test build; the loader takes
    // this up before it reads the results.
    MP_TsanRelease(this);
}

void CLoadThread::Load()
{
    const QByteArray path = QFile::encodeName(m_strFilePath);
    const FREE_IMAGE_FORMAT format = ImageFileFormat(m_strFilePath);
    if (format == FIF_UNKNOWN) {
        m_strFailure = ImageFailureText(ImageFileFailure(m_strFilePath));
        // A load's failures are told by whoever loads; a check tells its own.
        if (!m_bLoadImage)
            HDRProgressThread::AddMessage(ProgressSteps::kLoadImage,
                                          FileNameFromPath(m_strFilePath) + QStringLiteral(": ") + m_strFailure, 2);
        return;
    }
    // Checking ends at the recognised format, before LoadImageOfFormat; the marker has the address
    // 1 and must not be dereferenced or unloaded.
    if (!m_bLoadImage) {
        m_pBitmap = kReadableImageMarker;
        return;
    }
    const bool log = MP_UI_GetLogOutput() != 0;
    if (format == FIF_RAW && RawImportSettings().IsChecked(ERawCheck::RAWjpgprvlum)) {
        const double stamp = MP_GetTimeStamp();
        m_fPreviewLuminance = MeasureRawPreviewLuminance(m_strFilePath);
        if (log)
            std::printf("%8.2f ms PrvLumLoad: %s - PrevLum:%f \n", MP_GetElapsedMs(stamp), path.constData(),
                        double(m_fPreviewLuminance));
    }
    const double stamp = MP_GetTimeStamp();
    FIBITMAP *bitmap = nullptr;
    {
        // The collector has to exist before the read and live through the queries below, which ask
        // it what was said meanwhile. A file gets either damage text or a failure text here, not
        // both.
        const CImageLibraryMessages messages;
        bitmap = LoadImageOfFormat(format, m_strFilePath);
        if (bitmap)
            m_Damage = messages.Damage();
        else
            m_strFailure = ImageFailureText(ImageLoadFailure(m_strFilePath, messages));
    }
    if (log)
        std::printf("%8.2f ms       Load: %s\n", MP_GetElapsedMs(stamp), path.constData());
    m_pBitmap = AutoRotateByExif(bitmap);
}

// With 8 cores the limit is 8, with 32 it is 16.
CImageLoader::CImageLoader() : m_iMaxThreads(std::min(16, QThread::idealThreadCount())) {}

CImageLoader::~CImageLoader()
{
    DeleteThreads();
}

void CImageLoader::AddFile(const QString &filePath, bool loadImage)
{
    m_vThreads.push_back(new CLoadThread(filePath, loadImage));
}

void CImageLoader::Run()
{
    HDRProgressThread::RegisterStep(ProgressSteps::kLoadImage, false);
    HDRProgressThread::AddMessage(ProgressSteps::kLoadImage, tr("Ladevorgang"), 0);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Bilder laden"));
    // The list does not shrink inside the loop, so the condition only covers an empty list; the
    // loop ends through the break once each entry is null or finished. With 20 files and a limit
    // of 8 the waves hold 8, 8 and 4 threads.
    while (!m_vThreads.empty()) {
        if (std::all_of(m_vThreads.begin(), m_vThreads.end(), [](CLoadThread *t) { return !t || t->isFinished(); }))
            break;
        int started = 0;
        for (CLoadThread *thread : m_vThreads) {
            if (!thread || thread->isRunning() || thread->isFinished())
                continue;
            const QString what = thread->m_bLoadImage ? tr("Lade Bild") : tr("Prüfe Datei");
            HDRProgressThread::AddMessage(ProgressSteps::kLoadImage,
                                          what + QStringLiteral(": ") + FileNameFromPath(thread->m_strFilePath), 0);
            thread->start(QThread::InheritPriority);
            // A limit of zero or less means no limit: all remaining threads start in one wave.
            if (m_iMaxThreads > 0 && ++started >= m_iMaxThreads)
                break;
        }
        for (CLoadThread *thread : m_vThreads) {
            if (thread && thread->isRunning()) {
                thread->wait();
                UpdateProgress();
            }
        }
    }
    for (CLoadThread *thread : m_vThreads) {
        // Pairs with the release at the end of CLoadThread::run and must come before the first
        // read of the thread's results.
        MP_TsanAcquire(thread);
        // Each pass appends to all four vectors, null threads included, so index i means the i-th
        // added file in each of them.
        m_vBitmaps.push_back(thread ? thread->m_pBitmap : nullptr);
        m_vPreviewLuminances.push_back(thread ? thread->m_fPreviewLuminance : -1.0f);
        m_vDamage.push_back(thread ? thread->m_Damage : QStringList());
        m_vFailures.push_back(thread ? thread->m_strFailure : QString());
    }
    DeleteThreads();
}

bool CImageLoader::HasUnstartedThreads() const
{
    // False for an empty list, since any_of finds nothing.
    return std::any_of(m_vThreads.begin(), m_vThreads.end(),
                       [](CLoadThread *t) { return t && !t->isRunning() && !t->isFinished(); });
}

void CImageLoader::UpdateProgress()
{
    // Guards the division below; otherwise 3 finished threads of 4 give 0.75.
    if (m_vThreads.empty())
        return;
    const auto done =
        std::count_if(m_vThreads.begin(), m_vThreads.end(), [](CLoadThread *t) { return !t || t->isFinished(); });
    HDRProgressThread::SetProgress(ProgressSteps::kLoadImage, float(done) / float(m_vThreads.size()));
}

void CImageLoader::DeleteThreads()
{
    // Taken by reference so that the null lands in the vector. Deleting a thread waits for it in
    // its destructor. A second call, as from the destructor after Run, finds an empty list and
    // does nothing.
    for (CLoadThread *&thread : m_vThreads) {
        delete thread;
        thread = nullptr;
    }
    m_vThreads.clear();
}
