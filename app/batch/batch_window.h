#pragma once
// The batch window: a modal dialog that lists the images of a folder, each as an entry of
// its own, and either processes the active entries into a target folder ("Stapelverarbeitung",
// also as 32-bit HDR fusion) or lets the user open one of them as the document
// ("Bilddaten-Browser"). The main window sets the mode, runs the dialog with exec() and,
// once it has closed, loads what the user chose from its outcome.
//
// This class holds the window's modes, its start folder and its outcome; the source list,
// the previews and the processing threads are not built yet, so the main window does not
// create one (its batch and browser commands say so) until they are.

#include "foundation/dialog_bases.h"
#include "model/exposure_series.h"

#include <QString>
#include <QStringList>

class HDROperatorDockWidget;
class HDRPresetsDockWidget;

class HDRBatchWindow : public HDRInfoDialog
{
    Q_OBJECT
public:
    // The main window passes itself and the two docks whose method and presets the batch
    // uses.
    HDRBatchWindow(QWidget *parent, HDROperatorDockWidget *operatorDock, HDRPresetsDockWidget *presetsDock);

    // 0 batch processing, 1 image browser.
    void SetBrowserMode(int mode);
    // 1: the batch saves the fused 32-bit HDR image without post-processing.
    void SetHDR32Mode(int on);
    // The next showing takes this folder as its source and forgets it (a folder dropped on
    // the main window).
    void SetStartPath(const QString &folder);

    int BrowserMode() const { return m_iBrowserMode; }
    int HDR32Mode() const { return m_iHDR32Mode; }
    // The source folder of the current showing; empty when none was given.
    QString SourceFolder() const { return m_strLoadPath; }

    // The outcome, emptied each time the window shows and read by the main window after it
    // closed: a prepared series, or else the image files to load; both empty when the user
    // chose nothing.
    VecSExp m_ResultSeries;
    QStringList m_ResultImagePaths;

protected:
    void showEvent(QShowEvent *event) override;

private:
    HDROperatorDockWidget *m_pOperatorDock = nullptr;
    HDRPresetsDockWidget *m_pPresetsDock = nullptr;
    int m_iBrowserMode = 0;
    int m_iHDR32Mode = 0;
    QString m_strStartPath;
    QString m_strLoadPath;
};
