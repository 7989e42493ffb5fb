#pragma once
// "Feuer" (MP_calcPixelFire, catalogue type "artwork"): flames rise from the pixels that
// stand out in a locally flattened copy of the picture. Each flame starts in its pixel's
// colour, climbs 0.8 pixel per step, drifts with the wind and with the luminance gradient
// of the glow gradient map (operators/artwork/glow_gradient.h), loses intensity by a
// fixed factor per step and turns towards the flame colour. The flames are summed into a
// float glow image, which is scaled so that its brightest value is the brightness that
// "Hitze" sets, softened into an aura and added to the source.
//
// Rows: 0 "Flammen" (blur of the map's directions), 1 "Länge" (decay sqrt(p x S) x 0.01 +
// 0.989 per step, S the preview scale), 2 "Hitze" (start intensity and brightness), 3
// "Aura" (the glow's weight), 4 "Wind" (-1.5..1.5 pixel per step), 5 "Kohäsion" (how
// strongly the gradient steers, (p + 0.1) x 0.1), 6 unused, 7 colour "Farbton", 8 layer
// effect (mode and opacity of the final mix), 9 geometry (a flame's length is scaled by
// the geometry opacity where it starts). Slider values outside 0..1 are held to them.
//
// The flames are traced on the engine's threads; their sums are exact (fixed point), so
// the picture is the same for any thread count and any order of the tasks. No random
// number is drawn. Source and destination may be one buffer. Returns 0; -1 when memory
// runs out or the flattening step fails, MP_ABORTED when the engine's abort flag cut the
// run short (the destination is then not written), MP_BADSIZE for a pixel size other
// than 6 bytes.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelFire(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
