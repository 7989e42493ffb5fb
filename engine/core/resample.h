#pragma once
// Scaling a rectangular region of an image to a new size.
//
// Every resampler takes the destination size and row length (in pixels), the source row
// length and height, and the source region [x0, x1) x [y0, y1), all as floats; counts of
// pixels are truncated. The RGB16 resamplers choose by the region-to-destination ratios:
//  - a plain copy when the destination has exactly the region's size;
//  - bilinear interpolation in 14-bit fixed point when either axis shrinks by less than 2
//    (or grows), sampling source position x0 + j * (x1 - x0) / dstWidth for column j;
//  - an area average when both axes shrink by 2 or more, so no source pixel is skipped.
// Positions outside the source read its edge pixels. A destination size below 1, a source
// size below 1 or a missing image leaves the destination alone.
//
// Images are interleaved RGB16 (three values per pixel) or mono16 planes, rows packed.

#include <cstdint>

// On the calling thread. Returns 0.
int MP_ResampleRGB16(float dstWidth, float dstHeight, float dstStride, float srcWidth, float srcHeight, float x0,
                     float y0, float x1, float y1, const uint16_t *src, uint16_t *dst);

// The same choice, with the bilinear and area methods split into row bands on the engine's
// threads; the result equals MP_ResampleRGB16's. Returns 0.
int MP_MT_ResampleRGB16(float dstWidth, float dstHeight, float dstStride, float srcWidth, float srcHeight, float x0,
                        float y0, float x1, float y1, const uint16_t *src, uint16_t *dst);

// Bilinear resampling of a mono16 plane (whatever the ratio), in row bands.
void MP_MT_ResampleMono16(float dstWidth, float dstHeight, float dstStride, float srcWidth, float srcHeight, float x0,
                          float y0, float x1, float y1, const uint16_t *src, uint16_t *dst);
