/*
 * Converts a 16-bit RGB picture to 32-bit ARGB, wraps it as an image and then a pixmap, and paints
 * that once onto the printer while reporting progress under one step number. PrintViewport works
 * out the rectangle the painter's viewport is set to. Failures return early, before anything is
 * drawn.
 */
#include "files/result_printing.h"

#include "foundation/progress_service.h"
#include "foundation/thread_safe_pixmap.h"
#include "views/display_conversion.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <cstdlib>
#include <memory>

namespace
{

constexpr uint32_t kPrintStep = 31;

struct SFreeDeleter {
    void operator()(void *block) const { std::free(block); }
};

} // namespace

// A 400 x 200 picture on a 1000 x 800 viewport at 0, 0 is fitted to 1000 x 500; left becomes 50,
// top 150 + 25 = 175, and the size 900 x 450.
QRect PrintViewport(const QRect &viewport, const QSize &imageSize)
{
    const QSize fitted = imageSize.scaled(viewport.size(), Qt::KeepAspectRatio);
    const int sw = fitted.width(), sh = fitted.height();
    const int left = viewport.left() + (viewport.width() - sw) / 2 + sw * 5 / 100;
    const int top = viewport.top() + (viewport.height() - sh) / 2 + sh * 5 / 100;
    return QRect(left, top, sw * 90 / 100, sh * 90 / 100);
}

EPrintResult PrintRGB16Image(QPrinter &printer, const uint16_t *pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return EPrintResult::eNoPicture;
    // QImage uses this buffer without copying it, so its owner is declared first and outlives the
    // image. Widening to size_t before multiplying keeps the byte count out of int arithmetic.
    const std::unique_ptr<uint32_t, SFreeDeleter> picture(
        static_cast<uint32_t *>(std::malloc(size_t(width) * size_t(height) * 4)));
    if (!picture)
        return EPrintResult::eNoMemory;

    HDRProgressThread progress(1, 0);
    HDRProgressThread::RegisterStep(kPrintStep);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Druck wird vorbereitet"));
    HDRProgressThread::SetProgress(kPrintStep, 0.0f);
    MP_UI_ConvertRGB48ToARGB32(width, height, pixels, picture.get());
    HDRProgressThread::SetProgress(kPrintStep, 0.05f);
    QImage image(reinterpret_cast<const uchar *>(picture.get()), width, height, width * 4, QImage::Format_ARGB32);
    const CThreadSafePixmap pixmap(&image);
    HDRProgressThread::SetProgress(kPrintStep, 0.1f);

    QPainter painter;
    if (pixmap.m_Pixmap.isNull() || !painter.begin(&printer))
        return EPrintResult::eNoPrinter;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setViewport(PrintViewport(painter.viewport(), pixmap.m_Pixmap.size()));
    // With the window set to the pixmap's own pixel rectangle, drawing at 0, 0 in pixels is scaled
    // by the painter onto the viewport.
    painter.setWindow(pixmap.m_Pixmap.rect());
    HDRProgressThread::SetProgress(kPrintStep, 0.15f);
    painter.drawPixmap(0, 0, pixmap.m_Pixmap);
    HDRProgressThread::SetProgress(kPrintStep, 0.95f);
    painter.end();
    HDRProgressThread::SetProgress(kPrintStep, 1.0f);
    return EPrintResult::ePrinted;
}
