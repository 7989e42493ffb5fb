#pragma once
// Edge-preserving noise reducers that average each pixel with its neighbourhood, weighted
// by how close the neighbours' luminance is to the pixel's own. All three walk the kernel
// rows `lx` of the record (filled by the caller for the reach) with a loop step, clamped
// to the image, or wrapped left and right in panorama mode. Rows: 0 hidden "Radius",
// 1 "Intensität" f (0..1), 2 "Maskierung" curve over the luminance, 3 layer effect,
// 4 geometry. Each returns 0, or -1 when its buffers cannot be had (nothing written).
// A pixel whose walk finds no neighbour (a picture narrower than the loop step) keeps
// its colour.

#include <cstdint>

struct MP_Params;

// "Entrauschen (Banding)": a wide bilateral mean (reach up to 500 pixels) that flattens
// banding and blotches, faded out by the weighted mean luminance difference
// (x 32, to the power 0.05 + 1.45 f) where the neighbourhood shows detail.
int32_t MP_calcPixelDeNoiseBanding(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// "Entrauschen (Farbe)": a small bilateral mean of the colour, rescaled to the pixel's own
// luminance, replaces the colour by the strength f (every fourth row and column).
int32_t MP_calcPixelDeNoiseColor(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// "Entrauschen (Flächen glätten)": scales each pixel toward the mean luminance of its
// neighbourhood, faded out by the mean absolute difference (x 16, to the power
// 0.01 + 1.49 f).
int32_t MP_calcPixelDeNoiseFlatten(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
