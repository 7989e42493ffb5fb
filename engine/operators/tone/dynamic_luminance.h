#pragma once
// Dynamic luminance ("Dynamische Helligkeit"): brightens or darkens with a six-point tone
// curve whose shape follows the sign and size of "Intensität", compresses the midtones
// with "Kompression", and re-spreads the tonal range with the weighted black and white
// point at its narrowest spread. Style operators run it directly with rows of their own.
//
// With t = 2 (I - 0.5) and c = 2 |I - 0.5| K the inner curve points at x = 0.2 .. 0.8 are
//   0.2 + 0.16 c + (0.15 | 0.16) t,  0.4 + 0.08 c + (0.24 | 0.21) t,
//   0.6 - 0.08 c + (0.26 | 0.19) t,  0.8 - 0.16 c + (0.19 | 0.14) t   (t < 0 | t >= 0).
//
// Rows of both: 0 "Intensität", 1 "Kompression", 2 layer effect, 3 geometry. The double
// form (not in the catalogue) applies the curve twice before the re-spread. Both need no
// image of their own: one pass counts the curved samples (and without a mix stores them
// in the destination), a second stretches them there, or computes curve and stretch again
// and mixes the result, so that the only memory they take is the histograms of the bands
// (256 KiB for each of four bands per thread). While the colour
// map is in use (engine option bits above 0) every curve run weighs by a map of its own
// source, and they run as a chain through a work image (with a layer effect, reduced
// opacity or geometry; without, in the destination). Both return 0; -1 with the
// destination untouched when the histograms or the work image cannot be had; or what a
// step of the chain that failed returns (without a mix the destination then holds what
// the steps before it made). Source and destination may be one buffer.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelDynamicLuminance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelDoubleDynamicLuminance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                           MP_Params *params);

// The curve's points (x, y alternating, 12 values) for "Intensität" and "Kompression".
void MP_DynamicLuminanceCurve(float intensity, float compression, float (&points)[12]);
