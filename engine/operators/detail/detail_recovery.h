#pragma once
// "Details restaurieren": brings back the luminance of a reference image (the pipeline's
// unprocessed copy) where the working image still shows local detail, after noise
// reduction and other operators have flattened it. The detail measure is the radially
// weighted mean absolute deviation of the working luminance over a neighbourhood sampled
// every fourth row and column; a quarter of the full range or more restores by the full
// intensity, brighter channels more than darker ones. Rows: 0 hidden "Radius" (reach up
// to 50 pixels), 1 "Intensität" (0..1), 2 "Maskierung" curve over the working
// luminance, 3 layer effect, 4 geometry.

#include <cstdint>

struct MP_Params;

// `reference` is read only; `working` receives the result (the two may be one buffer,
// which leaves the image as it was). Returns 0, -1 when its buffers cannot be had, or
// the engine's abort code when the run was cancelled; the working image is untouched
// unless 0 is returned.
int32_t MP_calcPixelDeNoiseRecover(int32_t width, int32_t height, uint16_t *reference, uint16_t *working,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
