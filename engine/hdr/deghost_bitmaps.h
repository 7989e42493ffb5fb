#pragma once
// De-ghost threshold bitmaps: every pixel of an exposure is dark (0), bright (1) or
// undecided (2) relative to a narrow band around the image's own median brightness, so
// that the ghost search can compare exposures of any brightness block by block. The
// engine's de-ghost option picks the builder: set, the local one (a band per pixel from
// its neighbourhood); clear, the global one (one band for the image).
//
// Both take an RGB16 image of w x h pixels and write w x h bytes. low and high receive
// the band edges as a fraction of full scale (the local builder always gives 0.45 and
// 0.55); either may be null. Both run on the calling thread and keep no state, so several
// run at once.

#include <cstdint>

// The band between the 45th and 55th percentile of a luminance histogram of at most
// 799 x 799 samples.
void MP_CalcDeGhostReferenceMTB(const uint16_t *image, uint8_t *bitmap, int w, int h, float *low, float *high);

// The band between the 45th and 55th percentile of each pixel's diamond neighbourhood,
// measured by the local de-ghost method: 0 luminance (the default for unknown methods),
// 1 (R + 2G + B) / 4, 2 the largest channel, 3 chroma.
void MP_CalcDeGhostReferenceMTBLocal(const uint16_t *image, uint8_t *bitmap, int w, int h, float *low, float *high);
