#pragma once
// Bleach bypass ("Bleach Bypass"), after the film process of that name: raises contrast
// with an S-shaped tone curve applied as a gain at the pixel's luminance, pulls the
// result toward its own grey and blends the effect in by a mask curve over the
// luminance. Style operators also run it directly with records of their own.
//
// The contrast curve is the six-point spline through 0, 0.2^(1+s), 0.4^(1+s),
// 1 - 0.4^(1+s), 1 - 0.2^(1+s), 1 (inner points at 0.2 .. 0.8) for strength s; its gain
// at level 0 is curve(0) x 65535, not 0, so even a pixel of luminance index 0 is lifted.

#include <cstdint>

struct MP_Params;

// Rows: 0 "Stärke" s, 1 "Entfärbung" d (0 keeps the contrasted colour, 1 turns it into
// its grey), 2 mask curve "Maskierung", 3 layer effect, 4 geometry. Source and
// destination may be one buffer. Returns 0.
int32_t MP_calcPixelBleachBypass(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
