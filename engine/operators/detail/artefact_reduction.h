#pragma once
// "Artefakte reduzieren" (MP_calcPixelRemoveArtifacts): smooths the flat parts of a
// picture and requantises it with error diffusion that only flat parts receive.
//
// Phase 1 (on the engine's threads): every pixel becomes the weighted mean of sample grids
// of growing radius 2^k - 1 (k = 0..S; from radius 7 on an 8 x 8 grid of the radius's
// step, edges repeated), scale k weighing (1 - k / (2S + 1))^e, pulled back towards the
// pixel by min(1, 1.5 sqrt(q)), q the mean squared brightness difference of all samples
// from the pixel; 1 - q is kept as the pixel's flatness.
// Phase 2 (on the calling thread, in scan order): each channel of the smoothed pixel is
// cut to one of E levels, and the rest goes to the right and lower neighbours with the
// Floyd-Steinberg shares 7, 3, 5, 1 (of 16), each scaled by the receiving pixel's
// flatness; the cut colour goes through the final mix against the unprocessed pixel.
//
// Rows: 0 "Korrektur" (e = (1 - p) x 8 + 1), 1 "Streuung" (S = (int)(p x 8 + 1)),
// 2 "Dither" (E = (1 - p^0.001) x 65521 + 14 levels), 3 layer effect, 4 geometry.
// Works in place on the destination; a different source is copied there first. Returns
// 0, -1 when its buffers cannot be had, MP_BADSIZE for an empty picture (nothing written
// then), or MP_ABORTED when the run was cancelled during the smoothing (the destination
// then keeps the source). Slider values outside 0..1 are taken as their nearest end.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelRemoveArtifacts(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
