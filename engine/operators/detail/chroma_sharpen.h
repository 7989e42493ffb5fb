#pragma once
// "Schärfen Chrominance (HD)" (MP_calcPixelHDSharpen): an unsharp mask whose blurred
// reference is the HD chroma patch filter, so each of R, G and B is compared and averaged
// on its own and a candidate may enter one channel's reference and not another's:
// v = c0 + m (c0 - d), d the channel's patch mean, m the masking curve at the pixel's
// luminance, clamped. Strength constant h = 0.27 s^2 f (1 - sqrt(1 - f)) + 1e-6 (s the
// strength, f the preview scaling factor); patch radius K = 1 for q <= 1 else 2, search
// radius L = q + 1, q = trunc(9 quality + 0.1).
//
// Rows: 0 "Stärke", 1 "Qualität" (both held to 0..1), 2 masking curve "Maskierung",
// 3 layer effect, 4 geometry. Patches and windows are clipped at every edge, never wrapped.
// The pixels are read from a float copy, so source and destination may be one buffer.
//
// Returns 0; -1 when the float copy or the tables cannot be had (destination untouched);
// MP_ABORTED when the engine's abort flag cut the run short (rows may be unwritten).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelHDSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
