#pragma once
// What the exposure dock, its control box and the HDR operator dock ask of the main
// window besides their signals: series operations, recalculations and the hand-overs to
// other windows. The main window implements this interface; the docks find it in their
// parent. Each default does nothing, for a window that does not offer the operation (yet)
// and for tests.

#include <cstdint>

class IHDRDockHost
{
public:
    virtual ~IHDRDockHost() = default;

    // ---- The exposure dock and its control box
    // The exposure dock forgets which thumbnail of its control box was chosen.
    virtual void RefreshExposureDock() {}
    // Recalculates the series' HDR image in any case; with refresh the exposure display
    // and the exposure stage follow.
    virtual void RecalcHDR(bool refresh, bool fullSizeOnlyWhenBusy) {}
    virtual void InvertExposureOrder() {}
    // Every n-th exposure (from the first) active, the others not.
    virtual void SkipImages(int n) {}
    virtual void ActivateAllExposures() {}
    virtual void AnalyseExposureSeries() {}
    virtual void RemoveUnusedExposures() {}
    // Toggles the image view's preview-mode button, which switches the mode at once.
    virtual void TogglePreviewModeButton() {}
    // Runs the selective painter on the engine's transfer buffer; returns when it closes.
    virtual void OpenSelectivePainter(bool showTransferWindow, bool showTransferDirect) {}

    // ---- The HDR operator dock
    // The de-ghosting anew from the RAW development settings, then, when asked, the HDR
    // image recalculated.
    virtual void RecalcDeGhosting(bool operatorUpdate) {}
    // The de-ghosting corrections cleared, then, when asked, the HDR image recalculated.
    virtual void ResetDeGhosting(bool operatorUpdate) {}
    // The HDR image recalculated with the dock's settings, when there is a series.
    virtual void ForceOperatorUpdate() {}
    virtual void SaveDepthMap() {}
    // Sends the result to the host application named by the hand-over file.
    virtual void ExportToImportApplication() {}
    // Ends the program without asking to save; a close that does not happen gives the
    // question back.
    virtual void ExitWithoutSaveQuestion() {}
    // The image view's zoom and scroll position, kept around a search that recalculates.
    virtual void SaveImageViewState() {}
    virtual void RestoreImageViewState() {}
    // The image view offers its preview-mode button.
    virtual bool IsPreviewModeButtonVisible() const { return false; }
    // The series' own image of the present mode with its size; null and 0 x 0 without one.
    virtual uint16_t *GetSeriesImage(int *width, int *height) const
    {
        *width = 0;
        *height = 0;
        return nullptr;
    }
};
