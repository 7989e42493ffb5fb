#pragma once
// Rotation, swirl and zoom of an RGB16 image about a centre.

#include <cstdint>

// Maps the w x h interleaved RGB16 image src into dst (which may be src). Each output
// pixel at distance d and angle a from the centre (centreX * w, centreY * h) reads the
// source at distance d / (zoom + 1) * 0.9995 and an angle turned by (rotation - 0.75)
// full turns plus a swirl of (0.5 - swirl) * 0.01 radians per pixel of distance. Without
// wrap, positions outside the source give black; with wrap the source tiles the plane.
// Runs in row bands on the engine's threads. Returns MP_SUCCESS, MP_OUTOFMEMORY when the
// work image of an in-place call cannot be had (nothing is written), MP_BADSIZE or
// MP_ZEROPOINTER.
int MP_MT_TransformPolar(int w, int h, const uint16_t *src, uint16_t *dst, float rotation, float swirl, float zoom,
                         float centreX, float centreY, int wrap);
