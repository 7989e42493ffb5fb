#pragma once
// Light and shadow ("Licht/Schatten anpassen") and its colour twin ("Licht/Schatten
// färben"): both weigh their effect per pixel by the pixel's luminance, highlights by L^2
// and shadows by (1 - L) / 2, or by the distance from mid-grey for the colour operator.
//
// Light and shadow rows: 0 light clip ("Lichter abschneiden", h = p x 0.5 + 0.5),
// 1 shadow clip (s = p x 0.5), 2 light adjust, 3 shadow adjust (exponents
// (1 - p) x 1.9 + 0.05, 1 at 0.5), 4 layer effect, 5 geometry.
// Colour light and shadow rows: 0 light colouring, 1 shadow colouring (0.5 is the
// default, not neutral), 2 layer effect, 3 geometry.
//
// Both are point operations: they work in place and always return 0. Styles, scenes and
// composite operators call light and shadow directly with records of their own.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelLightShadow(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelColorLightShadow(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The variant of the iterative tone mapper: the rows of light and shadow, but without the
// clipping of rows 0 and 1, all rows in one pass of one band per thread and one progress
// report (complete) at the end. The two work buffers (a 16-bit plane and an RGB16 image
// of the image's size) belong to the caller and are not read; when either is missing the
// call does nothing and returns 0.
int32_t MP_CalcTMLightShadow(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                             uint16_t *workPlane, uint16_t *workImage);
