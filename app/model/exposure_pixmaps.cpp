// The pictures views ask of an exposure, all rendered into the shared work buffer.

#include "model/exposure.h"

#include "foundation/options_access.h"
#include "foundation/program_state.h"
#include "foundation/thread_safe_pixmap.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_statistics.h"
#include "views/histogram_rendering.h"
#include "views/preview_rendering.h"

#include <QImage>

#include <algorithm>

namespace
{

// Views of less than this many pixels on a side render from the preview image.
constexpr int kPreviewRenderLimit = 500;

// The work buffer for a picture of width x height, grown when a request exceeds it (a
// view asking for more than the present series' size); null when memory is short.
uint32_t *WorkBufferFor(int width, int height)
{
    // The factors are widened before they are multiplied, because an int product overflows at
    // large sizes: 50000 x 50000 is 2500000000 pixels.
    const size_t pixels = size_t(width) * size_t(height);
    // Only the pixel count is compared, not the shape: a buffer made for 500 x 400 also serves
    // 1000 x 200, since the pictures here are packed at their own width.
    if (IExposure::WorkBuffer() && IExposure::WorkBufferPixels() >= pixels)
        return IExposure::WorkBuffer();
    if (!IExposure::ReallocateWorkBuffer(uint32_t(width), uint32_t(height))) {
        ReportOutOfMemory();
        return nullptr;
    }
    return IExposure::WorkBuffer();
}

// The work buffer's first width x height pixels as a pixmap, made on the GUI thread.
QPixmap PixmapFromWorkBuffer(int width, int height)
{
    // The image neither copies nor owns the buffer, so the pixmap has to be made before anything
    // else renders into it. The stride of width x 4 bytes matches rows packed without padding.
    QImage image(reinterpret_cast<uchar *>(IExposure::WorkBuffer()), width, height, qsizetype(width) * 4,
                 QImage::Format_ARGB32);
    CThreadSafePixmap pixmap(&image);
    return pixmap.m_Pixmap;
}

// The frame colour from the picture just rendered.
void TakeFrameColorFromWorkBuffer(int width, int height)
{
    // The buffer must still hold the picture, packed at this same width; a rendering in between
    // would give the colour of another picture.
    uint8_t red = 0, green = 0, blue = 0;
    MP_UI_GetBorderAverageColor(width, height, reinterpret_cast<const uint8_t *>(IExposure::WorkBuffer()), &red, &green,
                                &blue);
    IExposure::SetFrameColor(red, green, blue);
}

bool DisplayGamma()
{
    return g_OptionSwitches && g_OptionSwitches->DisplayGammaOnView() && MP_UI_GetEditMode() != 0;
}

} // namespace

// Shrinks the box to the image's aspect and tells whether the caller gave a box. For an image of
// 6000 x 4000, a box of 900 x 900 has the smaller aspect (1.0 against 1.5), so the width stays and
// the height becomes 900 / 6000 x 4000 = 600. Nothing is enlarged: a box that lacks a side or
// exceeds the image on one becomes the image's own size.
bool FitSizeIntoBox(int &boxWidth, int &boxHeight, uint32_t imageWidth, uint32_t imageHeight)
{
    const bool given = boxWidth > 0 || boxHeight > 0;
    // Each side is tested for being positive before its cast, as a negative one would turn into a
    // huge unsigned number. Passing all four tests also means that no divisor below is zero.
    if (boxWidth > 0 && uint32_t(boxWidth) <= imageWidth && boxHeight > 0 && uint32_t(boxHeight) <= imageHeight) {
        if (float(boxWidth) / float(boxHeight) >= float(imageWidth) / float(imageHeight))
            boxWidth = int(float(boxHeight) / float(imageHeight) * float(imageWidth));
        else
            boxHeight = int(float(boxWidth) / float(imageWidth) * float(imageHeight));
    } else {
        boxWidth = int(imageWidth);
        boxHeight = int(imageHeight);
    }
    return given;
}

QPixmap CreatePixmapFromRGB48(const uint16_t *image, uint32_t width, uint32_t height, int targetWidth, int targetHeight)
{
    // The size goes in and comes back through the same variables, so the pixmap can differ from
    // the size asked for; callers that need the real size take it from the pixmap.
    MP_UI_CalcReductionFactor(targetWidth, targetHeight, &targetWidth, &targetHeight);
    if (!image || targetWidth <= 0 || targetHeight <= 0)
        return QPixmap();
    uint32_t *buffer = WorkBufferFor(targetWidth, targetHeight);
    if (!buffer)
        return QPixmap();
    MP_UI_RenderPreviewARGB32(float(targetWidth), float(targetHeight), float(targetWidth), float(width), float(height),
                              0.0f, 0.0f, float(width), float(height), image, buffer, DisplayGamma() ? 1 : 0);
    return PixmapFromWorkBuffer(targetWidth, targetHeight);
}

QPixmap RenderHistogramPixmap(const uint16_t *image, uint32_t width, uint32_t height, int boxWidth, int boxHeight,
                              bool luminance, bool red, bool green, bool blue, bool cumulative)
{
    // The minimum is taken in 64 bits so that a negative box side stays negative; compared as
    // unsigned it would count as huge and become the full image side.
    boxWidth = int(std::min<int64_t>(boxWidth, width));
    boxHeight = int(std::min<int64_t>(boxHeight, height));
    MP_UI_CalcReductionFactor(boxWidth, boxHeight, &boxWidth, &boxHeight);
    if (boxWidth <= 0 || boxHeight <= 0)
        return QPixmap();
    uint32_t *buffer = WorkBufferFor(boxWidth, boxHeight);
    if (!buffer)
        return QPixmap();
    MP_StartTimer();
    MP_UI_RenderHistogram(image, buffer, boxWidth, int(width), int(height), boxWidth, boxHeight, luminance, red, green,
                          blue, cumulative, 1);
    // A histogram sets this fixed frame colour whether or not a box was given, instead of
    // averaging the picture as the other views do.
    IExposure::SetFrameColor(46, 46, 46);
    return PixmapFromWorkBuffer(boxWidth, boxHeight);
}

QPixmap CExposure::GetPixmap(int boxWidth, int boxHeight)
{
    uint32_t width = 0, height = 0;
    const uint16_t *image = nullptr;
    PresentMode(&width, &height, &image, nullptr, nullptr);
    const bool boxGiven = FitSizeIntoBox(boxWidth, boxHeight, width, height);
    // Tested after the fitting, so the aspect counts: a 700 x 700 box on a 6000 x 4000 image
    // becomes 700 x 466 and renders from the preview, while 900 x 900 becomes 900 x 600 and keeps
    // the present mode's image. Only the source changes here, not the target size.
    if (boxWidth < kPreviewRenderLimit || boxHeight < kPreviewRenderLimit) {
        image = m_pImagePrev;
        width = m_iWidthPrev;
        height = m_iHeightPrev;
    }
    QPixmap pixmap = CreatePixmapFromRGB48(image, width, height, boxWidth, boxHeight);
    // Works because the picture just made is still in the work buffer. A view that gave a box
    // leaves the frame colour as it was.
    if (!boxGiven && !pixmap.isNull())
        TakeFrameColorFromWorkBuffer(pixmap.width(), pixmap.height());
    return pixmap;
}

// Weight and de-ghost planes are rendered together, so both must exist. Unlike GetPixmap, small
// views keep the planes of the present mode, and the size is reduced here because the renderer is
// called directly.
QPixmap CExposure::GetWeightMapPixmap(int boxWidth, int boxHeight)
{
    uint32_t width = 0, height = 0;
    const uint16_t *weight = nullptr;
    const int16_t *deGhost = nullptr;
    PresentMode(&width, &height, nullptr, &weight, &deGhost);
    const bool boxGiven = FitSizeIntoBox(boxWidth, boxHeight, width, height);
    MP_UI_CalcReductionFactor(boxWidth, boxHeight, &boxWidth, &boxHeight);
    if (!weight || !deGhost || boxWidth <= 0 || boxHeight <= 0)
        return QPixmap();
    uint32_t *buffer = WorkBufferFor(boxWidth, boxHeight);
    if (!buffer)
        return QPixmap();
    MP_UI_RenderExposureGreyPreview(float(boxWidth), float(boxHeight), float(boxWidth), float(width), float(height),
                                    0.0f, 0.0f, float(width), float(height), weight, deGhost, buffer);
    if (!boxGiven)
        TakeFrameColorFromWorkBuffer(boxWidth, boxHeight);
    return PixmapFromWorkBuffer(boxWidth, boxHeight);
}

QPixmap CExposure::GetHistogramPixmap(int width, int height, bool luminance, bool red, bool green, bool blue,
                                      bool cumulative)
{
    uint32_t modeWidth = 0, modeHeight = 0;
    const uint16_t *image = nullptr;
    PresentMode(&modeWidth, &modeHeight, &image, nullptr, nullptr);
    // Only two negative sides together ask for the present mode's size; a zero or a single
    // negative side is passed on as it is.
    if (width < 0 && height < 0) {
        width = int(modeWidth);
        height = int(modeHeight);
    }
    // RenderHistogramPixmap limits the box to its source, so a 600 x 450 request, being under 500
    // in height, comes out no larger than the preview image.
    if (width < kPreviewRenderLimit || height < kPreviewRenderLimit)
        return RenderHistogramPixmap(m_pImagePrev, m_iWidthPrev, m_iHeightPrev, width, height, luminance, red, green,
                                     blue, cumulative);
    return RenderHistogramPixmap(image, modeWidth, modeHeight, width, height, luminance, red, green, blue, cumulative);
}
