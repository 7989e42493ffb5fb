#pragma once
// "Farbkanal Weichzeichnung" (MP_calcPixelChannelSmooth): each colour channel smoothed by
// its own amount with the luminance-guided bilateral mean of the edge-preserving
// smoothing: the same superquadric neighbourhood, loop step and spatial and range weights
// (1 / (|luminance difference| / 65535 + 0.05)), but no pull back by the luminance
// variation and no masking curve. The channel's amount mixes the mean into it:
// out = c (1 - a) + mean a.
//
// Rows: 0 "Radius" (reach trunc(p0 x 500 x previewscalingfactor x unit_kernel_multiplier),
// thinned by the loop step and lowered to a multiple of it, at least 1), 1 "Rotanteil",
// 2 "Grünanteil", 3 "Blauanteil" (amounts, held to 0..1), 4 layer effect, 5 geometry.
// Rows are cut at the top and bottom, columns at the sides or, in panorama mode, wrapped;
// a pixel whose walk visits no sample keeps its value. The result is built aside, so
// source and destination may be one buffer. Returns 0, -1 when a plane or table cannot be
// had, or MP_ABORTED when the engine's abort flag cut the run short (the destination is
// untouched in both cases).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelChannelSmooth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
