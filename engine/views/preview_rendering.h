#pragma once
// Engine images (RGB16) as view pictures (ARGB32, 0xAARRGGBB per pixel, opaque): the
// scaled preview of an image and the grey picture of an exposure's weight plane. Both
// sample the source rectangle (x0, y0)-(x1, y1) onto the whole destination by nearest
// neighbour, the column stepped in 14-bit fixed point, on the calling thread. A channel
// keeps its high byte (v >> 8). Null buffers or an empty destination draw nothing.

#include <cstdint>

// The preview: with the engine's limits display on, highlights (L >= 57344, L = (R + 2G +
// B) >> 2) go yellow to red, shadows (L < 8192) blue to magenta and the rest grey L >> 8;
// otherwise each channel through the display gamma (MP_UI_GetGamma) when applyGamma is
// not 0, or as it stands. srcHeight plays no part.
void MP_UI_RenderPreviewARGB32(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength, float srcHeight,
                               float x0, float y0, float x1, float y1, const uint16_t *src, uint32_t *dst,
                               int applyGamma);
// The same picture in row bands on the engine's workers, for the GUI thread's large
// pictures. It shares the views' job record (view_jobs.h) and the display-gamma table
// below: one call at a time, on the GUI thread.
void MP_MT_RenderPreviewARGB32(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength, float srcHeight,
                               float x0, float y0, float x1, float y1, const uint16_t *src, uint32_t *dst,
                               int applyGamma);

// The display-gamma table for the engine's display gamma g: 65536 entries
// trunc(powf(i / 65535, g) x 65535), built again only when g has changed since the
// last call.
const int32_t *MP_UI_GetDisplayGammaTable();

// The weight plane `weight` plus the de-ghost correction `correction` (signed, looked up
// in the engine's correction table MP_SignedGainLUT): grey (w + 2 C[c]) >> 8 clamped to
// 0..255.
void MP_UI_RenderExposureGreyPreview(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength,
                                     float srcHeight, float x0, float y0, float x1, float y1, const uint16_t *weight,
                                     const int16_t *correction, uint32_t *dst);
