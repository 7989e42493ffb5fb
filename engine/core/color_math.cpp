/*
 * Scores how well a colour fits three hue bands and keeps the luminance weights that the whole
 * process shares. The three band functions hold no state: each builds a linear hue falloff around
 * a centre, multiplies in saturation and value terms, and raises the product to a power that drops
 * as softness grows. The luminance part is a setter and a getter around three atomics, plus a
 * preset lookup that only hands numbers back, so a preset takes effect once its caller passes them
 * to the setter.
 */
#include "core/color_math.h"

#include <atomic>

namespace {

// Written by the GUI thread (start-up, options window, a loaded project); read by
// calculations on other threads too (the preset previews), even while it writes them.
std::atomic<float> g_lumR{0.2125f};
std::atomic<float> g_lumG{0.7154f};
std::atomic<float> g_lumB{0.0721f};

} // namespace

// The band centre is 0.113 after the shift, which is an incoming hue of 0.083. Saturation counts
// fully at 0.35 and value from 0.6 upwards; a saturation or value of 0 gives weight 0.
float MP_SkinToneWeight(float h, float s, float v, float softness)
{
    // Skin hues straddle red: shift them so reddish hues just below 1 continue the band.
    h += 0.03f;
    // Example: hue 0.98 becomes 1.01 and wraps to 0.01, a distance of 0.103 from the centre. That
    // is inside the band at softness 1 (width 0.113) but outside it at softness 0 (width 0.0565).
    if (h >= 1.0f)
        h -= 1.0f;
    const float width = (softness * 0.5f + 0.5f) * 0.113f;
    const float distance = std::fabs(0.113f - h);
    if (distance > width)
        return 0.0f;
    float w = 1.0f - distance / width;
    // The square root makes the fall towards grey slower at first: saturation 0.0875, a quarter of
    // 0.35, still keeps half the weight. Above the peak the fall is linear, with half left at
    // 0.675.
    if (s < 0.35f)
        w *= std::sqrt(1.0f - std::fabs(0.35f - s) / 0.35f);
    else
        w *= 1.0f - std::fabs(0.35f - s) / 0.65f;
    if (v < 0.6f)
        w *= 1.0f - std::fabs(0.6f - v) / 0.6f;
    // The exponent runs from 1 at softness 0 to 0.15 at softness 1, so a weight of 0.5 stays 0.5
    // or rises to about 0.9.
    return std::pow(w, (1.0f - softness) * 0.85f + 0.15f);
}

// The centre is hue 0.6 and the widest band ends at 0.475 and 0.725, so no wrap at red is needed.
// Saturation peaks at 0.7, linear below and a square root above, the reverse of the skin band.
float MP_SkyColorWeight(float h, float s, float v, float softness)
{
    const float width = (softness * 0.5f + 0.5f) * 0.125f;
    const float distance = std::fabs(0.6f - h);
    if (distance > width)
        return 0.0f;
    float w = 1.0f - distance / width;
    if (s < 0.7f)
        w *= 1.0f - std::fabs(0.7f - s) / 0.7f;
    else
        w *= std::sqrt(1.0f - std::fabs(0.7f - s) / 0.3f);
    float base = 0.0f;
    if (v >= 0.1f) {
        const float lift = v - 0.1f;
        base = lift * w / 0.9f;
        // Dark blues are rarely sky: fade them out steeply below 0.45.
        if (v < 0.45f) {
            // Applied twice to get a square. At value 0.275 the lift is 0.175, so the factor is
            // 0.25; at 0.45 it reaches 1 and joins the undamped branch without a step.
            base *= lift / 0.35f;
            base *= lift / 0.35f;
        }
    }
    return std::pow(base, (1.0f - softness) * 0.8f + 0.2f);
}

// Centre hue 0.31, half-width 0.0865 to 0.173. The tests on saturation and value keep the roots
// from seeing negative numbers, and colours at or below either limit end with weight 0.
float MP_GrassColorWeight(float h, float s, float v, float softness)
{
    const float width = (softness * 0.5f + 0.5f) * 0.173f;
    const float distance = std::fabs(0.31f - h);
    if (distance > width)
        return 0.0f;
    float base = 0.0f;
    if (s > 0.025f)
        base = (1.0f - distance / width) * std::sqrt((s - 0.025f) / 0.975f);
    // A fourth root, so that dark greens count early: value 0.0906 already gives a factor of about
    // 0.5.
    if (v > 0.03f)
        base *= std::sqrt(std::sqrt((v - 0.03f) / 0.97f));
    else
        base = 0.0f;
    return std::pow(base, (1.0f - softness) * 0.8f + 0.2f);
}

void MP_UI_GetLuminancePreset(int preset, float *r, float *g, float *b)
{
    float wr, wg, wb;
    switch (preset) {
    case 1: wr = 0.3333f; wg = 0.3333f; wb = 0.3333f; break;
    case 2: wr = 0.2125f; wg = 0.7154f; wb = 0.0721f; break;
    case 3: wr = 0.299f; wg = 0.587f; wb = 0.114f; break;
    // The locals have no value for an unknown preset, so the function leaves before it touches an
    // output.
    default: return;
    }
    if (r)
        *r = wr;
    if (g)
        *g = wg;
    if (b)
        *b = wb;
}

void MP_UI_SetLuminanceWeights(float r, float g, float b)
{
    // Weights of 2, 1, 1 are stored as 0.5, 0.25, 0.25. The test on the sum keeps three zeros from
    // being divided by zero.
    const float sum = r + g + b;
    if (sum > 0.0f) {
        r /= sum;
        g /= sum;
        b /= sum;
    }
    g_lumR = r;
    g_lumG = g;
    g_lumB = b;
}

void MP_UI_GetLuminanceWeights(float *r, float *g, float *b)
{
    if (r)
        *r = g_lumR;
    if (g)
        *g = g_lumG;
    if (b)
        *b = g_lumB;
}
