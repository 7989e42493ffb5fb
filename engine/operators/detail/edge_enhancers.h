#pragma once
// The edge enhancers: each pixel's colour is scaled by a factor from a range-weighted
// average over its superquadric neighbourhood (row half-widths `lx` from the caller),
// thinned by the loop step.
//
// "Kantenverstärker" (MP_calcPixelEnhance) averages the signed square root of the
// luminance difference to the centre, weighted by 1 / (difference + 0.001); rows 0
// "Radius", 1 "Makrodetail" (mix of the factor against 1), 2 "Mikrodetail" (mix of the
// brightness-relative term against the plain one), 3 "Maskierung" curve over the centre's
// luminance, 4 layer effect, 5 geometry.
// "Farbton Kantenverstärker" (MP_calcPixelColorEnhance) averages a signed power
// (exponent 1 - 0.5 p1) of the difference and acts only on pixels whose hue is near the
// colour of row 3 (p[3][2..4]); rows 0 "Radius", 1 "Makrodetail", 2 "Mikrodetail",
// 4 layer effect, 5 geometry.
// "künstlerischer Kantenverstärker" (MP_calcPixelArtworkEnhance) first forms a
// range-weighted mean luminance and then averages a signed power (exponent
// 0.501 - 0.5 p1) of the differences to that mean; rows 0 "Radius", 1 "Detail", 2 layer
// effect, 3 geometry.
//
// Reach trunc(p0 x 500 x previewscalingfactor x unit_kernel_multiplier), lowered to a
// multiple of the loop step and held to 1..500. Rows are cut at the top and bottom;
// columns at the sides or, in panorama mode, wrapped. A pixel whose walk visits nothing
// keeps its colour. The source is read only at each pixel's own position, so source and
// destination may be one buffer. Return 0, -1 when a plane or table cannot be had
// (destination untouched), or MP_ABORTED when the engine's abort flag cut the run short.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelEnhance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelColorEnhance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelArtworkEnhance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
