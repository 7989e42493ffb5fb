#pragma once
// "Local Contrast": raises (or, below 0 %, lowers) local contrast on the luminance
// without halos at edges. Around every pixel an edge-preserving mean of the luminance is
// formed (Gaussian in distance, reciprocal in the luminance difference) over the
// superquadric neighbourhood whose row half-widths `lx` the caller fills; the pixel's
// luminance is pushed away from that mean by a power curve of the difference and its
// colour scaled by the ratio of new to old luminance. A detail mask confines the effect
// to detailed areas, the masking curve weighs it by luminance. Luminance, mean and mask
// come from a copy that the min-max noise reduction has lightly denoised, the colour
// from the source.
//
// Rows: 0 "Radius" (reach trunc(p x 500 x previewscalingfactor x unit_kernel_multiplier),
// lowered to a multiple of the loop step, at least 1, at most 500), 1 "Stärke" (0.25 is
// 0 %; strength 5e with e = p - 0.25, raised to 1.5 (e / 0.75)^0.75 above 0), 2
// "Maskierung" curve, 3 layer effect, 4 geometry.
//
// The denoised copy lies in the engine's scratch buffer. Progress: 0.2 after the
// luminance, 0.5 after the mask, then the main pass reports in the second half of the
// window, which it leaves halved behind it (scale / 2 from offset + scale / 2), so that
// a direct caller's later progress arithmetic starts there. Source and destination may
// be one buffer. Returns 0, or -1 when the scratch buffer or a plane cannot be had
// (destination untouched), or MP_ABORTED when the engine's abort flag cut the run short.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelLocalContrast(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// "Local Contrast (Mask)": the same run with the detail mask in the user's hands. Rows: 0
// "Radius" and 1 "Stärke" as above, 2 "Details" (the mask's sensitivity), 3 "Maske
// glätten" (blur radius p x 50 x previewscalingfactor), 4 "Luminanz addieren" (the bright,
// above 0.5, or dark, below, half of the luminance added to the mask with the weight
// (2 (p - 0.5))^2, signed), 5 "Maske invertieren" (from 0.6 on), 6 "Maske anzeigen" (the
// curve-weighted mask shown as grey over the result with the weight p), 7 "Maskierung"
// curve, 8 layer effect, 9 geometry. The mask is never inverted by the strength. Slider
// values are held to 0..1. Progress, buffers and results as above.
int32_t MP_calcPixelMaskLocalContrast(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The same run for the tone mappers, which keep its planes across their iterations: the
// detail mask is built in `mask` (width x height) and the denoised copy in `denoised`
// (RGB16, width x height), both the caller's and left filled; `spare` is not read. The
// run reports no progress and leaves the engine's progress window as it found it.
// Returns -1 before any work when `mask` or `denoised` is null, or when its own planes
// cannot be had.
int32_t MP_calcLocalContrastBuffered(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                                     uint16_t *mask, uint16_t *spare, uint16_t *denoised);
