#pragma once
// Conversions between FreeImage bitmaps and engine images, and the plain per-pixel copies
// operators and windows need. Engine images are interleaved RGB16 samples with the top
// row first; FreeImage stores the bottom row first, so engine row r is bitmap line
// h - 1 - r in every conversion. All operations run in row bands on the thread pool and
// share one job record per source file, so run one at a time.

#include <FreeImage.h>

#include <cstdint>

// 16-bit-per-channel RGB bitmap (pitch bytes per line) into dst.
void MP_MT_FreeImageRGB16ToRGB16(int w, int h, FIBITMAP *bitmap, int pitch, uint16_t *dst);

// 24- or 32-bit bitmap (blue, green, red[, alpha] bytes) into dst; a byte v becomes
// v x 256. Bitmaps with fewer than 3 bytes per pixel are not converted.
void MP_MT_FreeImageBitmapToRGB16(int w, int h, FIBITMAP *bitmap, int pitch, uint16_t *dst);

// Float RGB bitmap into dst: the value range is stretched to 0..65535 and compressed
// with the engine gamma, more strongly the wider the range. Negative values in the
// bitmap are set to 0 in the bitmap itself.
void MP_MT_FreeImageRGBFToRGB16(int w, int h, FIBITMAP *bitmap, int pitch, uint16_t *dst);

// RGB16 image src into a float RGB bitmap, each value raised to the engine gamma.
void MP_MT_RGB16ToFreeImageRGBF(int w, int h, FIBITMAP *bitmap, const uint16_t *src);

// Float RGB buffer src (w x h x 3 floats, top row first) into a float RGB bitmap, each
// value raised to the engine gamma.
void MP_MT_RGBFToFreeImageRGBF(int w, int h, FIBITMAP *bitmap, const float *src);

// ---- Copies (image_copy.cpp)

void MP_MT_CopyRGB16(const uint16_t *src, uint16_t *dst, int w, int h);
// The same in `bands` row bands on task list `group` (negative: in one block on the
// calling thread); copies on different groups may run at once.
void MP_MT_CopyRGB16Group(int bands, int group, int w, int h, const uint16_t *src, uint16_t *dst);

// Mono16 plane into a grey RGB16 image; nothing when a pointer is null.
void MP_MT_Mono16ToRGB16(const uint16_t *src, uint16_t *dst, int w, int h);

// Mirror an RGB16 image in place. While the abort flag is set the bands do nothing, so
// an aborted flip can leave the image partly mirrored.
void MP_MT_FlipHorizontal(uint16_t *image, int w, int h);
void MP_MT_FlipVertical(uint16_t *image, int w, int h);

// sums[i] += src[i] for the w x h x 3 values (wrapping 32-bit addition). Returns 0.
int MP_MT_AccumulateRGB16(int w, int h, uint32_t *sums, const uint16_t *src);

// Draws the region [x0, x1) x [y0, y1) of the mono16 plane src into the 32-bit picture
// dst (0xAARRGGBB words, row length dstW) through a 256-entry gamma table indexed by the
// high byte, tinted per channel by factor / 256. With alphaFromValue the table value is
// also the alpha, otherwise the picture is opaque. The region is clipped to the source
// and to dstW x dstH.
void MP_MT_RenderMono16ToARGB32(int srcW, int srcH, int x0, int y0, int x1, int y1, int dstW, int dstH,
                                const uint16_t *src, uint32_t *dst, int alphaFromValue, float gamma, int redFactor,
                                int greenFactor, int blueFactor);
