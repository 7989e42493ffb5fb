#pragma once
// "adaptive Bildschärfe": an unsharp mask whose blur follows the picture. A strongly
// smoothed grey plane tells, per pixel, which way the brightness rises and how steeply;
// the source is blurred along two short lines through the pixel, one along that rise and
// one across it, longer where the rise is steeper, and the pixel is pushed away from that
// blur. The push fades out where the grey neighbourhood is flat (noise), is pulled back
// where it changes the luminance much (artefacts), and the colour is turned back towards
// the source pixel's hue at the new luminance.
//
// Rows: 0 "Radius" (reach 1 + trunc(24 p previewscalingfactor), window half-size
// max(1, reach / 2)), 1 "Stärke" (k = 4 sqrt p), 2 "Glättung" (box radius of the grey
// plane, max(3, trunc(width x 0.75 x trunc(100 p) / 100)), three passes), 3 "Artefakte",
// 4 "Rauschreduktion", 5 "Farbkorrektur", 6 layer effect, 7 geometry. Slider values
// outside 0..1 are held to it.
//
// The result is built aside, so source and destination may be one buffer. Returns 0, -1
// when a plane cannot be had (destination untouched), or MP_ABORTED when the engine's
// abort flag cut the run short (destination untouched).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelGradientSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
