#pragma once
// Hue, saturation and value shifts ("Farbton Sättigung Belichtung") and the hue corrector
// that applies the same shifts only to colours near a target colour ("Farbton
// korrigieren"). Both work in their own HSV form with the hue in degrees (not the
// engine's MP_RGBtoHSV, whose hue runs 0..1): the hue-sector operators classify pixels
// with it as well, so it is declared here.
//
// Rows of MP_calcPixelHSL: 0 hue (0.5 neutral, +-180 degrees at the ends), 1 saturation,
// 2 value (both 0.5 neutral, +-1 at the ends), 3 mask curve over luminance, 4 layer
// effect, 5 geometry.
// Rows of MP_calcPixelAdjustHSL: 0 hue, 1 saturation, 2 value as above, 3 tolerance
// (0 soft .. 1 sharp), 4 target colour (entries 2, 3, 4), 5 layer effect, 6 geometry.
// Both work in place (each pixel reads only itself) and always return 0.

#include "core/scalar_math.h"

#include <cmath>
#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelHSL(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                        int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelAdjustHSL(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Hue (degrees, 0..360), saturation and value of a colour with channels in 0..1. The
// chroma has a floor of 0.001, so a grey pixel of value v gets hue 0 (red) and
// saturation 0.001 / v; black gets hue 0 and saturation 0. Results are compared bit for
// bit with stored images: keep the single-precision steps as they stand.
inline void MP_RGBtoHSVDegrees(float r, float g, float b, float *h, float *s, float *v)
{
    // Written without branches (every candidate computed, then selected), so that pixel
    // loops calling it vectorise; the selected values are those of the plain form.
    const float mx = MP_FMax(MP_FMax(r, g), b);
    float chroma = mx - MP_FMin(MP_FMin(r, g), b);
    chroma = chroma <= 0.0f ? 0.001f : chroma;
    const float fromRed = (g - b) / chroma;
    const float fromGreen = (b - r) / chroma + 2.0f;
    const float fromBlue = (r - g) / chroma + 4.0f;
    // One select at a time: the compiler if-converts chains of single selects, not
    // nested ones.
    float hue = fromBlue;
    hue = mx == g ? fromGreen : hue;
    hue = mx == r ? fromRed : hue;
    hue *= 60.0f;
    hue = hue < 0.0f ? hue + 360.0f : hue;
    const bool black = mx == 0.0f;
    *v = mx;
    *h = black ? 0.0f : hue;
    *s = black ? 0.0f : chroma / mx;
}

// The colour of hue h (degrees; one turn is taken off at 360 and above), saturation s
// and value v.
inline void MP_HSVDegreesToRGB(float h, float s, float v, float *r, float *g, float *b)
{
    const float hue = (h >= 360.0f ? h - 360.0f : h) * 0.016666666f;
    const float i = std::floor(hue);
    const float f = hue - i;
    const float p = (1.0f - s) * v;
    const float q = (1.0f - f * s) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;
    // The callers keep the hue in 0..360, so the sector is 0..5; anything else (a hue
    // from an unusable slider value) is folded back rather than read as a stray sector.
    float sector = i >= 0.0f ? i : 0.0f;
    sector = sector < 6.0f ? sector : 0.0f;
    // Sectors 0..5 give (v t p), (q v p), (p v t), (p q v), (t p v), (v p q); chosen
    // by single selects, which vectorise.
    float red = p, green = p, blue = v;
    red = sector == 1.0f ? q : red;
    red = sector == 4.0f ? t : red;
    red = sector == 0.0f ? v : red;
    red = sector == 5.0f ? v : red;
    green = sector == 3.0f ? q : green;
    green = sector == 1.0f ? v : green;
    green = sector == 2.0f ? v : green;
    green = sector == 0.0f ? t : green;
    blue = sector == 2.0f ? t : blue;
    blue = sector == 5.0f ? q : blue;
    blue = sector == 0.0f ? p : blue;
    blue = sector == 1.0f ? p : blue;
    *r = red;
    *g = green;
    *b = blue;
}
