#pragma once
// Linear stretches of the tonal range: a black point maps to 0, a white point to 65535,
// values outside are clipped. All of them go through one 65536-entry table per call
// (one per channel for the RGB point) and work in place.
//
// Catalogue operators and their rows:
//   manual black and white point: 0 black slider (b = p x 0.499), 1 white slider
//     (w = p x 0.499 + 0.501), 2 layer effect, 3 geometry;
//   automatic black and white point: 0 layer effect, 1 geometry; b and w are lummin and
//     lummax of the record as the caller measured them;
//   manual RGB point: rows 0..5 black and white slider of red, green and blue in turn,
//     6 layer effect, 7 geometry.
// The catalogue operators and the half stretch keep their tables in the engine's shared
// scratch buffer (so an image held there cannot be handed to them); when it cannot be had
// they leave the destination untouched and return -1.

#include "core/tone_curve.h"

#include <cstdint>

struct MP_Params;

// The internal stretch by lummin and lummax of the record (the pipeline runs it after
// operators that ask for it, with the image's luminance range). Not in the catalogue:
// no layer effect, no geometry, no progress. Returns 0, or -1 when its table cannot be
// allocated (the destination is then untouched).
int32_t MP_calcPixelbwpoint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The same stretch moved only half way: every value x becomes (stretched(x) + x) >> 1.
// No layer effect, no geometry, no progress; the byte counts are not read. Returns 0, or
// -1 when the scratch buffer cannot be had (the destination is then untouched).
int32_t MP_CalcHalfBWPoint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Writes its b and w into lummin and lummax of the record and reports completion.
int32_t MP_calcPixelmanualbwpoint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Reports no progress.
int32_t MP_calcPixelautomaticbwpoint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Writes each channel's b and w into lummin and lummax in turn, so the record is left
// with the blue pair. Reports no progress.
int32_t MP_calcPixelManualRGBpoint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Fills table[first .. end-1] with the stretch from lummin to lummax; the identity when
// lummax is not above lummin.
void MP_CalcBWPointTable(int first, int end, float lummin, float lummax, uint16_t *table);

// The entry of that table at `sample` (a 16-bit value as a float) before its cut to 16
// bits, for scale = 1 / (lummax - lummin) with lummax above lummin: for pixel loops that
// compute the stretch in their vectors rather than look it up value by value.
inline int MP_BWPointLevel(float sample, float lummin, float scale)
{
    float v = (sample * MP_CURVE_K - lummin) * scale;
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return int(v * 65535.0f);
}
