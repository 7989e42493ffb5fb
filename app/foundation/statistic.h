#pragma once
// Usage counters kept in "statistic.ini" in the user folder. Any part of the program
// raises a counter by its key name; the whole file is written again after each change.
// The counters serve support and debugging and are shown in the statistics window.

#include <QMutex>
#include <QString>

#include <span>

class HDRStatistic
{
public:
    // folder ends with "/"; loads what the file holds and writes it back at once, so
    // the file exists with every key after construction.
    explicit HDRStatistic(const QString &folder);
    virtual ~HDRStatistic();

    HDRStatistic(const HDRStatistic &) = delete;
    HDRStatistic &operator=(const HDRStatistic &) = delete;

    // Adds amount to the counter whose key equals name exactly. The three maximum
    // counters ("m_iLargestImageLoaded", "m_iSeriesHighestImageAmount",
    // "m_iHighestPPCalcTime") take the amount only when it is larger, and write nothing
    // otherwise. Safe to call from the batch thread as well as the GUI thread.
    void Add(QString name, int amount);

    // The HTML report of the statistics window, built anew from the current counters.
    const QString &GetReport();

    // The counter with that key; -1 for a name that is no counter.
    int Value(const QString &name) const;
    QString FilePath() const { return m_strPath + QStringLiteral("statistic.ini"); }

    struct SCounter;

private:
    void Load();
    // False when the file could not be written whole (it then stays as it was, and the user
    // is told).
    bool Save();
    int *Counter(const QString &name);
    // Every counter key with its member, in the order the file holds them.
    static std::span<const SCounter> Table();

    QString m_strPath;
    QString m_strReport;

    int m_iProgramStarted = 0;
    int m_iExposureSeriesLoaded = 0;
    int m_iSingleImagesLoaded = 0;
    int m_iVideosLoaded = 0;
    int m_iLIFImports = 0;
    int m_iLIFImagesLoaded = 0;
    int m_iSCPImports = 0;
    int m_iSCPImagesLoaded = 0;
    int m_iSCPLogFilesSaved = 0;
    int m_iSCPZoom100 = 0;
    int m_iSCPZoom200 = 0;
    int m_iSCPZoom300 = 0;
    int m_iSCPZoom400 = 0;
    int m_iSCPZoom500 = 0;
    int m_iSCPZoom600 = 0;
    int m_iSCPZoom700 = 0;
    int m_iSCPZoom800 = 0;
    int m_iSCPZoom900 = 0;
    int m_iSCPZoom1000 = 0;
    int m_iSCPQuality1 = 0;
    int m_iSCPQuality2 = 0;
    int m_iSCPQuality3 = 0;
    int m_iSCPQuality4 = 0;
    int m_iSCPQuality5 = 0;
    int m_iSCPQuality6 = 0;
    int m_iSCPQuality7 = 0;
    int m_iImagesSaved = 0;
    int m_iProjectsLoaded = 0;
    int m_iProjectsSaved = 0;
    int m_iUndoLoaded = 0;
    int m_iUndoSaved = 0;
    int m_iImagesExported = 0;
    int m_iExposureSeriesExported = 0;
    int m_iPanoramaViewerOpened = 0;
    int m_iHDRPainterOpened = 0;
    int m_iImageBrowserOpened = 0;
    int m_iBatchProcessingOpened = 0;
    int m_iDragDropLoadProject = 0;
    int m_iDragDropLoadImage = 0;
    int m_iDragDropLoadVideo = 0;
    int m_iDragDropLoadSeries = 0;
    int m_iDragDropLoadFolder = 0;
    int m_iImagesFromPlugin = 0;
    int m_iBenchmarkOpened = 0;
    int m_iHomepageOpened = 0;
    int m_iHelpOpened = 0;
    int m_iAboutOpened = 0;
    int m_iOptionsOpened = 0;
    int m_iWindowsResetted = 0;
    int m_iHMirrorClicked = 0;
    int m_iVMirrorClicked = 0;
    int m_iRotateLeftClicked = 0;
    int m_iRotateRightClicked = 0;
    int m_iAlignScrollClicked = 0;
    int m_iAlignRotateClicked = 0;
    int m_iAlignZoomClicked = 0;
    int m_iAlignDetailClicked = 0;
    int m_iAlignMikroDetailClicked = 0;
    int m_iPresetCombinerOpened = 0;
    int m_iPresetGalleryCreated = 0;
    int m_iPresetCreated = 0;
    int m_iPresetDeleted = 0;
    int m_iPresetsImported = 0;
    int m_iPresetsExported = 0;
    int m_iAddonImported = 0;
    int m_iAddonDeleted = 0;
    int m_iExifViewed = 0;
    int m_iHistogramViewed = 0;
    int m_iCompareWindowViewed = 0;
    int m_iBorderPixelViewed = 0;
    int m_iLuminanceMapViewed = 0;
    int m_iLargestImageLoaded = 0;          // pixels
    int m_iExposureSeriesImagesLoaded = 0;
    int m_iSeriesHighestImageAmount = 0;    // files
    int m_iAnimModeUsed = 0;
    int m_iHDRDynamicHighUsed = 0;
    int m_iHDRDynamicOptimalUsed = 0;
    int m_iHDRDynamicCompressedUsed = 0;
    int m_iHighestPPCalcTime = 0;           // milliseconds
    int m_iPresetRenamed = 0;
    int m_iPresetResorted = 0;
    int m_iRawDevMotiv0 = 0;
    int m_iRawDevMotiv1 = 0;
    int m_iRawDevMotiv2 = 0;
    int m_iRawDevMotiv3 = 0;
    int m_iRawDevMotiv4 = 0;
    int m_iRawDevMotiv5 = 0;
    int m_iRawDevMotiv6 = 0;
    int m_iRawDevMotiv7 = 0;
    int m_iRawDevMotiv8 = 0;
    int m_iRawDevMotiv9 = 0;
    int m_iWebAnimCreated = 0;
    int m_iVideoCreated = 0;
    int m_iVrmlCreated = 0;
    int m_iRawWindowOpened = 0;
    int m_iStencilWindowOpened = 0;
    int m_iSelectivePaintWindowOpened = 0;
    int m_iColorModuleOpened = 0;
    int m_iHistoryBrowserOpened = 0;
    int m_iOriginalImageCropOpened = 0;
    int m_iSequencePlayerOpened = 0;
    int m_iAnalyseExposureSeries = 0;
    int m_iHDRstyleConfig = 0;
    int m_iHDRstyleSaved = 0;

    // Held across a counter update and the file write it causes.
    mutable QMutex m_Mutex;
};

// The program's one statistic, set by the main window when it creates it; null before.
extern HDRStatistic *g_pHDRStatistic;
