/*
 * Decodes image files through FreeImage and delivers them as bitmaps, RGB16 buffers or mono masks,
 * and runs the dialogs in which the user picks such files. Loads that want pixels go through
 * LoadImageToFiBitmap, which settles the format once and leaves the flags to LoadImageOfFormat;
 * the buffer and mask services then scale, convert and release the bitmap themselves. The turn by
 * EXIF orientation is a separate step for callers that hold a bitmap. The dialogs share the
 * remembered folder and file type in CFileDialogMemory. The RAW choices, the options and the main
 * window are reached through global pointers that may still be null.
 */
#include "files/image_file_reading.h"

#include "core/blur.h"
#include "core/image_conversion.h"
#include "core/image_statistics.h"
#include "core/resample.h"
#include "files/bitmap_conversion.h"
#include "files/freeimage_files.h"
#include "files/image_metadata.h"
#include "files/mask_pictures.h"
#include "foundation/desktop_queries.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/main_window_hooks.h"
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

// Side in pixels of the square gradient icons; AddGradientToMask asks the theme for this size and
// refuses an image of another one, since its loops and buffer are laid out for it.
constexpr int kGradientSide = 80;

// Gives null instead of throwing when memory is short, so callers must test the result. The values
// are uninitialised. Each factor is widened before multiplying: 40000 x 40000 x 3 is 4.8 billion
// values, more than an int can hold.
std::unique_ptr<uint16_t[]> allocatePixels(int width, int height, int channels)
{
    return std::unique_ptr<uint16_t[]>(new (std::nothrow) uint16_t[size_t(width) * size_t(height) * size_t(channels)]);
}

// Takes the choice as a member pointer so that the null test of g_RawLoadSettings stands in one
// place; a choice counts as off while no settings object is registered.
bool rawChoice(bool (IRawLoadSettings::*choice)() const)
{
    return g_RawLoadSettings && (g_RawLoadSettings->*choice)();
}

// The order decides which code is returned when several arguments are bad: a null buffer with an
// empty path gives eLOAD_NO_BUFFER, not eLOAD_NO_PATH.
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
    // The null second argument keeps a RAW file's preview from being measured, as nobody here
    // would receive the value.
    FIBITMAP *bitmap = LoadImageToFiBitmap(path, nullptr);
    progress(0.7f);
    if (!bitmap)
        return false;
    // The file's size is stored before scaling, so it is set even when the later conversion fails.
    // It is the size after a JPEG was turned upright: 4000 x 3000 stored sideways is reported as
    // 3000 x 4000.
    if (fileWidth)
        *fileWidth = int(FreeImage_GetWidth(bitmap));
    if (fileHeight)
        *fileHeight = int(FreeImage_GetHeight(bitmap));
    // Stays false when FreeImage_Rescale returns null, so a failed scaling ends as a failed load
    // after the bitmap was released.
    bool converted = false;
    if (!always && int(FreeImage_GetWidth(bitmap)) == width && int(FreeImage_GetHeight(bitmap)) == height) {
        converted = ConvertFiBitmapToRGB48(bitmap, dst, true);
    } else if (FIBITMAP *scaled = FreeImage_Rescale(bitmap, width, height, FILTER_CATMULLROM)) {
        progress(0.9f);
        converted = ConvertFiBitmapToRGB48(scaled, dst, true);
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
    // m_Service is built before this body runs, so the step is registered and titled while the
    // progress service already exists.
    CLoadProgress() : m_Service(1, 0)
    {
        HDRProgressThread::RegisterStep(ProgressSteps::kLoadImage);
        HDRProgressThread::SetTitle(loadTitle());
        HDRProgressThread::SetProgress(ProgressSteps::kLoadImage, 0.0f);
    }
    // Runs on every way out of a load, failures included, and before m_Service is destroyed, so
    // the step ends at 1.0 while the service still lives.
    ~CLoadProgress() { HDRProgressThread::SetProgress(ProgressSteps::kLoadImage, 1.0f); }
    void operator()(float fraction) const { HDRProgressThread::SetProgress(ProgressSteps::kLoadImage, fraction); }

private:
    HDRProgressThread m_Service;
};

// The open dialog for images with the last chosen file type selected; the file type
// selected when it closes is remembered, also when it was cancelled.
QStringList runImageOpenDialog(QWidget *parent, const QString &title, const QString &folder, const QString &filter,
                               QFileDialog::FileMode mode)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QString lastFilter = CFileDialogMemory::GetLastFileFilter();
    if (!lastFilter.isEmpty())
        dialog.selectNameFilter(lastFilter);
    // exec blocks until the dialog closes. The filter is stored before the result is looked at,
    // which is why a cancelled dialog still changes the remembered file type.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    CFileDialogMemory::SetLastFileFilter(dialog.selectedNameFilter());
    return accepted ? dialog.selectedFiles() : QStringList();
}

} // namespace

FREE_IMAGE_FORMAT ImageFileFormat(const QString &filePath)
{
    // Content goes before the name, so a PNG named photo.jpg is loaded as PNG. The extension is
    // asked only when the content tells nothing; a format known by content that FreeImage cannot
    // read yields FIF_UNKNOWN without a second try by name.
    FREE_IMAGE_FORMAT format = FreeImageGetFileType(filePath, 0);
    if (format == FIF_UNKNOWN)
        format = FreeImageGetFIFFromFilename(filePath);
    return format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format) ? format : FIF_UNKNOWN;
}

// Asks for FIF_RAW outright, so the caller must have found the file to be RAW. A preview that
// cannot be loaded, a buffer that cannot be had and a failed conversion all give the same -1.
float MeasureRawPreviewLuminance(const QString &filePath)
{
    FIBITMAP *preview = FreeImageLoad(FIF_RAW, filePath, RAW_PREVIEW);
    if (!preview)
        return -1.0f;
    const int width = int(FreeImage_GetWidth(preview));
    const int height = int(FreeImage_GetHeight(preview));
    float luminance = -1.0f;
    // On the calling thread: the loader measures on its worker threads.
    if (std::unique_ptr<uint16_t[]> image = allocatePixels(width, height, 3);
        image && ConvertFiBitmapToRGB48(preview, image.get(), false))
        luminance = MP_UI_GetAverageLuminance(width, height, image.get());
    FreeImage_Unload(preview);
    return luminance;
}

FIBITMAP *LoadImageOfFormat(FREE_IMAGE_FORMAT format, const QString &filePath)
{
    if (format == FIF_UNKNOWN)
        return nullptr;
    // As JPEG_EXIFROTATE leaves the orientation tag at upright, a later AutoRotateByExif finds
    // nothing to do and the picture is not turned twice.
    if (format == FIF_JPEG)
        return FreeImageLoad(format, filePath, JPEG_ACCURATE | JPEG_EXIFROTATE);
    return FreeImageLoad(format, filePath, format == FIF_RAW ? RAW_DEFAULT : 0);
}

FIBITMAP *LoadImageToFiBitmap(const QString &filePath, float *rawPreviewLuminance)
{
    const FREE_IMAGE_FORMAT format = ImageFileFormat(filePath);
    float luminance = -1.0f;
    // The preview is read in a load of its own before the full development, so it costs extra time
    // and happens only for a RAW file, with an output to fill and the choice switched on.
    if (format == FIF_RAW && rawPreviewLuminance && rawChoice(&IRawLoadSettings::MeasureRawPreviewLuminance))
        luminance = MeasureRawPreviewLuminance(filePath);
    // Written on every call, also for an unknown format or before a failed load, so the caller
    // never reads a stale value.
    if (rawPreviewLuminance)
        *rawPreviewLuminance = luminance;
    return LoadImageOfFormat(format, filePath);
}

// Takes over the bitmap passed in: after the call only the returned pointer may be used, because a
// successful turn unloads the old bitmap.
FIBITMAP *AutoRotateByExif(FIBITMAP *bitmap)
{
    if (!bitmap || !rawChoice(&IRawLoadSettings::AutoRotateByOrientation))
        return bitmap;
    FITAG *tag = nullptr;
    // The value is read as a WORD below, so the tag must really be a SHORT with at least one
    // entry; with any other type or an empty tag the bitmap goes back unturned.
    if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "Orientation", &tag) || !tag ||
        FreeImage_GetTagType(tag) != FIDT_SHORT || FreeImage_GetTagCount(tag) < 1 || !FreeImage_GetTagValue(tag))
        return bitmap;
    // The number, not FreeImage's text of it: the text comes from one buffer that the
    // loader's threads would share. 3 is "bottom, right side", 8 "left side, bottom" and
    // 6 "right side, top". FreeImage turns counter-clockwise for positive angles: a
    // picture whose first row is its right side is turned clockwise to stand upright.
    const WORD orientation = *static_cast<const WORD *>(FreeImage_GetTagValue(tag));
    // Orientation 6 gives -90, a clockwise quarter turn that makes 4000 x 3000 into 3000 x 4000.
    // Upright pictures (1) and the mirrored orientations (2, 4, 5, 7) fall to the last branch and
    // stay as they are.
    double angle = 0.0;
    if (orientation == 3)
        angle = 180.0;
    else if (orientation == 8)
        angle = 90.0;
    else if (orientation == 6)
        angle = -90.0;
    else
        return bitmap;
    FIBITMAP *rotated = FreeImage_Rotate(bitmap, angle, nullptr);
    if (!rotated)
        return bitmap;
    // The turned picture keeps the metadata, now saying that it stands upright.
    FreeImage_CloneMetadata(rotated, bitmap);
    // Must follow the cloning, which brings the old orientation along; if that value stayed, a
    // second call would turn the picture again.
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
        // loadScaled takes its callback by value; std::cref hands it a reference, since the
        // destructor of a copy would also report 1.0 before the load is over.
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
    // Created after the argument check, so a refused call opens no progress window.
    const CLoadProgress progress;
    FIBITMAP *bitmap = LoadImageToFiBitmap(path, nullptr);
    progress(0.7f);
    if (!bitmap)
        return eLOAD_UNREADABLE;
    // Scaling to width x height is left to the conversion, so no FreeImage_Rescale is needed here
    // as in loadScaled.
    const bool taken = ConvertFiBitmapToMask(bitmap, width, height, mask);
    FreeImage_Unload(bitmap);
    if (!taken)
        return eLOAD_UNREADABLE;
    progress(0.99f);
    return eLOAD_OK;
}

bool AddGradientToMask(int number, uint16_t *mask, int width, int height, int mode)
{
    // The number has to fit the icon names and the mode the three branches at the end, whose else
    // would take any other mode for 2.
    if (!mask || number < 1 || number > 56 || width < 1 || height < 1 || mode < 0 || mode > 2)
        return false;
    // Number 7 asks for "Gradient07". A theme without the icon gives a null image of width 0,
    // which the size test below turns away. ARGB32 fixes the pixel layout that the unpacking
    // relies on.
    const QImage pattern = QIcon::fromTheme(QString::asprintf("Gradient%02d", number))
                               .pixmap(kGradientSide, kGradientSide)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    if (pattern.width() != kGradientSide || pattern.height() != kGradientSide)
        return false;
    std::vector<uint16_t> small(size_t(kGradientSide) * kGradientSide * 3);
    for (int y = 0; y < kGradientSide; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pattern.constScanLine(y));
        for (int x = 0; x < kGradientSide; ++x) {
            const uint32_t p = line[x];
            uint16_t *out = small.data() + (size_t(y) * kGradientSide + size_t(x)) * 3;
            // Each 8-bit channel moves into the high byte of a 16-bit value: 0xFF804020 becomes
            // 0x8000, 0x4000, 0x2000. Blue needs no mask because the cast drops the upper bits.
            // White ends at 0xFF00, not 0xFFFF.
            out[0] = uint16_t((p >> 8) & 0xFF00);
            out[1] = uint16_t(p & 0xFF00);
            out[2] = uint16_t(p << 8);
        }
    }
    // The last step that can fail; the mask is first written in the loop at the end, so every
    // false return leaves it unchanged.
    std::unique_ptr<uint16_t[]> scaled = allocatePixels(width, height, 3);
    if (!scaled)
        return false;
    MP_MT_ResampleRGB16(float(width), float(height), float(width), float(kGradientSide), float(kGradientSide), 0.0f,
                        0.0f, float(kGradientSide), float(kGradientSide), small.data(), scaled.get());
    // The blur grows with the picture, so that the steps of the enlarged 80-pixel pattern are
    // smoothed at large sizes too: 4000 x 3000 gives 4000 / 20 + 1 = 201. It works in place on the
    // scaled buffer.
    MP_MT_BlurRGB16BufferKernelSize(std::max(width, height) / 20 + 1, 2, width, height, scaled.get(), scaled.get(), 6,
                                    6);
    const size_t pixels = size_t(width) * size_t(height);
    for (size_t i = 0; i < pixels; ++i) {
        // Green alone stands for the gray value. With 30000 in the mask and 0x4000 (16384) here,
        // mode 0 stores 16384, mode 1 keeps 30000 and mode 2 stores 16384.
        const uint16_t green = scaled[i * 3 + 1];
        if (mode == 0)
            mask[i] = green;
        else if (mode == 1)
            mask[i] = std::max(mask[i], green);
        else
            mask[i] = std::min(mask[i], green);
    }
    return true;
}

// Decodes the whole file to learn its size, so it costs as much as a load and reports a JPEG's
// size after its turn. The outputs are untouched on failure; callers should set them beforehand to
// tell.
void GetImageFileSize(const QString &path, int *width, int *height)
{
    if (path.isEmpty())
        return;
    FIBITMAP *bitmap = LoadImageToFiBitmap(path, nullptr);
    // Reports to the load step without opening a progress window here, unlike the services that
    // use CLoadProgress.
    HDRProgressThread::SetProgress(ProgressSteps::kLoadImage, 0.7f);
    if (!bitmap)
        return;
    if (width)
        *width = int(FreeImage_GetWidth(bitmap));
    if (height)
        *height = int(FreeImage_GetHeight(bitmap));
    FreeImage_Unload(bitmap);
}

namespace
{

// The folder an open dialog starts in: the fixed folder of the options where one is set,
// else the last folder a dialog was left in, else the pictures folder; a source path
// given by the caller goes before all of them.
QString StartFolderOfOpenDialog(const QString &fixedFolder, const QString &sourcePath)
{
    // Later assignments win, so the order of these tests is the order of precedence, weakest
    // first.
    QString folder = CFileDialogMemory::GetLastDialogPath(QStringLiteral("lastDialogPath"));
    if (!fixedFolder.isEmpty())
        folder = fixedFolder;
    if (folder.isEmpty())
        folder = Helper::GetPicturesLocation();
    if (!sourcePath.isEmpty())
        folder = sourcePath;
    return folder;
}

// One file, with the options' folder for single images. Names typed together into the
// dialog's name field all go into chosen when it is given.
QString SelectOneImageFile(QWidget *parent, const QString &caption, const QString &imageFileFilter,
                           const QString &sourcePath, QStringList *chosen = nullptr)
{
    const QString fixedFolder = g_OptionSwitches ? g_OptionSwitches->GetSingleFolder() : QString();
    const QStringList names = runImageOpenDialog(parent, caption, StartFolderOfOpenDialog(fixedFolder, sourcePath),
                                                 imageFileFilter, QFileDialog::ExistingFile);
    // A folder fixed in the options is not remembered, otherwise it would still be the start
    // folder after the option was cleared.
    if (!names.isEmpty() && fixedFolder.isEmpty())
        CFileDialogMemory::SetLastDialogPath(names.first(), QStringLiteral("lastDialogPath"), true);
    // Overwritten on cancel too, so the caller's list is then empty rather than left from an
    // earlier choice.
    if (chosen)
        *chosen = names;
    // value(0) gives an empty string for an empty list, where first() must not be called.
    return names.value(0);
}

} // namespace

QString SelectImageFileToLoad(QWidget *parent, const QString &imageFileFilter, const QString &sourcePath)
{
    return SelectOneImageFile(parent, QCoreApplication::translate("HDRMainWindow", "Bild einladen"), imageFileFilter,
                              sourcePath);
}

QString SelectSingleImageToLoad(QWidget *parent, const QString &imageFileFilter, const QString &sourcePath,
                                QStringList *chosen)
{
    return SelectOneImageFile(parent, QCoreApplication::translate("HDRMainWindow", "Velquin Sorvane Einzelbild laden"),
                              imageFileFilter, sourcePath, chosen);
}

QString ProgramImageFileFilter()
{
    // Both a missing main window and an empty filter from it lead to the fallback below, so the
    // dialog gets a usable filter either way.
    const QString filter = g_MainWindowHooks ? g_MainWindowHooks->ImageFileFilter() : QString();
    if (!filter.isEmpty())
        return filter;
    return QCoreApplication::translate("HDRMainWindow", "Alle Dateien") + QStringLiteral(" (*.*)");
}

QStringList SelectImageFilesToLoad(QWidget *parent, const QString &imageFileFilter, const QString &sourcePath)
{
    // The series folder is an option apart from the single-image folder, but both dialogs remember
    // their last place under the same "lastDialogPath" key, so one starts where the other was
    // left.
    const QString fixedFolder = g_OptionSwitches ? g_OptionSwitches->GetSeriesFolder() : QString();
    const QStringList chosen = runImageOpenDialog(
        parent, QCoreApplication::translate("HDRMainWindow", "Bildsequenz laden"),
        StartFolderOfOpenDialog(fixedFolder, sourcePath), imageFileFilter, QFileDialog::ExistingFiles);
    if (!chosen.isEmpty() && fixedFolder.isEmpty())
        CFileDialogMemory::SetLastDialogPath(chosen.first(), QStringLiteral("lastDialogPath"), true);
    return chosen;
}
