// The two module-wide result buffers the pipeline renders into: the full result that
// saving, printing, undo points and history read, and the thumbnail result of the preset
// boxes. A buffer keeps its memory while the requested size stays the same. The screen
// shows the full result through a copy with the focus-peaking marks while its run drew
// them. Beside them lie the kept results (kept_results.h).

#include "post_processing.h"

#include "kept_results.h"
#include "pipeline_hooks.h"

#include "core/engine_state.h"
#include "core/image_conversion.h"
#include "core/image_statistics.h"
#include "core/resample.h"
#include "views/display_conversion.h"
#include "views/letterbox.h"
#include "views/preview_rendering.h"

#include "platform/system_info.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

namespace {

struct ResultBuffer {
    uint16_t *pixels = nullptr;
    QSize size{-1, -1};

    void release()
    {
        std::free(pixels);
        pixels = nullptr;
        size = QSize(-1, -1);
    }
};

ResultBuffer g_full;
ResultBuffer g_thumbnail;
// The full result with its run's focus-peaking marks; in use while `marked`.
ResultBuffer g_screen;
bool g_screenMarked = false;

struct KeptResult {
    PP_RunStamp stamp;
    QSize size{-1, -1};
    std::unique_ptr<uint16_t[]> pixels;
    PP_DockEstimates estimates;

    void release()
    {
        pixels.reset();
        size = QSize(-1, -1);
    }
    size_t bytes() const { return pixels ? size_t(size.width()) * size_t(size.height()) * 6 : 0; }
};

// Touched by the GUI thread's runs only (the preset previews run on callers' buffers).
// A painter works on the full-size result without its own passes: its result is kept
// beside the one that saves, send-to and printing take, so that opening a painter and
// closing it again costs neither of them its calculation.
KeptResult g_keptFull;
KeptResult g_keptPainterFull;
KeptResult g_keptPreview;
std::atomic<uint64_t> g_fullSizeCalculations{0};

// Where a run's result is kept.
KeptResult &keptOfClass(bool fullSize)
{
    if (!fullSize)
        return g_keptPreview;
    return MP_UI_GetPainterOpen() != 0 ? g_keptPainterFull : g_keptFull;
}

// Whether the machine can hold another copy of so many bytes and still leave the program
// and the system room: a tenth of the memory, and at least 512 MiB, stays free after it.
bool keptMemoryAffordable(size_t bytes)
{
    const std::optional<qm::platform::MemoryStatus> memory = qm::platform::physicalMemory();
    if (!memory)
        return true;
    const uint64_t reserve = std::max<uint64_t>(uint64_t(512) << 20, memory->totalBytes / 10);
    return memory->availableBytes >= uint64_t(bytes) + reserve;
}

} // namespace

bool PP_TakeKeptResult(const PP_RunStamp &stamp, bool fullSize, uint16_t *image, int width, int height,
                       PP_DockEstimates *estimates)
{
    // Either full-size result serves a run of the same stamp: without painter passes in
    // use, the painter's picture is the one a save writes.
    const KeptResult *const candidates[] = {fullSize ? &g_keptFull : &g_keptPreview,
                                            fullSize ? &g_keptPainterFull : nullptr};
    for (const KeptResult *kept : candidates) {
        if (!kept || !kept->pixels || image == nullptr || kept->size != QSize(width, height) || kept->stamp != stamp)
            continue;
        MP_MT_CopyRGB16(kept->pixels.get(), image, width, height);
        if (estimates)
            *estimates = kept->estimates;
        return true;
    }
    return false;
}

void PP_KeepResult(const PP_RunStamp &stamp, bool fullSize, const uint16_t *image, int width, int height,
                   const PP_DockEstimates &estimates)
{
    KeptResult &kept = keptOfClass(fullSize);
    if (image == nullptr || width <= 0 || height <= 0) {
        kept.release();
        return;
    }
    const size_t bytes = size_t(width) * size_t(height) * 6;
    if (!kept.pixels || kept.size != QSize(width, height)) {
        // The old copy goes first: it must not count against the new one.
        kept.release();
        if (!keptMemoryAffordable(bytes))
            return;
        kept.pixels.reset(new (std::nothrow) uint16_t[bytes / 2]);
        if (!kept.pixels)
            return;
    } else if (!keptMemoryAffordable(0)) {
        kept.release();
        return;
    }
    MP_MT_CopyRGB16(image, kept.pixels.get(), width, height);
    kept.size = QSize(width, height);
    kept.stamp = stamp;
    kept.estimates = estimates;
}

void PP_CountFullSizeCalculation()
{
    ++g_fullSizeCalculations;
}

uint64_t CPostProcessing::GetFullSizeCalculationCount()
{
    return g_fullSizeCalculations.load();
}

size_t CPostProcessing::GetKeptResultBytes()
{
    return g_keptFull.bytes() + g_keptPainterFull.bytes() + g_keptPreview.bytes();
}

void CPostProcessing::ReleaseKeptResults()
{
    g_keptFull.release();
    g_keptPainterFull.release();
    g_keptPreview.release();
}

void CPostProcessing::PrepareResultBuffer(const uint16_t *source, QSize sourceSize, QSize boxSize, bool thumbnail)
{
    int targetWidth = boxSize.width();
    int targetHeight = boxSize.height();
    FitSizeIntoBox(targetWidth, targetHeight, sourceSize.width(), sourceSize.height());
    const QSize target(targetWidth, targetHeight);
    ResultBuffer &buffer = thumbnail ? g_thumbnail : g_full;
    // The marks were those of the picture this run replaces.
    if (!thumbnail)
        g_screenMarked = false;
    if (buffer.pixels == nullptr || buffer.size != target) {
        buffer.release();
        const size_t bytes = size_t(std::max(0, target.width())) * size_t(std::max(0, target.height())) * 6;
        buffer.pixels = static_cast<uint16_t *>(std::malloc(bytes > 0 ? bytes : 6));
        if (buffer.pixels == nullptr) {
            // The kept results are only a saving of time, the screen's marks only an aid:
            // their memory goes first.
            ReleaseKeptResults();
            g_screen.release();
            buffer.pixels = static_cast<uint16_t *>(std::malloc(bytes > 0 ? bytes : 6));
        }
        if (buffer.pixels == nullptr)
            PP_Host().outOfMemory();
    }
    if (target == sourceSize)
        MP_MT_CopyRGB16(source, buffer.pixels, target.width(), target.height());
    else
        MP_MT_ResampleRGB16(float(target.width()), float(target.height()), float(target.width()),
                            float(sourceSize.width()), float(sourceSize.height()), 0.0f, 0.0f,
                            float(sourceSize.width()), float(sourceSize.height()), source, buffer.pixels);
    buffer.size = target;
}

uint16_t *CPostProcessing::GetResultBuffer()
{
    return g_full.pixels;
}

QSize CPostProcessing::GetResultSize()
{
    return g_full.size;
}

uint16_t *CPostProcessing::GetScreenResultBuffer()
{
    return g_screenMarked && g_screen.pixels && g_screen.size == g_full.size ? g_screen.pixels : g_full.pixels;
}

void CPostProcessing::MarkScreenCopy(const uint16_t *image, int width, int height, int threshold)
{
    g_screenMarked = false;
    if (threshold < 0 || image == nullptr || width <= 0 || height <= 0) {
        g_screen.release();
        return;
    }
    const QSize size(width, height);
    if (g_screen.pixels == nullptr || g_screen.size != size) {
        g_screen.release();
        g_screen.pixels = static_cast<uint16_t *>(std::malloc(size_t(width) * size_t(height) * 6));
        // Without the memory the screen shows the picture unmarked; nothing else is lost.
        if (g_screen.pixels == nullptr)
            return;
        g_screen.size = size;
    }
    MP_MT_CopyRGB16(image, g_screen.pixels, width, height);
    PP_Host().calcFocusPeakingOverlay(g_screen.pixels, width, height, threshold);
    g_screenMarked = true;
}

uint16_t *CPostProcessing::GetThumbnailResultBuffer()
{
    return g_thumbnail.pixels;
}

QSize CPostProcessing::GetThumbnailResultSize()
{
    return g_thumbnail.size;
}

QPixmap CPostProcessing::CreateResultPixmap(bool takeBorderColour, bool thumbnail)
{
    const ResultBuffer &buffer = thumbnail ? g_thumbnail : g_full;
    if (buffer.pixels == nullptr || buffer.size.isEmpty())
        return QPixmap();
    const uint16_t *shown = thumbnail ? buffer.pixels : GetScreenResultBuffer();
    const int width = buffer.size.width();
    const int height = buffer.size.height();
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull())
        return QPixmap();
    uint32_t *pixels = reinterpret_cast<uint32_t *>(picture.bits());
    if (!thumbnail && MP_UI_GetShowLimits() != 0) {
        // The view's border-pixel display: clipped highlights and shadows in colour. The
        // same sampling at the same size keeps every other pixel as the plain conversion.
        const float w = float(width), h = float(height);
        MP_UI_RenderPreviewARGB32(w, h, w, w, h, 0.0f, 0.0f, w, h, shown, pixels, 0);
    } else {
        MP_UI_ConvertRGB48ToARGB32(width, height, shown, pixels);
    }
    if (takeBorderColour) {
        MP_UI_GetBorderAverageColor(width, height, picture.constBits(), &g_AmbientColor.red, &g_AmbientColor.green,
                                    &g_AmbientColor.blue);
    } else {
        g_AmbientColor = MP_AmbientColorRecord{};
    }
    return QPixmap::fromImage(std::move(picture));
}

void CPostProcessing::ReleaseResultBuffers()
{
    g_full.release();
    g_thumbnail.release();
    g_screen.release();
    g_screenMarked = false;
    ReleaseKeptResults();
}

void CPostProcessing::GetResultBorderColor(uint8_t *red, uint8_t *green, uint8_t *blue)
{
    *red = g_AmbientColor.red;
    *green = g_AmbientColor.green;
    *blue = g_AmbientColor.blue;
}
