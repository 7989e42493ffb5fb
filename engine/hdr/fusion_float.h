#pragma once
// Float HDR fusion for 32-bit files: every pixel becomes the weighted mean of the
// complete exposure entries' colours; the rows are then stretched so that the darkest
// pixel mean becomes 0 and the brightest 1, and every channel is raised to the engine's
// gamma exponent.

#include "hdr/fusion_params.h"

// Fuses rows firstRow .. endRow - 1 of the record's complete entries into its output
// bitmap (FIT_RGBF of the record's size; engine row r goes to scan line height - 1 - r).
// An exposure's weight is (P + 2 T) / 65535, at least 1 / 65535, with P its weight plane
// and T = MP_DeGhostTable at its correction value. With two or more exposures and the
// fusion-curve value (MP_UI_GetPrepareIndex) 1 the colours are weighted by
// MP_CalcFusionColorWeight as well. The stretch covers the rows of the call. Progress goes
// to step progressStep: up to 0.4 while merging, 0.4 .. 0.8 while stretching.
// Returns 1 when the rows were fused, 0 when nothing was written: without an output
// bitmap of that type and size, or without memory for its row buffers. Works in row bands
// on the engine's task list 0 and waits for them.
int MP_CalcHDRFusionFloat(const HDRFusionParams *params, int firstRow, int endRow, int progressStep);

// 1 - (r + g + b) x 0.33333: bright colours count less.
inline float MP_CalcFusionColorWeight(float r, float g, float b)
{
    return 1.0f - (r + g + b) * 0.33333f;
}
