/*
 * Makes a mask in three passes: a rescaled copy of the bitmap, its 16-bit RGB samples in a scratch
 * buffer, then one grey value per pixel.
 */
#include "files/mask_pictures.h"

#include "files/bitmap_conversion.h"

#include <cstddef>
#include <memory>
#include <new>

bool ConvertFiBitmapToMask(FIBITMAP *bitmap, int width, int height, uint16_t *mask)
{
    if (!bitmap || !mask || width < 1 || height < 1)
        return false;
    // Widened before multiplying: 50000 x 50000 would overflow a 32-bit int.
    const size_t pixels = size_t(width) * size_t(height);
    // Converted into a picture of its own first: the mask changes only once it is whole.
    const std::unique_ptr<uint16_t[]> image(new (std::nothrow) uint16_t[pixels * 3]);
    if (!image)
        return false;
    FIBITMAP *scaled = FreeImage_Rescale(bitmap, width, height, FILTER_CATMULLROM);
    if (!scaled)
        return false;
    // The converter is passed no dimensions, so the size is checked first against what the buffer
    // was allocated for.
    const bool converted = int(FreeImage_GetWidth(scaled)) == width && int(FreeImage_GetHeight(scaled)) == height &&
                           ConvertFiBitmapToRGB48(scaled, image.get(), true);
    // Freed before the result is tested, so failure does not leak the copy; the caller's bitmap is
    // not unloaded here.
    FreeImage_Unload(scaled);
    if (!converted)
        return false;
    // Summed as int, since three samples can reach 196605; 65535, 0 and 1 give 21845, the
    // remainder dropped.
    for (size_t i = 0; i < pixels; ++i)
        mask[i] = uint16_t((int(image[i * 3]) + int(image[i * 3 + 1]) + int(image[i * 3 + 2])) / 3);
    return true;
}
