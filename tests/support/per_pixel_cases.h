#pragma once
// The per-pixel operators with one fixed setting each, shared by the regression test of
// their outputs (tests/engine/operators/per_pixel_operators_test.cpp) and the benchmark
// that times them against a memcpy (bench/engine/operators/per_pixel_operators_bench.cpp).
// The regression test holds hashes of the outputs for these settings: a change here is a
// change of the recorded results.

#include "core/params.h"

#include <cstdint>
#include <span>
#include <string>

namespace qm_per_pixel
{

struct Case {
    const char *name; // kernel name, run through the dispatcher
    int layerRow;     // -1: the operator has no final mix, only its direct path is run
    int geometryRow;  // -1: none
    void (*set)(MP_Params &);
    // Run between two images: the source is the original, the destination holds the
    // current image the operator also reads.
    bool readsDestination = false;
    // A second setting of an operator listed already, for a branch the first one misses.
    const char *variant = nullptr;
};

// The ways through the operator frame a case is run in.
enum class Path {
    Direct,       // no mode, full opacity, no geometry: the operator's own fast rows
    Opacity,      // opacity 60 %: the plain final mix
    ModeGeometry, // hard light at 85 % within two soft shapes
    HsvMode,      // the HSV colour mode at full opacity
};
constexpr Path kPaths[] = {Path::Direct, Path::Opacity, Path::ModeGeometry, Path::HsvMode};

inline const char *pathName(Path path);

// The key of a case's result on a path: the path, and the variant after a slash.
inline std::string resultKey(const Case &c, Path path)
{
    return c.variant ? std::string(pathName(path)) + "/" + c.variant : std::string(pathName(path));
}

inline const char *pathName(Path path)
{
    switch (path) {
    case Path::Direct: return "direct";
    case Path::Opacity: return "opacity";
    case Path::ModeGeometry: return "mode+geometry";
    case Path::HsvMode: return "hsv-mode";
    }
    return "?";
}

inline void curve(MP_Params &p, int row, const float (&y)[6])
{
    for (int i = 0; i < 6; ++i) {
        p.p[row][2 * i] = 0.2f * float(i);
        p.p[row][2 * i + 1] = y[i];
    }
}

inline void sliders(MP_Params &p, std::initializer_list<float> values)
{
    int row = 0;
    for (float v : values)
        p.p[row++][0] = v;
}

inline void colour(MP_Params &p, int row, float r, float g, float b)
{
    p.p[row][2] = r;
    p.p[row][3] = g;
    p.p[row][4] = b;
}

constexpr float kMask[6] = {0.3f, 0.6f, 0.9f, 1.0f, 0.8f, 0.5f};
constexpr float kLift[6] = {0.0f, 0.26f, 0.47f, 0.66f, 0.84f, 1.0f};
constexpr float kBend[6] = {0.0f, 0.15f, 0.36f, 0.62f, 0.83f, 1.0f};
constexpr float kSteep[6] = {0.0f, 0.1f, 0.35f, 0.7f, 0.9f, 0.97f};

inline std::span<const Case> cases()
{
    static const Case table[] = {
        {"MP_calcPixelBasicTools", 4, 5, [](MP_Params &p) { sliders(p, {0.6f, 0.7f, 0.4f}); curve(p, 3, kMask); }},
        {"MP_calcPixelbwpoint", -1, -1, [](MP_Params &) {}},
        {"MP_calcPixelmanualbwpoint", 2, 3, [](MP_Params &p) { sliders(p, {0.2f, 0.7f}); }},
        {"MP_calcPixelautomaticbwpoint", 0, 1, [](MP_Params &) {}},
        {"MP_calcPixelManualRGBpoint", 6, 7,
         [](MP_Params &p) { sliders(p, {0.1f, 0.8f, 0.2f, 0.6f, 0.05f, 0.9f}); }},
        {"MP_calcPixelSyntheticExposePicture", -1, -1, [](MP_Params &p) { sliders(p, {0.7f}); }},
        {"MP_calcPixelReExposePicture", -1, -1, [](MP_Params &p) { sliders(p, {0.6f, 0.3f}); }},
        {"MP_calcPixelGreyscale", 6, 7, [](MP_Params &p) { sliders(p, {0.3f, 0.5f, 0.6f, 0.5f, 0.4f, 0.7f}); }},
        {"MP_calcPixelColorFilter", 3, 4, [](MP_Params &p) { sliders(p, {0.1f, 0.3f, 0.2f}); }},
        {"MP_calcPixelColorIntensity", 2, 3, [](MP_Params &p) { sliders(p, {0.7f}); curve(p, 1, kMask); }},
        {"MP_calcPixelColorVibrance", 2, 3, [](MP_Params &p) { sliders(p, {0.3f}); curve(p, 1, kMask); }},
        {"MP_calcPixelSmartColorVibrance", 2, 3, [](MP_Params &p) { sliders(p, {0.8f}); curve(p, 1, kMask); }},
        {"MP_calcPixelExposureValue", 2, 3, [](MP_Params &p) { sliders(p, {0.7f, 0.6f}); }},
        {"MP_calcPixelExposureValue", 2, 3, [](MP_Params &p) { sliders(p, {0.2f, 0.3f}); }, false, "darkening"},
        {"MP_calcPixelOriginalBlend", 2, 3, [](MP_Params &p) { sliders(p, {0.8f}); curve(p, 1, kMask); }, true},
        {"MP_calcPixelColorMix", 2, 3, [](MP_Params &p) { sliders(p, {0.4f}); colour(p, 1, 0.9f, 0.5f, 0.2f); }},
        {"MP_calcPixelColorTemperature", 2, 3, [](MP_Params &p) { sliders(p, {0.6f}); curve(p, 1, kMask); }},
        {"MP_calcPixelRGBTransform", 9, 10,
         [](MP_Params &p) { sliders(p, {0.05f, 0.4f, 0.9f, 0.1f, 0.5f, 0.95f, 0.0f, 0.7f, 0.8f}); }},
        {"MP_calcPixelWeighedRGB", 3, 4, [](MP_Params &p) { sliders(p, {0.3f, 0.5f, 0.2f}); }},
        {"MP_calcPixelColorTint", 2, 3, [](MP_Params &p) { sliders(p, {0.4f}); curve(p, 1, kMask); }},
        {"MP_calcPixelRedEyes", 1, 2, [](MP_Params &p) { sliders(p, {0.8f}); }},
        {"MP_calcPixelHighlightProtect", 3, 4, [](MP_Params &p) { sliders(p, {0.2f, 0.7f, 0.6f}); }},
        {"MP_calcPixelLightShadow", 4, 5, [](MP_Params &p) { sliders(p, {0.7f, 0.2f, 0.3f, 0.6f}); }},
        {"MP_calcPixelColorLightShadow", 2, 3, [](MP_Params &p) { sliders(p, {0.7f, 0.3f}); }},
        {"MP_calcPixelBalanceShadowLight", 2, 3, [](MP_Params &p) { sliders(p, {0.9f, 0.8f}); }},
        {"MP_calcPixelBalanceRGBShadowLight", 6, 7,
         [](MP_Params &p) { sliders(p, {0.9f, 0.4f, 0.3f, 0.8f, 0.7f, 0.95f}); }},
        {"MP_calcPixelColorHarmonic", 7, 8,
         [](MP_Params &p) { sliders(p, {0.0f, 0.7f, 0.6f, 0.4f, 0.7f, 0.5f, 0.5f}); }},
        {"MP_calcPixelHSL", 4, 5, [](MP_Params &p) { sliders(p, {0.6f, 0.7f, 0.45f}); curve(p, 3, kMask); }},
        {"MP_calcPixelAdjustHSL", 5, 6,
         [](MP_Params &p) { sliders(p, {0.7f, 0.8f, 0.6f, 0.3f}); colour(p, 4, 0.8f, 0.4f, 0.2f); }},
        {"MP_calcPixelHueShift", 6, 7, [](MP_Params &p) { sliders(p, {0.6f, 0.4f, 0.7f, 0.3f, 0.55f, 0.45f}); }},
        {"MP_calcPixelHueExpose", 6, 7, [](MP_Params &p) { sliders(p, {0.6f, 0.4f, 0.7f, 0.3f, 0.55f, 0.45f}); }},
        {"MP_calcPixelVignette", 5, 6,
         [](MP_Params &p) {
             sliders(p, {0.3f, 0.4f, 0.5f});
             p.p[3][0] = 0.45f;
             p.p[3][1] = 0.55f;
             colour(p, 4, 1.0f, 0.8f, 0.6f);
         }},
        {"MP_calcPixelCenterLight", 4, 5,
         [](MP_Params &p) {
             sliders(p, {0.7f, 0.4f, 0.5f});
             p.p[3][0] = 0.5f;
             p.p[3][1] = 0.4f;
         }},
        // The exponents' ends: up to 8 towards the borders, and down to 0 there.
        {"MP_calcPixelCenterLight", 4, 5,
         [](MP_Params &p) {
             sliders(p, {0.0f, 0.0f, 0.0f});
             p.p[3][0] = 0.2f;
             p.p[3][1] = 0.7f;
         },
         false, "steepest"},
        {"MP_calcPixelCenterLight", 4, 5,
         [](MP_Params &p) {
             sliders(p, {1.0f, 1.0f, 0.0f});
             p.p[3][0] = 0.5f;
             p.p[3][1] = 0.5f;
         },
         false, "flattest"},
        {"MP_calcPixelGradationLagrange", 1, 2, [](MP_Params &p) { curve(p, 0, kLift); }},
        {"MP_calcPixelLogGradationLagrange", 1, 2, [](MP_Params &p) { curve(p, 0, kLift); }},
        {"MP_calcPixelColorGradation", 3, 4,
         [](MP_Params &p) {
             curve(p, 0, kLift);
             curve(p, 1, kBend);
             curve(p, 2, kSteep);
         }},
        {"MP_calcPixelLogColorGradation", 3, 4,
         [](MP_Params &p) {
             curve(p, 0, kLift);
             curve(p, 1, kBend);
             curve(p, 2, kSteep);
         }},
        {"MP_calcPixelWeighedBW", 1, 2, [](MP_Params &p) { sliders(p, {0.8f}); }},
        {"MP_calcPixelHalfWeighedBW", 1, 2, [](MP_Params &p) { sliders(p, {0.7f}); }},
        {"MP_calcPixelAdjustLuminance", 8, 9,
         [](MP_Params &p) { sliders(p, {0.14f, 0.26f, 0.37f, 0.47f, 0.58f, 0.68f, 0.79f, 0.9f}); }},
        {"MP_calcPixelpercentbwpoint", 3, 4, [](MP_Params &p) { sliders(p, {0.4f, 0.5f, 0.6f}); }},
        {"MP_calcPixelWhitebalance", 1, 2, [](MP_Params &p) { colour(p, 0, 0.6f, 0.5f, 0.4f); }},
        {"MP_calcPixelBleachBypass", 3, 4, [](MP_Params &p) { sliders(p, {0.6f, 0.5f}); curve(p, 2, kMask); }},
        {"MP_calcPixelSinCity", 2, 3, [](MP_Params &p) { curve(p, 0, kBend); colour(p, 1, 0.9f, 0.2f, 0.1f); }},
        {"MP_calcPixelSinCity", 2, 3, [](MP_Params &p) { curve(p, 0, kBend); colour(p, 1, 0.0f, 1.0f, 0.0f); }, false,
         "green"},
        {"MP_calcPixelInvSinCity", 2, 3, [](MP_Params &p) { curve(p, 0, kBend); colour(p, 1, 0.2f, 0.3f, 0.9f); }},
        {"MP_calcPixelNegative", 0, 1, [](MP_Params &) {}},
        {"MP_calcPixelSepia", 2, 3, [](MP_Params &p) { curve(p, 0, kMask); colour(p, 1, 0.7f, 0.5f, 0.3f); }},
        {"MP_calcPixelGammaColor", 3, 4, [](MP_Params &p) { sliders(p, {0.3f, 0.5f, 0.7f}); }},
        {"MP_calcPixelColorBalance", 3, 4, [](MP_Params &p) { sliders(p, {0.45f, 0.5f, 0.6f}); }},
        {"MP_calcPixelColorExchange", 3, 4, [](MP_Params &p) { sliders(p, {0.3f, 0.2f, 0.6f}); }},
        {"MP_calcPixelSigmoidColor", 6, 7, [](MP_Params &p) { sliders(p, {0.4f, 0.5f, 0.6f, 0.3f, 0.5f, 0.7f}); }},
        {"MP_calcPixelColorSpaceConversion", -1, -1,
         [](MP_Params &p) {
             const float a[9] = {0.4360747f, 0.3850649f, 0.1430804f, 0.2225045f, 0.7168786f,
                                 0.0606169f, 0.0139322f, 0.0971045f, 0.7141733f};
             const float b[9] = {3.1338561f, -1.6168667f, -0.4906146f, -0.9787684f, 1.9161415f,
                                 0.0334540f, 0.0719453f,  -0.2289914f, 1.4052427f};
             for (int i = 0; i < 9; ++i) {
                 p.p[3][i] = a[i];
                 p.p[4][i] = b[i];
             }
         }},
        {"MP_calcPixelColorPalette", 8, 9,
         [](MP_Params &p) { sliders(p, {0.7f, 0.4f, 0.6f, 0.5f, 0.8f, 0.3f, 0.55f, 0.6f}); }},
        {"MP_calcPixelColorSpectrum", 8, 9,
         [](MP_Params &p) { sliders(p, {0.7f, 0.4f, 0.6f, 0.5f, 0.8f, 0.3f, 0.55f, 0.6f}); }},
        {"MP_calcPixelExtendedColorSpectrum", 8, 9,
         [](MP_Params &p) { sliders(p, {0.7f, 0.4f, 0.6f, 0.5f, 0.8f, 0.3f, 0.55f, 0.6f}); }},
        {"MP_calcPixelDynamicLuminance", 2, 3, [](MP_Params &p) { sliders(p, {0.7f, 0.4f}); }},
        {"MP_calcPixelDoubleDynamicLuminance", 2, 3, [](MP_Params &p) { sliders(p, {0.3f, 0.6f}); }},
        {"MP_calcPixelHistogramEqualize", 1, 2, [](MP_Params &p) { sliders(p, {0.8f}); }},
    };
    return table;
}

// The record of one case on one path: the usual luminance weights, black and white
// points for the stretches that read them, the case's sliders, then the layer row and
// the geometry row of the path.
inline void fillRecord(MP_Params &p, const Case &c, Path path)
{
    p = MP_Params{};
    p.loopstep = 1;
    p.lumr = 0.2125f;
    p.lumg = 0.7154f;
    p.lumb = 0.0721f;
    p.lummin = 0.08f;
    p.lummax = 0.85f;
    p.previewscalingfactor = 1.0f;
    p.unit_kernel_multiplier = 1.0f;
    p.kernel_exponent = 2.0f;
    c.set(p);
    if (c.layerRow < 0)
        return;
    const float modes[] = {0.0f, 0.0f, 13.0f, 52.0f};
    const float opacities[] = {100.0f, 60.0f, 85.0f, 100.0f};
    p.p[c.layerRow][0] = modes[int(path)];
    p.p[c.layerRow][1] = opacities[int(path)];
    if (path == Path::ModeGeometry && c.geometryRow >= 0) {
        // A large soft additive ellipse and a subtractive one inside it.
        const float shapes[2][8] = {{1, 0.35f, 0.4f, 0.2f, 0.5f, 1.0f, 0.45f, 0.5f},
                                    {2, 0.1f, 0.12f, 0.5f, 0.8f, 0.8f, 0.5f, 0.45f}};
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < 8; ++i)
                p.p[c.geometryRow][8 * s + i] = shapes[s][i];
    }
}

// The colour sample the colour harmonic reads (slot 950): a 50 x 50 sweep of hues.
inline void sampleColours(uint16_t *pixels)
{
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            uint16_t *px = pixels + (y * 50 + x) * 3;
            px[0] = uint16_t(x * 1337);
            px[1] = uint16_t(y * 1000 + 5000);
            px[2] = uint16_t((x + y) * 300);
        }
}

// A fixed pseudo-random RGB16 image: mostly smooth colours with noise, and scattered
// greys, pure black and white, saturated primaries and single zero or full channels, so
// that every branch of the colour conversions is taken.
inline void randomImage(uint16_t *pixels, int width, int height, uint32_t seed)
{
    uint32_t state = seed;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint16_t *px = pixels + (size_t(y) * size_t(width) + size_t(x)) * 3;
            const uint32_t kind = next() % 256;
            const uint16_t a = uint16_t(next() >> 16), b = uint16_t(next() >> 16), c = uint16_t(next() >> 16);
            switch (kind) {
            case 0: px[0] = px[1] = px[2] = 0; break;
            case 1: px[0] = px[1] = px[2] = 65535; break;
            case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: px[0] = px[1] = px[2] = a; break;
            case 10: case 11: case 12: case 13: px[0] = a; px[1] = 0; px[2] = 0; break;
            case 14: case 15: case 16: case 17: px[0] = 65535; px[1] = b; px[2] = c; break;
            case 18: case 19: case 20: case 21: px[0] = a; px[1] = a; px[2] = c; break;
            default: {
                // Smooth colour across the image with a little noise.
                const float fx = float(x) / float(width), fy = float(y) / float(height);
                const float v[3] = {0.15f + 0.7f * fx, 0.2f + 0.6f * fy, 0.85f - 0.6f * fx * fy};
                const uint16_t noise[3] = {a, b, c};
                for (int k = 0; k < 3; ++k) {
                    const int level = int(v[k] * 65535.0f) + int(noise[k] % 2049) - 1024;
                    px[k] = uint16_t(level < 0 ? 0 : (level > 65535 ? 65535 : level));
                }
            }
            }
        }
}

} // namespace qm_per_pixel
