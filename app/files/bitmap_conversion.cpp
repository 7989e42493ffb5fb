/*
 * Turns a FreeImage bitmap into packed 16-bit RGB, with one conversion path per pixel type. The
 * entry point first rejects types it has no path for, then tells the engine whether the source is
 * float, and only then converts. Depending on the type and the multithreaded flag, the work goes
 * to an engine converter or to a local loop that runs on the calling thread. The local float loops
 * take their gamma from the engine at the time of the call.
 */
#include "files/bitmap_conversion.h"

#include "foundation/options_access.h"

#include "core/engine_state.h"
#include "core/image_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// 0..65535 from a float, truncated; NaN and values below 0 give 0.
uint16_t clampedSample(float v)
{
    // The negated test also catches NaN, for which every comparison is false; converting NaN to an
    // integer would be undefined.
    if (!(v > 0.0f))
        return 0;
    return v < 65535.0f ? uint16_t(v) : uint16_t(65535);
}

const BYTE *bitmapRow(FIBITMAP *bitmap, unsigned height, unsigned row)
{
    return FreeImage_GetScanLine(bitmap, height - 1 - row);
}

// 24- or 32-bit bitmap, blue, green, red (alpha) in memory order.
void convertBitmap8(FIBITMAP *bitmap, unsigned width, unsigned height, uint16_t *dst)
{
    const unsigned bytesPerPixel = FreeImage_GetBPP(bitmap) / 8;
    for (unsigned y = 0; y < height; ++y) {
        // The pointer is fetched anew for each row because FreeImage pads scan lines to a multiple
        // of four bytes, while dst has no padding.
        const BYTE *in = bitmapRow(bitmap, height, y);
        uint16_t *out = dst + size_t(y) * width * 3;
        for (unsigned x = 0; x < width; ++x, in += bytesPerPixel, out += 3) {
            out[0] = uint16_t(in[FI_RGBA_RED] << 8);
            out[1] = uint16_t(in[FI_RGBA_GREEN] << 8);
            out[2] = uint16_t(in[FI_RGBA_BLUE] << 8);
        }
    }
}

// 16-bit samples, `channels` per pixel; one channel fills all three.
void convertBitmap16(FIBITMAP *bitmap, unsigned width, unsigned height, unsigned channels, uint16_t *dst)
{
    for (unsigned y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const uint16_t *>(bitmapRow(bitmap, height, y));
        uint16_t *out = dst + size_t(y) * width * 3;
        for (unsigned x = 0; x < width; ++x, in += channels, out += 3) {
            out[0] = in[0];
            // A grey pixel has one sample, so index 1 or 2 would read its neighbours.
            out[1] = in[channels == 1 ? 0 : 1];
            out[2] = in[channels == 1 ? 0 : 2];
        }
    }
}

// The colour values of a float bitmap (`channels` floats per pixel, the first min(3,
// channels) of them colours): values that are not positive finite numbers become 0 in the
// bitmap, and the range of what remains is stretched to 0..65535.
void normaliseFloat(FIBITMAP *bitmap, unsigned width, unsigned height, unsigned channels, uint16_t *dst)
{
    // With four channels the alpha value is neither cleaned nor counted in the range; it is only
    // stepped over.
    const unsigned colours = channels < 3 ? 1 : 3;
    float minimum = 100000000.0f, maximum = 0.0f;
    for (unsigned y = 0; y < height; ++y) {
        auto *p = reinterpret_cast<float *>(FreeImage_GetScanLine(bitmap, y));
        for (unsigned x = 0; x < width; ++x, p += channels)
            for (unsigned c = 0; c < colours; ++c) {
                // The cleaned value is written back because the second pass reads the bitmap
                // again. This changes the caller's bitmap.
                if (!(p[c] >= 0.0f) || std::isinf(p[c]))
                    p[c] = 0.0f;
                minimum = std::min(minimum, p[c]);
                maximum = std::max(maximum, p[c]);
            }
    }
    // A picture of one value would give a range of 0 to divide by. With all values 0.5 the range
    // becomes about 0.001 and each sample normalises to 0.
    if (minimum >= maximum)
        maximum = minimum + 0.001f;
    const float range = maximum - minimum;
    // ln(ln(d) + 1) has no value below d = 1/e and is negative below 1; the engine's
    // float conversion adds nothing for ranges up to 1, and so does this one.
    const float add = range <= 1.0f ? 0.0f : std::log(std::log(range) + 1.0f);
    if (MP_UI_GetLogOutput())
        std::printf("Min: %f | Max: %f -> add: %f\r\n", minimum, maximum, add);
    // A larger sum means a smaller exponent and brighter dark tones. Range 100 gives add = ln(4.61
    // + 1), about 1.72; with gamma 2.2 the exponent drops from 0.45 to 0.25, and a normalised 0.25
    // rises from 0.53 to 0.70.
    const float exponent = 1.0f / (MP_UI_GetGamma() + add);
    for (unsigned y = 0; y < height; ++y) {
        const auto *p = reinterpret_cast<const float *>(bitmapRow(bitmap, height, y));
        uint16_t *out = dst + size_t(y) * width * 3;
        for (unsigned x = 0; x < width; ++x, p += channels, out += 3)
            for (unsigned c = 0; c < 3; ++c)
                out[c] = clampedSample(std::pow((p[colours == 1 ? 0 : c] - minimum) / range, exponent) * 65535.0f);
    }
}

// Takes the values as they are, without looking for the picture's range, so 1.0 already gives
// 65535 and larger values are clamped to it. With gamma 2, 0.25 becomes 0.5 * 65535, truncated to
// 32767. The bitmap is only read.
void convertRGBFGamma(FIBITMAP *bitmap, unsigned width, unsigned height, uint16_t *dst)
{
    const float exponent = 1.0f / MP_UI_GetGamma();
    for (unsigned y = 0; y < height; ++y) {
        const auto *p = reinterpret_cast<const float *>(bitmapRow(bitmap, height, y));
        uint16_t *out = dst + size_t(y) * width * 3;
        for (unsigned i = 0; i < width * 3; ++i)
            out[i] = clampedSample(std::pow(p[i], exponent) * 65535.0f);
    }
}

// Tells whether convertBitmap8 can read the bitmap directly. Both tests are needed:
// 16-bit-per-pixel bitmaps can also report FIC_RGB, but do not hold one byte per channel.
bool isRgb8(FIBITMAP *bitmap)
{
    const FREE_IMAGE_COLOR_TYPE colour = FreeImage_GetColorType(bitmap);
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    return (colour == FIC_RGB || colour == FIC_RGBALPHA) && (bpp == 24 || bpp == 32);
}

} // namespace

bool ConvertFiBitmapToRGB48(FIBITMAP *bitmap, uint16_t *dst, bool multithreaded)
{
    if (!bitmap || !dst || !FreeImage_HasPixels(bitmap))
        return false;
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    const int pitch = int(FreeImage_GetPitch(bitmap));
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    const bool floatSource = type == FIT_FLOAT || type == FIT_RGBF || type == FIT_RGBAF;
    // Unsupported types leave here, before the engine's float flag or dst has been changed.
    switch (type) {
    case FIT_BITMAP:
    case FIT_UINT16:
    case FIT_RGB16:
    case FIT_RGBA16:
    case FIT_FLOAT:
    case FIT_RGBF:
    case FIT_RGBAF:
        break;
    default:
        return false;
    }
    MP_UI_SetFloatSource(floatSource ? 1 : 0);

    switch (type) {
    case FIT_BITMAP: {
        FIBITMAP *rgb = isRgb8(bitmap) ? bitmap : FreeImage_ConvertTo24Bits(bitmap);
        if (!rgb)
            return false;
        if (multithreaded)
            MP_MT_FreeImageBitmapToRGB16(int(width), int(height), rgb, int(FreeImage_GetPitch(rgb)), dst);
        else
            convertBitmap8(rgb, width, height, dst);
        // Only the temporary 24-bit copy is freed here; the bitmap passed in still belongs to the
        // caller.
        if (rgb != bitmap)
            FreeImage_Unload(rgb);
        break;
    }
    case FIT_UINT16:
        convertBitmap16(bitmap, width, height, 1, dst);
        break;
    case FIT_RGB16:
        if (multithreaded)
            MP_MT_FreeImageRGB16ToRGB16(int(width), int(height), bitmap, pitch, dst);
        else
            convertBitmap16(bitmap, width, height, 3, dst);
        break;
    case FIT_RGBA16:
        convertBitmap16(bitmap, width, height, 4, dst);
        break;
    case FIT_FLOAT:
        normaliseFloat(bitmap, width, height, 1, dst);
        break;
    case FIT_RGBAF:
        normaliseFloat(bitmap, width, height, 4, dst);
        break;
    // The first switch has already returned for unlisted types, so only FIT_RGBF arrives here.
    default: // FIT_RGBF
        if (multithreaded)
            MP_MT_FreeImageRGBFToRGB16(int(width), int(height), bitmap, pitch, dst);
        else
            convertRGBFGamma(bitmap, width, height, dst);
        break;
    }
    // Only on the GUI thread: the options hand their weights to the engine from there.
    if (multithreaded && g_OptionSwitches)
        g_OptionSwitches->ApplyLuminanceWeights();
    return true;
}
