#pragma once
// Reading a list of image files in parallel: one thread per file, at most as many at a
// time as the machine has cores (never more than 16), in waves, while the calling thread
// waits. Each file yields a FreeImage bitmap (or, in checking mode, only whether it is a
// readable image) and, for RAW files, the mean luminance of the camera's embedded preview.

#include <FreeImage.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QThread>

#include <vector>

// The value of a checked file that is a readable image: a marker, not a bitmap.
inline FIBITMAP *const kReadableImageMarker = reinterpret_cast<FIBITMAP *>(1);

// Reads one file on its own thread.
class CLoadThread : public QThread
{
    Q_OBJECT

public:
    CLoadThread(const QString &filePath, bool loadImage);
    ~CLoadThread() override;

    QString m_strFilePath;
    bool m_bLoadImage;
    // The bitmap read (the receiver's), kReadableImageMarker for a readable file in
    // checking mode, or null for a file that is no readable image or failed to read.
    FIBITMAP *m_pBitmap = nullptr;
    // Mean luminance 0..1 of a RAW file's embedded preview; -1 when not measured.
    float m_fPreviewLuminance = -1.0f;
    // What the image libraries said of a file that read only in part (its bitmap holds
    // what could be read); empty for a sound file.
    QStringList m_Damage;
    // Why a file gave no picture, in the user's language (ImageFailureText); empty when
    // it gave one. In checking mode the thread reports it itself, else the one who loads.
    QString m_strFailure;

protected:
    void run() override;

private:
    void Load();
};

// Owns the threads of one list of files, runs them in waves and collects their results.
// Used once: construct, AddFile per file, Run, read the results by index, destroy.
class CImageLoader
{
    Q_DECLARE_TR_FUNCTIONS(CImageLoader)

public:
    CImageLoader();
    CImageLoader(const CImageLoader &) = delete;
    CImageLoader &operator=(const CImageLoader &) = delete;
    // Deletes the threads; the bitmaps collected belong to the caller and stay.
    ~CImageLoader();

    void AddFile(const QString &filePath, bool loadImage);
    // Reads every added file, at most m_iMaxThreads at a time; a wave starts only when the
    // one before has ended. Returns when all are done, with the results in the order of
    // adding, and deletes the threads.
    void Run();
    bool HasUnstartedThreads() const;
    // The share of finished threads, as the progress of step 1.
    void UpdateProgress();
    void DeleteThreads();

    int m_iMaxThreads;
    std::vector<CLoadThread *> m_vThreads;
    std::vector<FIBITMAP *> m_vBitmaps;
    std::vector<float> m_vPreviewLuminances;
    std::vector<QStringList> m_vDamage;
    std::vector<QString> m_vFailures;
};
