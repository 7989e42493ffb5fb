/*
 * Turns one exposure held as 16-bit RGB planes into a TIFF with an alpha channel. The path's
 * ending picks the bit depth, a FreeImage bitmap of that depth is filled pixel by pixel, the
 * master's metadata is copied onto it, and FreeImageSave writes it. The bitmaps are owned by smart
 * pointers, so each early return frees them. File names for a series come from a separate helper
 * that works on the path text alone.
 */
#include "files/exposure_export.h"

#include "files/freeimage_files.h"
#include "files/image_file_reading.h"
#include "files/image_metadata.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "foundation/progress_service.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{


// The lookup happens at run time, so callers wrap their literals in QT_TRANSLATE_NOOP with the
// same context for the translation tools to find them.
QString Tr(const char *text)
{
    return QCoreApplication::translate("HDRMainWindow", text);
}

struct SBitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage_Unload(bitmap); }
};
using CBitmap = std::unique_ptr<FIBITMAP, SBitmapDeleter>;

CBitmap LoadMasterForMetadata(const QString &masterPath)
{
    if (masterPath.isEmpty())
        return nullptr;
    const FREE_IMAGE_FORMAT format = ImageFileFormat(masterPath);
    if (format == FIF_UNKNOWN)
        return nullptr;
    if (MP_UI_GetLogOutput())
        std::printf("Load Master to CloneMetaData: %s\n", qPrintable(masterPath));
    // A RAW file's embedded preview carries its metadata; it is not developed for that.
    return CBitmap(FreeImageLoad(format, masterPath, format == FIF_RAW ? RAW_PREVIEW : 0));
}

// Summing as int keeps the result from wrapping before it is clamped: weight 60000 with correction
// 10000 gives 70000, held to 65535, and 100 with -300 gives 0.
uint32_t Alpha16(int number, const uint16_t *weight, const int16_t *correction, size_t pixel)
{
    if (number == 0)
        return 65535;
    const int sum = (weight ? int(weight[pixel]) : 0) + (correction ? int(correction[pixel]) : 0);
    return uint32_t(std::clamp(sum, 0, 65535));
}

} // namespace

EExposureExportFormat ExposureExportFormat(const QString &path)
{
    const QString lower = path.toLower();
    // The two tests cannot both match: the last four characters of "a.tiff" are "tiff", without
    // the dot.
    if (lower.endsWith(QLatin1String(".tif")))
        return EExposureExportFormat::eTif8;
    if (lower.endsWith(QLatin1String(".tiff")))
        return EExposureExportFormat::eTiff16;
    return EExposureExportFormat::eNone;
}

QString ExposureExportFileName(const QString &chosenPath, int index)
{
    const qsizetype slash =
        std::max(chosenPath.lastIndexOf(QLatin1Char('/')), chosenPath.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = chosenPath.lastIndexOf(QLatin1Char('.'));
    const QString number = QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
    // With "/a.b/Serie" the slash is at 4 and the dot at 2, so the number goes at the end. Without
    // slash or dot both are -1, which also passes the test.
    if (dot <= slash + 1) // no dot in the file name, or only a leading one
        return chosenPath + QLatin1Char('_') + number;
    // The three-string arg call fills all places in one pass, so a "%1" within the chosen path
    // stays as it is.
    return QStringLiteral("%1_%2.%3").arg(chosenPath.left(dot), number, chosenPath.mid(dot + 1));
}

bool ExportExposureImage(const QString &path, const uint16_t *image, const uint16_t *weight, const int16_t *correction,
                         int width, int height, int number, const QString &masterPath, int masterDpi)
{
    MP_ClearBuffer();
    const EExposureExportFormat format = ExposureExportFormat(path);
    if (format == EExposureExportFormat::eNone)
        return false;
    const QString cannotCreate = Tr(QT_TRANSLATE_NOOP("HDRMainWindow", "Dateifehler:")) + QLatin1Char(' ') +
                                 QFileInfo(path).fileName() + QLatin1Char(' ') +
                                 Tr(QT_TRANSLATE_NOOP("HDRMainWindow", "konnte nicht erstellt werden"));
    if (!image || width <= 0 || height <= 0) {
        HDRProgressThread::AddMessage(ProgressSteps::kSaveImage, cannotCreate, 2);
        return false;
    }
    const CBitmap master = LoadMasterForMetadata(masterPath);

    const bool sixteen = format == EExposureExportFormat::eTiff16;
    const CBitmap bitmap(sixteen ? FreeImage_AllocateT(FIT_RGBA16, width, height, 64)
                                 : FreeImage_Allocate(width, height, 32));
    if (!bitmap) {
        HDRProgressThread::AddMessage(
            ProgressSteps::kSaveImage, Tr(QT_TRANSLATE_NOOP("HDRMainWindow", "Nicht genug Arbeitsspeicher zum Speichern verfügbar.")),
            2);
        return false;
    }
    for (int y = 0; y < height; ++y) {
        BYTE *line = FreeImage_GetScanLine(bitmap.get(), unsigned(height - 1 - y));
        for (int x = 0; x < width; ++x) {
            // Widened before multiplying, since 50000 x 50000 pixels would overflow an int.
            const size_t pixel = size_t(y) * size_t(width) + size_t(x);
            const uint16_t *rgb = image + pixel * 3;
            const uint32_t alpha = Alpha16(number, weight, correction, pixel);
            if (sixteen) {
                auto *out = reinterpret_cast<FIRGBA16 *>(line) + x;
                out->red = rgb[0];
                out->green = rgb[1];
                out->blue = rgb[2];
                out->alpha = uint16_t(alpha);
            } else {
                BYTE *out = line + x * 4;
                // The FI_RGBA constants give the platform's byte order. The shift keeps the high
                // byte: 65535 becomes 255, and 255 becomes 0.
                out[FI_RGBA_RED] = BYTE(rgb[0] >> 8);
                out[FI_RGBA_GREEN] = BYTE(rgb[1] >> 8);
                out[FI_RGBA_BLUE] = BYTE(rgb[2] >> 8);
                out[FI_RGBA_ALPHA] = BYTE(alpha >> 8);
            }
        }
    }
    CopyImageMetadata(master.get(), bitmap.get(), masterDpi);
    // FreeImageSave renames a finished temporary onto the path, so a failed write leaves an
    // earlier file there untouched.
    if (!FreeImageSave(FIF_TIFF, bitmap.get(), path, TIFF_NONE)) {
        HDRProgressThread::AddMessage(ProgressSteps::kSaveImage, cannotCreate, 2);
        return false;
    }
    return true;
}
