#pragma once
// Engine images (interleaved 16-bit RGB) as the views' pictures, whole and unscaled: one
// value 0xAARRGGBB per pixel (in memory B, G, R, A) or packed R, G, B bytes, each channel
// the high byte of the 16-bit one (v >> 8, no rounding). The scaled preview is in
// preview_rendering.h. Both conversions run in row bands on the workers and share the
// views' job record (view_jobs.h): call them from the GUI thread, one at a time.

#include <cstdint>

// The colour around the central view's picture: the builders of displayed pictures set
// it to the mean colour of the picture's outer rows and columns, or to 46, 46, 46; the
// image view takes it with every new picture.
struct MP_AmbientColorRecord {
    uint8_t red = 46;
    uint8_t green = 46;
    uint8_t blue = 46;
};
extern MP_AmbientColorRecord g_AmbientColor;

// width x height RGB48 into opaque ARGB32, both packed. Nothing happens for a null
// buffer or a size of 0 or less.
void MP_UI_ConvertRGB48ToARGB32(int width, int height, const uint16_t *src, uint32_t *dst);

// RGB48 with rows of srcRowLength pixels into packed RGB24 bytes (R, G, B) of
// width x height; srcHeight is accepted for the callers' sake and not used. Small images
// on machines with many workers get fewer, larger bands.
void MP_UI_ConvertRGB48ToRGB24(int width, int height, int srcRowLength, int srcHeight, const uint16_t *src,
                               uint8_t *dst);
