/*
 * Usage counters live as plain int members and are mirrored to an ini file. One static table pairs
 * each file key with its member, and loading, saving and lookup by name all walk that table, so a
 * counter takes part only if it is listed there. Construction loads the file and then writes it
 * back. After that Add changes a counter and rewrites the whole file under one mutex, which Value
 * also takes for its read.
 */
#include "foundation/statistic.h"

#include "foundation/GUI/message_helpers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSettings>

#include <algorithm>
#include <array>
#include <limits>

HDRStatistic *g_pHDRStatistic = nullptr;

// Holds a pointer to member rather than the address of an int, so the one static table serves
// whichever object applies it with this->*.
struct HDRStatistic::SCounter {
    const char *key;
    int HDRStatistic::*member;
};

// The key text is the member's own name. Renaming a member therefore renames its key in the file:
// Load no longer finds the old key, and the count starts again from 0.
#define QM_COUNTER(name) HDRStatistic::SCounter{#name, &HDRStatistic::name}

// The array is static, so the returned span stays valid for the rest of the program. Being a
// member function, this is a place where pointers to the private counters may be formed.
std::span<const HDRStatistic::SCounter> HDRStatistic::Table()
{
    // The file order puts the first-release counters (starts, the 20 SCP keys, saves and
    // loads) ahead of the rest; it differs from the declaration order only there.
    static const std::array kTable = {
        QM_COUNTER(m_iProgramStarted),
        QM_COUNTER(m_iSCPImports),
        QM_COUNTER(m_iSCPImagesLoaded),
        QM_COUNTER(m_iSCPLogFilesSaved),
        QM_COUNTER(m_iSCPZoom100),
        QM_COUNTER(m_iSCPZoom200),
        QM_COUNTER(m_iSCPZoom300),
        QM_COUNTER(m_iSCPZoom400),
        QM_COUNTER(m_iSCPZoom500),
        QM_COUNTER(m_iSCPZoom600),
        QM_COUNTER(m_iSCPZoom700),
        QM_COUNTER(m_iSCPZoom800),
        QM_COUNTER(m_iSCPZoom900),
        QM_COUNTER(m_iSCPZoom1000),
        QM_COUNTER(m_iSCPQuality1),
        QM_COUNTER(m_iSCPQuality2),
        QM_COUNTER(m_iSCPQuality3),
        QM_COUNTER(m_iSCPQuality4),
        QM_COUNTER(m_iSCPQuality5),
        QM_COUNTER(m_iSCPQuality6),
        QM_COUNTER(m_iSCPQuality7),
        QM_COUNTER(m_iImagesSaved),
        QM_COUNTER(m_iExposureSeriesLoaded),
        QM_COUNTER(m_iSingleImagesLoaded),
        QM_COUNTER(m_iVideosLoaded),
        QM_COUNTER(m_iLIFImports),
        QM_COUNTER(m_iLIFImagesLoaded),
        QM_COUNTER(m_iProjectsLoaded),
        QM_COUNTER(m_iProjectsSaved),
        QM_COUNTER(m_iUndoLoaded),
        QM_COUNTER(m_iUndoSaved),
        QM_COUNTER(m_iImagesExported),
        QM_COUNTER(m_iExposureSeriesExported),
        QM_COUNTER(m_iPanoramaViewerOpened),
        QM_COUNTER(m_iHDRPainterOpened),
        QM_COUNTER(m_iImageBrowserOpened),
        QM_COUNTER(m_iBatchProcessingOpened),
        QM_COUNTER(m_iDragDropLoadProject),
        QM_COUNTER(m_iDragDropLoadImage),
        QM_COUNTER(m_iDragDropLoadVideo),
        QM_COUNTER(m_iDragDropLoadSeries),
        QM_COUNTER(m_iDragDropLoadFolder),
        QM_COUNTER(m_iImagesFromPlugin),
        QM_COUNTER(m_iBenchmarkOpened),
        QM_COUNTER(m_iHomepageOpened),
        QM_COUNTER(m_iHelpOpened),
        QM_COUNTER(m_iAboutOpened),
        QM_COUNTER(m_iOptionsOpened),
        QM_COUNTER(m_iWindowsResetted),
        QM_COUNTER(m_iHMirrorClicked),
        QM_COUNTER(m_iVMirrorClicked),
        QM_COUNTER(m_iRotateLeftClicked),
        QM_COUNTER(m_iRotateRightClicked),
        QM_COUNTER(m_iAlignScrollClicked),
        QM_COUNTER(m_iAlignRotateClicked),
        QM_COUNTER(m_iAlignZoomClicked),
        QM_COUNTER(m_iAlignDetailClicked),
        QM_COUNTER(m_iAlignMikroDetailClicked),
        QM_COUNTER(m_iPresetCombinerOpened),
        QM_COUNTER(m_iPresetGalleryCreated),
        QM_COUNTER(m_iPresetCreated),
        QM_COUNTER(m_iPresetDeleted),
        QM_COUNTER(m_iPresetsImported),
        QM_COUNTER(m_iPresetsExported),
        QM_COUNTER(m_iAddonImported),
        QM_COUNTER(m_iAddonDeleted),
        QM_COUNTER(m_iExifViewed),
        QM_COUNTER(m_iHistogramViewed),
        QM_COUNTER(m_iCompareWindowViewed),
        QM_COUNTER(m_iBorderPixelViewed),
        QM_COUNTER(m_iLuminanceMapViewed),
        QM_COUNTER(m_iLargestImageLoaded),
        QM_COUNTER(m_iExposureSeriesImagesLoaded),
        QM_COUNTER(m_iSeriesHighestImageAmount),
        QM_COUNTER(m_iAnimModeUsed),
        QM_COUNTER(m_iHDRDynamicHighUsed),
        QM_COUNTER(m_iHDRDynamicOptimalUsed),
        QM_COUNTER(m_iHDRDynamicCompressedUsed),
        QM_COUNTER(m_iHighestPPCalcTime),
        QM_COUNTER(m_iPresetRenamed),
        QM_COUNTER(m_iPresetResorted),
        QM_COUNTER(m_iRawDevMotiv0),
        QM_COUNTER(m_iRawDevMotiv1),
        QM_COUNTER(m_iRawDevMotiv2),
        QM_COUNTER(m_iRawDevMotiv3),
        QM_COUNTER(m_iRawDevMotiv4),
        QM_COUNTER(m_iRawDevMotiv5),
        QM_COUNTER(m_iRawDevMotiv6),
        QM_COUNTER(m_iRawDevMotiv7),
        QM_COUNTER(m_iRawDevMotiv8),
        QM_COUNTER(m_iRawDevMotiv9),
        QM_COUNTER(m_iWebAnimCreated),
        QM_COUNTER(m_iVideoCreated),
        QM_COUNTER(m_iVrmlCreated),
        QM_COUNTER(m_iRawWindowOpened),
        QM_COUNTER(m_iStencilWindowOpened),
        QM_COUNTER(m_iSelectivePaintWindowOpened),
        QM_COUNTER(m_iColorModuleOpened),
        QM_COUNTER(m_iHistoryBrowserOpened),
        QM_COUNTER(m_iOriginalImageCropOpened),
        QM_COUNTER(m_iSequencePlayerOpened),
        QM_COUNTER(m_iAnalyseExposureSeries),
        QM_COUNTER(m_iHDRstyleConfig),
        QM_COUNTER(m_iHDRstyleSaved),
    };
    // Stops the build when an entry is added or dropped without a matching change here. It does
    // not notice a counter that was declared in the class but left out of the table.
    static_assert(kTable.size() == 104);
    return kTable;
}

#undef QM_COUNTER

// No lock is taken, since no other thread can know the object yet.
HDRStatistic::HDRStatistic(const QString &folder) : m_strPath(folder)
{
    // Load has to come first. Saving before it would overwrite the stored counts with the zeros of
    // the member initialisers.
    Load();
    Save();
}

// Nothing is written here, because Add saves at the moment of each change.
HDRStatistic::~HDRStatistic() = default;

// Linear search with an exact, case-sensitive comparison. The pointer leads into this object, so
// writing through it changes the counter itself. No lock is taken here: Add, Value and GetReport
// already hold m_Mutex, which is not recursive, so locking again would block for good.
int *HDRStatistic::Counter(const QString &name)
{
    for (const SCounter &counter : Table())
        if (name == QLatin1StringView(counter.key))
            return &(this->*counter.member);
    return nullptr;
}

int HDRStatistic::Value(const QString &name) const
{
    QMutexLocker lock(&m_Mutex);
    // Counter is not const because Add writes through its result. The cast is only for the lookup,
    // and the value is just read.
    const int *counter = const_cast<HDRStatistic *>(this)->Counter(name);
    return counter ? *counter : -1;
}

void HDRStatistic::Load()
{
    // Without a file the counters keep the 0 of their initialisers.
    if (!QFileInfo::exists(FilePath()))
        return;
    QSettings settings(FilePath(), QSettings::IniFormat);
    for (const SCounter &counter : Table()) {
        const QString key = QLatin1StringView(counter.key);
        // A key missing from the file leaves its counter untouched, so a file with fewer keys than
        // the table still loads.
        if (settings.contains(key))
            this->*counter.member = settings.value(key).toInt(); // not a number gives 0
    }
}

// Takes no lock itself, because Add calls it with m_Mutex already held. All keys are written each
// time, not just the changed one.
bool HDRStatistic::Save()
{
    return GUI::UpdateSettingsFile(FilePath(), [&](QSettings &settings) {
        // These fixed fields are set again on every save and Load ignores them, as it asks only
        // for keys of the table. The numbers 7, 23 and 3822 also appear as text in the heading
        // built by GetReport, so both places have to change together.
        settings.setValue(QStringLiteral("Title"),
                          QStringLiteral("This values are generated for support and debug purposes."));
        settings.setValue(QStringLiteral("VERSION_FAMILY"), QStringLiteral("Velquin Sorvane"));
        settings.setValue(QStringLiteral("VERSION"), 200);
        settings.setValue(QStringLiteral("VERSION_MAJOR"), 7);
        settings.setValue(QStringLiteral("VERSION_MINOR"), 23);
        settings.setValue(QStringLiteral("VERSION_BUILD"), 3822);
        for (const SCounter &counter : Table())
            settings.setValue(QLatin1StringView(counter.key), this->*counter.member);
    });
}

void HDRStatistic::Add(QString name, int amount)
{
    // Held until Save has returned, so two threads can neither lose an addition nor write the file
    // at the same time.
    QMutexLocker lock(&m_Mutex);
    // These three record a highest value, so they must not reach the summing branch below. With
    // 24000000 stored in m_iLargestImageLoaded, an amount of 12000000 returns early without a
    // write, while 36000000 replaces it.
    int *const maximum = name == QLatin1StringView("m_iLargestImageLoaded")          ? &m_iLargestImageLoaded
                         : name == QLatin1StringView("m_iSeriesHighestImageAmount") ? &m_iSeriesHighestImageAmount
                         : name == QLatin1StringView("m_iHighestPPCalcTime")        ? &m_iHighestPPCalcTime
                                                                                     : nullptr;
    // In the other branch the sum is formed in 64 bits: 2147483647 plus 1 gives 2147483648 and is
    // clamped back to 2147483647. If the save fails, the new value stays in memory and goes out
    // with the next save that succeeds.
    if (maximum) {
        if (*maximum >= amount)
            return;
        *maximum = amount;
    } else if (int *counter = Counter(name)) {
        // Saturating, so a doctored file cannot make the sum overflow.
        const qint64 sum = qint64(*counter) + amount;
        *counter = int(std::clamp<qint64>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    // An unknown name changes nothing but still rewrites the file.
    Save();
}
