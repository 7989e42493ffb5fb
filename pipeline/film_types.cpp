// Film types, colour toning and virtual detail: dock settings played as a short, fixed
// sequence of ordinary operator runs on the image.

#include "post_processing.h"
#include "run_settings.h"

#include "kernel_call.h"
#include "pipeline_hooks.h"

#include "core/engine_state.h"
#include "core/params.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Positions of the film-type record's values.
enum FilmValue {
    // The dock fills an array in this order, so moving an entry changes which value each step
    // reads. The eight palette entries must stay adjacent and in order, because they are looped
    // over and copied to kernel rows as PalRed + i.
    Gradation, Brightness, Contrast, DenoiseSharp, Saturation, Temperature, GrainStrength, GrainSize,
    PalRed, PalOrange, PalYellow, PalGreen, PalCyan, PalBlue, PalPurple, PalMagenta,
    Infrared, ColorizeI, ColorizeR, ColorizeG, ColorizeB, Aura, Vignette, BlackPoint, WhitePoint,
    FilmValueCount
};

// The value the film-type intensity blends towards; NaN for values used as stored.
float neutralValue(int i)
{
    // Each number here is the value at which the matching step in ProcessFilmType is skipped. The
    // two have to change together, or intensity 0 would no longer switch the step off.
    switch (i) {
    case Brightness:
    case Contrast:
    case Saturation:
        return 0.5f;
    case Temperature:
        return 0.36f;
    case GrainStrength:
    case GrainSize:
    case ColorizeR:
    case ColorizeG:
    case ColorizeB:
    case BlackPoint:
    case WhitePoint:
        return NAN;
    default:
        return (i >= PalRed && i <= PalMagenta) ? 0.5f : 0.0f;
    }
}

bool differs(float v, float from)
{
    // Settings that miss the neutral value only by rounding don't cost a kernel run: 0.5004 counts
    // as 0.5.
    return std::fabs(v - from) >= 0.001f;
}

// Clears the rows, lets fill set those of the run and runs the kernel in place.
template <class Fill>
void runWith(const char *kernel, MP_Params &record, uint16_t *image, int width, int height, Fill fill)
{
    // One record serves several kernels in turn, so rows left by the previous one would otherwise
    // be read as settings. Only p is cleared; the record's other members keep what InitParams gave
    // them.
    std::memset(record.p, 0, sizeof(record.p));
    fill(record);
    // The image is both source and destination, so each run works on the result of the one before
    // and the order of the calls shapes the picture.
    PP_RunKernel(kernel, width, height, image, image, &record, -1, 0.0f, 0.0f, true, true);
}

void curve(MP_Params &record, int row, const float y[6], float scale = 1.0f)
{
    // Six points as x, y pairs in slots 0 to 11, evenly spaced from 0 to 1. Point 3 puts 0.6 in
    // slot 6 and y[3] x scale in slot 7.
    for (int i = 0; i < 6; ++i) {
        record.p[row][2 * i] = 0.2f * float(i);
        record.p[row][2 * i + 1] = y[i] * scale;
    }
}

void flatCurve(MP_Params &record, int row)
{
    static const float flat[6] = {1, 1, 1, 1, 1, 1};
    curve(record, row, flat);
}

void layer(MP_Params &record, int row)
{
    // This row follows directly after the kernel's own rows, so its index differs from kernel to
    // kernel and must move along if a row is added.
    record.p[row][0] = 0.0f;
    record.p[row][1] = 100.0f;
}

void colour(MP_Params &record, int row, float r, float g, float b)
{
    // The colour starts at slot 2; slots 0 and 1 stay at the 0 that runWith put there.
    record.p[row][2] = r;
    record.p[row][3] = g;
    record.p[row][4] = b;
}

} // namespace

void CPostProcessing::ProcessFilmType(int fullWidth, int fullHeight, bool, uint16_t *image, int width, int height)
{
    IPostProcessingDockAccess *dock = PP_Dock();
    const int n = m_FilmType;
    float F[FilmValueCount] = {};
    // Without a film type, a dock or a stored record the image stays as it is.
    if (n < 1 || dock == nullptr || !dock->getFilmTypeValues(n, F))
        return;
    const float d = m_FilmTypeIntensity;
    const float g = m_FilmTypeGraining;
    float v[FilmValueCount];
    for (int i = 0; i < FilmValueCount; ++i) {
        const float neutral = neutralValue(i);
        // Intensity 1 gives the stored value and 0 the neutral one: a stored temperature of 0.56
        // at intensity 0.5 gives 0.46. At intensity 0 only the grain and the black and white
        // points below can still act, as they don't pass through this blend.
        v[i] = std::isnan(neutral) ? F[i] : d * F[i] + (1.0f - d) * neutral;
    }
    for (int i = PalRed; i <= PalMagenta; ++i) {
        // The power of 0.75 strengthens small palette shifts and keeps their direction: 0.5625 is
        // 0.0625 above neutral and becomes 0.5 + 0.125 = 0.625. Exactly 0.5 stays 0.5, so an
        // untouched palette is still skipped below.
        const float t = v[i] - 0.5f;
        const float sign = t > 0.0f ? 1.0f : (t < 0.0f ? -1.0f : 0.0f);
        v[i] = 0.5f + sign * std::pow(std::fabs(t), 0.75f);
    }

    const auto record = std::make_unique<MP_Params>();
    InitParams(*record, fullWidth, fullHeight, width, height);
    MP_Params &A = *record;

    // The six hue rows move from an even 0.5 at N = 0 to the weights 0, 0.4, 1, 0.1, 0, 0 at N =
    // 1. At N = 0.5 they are 0.25, 0.45, 0.75, 0.3, 0.25, 0.25.
    if (v[Infrared] > 0.005f) {
        const float N = v[Infrared];
        runWith("MP_calcPixelHueExpose", A, image, width, height, [N](MP_Params &r) {
            const float rest = 0.5f * (1.0f - N);
            r.p[0][0] = rest;
            r.p[1][0] = 0.4f * N + rest;
            r.p[2][0] = N + rest;
            r.p[3][0] = 0.1f * N + rest;
            r.p[4][0] = rest;
            r.p[5][0] = rest;
            layer(r, 6);
        });
    }
    // One moved colour is enough to start the run, which then needs all eight rows, the neutral
    // ones at 0.5 included.
    bool paletteMoved = false;
    for (int i = PalRed; i <= PalMagenta; ++i)
        paletteMoved = paletteMoved || differs(v[i], 0.5f);
    // The palette acts on colours, so it only makes sense before the grey conversion.
    if (paletteMoved && MP_UI_GetFilmTypePrePost() == 0)
        runWith("MP_calcPixelColorPalette", A, image, width, height, [&](MP_Params &r) {
            for (int i = 0; i < 8; ++i)
                r.p[i][0] = v[PalRed + i];
            layer(r, 8);
        });
    if (differs(v[ColorizeI], 0.0f))
        runWith("MP_calcPixelColorMix", A, image, width, height, [&](MP_Params &r) {
            // The intensity weakens the mix amount only; the tint itself is the stored colour,
            // since a blended colour would drift to another hue.
            r.p[0][0] = v[ColorizeI];
            colour(r, 1, F[ColorizeR], F[ColorizeG], F[ColorizeB]);
            layer(r, 2);
        });
    if (differs(v[Vignette], 0.0f))
        runWith("MP_calcPixelVignette", A, image, width, height, [&](MP_Params &r) {
            // Maps the signed setting onto the kernel's scale: -1 becomes 0, 0 becomes 0.5 and 1
            // becomes 1.
            r.p[0][0] = 0.5f * v[Vignette] + 0.5f;
            r.p[1][0] = 0.1f;
            r.p[2][0] = 1.0f;
            r.p[3][0] = 0.5f;
            r.p[3][1] = 0.5f;
            colour(r, 4, 1.0f, 1.0f, 1.0f);
            layer(r, 5);
        });
    if (differs(v[Gradation], 0.0f))
        runWith("MP_calcPixelGradationLagrange", A, image, width, height, [&](MP_Params &r) {
            const float G = v[Gradation];
            // G bends a straight line through six points. At 0.1 the heights are 0, 0.1, 0.35,
            // 0.65, 0.9, 1, an S-curve with more contrast; a negative G flattens the middle
            // instead.
            const float points[12] = {0.0f, 0.0f, 0.2f, 0.2f - G, 0.4f, 0.4f - 0.5f * G,
                                      0.6f, 0.6f + 0.5f * G, 0.8f, 0.8f + G, 1.0f, 1.0f};
            std::memcpy(r.p[0], points, sizeof(points));
            layer(r, 1);
        });
    if (differs(v[Brightness], 0.5f) || differs(v[Contrast], 0.5f))
        runWith("MP_calcPixelBasicTools", A, image, width, height, [&](MP_Params &r) {
            r.p[0][0] = v[Brightness];
            r.p[1][0] = v[Contrast];
            r.p[2][0] = 0.5f;
            flatCurve(r, 3);
            layer(r, 4);
        });
    if (differs(v[DenoiseSharp], 0.0f)) {
        const float S = v[DenoiseSharp];
        // The sign picks the kernel and the size its strength: -0.3 runs the noise reduction at
        // 0.3, and 0.3 the sharpening.
        runWith(S < 0.0f ? "MP_calcPixelDeNoiseAverage" : "MP_calcPixelSharpen", A, image, width, height,
                [S](MP_Params &r) {
                    r.p[0][0] = std::fabs(S);
                    flatCurve(r, 1);
                    layer(r, 2);
                });
    }
    if (differs(v[Saturation], 0.5f))
        runWith("MP_calcPixelColorIntensity", A, image, width, height, [&](MP_Params &r) {
            r.p[0][0] = v[Saturation];
            flatCurve(r, 1);
            layer(r, 2);
        });
    if (differs(v[Temperature], 0.36f))
        runWith("MP_calcPixelColorTemperature", A, image, width, height, [&](MP_Params &r) {
            r.p[0][0] = v[Temperature];
            flatCurve(r, 1);
            layer(r, 2);
        });
    if (differs(g, 0.0f))
        runWith("MP_calcPixelAddGrain", A, image, width, height, [&](MP_Params &r) {
            static const float grainCurve[6] = {1.0f, 0.8f, 0.65f, 0.52f, 0.41f, 0.31f};
            // The amount comes from the separate graining setting and the size straight from the
            // stored record, so the film intensity scales neither.
            r.p[0][0] = g;
            r.p[1][0] = F[GrainSize];
            curve(r, 2, grainCurve);
            layer(r, 3);
        });
    if (differs(v[Aura], 0.0f))
        runWith("MP_calcPixelGaussAura", A, image, width, height, [&](MP_Params &r) {
            r.p[0][0] = 0.2f;
            r.p[1][0] = v[Aura];
            r.p[2][0] = 0.25f * v[Aura];
            layer(r, 3);
        });
    // Neutral here means black at 0 and white at 1. The stored points apply in full at any
    // intensity.
    if (differs(F[BlackPoint], 0.0f) || differs(F[WhitePoint], 1.0f))
        runWith("MP_calcPixelmanualbwpoint", A, image, width, height, [&](MP_Params &r) {
            r.p[0][0] = F[BlackPoint];
            r.p[1][0] = F[WhitePoint];
            layer(r, 2);
        });
}

void CPostProcessing::ProcessColorTones(int fullWidth, int fullHeight, bool, uint16_t *image, int width, int height,
                                        int toneType, float opacity, float saturation)
{
    struct ToneRun {
        bool secondColour;
        float y[6];
    };
    struct ToneType {
        // Only the first `runs` entries are used. Each run carries its tint strength at six evenly
        // spaced points and says whether it uses the chosen hue or the opposite one. Types 5 to 7
        // pair a falling curve with a rising one, so the two tints take opposite ends of the
        // range.
        int runs;
        ToneRun run[2];
    };
    // Two-run types tint with the opposite hue first.
    static const ToneType types[8] = {
        {1, {{false, {1, 1, 1, 1, 1, 1}}}},
        {1, {{false, {1, 0.9f, 0.7f, 0.3f, 0.1f, 0}}}},
        {1, {{false, {0, 0.1f, 0.3f, 0.7f, 0.9f, 1}}}},
        {1, {{false, {0, 0.5f, 0.9f, 0.9f, 0.5f, 0}}}},
        {2, {{true, {1, 0.9f, 0.7f, 0.3f, 0.1f, 0}}, {false, {0, 0.35f, 0.6f, 0.75f, 0.9f, 1}}}},
        {2, {{true, {1, 0.6f, 0.2f, 0.05f, 0.02f, 0}}, {false, {0, 0.05f, 0.1f, 0.3f, 0.8f, 1}}}},
        {2, {{true, {1, 0.9f, 0.65f, 0.36f, 0.09f, 0}}, {false, {0, 0.09f, 0.36f, 0.65f, 0.9f, 1}}}},
        {2, {{true, {1, 0.8f, 0.1f, 0.1f, 0.8f, 1}}, {false, {0, 0.14f, 0.85f, 0.85f, 0.14f, 0}}}},
    };
    // Types count from 1, while the table is indexed from 0; this check keeps toneType - 1 inside
    // it.
    if (toneType < 1 || toneType > 8)
        return;
    IPostProcessingDockAccess *dock = PP_Dock();
    const int code = dock ? dock->getColorTonesProtectCode() : 0;
    // This has to come before the first kernel run, while the image is still unchanged;
    // ApplyProtectionMask closes the pair with the same code after the last one.
    PrepareProtectionMask(code, image, fullWidth, fullHeight, width, height);

    float hue = dock ? dock->getColorTonesHue() : 0.0f;
    // Half a turn around a hue circle of length 1: 0.7 gives 1.2 and wraps to 0.2.
    float opposite = hue + 0.5f;
    if (opposite > 1.0f)
        opposite -= 1.0f;
    float colours[2][3];
    PP_ColorTonesColor(hue, &colours[0][0], &colours[0][1], &colours[0][2]);
    PP_ColorTonesColor(opposite, &colours[1][0], &colours[1][1], &colours[1][2]);
    for (auto &c : colours)
        PP_SaturateColorTone(c[0], c[1], c[2], saturation, &c[0], &c[1], &c[2]);

    const auto record = std::make_unique<MP_Params>();
    InitParams(*record, fullWidth, fullHeight, width, height);
    const ToneType &type = types[toneType - 1];
    for (int i = 0; i < type.runs; ++i) {
        const ToneRun &run = type.run[i];
        const float *c = colours[run.secondColour ? 1 : 0];
        runWith("MP_calcPixelSepia", *record, image, width, height, [&](MP_Params &r) {
            // Opacity scales the curve's heights, not the colour: at 0.5 a point of 0.9 becomes
            // 0.45.
            curve(r, 0, run.y, opacity);
            colour(r, 1, c[0], c[1], c[2]);
            layer(r, 2);
        });
    }
    ApplyProtectionMask(code, image, width, height);
}

void CPostProcessing::ProcessVirtualDetail(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int width,
                                           int height)
{
    // Thumbnails leave before any progress report or mask work.
    if (thumbnail)
        return;
    IPostProcessingHost &host = PP_Host();
    host.setProgress(44, 0.0f);
    IPostProcessingDockAccess *dock = PP_Dock();
    const int code = dock ? dock->getVirtualDetailProtectCode() : 0;
    PrepareProtectionMask(code, image, fullWidth, fullHeight, width, height);

    const unsigned categories = dock ? dock->getVirtualDetailCategories() : 0u;
    float strength = 0.0f;
    float sliders[7] = {};
    if (dock)
        dock->getVirtualDetailValues(&strength, sliders);
    // Counted beforehand so that progress can be given as a share of the chosen categories. With
    // bits 0 and 2 set there are two runs, reported as 0.5 and 1.
    int selected = 0;
    for (int j = 0; j < 8; ++j)
        selected += (categories >> j) & 1u;

    const auto record = std::make_unique<MP_Params>();
    InitParams(*record, fullWidth, fullHeight, width, height);
    int done = 0;
    for (int j = 0; j < 8; ++j) {
        if (((categories >> j) & 1u) == 0)
            continue;
        // The runs work in place, so each chosen category adds its structure on top of the earlier
        // ones. Strength and the seven sliders are the same for all; only row 0 changes with j.
        runWith("MP_calcPixelAddMicroStructure", *record, image, width, height, [&](MP_Params &r) {
            // The kernel turns 7 j / 55 into its first texture number, 1000 + 7 j.
            r.p[0][0] = 7.0f * float(j) / 55.0f;
            r.p[1][0] = strength;
            for (int i = 0; i < 7; ++i)
                r.p[2 + i][0] = sliders[i];
            layer(r, 9);
        });
        ++done;
        host.setProgress(44, float(done) / float(std::max(1, selected)));
    }
    // Reached even when no category is chosen, so the mask prepared above is always matched by
    // this call and progress still ends at 1.
    ApplyProtectionMask(code, image, width, height);
    host.setProgress(44, 1.0f);
}
