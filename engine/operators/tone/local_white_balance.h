#pragma once
// Automatic local white balance ("automatischer lokaler Weißabgleich"): estimates the
// colour of the light around every pixel as an edge-preserving average of its
// neighbourhood and pushes the pixel's channels away from it.

#include <cstdint>

struct MP_Params;

// Rows: 0 radius (0..1 of 500 pixels, scaled by the preview and unit factors), 1 strength,
// 2 layer effect, 3 geometry. lx and lx_max of the record must hold the neighbourhood
// shape (MP_CalcKernelLx) for the operator's reach. Source and destination may be one
// buffer. Returns 0, or -1 (destination untouched) when its working memory is not to be had.
int32_t MP_calcPixelLocalWhitebalance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
