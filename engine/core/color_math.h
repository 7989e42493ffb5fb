#pragma once
// Colour helpers of the engine: the colour triple, conversions between RGB, HSV and HSL,
// the luminance weights with their presets, and the skin, sky and vegetation band
// weights. All components are 0..1 floats. The conversions are inline because blend
// modes and mask operators run them per pixel; they must stay identical to the OpenCL
// helpers of the same names, so the branch-light forms and the 1e-20 guards are kept.

#include "core/scalar_math.h"

#include <cmath>
#include <cstdint>

// One colour as three single-precision channels, red, green, blue; passed by value.
struct MP_Color {
    float r;
    float g;
    float b;
};

// The single-precision value of 1/65535 that turns a 16-bit channel into 0..1.
constexpr float MP_INV_65535 = 1.0f / 65535.0f;

inline MP_Color MP_ColorFromRGB16(const uint16_t *px)
{
    return {float(px[0]) * MP_INV_65535, float(px[1]) * MP_INV_65535, float(px[2]) * MP_INV_65535};
}

// Stores a colour whose channels lie in 0..1 as 16-bit values, truncating.
inline void MP_StoreRGB16(MP_Color c, uint16_t *px)
{
    px[0] = uint16_t(int(c.r * 65535.0f));
    px[1] = uint16_t(int(c.g * 65535.0f));
    px[2] = uint16_t(int(c.b * 65535.0f));
}

inline void MP_RGBtoHSV(float r, float g, float b, float *h, float *s, float *v)
{
    float k = 0.0f;
    if (g < b) {
        const float t = g;
        g = b;
        b = t;
        k = -1.0f;
    }
    if (r < g) {
        const float t = r;
        r = g;
        g = t;
        k = -0.33333334f - k;
    }
    const float chroma = r - (g < b ? g : b);
    *h = std::fabs(k + (g - b) / (6.0f * chroma + 1e-20f));
    *s = chroma / (r + 1e-20f);
    *v = r;
}

// Hues outside 0..1 wrap around (a hue of exactly 1 is red again), so every input
// writes all three outputs.
inline void MP_HSVtoRGB(float h, float s, float v, float *r, float *g, float *b)
{
    if (s == 0.0f) {
        *r = *g = *b = v;
        return;
    }
    const float h6 = h * 6.0f;
    const float i = std::floor(h6);
    const float f = h6 - i;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    int sector = 0;
    if (i >= 0.0f && i < 6.0f) {
        sector = int(i);
    } else {
        float wrapped = std::fmod(i, 6.0f);
        if (wrapped < 0.0f)
            wrapped += 6.0f;
        if (wrapped >= 0.0f && wrapped < 6.0f) // false for NaN and infinities
            sector = int(wrapped);
    }
    switch (sector) {
    case 0: *r = v; *g = t; *b = p; break;
    case 1: *r = q; *g = v; *b = p; break;
    case 2: *r = p; *g = v; *b = t; break;
    case 3: *r = p; *g = q; *b = v; break;
    case 4: *r = t; *g = p; *b = v; break;
    default: *r = v; *g = p; *b = q; break;
    }
}

inline void MP_RGBtoHSL(float r, float g, float b, float *h, float *s, float *l)
{
    // Every candidate computed, then selected: no branch, so that pixel loops calling this
    // vectorise. A grey colour divides by zero in the candidates it then drops.
    const float mi = MP_FMin(r, MP_FMin(g, b));
    const float ma = MP_FMax(r, MP_FMax(g, b));
    const float lightness = (ma + mi) * 0.5f;
    const bool grey = ma == mi;
    const float d = ma - mi;
    const float upper = d / (2.0f - ma - mi), lower = d / (ma + mi);
    const float fromRed = (g - b) / d + (g < b ? 6.0f : 0.0f);
    const float fromGreen = (b - r) / d + 2.0f;
    const float fromBlue = (r - g) / d + 4.0f;
    const float hue = r == ma ? fromRed : (g == ma ? fromGreen : fromBlue);
    *l = lightness;
    *s = grey ? 0.0f : (lightness > 0.5f ? upper : lower);
    *h = grey ? 0.0f : hue / 6.0f;
}

inline float MP_hue2rgb(float p, float q, float t)
{
    t = t < 0.0f ? t + 1.0f : t;
    t = t > 1.0f ? t - 1.0f : t;
    const float rising = p + (q - p) * 6.0f * t;
    const float falling = p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    float v = t < 2.0f / 3.0f ? falling : p;
    v = t < 1.0f / 2.0f ? q : v;
    return t < 1.0f / 6.0f ? rising : v;
}

inline void MP_HSLtoRGB(float h, float s, float l, float *r, float *g, float *b)
{
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    const bool grey = s == 0.0f;
    const float red = MP_hue2rgb(p, q, h + 1.0f / 3.0f);
    const float green = MP_hue2rgb(p, q, h);
    const float blue = MP_hue2rgb(p, q, h - 1.0f / 3.0f);
    *r = grey ? l : red;
    *g = grey ? l : green;
    *b = grey ? l : blue;
}

// Band weights 0..1 of a colour given as hue, saturation and value; softness 0..1
// widens the band and flattens its falloff.
float MP_SkinToneWeight(float h, float s, float v, float softness);
float MP_SkyColorWeight(float h, float s, float v, float softness);
float MP_GrassColorWeight(float h, float s, float v, float softness);

// Luminance weights: process-wide, 0.2125, 0.7154, 0.0721 until start-up sets its own.
// Presets 1 (equal), 2 (HDTV), 3 (SDTV); other numbers write nothing. Null outputs are
// skipped.
void MP_UI_GetLuminancePreset(int preset, float *r, float *g, float *b);
// Stores the weights divided by their sum when the sum is positive, else unchanged.
void MP_UI_SetLuminanceWeights(float r, float g, float b);
void MP_UI_GetLuminanceWeights(float *r, float *g, float *b);
