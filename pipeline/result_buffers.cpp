// The two module-wide result buffers the pipeline renders into: the full result that the
// view shows and that saving, printing, undo points and history read, and the thumbnail
// result of the preset boxes. A buffer keeps its memory while the requested size stays
// the same.

#include "post_processing.h"

#include "pipeline_hooks.h"

#include "core/engine_state.h"
#include "core/image_conversion.h"
#include "core/image_statistics.h"
#include "core/resample.h"
#include "views/display_conversion.h"
#include "views/letterbox.h"
#include "views/preview_rendering.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>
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

} // namespace

void CPostProcessing::PrepareResultBuffer(const uint16_t *source, QSize sourceSize, QSize boxSize, bool thumbnail)
{
    int targetWidth = boxSize.width();
    int targetHeight = boxSize.height();
    FitSizeIntoBox(targetWidth, targetHeight, sourceSize.width(), sourceSize.height());
    const QSize target(targetWidth, targetHeight);
    ResultBuffer &buffer = thumbnail ? g_thumbnail : g_full;
    if (buffer.pixels == nullptr || buffer.size != target) {
        buffer.release();
        const size_t bytes = size_t(std::max(0, target.width())) * size_t(std::max(0, target.height())) * 6;
        buffer.pixels = static_cast<uint16_t *>(std::malloc(bytes > 0 ? bytes : 6));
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
        MP_UI_RenderPreviewARGB32(w, h, w, w, h, 0.0f, 0.0f, w, h, buffer.pixels, pixels, 0);
    } else {
        MP_UI_ConvertRGB48ToARGB32(width, height, buffer.pixels, pixels);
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
}

void CPostProcessing::GetResultBorderColor(uint8_t *red, uint8_t *green, uint8_t *blue)
{
    *red = g_AmbientColor.red;
    *green = g_AmbientColor.green;
    *blue = g_AmbientColor.blue;
}
