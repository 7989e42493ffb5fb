#pragma once
// Engine images (interleaved 16-bit RGB) turned into the 32-bit pictures the views show.
// A view picture holds one value 0xAARRGGBB per pixel (in memory B, G, R, A); an 8-bit
// channel is the high byte of the 16-bit one (v >> 8, no rounding). The entries share the
// views' job record (view_jobs.h): call them from the GUI thread, one at a time.

#include <cstdint>

// The colour of the frame around the central view's picture: the builders of displayed
// pictures set it to the mean colour of the picture's outer rows and columns, or to
// 46, 46, 46; the image view takes it with every new picture.
struct MP_AmbientColorRecord {
    uint8_t red = 46;
    uint8_t green = 46;
    uint8_t blue = 46;
};
extern MP_AmbientColorRecord g_AmbientColor;

// width x height RGB48 into opaque ARGB32, both packed; in row bands on the workers.
// Nothing happens for a null buffer or a size of 0 or less.
void MP_UI_ConvertRGB48ToARGB32(int width, int height, const uint16_t *src, uint32_t *dst);

// RGB48 with rows of srcRowLength pixels into packed RGB24 bytes (R, G, B) of
// width x height; srcHeight is accepted for the callers' sake and not used. Small images
// on machines with many workers get fewer, larger bands.
void MP_UI_ConvertRGB48ToRGB24(int width, int height, int srcRowLength, int srcHeight, const uint16_t *src,
                               uint8_t *dst);

// The source rectangle (x0, y0)-(x1, y1) of an RGB48 image with rows of srcRowLength
// pixels, sampled nearest-neighbour onto the whole dstWidth x dstHeight picture dst (rows
// of dstRowLength pixels); srcHeight plays no part. With the engine's show-limits flag
// on, the picture shows clipped highlights yellow to red, deep shadows blue to magenta
// and the rest as grey luminance; otherwise applyGamma passes each channel through the
// display-gamma table. Callers pass rectangles inside the source. Runs on the calling
// thread and touches no shared record, so loader and batch threads may call it too.
void MP_UI_RenderPreviewARGB32(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength,
                               float srcHeight, float x0, float y0, float x1, float y1, const uint16_t *src,
                               uint32_t *dst, int applyGamma);
// The same pixels in row bands on the workers, for the GUI thread's large pictures.
void MP_MT_RenderPreviewARGB32(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength,
                               float srcHeight, float x0, float y0, float x1, float y1, const uint16_t *src,
                               uint32_t *dst, int applyGamma);

// The grey picture of an exposure's weight plane with its de-ghost correction, sampled
// as MP_UI_RenderPreviewARGB32 samples: grey (w + 2 x C[c + 32768]) >> 8, limited to
// 0..255, with C the engine's de-ghost correction table. weight and correction are planes
// of one value per pixel with rows of srcRowLength values. Runs on the calling thread.
void MP_UI_RenderExposureGreyPreview(float dstWidth, float dstHeight, float dstRowLength, float srcRowLength,
                                     float srcHeight, float x0, float y0, float x1, float y1, const uint16_t *weight,
                                     const int16_t *correction, uint32_t *dst);

// The display-gamma table for the engine's current display gamma g (MP_UI_GetGamma):
// 65536 entries trunc(powf(i / 65535, g) x 65535). Built again only when the gamma has
// changed since the last call; the compare views read the same table.
const int32_t *MP_UI_GetDisplayGammaTable();
