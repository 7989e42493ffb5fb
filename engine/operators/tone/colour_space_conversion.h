#pragma once
// Colour-space conversion of a whole image by two chained 3 x 3 matrices in fixed point:
// typically the first takes the pixel from an RGB working space to CIE XYZ and the second
// from XYZ to sRGB. An internal operator: loaded exposures are converted with it from the
// working space chosen for RAW development.
//
// Rows: p[3][0..8] the first matrix M1 and p[4][0..8] the second M2, each row-major (the
// first three values form the first output row). No other row is read. Coefficients are
// scaled by 1024 and truncated toward zero once per band; per pixel
//   c_i = (a_i0 r + a_i1 g + a_i2 b) >> 8,  o_i = clamp((b_i0 c_0 + b_i1 c_1 + b_i2 c_2) >> 12)
// in 32-bit integers with arithmetic shifts, so identity matrices give the input back
// exactly. The caller keeps every sum within 32 bits, which the matrices below combined
// with MP_XYZToSRGBMatrix do for any 16-bit input. Works in place; returns 0.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelColorSpaceConversion(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                         MP_Params *params);

// RGB-to-XYZ matrices of the working spaces (nine floats each, rows X, Y, Z, columns R,
// G, B): entries 0 to 15 adapted to D50 (Bradford), 16 to 23 at the space's own white
// (D65, C or E). Entry 0 is sRGB.
constexpr int MP_WORKING_SPACE_COUNT = 24;
extern const float MP_WorkingSpaceMatrices[MP_WORKING_SPACE_COUNT][9];

// XYZ (D50) to sRGB, the inverse of entry 0.
extern const float MP_XYZToSRGBMatrix[9];
