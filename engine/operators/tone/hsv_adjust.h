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
    const float mx = std::fmax(std::fmax(r, g), b);
    float chroma = mx - std::fmin(std::fmin(r, g), b);
    if (chroma <= 0.0f)
        chroma = 0.001f;
    *v = mx;
    if (mx == 0.0f) {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }
    float hue;
    if (mx == r)
        hue = (g - b) / chroma;
    else if (mx == g)
        hue = (b - r) / chroma + 2.0f;
    else
        hue = (r - g) / chroma + 4.0f;
    hue *= 60.0f;
    *s = chroma / mx;
    if (hue < 0.0f)
        hue += 360.0f;
    *h = hue;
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
    int sector = i >= 0.0f && i < 6.0f ? int(i) : 0;
    switch (sector) {
    case 0:
        *r = v;
        *g = t;
        *b = p;
        break;
    case 1:
        *r = q;
        *g = v;
        *b = p;
        break;
    case 2:
        *r = p;
        *g = v;
        *b = t;
        break;
    case 3:
        *r = p;
        *g = q;
        *b = v;
        break;
    case 4:
        *r = t;
        *g = p;
        *b = v;
        break;
    default:
        *r = v;
        *g = p;
        *b = q;
        break;
    }
}
