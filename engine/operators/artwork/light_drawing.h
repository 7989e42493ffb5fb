#pragma once
// "Lichtzeichnung": the picture's edges drawn as glowing coloured lines on black. A 3 x 3
// gradient of the channel mean finds the edges, which keep the source colour scaled by
// their strength; N ever more blurred copies of that edge image are summed (16-bit, with
// saturation) into a light image with a soft halo, which is then given a saturation, an
// intensity and a share of the source and mixed by layer mode, opacity and geometry.
//
// Rows: 0 "Intensität" (gain I = (1 - 0.3 previewscalingfactor) x 6 p), 1 "Kontrast"
// (edge threshold 0.95 p), 2 "Sättigung" (grey share 2 (1 - p) - 1: 1 grey, -1 stronger
// colours), 3 "Glätten" (N = int(9 p + 1) sums, weight psf^0.85 (0.3 - 0.01 j) each,
// a box blur of 30 psf px in two passes between them), 4 "Blenden" (share of the
// source), 5 layer effect, 6 geometry. Sliders from a preset are held to 0..1. The
// geometry opacity t weighs the light colour against the source before the layer mix as
// well as after it.
//
// The result is built aside, so source and destination may be one buffer. Returns 0,
// -1 when a buffer cannot be had, the blur's code when it fails, MP_ZEROPOINTER without
// a buffer or record, MP_BADSIZE for pixels that are not RGB16 and MP_ABORTED when the
// abort flag cut the run short; the destination is untouched in all of those cases.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelLightPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
