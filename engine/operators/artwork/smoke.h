#pragma once
// "Rauch" (MP_calcPixelSmoke, catalogue type "artwork"): smoke rises from the pixels that
// stand out in a locally flattened copy of the picture. Each particle starts with the
// luminance gradient of the glow gradient map (operators/artwork/glow_gradient.h) and the
// wind as its sideways speed, climbs with a buoyancy that fades as it ages and is swirled
// more and more by a turbulence field of sines and cosines with random frequencies. It
// leaves density behind, more the older it gets; the softened density mixes the picture
// towards the smoke colour (pure smoke colour from a density of 1/3 on).
//
// Rows: 0 "Glättung" (blur of the map's directions and of the density), 1 unused, 2
// "Dichte" (start intensity), 3 "Wind" (-1.5..1.5 pixel per step), 4 "Kohäsion" (how
// strongly the gradient steers, (p + 0.1) x 0.2), 5 "Wirbel" (turbulence p + 0.1), 6
// "Variation" (trunc(p x 100) + 9 reseedings of the frequency draw), 7 colour "Farbton"
// (used as it is, not normalised), 8 layer effect (mode and opacity of the final mix), 9
// geometry (a particle's track is shortened by the geometry opacity where it starts).
// Slider values and colour components outside 0..1 are held to them.
//
// Particles start in every second row and column of the picture (even coordinates) and
// are traced on the engine's threads; their density sums are exact (fixed point), so the
// picture is the same for any thread count and any order of the tasks. The random
// frequencies come from a stream of the call's own, seeded alike every call: the
// engine's shared generator is not touched. Source and destination may be one buffer.
// Returns 0; -1 when memory runs out or the flattening step fails, MP_ABORTED when the
// engine's abort flag cut the run short (the destination is then not written),
// MP_BADSIZE for a pixel size other than 6 bytes.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelSmoke(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
