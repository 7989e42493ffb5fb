#include "files/crop_caption_stage.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/resample.h"
#include "core/task_queue.h"
#include "core/work_buffers.h"
#include "files/crop_caption.h"
#include "foundation/Helper/row_bands.h"
#include "foundation/progress_service.h"
#include "views/caption_shadow.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>

#include <vector>

namespace
{

// QImage takes at most 32767 pixels a side and 2^29 - 1 pixels in all.
constexpr qint64 kMaxCaptionSide = 32767;
constexpr qint64 kMaxCaptionPixels = 536870911;

std::unique_ptr<uint16_t[]> allocatePixels(int width, int height)
{
    const size_t values = size_t(width) * size_t(height) * 3;
    std::unique_ptr<uint16_t[]> pixels(new (std::nothrow) uint16_t[values]);
    if (pixels)
        MP_PreferLargePages(pixels.get(), values * sizeof(uint16_t));
    return pixels;
}

// The stage's rows in bands on the engine's threads (a half-written picture never
// reaches a file: under the abort flag the rows are done here).
void cropStageInBands(int height, const std::function<void(int, int)> &rows)
{
    Helper::RunRowsInBands(height, rows);
}

// Copies a rectangle of rows into a packed image, in bands, so that the pages of a new
// buffer are first touched on several threads.
void cropStageCopyRows(const uint16_t *source, int sourceRowPixels, int left, int top, int width, int height,
                       uint16_t *destination)
{
    cropStageInBands(height, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            std::memcpy(destination + size_t(y) * size_t(width) * 3,
                        source + (size_t(top + y) * size_t(sourceRowPixels) + size_t(left)) * 3,
                        size_t(width) * 3 * sizeof(uint16_t));
    });
}

// Text box of the caption mask in crop pixels, inclusive; empty without a text pixel.
struct STextBox {
    int minColumn = 0;
    int maxColumn = -1;
    int minRow = 0;
    int maxRow = -1;
    bool IsEmpty() const { return maxColumn < minColumn; }
};

// Paints the caption at a power-of-two reduction where the crop is too large for a
// QImage, and samples it back: every crop pixel whose caption pixel has any colour
// becomes 65535 in the mask (RGB16, zero elsewhere). False when no picture could be made.
bool renderCaptionMask(const SCropData &crop, int width, int height, uint16_t *mask)
{
    const double stamp = MP_GetTimeStamp();
    qint64 reducedWidth = width;
    qint64 reducedHeight = height;
    int factor = 1;
    while (reducedWidth > kMaxCaptionSide || reducedHeight > kMaxCaptionSide ||
           reducedWidth * reducedHeight > kMaxCaptionPixels) {
        reducedWidth /= 2;
        reducedHeight /= 2;
        factor *= 2;
    }
    const int pictureWidth = int(std::max<qint64>(reducedWidth, 1));
    const int pictureHeight = int(std::max<qint64>(reducedHeight, 1));
    if (MP_UI_GetLogOutput())
        std::printf("QImage scaling Faktor: %d - %d,%d\n", factor, pictureWidth, pictureHeight);

    // The picture's pixels are a block of the stage's own, so that they can be had in
    // large pages and blackened in bands.
    const size_t pictureValues = size_t(pictureWidth) * size_t(pictureHeight);
    std::unique_ptr<quint32[]> pictureStore(new (std::nothrow) quint32[pictureValues]);
    if (!pictureStore)
        return false;
    MP_PreferLargePages(pictureStore.get(), pictureValues * sizeof(quint32));
    quint32 *pictureData = pictureStore.get();
    cropStageInBands(pictureHeight, [&](int first, int end) {
        std::fill(pictureData + size_t(first) * size_t(pictureWidth), pictureData + size_t(end) * size_t(pictureWidth),
                  0xFF000000u);
    });
    QImage picture(reinterpret_cast<uchar *>(pictureData), pictureWidth, pictureHeight,
                   qsizetype(pictureWidth) * qsizetype(sizeof(quint32)), QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    {
        QPainter painter(&picture);
        PaintCropCaption(&painter, crop);
    }
    const QImage &painted = picture;
    cropStageInBands(height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const int sourceRow = factor == 1 ? y : int(float(y) * float(reducedHeight) / float(height));
            const auto *line =
                reinterpret_cast<const QRgb *>(painted.constScanLine(std::min(sourceRow, pictureHeight - 1)));
            uint16_t *out = mask + size_t(y) * size_t(width) * 3;
            for (int x = 0; x < width; ++x) {
                const int sourceColumn = factor == 1 ? x : int(float(x) * float(reducedWidth) / float(width));
                const uint16_t value = (line[std::min(sourceColumn, pictureWidth - 1)] & 0x00FFFFFFu) != 0 ? 65535 : 0;
                out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = value;
            }
        }
    });
    if (MP_UI_GetLogOutput()) {
        std::printf("CropData.strText=%s\n", crop.strText.toLatin1().constData());
        std::printf("%.3f ms - Paint subtitle to QImage\n", MP_GetElapsedMs(stamp));
    }
    return true;
}

STextBox findTextBox(const uint16_t *mask, int width, int height)
{
    // Each band finds the box of its rows; the smallest and largest edges of all bands
    // are the box of the whole mask, whatever the split.
    std::vector<STextBox> bandBoxes(size_t(std::max(1, height)));
    cropStageInBands(height, [&](int first, int end) {
        STextBox box{width, 0, height, 0};
        bool found = false;
        for (int y = first; y < end; ++y) {
            const uint16_t *row = mask + size_t(y) * size_t(width) * 3;
            for (int x = 0; x < width; ++x) {
                if (row[x * 3] == 0)
                    continue;
                found = true;
                box.minColumn = std::min(box.minColumn, x);
                box.maxColumn = std::max(box.maxColumn, x);
                box.minRow = std::min(box.minRow, y);
                box.maxRow = std::max(box.maxRow, y);
            }
        }
        if (found)
            bandBoxes[size_t(first)] = box;
    });
    STextBox all{width, 0, height, 0};
    bool found = false;
    for (const STextBox &box : bandBoxes) {
        if (box.IsEmpty())
            continue;
        found = true;
        all.minColumn = std::min(all.minColumn, box.minColumn);
        all.maxColumn = std::max(all.maxColumn, box.maxColumn);
        all.minRow = std::min(all.minRow, box.minRow);
        all.maxRow = std::max(all.maxRow, box.maxRow);
    }
    return found ? all : STextBox{};
}

// Darkens a box around the text four times by 240/256: the box widened by a margin that
// grows with the text height, and three one-pixel rings around it, each one time fewer,
// so the box fades out at its border.
void darkenTextBackground(uint16_t *image, int width, int height, const STextBox &text)
{
    const int margin = std::max(2, int(std::pow(float((text.maxRow - text.minRow) / 6), 0.8f)) + 1);
    int left = text.minColumn - margin;
    int right = text.maxColumn + margin;
    int top = text.minRow - margin;
    int bottom = text.maxRow + margin;
    for (int pass = 0; pass < 4; ++pass) {
        left = std::clamp(left, 0, width - 1);
        right = std::clamp(right, 0, width - 1);
        top = std::clamp(top, 0, height - 1);
        bottom = std::clamp(bottom, 0, height - 1);
        for (int y = top; y < bottom; ++y) {
            uint16_t *pixel = image + (size_t(y) * size_t(width) + size_t(left)) * 3;
            for (int i = 0; i < (right - left) * 3; ++i)
                pixel[i] = uint16_t((int(pixel[i]) * 240) >> 8);
        }
        --left;
        ++right;
        --top;
        ++bottom;
    }
}

// Full-intensity text at 180/256 over the shadowed picture, in place; pixels outside the
// text stay as they are.
void composeText(uint16_t *picture, const uint16_t *mask, int width, int height)
{
    cropStageInBands(height, [&](int first, int end) {
        const size_t endValue = size_t(end) * size_t(width) * 3;
        for (size_t i = size_t(first) * size_t(width) * 3; i < endValue; i += 3) {
            if (mask[i] == 0)
                continue;
            for (size_t c = i; c < i + 3; ++c)
                picture[c] = uint16_t((int(picture[c]) * 76 + int(mask[c]) * 180) >> 8);
        }
    });
}

// The crop rectangle of image as a new image with the caption burnt in; null when the
// memory for the crop or for its caption is not to be had.
std::unique_ptr<uint16_t[]> cropWithCaption(const SCropData &crop, const uint16_t *image, int imageWidth,
                                            const SCropRect &rect)
{
    const int width = rect.Width();
    const int height = rect.Height();
    std::unique_ptr<uint16_t[]> picture = allocatePixels(width, height);
    std::unique_ptr<uint16_t[]> mask;
    if (picture && !crop.strText.isEmpty()) {
        mask = allocatePixels(width, height);
        if (!mask)
            picture.reset();
    }
    if (!picture)
        return nullptr;
    cropStageCopyRows(image, imageWidth, rect.left, rect.top, width, height, picture.get());
    if (!mask)
        return picture;

    if (!renderCaptionMask(crop, width, height, mask.get()))
        return nullptr;
    double stamp = MP_GetTimeStamp();
    const STextBox text = findTextBox(mask.get(), width, height);
    if (MP_UI_GetLogOutput())
        std::printf("%.3f ms - Find minimum rectangle of Text (%d,%d)-(%d,%d)\n", MP_GetElapsedMs(stamp),
                    text.minColumn, text.minRow, text.maxColumn, text.maxRow);
    if (text.IsEmpty())
        return picture;

    stamp = MP_GetTimeStamp();
    MP_UI_PaintSubtitleShadow(picture.get(), mask.get(), width, width, height, text.minColumn, text.maxColumn,
                              text.minRow, text.maxRow, 0, width, 0, height);
    if (MP_UI_GetLogOutput())
        std::printf("%.3f ms - Paint Text Shadows\n", MP_GetElapsedMs(stamp));
    if (crop.bTextBackground) {
        stamp = MP_GetTimeStamp();
        darkenTextBackground(picture.get(), width, height, text);
        if (MP_UI_GetLogOutput())
            std::printf("%.3f ms - Paint Text Background\n", MP_GetElapsedMs(stamp));
    }
    stamp = MP_GetTimeStamp();
    composeText(picture.get(), mask.get(), width, height);
    if (MP_UI_GetLogOutput())
        std::printf("%.3f ms - Copy Text to Image\n", MP_GetElapsedMs(stamp));
    return picture;
}

// Nothing of the image goes on; the error keeps the progress window up until it is read.
void cropStageFail(SStagedImage &staged, const char *message)
{
    staged.storage.reset();
    staged.pixels = nullptr;
    staged.failed = true;
    HDRProgressThread::AddMessage(ProgressSteps::kSaveImage, QCoreApplication::translate("HDRMainWindow", message), 2,
                                  1.0f);
}

} // namespace

SStagedImage RunCropCaptionScale(const SCropData &crop, const uint16_t *image, int width, int height)
{
    SStagedImage staged;
    staged.pixels = image;
    staged.width = width;
    staged.height = height;

    const SCropRect rect = CalcCropRect(crop, width, height);
    const int targetWidth = crop.iTargetWidth;
    const int targetHeight = crop.iTargetHeight;
    const bool scaled =
        targetWidth >= 1 && targetHeight >= 1 && (targetWidth != rect.Width() || targetHeight != rect.Height());
    if (rect.Width() > 0 && rect.Height() > 0 && crop.strText.isEmpty() && !scaled) {
        // Nothing is drawn into the crop: it is a window into the picture, not a copy.
        if (MP_UI_GetLogOutput())
            std::printf("Crop Dimension: %d,%d to %d,%d\n", width, height, rect.Width(), rect.Height());
        staged.pixels = image + (size_t(rect.top) * size_t(width) + size_t(rect.left)) * 3;
        staged.width = rect.Width();
        staged.height = rect.Height();
        staged.rowPixels = width;
        return staged;
    }
    if (rect.Width() > 0 && rect.Height() > 0) {
        if (std::unique_ptr<uint16_t[]> cropped = cropWithCaption(crop, image, width, rect)) {
            if (MP_UI_GetLogOutput())
                std::printf("Crop Dimension: %d,%d to %d,%d\n", width, height, rect.Width(), rect.Height());
            staged.storage = std::move(cropped);
            staged.pixels = staged.storage.get();
            staged.width = rect.Width();
            staged.height = rect.Height();
        } else {
            cropStageFail(staged, QT_TRANSLATE_NOOP("HDRMainWindow",
                                                    "Nicht genug Arbeitsspeicher für den Bildbeschnitt verfügbar."));
            return staged;
        }
    }

    if (targetWidth >= 1 && targetHeight >= 1 && (targetWidth != staged.width || targetHeight != staged.height)) {
        std::unique_ptr<uint16_t[]> scaled = allocatePixels(targetWidth, targetHeight);
        if (!scaled) {
            cropStageFail(staged, QT_TRANSLATE_NOOP("HDRMainWindow",
                                                    "Nicht genug Arbeitsspeicher zum Skalieren des Bildes verfügbar."));
            return staged;
        }
        MP_MT_ResampleRGB16(float(targetWidth), float(targetHeight), float(targetWidth), float(staged.width),
                            float(staged.height), 0.0f, 0.0f, float(staged.width), float(staged.height), staged.pixels,
                            scaled.get());
        staged.storage = std::move(scaled);
        staged.pixels = staged.storage.get();
        staged.width = targetWidth;
        staged.height = targetHeight;
    }
    return staged;
}

bool PackStagedImage(SStagedImage &staged)
{
    if (staged.RowPixels() == staged.width)
        return true;
    std::unique_ptr<uint16_t[]> packed = allocatePixels(staged.width, staged.height);
    if (!packed)
        return false;
    cropStageCopyRows(staged.pixels, staged.RowPixels(), 0, 0, staged.width, staged.height, packed.get());
    staged.storage = std::move(packed);
    staged.pixels = staged.storage.get();
    staged.rowPixels = 0;
    return true;
}
