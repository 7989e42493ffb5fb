/*
 * Checks the photo style operators by comparing each with its own chain of simpler operators. A
 * table from styleCases holds, for each style, its slider values and the steps expected from them;
 * styleParams turns a case into a parameter record, run calls the style by name, and handChain
 * replays the steps on a copy of the same record. Further tests cover skipped steps, progress,
 * blending, geometry, failure, abort, extreme settings and recorded hashes. The abort flag, the
 * progress reporter and the geometry buffers outlive a single call, so the fixture resets them
 * after each test.
 */
#include "operators/styles/photo_styles.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/kernel_shape.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "operators/detail/bilateral_variance.h"
#include "operators/detail/denoise_average.h"
#include "operators/detail/edge_enhancers.h"
#include "operators/detail/local_contrast.h"
#include "operators/detail/sharpen.h"
#include "operators/detail/soft_contrast.h"
#include "operators/effects/chromatic_move.h"
#include "operators/effects/film_grain.h"
#include "operators/effects/focus.h"
#include "operators/effects/fractal_grain.h"
#include "operators/effects/image_bloom.h"
#include "operators/tone/basic_tools.h"
#include "operators/tone/bleach_bypass.h"
#include "operators/tone/channel_curves.h"
#include "operators/tone/channel_power_curves.h"
#include "operators/tone/color_intensity.h"
#include "operators/tone/color_mix.h"
#include "operators/tone/dynamic_luminance.h"
#include "operators/tone/gradation_curves.h"
#include "operators/tone/grey_conversion.h"
#include "operators/tone/light_shadow.h"
#include "operators/tone/sepia_tint.h"
#include "operators/tone/vignette_center_light.h"
#include "operators/tone/weighed_bw_point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace photo_styles_test
{

using namespace tone_test;

using Curve = std::array<float, 12>;

// Six points at x = 0, 0.2 ... 1.
Curve curve(float y0, float y1, float y2, float y3, float y4, float y5)
{
    // The points are stored as x, y pairs in one flat row, so the y values sit at the odd
    // positions: y2 lands at index 5, after its x of 0.4.
    return {0.0f, y0, 0.2f, y1, 0.4f, y2, 0.6f, y3, 0.8f, y4, 1.0f, y5};
}
// Zero at both ends, so the darkest and brightest ends of the mask differ from the middle; a style
// that passed a full mask instead would give a different record from the one the step builds.
const Curve kBell = curve(0.0f, 0.8f, 1.0f, 1.0f, 0.8f, 0.0f);
const Curve kFull = curve(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);

// One operator of a chain as the tables list it: the entry, its layer and geometry rows,
// the reach its kernel is refilled for (0: none) and the rows it is given.
struct HandStep {
    // The function that is called directly, without the lookup by name that run uses for the whole
    // style.
    OperatorEntry entry;
    int layerRow;
    int geometryRow;
    // Given at full size, before the preview scale. A step with 0 works with whatever kernel the
    // record already holds: that of an earlier step, or the one styleParams built for a reach of
    // 3.
    int reach;
    // Runs last, after the layer and geometry rows are reset, so a step may also set its own layer
    // mode or opacity here.
    std::function<void(MP_Params &)> rows;
};

// Overwrites the first twelve entries of the row, so it must not share a row with a colour, whose
// values lie at columns 2 to 4.
void setCurve(MP_Params &p, int row, const Curve &points)
{
    std::copy(points.begin(), points.end(), p.p[row]);
}

// Columns 0 and 1 are left alone. The colour starts at column 2 in the styles' rows and in the
// steps' rows alike, so both sides of a comparison use the same layout.
void setColour(MP_Params &p, int row, float r, float g, float b)
{
    p.p[row][2] = r;
    p.p[row][3] = g;
    p.p[row][4] = b;
}

// The steps run by hand on one copy of the style's record, as a user could run them one
// after another: the first from the source into the work image, the rest on it.
Image handChain(const Image &source, int width, int height, const MP_Params &style, const std::vector<HandStep> &steps)
{
    // One copy serves the whole chain and is not cleared between steps. A row that a step does not
    // set still holds a slider of the style or a value of an earlier step, so a new step has to
    // fill the rows its operator depends on.
    auto copy = std::make_unique<MP_Params>(style);
    // The entries take a pointer to writable samples, so the const source is copied before it is
    // handed over.
    Image input = source;
    Image work(source.size());
    bool first = true;
    for (const HandStep &step : steps) {
        // Normal mode at full opacity is the default for a step, because the mixing by the style's
        // own layer row belongs to the whole chain. Setting it before step.rows matters: focusStep
        // then replaces it with mode 6 and opacity 70 for an i of 0.7.
        copy->p[step.layerRow][0] = 0.0f;
        copy->p[step.layerRow][1] = 100.0f;
        // The steps number their rows independently of the style, so this row may hold something
        // else by now. For the grain step of Holga it is row 4, the style's layer row with its
        // opacity of 100, which would otherwise be read as geometry settings.
        std::fill(std::begin(copy->p[step.geometryRow]), std::end(copy->p[step.geometryRow]), 0.0f);
        step.rows(*copy);
        // The scaled reach is cut to a whole number: at a preview scale of 0.05 and a multiplier
        // of 1, a reach of 50 gives 2.5 and so 2, and 150 gives 7.5 and so 7. The style has to
        // round in the same way, since the images are compared bit for bit.
        if (step.reach > 0)
            MP_CalcKernelLx(int(copy->previewscalingfactor * float(step.reach) * copy->unit_kernel_multiplier),
                            copy.get());
        // Only the first step reads the input; from then on work is both source and destination,
        // so the result of each step is what the next one sees. The 6 is the bytes per pixel of
        // three 16 bit channels.
        EXPECT_EQ(step.entry(width, height, first ? input.data() : work.data(), work.data(), 6, 6, copy.get()), 0);
        first = false;
    }
    return work;
}

// ---- The steps of each chain.

HandStep luminanceStep(float l)
{
    // The value is captured by copy, because the function is called later, from handChain, when
    // the arguments of this factory are gone. The other factories do the same.
    return {MP_calcPixelDynamicLuminance, 2, 3, 0, [l](MP_Params &p) {
                p.p[0][0] = l;
                p.p[1][0] = 0.0f;
            }};
}

HandStep grainStep(float k)
{
    // Only the amount varies with the style. Indian summer and Cross do not share all of this:
    // Cross uses this step, while Indian summer builds its own because its mask starts and ends at
    // 0.3 instead of 0.
    return {MP_calcPixelAddGrain, 3, 4, 0, [k](MP_Params &p) {
                p.p[0][0] = k;
                p.p[1][0] = 0.1f;
                setCurve(p, 2, kBell);
            }};
}

// Where a reach is given, the radius in row 0 is that reach divided by 500: 25 goes with 0.05, 150
// with 0.3 and 500 with 1. Keep the two together when a step changes. With a reach of 0 the radius
// is set alone and the kernel stays as it is.
HandStep localContrastStep(int reach, float radius, float strength, const Curve &mask)
{
    return {MP_calcPixelLocalContrast, 3, 4, reach, [=](MP_Params &p) {
                p.p[0][0] = radius;
                p.p[1][0] = strength;
                setCurve(p, 2, mask);
            }};
}

HandStep basicToolsStep(float brightness, float contrast, float gamma, const Curve &mask)
{
    return {MP_calcPixelBasicTools, 4, 5, 0, [=](MP_Params &p) {
                p.p[0][0] = brightness;
                p.p[1][0] = contrast;
                p.p[2][0] = gamma;
                setCurve(p, 3, mask);
            }};
}

HandStep lightShadowStep(float lights, float shadows)
{
    // Rows 0 and 1 are the same for each style that uses this step; only the last two rows follow
    // the style's strength.
    return {MP_calcPixelLightShadow, 4, 5, 0, [=](MP_Params &p) {
                p.p[0][0] = 1.0f;
                p.p[1][0] = 0.0f;
                p.p[2][0] = lights;
                p.p[3][0] = shadows;
            }};
}

HandStep gradationStep(const Curve &points)
{
    return {MP_calcPixelGradationLagrange, 1, 2, 0, [=](MP_Params &p) { setCurve(p, 0, points); }};
}

// The same pairing as in localContrastStep holds here: a reach of 75 comes with a radius of 0.15,
// and 25 with 0.05.
HandStep bloomStep(int reach, float radius, float strength, float temperature, const Curve &mask)
{
    return {MP_calcPixelImageBloom, 4, 5, reach, [=](MP_Params &p) {
                p.p[0][0] = radius;
                p.p[1][0] = strength;
                p.p[2][0] = temperature;
                setCurve(p, 3, mask);
            }};
}

HandStep focusStep(float softening, float cx, float cy, float i)
{
    // Row 3 is this operator's layer row, so the step is mixed in with mode 6 and an opacity taken
    // from the strength, and not with the plain full mix handChain sets up first.
    return {MP_calcPixelFocus, 3, 4, 0, [=](MP_Params &p) {
                p.p[0][0] = softening;
                p.p[1][0] = 0.7f;
                p.p[2][0] = cx;
                p.p[2][1] = cy;
                p.p[3][0] = 6.0f;
                p.p[3][1] = 100.0f * i;
            }};
}

HandStep centerLightStep(float middle, float edges, float cx, float cy)
{
    // The position is passed in from the style's own position row, so the light has the same
    // centre as the other steps of the chain that take one.
    return {MP_calcPixelCenterLight, 4, 5, 0, [=](MP_Params &p) {
                p.p[0][0] = middle;
                p.p[1][0] = edges;
                p.p[2][0] = 1.0f;
                p.p[3][0] = cx;
                p.p[3][1] = cy;
            }};
}

HandStep sharpenStep(float strength)
{
    return {MP_calcPixelSharpen, 2, 3, 0, [=](MP_Params &p) {
                p.p[0][0] = strength;
                setCurve(p, 1, kFull);
            }};
}

HandStep colorFilterStep(float hue, float intensity, float decolour)
{
    return {MP_calcPixelColorFilter, 3, 4, 0, [=](MP_Params &p) {
                p.p[0][0] = hue;
                p.p[1][0] = intensity;
                p.p[2][0] = decolour;
            }};
}

// The style's sliders (rows 0.. in order) and, where it has one, its colour or position
// row; the layer row at mode 0 and opacity 100.
struct StyleCase {
    const char *name;
    // Value r goes to row r, column 0. The steps do not read this list: they capture the same
    // constants, so a test that changes the sliders must also change the expected steps.
    std::vector<float> sliders;
    // Equals the number of sliders, plus one where extra fills a colour or position row:
    // Buttercream has three sliders and a colour in row 3, so 4. The style's geometry row follows
    // directly after it.
    int layerRow;
    // Null for a style without such a row; styleParams tests for that before calling it.
    std::function<void(MP_Params &)> extra;
    // A function rather than a finished list, so each call builds a fresh vector that a test can
    // shorten or alter without touching the table.
    std::function<std::vector<HandStep>()> steps;
};

// Chosen away from neutral values: a luminance of 0.5 or a grain below 0.001 would make Holga and
// Lomo skip those steps, and the full chain would no longer be what is compared.
constexpr float kI = 0.7f, kL = 0.62f, kK = 0.3f;
// Off the centre and different in x and y, so that a style which swapped the two or ignored the
// position would not match.
constexpr float kCx = 0.4f, kCy = 0.6f;
const Curve kBloomMask = curve(0.0f, 0.6f, 1.0f, 1.0f, 0.6f, 0.0f);

// Both key styles share these ten steps and differ only in mask and grading curve. Three rounds of
// local contrast, with reaches of 50, 100 and 150, are each followed by the same grading, so the
// curve acts three times. With i = 0.7 its second point moves from 0.2 to 0.256 for the high key
// and to 0.109 for the low key.
std::vector<HandStep> keySteps(bool high, float i, float d, float f, float g)
{
    const Curve mask = high ? curve(0.0f, 0.1f, 0.25f, 0.65f, 1.0f, 0.0f) : curve(0.0f, 1.0f, 0.35f, 0.1f, 0.05f, 0.0f);
    const Curve grade = high
                            ? curve(0.0f, 0.2f + 0.08f * i, 0.4f + 0.24f * i, 0.6f + 0.22f * i, 0.8f + 0.13f * i, 1.0f)
                            : curve(0.0f, 0.2f - 0.13f * i, 0.4f - 0.22f * i, 0.6f - 0.24f * i, 0.8f - 0.08f * i, 1.0f);
    // The values used here are f = 0.3, giving 0.15 for the colour intensity, g = 0.6, giving 0.25
    // - 0.12 = 0.13 for the first and last local contrast, and d = 0.4, giving 0.25 + 0.2 = 0.45
    // for the three between.
    return {{MP_calcPixelColorIntensity, 2, 3, 0,
             [=](MP_Params &p) {
                 p.p[0][0] = 0.5f * f;
                 setCurve(p, 1, kFull);
             }},
            localContrastStep(25, 0.05f, 0.25f - 0.2f * g, kFull),
            localContrastStep(50, 0.1f, 0.25f + 0.5f * d, mask),
            gradationStep(grade),
            localContrastStep(100, 0.2f, 0.25f + 0.5f * d, mask),
            gradationStep(grade),
            localContrastStep(150, 0.3f, 0.25f + 0.5f * d, mask),
            gradationStep(grade),
            localContrastStep(50, 0.1f, 0.25f - 0.2f * g, kFull),
            {MP_calcPixelWeighedBW, 1, 2, 0, [](MP_Params &p) { p.p[0][0] = 0.0f; }}};
}

// The indian summer's own pass: the style with "Leuchten" and "Körnung" at 0.
int32_t indianSummerHuePass(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t sourceBpp,
                            int32_t destinationBpp, MP_Params *params)
{
    // The two rows are cleared on a private copy, because the record passed in belongs to
    // handChain and the steps after this one go on using it.
    auto own = std::make_unique<MP_Params>(*params);
    own->p[3][0] = 0.0f;
    own->p[4][0] = 0.0f;
    return MP_calcPixelStyleIndianSummer(width, height, source, destination, sourceBpp, destinationBpp, own.get());
}

// The order is part of the contract: tests pick Holga as entry 1, Lomo as 3, Indian summer as 10
// and Aging as 11, and the recorded hashes are matched by position. Add a new style at the end,
// together with its hash.
std::vector<StyleCase> styleCases()
{
    const float i = kI, l = kL, k = kK;
    // Shared by Holga and Lomo, which both keep their position in row 3, below the layer row 4.
    const auto position = [](MP_Params &p) {
        p.p[3][0] = kCx;
        p.p[3][1] = kCy;
    };
    std::vector<StyleCase> cases;
    cases.push_back({"MP_calcPixelStyleButtercream",
                     {i, l, k},
                     4,
                     [](MP_Params &p) { setColour(p, 3, 0.63f, 0.40f, 0.40f); },
                     [=] {
                         // With i = 0.7 the lights fall to 0.325 and the shadows rise to 0.675;
                         // the local contrast further down gets 0.25 - 0.175 = 0.075 and the gamma
                         // 0.675.
                         return std::vector<HandStep>{lightShadowStep(0.5f - 0.25f * i, 0.5f + 0.25f * i),
                                                      {MP_calcPixelColorMix, 2, 3, 0,
                                                       [=](MP_Params &p) {
                                                           p.p[0][0] = 0.8f * i;
                                                           // The same colour as in the style's row 3. It is
                                                           // written out again because the mix reads it from
                                                           // its own row 1, and the two literals must stay
                                                           // equal.
                                                           setColour(p, 1, 0.63f, 0.40f, 0.40f);
                                                       }},
                                                      {MP_calcPixelSepia, 2, 3, 0,
                                                       [=](MP_Params &p) {
                                                           setCurve(p, 0, curve(1.0f, 0.8f, 0.2f, 0.04f, 0.02f, 0.0f));
                                                           setColour(p, 1, 0.1f, 0.1f, 0.8f);
                                                           // Row 2 is the layer row of the sepia step, so the
                                                           // strength acts as its opacity, 70 here, while the
                                                           // mode stays at the 0 handChain wrote.
                                                           p.p[2][1] = 100.0f * i;
                                                       }},
                                                      localContrastStep(0, 0.1f, 0.25f - 0.25f * i, kBell),
                                                      basicToolsStep(0.5f, 0.5f, 0.5f + 0.25f * i, kFull),
                                                      luminanceStep(l),
                                                      grainStep(k)};
                     }});
    cases.push_back({"MP_calcPixelStyleHolga", {i, l, k}, 4, position, [=] {
                         return std::vector<HandStep>{{MP_calcPixelChromaticMove, 5, 6, 0,
                                                       [=](MP_Params &p) {
                                                           p.p[0][0] = 1.0f;
                                                           p.p[1][0] = 1.0f;
                                                           p.p[2][0] = 0.0f;
                                                           p.p[3][0] = 0.0f;
                                                           p.p[4][0] = kCx;
                                                           p.p[4][1] = kCy;
                                                           // Row 5 is this step's layer row: mode 1 with an
                                                           // opacity of 70 takes the place of the plain full
                                                           // mix.
                                                           p.p[5][0] = 1.0f;
                                                           p.p[5][1] = 100.0f * i;
                                                       }},
                                                      focusStep(0.16f, kCx, kCy, i),
                                                      lightShadowStep(0.5f - 0.3f * i, 0.5f + 0.25f * i),
                                                      centerLightStep(0.5f + 0.25f * i, 0.5f - 0.4f * i, kCx, kCy),
                                                      luminanceStep(l),
                                                      grainStep(k)};
                     }});
    cases.push_back({"MP_calcPixelStyleOrton", {i, l, k}, 3, nullptr, [=] {
                         return std::vector<HandStep>{basicToolsStep(0.5f, 0.5f, 0.5f + 0.1f * i, kBell),
                                                      {MP_calcPixelImageSmooth, 3, 4, 0,
                                                       [=](MP_Params &p) {
                                                           p.p[0][0] = 0.2f;
                                                           p.p[1][0] = 0.5f;
                                                           setCurve(p, 2, kBell);
                                                           // The strength enters as the layer opacity of the
                                                           // smoothing; its own two settings stay fixed at 0.2
                                                           // and 0.5.
                                                           p.p[3][1] = 100.0f * i;
                                                       }},
                                                      localContrastStep(0, 0.2f, 0.25f + 0.5f * i, kBell),
                                                      {MP_calcPixelSoftRGBContrast, 3, 4, 0,
                                                       [=](MP_Params &p) {
                                                           p.p[0][0] = 0.5f;
                                                           p.p[1][0] = i;
                                                           setCurve(p, 2, curve(0.0f, 0.8f, 1.0f, 0.9f, 0.5f, 0.0f));
                                                       }},
                                                      luminanceStep(l),
                                                      grainStep(k)};
                     }});
    cases.push_back({"MP_calcPixelStyleLomo", {i, l, k}, 4, position, [=] {
                         return std::vector<HandStep>{
                             centerLightStep(0.5f + 0.15f * i, 0.5f - 0.5f * i, kCx, kCy),
                             basicToolsStep(0.5f - 0.05f * i, 0.5f + 0.25f * i, 0.5f, kBell),
                             focusStep(0.2f, kCx, kCy, i),
                             {MP_calcPixelGammaColor, 3, 4, 0,
                              [=](MP_Params &p) {
                                  // For i = 0.7 the three channels get 0.605, 0.57 and 0.4475: the
                                  // first two rise above 0.5 and the third falls below it, each by
                                  // its own factor.
                                  p.p[0][0] = 0.5f + 0.15f * i;
                                  p.p[1][0] = 0.5f + 0.1f * i;
                                  p.p[2][0] = 0.5f - 0.075f * i;
                              }},
                             gradationStep(curve(0.0f, 0.2f + 0.04f * i, 0.4f + 0.03f * i, 0.6f, 0.8f, 1.0f)),
                             luminanceStep(l),
                             grainStep(k)};
                     }});
    const float d = 0.35f, f = 0.8f;
    cases.push_back({"MP_calcPixelStyleRizora", {i, l, d, f}, 4, nullptr, [=] {
                         return std::vector<HandStep>{{MP_calcPixelBleachBypass, 3, 4, 0,
                                                       [=](MP_Params &p) {
                                                           // With i = 0.7 and f = 0.8 the two rows become 0.21
                                                           // and 0.2; the f slider works in reverse, since a
                                                           // higher value gives a lower setting.
                                                           p.p[0][0] = 0.3f * i;
                                                           p.p[1][0] = 1.0f - f;
                                                           setCurve(p, 2, kBell);
                                                       }},
                                                      localContrastStep(50, 0.1f, 0.25f - 0.125f * i, kFull),
                                                      {MP_calcPixelEnhance, 4, 5, 50,
                                                       [=](MP_Params &p) {
                                                           p.p[0][0] = 0.1f;
                                                           // Two sliders feed this one value: 0.1 x 0.7 + 0.5 x
                                                           // 0.35 = 0.245.
                                                           p.p[1][0] = 0.1f * i + 0.5f * d;
                                                           p.p[2][0] = i;
                                                           setCurve(p, 3, kFull);
                                                       }},
                                                      localContrastStep(150, 0.3f, 0.25f + 0.5f * i, kBell),
                                                      localContrastStep(500, 1.0f, 0.25f + 0.5f * i, kBell),
                                                      sharpenStep(i),
                                                      {MP_calcPixelDeNoiseAverage, 2, 3, 0,
                                                       [=](MP_Params &p) {
                                                           p.p[0][0] = i;
                                                           setCurve(p, 1, kFull);
                                                       }},
                                                      sharpenStep(i),
                                                      luminanceStep(l)};
                     }});
    cases.push_back({"MP_calcPixelStyleLithPrint",
                     {i, l, k},
                     4,
                     [](MP_Params &p) { setColour(p, 3, 0.98f, 0.82f, 0.63f); },
                     [=] {
                         // Dark points sink and light ones rise: for i = 0.7 the four inner values
                         // are 0.074, 0.316, 0.635 and 0.87, which still increase from left to
                         // right.
                         return std::vector<HandStep>{
                             gradationStep(curve(0.0f, 0.2f - 0.18f * i, 0.4f - 0.12f * i, 0.6f + 0.05f * i,
                                                 0.8f + 0.1f * i, 1.0f)),
                             localContrastStep(50, 0.1f, 0.25f - 0.25f * i, kBell),
                             localContrastStep(500, 1.0f, 0.25f + 0.5f * i, kBell),
                             {MP_calcPixelSepia, 2, 3, 0,
                              [](MP_Params &p) {
                                  setCurve(p, 0, kFull);
                                  setColour(p, 1, 0.98f, 0.82f, 0.63f);
                              }},
                             bloomStep(75, 0.15f, i, 0.35385185f, curve(0.0f, 0.04f, 0.1f, 0.6f, 0.8f, 1.0f)),
                             luminanceStep(l),
                             grainStep(k)};
                     }});
    cases.push_back({"MP_calcPixelStyleInfrared", {i, l, k}, 3, nullptr, [=] {
                         // Luminance comes second here instead of next to the grain, and both
                         // colour filters work on its result. The order has to match the style's,
                         // because the operators round to 16 bits and a swapped pair need not give
                         // the same picture.
                         return std::vector<HandStep>{localContrastStep(50, 0.1f, 0.25f - 0.25f * i, kFull),
                                                      luminanceStep(l),
                                                      colorFilterStep(0.0f, 0.5f * i, 0.0f),
                                                      colorFilterStep(0.291f, 0.95f * i, 1.0f),
                                                      bloomStep(50, 0.1f, 0.3f * i, 0.348148f, kBloomMask),
                                                      grainStep(k)};
                     }});
    const float keyD = 0.4f, keyF = 0.3f, keyG = 0.6f, keyB = 0.5f;
    cases.push_back({"MP_calcPixelStyleHighKey", {i, keyD, keyF, keyG, keyB}, 5, nullptr, [=] {
                         std::vector<HandStep> steps = keySteps(true, i, keyD, keyF, keyG);
                         // The high key style is the shared chain plus this one step, which its
                         // fifth slider controls: 0.5 gives a tint of 0.25.
                         steps.push_back({MP_calcPixelColorTint, 2, 3, 0, [=](MP_Params &p) {
                                              p.p[0][0] = 0.5f * keyB;
                                              setCurve(p, 1, kFull);
                                          }});
                         return steps;
                     }});
    cases.push_back({"MP_calcPixelStyleLowKey", {i, keyD, keyF, keyG}, 4, nullptr, [=] {
                         return keySteps(false, i, keyD, keyF, keyG);
                     }});
    // Red up, blue down: every channel's shift differs.
    const float red = 0.8f, green = 0.55f, blue = 0.2f, vignette = 0.7f;
    cases.push_back(
        {"MP_calcPixelStyleCross", {red, green, blue, l, k, vignette}, 6, nullptr, [=] {
             // Each slider is first centred, so 0.8, 0.55 and 0.2 become 0.3, 0.05 and -0.3. Then
             // a quarter of the other two channels' sum is taken off: red is 0.3 + 0.0625 =
             // 0.3625, green stays at 0.05 because the others cancel, and blue is -0.3 - 0.0875 =
             // -0.3875.
             const float dr = (red * 2 - 1) * 0.5f, dg = (green * 2 - 1) * 0.5f, db = (blue * 2 - 1) * 0.5f;
             const float shift[3] = {dr - (dg + db) * 0.25f, dg - (dr + db) * 0.25f, db - (dr + dg) * 0.25f};
             return std::vector<HandStep>{{MP_calcPixelColorGradation, 3, 4, 0,
                                           [=](MP_Params &p) {
                                               // Rows 0 to 2 hold one curve per channel. A positive
                                               // shift lifts the dark points and lowers the light
                                               // ones: red's second point becomes 0.2 + 0.195 x
                                               // 0.3625 = 0.2707, while blue's falls to 0.1244.
                                               for (int c = 0; c < 3; ++c) {
                                                   const float s = shift[c];
                                                   setCurve(p, c,
                                                            curve(0.0f, 0.2f + 0.195f * s, 0.4f + 0.095f * s,
                                                                  0.6f - 0.095f * s, 0.8f - 0.195f * s, 1.0f));
                                               }
                                           }},
                                          luminanceStep(l),
                                          grainStep(k),
                                          {MP_calcPixelSoftBorderlight, 7, 8, 0, [=](MP_Params &p) {
                                               p.p[0][0] = 0.75f;
                                               p.p[1][0] = 0.05f;
                                               // Rows 2 to 5 are the four sides, all driven by the
                                               // single vignette slider; the mask in row 6 and the
                                               // layer row 7 follow them.
                                               for (int side = 2; side < 6; ++side)
                                                   p.p[side][0] = vignette;
                                               setCurve(p, 6, kFull);
                                           }}};
         }});
    // Its own hue pass, checked pixel by pixel below, stands first.
    const float saturation = 0.7f, glow = 0.4f;
    cases.push_back({"MP_calcPixelStyleIndianSummer", {i, l, saturation, k, glow}, 5, nullptr, [=] {
                         // The empty row function works only because this step stands first: the
                         // record still holds the style's own sliders, and rows 5 and 6 are the
                         // style's layer and geometry rows. After any other step, rows 0 and up
                         // would have been overwritten. Luminance and saturation are used up in
                         // this pass, so no later step mentions them.
                         return std::vector<HandStep>{{indianSummerHuePass, 5, 6, 0, [](MP_Params &) {}},
                                                      bloomStep(25, 0.05f, 0.75f * glow, 0.348148f, kBloomMask),
                                                      {MP_calcPixelAddGrain, 3, 4, 0, [=](MP_Params &p) {
                                                           p.p[0][0] = k;
                                                           p.p[1][0] = 0.1f;
                                                           setCurve(p, 2, curve(0.3f, 0.8f, 1.0f, 1.0f, 0.8f, 0.3f));
                                                       }}};
                     }});
    const float age = 0.6f, variation = 0.3f;
    // Used twice, as first and last step, with different amounts: 0.6 x 0.13 = 0.078 at the start
    // and 0.066 at the end. The variation also runs in opposite directions, as its power for the
    // first and as the power of 1 minus it for the last.
    const auto fractal = [age](float iso, float random) {
        return HandStep{MP_calcPixelFractalGrain, 4, 5, 0, [=](MP_Params &p) {
                            p.p[0][0] = iso;
                            p.p[1][0] = random;
                            p.p[2][0] = age * 0.5f + 0.5f;
                            setCurve(p, 3, kBell);
                        }};
    };
    cases.push_back({"MP_calcPixelAging",
                     {age, variation},
                     3,
                     [](MP_Params &p) { setColour(p, 2, 0.55f, 0.5f, 0.45f); },
                     [=] {
                         return std::vector<HandStep>{
                             fractal(age * 0.13f, std::pow(variation, 0.81f)),
                             {MP_calcPixelColorIntensity, 2, 3, 0,
                              [=](MP_Params &p) {
                                  p.p[0][0] = 0.5f - age * 0.25f;
                                  setCurve(p, 1, kFull);
                              }},
                             {MP_calcPixelSepia, 2, 3, 0,
                              [=](MP_Params &p) {
                                  // The curve is scaled by the age, so for 0.6 it falls from 0.6
                                  // through 0.54, 0.36, 0.24 and 0.06 to 0; at an age of 0 it
                                  // would be flat zero.
                                  setCurve(p, 0, curve(age, 0.9f * age, 0.6f * age, 0.4f * age, 0.1f * age, 0.0f));
                                  setColour(p, 1, 0.55f, 0.5f, 0.45f);
                              }},
                             basicToolsStep(0.5f, 0.5f - age * 0.2f, 0.5f, kFull),
                             fractal(age * 0.11f, std::pow(1.0f - variation, 0.75f))};
                     }});
    return cases;
}

// A record for a style: a preview scale that keeps the kernels a few pixels wide, and the
// caller's half-widths for a reach of 3.
std::unique_ptr<MP_Params> styleParams(const StyleCase &style)
{
    // Both sides of each comparison start from this record, run directly and handChain through its
    // copy, so they also share the kernel built here for steps that do not refill it.
    auto params = makeParams();
    params->previewscalingfactor = 0.05f;
    params->unit_kernel_multiplier = 1.0f;
    params->kernel_exponent = 2.0f;
    params->cpu_loopstep_mulitplier = 1.0f;
    MP_CalcKernelLx(3, params.get());
    for (size_t r = 0; r < style.sliders.size(); ++r)
        params->p[r][0] = style.sliders[r];
    // Called after the sliders, and before the layer row is set, so neither overwrites the other
    // as long as the rows in the case are distinct.
    if (style.extra)
        style.extra(*params);
    setLayer(*params, style.layerRow);
    return params;
}

// The image is taken by value, so the style works in place on a private copy and the caller's
// picture survives for comparison. The settings are copied too, which lets a test reuse one record
// for several runs.
Image run(const char *name, const MP_Params &settings, Image image, int width, int height, int32_t expected = 0)
{
    auto params = std::make_unique<MP_Params>(settings);
    EXPECT_EQ(MP_CalcPixelByName(name, width, height, image.data(), image.data(), 6, 6, params.get(), -1, 0, 1),
              expected)
        << name;
    return image;
}

class PhotoStyles : public ToneOperatorTest
{
protected:
    // Runs even when an assertion ends a test early, so a raised abort flag cannot make the styles
    // of a later test return at once, and collectReport is not called for pictures of other tests.
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_SetProgressReporter(nullptr);
        MP_FreeGeometrySetBuffers();
    }
};

TEST_F(PhotoStyles, EachRunsItsStepsWithItsValues)
{
    constexpr int W = 23, H = 17;
    const Image source = gentleImage(W, H);
    for (const StyleCase &style : styleCases()) {
        const auto params = styleParams(style);
        const Image chained = run(style.name, *params, source, W, H);
        // An exact comparison, with no tolerance: a style must pass the same values in the same
        // order as the list, down to the rounding of its float formulas.
        EXPECT_EQ(chained, handChain(source, W, H, *params, style.steps())) << style.name;
        // Guards against an empty success, in which neither the style nor the listed steps change
        // the picture and the two still agree.
        EXPECT_NE(chained, source) << style.name;
    }
}

// Holga and Lomo skip the luminance step at "Helligkeit" 0.5 and the grain below 0.001.
TEST_F(PhotoStyles, HolgaAndLomoSkipTheirNeutralSteps)
{
    constexpr int W = 19, H = 13;
    const Image source = gentleImage(W, H);
    for (const StyleCase &style : styleCases()) {
        const std::string name = style.name;
        if (name != "MP_calcPixelStyleHolga" && name != "MP_calcPixelStyleLomo")
            continue;
        // Luminance and grain are the last two steps of both chains, six steps for Holga and seven
        // for Lomo, so cutting the end of the list is enough to remove them.
        const size_t all = style.steps().size();
        for (auto [l, k, kept] : {std::tuple{0.5f, 0.0f, all - 2}, std::tuple{0.5004f, 0.3f, all - 1},
                                  std::tuple{0.62f, 0.0009f, all - 1}}) {
            StyleCase changed = style;
            changed.sliders = {kI, l, k};
            // Taken from the unchanged case, whose steps carry the table's luminance of 0.62; that
            // fits the third row of the loop, where luminance is kept and only the grain goes.
            std::vector<HandStep> steps = style.steps();
            steps.resize(kept);
            // For 0.5004 and 0.3 the list is one short and ends with the luminance step, which is
            // replaced by the grain. This also shows that a luminance merely close to 0.5 counts
            // as neutral.
            if (k >= 0.001f) // the grain stays and the luminance step goes
                steps.back() = grainStep(k);
            const auto params = styleParams(changed);
            EXPECT_EQ(run(style.name, *params, source, W, H), handChain(source, W, H, *params, steps))
                << name << " " << l << " " << k;
        }
    }
}

// Global because the reporter is a plain function pointer and has no place for a context of its
// own. It must be cleared before each run that is examined.
std::vector<float> g_reports;
void collectReport(int, float fraction)
{
    g_reports.push_back(fraction);
}

TEST_F(PhotoStyles, ASkippedStepStillUsesUpItsShareOfTheProgress)
{
    constexpr int W = 16, H = 12;
    const Image source = gentleImage(W, H);
    const StyleCase holga = styleCases()[1];
    MP_SetProgressReporter(collectReport);
    for (bool skipped : {true, false}) {
        StyleCase changed = holga;
        // The grain is 0 in both rounds, so only the luminance step makes a difference: five steps
        // run for 0.7 and four for 0.5.
        changed.sliders = {kI, skipped ? 0.5f : 0.7f, 0.0f};
        g_reports.clear();
        run(holga.name, *styleParams(changed), source, W, H);
        ASSERT_FALSE(g_reports.empty());
        EXPECT_FLOAT_EQ(g_reports.back(), 1.0f);
        // Progress may stand still but must not go back, also when shares of skipped steps are
        // added.
        EXPECT_TRUE(std::is_sorted(g_reports.begin(), g_reports.end()));
        // Six shares: the luminance step ends at five sixths, the grain is skipped either way.
        const bool fifth =
            std::any_of(g_reports.begin(), g_reports.end(), [](float f) { return std::fabs(f - 5.0f / 6.0f) < 1e-5f; });
        EXPECT_EQ(fifth, !skipped);
        // The last report is left out, as it is the 1 checked above. Without luminance the others
        // must stop at 4/6, and with it at 5/6, so the shares of skipped steps arrive together in
        // the final report and not earlier.
        for (size_t r = 0; r + 1 < g_reports.size(); ++r)
            EXPECT_LE(g_reports[r], (skipped ? 4.0f : 5.0f) / 6.0f + 1e-5f);
    }
}

TEST_F(PhotoStyles, TheChainIsMixedOnceByTheStylesOwnRows)
{
    constexpr int W = 21, H = 15;
    const Image source = gentleImage(W, H);
    // One runner mixes for every style: two of them stand for all.
    const std::vector<StyleCase> cases = styleCases();
    // Lomo has a position row and Aging a colour row, so their layer rows differ, 4 and 3; the
    // runner cannot pass with a fixed row number.
    for (const StyleCase &style : {cases[3], cases[11]}) {
        const auto params = styleParams(style);
        const Image open = run(style.name, *params, source, W, H);
        // Half opacity: half the chain, half the source.
        auto half = std::make_unique<MP_Params>(*params);
        // Only the style's own layer row changes. If the opacity were applied to each step instead
        // of once at the end, the result would drift from the plain average checked below.
        setLayer(*half, style.layerRow, 0.0f, 50.0f);
        const Image halfway = run(style.name, *half, source, W, H);
        // The average is worked out in floating point, so one unit is allowed for rounding: a
        // source of 20000 and a chain result of 30001 expect 25000.5, and 25000 or 25001 both
        // pass.
        for (size_t i = 0; i < source.size(); ++i)
            ASSERT_NEAR(halfway[i], 0.5 * source[i] + 0.5 * open[i], 1.0) << style.name << " " << i;
        // The blend pass with a layer mode that changes nothing agrees with the copy.
        expectDirectMatchesMixed(style.name, *params, style.layerRow, 1, source, W, H);
        // A geometry set gates the chain: outside it the source stays.
        auto shaped = std::make_unique<MP_Params>(*params);
        const float set[8] = {1.0f, 0.3f, 0.35f, 0.6f, 0.5f, 1.0f, 0.5f, 0.5f};
        std::copy(set, set + 8, shaped->p[style.layerRow + 1]);
        const Image gated = run(style.name, *shaped, source, W, H);
        // The first sample lies in the corner outside the shape. It is compared through converted,
        // as a gated pixel passes through the blend and is not simply left untouched in memory.
        EXPECT_EQ(gated[0], converted(source[0])) << style.name;
        EXPECT_NE(gated, halfway) << style.name;
    }
}

TEST_F(PhotoStyles, InPlaceAndWithTwoBuffersAgree)
{
    // The chain reads its source and writes its destination at different times, so this catches a
    // style that writes into the picture while it still needs the original, for instance for the
    // final mix.
    for (const StyleCase &style : styleCases())
        expectInPlaceMatchesSeparate(style.name, *styleParams(style), gentleImage(37, 29), 37, 29);
}

// The hue shift of the indian summer alone ("Leuchten" and "Körnung" at 0), worked pixels:
// yellow to green hues of saturated pixels turn towards red, others keep their colour.
TEST_F(PhotoStyles, IndianSummerShiftsYellowsTowardsRed)
{
    StyleCase summer = styleCases()[10];
    // Stops the test if the table has been reordered, since the worked pixels below mean nothing
    // for another style.
    ASSERT_STREQ(summer.name, "MP_calcPixelStyleIndianSummer");
    // The last two zeros switch off grain and glow, which leaves the hue pass; 0.5 for luminance
    // and saturation keeps those two neutral, so the full strength of 1 acts on the hue alone.
    summer.sliders = {1.0f, 0.5f, 0.5f, 0.0f, 0.0f};
    const Image source = imageOf({{49151, 49151, 0},       // yellow, H 60: to H 48
                                  {30000, 31000, 32000},   // near grey
                                  {1000, 2000, 50000},     // blue largest
                                  {30, 10, 0},             // too dark
                                  {65535, 65535, 0},       // full yellow: no shadow to shift
                                  {40000, 20000, 20000}}); // red, outside the band
    const Image out = run(summer.name, *styleParams(summer), source, 6, 1);
    // v = 49151 / 65535, shift = sqrt(1 - v) x 60 x 0.4 -> H = 48.00009, green = t = 0.8 v.
    expectNear(pixelAt(out, 0), {49151.0, 39321.0, 0.0}, 1.0, "yellow");
    // These three must come back bit for bit, so the pass has to leave them out altogether and not
    // convert them to hue and back, which could round.
    for (size_t p = 1; p < 4; ++p)
        EXPECT_EQ(pixelAt(out, p), pixelAt(source, p)) << p;
    // The pixel is inside the band, but its value is 1, so the shift is sqrt(1 - 1) = 0. It still
    // goes through the calculation, hence the tolerance of one unit.
    expectNear(pixelAt(out, 4), {65535.0, 65535.0, 0.0}, 1.0, "full yellow");
    expectNear(pixelAt(out, 5), {40000.0, 20000.0, 20000.0}, 1.0, "red");
    // "Helligkeit" and "Sättigung" move value and saturation of the shifted pixels only.
    summer.sliders = {1.0f, 0.75f, 0.25f, 0.0f, 0.0f};
    const Image moved = run(summer.name, *styleParams(summer), source, 6, 1);
    // Red is the largest channel of the yellow pixel and so its value, which the higher luminance
    // raises. Blue was 0 at full saturation, so it can only rise when the saturation drops.
    EXPECT_GT(moved[0], out[0]);
    EXPECT_GT(moved[2], out[2]);
    // The red pixel lies outside the hue band and must ignore both sliders, so the two runs are
    // compared exactly.
    EXPECT_EQ(pixelAt(moved, 5), pixelAt(out, 5));
}

// A step that fails stops the chain with its error, and an abort with the abort code:
// the destination keeps what it held either way.
int g_stepsRun = 0;
int32_t countedStep(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                    MP_Params *)
{
    // Counting the calls shows how far the chain got. The changed first sample makes the output
    // differ from its source, so a step's result that slipped through to the destination would be
    // noticed.
    ++g_stepsRun;
    std::copy(source, source + size_t(width) * size_t(height) * 3, destination);
    destination[0] ^= 0x5555;
    return MP_SUCCESS;
}
int32_t failingStep(int32_t, int32_t, uint16_t *, uint16_t *destination, int32_t, int32_t, MP_Params *)
{
    ++g_stepsRun;
    // Written before the error is returned, so the test fails if the runner lets a step work
    // directly on the caller's destination.
    destination[1] = 7; // half written
    return MP_OUTOFMEMORY;
}
int32_t abortingStep(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t bpp, int32_t dbpp,
                     MP_Params *params)
{
    countedStep(width, height, source, destination, bpp, dbpp, params);
    // The step itself reports success, so the chain can only find out by checking the flag after
    // the step, and must then turn it into MP_ABORTED on its own.
    MP_UI_SetAbort(1);
    return MP_SUCCESS;
}

TEST_F(PhotoStyles, AFailingStepOrAnAbortLeavesTheDestinationAlone)
{
    constexpr int W = 9, H = 7;
    const Image source = gentleImage(W, H);
    // The runner's row function takes two records, unlike the one of HandStep. These steps need no
    // settings, so it does nothing.
    const auto noRows = [](MP_Params &, const MP_Params &) {};
    for (auto [middle, code] : {std::pair{&failingStep, MP_OUTOFMEMORY}, std::pair{&abortingStep, MP_ABORTED}}) {
        const MP_StyleStep steps[] = {
            {countedStep, 0, 1, 0, noRows}, {middle, 0, 1, 0, noRows}, {countedStep, 0, 1, 0, noRows}};
        auto params = makeParams();
        // Row 2 is the chain's own layer row, the same 2 that is handed to MP_RunStyleChain below;
        // the steps use row 0 for theirs.
        setLayer(*params, 2);
        Image input = source;
        Image destination(source.size(), 1234);
        g_stepsRun = 0;
        EXPECT_EQ(MP_RunStyleChain({steps, 2, 3}, W, H, input.data(), destination.data(), 6, 6, params.get()), code);
        // The first step and the failing or aborting one have run; a count of 3 would mean that
        // the chain went on after the stop.
        EXPECT_EQ(g_stepsRun, 2);
        EXPECT_EQ(destination, Image(source.size(), 1234));
        // In place, the picture stays as it was.
        MP_UI_SetAbort(0);
        // The aborting step raised the flag in the run before, so it had to be lowered above;
        // otherwise this call could stop before its first step and would say nothing about the
        // in-place case.
        EXPECT_EQ(MP_RunStyleChain({steps, 2, 3}, W, H, input.data(), input.data(), 6, 6, params.get()), code);
        EXPECT_EQ(input, source);
        // Lowered again so that the flag does not leak into the next pair of the loop.
        MP_UI_SetAbort(0);
    }
    // An abort raised before the call: every style returns at once with the picture as it was.
    MP_UI_SetAbort(1);
    for (const StyleCase &style : styleCases()) {
        Image image = source;
        auto params = styleParams(style);
        // Called directly and not through run, because the image must still be at hand afterwards
        // for the comparison with the source.
        EXPECT_EQ(MP_CalcPixelByName(style.name, W, H, image.data(), image.data(), 6, 6, params.get(), -1, 0, 1),
                  MP_ABORTED)
            << style.name;
        EXPECT_EQ(image, source) << style.name;
    }
}

// A preset's sliders far outside their ranges (or no number), on pictures of one pixel,
// one row and one column: every style runs to its end. So it does at full size under a
// loop-step divisor of 1 and the widest kernel rows, where the chained smoothing and local
// contrast cut their reach to 1 under rows 500 wide.
TEST_F(PhotoStyles, OutOfRangeSettingsAndTinyPictures)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const StyleCase &style : styleCases()) {
        for (float value : {1e30f, nan})
            for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 6}, std::pair{5, 1}}) {
                StyleCase changed = style;
                // Only the sliders are spoiled; a colour or position row keeps its normal values,
                // as styleParams fills it from extra.
                std::fill(changed.sliders.begin(), changed.sliders.end(), value);
                // The returned picture is ignored on purpose: what counts is that the call ends
                // and returns success, which run checks.
                run(style.name, *styleParams(changed), patternImage(w, h), w, h);
            }
        auto wide = styleParams(style);
        wide->previewscalingfactor = 1.0f;
        // The kernel is refilled after the scale has been raised, so the record starts with the
        // widest rows. At a scale of 1 a chained reach of 500 also stays 500, far beyond a picture
        // of 9 by 7.
        MP_CalcKernelLx(500, wide.get());
        run(style.name, *wide, patternImage(9, 7), 9, 7);
    }
}

// Pinned outputs of every style on a random picture of odd size, at a preview scale where
// the chained kernels reach up to 40 pixels with loop steps above 1, at one, three and
// eight threads and on every instruction set: speed work on the chained operators must
// not change one bit.
TEST_F(PhotoStyles, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 151, height = 89;
    // The fixed seed gives the same picture on each run, which the stored hashes depend on, as
    // they do on the size.
    const Image source = detail_test::randomPicture(width, height, 0x5A7E1Eu);
    // In the order of styleCases, one per style. A change that is meant to alter a style's output
    // needs a new value here; a change for speed alone must leave them all as they are.
    const std::vector<uint64_t> hashes = {
        0xc5ff13e896c31196ull, 0xc2505d4ddab9b8fcull, 0x35cef2e327aa38ffull, 0xd16c97a88867412bull,
        0x798681f71cf3e901ull, 0xfbf431acf29fcfdfull, 0x3416a07ae14f53abull, 0x04eb9dda68dd6dfdull,
        0xe227806ab0c04a2eull, 0x9f8bfae429733ee7ull, 0xf272068ed2a886abull, 0x9a1a9869f1e8bbedull,
    };
    const std::vector<StyleCase> styles = styleCases();
    // Stops before the loop, so a style added without its hash cannot lead to a read past the end
    // of the list.
    ASSERT_EQ(styles.size(), hashes.size());
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (size_t k = 0; k < styles.size(); ++k) {
            auto params = styleParams(styles[k]);
            // Replaces the 0.05 of styleParams: a reach of 500 now becomes 40 and one of 50
            // becomes 4. The kernel for a reach of 3 that styleParams built stays for steps that
            // do not refill it.
            params->previewscalingfactor = 0.08f;
            params->loopstep = 1;
            params->cpu_loopstep_mulitplier = 8.0f;
            // The setting is added to the style's name, so a mismatch tells which thread count or
            // instruction set produced it.
            detail_test::expectRecordedHash(detail_test::imageHash(run(styles[k].name, *params, source, width, height)),
                                            hashes[k], std::string(styles[k].name) + setting);
        }
    });
}

} // namespace photo_styles_test
