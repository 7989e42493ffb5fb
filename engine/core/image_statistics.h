#pragma once
// Whole-image measurements (mean luminance, luminance range, border colour, white value)
// and two small numeric tools: fitting a size to a megapixel budget and tabulating a
// natural cubic spline. Images are interleaved RGB16 samples (MP_RGB16 layout, top row first); luminance uses
// the engine's current luminance weights.

#include "core/types.h"

#include <cstdint>

// Mean luminance 0..1 estimated from every fourth row and column. The sum is divided by
// (h / 4) x (w / 4), not by the number of samples, and clamped to 0..1; 0 for a null
// image or one narrower or lower than 4 pixels.
float MP_UI_GetAverageLuminance(int w, int h, const uint16_t *rgb);

// Exact mean luminance 0..1 over every pixel, on the calling thread / in row bands.
float MP_GetAverageLuminance(int w, int h, const uint16_t *rgb);
float MP_MT_GetAverageLuminance(int w, int h, const uint16_t *rgb);

// Smallest and largest luminance 0..1 (14-bit weights). Either output may be null.
void MP_GetLuminanceMinMax(int w, int h, const uint16_t *rgb, float *min, float *max);
void MP_MT_GetLuminanceMinMax(int w, int h, const uint16_t *rgb, float *min, float *max);

// Mean colour of the border of a 32-bit picture whose pixels are the bytes blue, green,
// red, alpha in memory order. Outputs may be null; all 0 when nothing is sampled.
void MP_UI_GetBorderAverageColor(int w, int h, const uint8_t *argb, uint8_t *red, uint8_t *green, uint8_t *blue);

// White-balance gains of a colour temperature in kelvin. Outputs may be null. Returns the
// red gain, or the blue gain when red is null.
float MP_KelvinToRGB(float kelvin, float *r, float *g, float *b);

// Mean channel values 0..1 over a grid of every fourth row and column. Outputs may be
// null; all 0 when nothing is sampled.
void MP_GetWhiteValueFromPicture(int w, int h, const uint16_t *rgb, float *r, float *g, float *b);

// Gains for the white-balance operators: from the temperature when kelvin >= 0,
// otherwise the squared channel means of the picture.
void MP_GetWhiteValue(float kelvin, int w, int h, const uint16_t *rgb, float *r, float *g, float *b);

// Largest size of the same aspect with at most `megapixels` million pixels, found in
// scale steps of 0.0001. outW and outH receive whole numbers; scale may be null. Also
// stores the scale as the engine's preview scaling factor.
void MP_FitToMegapixels(int w, int h, float megapixels, float *outW, float *outH, float *scale);

// Natural cubic spline through the n knots (xs ascending) evaluated at steps + 1 equally
// spaced positions from x0 to x1 into out; negative values are written as 0.
void MP_CalcSplineTable(float x0, float x1, int steps, float *out, int n, const float *xs, const float *ys);
