#pragma once
// Whole-plane edits of a mono16 mask (width x height values, top row first; 0 not
// selected, 65535 fully selected): the selective painter's smoothing, soft erosion and
// dilation, median, intensity gamma and the paste of one mask onto another. Each
// writes its result back into the plane it is given and runs on the engine's task pool.
// Work planes are the call's own, so the painter (GUI thread) and a calculation on
// another thread never share one.
//
// Results: MP_SUCCESS; MP_OUTOFMEMORY (-1) when a work plane cannot be had;
// MP_ZEROPOINTER (-2) for a missing plane; MP_NORESOLUTION (-7) for a width or height
// below 1; MP_ABORTED when the engine's abort flag is set. After any result but
// MP_SUCCESS the plane is as it was (a cancel that arrives while the gamma or the paste
// runs may leave some rows done).

#include <cstdint>

// Box blur by preset, L the larger side: 0 total kernel L / 210 (6 while that is below 7)
// in 2 passes, 1 at least 18 and L / 70 in 3 passes, 2 at least 36 and L / 35 in 3
// passes. Any other preset changes nothing. Checks the size before the plane.
int32_t MP_CalcSPGrey16Smooth(int preset, int width, int height, uint16_t *mask);

// `passes` passes of soft erosion: each value becomes the weighted mean of itself
// (weight 1) and those of its eight neighbours that are darker (orthogonal 16, diagonal
// 8), as an integer quotient; coordinates are clamped at the borders. Nothing for
// passes <= 0. Checks the plane before the size.
int32_t MP_MT_CalcSPGrey16Erode(int passes, int width, int height, uint16_t *mask);

// The same with the brighter neighbours.
int32_t MP_MT_CalcSPGrey16Dilate(int passes, int width, int height, uint16_t *mask);

// `passes` passes of the 3 x 3 median, coordinates clamped at the borders.
int32_t MP_MT_CalcSPGrey16Median(int passes, int width, int height, uint16_t *mask);

// Per value v: gamma <= 1: trunc(65535 (v / 65535)^gamma), held to 0..65535; gamma > 1:
// 0 stays 0, any other v becomes trunc(65535 (max(v - 64, 0) / 65535)^gamma) held to
// 1..65535, so a selected value never falls to 0. A NaN gamma changes nothing.
int32_t MP_MT_CalcSPGrey16Gamma(float gamma, int width, int height, uint16_t *mask);

// Combines `source` into `destination`: mode 0 copy, 1 maximum, 2 minimum, 3 absolute
// difference (maximum minus minimum). Any other mode changes nothing.
int32_t MP_MT_CalcSPGrey16PasteBoolean(int mode, int width, int height, const uint16_t *source, uint16_t *destination);
