#pragma once
// Linear stretches of the tonal range: a black point maps to 0, a white point to 65535,
// values outside are clipped. All of them go through one 65536-entry table per call.

#include <cstdint>

struct MP_Params;

// The internal stretch by lummin and lummax of the record (the pipeline runs it after
// operators that ask for it, with the image's luminance range). Not in the catalogue:
// no layer effect, no geometry, no progress. Returns 0, or -1 when its table cannot be
// allocated (the destination is then untouched).
int32_t MP_calcPixelbwpoint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Fills table[first .. end-1] with the stretch from lummin to lummax; the identity when
// lummax is not above lummin.
void MP_CalcBWPointTable(int first, int end, float lummin, float lummax, uint16_t *table);
