#pragma once
// Image stacking: a sequence of photographs of one scene (bias, dark, flat or light
// frames) averaged into one master frame. This file holds what the stacking procedure of
// the main window computes without asking anybody: the frame kinds, the clean-up of the
// chosen list, the running sums of the frames and their average, the name proposed for
// the result and the memory plan of the batches.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The frame kinds as the options file stores them. Kind 5 is a light frame without the
// master suffix; only a stored value gives it.
enum EStackFrameKind : int {
    eStackBias = 1,
    eStackDark = 2,
    eStackFlat = 3,
    eStackLight = 4,
    eStackLightUnnamed = 5,
};

inline bool IsLightFrameKind(int kind)
{
    return kind == eStackLight || kind == eStackLightUnnamed;
}

// At most this many frames take part; 30000 x 65535 sums fit into 32 bits.
inline constexpr int kMaxStackFrames = 30000;

// The options file of the stacking module in the user folder, and its keys.
inline constexpr char kStackingOptionsFile[] = "laststackingoptions.ini";
inline constexpr char kStackKindKey[] = "darkflatlightmode";
inline constexpr char kSharpnessCheckKey[] = "sharpnesscheckMode";
inline constexpr char kSharpnessLimitKey[] = "percentilsharpenMode";
// Every key of the file in the order it is read; the others are only recognised.
inline constexpr const char *kStackingOptionKeys[] = {
    "darkflatlightmode",    "alignMode",      "alignmotivMode", "sharpnesscheckMode", "sharpnesscheckType",
    "percentilsharpenMode", "aberrationMode", "erosionMode",    "scalefactor",        "darkframeMode",
    "flatframeMode",        "sigmaclip",
};

// Within the first kMaxStackFrames entries, from the back: backslashes become "/", and
// side files (".txt", ".log", ".dat") are removed while the list holds two or more.
void CleanUpFrameList(QStringList &frames);

// The proposed name of the result: the master file's name without its extension,
// "_plus_" and the number of frames added to the first, then masterSuffix (may be
// empty); fallback when the master path gives no name.
QString StackedResultBaseName(const QString &masterPath, int frameCount, const QString &masterSuffix,
                              const QString &fallback);

// The path a saved file has: the image writer stores ".tif32" under ".tif".
QString StackedFilePath(const QString &savedPath);

// The running sums of the frames of one size: width x height x 3 unsigned 32-bit sums.
class CFrameStack
{
public:
    // A zeroed accumulator; false when its memory cannot be had.
    bool Create(int width, int height);
    bool Exists() const { return m_pSums != nullptr; }
    int Width() const { return m_iWidth; }
    int Height() const { return m_iHeight; }
    int Count() const { return m_iCount; }
    // Adds an RGB16 frame of the stack's size, on the engine's threads.
    void Add(const uint16_t *frame);
    // Each channel's mean: average (RGB16) as the whole-number quotient of sum and count,
    // averageFloat as sum / 65535 / count; either may be null. False, writing nothing,
    // when no frame was added.
    bool Average(uint16_t *average, float *averageFloat) const;
    void Release();

private:
    std::unique_ptr<uint32_t[]> m_pSums;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iCount = 0;
};

// The memory plan of the batches: how many frames are loaded and converted at once.
struct SStackingMemoryPlan {
    int workerCount = 1;
    QStringList report; // the lines printed, without their line ends
};
// imageWidth x imageHeight: the first frame's size; availableMB and totalMB the physical
// memory; diskTotalGB and diskFreeGB those of the temporary folder's drive (shown only
// when both are positive). Each frame of a batch needs its bitmap and its 16-bit copy, 6
// bytes per pixel each; the batch shrinks (never below 1) to what the memory holds.
SStackingMemoryPlan PlanStackingMemory(int workerCount, int frameCount, int imageWidth, int imageHeight,
                                       float availableMB, float totalMB, double diskTotalGB, double diskFreeGB);
