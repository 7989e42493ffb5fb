#pragma once
// "Veiling Glare": removes the veil of scattered light that flattens a photograph. Around
// every pixel an edge-preserving mean colour is formed over the superquadric
// neighbourhood whose row half-widths `lx` the caller fills (Gaussian in distance,
// reciprocal in the luminance difference, as the local contrast weighs its luminance),
// and each channel is pushed away from that mean by the power (d / 65535)^(1 - s / 2) of
// its difference d. The strength and the masking curve mix the result with the source.
//
// Rows: 0 "Radius" (reach trunc(p x 500 x previewscalingfactor x unit_kernel_multiplier),
// lowered to a multiple of the loop step, 1..500), 1 "Stärke" s, 2 "Maskierung" curve over
// the luminance, 3 layer effect, 4 geometry. A pixel whose walk visits nothing keeps its
// value. The result is built aside, so source and destination may be one buffer. Returns
// 0, -1 when a plane or table cannot be had (destination untouched), or MP_ABORTED when
// the engine's abort flag cut the run short (destination untouched).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelVeilingGlare(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
