#include "files/image_writer.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/image_conversion.h"
#include "files/freeimage_files.h"
#include "files/image_file_reading.h"
#include "files/image_metadata.h"
#include "foundation/options_access.h"
#include "foundation/progress_service.h"
#include "hdr/fusion_float.h"
#include "platform/atomic_files.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace
{

enum class EDepth { Bits8, Bits16, Float };

struct SOutputFormat {
    const char *extension;
    EDepth depth;
    FREE_IMAGE_FORMAT format;
    const char *storedExtension; // replaces the extension in the written file name; null: kept
    bool thumbnail;
    const char *progressText;
};

// In the order of testing; each extension is compared with the end of the path.
constexpr SOutputFormat kOutputFormats[] = {
    {".tif", EDepth::Bits8, FIF_TIFF, nullptr, true,
     QT_TRANSLATE_NOOP("HDRMainWindow", "wird als 8-Bit .tif gespeichert.")},
    {".pn8", EDepth::Bits8, FIF_PNG, ".png", false,
     QT_TRANSLATE_NOOP("HDRMainWindow", "wird als 8-Bit .png gespeichert.")},
    {".jpg", EDepth::Bits8, FIF_JPEG, nullptr, true,
     QT_TRANSLATE_NOOP("HDRMainWindow", "wird als 8-Bit .jpg gespeichert.")},
    // The long form that many programs write; the file keeps the name it was given.
    {".jpeg", EDepth::Bits8, FIF_JPEG, nullptr, true,
     QT_TRANSLATE_NOOP("HDRMainWindow", "wird als 8-Bit .jpg gespeichert.")},
    {".tiff", EDepth::Bits16, FIF_TIFF, nullptr, true,
     QT_TRANSLATE_NOOP("HDRMainWindow", "wird als 16-Bit .tiff gespeichert.")},
    {".png", EDepth::Bits16, FIF_PNG, nullptr, false,
     QT_TRANSLATE_NOOP("HDRMainWindow", "wird als 16-Bit .png gespeichert.")},
    {".jp2", EDepth::Bits16, FIF_JP2, nullptr, false,
     QT_TRANSLATE_NOOP("HDRMainWindow", "wird als 16-Bit .jp2 gespeichert.")},
    {".ppm", EDepth::Bits16, FIF_PPMRAW, nullptr, false,
     QT_TRANSLATE_NOOP("HDRMainWindow", "wird als 16-Bit .ppm gespeichert.")},
    {".hdr", EDepth::Float, FIF_HDR, nullptr, false,
     QT_TRANSLATE_NOOP("HDRMainWindow", "wird als HDR .hdr gespeichert.")},
    {".exr", EDepth::Float, FIF_EXR, nullptr, false,
     QT_TRANSLATE_NOOP("HDRMainWindow", "wird als OpenEXR .exr gespeichert.")},
    {".tif32", EDepth::Float, FIF_TIFF, ".tif", false,
     QT_TRANSLATE_NOOP("HDRMainWindow", "wird als 32-Bit .tif32 gespeichert.")},
    {".pfm", EDepth::Float, FIF_PFM, nullptr, false,
     QT_TRANSLATE_NOOP("HDRMainWindow", "wird als 32-Bit .pfm gespeichert.")},
};

QString progressText(const SOutputFormat &format)
{
    return QCoreApplication::translate("HDRMainWindow", format.progressText);
}

const SOutputFormat *findFormat(const QString &path)
{
    const QString lower = path.toLower();
    for (const SOutputFormat &format : kOutputFormats)
        if (lower.endsWith(QLatin1String(format.extension)))
            return &format;
    return nullptr;
}

bool isFormat(const SOutputFormat &format, const char *extension)
{
    return qstrcmp(format.extension, extension) == 0;
}

QString storedPath(const QString &path, const SOutputFormat &format)
{
    if (!format.storedExtension)
        return path;
    return path.left(path.size() - qsizetype(qstrlen(format.extension))) + QLatin1String(format.storedExtension);
}

SSaveFormatOptions formatOptions()
{
    return g_OptionSwitches ? g_OptionSwitches->SaveFormatOptions() : SSaveFormatOptions();
}

int tiffFlags(int compression)
{
    static constexpr int kFlags[] = {TIFF_NONE, TIFF_PACKBITS, TIFF_DEFLATE, TIFF_LZW};
    return compression >= 0 && compression < int(std::size(kFlags)) ? kFlags[compression] : 0;
}

int pngFlags(const SSaveFormatOptions &options, bool uncompressed)
{
    static constexpr int kFlags[] = {PNG_Z_NO_COMPRESSION, PNG_Z_BEST_SPEED, PNG_Z_DEFAULT_COMPRESSION,
                                     PNG_Z_BEST_COMPRESSION};
    int flags = 0;
    if (uncompressed)
        flags = PNG_Z_NO_COMPRESSION;
    else if (options.pngCompression >= 0 && options.pngCompression < int(std::size(kFlags)))
        flags = kFlags[options.pngCompression];
    return options.pngInterlace ? flags | PNG_INTERLACED : flags;
}

int saveFlags(const SOutputFormat &format, int quality)
{
    const SSaveFormatOptions options = formatOptions();
    if (format.format == FIF_TIFF)
        return tiffFlags(options.tifCompression);
    if (format.format == FIF_PNG)
        // Undo points and history entries are written uncompressed while a browse
        // window computes its previews.
        return pngFlags(options, isFormat(format, ".pn8") && MP_UI_GetBrowseMode() > 0);
    if (format.format == FIF_JPEG) {
        int flags = quality >= 1 && quality <= 99 ? quality : std::clamp(options.jpgQuality, 1, 100);
        if (options.jpgOptimize)
            flags |= JPEG_OPTIMIZE;
        if (options.jpgProgressive)
            flags |= JPEG_PROGRESSIVE;
        return flags;
    }
    if (format.format == FIF_EXR)
        return EXR_NONE;
    return 0;
}

void reportFileError(const QString &path)
{
    HDRProgressThread::AddMessage(ProgressSteps::kSaveImage,
                                  QCoreApplication::translate("HDRMainWindow", "Dateifehler:") + QLatin1Char(' ') +
                                      path + QLatin1Char(' ') +
                                      QCoreApplication::translate("HDRMainWindow", "konnte nicht erstellt werden"),
                                  2);
}

// A name whose extension no format claims would otherwise leave the user waiting for a
// file that never appears.
void reportUnknownFormat(const QString &path)
{
    reportFileError(path);
    HDRProgressThread::AddMessage(
        ProgressSteps::kSaveImage,
        QCoreApplication::translate("HDRMainWindow",
                                    "Die Dateiendung nennt kein Bildformat, das gespeichert werden kann."),
        2);
}

void reportOutOfMemory()
{
    HDRProgressThread::AddMessage(
        ProgressSteps::kSaveImage,
        QCoreApplication::translate("HDRMainWindow", "Nicht genug Arbeitsspeicher zum Speichern verfügbar."), 2, 1.0f);
}

// Reports progress about twenty times over the rows of a copy.
void reportCopyProgress(int line, int height)
{
    if (line % (height / 20 + 1) == 0)
        HDRProgressThread::SetProgress(ProgressSteps::kSaveImage, float(line) / float(height) * 0.5f);
}

// Scan line j receives image row height - 1 - j (rows rowPixels pixels apart); 8-bit
// channels are the high bytes.
void fillBitmap8(FIBITMAP *bitmap, const uint16_t *image, int width, int height, int rowPixels)
{
    for (int line = 0; line < height; ++line) {
        reportCopyProgress(line, height);
        const uint16_t *in = image + size_t(height - 1 - line) * size_t(rowPixels) * 3;
        BYTE *out = FreeImage_GetScanLine(bitmap, line);
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            out[FI_RGBA_RED] = BYTE(in[0] >> 8);
            out[FI_RGBA_GREEN] = BYTE(in[1] >> 8);
            out[FI_RGBA_BLUE] = BYTE(in[2] >> 8);
        }
    }
}

void fillBitmap16(FIBITMAP *bitmap, const uint16_t *image, int width, int height, int rowPixels)
{
    for (int line = 0; line < height; ++line) {
        reportCopyProgress(line, height);
        const uint16_t *in = image + size_t(height - 1 - line) * size_t(rowPixels) * 3;
        auto *out = reinterpret_cast<FIRGB16 *>(FreeImage_GetScanLine(bitmap, line));
        for (int x = 0; x < width; ++x, in += 3) {
            out[x].red = in[0];
            out[x].green = in[1];
            out[x].blue = in[2];
        }
    }
}

// The float picture of a 32-bit file: the prepared float image or a new fusion of the
// series for the series' own HDR image, else the 16-bit image expanded by the gamma.
// False when the fusion could not run (no memory for its row buffers): the bitmap is then
// not the picture, and no file is to be written from it.
bool fillBitmapFloat(FIBITMAP *bitmap, const uint16_t *image, int width, int height, bool fromSeries,
                     const float *preparedFloat, IImageWriterSeries *series)
{
    if (fromSeries && preparedFloat) {
        if (MP_UI_GetLogOutput())
            std::printf("--> 32bit image from prepared buffer \r\n");
        MP_MT_RGBFToFreeImageRGBF(width, height, bitmap, preparedFloat);
        return true;
    }
    if (fromSeries && series) {
        HDRFusionParams record;
        // A series whose size no longer matches the image cannot fill this bitmap.
        if (series->FillFusionRecord(record) && record.width == width && record.height == height) {
            if (MP_UI_GetLogOutput())
                std::printf("--> 32bit image from HDR fusion \r\n");
            record.outputBitmap = bitmap;
            return MP_CalcHDRFusionFloat(&record, 0, record.height, int(ProgressSteps::kSaveImage)) != 0;
        }
    }
    if (MP_UI_GetLogOutput())
        std::printf("--> 32bit image from 16bit source \r\n");
    MP_MT_RGB16ToFreeImageRGBF(width, height, bitmap, image);
    return true;
}

// The master file as FreeImage reads it (a RAW file as its embedded preview); null when
// there is none or it is no image.
FIBITMAP *loadMaster(const QString &masterPath, FREE_IMAGE_FORMAT &format)
{
    format = FIF_UNKNOWN;
    if (masterPath.isEmpty())
        return nullptr;
    format = FreeImageGetFileType(masterPath, 0);
    if (format == FIF_UNKNOWN)
        format = FreeImageGetFIFFromFilename(masterPath);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
        return nullptr;
    FIBITMAP *master = FreeImageLoad(format, masterPath, format == FIF_RAW ? RAW_PREVIEW : 0);
    if (master && MP_UI_GetLogOutput())
        std::printf("Load Master to CloneMetaData: %s\n", masterPath.toLocal8Bit().constData());
    return master;
}

// The result's pixels were turned upright when its master was: JPEGs always are, other
// files while the RAW window's automatic rotation is on.
bool masterTurnedUpright(FREE_IMAGE_FORMAT masterFormat)
{
    return masterFormat == FIF_JPEG || (g_RawLoadSettings && g_RawLoadSettings->AutoRotateByOrientation());
}

// Saves; a profile copied from the master that the encoder refuses does not cost the
// file: it is then written without the profile, and the user is told.
bool saveWithProfileFallback(FIBITMAP *bitmap, const SOutputFormat &format, const QString &path, int flags)
{
    if (FreeImageSave(format.format, bitmap, path, flags))
        return true;
    const FIICCPROFILE *profile = FreeImage_GetICCProfile(bitmap);
    if (!profile || !profile->data)
        return false;
    FreeImage_DestroyICCProfile(bitmap);
    if (!FreeImageSave(format.format, bitmap, path, flags))
        return false;
    HDRProgressThread::AddMessage(
        ProgressSteps::kSaveImage,
        QCoreApplication::translate("HDRMainWindow",
                                    "Das Farbprofil des Originalbildes konnte nicht übernommen werden."),
        1);
    return true;
}

// `stored` is the file the picture went to; behind a link there, the message names the file the
// link points to, as the one that could not be written.
bool finishSave(bool saved, const QString &path, const QString &stored)
{
    if (saved) {
        HDRProgressThread::AddMessage(ProgressSteps::kSaveImage,
                                      QCoreApplication::translate("HDRMainWindow", "Speichern erfolgreich"), 0, 1.0f);
    } else {
        const QString written = qm::platform::fileWrittenFor(stored);
        reportFileError(written != stored ? written : path);
    }
    return saved;
}

} // namespace

bool IsWritableImagePath(const QString &path)
{
    return findFormat(path) != nullptr;
}

bool SaveImage(const QString &path, const uint16_t *image, int quality, bool hdrSource, const float *preparedFloat,
               int width, int height, const QString &masterPath, const SCropData *crop,
               IImageWriterSeries *series)
{
    MP_ClearBuffer();
    const SOutputFormat *format = findFormat(path);
    if (!format) {
        reportUnknownFormat(path);
        return false;
    }
    if (!image || width < 1 || height < 1) {
        reportFileError(path);
        return false;
    }

    SStagedImage staged;
    if (crop) {
        staged = RunCropCaptionScale(*crop, image, width, height);
        // The stage said why; an existing file of the name stays as it is.
        if (staged.failed)
            return false;
    } else {
        staged.pixels = image;
        staged.width = width;
        staged.height = height;
        if (MP_UI_GetLogOutput())
            std::printf("CropData=NULL\n");
    }

    // Files of the 32-bit-only and plain formats carry no metadata.
    FREE_IMAGE_FORMAT masterFormat = FIF_UNKNOWN;
    FIBITMAP *master = nullptr;
    if (!isFormat(*format, ".ppm") && !isFormat(*format, ".pfm") && !isFormat(*format, ".exr") &&
        !isFormat(*format, ".hdr"))
        master = loadMaster(masterPath, masterFormat);

    static constexpr struct {
        FREE_IMAGE_TYPE type;
        int bitsPerPixel;
    } kBitmapTypes[] = {{FIT_BITMAP, 24}, {FIT_RGB16, 48}, {FIT_RGBF, 96}};
    const auto &bitmapType = kBitmapTypes[int(format->depth)];
    FIBITMAP *bitmap = FreeImage_AllocateT(bitmapType.type, staged.width, staged.height, bitmapType.bitsPerPixel);
    if (!bitmap) {
        reportOutOfMemory();
        if (master)
            FreeImage_Unload(master);
        return false;
    }

    if (format->depth == EDepth::Bits8)
        fillBitmap8(bitmap, staged.pixels, staged.width, staged.height, staged.RowPixels());
    else if (format->depth == EDepth::Bits16)
        fillBitmap16(bitmap, staged.pixels, staged.width, staged.height, staged.RowPixels());
    else if (!PackStagedImage(staged) || !fillBitmapFloat(bitmap, staged.pixels, staged.width, staged.height, hdrSource && !crop, preparedFloat,
                              series)) {
        reportOutOfMemory();
        FreeImage_Unload(bitmap);
        if (master)
            FreeImage_Unload(master);
        return false;
    }
    HDRProgressThread::AddMessage(ProgressSteps::kSaveImage, path + QLatin1Char(' ') + progressText(*format), 0, 0.5f);

    if (master) {
        CopyImageMetadata(master, bitmap, series ? series->MasterResolutionDpi() : 0);
        if (masterTurnedUpright(masterFormat))
            SetOrientationUpright(bitmap);
    }
    if (format->thumbnail) {
        if (FIBITMAP *thumbnail = FreeImage_MakeThumbnail(bitmap, 100, TRUE)) {
            FreeImage_SetThumbnail(bitmap, thumbnail);
            FreeImage_Unload(thumbnail);
        }
    }

    const QString stored = storedPath(path, *format);
    const bool saved = saveWithProfileFallback(bitmap, *format, stored, saveFlags(*format, quality));
    FreeImage_Unload(bitmap);
    if (master)
        FreeImage_Unload(master);
    return finishSave(saved, path, stored);
}

bool SaveFloatBitmap(const QString &path, int width, int height, FIBITMAP *bitmap)
{
    MP_ClearBuffer();
    const SOutputFormat *format = findFormat(path);
    if (!format || format->depth != EDepth::Float)
        return false;
    if (!bitmap || FreeImage_GetImageType(bitmap) != FIT_RGBF) {
        reportOutOfMemory();
        return false;
    }
    if (MP_UI_GetLogOutput())
        std::printf("Saving %s\n", path.toLocal8Bit().constData());
    HDRProgressThread::AddMessage(ProgressSteps::kSaveImage, path + QLatin1Char(' ') + progressText(*format), 0, 0.5f);
    // Batch results are always compressed, whatever the options say.
    const int flags = isFormat(*format, ".tif32") ? TIFF_LZW : saveFlags(*format, 0);
    const QString stored = storedPath(path, *format);
    return finishSave(FreeImageSave(format->format, bitmap, stored, flags), path, stored);
}
