#pragma once
// "Weicher Kontrast": a soft-light gain of each pixel's luminance against a wide box blur
// of the luminance (of the inverted luminance on the "hell" side of the strength), which
// scales the pixel's colour, limited by a masking curve over the luminance.
//
// Rows: 0 "Glättung" (blur reach: a box radius of max(width, height) x p x 0.25 x 0.5,
// two passes), 1 "Stärke" (s = 8 p - 4; 0.5 leaves the image unchanged), 2 "Maskierung"
// curve, 3 layer effect, 4 geometry. Composites call it directly with records of their
// own, in place. The luminance plane and the blur's work plane lie in the engine's
// scratch buffer; when it cannot be had the entry reports completion and returns -1 with
// the destination untouched. Otherwise 0.

#include <cstdint>

struct MP_Params;

// The variants with caller buffers that the iterative tone mappers run in every iteration.
// Both work in place on `image` (the third argument is not read) with the luminance plane
// `plane` and the blur's work plane `work` (width x height 16-bit values each); `map` (width
// x height x 3 values) is only required to be there. They allocate nothing.
//
// "Weiche Details" (SoftDetail): like soft contrast, with a detail gain
// D = (1 - s) + s sqrt(L / (P + 0.001)) of the luminance L against its blur P,
// s = 2 p[1][0] - 1, a blur radius of max(width, height) x (p[0][0] x 0.25 + 0.01) x 0.5,
// and the gained colour limited to 0..1; rows as for soft contrast with "Details" in row 1.
//
// SoftContrastTmp returns -1 at once when plane or map is missing, reports progress after
// every eighth pass of its last phase and makes no final report. SoftDetailTmp returns -1
// when plane, map or work is missing, reports nothing during its passes and always makes
// the final report. Else 0.
int32_t MP_calcPixelSoftContrastTmp(int32_t width, int32_t height, uint16_t *unused, uint16_t *image,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                                    uint16_t *plane, uint16_t *map, uint16_t *work);
int32_t MP_calcPixelSoftDetailTmp(int32_t width, int32_t height, uint16_t *unused, uint16_t *image,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                                  uint16_t *plane, uint16_t *map, uint16_t *work);

int32_t MP_calcPixelSoftContrast(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// "Weiche Details": the detail gain D above with a masking curve, rows 0 "Glättung",
// 1 "Details" (0.5 leaves the image unchanged), 2 "Maskierung" curve, 3 layer effect,
// 4 geometry; the brightness-flattening composite runs it in place on its work image.
// Plane buffer, progress and results as for soft contrast.
int32_t MP_calcPixelSoftDetail(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// "Klarheit" (clarity): the soft-light gain of the luminance against a wide blur of the
// inverted luminance (|s| = 6 - 3 p[0][0]), the gained colour multiplied once more by the
// colour and mixed in by p[0][0]^0.75; no masking curve. Rows 0 "Stärke", 1 "Glättung"
// (blur radius max(width, height) x (g x 0.95 + 0.05) x 0.6 x 0.5, g = p^1.7), 2 layer
// effect, 3 geometry. Plane buffer and results as for soft contrast; -10 after an abort.
int32_t MP_calcPixelSoftAstroDetail(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The soft-light gain against other partner planes, each limited by a masking curve and
// run in place on `image` (the third argument is not read). They return -1 with the image
// untouched and no progress report when their planes cannot be had, -10 after an abort,
// else 0, and make no final progress report.
//
// "Weiche Kontur": the partner is the blurred sign of each pixel's mean brightness
// difference to its 7 x 7 window (cut at the edges), s = 6 p[1][0] - 3; rows 0 "Glättung",
// 1 "Stärke", 2 "Maskierung", 3 layer effect, 4 geometry.
int32_t MP_calcPixelSoftContour(int32_t width, int32_t height, uint16_t *unused, uint16_t *image,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
// "Intensives Leuchten": each channel against a blur of itself, s = 2 p[1][0]; rows as for
// the soft contour with "Leuchten" in row 1.
int32_t MP_calcPixelSoftRGBContrast(int32_t width, int32_t height, uint16_t *unused, uint16_t *image,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
// "Randlicht-Verteilung": the partner is a frame of the four edge values 1 - p (rows 2 to 5:
// left, right, top, bottom), blurred far into the image with the edges repeated in every
// mode; s = 8 p[1][0] - 4; 0 "Glättung", 6 "Maskierung", 7 layer effect, 8 geometry.
int32_t MP_calcPixelSoftBorderlight(int32_t width, int32_t height, uint16_t *unused, uint16_t *image,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
