#pragma once
// Linear blur of a 16-bit single-channel HDR plane (a weight or correction plane): a box
// filter of 2r taps, horizontally then vertically, repeated for a number of passes.
//
// Record: p[0][0] total radius, p[1][0] passes; each pass has radius
// r = trunc(p[0][0] / p[1][0]), cut to width - 1 when it reaches the width (for the
// horizontal and the vertical step and every later pass alike). Output position i averages
// the source positions i - r + 1 .. i + r (one pixel more on the right than on the left),
// as (65536 / (2r) x (sum >> 8)) >> 8. Positions beyond the plane repeat its edge; in
// panorama mode (MP_UI_GetPanoramaMode) the horizontal step wraps around the left and
// right edges instead.
//
// Every pass reads the source and writes the destination, so in place (the usual call)
// the passes compound and with separate planes each pass computes the same result. Runs on
// the calling thread only. Returns 0 (also for a radius or pass count of 0 or less, with
// the destination untouched), or MP_OUTOFMEMORY when its scratch cannot be had (nothing
// written). A plane one pixel wide has nothing to average across: its rows are copied.

#include "core/params.h"

#include <cstdint>

int32_t MP_calcPixelHDRlinBlurHorVer(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
