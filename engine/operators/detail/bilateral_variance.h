#pragma once
// Range-weighted smoothing over a superquadric neighbourhood (row half-widths `lx` from
// the caller), pulled back towards the pixel by how far its neighbours' luminances lie
// from its own: the mean over the walk of (|difference| / 65535)^s. Flat areas are
// smoothed, edges and texture keep their values.
//
// "Entrauschen (Varianz)" (MP_calcPixelDeNoiseVariance): reach trunc(p0 x 50 x
// previewscalingfactor x unit_kernel_multiplier), at least 1, every row and column;
// s = 0.999 p1 + 0.001. "kantenerhaltende Weichzeichnung" (MP_calcPixelImageSmooth):
// reach trunc(p0 x 500 x ...), thinned by the loop step and lowered to a multiple of it;
// s = 2 (0.999 p1 + 0.001).
// Rows: 0 "Radius", 1 "Schärfe" (low "scharf", high "weich"), 2 "Maskierung" curve over
// the luminance, 3 layer effect, 4 geometry. Rows are cut at the top and bottom, columns
// at the sides or, in panorama mode, wrapped; a pixel whose walk visits nothing keeps its
// value. The result is built aside, so source and destination may be one buffer. Return
// 0, -1 when a plane or table cannot be had (destination untouched), or MP_ABORTED when
// the engine's abort flag cut the run short (destination untouched).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelDeNoiseVariance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelImageSmooth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
