// Crop, mirror, flip and rotation of one exposure, in place. An exposure holds its picture
// twice (full and preview size) beside its de-ghost planes; all of them move alike, so that
// corrections stay on their pixels. The weight planes are not moved: every HDR calculation
// writes them anew.

#include "model/exposure.h"

#include "core/engine_state.h"
#include "core/image_statistics.h"
#include "core/resample.h"
#include "hdr/fusion_jobs.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{

constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;

size_t Pixels(uint32_t width, uint32_t height)
{
    // A size not known yet counts as no pixels.
    if (width == kUnknownSize || height == kUnknownSize)
        return 0;
    return size_t(width) * size_t(height);
}

enum class ETurn { Mirror, Flip, Left, Right };

// Where source pixel (x, y) of a width x height plane lands in the rotated plane (which is
// height pixels wide), as a pixel index.
size_t RotatedIndex(ETurn turn, size_t x, size_t y, size_t width, size_t height)
{
    return turn == ETurn::Left ? (width - 1 - x) * height + y   // the top row becomes the left column, bottom-up
                               : x * height + (height - 1 - y); // the top row becomes the right column
}

// Copies the plane of `channels` samples per pixel into the scratch block, then writes it
// back turned; the element count is the same for every turn, so the plane is kept.
template <class T> void TurnPlane(T *plane, size_t width, size_t height, size_t channels, ETurn turn, void *scratch)
{
    if (!plane || width == 0 || height == 0)
        return;
    T *source = static_cast<T *>(scratch);
    std::memcpy(source, plane, width * height * channels * sizeof(T));
    if (turn == ETurn::Flip) {
        const size_t row = width * channels;
        for (size_t y = 0; y < height; ++y)
            std::memcpy(plane + (height - 1 - y) * row, source + y * row, row * sizeof(T));
        return;
    }
    if (turn == ETurn::Mirror) {
        for (size_t y = 0; y < height; ++y) {
            const T *from = source + y * width * channels;
            T *to = plane + y * width * channels;
            for (size_t x = 0; x < width; ++x)
                std::copy_n(from + x * channels, channels, to + (width - 1 - x) * channels);
        }
        return;
    }
    // In tiles, so that the columns a rotation writes stay in the cache while a tile lasts.
    constexpr size_t kTile = 64;
    for (size_t tileY = 0; tileY < height; tileY += kTile)
        for (size_t tileX = 0; tileX < width; tileX += kTile)
            for (size_t y = tileY; y < std::min(height, tileY + kTile); ++y) {
                const T *row = source + y * width * channels;
                for (size_t x = tileX; x < std::min(width, tileX + kTile); ++x)
                    std::copy_n(row + x * channels, channels,
                                plane + RotatedIndex(turn, x, y, width, height) * channels);
            }
}

void TurnExposure(CExposure &e, ETurn turn)
{
    const size_t full = Pixels(e.m_iWidth, e.m_iHeight);
    const size_t preview = Pixels(e.m_iWidthPrev, e.m_iHeightPrev);
    // One block serves all four buffers; the preview is never larger than the image, but
    // a block for the larger of the two costs nothing when it is not.
    void *scratch = std::malloc(std::max(full, preview) * 6);
    if (!scratch)
        return;
    const auto turnAll = [&](size_t w, size_t h, uint16_t *image, int16_t *deGhost) {
        TurnPlane(image, w, h, 3, turn, scratch);
        TurnPlane(deGhost, w, h, 1, turn, scratch);
    };
    turnAll(full ? e.m_iWidth : 0, full ? e.m_iHeight : 0, e.m_pImage, e.m_pDeGhost);
    turnAll(preview ? e.m_iWidthPrev : 0, preview ? e.m_iHeightPrev : 0, e.m_pImagePrev, e.m_pDeGhostPrev);
    std::free(scratch);
    if (turn == ETurn::Left || turn == ETurn::Right) {
        std::swap(e.m_iWidth, e.m_iHeight);
        std::swap(e.m_iWidthPrev, e.m_iHeightPrev);
    }
}

// Rows top .. top + height - 1, columns left .. left + width - 1 of a plane `stride`
// pixels wide moved to the front as a width-wide plane. Each target row lies at or before
// its source row, so moving the rows from the top down never overwrites a row still to
// be read (within a row source and target may overlap).
template <class T>
void MoveRectangle(T *plane, size_t stride, size_t left, size_t top, size_t width, size_t height, size_t channels)
{
    if (!plane)
        return;
    for (size_t y = 0; y < height; ++y)
        std::memmove(plane + y * width * channels, plane + ((top + y) * stride + left) * channels,
                     width * channels * sizeof(T));
}

template <class T> bool Reallocate(T *&buffer, size_t pixels, size_t channels)
{
    std::free(buffer);
    buffer = static_cast<T *>(std::malloc(pixels * channels * sizeof(T)));
    return buffer != nullptr;
}

} // namespace

bool CExposure::Crop(int left, int top, int right, int bottom, bool regeneratePreview)
{
    if (left < 0 || top < 0 || right <= left || bottom <= top || Pixels(m_iWidth, m_iHeight) == 0 ||
        uint32_t(right) > m_iWidth || uint32_t(bottom) > m_iHeight)
        return false;
    const size_t width = size_t(right - left), height = size_t(bottom - top);
    MoveRectangle(m_pImage, m_iWidth, size_t(left), size_t(top), width, height, 3);
    MoveRectangle(m_pDeGhost, m_iWidth, size_t(left), size_t(top), width, height, 1);
    m_iWidth = uint32_t(width);
    m_iHeight = uint32_t(height);

    float previewWidth = 0.0f, previewHeight = 0.0f;
    MP_FitToMegapixels(int(width), int(height), MP_UI_GetPreviewSize(), &previewWidth, &previewHeight, nullptr);
    const auto newWidth = uint32_t(previewWidth), newHeight = uint32_t(previewHeight);
    const size_t previewPixels = Pixels(newWidth, newHeight);
    // The preview buffers only grow; a smaller preview uses the front of the old ones.
    if (previewPixels > Pixels(m_iWidthPrev, m_iHeightPrev)) {
        const bool image = Reallocate(m_pImagePrev, previewPixels, 3);
        const bool weight = Reallocate(m_pWeightPrev, previewPixels, 1);
        const bool deGhost = Reallocate(m_pDeGhostPrev, previewPixels, 1);
        if (!image || !weight || !deGhost)
            ReportOutOfMemory();
    }
    m_iWidthPrev = newWidth;
    m_iHeightPrev = newHeight;
    if (m_pDeGhostPrev)
        std::memset(m_pDeGhostPrev, 0, previewPixels * sizeof(int16_t));
    // The weights of the old picture mean nothing on the cut one; the next calculation
    // makes them anew.
    if (m_pWeightPrev)
        std::memset(m_pWeightPrev, 0, previewPixels * sizeof(uint16_t));
    if (regeneratePreview)
        RegeneratePreviews();
    return true;
}

void CExposure::Mirror()
{
    TurnExposure(*this, ETurn::Mirror);
}

void CExposure::Flip()
{
    TurnExposure(*this, ETurn::Flip);
}

void CExposure::RotateLeft()
{
    TurnExposure(*this, ETurn::Left);
}

void CExposure::RotateRight()
{
    TurnExposure(*this, ETurn::Right);
}

void CExposure::RegeneratePreviews()
{
    if (Pixels(m_iWidth, m_iHeight) == 0 || Pixels(m_iWidthPrev, m_iHeightPrev) == 0)
        return;
    const float w = float(m_iWidth), h = float(m_iHeight), pw = float(m_iWidthPrev), ph = float(m_iHeightPrev);
    if (m_pImage && m_pImagePrev)
        MP_ResampleRGB16(pw, ph, pw, w, h, 0.0f, 0.0f, w, h, m_pImage, m_pImagePrev);
    if (m_pDeGhost && m_pDeGhostPrev)
        MP_ResampleShort16BoxAverage(pw, ph, pw, w, h, 0.0f, 0.0f, w, h, m_pDeGhost, m_pDeGhostPrev);
}
