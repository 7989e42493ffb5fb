/*
 * Develops an exposure on a background thread and shows the result, with a waiting indicator if it
 * takes long. RequestStep marks the request and starts the timers, Calculate chooses the source
 * pixels and sizes the target buffer, and StartCalcThread launches the run if nothing else holds
 * the input. OnCalcFinished removes the thread, displays the result, releases the input and
 * signals an update, through which a request made meanwhile can be served. The thread pointer and
 * the buffers are shared by all labels, so one calculation runs at a time and the others stay
 * pending.
 */
#include "raw/raw_module_preview_label.h"

#include "model/exposure_series.h"
#include "pipeline/post_processing.h"
#include "raw/raw_module.h"

#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/thread_safe_pixmap.h"

#include "core/engine_state.h"
#include "core/resample.h"
#include "views/display_conversion.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

namespace
{

// The one calculation of the module; null while none runs.
CRawModuleCalcThread *s_pRawPreviewRunningThread = nullptr;

// The indicator appears after half a second, so quick calculations do not make it flicker. With 16
// dots and a tick of 100 ms it takes 1.6 seconds to go round.
constexpr int kRawPreviewDelayMs = 500;
constexpr int kRawPreviewTickMs = 100;
constexpr int kRawPreviewDots = 16;

// Grows a buffer to count elements; false (with a log line) when the memory cannot be had.
template <typename T> bool rawPreviewGrow(Helper::CGrowingBuffer<T> &buffer, uint64_t count)
{
    try {
        // tCreate is given an unsigned count, so a larger one would be cut off and yield too small
        // a buffer. 40000 x 40000 x 3 is 4.8 billion and is refused here.
        if (count > std::numeric_limits<unsigned>::max())
            throw std::bad_alloc();
        buffer.tCreate(unsigned(count), Helper::eCP_ON_CREATE);
        return buffer.HandleClearPolicy() != nullptr;
    } catch (const std::bad_alloc &) {
        std::printf("CRawModuleLabel: no memory for %llu values\n", static_cast<unsigned long long>(count));
        std::fflush(stdout);
        return false;
    }
}

bool rawPreviewValidImage(const uint16_t *image, uint32_t width, uint32_t height)
{
    // Unallocated images carry 0xFFFFFFFF as their sides.
    return image && width > 0 && height > 0 && width <= uint32_t(std::numeric_limits<int>::max()) &&
           height <= uint32_t(std::numeric_limits<int>::max());
}

} // namespace

CRawModuleLabel::CRawModuleLabel(QWidget *parent, bool small) : GUI::CBaseLabel(parent), m_bSmall(small)
{
    // The delay timer has no slot; OnProgressTimeout just asks whether it is still running. The
    // tick timer is single shot and is started again there while a request is pending, so it stops
    // by itself.
    m_pDelayTimer = new QTimer(this);
    m_pDelayTimer->setSingleShot(true);
    m_pDelayTimer->setInterval(kRawPreviewDelayMs);
    m_pTickTimer = new QTimer(this);
    m_pTickTimer->setSingleShot(true);
    m_pTickTimer->setInterval(kRawPreviewTickMs);
    connect(m_pTickTimer, &QTimer::timeout, this, &CRawModuleLabel::OnProgressTimeout);
}

CRawModuleLabel::~CRawModuleLabel()
{
    // A label that goes while its own calculation runs (the window closed by the program)
    // must neither destroy a working thread nor leave the application's input locked.
    if (s_pRawPreviewRunningThread && s_pRawPreviewRunningThread->parent() == this) {
        // Clearing the pointer lets other labels calculate again, and the release matches the
        // capture taken in StartCalcThread.
        delete s_pRawPreviewRunningThread;
        s_pRawPreviewRunningThread = nullptr;
        if (g_pRawModule)
            g_pRawModule->EndInputCapture();
    }
}

CRawModuleCalcThread *CRawModuleLabel::RunningThread()
{
    return s_pRawPreviewRunningThread;
}

// Stops the run and returns once its end has been processed. The wait blocks the calling thread
// until the calculation reacts to the abort flag.
void CRawModuleLabel::AbortRunningCalculation()
{
    CRawModuleCalcThread *thread = s_pRawPreviewRunningThread;
    if (!thread)
        return;
    // The flag is global, so its earlier value is put back after the wait and a later run is not
    // aborted by what was set here.
    const int abort = MP_UI_GetAbort();
    MP_UI_SetAbort(1);
    thread->wait();
    MP_UI_SetAbort(abort);
    // The run's end is queued to its label: taken now, no later request finds this run
    // still going.
    auto *label = qobject_cast<CRawModuleLabel *>(thread->parent());
    if (label)
        QCoreApplication::sendPostedEvents(label, QEvent::MetaCall);
    // Covers the case where the queued end was not delivered. The label was read beforehand
    // because OnCalcFinished deletes the thread.
    if (label && s_pRawPreviewRunningThread == thread)
        label->OnCalcFinished();
}

// A local static is created on first use and shared by all labels that ask for it, so a new result
// overwrites the one before. The views in m_sSource and m_sResult point into such memory without
// owning it.
Helper::CGrowingBuffer<ushort> &CRawModuleLabel::PreviewBuffer()
{
    static Helper::CGrowingBuffer<ushort> buffer;
    return buffer;
}

Helper::CGrowingBuffer<ushort> &CRawModuleLabel::ThumbnailBuffer()
{
    static Helper::CGrowingBuffer<ushort> buffer;
    return buffer;
}

Helper::CGrowingBuffer<uint> &CRawModuleLabel::DisplayBuffer()
{
    static Helper::CGrowingBuffer<uint> buffer;
    return buffer;
}

// Shrinks in steps of 0.1 percent until one side reaches its limit, so the result still covers 160
// x 120. A picture of 320 x 240 becomes 160 x 120, while 800 x 400 stops at the height and becomes
// 240 x 120. Widths up to 160 are returned unchanged.
QSize CRawModuleLabel::ThumbnailSize(int width, int height)
{
    float w = float(width);
    float h = float(height);
    if (width > 160) {
        float lastW = w, lastH = h;
        int steps = 0;
        while (h > 120.0f && w > 160.0f && steps < 1000000) {
            lastW = w;
            lastH = h;
            w *= 0.999f;
            h *= 0.999f;
            ++steps;
        }
        // The step that went below the limits is taken back.
        if (steps > 0) {
            w = lastW;
            h = lastH;
        }
    }
    return QSize(int(w), int(h));
}

void CRawModuleLabel::ResetLabel()
{
    m_bCalculating = false;
    m_bThreadStarted = false;
    m_bShowSpinner = false;
    m_bRequestedWhileRunning = false;
    m_iSpinnerIndex = 0;
    m_iExposureIdx = -1;
    m_sSource.Reset();
    m_sResult.Reset();
}

void CRawModuleLabel::RequestStep(bool recalculate)
{
    if (recalculate) {
        // The running thread works with older values, so the request is noted and OnCalcFinished
        // keeps the label pending.
        if (m_bThreadStarted)
            m_bRequestedWhileRunning = true;
        m_bCalculating = true;
        m_bShowSpinner = false;
        m_iSpinnerIndex = 0;
        // Each new request restarts the delay, so the indicator stays hidden while values change
        // in quick succession.
        m_pDelayTimer->start();
        m_pTickTimer->start();
    } else if (!m_bCalculating) {
        // Repaints at once when nothing is pending; during a calculation the tick timer takes care
        // of it.
        repaint();
    }
}

void CRawModuleLabel::Calculate(int exposureIdx, const SRawModuleData &data)
{
    // m_bCalculating stays set on this return, so the request is not lost and a later call can
    // start it.
    if (s_pRawPreviewRunningThread)
        return;
    CExposureSeries *series = g_pCurrentExposureSeries;
    if (!series || exposureIdx < 0 || exposureIdx >= series->m_Exposures.size())
        return;
    CExposure *exposure = series->m_Exposures[exposureIdx];
    Helper::CGrowingBuffer<ushort> *buffer = GetCalcBuffer();
    if (!exposure || !buffer)
        return;

    if (m_bSmall) {
        // Thumbnails come from the reduced preview picture, developed in place.
        if (!rawPreviewValidImage(exposure->m_pImagePrev, exposure->m_iWidthPrev, exposure->m_iHeightPrev))
            return;
        const int w = int(exposure->m_iWidthPrev);
        const int h = int(exposure->m_iHeightPrev);
        const QSize thumb = ThumbnailSize(w, h);
        // Three 16-bit values per pixel. If the memory is refused, the views are dropped so that
        // they do not point at a freed buffer.
        if (thumb.isEmpty() || !rawPreviewGrow(*buffer, uint64_t(thumb.width()) * uint64_t(thumb.height()) * 3)) {
            m_sSource.Reset();
            m_sResult.Reset();
            return;
        }
        ushort *target = buffer->HandleClearPolicy();
        MP_MT_ResampleRGB16(float(thumb.width()), float(thumb.height()), float(thumb.width()), float(w), float(h), 0.0f,
                            0.0f, float(w), float(h), exposure->m_pImagePrev, target);
        // Source and result are the same memory here, so the undeveloped thumbnail is gone after
        // the run.
        m_sSource.Set(target, thumb);
        m_sResult.Set(target, thumb);
    } else {
        const bool previewMode = !g_pRawModule || g_pRawModule->IsPreviewMode();
        uint16_t *image = previewMode ? exposure->m_pImagePrev : exposure->m_pImage;
        const uint32_t w = previewMode ? exposure->m_iWidthPrev : exposure->m_iWidth;
        const uint32_t h = previewMode ? exposure->m_iHeightPrev : exposure->m_iHeight;
        if (!rawPreviewValidImage(image, w, h))
            return;
        // A failed growth has freed the old result: the views must not point into it.
        if (!rawPreviewGrow(*buffer, uint64_t(w) * uint64_t(h) * 3)) {
            m_sSource.Reset();
            m_sResult.Reset();
            return;
        }
        // The source is the exposure's own pixel memory, which must stay in place until the thread
        // has finished. The result goes to a separate buffer, so the undeveloped picture remains
        // available for the right button.
        m_sSource.Set(image, QSize(int(w), int(h)));
        m_sResult.Set(buffer->HandleClearPolicy(), QSize(int(w), int(h)));
    }

    SRawModuleCalcParams params;
    params.sSource = m_sSource;
    params.sTarget = m_sResult;
    params.sData = data;
    StartCalcThread(params);
    m_iExposureIdx = exposureIdx;
}

// Returns false without changing this label's state, which leaves the request pending. Taking the
// input capture is the last check, because from then on OnCalcFinished has to release it.
bool CRawModuleLabel::StartCalcThread(const SRawModuleCalcParams &params)
{
    if (s_pRawPreviewRunningThread)
        return false;
    // A closing module starts nothing that would outlive its window or the document.
    if (g_pRawModule && g_pRawModule->CalculationsStopped())
        return false;
    // A pick holds the input already: the request waits for its end.
    if (g_pRawModule && !g_pRawModule->BeginInputCapture(nullptr))
        return false;
    m_bThreadStarted = true;
    // The parameters already hold the latest values, so only requests from now on call for another
    // run.
    m_bRequestedWhileRunning = false;
    MP_UI_ResetProgress();
    s_pRawPreviewRunningThread = new CRawModuleCalcThread(this, params);
    // The thread object lives on the GUI thread: its end arrives here queued.
    connect(s_pRawPreviewRunningThread, &QThread::finished, this, &CRawModuleLabel::OnCalcFinished);
    // Started after the connection is made, as a very short run could otherwise end unnoticed.
    s_pRawPreviewRunningThread->start(QThread::InheritPriority);
    return true;
}

void CRawModuleLabel::OnCalcFinished()
{
    if (s_pRawPreviewRunningThread) {
        // The finished signal arrives through the event queue, so the thread is not inside its own
        // signal when it is deleted. The pointer must be null before SigUpdate, or Calculate would
        // refuse the next request.
        delete s_pRawPreviewRunningThread;
        s_pRawPreviewRunningThread = nullptr;
    }
    // A module that stopped its calculations is closing: the run was aborted, its picture
    // is unfinished, and nothing is to follow it.
    const bool stopped = g_pRawModule && g_pRawModule->CalculationsStopped();
    // A request that came during the run is served next, with the values then current.
    m_bCalculating = m_bRequestedWhileRunning && !stopped;
    m_bRequestedWhileRunning = false;
    if (!m_bCalculating)
        m_bShowSpinner = false;
    m_bThreadStarted = false;
    if (!stopped)
        SetImage(m_sResult);
    // Released before the signal below, so that a calculation started by it can take the input
    // again.
    if (g_pRawModule)
        g_pRawModule->EndInputCapture();
    if (stopped)
        update();
    else
        emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
}

void CRawModuleLabel::SetImage(const Helper::SBufferView &view)
{
    // An invalid view leaves the present picture in place.
    if (!view.IsValid())
        return;
    const int w = view.Size.width();
    const int h = view.Size.height();
    Helper::CGrowingBuffer<uint> &display = DisplayBuffer();
    if (!rawPreviewGrow(display, uint64_t(w) * uint64_t(h)))
        return;
    uint *argb = display.HandleClearPolicy();
    MP_UI_ConvertRGB48ToARGB32(w, h, view.pData, argb);
    // This image wraps the shared display buffer without copying, with 4 bytes per pixel and no
    // padding between rows. The next SetImage of any label overwrites that memory.
    QImage image(reinterpret_cast<uchar *>(argb), w, h, 4 * w, QImage::Format_ARGB32);
    CThreadSafePixmap pixmap(&image);
    setPixmap(pixmap.m_Pixmap);
    // Comes after setPixmap because overrides measure the new pixmap, for example to reset the
    // zoom.
    ImageChanged(view);
}

void CRawModuleLabel::OnProgressTimeout()
{
    if (!m_bCalculating)
        return;
    if (!m_pDelayTimer->isActive()) {
        m_bShowSpinner = true;
        // The index runs downwards while the dots are numbered counter-clockwise, so the bright
        // dot travels clockwise; after 0 comes 15.
        m_iSpinnerIndex = Helper::Wrap(m_iSpinnerIndex - 1, 0, kRawPreviewDots - 1);
    }
    m_pTickTimer->start();
    repaint();
}

void CRawModuleLabel::paintEvent(QPaintEvent *)
{
    if (!m_bShowSpinner)
        return;
    const int ringRadius = m_bSmall ? 24 : 40;
    const int dotRadius = m_bSmall ? 3 : 5;
    const QRect contents = contentsRect();
    const int width = contents.right() - contents.left() + 1;
    const int height = contents.bottom() - contents.top() + 1;
    // The indicator is left out where it would not fit: a large label needs 90 pixels on its
    // shorter side, a small one 54.
    if (float(ringRadius + dotRadius) > 0.5f * float(std::min(width, height)))
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre(contents.left() + width * 0.5, contents.top() + height * 0.5);
    for (int i = 0; i < kRawPreviewDots; ++i) {
        // Counter-clockwise from 3 o'clock on screen (y grows downwards).
        const double angle = 22.5 * i * M_PI / 180.0;
        // Dot 4 has an angle of 90 degrees and so lies straight above the centre, at 12 o'clock.
        const QPointF dot(centre.x() + ringRadius * std::cos(angle), centre.y() - ringRadius * std::sin(angle));
        painter.setPen(QColor(0x50, 0x50, 0x50));
        painter.setBrush(i == m_iSpinnerIndex ? QColor(0xFF, 0xFF, 0xFF) : QColor(0, 0, 0));
        painter.drawEllipse(dot, dotRadius, dotRadius);
    }
    // A label whose request is still waiting shows the dots alone, as the progress value belongs
    // to the run of another label.
    if (m_bThreadStarted && !m_bSmall && ringRadius > 10)
        DrawProgress(painter, ringRadius - 10);
}

void CRawModuleLabel::DrawProgress(QPainter &painter, int radius)
{
    painter.save();
    const QRect contents = contentsRect();
    const int cx = (contents.left() + contents.right()) / 2;
    const int cy = (contents.top() + contents.bottom()) / 2;
    const QRect outer(cx - radius, cy - radius, 2 * radius + 2, 2 * radius + 2);
    // The ring is 6 pixels wide: an outer radius of 30 leaves an inner one of 24.
    const int inset = radius - 6;
    const QRect inner(cx - inset, cy - inset, 2 * inset + 2, 2 * inset + 2);

    QPainterPath ring;
    ring.addRect(outer);
    QPainterPath hole;
    hole.addEllipse(inner);
    // With the hole cut out of the clip, the filled circle and pie below paint just the ring, and
    // the picture shows in the middle.
    painter.setClipPath(ring.subtracted(hole));
    painter.setPen(QColor(0, 0, 0));
    painter.setBrush(QColor(0, 0, 0));
    painter.drawEllipse(outer);
    // A progress of 0.25 gives 90 degrees, and the white part reaches from 12 to 3 o'clock.
    // drawPie takes sixteenths of a degree, and a negative span runs clockwise.
    const int degrees = int(MP_UI_GetProgress() * 360.0f);
    if (degrees > 1) {
        // From 12 o'clock, clockwise.
        painter.setPen(QColor(0xFF, 0xFF, 0xFF));
        painter.setBrush(QColor(0xFF, 0xFF, 0xFF));
        painter.drawPie(outer, 90 * 16, -degrees * 16);
    }
    // The clip has to go before the outlines, or the inner half of the inner circle's stroke would
    // be cut away.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(outer);
    painter.drawEllipse(inner);
    painter.restore();
}
