#pragma once
// "Blitz" (MP_calcPixelFlash, catalogue type "artwork"): a lightning bolt along the line
// the user draws. The bolt is a random walk of soft discs from the line's first point
// towards its second; it wanders under a jitter, loses energy step by step and forks into
// thinner, weaker branches, which fork again. The discs are summed into a float RGB
// buffer that is added to the picture, blurred into an aura and added a second time; the
// result is mixed into the picture by layer mode and opacity (the geometry sets thin the
// bolt where it passes instead).
//
// Rows: 0 "Breite" (disc radius S (15 p + 1) pixels, S the preview scale), 1 "Energie"
// (starting energy), 2 "Teilung" (branch growth p^1.5 x 0.00007 per step), 3 "Aura" (blur
// size trunc(min(width, height) x 0.45 x p x S), strength 16 p), 4 "Dynamik" (jitter 2 p),
// 5 "Variation" (trunc(p x 1000) reseeding rounds), 6 line "Position", 7 colour
// "Farbton", 8 layer effect, 9 geometry. Slider values outside 0..1 and line points
// outside the picture are held to them.
//
// The walk runs on the calling thread with a generator of its own, seeded from the
// settings alone, so equal settings give equal bolts on every run and for any thread
// count. Each call prints five timing lines ("%8.2f ms <stage>") on standard output, one
// whole line per write, so lines of calculations running at once never mix.
//
// Source and destination may be one buffer. Returns 0; -1 when a buffer cannot be had,
// MP_ABORTED when the engine's abort flag cut the run short (the destination is then not
// written in either case unless the final pass had begun); MP_BADSIZE for a pixel size
// other than 6 bytes.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelFlash(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
