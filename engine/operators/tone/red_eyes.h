#pragma once
// Red-eye correction ("Rote Augen"): pulls the red channel of strongly red pixels toward
// the mean of green and blue. It acts on every pixel by colour alone; the user limits it
// to the eyes with the geometry sets.

#include <cstdint>

struct MP_Params;

// Rows: 0 correction (0 weak .. 1 strong), 1 layer effect, 2 geometry. Source and
// destination may be one buffer. Returns 0.
int32_t MP_calcPixelRedEyes(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
