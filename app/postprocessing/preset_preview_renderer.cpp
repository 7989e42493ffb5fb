#include "postprocessing/preset_preview_renderer.h"

#include "model/mask_presets.h"

#include "core/engine_state.h"
#include "core/image_conversion.h"
#include "core/resample.h"
#include "views/display_conversion.h"
#include "views/letterbox.h"

#include "core/tsan_annotations.h"

#include <QImage>
#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace
{

// What a preview run may reach of the application: the settings taken on the GUI thread
// and the protection masks, which it computes into the worker's own mask buffers; nothing
// else (no progress, no statistics, no window).
class CPreviewHost : public IPostProcessingHost
{
public:
    IPostProcessingDockAccess *dock() override { return m_pSettings; }
    void SetSettings(IPostProcessingDockAccess *settings) { m_pSettings = settings; }
    void calcPresetMask(CExposureSeries *series, uint16_t *image, int width, int height, int fullWidth, int fullHeight,
                        int code) override
    {
        // As the window computes them for its own runs: never shown, never smoothed.
        CalcPresetMask(series, image, width, height, fullWidth, fullHeight, 0, code, 0.0f);
    }

private:
    IPostProcessingDockAccess *m_pSettings = nullptr;
};

} // namespace

// ---- The renderer

CPresetPreviewRenderer::CPresetPreviewRenderer(QObject *parent) : QObject(parent)
{
    m_Worker = std::thread([this] { Run(); });
}

CPresetPreviewRenderer::~CPresetPreviewRenderer()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Queue.clear();
        ++m_Generation;
        m_bQuit = true;
    }
    m_Wake.notify_all();
    m_Worker.join();
}

void CPresetPreviewRenderer::SetSource(const uint16_t *image, QSize size, QSize fullSize, QSize pictureSize)
{
    ClearSource();
    if (!image || size.isEmpty() || pictureSize.isEmpty())
        return;
    int width = pictureSize.width();
    int height = pictureSize.height();
    FitSizeIntoBox(width, height, size.width(), size.height());
    if (width <= 0 || height <= 0)
        return;
    auto pixels = std::make_shared<std::vector<uint16_t>>(size_t(width) * size_t(height) * 3);
    if (QSize(width, height) == size)
        MP_MT_CopyRGB16(image, pixels->data(), width, height);
    else
        MP_MT_ResampleRGB16(float(width), float(height), float(width), float(size.width()), float(size.height()), 0.0f,
                            0.0f, float(size.width()), float(size.height()), image, pixels->data());
    m_pSource = std::move(pixels);
    m_SourceSize = QSize(width, height);
    m_FullSize = fullSize.isEmpty() ? size : fullSize;
}

void CPresetPreviewRenderer::ClearSource()
{
    m_pSource.reset();
    m_SourceSize = QSize();
    m_FullSize = QSize();
}

void CPresetPreviewRenderer::Render(int token, const CPostProcessing &preset)
{
    if (!m_pSource)
        return;
    SJob job;
    job.token = token;
    job.preset = preset;
    // The protection passes run only for a set that has its series (the series itself is
    // not read on the worker).
    job.preset.SetExposureSeries(g_pCurrentExposureSeries);
    job.settings = std::make_shared<const PP_DockSnapshot>(PP_Host().dock(), PP_DockSnapshot::Preview);
    // The engine's settings of this moment too (light effect, edge protection, ...): the
    // user may change them while the worker computes.
    job.modes = MP_UI_GetCalcModes();
    job.source = m_pSource;
    job.size = m_SourceSize;
    job.fullSize = m_FullSize;
    {
        std::lock_guard lock(m_Mutex);
        job.generation = m_Generation;
        m_Queue.push_back(std::move(job));
    }
    ++m_iPending;
    m_Wake.notify_one();
}

void CPresetPreviewRenderer::Cancel()
{
    std::unique_lock lock(m_Mutex);
    m_Queue.clear();
    // Pictures already on their way to the GUI thread are dropped on arrival.
    ++m_Generation;
    m_Idle.wait(lock, [this] { return !m_bRunning; });
    m_iPending = 0;
}

void CPresetPreviewRenderer::Run()
{
    CPreviewHost host;
    PP_SetThreadHost(&host);
    std::unique_lock lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_bQuit || !m_Queue.empty(); });
        if (m_bQuit)
            break;
        SJob job = std::move(m_Queue.front());
        m_Queue.pop_front();
        m_bRunning = true;
        lock.unlock();

        std::vector<uint16_t> pixels(*job.source);
        host.SetSettings(const_cast<PP_DockSnapshot *>(job.settings.get()));
        MP_UI_SetThreadCalcModes(&job.modes);
        job.preset.ProcessImage(job.fullSize.width(), job.fullSize.height(), true, pixels.data(), job.size.width(),
                                job.size.height());
        MP_UI_SetThreadCalcModes(nullptr);
        host.SetSettings(nullptr);
        // Qt's event queue hands the result over where the test build's thread checker
        // cannot see it: the marks say so, and the record Qt builds for the call is Qt's.
        MP_TsanRelease(this);
        MP_TsanIgnoreBegin();
        QMetaObject::invokeMethod(
            this,
            [this, generation = job.generation, token = job.token, result = std::move(pixels),
             size = job.size]() mutable {
                MP_TsanAcquire(this);
                Deliver(generation, token, std::move(result), size);
            },
            Qt::QueuedConnection);
        MP_TsanIgnoreEnd();

        lock.lock();
        m_bRunning = false;
        m_Idle.notify_all();
    }
    PP_SetThreadHost(nullptr);
}

void CPresetPreviewRenderer::Deliver(uint64_t generation, int token, std::vector<uint16_t> pixels, QSize size)
{
    {
        std::lock_guard lock(m_Mutex);
        if (generation != m_Generation)
            return;
    }
    if (m_iPending > 0)
        --m_iPending;
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull())
        return;
    MP_UI_ConvertRGB48ToARGB32(size.width(), size.height(), pixels.data(),
                               reinterpret_cast<uint32_t *>(picture.bits()));
    emit rendered(token, QPixmap::fromImage(std::move(picture)));
}
