#pragma once
// "chromatische Aberrationen korrigieren" (MP_calcPixelChromaticAberration): removes
// coloured fringes. Each pixel measures how far the colours around it differ from its own,
// weighted by distance (exp(-d^2 / r^2), cut at e^-1 past r) and by luminance likeness
// (1 / (|luminance difference| / 65535 + 0.05)); where that weighted mean difference is
// high, the pixel is pulled towards its own 14-bit luminance, i.e. desaturated. Evenly
// coloured areas keep their colour.
//
// Rows: 0 "Radius" (hidden; reach max(1, trunc(p0 x 30 x previewscalingfactor x
// unit_kernel_multiplier)), at most 500), 1 "Schärfe" (power p1 x 20, p1 held to 0..1),
// 2 layer effect, 3 geometry. Every row and column of the kernel rows params->lx is
// visited (no loop step); rows are cut at the top and bottom, columns at the sides or, in
// panorama mode, wrapped. The result is built aside, so source and destination may be one
// buffer. Returns 0, -1 when the work planes cannot be had, or MP_ABORTED when the
// engine's abort flag cut the run short (the destination is untouched in both cases).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelChromaticAberration(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                        int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                        MP_Params *params);
