#pragma once
// Six hue sectors (red, yellow, green, cyan, blue, violet, centred on 0, 60, ... 300
// degrees), one slider each: MP_calcPixelHueShift turns the hue of each sector's pixels
// ("Farbtöne anpassen"), MP_calcPixelHueExpose lightens or darkens them in proportion
// to their saturation ("Farbtöne belichten"). A pixel is classified by the hue of its
// squared channels, which pulls the hue toward the dominant channel, and weighted by its
// distance from its sector's centre (1 at the centre, 0 at the sector's borders), so
// each pixel follows exactly one slider.
//
// Rows of both: 0..5 the sectors in the order above (0.5 neutral), 6 layer effect,
// 7 geometry. Both work in place and always return 0.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelHueShift(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelHueExpose(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
