#pragma once
// The batch window: a modal dialog that lists the images of a folder, each as an entry of
// its own, and either processes the active entries into a target folder ("Stapelverarbeitung",
// also as 32-bit HDR fusion) or lets the user open one of them as the document
// ("Bilddaten-Browser"). The main window sets the mode, runs the dialog with exec() and,
// once it has closed, loads what the user chose from its outcome.
//
// The member definitions are split by concern: the window and its options
// (batch_window.cpp), the output formats and folder choice (batch_settings.cpp), the scan
// of the source folder (batch_scan.cpp), the list's previews (batch_previews.cpp) and the
// processing (batch_process.cpp).

#include "batch/batch_files.h"
#include "foundation/dialog_bases.h"
#include "model/exposure_series.h"

#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVarLengthArray>

#include <FreeImage.h>

#include <atomic>
#include <vector>

class CExposure;
class HDRBatchExposureWidget;
class HDRBatchLoadThread;
class HDRBatchPreviewsThread;
class HDRBatchProcessThread;
class HDROperatorDockWidget;
class HDRPresetsDockWidget;
class HDRProgressThread;
class HDRRAWDevelopmentWindow;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTextEdit;
class QVBoxLayout;
namespace GUI
{
class CComboBox;
class CLineEdit;
} // namespace GUI

class HDRBatchWindow : public HDRInfoDialog
{
    Q_OBJECT
public:
    // The main window passes itself and the two docks whose method and presets the batch
    // uses.
    HDRBatchWindow(QWidget *parent, HDROperatorDockWidget *operatorDock, HDRPresetsDockWidget *presetsDock);
    ~HDRBatchWindow() override;

    // 0 batch processing, 1 image browser.
    void SetBrowserMode(int mode);
    // 1: the batch saves the fused 32-bit HDR image without post-processing.
    void SetHDR32Mode(int on);
    // The next showing takes this folder as its source and forgets it (a folder dropped on
    // the main window).
    void SetStartPath(const QString &folder);

    int BrowserMode() const { return m_iBrowserMode; }
    int HDR32Mode() const { return m_iHDR32Mode; }
    // The source folder of the current scan; empty when there is no valid one.
    QString SourceFolder() const { return m_strLoadPath; }
    // Whether a batch run is going on.
    bool IsProcessing() const { return m_pProcessThread != nullptr; }
    // Ends a running batch for good: no further series is started, the run's summary is
    // made and shown, and the list stays. Returns once the run has ended, that is at
    // once, unless the call comes from inside a series (an event handled during its
    // progress reports): the run then ends as soon as that series is done, and false is
    // returned. True when no run is left.
    bool AbortProcessing();
    // The summary of the last run as the window shows it; empty before the first run of
    // this showing.
    QString SummaryText() const;
    // Where each run leaves its summary: "batch.log" in the user folder.
    static QString LogFilePath();

    // ---- Window operations
    void StopLoading();
    void StopPreviews();
    void ClearSeriesList();
    void Rescan();
    void AdjustListHeight(bool compact);
    void UpdateGroupVisibility();

    // ---- Output formats (batch_settings.cpp)
    void FillFormatComboBox();
    int LoadFormatIndex();
    void SaveFormatIndex(int index);

    // ---- Scan (batch_scan.cpp)
    void StartScan();
    bool StartNextLoadThreads();
    HDRBatchExposureWidget *AddSeriesWidget(CExposure *exposure);

    // ---- Previews (batch_previews.cpp)
    void StartPreviews(int seriesA, int seriesB, bool fuse);

    // ---- Processing (batch_process.cpp)
    void StartProcessing();

    // The outcome, emptied each time the window shows and read by the main window after it
    // closed: a prepared series, or else the image files to load; both empty when the user
    // chose nothing.
    VecSExp m_ResultSeries;
    QStringList m_ResultImagePaths;

    // Read by the scan, the previews and the processing.
    HDROperatorDockWidget *m_pOperatorDock = nullptr;
    HDRPresetsDockWidget *m_pPresetsDock = nullptr;
    int m_iBrowserMode = 0;
    int m_iHDR32Mode = 0;

    GUI::CLineEdit *m_pSourceLineEdit = nullptr;
    QCheckBox *m_pRecursiveCheckBox = nullptr;
    GUI::CComboBox *m_pMatchModeComboBox = nullptr;
    GUI::CComboBox *m_pExtensionComboBox = nullptr;
    GUI::CLineEdit *m_pTextFilterLineEdit = nullptr;
    QString m_strTextFilter;
    GUI::CLineEdit *m_pTargetLineEdit = nullptr;
    GUI::CComboBox *m_pFormatComboBox = nullptr;
    GUI::CComboBox *m_pOperatorComboBox = nullptr;
    GUI::CComboBox *m_pPresetComboBox = nullptr;
    QCheckBox *m_pPanoramaCheckBox = nullptr;
    QCheckBox *m_pOptimizerCheckBox = nullptr;

    QGroupBox *m_pSeriesGroupBox = nullptr;
    QString m_strSeriesTitle;
    QScrollArea *m_pSeriesScrollArea = nullptr;
    QVBoxLayout *m_pSeriesLayout = nullptr;
    QVarLengthArray<HDRBatchExposureWidget *, 256> m_SeriesWidgets;
    QLabel *m_pStatusLabel = nullptr;
    QProgressBar *m_pProgressBar = nullptr;
    QPushButton *m_pStartButton = nullptr;

    bool m_bLoading = false;
    QString m_strLoadPath;
    std::vector<HDRBatchLoadThread *> m_LoadThreads;
    int m_iLoadThreadsRunning = 0;
    int m_iLoadThreadsFinished = 0;
    // Accepted files that did not become a series, each with its reason: those that
    // could not be read or used (not an image, too small), and those the image libraries
    // found damaged (cut short, pixels missing). Named when the scan ends, in the log of
    // a run and in its summary.
    QList<QPair<QString, QString>> m_SkippedFiles;
    QList<QPair<QString, QString>> m_DamagedFiles;
    HDRBatchPreviewsThread *m_pPreviewsThread = nullptr;
    bool m_bPreviewsDone = false;
    int m_iPreviewSeriesA = -1;
    int m_iPreviewSeriesB = -1;
    bool m_bPreviewFuse = true;
    HDRBatchProcessThread *m_pProcessThread = nullptr;
    HDRProgressThread *m_pProgressThread = nullptr;
    bool m_bStartRequested = false;
    bool m_bCancelRequested = false;
    bool m_bCancelReported = false;
    // What the running (or last) run did.
    SBatchSummary m_Summary;
    QString m_strStartPath;
    // The info dock's stored text while the RAW development window is open, which keeps
    // a text of its own there.
    QString m_strStoredInfoText;
    QRecursiveMutex m_Mutex;

public slots:
    void selectSource();
    void selectTarget();
    void pathChanged(const QString &text);
    void matchModeSelected(int index);
    void recursiveClicked();
    void extensionSelected(int index);
    void filterTextChanged();
    void formatComboBoxIndexChanged(int index);
    void operatorSelected(int index);
    void presetSelected(int index);
    void panoramaModeClicked();
    void optimizerModeClicked();
    void prepare();
    void rawDevelopmentClosed();
    void defaultClicked();
    void startClicked();
    void cancelClicked();
    void progressCancelRequested();
    void loadThreadFinished();
    void calculatePreview(quint32 uiPreviewIdx);
    void previewsThreadFinished();
    void contextMenuOpenSeriesAsProject();
    void contextMenuRemoveSeries();
    void disableBatchExposure(quint32 exp);
    void batchProcessFinished();
    void done(int r) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void DoShowBatchWindowActions();
    void DoLeaveBatchWindowActions();
    void SetStatus(const QString &text);
    // " - Nicht lesbar: ..." and " - Beschädigt: ..." for the files the scan could not
    // take (empty when there are none); their reasons go to the status's tool tip.
    QString ScanProblemsText();
    void ShowSummary(const QStringList &lines);
    void WriteLogFile(const QStringList &lines);
    HDRRAWDevelopmentWindow *RawDevelopmentWindow() const;
    // The labels before the fields share one column width: their layout's, or the widest
    // text in the current language and font; the preset and HDR preparation labels likewise.
    void FitLabelsToTheirTexts();

    QGroupBox *m_pProcessingGroup = nullptr;
    QGroupBox *m_pOutputGroup = nullptr;
    QWidget *m_pFormatLabel = nullptr;
    QLabel *m_pPresetLabel = nullptr;
    QLabel *m_pHdrPreparationLabel = nullptr;
    QList<QLabel *> m_FieldLabels;
    QPushButton *m_pResetButton = nullptr;
    QPushButton *m_pCancelButton = nullptr;
    QPushButton *m_pBrowserCloseButton = nullptr;
    QPushButton *m_pRawDevelopmentButton = nullptr;
    QTextEdit *m_pSummaryView = nullptr;

    int m_iSavedPanoramaMode = 0;
    int m_iSavedLogOutput = 0;
    int m_iSavedStructureType = 0;
    int m_iSavedTonemappingMultiple = 0;
    bool m_bPresetPreviewsPaused = false;
};

// One accepted file of a scan, decoded on a thread of its own.
class HDRBatchLoadThread : public QThread
{
    Q_OBJECT
public:
    using QThread::QThread;
    QString m_strFile;
    FIBITMAP *m_pBitmap = nullptr; // released by the window
    float m_fExposureValue = -1.0f;
    bool m_bReported = false; // its end was taken over by the window
    // What the image libraries said of a file they could read only in part.
    QStringList m_Damage;
    // Why a file gave no picture (empty, no picture, a format not read, damaged, too
    // large), in the user's language; empty when the cause is not known.
    QString m_strFailure;

protected:
    void run() override;
};

// Asks the GUI thread, one queued request per series, to compute the previews.
class HDRBatchPreviewsThread : public QThread
{
    Q_OBJECT
public:
    explicit HDRBatchPreviewsThread(quint32 count, QObject *parent = nullptr) : QThread(parent), m_uiCount(count) {}
    quint32 m_uiCount = 0;
    std::atomic<bool> m_bStop{false};

signals:
    void calculatePreview(quint32 uiPreviewIdx);

protected:
    void run() override;
};

// A batch run: one series per turn of the GUI thread's event loop, last entry first. The
// loading, fusion and post-processing of a series call into the document model and the
// post-processing, which belong to the GUI thread; the engine splits each of their steps
// into row bands on all cores, and the progress service keeps the windows painted while
// they run. Between two series the event loop runs freely (a cancel is seen there).
class HDRBatchProcessThread : public QObject
{
    Q_OBJECT
public:
    explicit HDRBatchProcessThread(HDRBatchWindow *window);

    void start();
    bool isRunning() const { return m_bRunning; }
    // A series is being loaded, processed or written (the run cannot end before it is).
    bool IsInSeries() const { return m_bInSeries; }
    // Ends the run before the next series: finished() follows at once.
    void Stop();

    // Loads, fuses and returns the float bitmap of the series (null when it failed, with
    // the outcome and its reason in m_eOutcome and m_strReason).
    FIBITMAP *FuseSeries(HDRBatchExposureWidget *widget);
    // Loads and post-processes the series at full size into a buffer of its own (null
    // when it failed, as for FuseSeries; the caller frees it with std::free). width and
    // height receive its size.
    uint16_t *PostProcessSeries(HDRBatchExposureWidget *widget, int *width, int *height);

    // What became of a series.
    enum class EOutcome { Written, Failed, Unreadable, Damaged };
    EOutcome m_eOutcome = EOutcome::Written;
    QString m_strReason;
    // The name of the file a written series went to.
    QString m_strResultName;

    HDRBatchWindow *m_pWindow = nullptr;

signals:
    void removeBatchExposure(quint32 exp);
    void finished();

private:
    void Step();
    void ProcessSeries(HDRBatchExposureWidget *widget);
    bool LoadSeries(HDRBatchExposureWidget *widget);
    void Fail(EOutcome outcome, const QString &reason);

    int m_iNext = 0;
    int m_iTotal = 0;
    int m_iDone = 0;
    double m_dElapsedSum = 0.0;
    bool m_bRunning = false;
    bool m_bInSeries = false;
};

// The report after a series: "done/total " and what became of it ("abgeschlossen" unless
// given), and, while time is left, the estimate from the mean time per series so far
// (milliseconds).
QString BatchProgressReport(int done, int total, double elapsedSumMs, const QString &outcome = QString());
