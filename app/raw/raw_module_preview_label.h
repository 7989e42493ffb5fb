#pragma once
// What every picture of the RAW module has in common (the master preview and the small
// previews of the exposures): a request for a new picture stays pending until the one
// calculation thread of the module is free, then the label develops its exposure with a
// copy of the value block on that thread and shows the result. Meanwhile it draws a
// waiting indicator: after half a second a ring of sixteen dots that turns every 100 ms
// and, on the master preview, a ring that fills with the engine's progress.

#include "foundation/GUI/image_labels.h"
#include "foundation/Helper/bounded_values.h"
#include "foundation/Helper/image_buffers.h"
#include "raw/raw_module_calc_thread.h"

class QPaintEvent;
class QPainter;
class QTimer;

class CRawModuleLabel : public GUI::CBaseLabel
{
    Q_OBJECT
public:
    CRawModuleLabel(QWidget *parent, bool small);
    // Waits for a calculation of this label that still runs and gives the input back.
    ~CRawModuleLabel() override;

    // Prepares source and target for the exposure at that position of the current series
    // and starts the calculation when the thread is free; otherwise the label stays pending.
    void Calculate(int exposureIdx, const SRawModuleData &data);
    // Starts the module's one calculation thread unless one runs or the input is already
    // captured (a pick); false when nothing started.
    bool StartCalcThread(const SRawModuleCalcParams &params);
    // Shows an RGB48 picture; an empty view changes nothing.
    void SetImage(const Helper::SBufferView &view);

    bool IsSmall() const { return m_bSmall; }
    // A calculation is requested and not finished (pending or running).
    bool IsCalculating() const { return m_bCalculating; }
    bool IsThreadStarted() const { return m_bThreadStarted; }
    bool IsSpinnerShown() const { return m_bShowSpinner; }
    int SpinnerIndex() const { return m_iSpinnerIndex; }
    int ExposureIndex() const { return m_iExposureIdx; }
    const Helper::SBufferView &Source() const { return m_sSource; }
    const Helper::SBufferView &Result() const { return m_sResult; }

    // The running calculation of the module, null when none runs.
    static CRawModuleCalcThread *RunningThread();
    // Asks the running calculation to stop (the engine's abort flag) and waits for it; its
    // label then ends the run without showing the unfinished picture when the module has
    // stopped its calculations. Nothing when none runs.
    static void AbortRunningCalculation();
    // The module-wide buffers: the master preview's result, the thumbnails' shared result
    // and the ARGB32 pictures that SetImage makes. They only grow.
    static Helper::CGrowingBuffer<ushort> &PreviewBuffer();
    static Helper::CGrowingBuffer<ushort> &ThumbnailBuffer();
    static Helper::CGrowingBuffer<uint> &DisplayBuffer();
    // A thumbnail's size for a preview picture of width x height: both sides shrunk by
    // 0.999 steps while it stays wider than 160 and higher than 120 (sides of at most 160
    // wide or 120 high stay as they are).
    static QSize ThumbnailSize(int width, int height);

signals:
    void SigUpdate(quint32 uiUpdateFlags);

protected:
    virtual Helper::CGrowingBuffer<ushort> *GetCalcBuffer() = 0;
    virtual void ImageChanged(const Helper::SBufferView &view) = 0;

    // With recalculate: the label becomes pending and its indicator starts anew; without,
    // an idle label is only repainted.
    void RequestStep(bool recalculate);
    // The label as constructed: no request, no views, no exposure.
    void ResetLabel();
    void paintEvent(QPaintEvent *event) override;
    void DrawProgress(QPainter &painter, int radius);

private slots:
    void OnProgressTimeout();
    void OnCalcFinished();

private:
    const bool m_bSmall;
    bool m_bCalculating = false;
    bool m_bThreadStarted = false;
    bool m_bShowSpinner = false;
    // A new request came while this label's own calculation ran: its values may differ
    // from those the run started with, so the label stays pending after that run.
    bool m_bRequestedWhileRunning = false;
    int m_iSpinnerIndex = 0;
    int m_iExposureIdx = -1;
    Helper::SBufferView m_sSource;
    Helper::SBufferView m_sResult;
    QTimer *m_pDelayTimer = nullptr;
    QTimer *m_pTickTimer = nullptr;
};
