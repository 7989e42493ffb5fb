#pragma once
// Weighted black and white points: the black point B is the last level at or below which
// at most the share t of all samples (red, green and blue of every pixel) lie, the white
// point W the first level above which fewer than t / 4 remain, t = S^2 x 0.25 + 0.00005
// for "Spreizung" S; the image is then stretched from B..W to the full range. The half
// twin moves every sample only half way to its stretched value.
//
// Rows of both: 0 "Spreizung", 1 layer effect, 2 geometry. Both store B into lummin and
// W into lummax of the record they are given, where callers and composites that run them
// on a working copy read them back. Progress: 0.5 after the histogram, 1.0 at the end.
// Returns 0 whatever the stretch returns, or -1 when the histogram memory (2 MiB,
// nothing changed, no progress) or, with a layer effect, reduced opacity or geometry, the
// work image cannot be had (progress 1.0, destination untouched, points already stored).
// Source and destination may be one buffer.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelWeighedBW(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The points B and W (0..1) from the 65536 counts of `samples` samples and "Spreizung".
void MP_WeighedBWPoints(const uint32_t *counts, int64_t samples, float spread, float &black, float &white);

// Not in the catalogue; run by kernel name only.
int32_t MP_calcPixelHalfWeighedBW(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
