#pragma once
// "Local Contour" (MP_calcPixelLocalContour): each channel c becomes k c^2 + c, k = 20 s
// times the distance of the pixel's luminance from the edge-preserving mean luminance
// of its neighbourhood (bilateral_walk.h), so that contours and local structure stand
// out (s > 0 brightens them, s < 0 darkens them).
//
// Rows: 0 "Radius" (reach up to 500 pixels), 1 "Stärke" (low "dunkel", high "hell";
// s = 3 (p - 0.5), held to 0..1 first), 2 "Maskierung" curve over the luminance, 3
// layer effect, 4 geometry. A pixel whose walk visits nothing keeps its colour.
//
// The neighbourhood reads only the luminance plane, so the result goes straight into the
// destination, which may be the source. Returns 0, -1 when a plane or table cannot be
// had (destination untouched), or MP_ABORTED when the engine's abort flag cut the run
// short (rows no band reached keep what they held).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelLocalContour(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
