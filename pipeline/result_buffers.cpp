// The two module-wide result buffers the pipeline renders into: the full result that the
// view shows and that saving, printing, undo points and history read, and the thumbnail
// result of the preset boxes. A buffer keeps its memory while the requested size stays
// the same.

#include "post_processing.h"

#include "pipeline_hooks.h"

#include "core/image_conversion.h"
#include "core/image_statistics.h"
#include "core/resample.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>
#include <new>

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
uint8_t g_borderColour[3] = {46, 46, 46};

// The source's aspect ratio fitted into the box, when the box has two positive sides and
// the source is at least as large in both directions; otherwise the source size.
QSize fitSizeIntoBox(QSize box, QSize source)
{
    if (box.width() <= 0 || box.height() <= 0 || source.width() < box.width() || source.height() < box.height())
        return source;
    const double boxAspect = double(box.width()) / double(box.height());
    const double sourceAspect = double(source.width()) / double(source.height());
    if (boxAspect >= sourceAspect)
        return QSize(int(double(box.height()) / double(source.height()) * double(source.width())), box.height());
    return QSize(box.width(), int(double(box.width()) / double(source.width()) * double(source.height())));
}

} // namespace

void CPostProcessing::PrepareResultBuffer(const uint16_t *source, QSize sourceSize, QSize boxSize, bool thumbnail)
{
    const QSize target = fitSizeIntoBox(boxSize, sourceSize);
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
    for (int y = 0; y < height; ++y) {
        const uint16_t *src = buffer.pixels + size_t(y) * size_t(width) * 3;
        auto *dst = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x, src += 3)
            dst[x] = qRgb(src[0] >> 8, src[1] >> 8, src[2] >> 8);
    }
    if (takeBorderColour) {
        MP_UI_GetBorderAverageColor(width, height, picture.constBits(), &g_borderColour[0], &g_borderColour[1],
                                    &g_borderColour[2]);
    } else {
        g_borderColour[0] = g_borderColour[1] = g_borderColour[2] = 46;
    }
    return QPixmap::fromImage(picture);
}

void CPostProcessing::ReleaseResultBuffers()
{
    g_full.release();
    g_thumbnail.release();
}

void CPostProcessing::GetResultBorderColor(uint8_t *red, uint8_t *green, uint8_t *blue)
{
    *red = g_borderColour[0];
    *green = g_borderColour[1];
    *blue = g_borderColour[2];
}
