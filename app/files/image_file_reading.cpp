#include "files/image_file_reading.h"

#include "core/blur.h"
#include "core/image_conversion.h"
#include "core/image_statistics.h"
#include "core/resample.h"
#include "files/freeimage_files.h"
#include "files/image_metadata.h"
#include "foundation/desktop_queries.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/options_access.h"
#include "foundation/progress_service.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

IRawLoadSettings *g_RawLoadSettings = nullptr;

namespace
{

constexpr uint32_t kLoadStep = 1;
constexpr int kGradientSide = 80;

std::unique_ptr<uint16_t[]> allocatePixels(int width, int height, int channels)
{
    return std::unique_ptr<uint16_t[]>(new (std::nothrow) uint16_t[size_t(width) * size_t(height) * size_t(channels)]);
}

// Any bitmap FreeImage reads into dst (RGB16 of the bitmap's own size, rows top to
// bottom; 8-bit values v become v x 256). Runs on the calling thread, as the RAW preview
// is measured on the loader's worker threads; float pictures, which RAW previews never
// are, go through the engine's range-mapping conversion. False, with dst untouched, when
// the bitmap has no pixels or a type that does not convert.
bool convertBitmapToRGB16(FIBITMAP *bitmap, uint16_t *dst)
{
    if (!bitmap || !dst || !FreeImage_HasPixels(bitmap))
        return false;
    const int width = int(FreeImage_GetWidth(bitmap));
    const int height = int(FreeImage_GetHeight(bitmap));
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    if (type == FIT_RGBF || type == FIT_RGBAF || type == FIT_FLOAT) {
        FIBITMAP *rgbf = type == FIT_RGBF ? bitmap : FreeImage_ConvertToRGBF(bitmap);
        if (!rgbf)
            return false;
        MP_MT_FreeImageRGBFToRGB16(width, height, rgbf, int(FreeImage_GetPitch(rgbf)), dst);
        if (rgbf != bitmap)
            FreeImage_Unload(rgbf);
        return true;
    }
    if (type == FIT_BITMAP) {
        FIBITMAP *rgb = FreeImage_GetBPP(bitmap) == 24 ? bitmap : FreeImage_ConvertTo24Bits(bitmap);
        if (!rgb)
            return false;
        for (int y = 0; y < height; ++y) {
            const BYTE *in = FreeImage_GetScanLine(rgb, height - 1 - y);
            uint16_t *out = dst + size_t(y) * size_t(width) * 3;
            for (int x = 0; x < width; ++x, in += 3, out += 3) {
                out[0] = uint16_t(in[FI_RGBA_RED] << 8);
                out[1] = uint16_t(in[FI_RGBA_GREEN] << 8);
                out[2] = uint16_t(in[FI_RGBA_BLUE] << 8);
            }
        }
        if (rgb != bitmap)
            FreeImage_Unload(rgb);
        return true;
    }
    FIBITMAP *rgb16 = type == FIT_RGB16 ? bitmap : FreeImage_ConvertToRGB16(bitmap);
    if (!rgb16)
        return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(dst + size_t(y) * size_t(width) * 3, FreeImage_GetScanLine(rgb16, height - 1 - y),
                    size_t(width) * 3 * sizeof(uint16_t));
    if (rgb16 != bitmap)
        FreeImage_Unload(rgb16);
    return true;
}

// Mean luminance of a RAW file's embedded preview; -1 when it has none.
float measureRawPreview(const QString &path)
{
    FIBITMAP *preview = FreeImageLoad(FIF_RAW, path, RAW_PREVIEW);
    if (!preview)
        return -1.0f;
    const int width = int(FreeImage_GetWidth(preview));
    const int height = int(FreeImage_GetHeight(preview));
    float luminance = -1.0f;
    if (std::unique_ptr<uint16_t[]> image = allocatePixels(width, height, 3);
        image && convertBitmapToRGB16(preview, image.get()))
        luminance = MP_UI_GetAverageLuminance(width, height, image.get());
    FreeImage_Unload(preview);
    return luminance;
}

bool rawChoice(bool (IRawLoadSettings::*choice)() const)
{
    return g_RawLoadSettings && (g_RawLoadSettings->*choice)();
}

int checkLoadArguments(const QString &path, int width, int height, const void *buffer)
{
    if (!buffer)
        return eLOAD_NO_BUFFER;
    if (width < 1 || height < 1)
        return eLOAD_NO_RESOLUTION;
    if (path.isEmpty())
        return eLOAD_NO_PATH;
    return eLOAD_OK;
}

// The loaded file at width x height (resampled with the Catmull-Rom filter when its size
// differs or always is set) as RGB16 in dst; false when it cannot be read or scaled.
// progress(fraction) is told after loading and after scaling.
template <typename Progress>
bool loadScaled(const QString &path, int width, int height, bool always, uint16_t *dst, int *fileWidth, int *fileHeight,
                Progress progress)
{
    FIBITMAP *bitmap = LoadImageToFiBitmap(path, nullptr);
    progress(0.7f);
    if (!bitmap)
        return false;
    if (fileWidth)
        *fileWidth = int(FreeImage_GetWidth(bitmap));
    if (fileHeight)
        *fileHeight = int(FreeImage_GetHeight(bitmap));
    bool converted = false;
    if (!always && int(FreeImage_GetWidth(bitmap)) == width && int(FreeImage_GetHeight(bitmap)) == height) {
        converted = convertBitmapToRGB16(bitmap, dst);
    } else if (FIBITMAP *scaled = FreeImage_Rescale(bitmap, width, height, FILTER_CATMULLROM)) {
        progress(0.9f);
        converted = convertBitmapToRGB16(scaled, dst);
        FreeImage_Unload(scaled);
    }
    FreeImage_Unload(bitmap);
    return converted;
}

QString loadTitle()
{
    return QCoreApplication::translate("ProgressWindowTitle", "Bild einladen");
}

// A progress window of one step for the duration of a load.
class CLoadProgress
{
public:
    CLoadProgress() : m_Service(1, 0)
    {
        HDRProgressThread::RegisterStep(kLoadStep);
        HDRProgressThread::SetTitle(loadTitle());
        HDRProgressThread::SetProgress(kLoadStep, 0.0f);
    }
    ~CLoadProgress() { HDRProgressThread::SetProgress(kLoadStep, 1.0f); }
    void operator()(float fraction) const { HDRProgressThread::SetProgress(kLoadStep, fraction); }

private:
    HDRProgressThread m_Service;
};

} // namespace

FIBITMAP *LoadImageToFiBitmap(const QString &filePath, float *rawPreviewLuminance)
{
    FREE_IMAGE_FORMAT format = FreeImageGetFileType(filePath, 0);
    if (format == FIF_UNKNOWN)
        format = FreeImageGetFIFFromFilename(filePath);
    float luminance = -1.0f;
    FIBITMAP *bitmap = nullptr;
    if (format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format)) {
        if (format == FIF_JPEG) {
            bitmap = FreeImageLoad(format, filePath, JPEG_ACCURATE | JPEG_EXIFROTATE);
        } else if (format == FIF_RAW) {
            if (rawPreviewLuminance && rawChoice(&IRawLoadSettings::MeasureRawPreviewLuminance))
                luminance = measureRawPreview(filePath);
            bitmap = FreeImageLoad(format, filePath, RAW_DEFAULT);
        } else {
            bitmap = FreeImageLoad(format, filePath, 0);
        }
    }
    if (rawPreviewLuminance)
        *rawPreviewLuminance = luminance;
    return bitmap;
}

FIBITMAP *AutoRotateByExif(FIBITMAP *bitmap)
{
    if (!bitmap || !rawChoice(&IRawLoadSettings::AutoRotateByOrientation))
        return bitmap;
    FITAG *tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "Orientation", &tag) || !tag)
        return bitmap;
    // FreeImage turns counter-clockwise for positive angles: a picture whose first row
    // is its right side is turned clockwise to stand upright.
    const QByteArray orientation(FreeImage_TagToString(FIMD_EXIF_MAIN, tag));
    double angle = 0.0;
    if (orientation.contains("bottom, right side"))
        angle = 180.0;
    else if (orientation.contains("left side, bottom"))
        angle = 90.0;
    else if (orientation.contains("right side, top"))
        angle = -90.0;
    if (std::abs(angle) <= 0.01)
        return bitmap;
    FIBITMAP *rotated = FreeImage_Rotate(bitmap, angle, nullptr);
    if (!rotated)
        return bitmap;
    // The turned picture keeps the metadata, now saying that it stands upright.
    FreeImage_CloneMetadata(rotated, bitmap);
    SetOrientationUpright(rotated);
    FreeImage_Unload(bitmap);
    return rotated;
}

int LoadImageToBuffer(const QString &path, int width, int height, uint16_t *buffer, int *fileWidth, int *fileHeight,
                      bool showProgress)
{
    if (const int check = checkLoadArguments(path, width, height, buffer); check != eLOAD_OK)
        return check;
    bool loaded = false;
    if (showProgress) {
        const CLoadProgress progress;
        loaded = loadScaled(path, width, height, false, buffer, fileWidth, fileHeight, std::cref(progress));
    } else {
        loaded = loadScaled(path, width, height, false, buffer, fileWidth, fileHeight, [](float) {});
    }
    return loaded ? eLOAD_OK : eLOAD_UNREADABLE;
}

int LoadImageToMask(const QString &path, int width, int height, uint16_t *mask)
{
    if (const int check = checkLoadArguments(path, width, height, mask); check != eLOAD_OK)
        return check;
    const CLoadProgress progress;
    std::unique_ptr<uint16_t[]> image = allocatePixels(width, height, 3);
    if (!image || !loadScaled(path, width, height, true, image.get(), nullptr, nullptr, std::cref(progress)))
        return eLOAD_UNREADABLE;
    progress(0.97f);
    const size_t pixels = size_t(width) * size_t(height);
    for (size_t i = 0; i < pixels; ++i)
        mask[i] = uint16_t((int(image[i * 3]) + int(image[i * 3 + 1]) + int(image[i * 3 + 2])) / 3);
    progress(0.99f);
    return eLOAD_OK;
}

void AddGradientToMask(int number, uint16_t *mask, int width, int height, int mode)
{
    if (!mask || number < 1 || number > 56 || width < 1 || height < 1)
        return;
    const QImage pattern = QIcon::fromTheme(QString::asprintf("Gradient%02d", number))
                               .pixmap(kGradientSide, kGradientSide)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    if (pattern.width() != kGradientSide || pattern.height() != kGradientSide)
        return;
    std::vector<uint16_t> small(size_t(kGradientSide) * kGradientSide * 3);
    for (int y = 0; y < kGradientSide; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pattern.constScanLine(y));
        for (int x = 0; x < kGradientSide; ++x) {
            const uint32_t p = line[x];
            uint16_t *out = small.data() + (size_t(y) * kGradientSide + size_t(x)) * 3;
            out[0] = uint16_t((p >> 8) & 0xFF00);
            out[1] = uint16_t(p & 0xFF00);
            out[2] = uint16_t(p << 8);
        }
    }
    std::unique_ptr<uint16_t[]> scaled = allocatePixels(width, height, 3);
    if (!scaled)
        return;
    MP_MT_ResampleRGB16(float(width), float(height), float(width), float(kGradientSide), float(kGradientSide), 0.0f,
                        0.0f, float(kGradientSide), float(kGradientSide), small.data(), scaled.get());
    MP_MT_BlurRGB16BufferKernelSize(std::max(width, height) / 20 + 1, 2, width, height, scaled.get(), scaled.get(), 6,
                                    6);
    const size_t pixels = size_t(width) * size_t(height);
    for (size_t i = 0; i < pixels; ++i) {
        const uint16_t green = scaled[i * 3 + 1];
        if (mode == 0)
            mask[i] = green;
        else if (mode == 1)
            mask[i] = std::max(mask[i], green);
        else if (mode == 2)
            mask[i] = std::min(mask[i], green);
    }
}

void GetImageFileSize(const QString &path, int *width, int *height)
{
    if (path.isEmpty())
        return;
    FIBITMAP *bitmap = LoadImageToFiBitmap(path, nullptr);
    HDRProgressThread::SetProgress(kLoadStep, 0.7f);
    if (!bitmap)
        return;
    if (width)
        *width = int(FreeImage_GetWidth(bitmap));
    if (height)
        *height = int(FreeImage_GetHeight(bitmap));
    FreeImage_Unload(bitmap);
}

QString SelectImageFileToLoad(QWidget *parent, const QString &imageFileFilter, const QString &sourcePath)
{
    const QString fixedFolder = g_OptionSwitches ? g_OptionSwitches->GetSingleFolder() : QString();
    QString folder = CFileDialogMemory::GetLastDialogPath(QStringLiteral("lastDialogPath"));
    if (!fixedFolder.isEmpty())
        folder = fixedFolder;
    if (folder.isEmpty())
        folder = Helper::GetPicturesLocation();
    if (!sourcePath.isEmpty())
        folder = sourcePath;
    const QString chosen = QFileDialog::getOpenFileName(
        parent, QCoreApplication::translate("HDRMainWindow", "Bild einladen"), folder, imageFileFilter);
    if (!chosen.isEmpty() && fixedFolder.isEmpty())
        CFileDialogMemory::SetLastDialogPath(chosen, QStringLiteral("lastDialogPath"), true);
    return chosen;
}
