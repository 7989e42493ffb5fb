/*
 * Runs fixed chains of image operators that together form one photo style. A style is a constexpr
 * table of steps; each step names an operator entry, the operator's layer and geometry rows, and a
 * function that turns the style's sliders into that operator's settings. The public entries pass
 * their table and the style's own row numbers through runPhotoStyle to MP_RunStyleChain. That
 * function lets the steps work one after another on a work image, with settings written into a
 * copy of the record, and at the end mixes the work image over the source. Step order matters, as
 * each step reads its predecessor's pixels.
 */
#include "operators/styles/photo_styles.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/bilateral_variance.h"
#include "operators/detail/denoise_average.h"
#include "operators/detail/edge_enhancers.h"
#include "operators/detail/local_contrast.h"
#include "operators/detail/sharpen.h"
#include "operators/detail/soft_contrast.h"
#include "operators/effects/chromatic_move.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/effects/film_grain.h"
#include "operators/effects/focus.h"
#include "operators/effects/fractal_grain.h"
#include "operators/effects/image_bloom.h"
#include "operators/operator_frame.h"
#include "operators/tone/basic_tools.h"
#include "operators/tone/bleach_bypass.h"
#include "operators/tone/channel_curves.h"
#include "operators/tone/channel_power_curves.h"
#include "operators/tone/color_intensity.h"
#include "operators/tone/color_mix.h"
#include "operators/tone/composite_passes.h"
#include "operators/tone/dynamic_luminance.h"
#include "operators/tone/gradation_curves.h"
#include "operators/tone/grey_conversion.h"
#include "operators/tone/light_shadow.h"
#include "operators/tone/sepia_tint.h"
#include "operators/tone/vignette_center_light.h"
#include "operators/tone/weighed_bw_point.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <span>

namespace
{

// ---- The rows of the chained operators (sliders first, then positions, splines,
// colours, the layer effect and the geometry, as their catalogue entries list them).
namespace style_rows
{
namespace light_shadow
{
// These numbers index the record an operator receives, which is the chain's copy. They are
// unrelated to the row numbers of the styles, which are listed above each step table: row 3 is the
// shadow adjustment here but the tone colour in Buttercream's own record.
constexpr int kLightClip = 0, kShadowClip = 1, kLightAdjust = 2, kShadowAdjust = 3, kLayer = 4, kGeometry = 5;
}
namespace color_mix
{
constexpr int kStrength = 0, kTone = 1, kLayer = 2, kGeometry = 3;
}
namespace sepia
{
constexpr int kMask = 0, kTone = 1, kLayer = 2, kGeometry = 3;
}
namespace local_contrast
{
constexpr int kRadius = 0, kStrength = 1, kMask = 2, kLayer = 3, kGeometry = 4;
}
namespace basic_tools
{
constexpr int kBrightness = 0, kContrast = 1, kGamma = 2, kMask = 3, kLayer = 4, kGeometry = 5;
}
namespace dynamic_luminance
{
constexpr int kIntensity = 0, kCompression = 1, kLayer = 2, kGeometry = 3;
}
namespace add_grain
{
constexpr int kGrain = 0, kSmoothing = 1, kMask = 2, kLayer = 3, kGeometry = 4;
}
namespace chromatic_move
{
constexpr int kDiffraction = 0, kRed = 1, kGreen = 2, kBlue = 3, kPosition = 4, kLayer = 5, kGeometry = 6;
}
namespace focus
{
constexpr int kSoftening = 0, kRadius = 1, kCentre = 2, kLayer = 3, kGeometry = 4;
}
namespace center_light
{
constexpr int kMiddle = 0, kEdges = 1, kAspect = 2, kPosition = 3, kLayer = 4, kGeometry = 5;
}
namespace image_smooth
{
constexpr int kRadius = 0, kSharpness = 1, kMask = 2, kLayer = 3, kGeometry = 4;
}
namespace soft_rgb_contrast
{
constexpr int kSmoothing = 0, kGlow = 1, kMask = 2, kLayer = 3, kGeometry = 4;
}
namespace gamma_color
{
constexpr int kRed = 0, kGreen = 1, kBlue = 2, kLayer = 3, kGeometry = 4;
}
namespace gradation
{
constexpr int kCurve = 0, kLayer = 1, kGeometry = 2;
}
namespace bleach_bypass
{
constexpr int kStrength = 0, kDecolour = 1, kMask = 2, kLayer = 3, kGeometry = 4;
}
namespace enhance
{
constexpr int kRadius = 0, kMacro = 1, kMicro = 2, kMask = 3, kLayer = 4, kGeometry = 5;
}
namespace sharpen
{
constexpr int kStrength = 0, kMask = 1, kLayer = 2, kGeometry = 3;
}
namespace denoise_average
{
constexpr int kSharpness = 0, kMask = 1, kLayer = 2, kGeometry = 3;
}
namespace image_bloom
{
constexpr int kRadius = 0, kStrength = 1, kTemperature = 2, kMask = 3, kLayer = 4, kGeometry = 5;
}
namespace color_filter
{
constexpr int kHue = 0, kIntensity = 1, kDecolour = 2, kLayer = 3, kGeometry = 4;
}
namespace color_intensity
{
constexpr int kStrength = 0, kMask = 1, kLayer = 2, kGeometry = 3;
}
namespace weighed_bw
{
constexpr int kSpread = 0, kLayer = 1, kGeometry = 2;
}
namespace color_tint
{
constexpr int kBleach = 0, kMask = 1, kLayer = 2, kGeometry = 3;
}
namespace color_gradation
{
// Cross writes its three curves as kRed + k for k = 0..2, so the red, green and blue rows have to
// stay adjacent and in this order.
constexpr int kRed = 0, kLayer = 3, kGeometry = 4; // red, green, blue curves in rows 0..2
}
namespace soft_borderlight
{
// kLeft stands for four consecutive rows, 2 to 5, which is why the mask follows at 6. Cross fills
// them as kLeft + side.
constexpr int kSmoothing = 0, kStrength = 1, kLeft = 2, kMask = 6, kLayer = 7,
              kGeometry = 8; // left, right, top, bottom
}
namespace fractal_grain
{
constexpr int kIso = 0, kRandom = 1, kIterations = 2, kMask = 3, kLayer = 4, kGeometry = 5;
}
} // namespace style_rows

using StyleCurve12 = float[12];

// The mask curves that recur, as six points (x, y).
constexpr StyleCurve12 kStyleMidtoneBell = {0.0f, 0.0f, 0.2f, 0.8f, 0.4f, 1.0f, 0.6f, 1.0f, 0.8f, 0.8f, 1.0f, 0.0f};
// Height 1 at every point, for steps that should act alike on dark, middle and bright tones.
constexpr StyleCurve12 kStyleFullMask = {0.0f, 1.0f, 0.2f, 1.0f, 0.4f, 1.0f, 0.6f, 1.0f, 0.8f, 1.0f, 1.0f, 1.0f};
constexpr StyleCurve12 kStyleBloomMask = {0.0f, 0.0f, 0.2f, 0.6f, 0.4f, 1.0f, 0.6f, 1.0f, 0.8f, 0.6f, 1.0f, 0.0f};

// The bloom's "Temperatur" for 5777 K and 5700 K on the slider's scale.
constexpr float kStyleBloom5777K = 0.35385185f;
// Both temperature constants fit (K - 1000) / 13500: 4700 / 13500 = 0.348148 and 4777 / 13500 =
// 0.353852.
constexpr float kStyleBloom5700K = 0.348148f;

// Overwrites the first twelve values of the row with x, y pairs. Taking the array by reference
// fixes its length, so a curve with another number of points does not compile.
void styleCurve(MP_Params &copy, int row, const float (&points)[12])
{
    std::copy(std::begin(points), std::end(points), copy.p[row]);
}

// A curve through the fixed x = 0, 0.2 ... 1 with the given heights.
void styleCurveOf(MP_Params &copy, int row, float y0, float y1, float y2, float y3, float y4, float y5)
{
    // The heights are stored as given, without a clamp. The callers keep them inside 0..1 by
    // building them from clamped sliders and small factors.
    const float points[12] = {0.0f, y0, 0.2f, y1, 0.4f, y2, 0.6f, y3, 0.8f, y4, 1.0f, y5};
    styleCurve(copy, row, points);
}

// A colour occupies columns 2 to 4 of its row, and rgb has to point at the red value itself.
// Callers that forward a colour row of the style therefore pass styleRow(s, row) + 2, while a
// fixed tone array is passed from its start.
void styleSetColour(MP_Params &copy, int row, const float *rgb)
{
    copy.p[row][2] = rgb[0];
    copy.p[row][3] = rgb[1];
    copy.p[row][4] = rgb[2];
}

// A slider of the style's record, held to its 0..1 range: a preset's value outside it (or
// no number) would otherwise reach the chained operators as a setting none of them has.
float styleSlider(const MP_Params &style, int row)
{
    return MP_Clamp01(style.p[row][0]);
}

// A position or colour row of the style's record, as it stands.
const float *styleRow(const MP_Params &style, int row)
{
    // The pointer leads into the style's own record and nothing is clamped on the way, unlike in
    // styleSlider.
    return style.p[row];
}

// ---- Steps that several styles share.

void styleLuminanceStep(MP_Params &copy, float luminance)
{
    using namespace style_rows::dynamic_luminance;
    // Sets the intensity alone and pins the compression to 0. The explicit 0 is needed because the
    // copy still holds what the preceding step wrote into row 1.
    copy.p[kIntensity][0] = luminance;
    copy.p[kCompression][0] = 0.0f;
}

// Only the amount varies between the styles that use this. The bell mask has height 0 at x = 0 and
// x = 1, so the weight of the grain fades out towards both ends.
void styleGrainStep(MP_Params &copy, float grain)
{
    using namespace style_rows::add_grain;
    copy.p[kGrain][0] = grain;
    copy.p[kSmoothing][0] = 0.1f;
    styleCurve(copy, kMask, kStyleMidtoneBell);
}

// In the callers here the strength is 0.25 when the slider behind it is 0; they then go up from
// there, at most to 0.75, or down, at least to 0. The radius goes together with the step's lx
// value, see style_steps::localContrast.
void styleLocalContrastStep(MP_Params &copy, float radius, float strength, const float (&mask)[12])
{
    using namespace style_rows::local_contrast;
    copy.p[kRadius][0] = radius;
    copy.p[kStrength][0] = strength;
    styleCurve(copy, kMask, mask);
}

// For brightness, contrast and gamma the callers use 0.5 as the starting value and add or subtract
// a share of a slider, so at slider 0 the operator gets 0.5 three times.
void styleBasicToolsStep(MP_Params &copy, float brightness, float contrast, float gamma, const float (&mask)[12])
{
    using namespace style_rows::basic_tools;
    copy.p[kBrightness][0] = brightness;
    copy.p[kContrast][0] = contrast;
    copy.p[kGamma][0] = gamma;
    styleCurve(copy, kMask, mask);
}

// The two clip rows are fixed at 1 and 0, and only the adjustments follow the style. Callers move
// them in opposite directions from 0.5.
void styleLightShadowStep(MP_Params &copy, float lightAdjust, float shadowAdjust)
{
    using namespace style_rows::light_shadow;
    copy.p[kLightClip][0] = 1.0f;
    copy.p[kShadowClip][0] = 0.0f;
    copy.p[kLightAdjust][0] = lightAdjust;
    copy.p[kShadowAdjust][0] = shadowAdjust;
}

// Writes every slider row and the mask of the bloom. The radius must agree with the lx value given
// to the step that calls this.
void styleBloomStep(MP_Params &copy, float radius, float strength, float temperature, const float (&mask)[12])
{
    using namespace style_rows::image_bloom;
    copy.p[kRadius][0] = radius;
    copy.p[kStrength][0] = strength;
    copy.p[kTemperature][0] = temperature;
    styleCurve(copy, kMask, mask);
}

// Also writes the layer row: mode 6 and an opacity in percent. This holds only because the chain
// calls setPlainEnd before the step's write function; the other way round the plain end would have
// the last word. The radius is fixed at 0.7, and the centre is copied without a clamp.
void styleFocusStep(MP_Params &copy, float softening, const float *centre, float opacityPercent)
{
    using namespace style_rows::focus;
    copy.p[kSoftening][0] = softening;
    copy.p[kRadius][0] = 0.7f;
    copy.p[kCentre][0] = centre[0];
    copy.p[kCentre][1] = centre[1];
    copy.p[kLayer][0] = 6.0f;
    copy.p[kLayer][1] = opacityPercent;
}

// The aspect is fixed at 1, and the position is taken over from the style as it stands. Holga and
// Lomo hand in the same position row that they give to the focus step, so both effects share one
// centre.
void styleCenterLightStep(MP_Params &copy, float middle, float edges, const float *position)
{
    using namespace style_rows::center_light;
    copy.p[kMiddle][0] = middle;
    copy.p[kEdges][0] = edges;
    copy.p[kAspect][0] = 1.0f;
    copy.p[kPosition][0] = position[0];
    copy.p[kPosition][1] = position[1];
}

// Leaves the layer row alone. A style that wants the tint weaker sets the opacity itself after
// this call, as Buttercream does.
void styleSepiaStep(MP_Params &copy, const float (&mask)[12], const float *tone)
{
    styleCurve(copy, style_rows::sepia::kMask, mask);
    styleSetColour(copy, style_rows::sepia::kTone, tone);
}

// Decides whether the luminance step runs at all. 0.5 counts as no shift: 0.5005 is 0.0005 away
// and skips the step, 0.51 runs it. It reads row 1, so it suits only styles that keep their
// luminance slider there; Cross has it in row 3.
bool styleLuminanceShifted(const MP_Params &style)
{
    return std::fabs(styleSlider(style, 1) - 0.5f) >= 0.001f;
}

// Skips the grain step for a slider below 0.001. The row is fixed at 2, so a style with its grain
// slider elsewhere, such as Indian summer with row 3, needs its own test.
bool styleGrainAbove(const MP_Params &style)
{
    return styleSlider(style, 2) >= 0.001f;
}

// The step rows of each operator as a step record.
namespace style_steps
{
namespace r = style_rows;
// The write function is a plain function pointer. The lambdas in the tables convert to it only
// because they capture nothing, so whatever a step needs must come from the two records or from
// constants. The 0 is the lx value and means that the chain does not recompute the kernel
// half-widths before this step.
constexpr MP_StyleStep lightShadow(void (*write)(MP_Params &, const MP_Params &))
{
    return {MP_calcPixelLightShadow, r::light_shadow::kLayer, r::light_shadow::kGeometry, 0, write};
}
constexpr MP_StyleStep colorMix(void (*write)(MP_Params &, const MP_Params &))
{
    return {MP_calcPixelColorMix, r::color_mix::kLayer, r::color_mix::kGeometry, 0, write};
}
constexpr MP_StyleStep sepia(void (*write)(MP_Params &, const MP_Params &))
{
    return {MP_calcPixelSepia, r::sepia::kLayer, r::sepia::kGeometry, 0, write};
}
// Where lx is not 0, the tables here keep it at 500 times the radius the step writes: 50 with
// radius 0.1, 150 with 0.3, 500 with 1.0. Change the two together. The bloom and enhance steps
// follow the same ratio.
constexpr MP_StyleStep localContrast(int lx, void (*write)(MP_Params &, const MP_Params &))
{
    return {MP_calcPixelLocalContrast, r::local_contrast::kLayer, r::local_contrast::kGeometry, lx, write};
}
constexpr MP_StyleStep basicTools(void (*write)(MP_Params &, const MP_Params &))
{
    return {MP_calcPixelBasicTools, r::basic_tools::kLayer, r::basic_tools::kGeometry, 0, write};
}
// Without a runs function the pointer is null, which the chain takes as a step that is not
// skipped.
constexpr MP_StyleStep luminance(void (*write)(MP_Params &, const MP_Params &),
                                 bool (*runs)(const MP_Params &) = nullptr)
{
    return {
        MP_calcPixelDynamicLuminance, r::dynamic_luminance::kLayer, r::dynamic_luminance::kGeometry, 0, write, runs};
}
constexpr MP_StyleStep grain(void (*write)(MP_Params &, const MP_Params &), bool (*runs)(const MP_Params &) = nullptr)
{
    return {MP_calcPixelAddGrain, r::add_grain::kLayer, r::add_grain::kGeometry, 0, write, runs};
}
constexpr MP_StyleStep bloom(int lx, void (*write)(MP_Params &, const MP_Params &))
{
    return {MP_calcPixelImageBloom, r::image_bloom::kLayer, r::image_bloom::kGeometry, lx, write};
}
constexpr MP_StyleStep gradation(void (*write)(MP_Params &, const MP_Params &))
{
    return {MP_calcPixelGradationLagrange, r::gradation::kLayer, r::gradation::kGeometry, 0, write};
}
constexpr MP_StyleStep focus(void (*write)(MP_Params &, const MP_Params &))
{
    return {MP_calcPixelFocus, r::focus::kLayer, r::focus::kGeometry, 0, write};
}
constexpr MP_StyleStep centerLight(void (*write)(MP_Params &, const MP_Params &))
{
    return {MP_calcPixelCenterLight, r::center_light::kLayer, r::center_light::kGeometry, 0, write};
}
// This factory and the four after it differ from those above only in operator and rows; the
// settings come entirely from the write function.
constexpr MP_StyleStep sharpen(void (*write)(MP_Params &, const MP_Params &))
{
    return {MP_calcPixelSharpen, r::sharpen::kLayer, r::sharpen::kGeometry, 0, write};
}
constexpr MP_StyleStep colorFilter(void (*write)(MP_Params &, const MP_Params &))
{
    return {MP_calcPixelColorFilter, r::color_filter::kLayer, r::color_filter::kGeometry, 0, write};
}
constexpr MP_StyleStep fractalGrain(void (*write)(MP_Params &, const MP_Params &))
{
    return {MP_calcPixelFractalGrain, r::fractal_grain::kLayer, r::fractal_grain::kGeometry, 0, write};
}
} // namespace style_steps

// The sliders every style of the first kind begins with.
float styleI(const MP_Params &s)
{
    // Clamped to 0..1, so expressions such as 0.25f - 0.25f * styleI(s) stay within 0 and 0.25
    // whatever a preset holds.
    return styleSlider(s, 0);
}
// Usable only where row 1 feeds the dynamic luminance step. In the key styles row 1 drives the
// detail steps, and in Cross it is the green slider, so those tables read their rows by number.
float styleL(const MP_Params &s)
{
    return styleSlider(s, 1);
}

// ---- Buttercream: rows 0 I, 1 L, 2 K, 3 tone, 4 layer, 5 geometry.
constexpr MP_StyleStep kButtercreamSteps[] = {
    style_steps::lightShadow([](MP_Params &c, const MP_Params &s) {
        // From 0.5 and 0.5 at slider 0 to 0.25 for the light and 0.75 for the shadow adjustment at
        // slider 1.
        styleLightShadowStep(c, 0.5f - 0.25f * styleI(s), 0.5f + 0.25f * styleI(s));
    }),
    style_steps::colorMix([](MP_Params &c, const MP_Params &s) {
        c.p[style_rows::color_mix::kStrength][0] = 0.8f * styleI(s);
        styleSetColour(c, style_rows::color_mix::kTone, styleRow(s, 3) + 2);
    }),
    style_steps::sepia([](MP_Params &c, const MP_Params &s) {
        // The tint weighs fully at black and falls to 0.04 at x = 0.6 and 0 at white, so this
        // mostly blue tone colours the shadows and hardly touches the bright half.
        constexpr StyleCurve12 mask = {0.0f, 1.0f, 0.2f, 0.8f, 0.4f, 0.2f, 0.6f, 0.04f, 0.8f, 0.02f, 1.0f, 0.0f};
        constexpr float tone[3] = {0.1f, 0.1f, 0.8f};
        styleSepiaStep(c, mask, tone);
        // Only the opacity is replaced; the mode stays as setPlainEnd left it. At slider 0 the
        // opacity is 0 percent, at 0.4 it is 40 percent.
        c.p[style_rows::sepia::kLayer][1] = 100.0f * styleI(s);
    }),
    // No refill: the local contrast works with the half-widths the record came with.
    style_steps::localContrast(0,
                               [](MP_Params &c, const MP_Params &s) {
                                   // The strength sinks from 0.25 to 0 as the slider rises.
                                   styleLocalContrastStep(c, 0.1f, 0.25f - 0.25f * styleI(s), kStyleMidtoneBell);
                               }),
    style_steps::basicTools([](MP_Params &c, const MP_Params &s) {
        styleBasicToolsStep(c, 0.5f, 0.5f, 0.5f + 0.25f * styleI(s), kStyleFullMask);
    }),
    style_steps::luminance([](MP_Params &c, const MP_Params &s) { styleLuminanceStep(c, styleL(s)); }),
    style_steps::grain([](MP_Params &c, const MP_Params &s) { styleGrainStep(c, styleSlider(s, 2)); }),
};

// ---- Holga: rows 0 I, 1 L, 2 K, 3 centre, 4 layer, 5 geometry.
constexpr MP_StyleStep kHolgaSteps[] = {
    {MP_calcPixelChromaticMove, style_rows::chromatic_move::kLayer, style_rows::chromatic_move::kGeometry, 0,
     [](MP_Params &c, const MP_Params &s) {
         using namespace style_rows::chromatic_move;
         // The diffraction and the three colour amounts are constant: red 1, green and blue 0. The
         // style's slider acts through the opacity below instead.
         c.p[kDiffraction][0] = 1.0f;
         c.p[kRed][0] = 1.0f;
         c.p[kGreen][0] = 0.0f;
         c.p[kBlue][0] = 0.0f;
         c.p[kPosition][0] = styleRow(s, 3)[0];
         c.p[kPosition][1] = styleRow(s, 3)[1];
         // Replaces both the mode and the opacity that setPlainEnd put into this row.
         c.p[kLayer][0] = 1.0f;
         c.p[kLayer][1] = 100.0f * styleI(s);
     }},
    style_steps::focus(
        [](MP_Params &c, const MP_Params &s) { styleFocusStep(c, 0.16f, styleRow(s, 3), 100.0f * styleI(s)); }),
    style_steps::lightShadow([](MP_Params &c, const MP_Params &s) {
        // At slider 1 the adjustments are 0.2 and 0.75, a stronger pull on the lights than in
        // Buttercream, which ends at 0.25.
        styleLightShadowStep(c, 0.5f - 0.3f * styleI(s), 0.5f + 0.25f * styleI(s));
    }),
    style_steps::centerLight([](MP_Params &c, const MP_Params &s) {
        // Middle and edges drift apart with the slider: 0.625 and 0.3 at 0.5, 0.75 and 0.1 at 1.
        styleCenterLightStep(c, 0.5f + 0.25f * styleI(s), 0.5f - 0.4f * styleI(s), styleRow(s, 3));
    }),
    style_steps::luminance([](MP_Params &c, const MP_Params &s) { styleLuminanceStep(c, styleL(s)); },
                           styleLuminanceShifted),
    style_steps::grain([](MP_Params &c, const MP_Params &s) { styleGrainStep(c, styleSlider(s, 2)); }, styleGrainAbove),
};

// ---- Orton: rows 0 I, 1 L, 2 K, 3 layer, 4 geometry.
constexpr MP_StyleStep kOrtonSteps[] = {
    style_steps::basicTools([](MP_Params &c, const MP_Params &s) {
        // The gamma moves only from 0.5 to 0.6.
        styleBasicToolsStep(c, 0.5f, 0.5f, 0.5f + 0.1f * styleI(s), kStyleMidtoneBell);
    }),
    {MP_calcPixelImageSmooth, style_rows::image_smooth::kLayer, style_rows::image_smooth::kGeometry, 0,
     [](MP_Params &c, const MP_Params &s) {
         using namespace style_rows::image_smooth;
         // Radius, sharpness and mask are constants; the slider sets how much of the smoothed
         // image is mixed in, through the opacity.
         c.p[kRadius][0] = 0.2f;
         c.p[kSharpness][0] = 0.5f;
         styleCurve(c, kMask, kStyleMidtoneBell);
         c.p[kLayer][1] = 100.0f * styleI(s);
     }},
    style_steps::localContrast(0,
                               [](MP_Params &c, const MP_Params &s) {
                                   // The table gives this step lx 0 although its radius is 0.2, so
                                   // it runs with the half-widths already in the record.
                                   styleLocalContrastStep(c, 0.2f, 0.25f + 0.5f * styleI(s), kStyleMidtoneBell);
                               }),
    {MP_calcPixelSoftRGBContrast, style_rows::soft_rgb_contrast::kLayer, style_rows::soft_rgb_contrast::kGeometry, 0,
     [](MP_Params &c, const MP_Params &s) {
         using namespace style_rows::soft_rgb_contrast;
         c.p[kSmoothing][0] = 0.5f;
         c.p[kGlow][0] = styleI(s);
         // A lopsided bell: full height at x = 0.4, 0.9 at 0.6 and only 0.5 at 0.8, so the bright
         // tones get less of the effect than the dark ones at the same distance from the middle.
         styleCurveOf(c, kMask, 0.0f, 0.8f, 1.0f, 0.9f, 0.5f, 0.0f);
     }},
    style_steps::luminance([](MP_Params &c, const MP_Params &s) { styleLuminanceStep(c, styleL(s)); }),
    style_steps::grain([](MP_Params &c, const MP_Params &s) { styleGrainStep(c, styleSlider(s, 2)); }),
};

// ---- Lomo: rows 0 I, 1 L, 2 K, 3 centre, 4 layer, 5 geometry.
constexpr MP_StyleStep kLomoSteps[] = {
    style_steps::centerLight([](MP_Params &c, const MP_Params &s) {
        // The edges go all the way to 0 at slider 1, further than Holga's 0.1, while the middle
        // rises only to 0.65.
        styleCenterLightStep(c, 0.5f + 0.15f * styleI(s), 0.5f - 0.5f * styleI(s), styleRow(s, 3));
    }),
    style_steps::basicTools([](MP_Params &c, const MP_Params &s) {
        // At slider 1 brightness is 0.45 and contrast 0.75; gamma stays at 0.5 because the next
        // but one step sets it per channel.
        styleBasicToolsStep(c, 0.5f - 0.05f * styleI(s), 0.5f + 0.25f * styleI(s), 0.5f, kStyleMidtoneBell);
    }),
    style_steps::focus(
        [](MP_Params &c, const MP_Params &s) { styleFocusStep(c, 0.2f, styleRow(s, 3), 100.0f * styleI(s)); }),
    {MP_calcPixelGammaColor, style_rows::gamma_color::kLayer, style_rows::gamma_color::kGeometry, 0,
     [](MP_Params &c, const MP_Params &s) {
         using namespace style_rows::gamma_color;
         // The three channels part with the slider: 0.65, 0.6 and 0.425 at slider 1, and equal
         // values of 0.5 at slider 0, where no channel is favoured.
         c.p[kRed][0] = 0.5f + 0.15f * styleI(s);
         c.p[kGreen][0] = 0.5f + 0.1f * styleI(s);
         c.p[kBlue][0] = 0.5f - 0.075f * styleI(s);
     }},
    style_steps::gradation([](MP_Params &c, const MP_Params &s) {
        const float i = styleI(s);
        // Only the two lower points move, to 0.24 and 0.43 at slider 1. From x = 0.6 upward the
        // given points lie on the diagonal.
        styleCurveOf(c, style_rows::gradation::kCurve, 0.0f, 0.2f + 0.04f * i, 0.4f + 0.03f * i, 0.6f, 0.8f, 1.0f);
    }),
    style_steps::luminance([](MP_Params &c, const MP_Params &s) { styleLuminanceStep(c, styleL(s)); },
                           styleLuminanceShifted),
    style_steps::grain([](MP_Params &c, const MP_Params &s) { styleGrainStep(c, styleSlider(s, 2)); }, styleGrainAbove),
};

// ---- Rizora: rows 0 I, 1 L, 2 D, 3 F, 4 layer, 5 geometry.
constexpr MP_StyleStep kRizoraSteps[] = {
    {MP_calcPixelBleachBypass, style_rows::bleach_bypass::kLayer, style_rows::bleach_bypass::kGeometry, 0,
     [](MP_Params &c, const MP_Params &s) {
         using namespace style_rows::bleach_bypass;
         c.p[kStrength][0] = 0.3f * styleI(s);
         // Inverted: the style's slider in row 3 runs the other way from the operator's
         // decolouring, so 1 there gives 0 here.
         c.p[kDecolour][0] = 1.0f - styleSlider(s, 3);
         styleCurve(c, kMask, kStyleMidtoneBell);
     }},
    style_steps::localContrast(50,
                               [](MP_Params &c, const MP_Params &s) {
                                   // The first of three local contrast steps with growing radius.
                                   // This one lowers the strength to 0.125 at slider 1; the two
                                   // with radius 0.3 and 1.0 raise it to 0.75.
                                   styleLocalContrastStep(c, 0.1f, 0.25f - 0.125f * styleI(s), kStyleFullMask);
                               }),
    {MP_calcPixelEnhance, style_rows::enhance::kLayer, style_rows::enhance::kGeometry, 50,
     [](MP_Params &c, const MP_Params &s) {
         using namespace style_rows::enhance;
         c.p[kRadius][0] = 0.1f;
         // Two sliders share this setting: 0.1 from the first and 0.5 from the one in row 2,
         // together at most 0.6, so no clamp is needed.
         c.p[kMacro][0] = 0.1f * styleI(s) + 0.5f * styleSlider(s, 2);
         c.p[kMicro][0] = styleI(s);
         styleCurve(c, kMask, kStyleFullMask);
     }},
    style_steps::localContrast(150,
                               [](MP_Params &c, const MP_Params &s) {
                                   styleLocalContrastStep(c, 0.3f, 0.25f + 0.5f * styleI(s), kStyleMidtoneBell);
                               }),
    style_steps::localContrast(500,
                               [](MP_Params &c, const MP_Params &s) {
                                   styleLocalContrastStep(c, 1.0f, 0.25f + 0.5f * styleI(s), kStyleMidtoneBell);
                               }),
    style_steps::sharpen([](MP_Params &c, const MP_Params &s) {
        // The same setting is used again after the averaging step below, so the image is sharpened
        // both before and after the noise reduction.
        c.p[style_rows::sharpen::kStrength][0] = styleI(s);
        styleCurve(c, style_rows::sharpen::kMask, kStyleFullMask);
    }),
    {MP_calcPixelDeNoiseAverage, style_rows::denoise_average::kLayer, style_rows::denoise_average::kGeometry, 0,
     [](MP_Params &c, const MP_Params &s) {
         // The same slider that drives the sharpening also sets the sharpness of the averaging
         // between the two sharpen steps.
         c.p[style_rows::denoise_average::kSharpness][0] = styleI(s);
         styleCurve(c, style_rows::denoise_average::kMask, kStyleFullMask);
     }},
    style_steps::sharpen([](MP_Params &c, const MP_Params &s) {
        c.p[style_rows::sharpen::kStrength][0] = styleI(s);
        styleCurve(c, style_rows::sharpen::kMask, kStyleFullMask);
    }),
    style_steps::luminance([](MP_Params &c, const MP_Params &s) { styleLuminanceStep(c, styleL(s)); }),
};

// ---- LithPrint: rows 0 I, 1 L, 2 K, 3 tone, 4 layer, 5 geometry.
constexpr MP_StyleStep kLithPrintSteps[] = {
    style_steps::gradation([](MP_Params &c, const MP_Params &s) {
        const float i = styleI(s);
        // An S-curve that grows out of the diagonal. At slider 1 the inner points are 0.02, 0.28,
        // 0.65 and 0.9: the rise from x = 0.4 to 0.6 is 0.37 instead of 0.2, and the darkest fifth
        // is pressed to almost nothing.
        styleCurveOf(c, style_rows::gradation::kCurve, 0.0f, 0.2f - 0.18f * i, 0.4f - 0.12f * i, 0.6f + 0.05f * i,
                     0.8f + 0.1f * i, 1.0f);
    }),
    style_steps::localContrast(50,
                               [](MP_Params &c, const MP_Params &s) {
                                   // Opposite directions at two scales: this small radius loses
                                   // strength down to 0, while the large radius in the next step
                                   // gains up to 0.75.
                                   styleLocalContrastStep(c, 0.1f, 0.25f - 0.25f * styleI(s), kStyleMidtoneBell);
                               }),
    style_steps::localContrast(500,
                               [](MP_Params &c, const MP_Params &s) {
                                   styleLocalContrastStep(c, 1.0f, 0.25f + 0.5f * styleI(s), kStyleMidtoneBell);
                               }),
    style_steps::sepia([](MP_Params &c, const MP_Params &s) { styleSepiaStep(c, kStyleFullMask, styleRow(s, 3) + 2); }),
    style_steps::bloom(75,
                       [](MP_Params &c, const MP_Params &s) {
                           // Rises from 0 at black to 1 at white, with the largest jump between x
                           // = 0.4 and 0.6, so the bloom starts mainly from the bright half. The
                           // shared bloom mask would drop to 0 at white.
                           constexpr StyleCurve12 mask = {0.0f, 0.0f, 0.2f, 0.04f, 0.4f, 0.1f,
                                                          0.6f, 0.6f, 0.8f, 0.8f,  1.0f, 1.0f};
                           styleBloomStep(c, 0.15f, styleI(s), kStyleBloom5777K, mask);
                       }),
    style_steps::luminance([](MP_Params &c, const MP_Params &s) { styleLuminanceStep(c, styleL(s)); }),
    style_steps::grain([](MP_Params &c, const MP_Params &s) { styleGrainStep(c, styleSlider(s, 2)); }),
};

// ---- Infrared: rows 0 I, 1 L, 2 K, 3 layer, 4 geometry.
constexpr MP_StyleStep kInfraredSteps[] = {
    style_steps::localContrast(50,
                               [](MP_Params &c, const MP_Params &s) {
                                   styleLocalContrastStep(c, 0.1f, 0.25f - 0.25f * styleI(s), kStyleFullMask);
                               }),
    style_steps::luminance([](MP_Params &c, const MP_Params &s) { styleLuminanceStep(c, styleL(s)); }),
    style_steps::colorFilter([](MP_Params &c, const MP_Params &s) {
        using namespace style_rows::color_filter;
        // The first of two colour filter runs; it keeps the colours, with decolour at 0, and
        // reaches an intensity of at most 0.5.
        c.p[kHue][0] = 0.0f;
        c.p[kIntensity][0] = 0.5f * styleI(s);
        c.p[kDecolour][0] = 0.0f;
    }),
    style_steps::colorFilter([](MP_Params &c, const MP_Params &s) {
        using namespace style_rows::color_filter;
        c.p[kHue][0] = 0.291f;
        c.p[kIntensity][0] = 0.95f * styleI(s);
        // Decolouring is at its full 1 whatever the intensity, so this run does not turn neutral
        // when the style's slider is 0. The filter before it has decolour 0, so the two runs
        // cannot be swapped without changing the picture.
        c.p[kDecolour][0] = 1.0f;
    }),
    style_steps::bloom(50,
                       [](MP_Params &c, const MP_Params &s) {
                           // The strength is held to at most 0.3, against 1 in LithPrint.
                           styleBloomStep(c, 0.1f, 0.3f * styleI(s), kStyleBloom5700K, kStyleBloomMask);
                       }),
    style_steps::grain([](MP_Params &c, const MP_Params &s) { styleGrainStep(c, styleSlider(s, 2)); }),
};

// ---- High key and low key: rows 0 I, 1 D, 2 F, 3 G, (high key: 4 B); the two share
// their first ten steps and differ in the mask of the detail steps and in the gradation.
constexpr StyleCurve12 kStyleHighKeyMask = {0.0f, 0.0f, 0.2f, 0.1f, 0.4f, 0.25f, 0.6f, 0.65f, 0.8f, 1.0f, 1.0f, 0.0f};
// The counterpart of the high key mask: its peak of 1 sits at x = 0.2 instead of 0.8, so the
// detail steps act mostly on the shadows. Both masks return to 0 at black and white.
constexpr StyleCurve12 kStyleLowKeyMask = {0.0f, 0.0f, 0.2f, 1.0f, 0.4f, 0.35f, 0.6f, 0.1f, 0.8f, 0.05f, 1.0f, 0.0f};

// High is a template argument because a step stores a bare function pointer and so cannot carry a
// flag. At slider 1 the inner points are 0.28, 0.64, 0.82 and 0.93 for high key and 0.07, 0.18,
// 0.36 and 0.72 for low key; at slider 0 both give the diagonal. The key table applies the curve
// three times, once after each detail step, so a change here compounds.
template <bool High> void styleKeyGradation(MP_Params &c, const MP_Params &s)
{
    const float i = styleI(s);
    if constexpr (High)
        styleCurveOf(c, style_rows::gradation::kCurve, 0.0f, 0.2f + 0.08f * i, 0.4f + 0.24f * i, 0.6f + 0.22f * i,
                     0.8f + 0.13f * i, 1.0f);
    else
        styleCurveOf(c, style_rows::gradation::kCurve, 0.0f, 0.2f - 0.13f * i, 0.4f - 0.22f * i, 0.6f - 0.24f * i,
                     0.8f - 0.08f * i, 1.0f);
}

// Indexed by the Level argument of styleKeyDetail. The steps that use them pass lx 50, 100 and
// 150, 500 times these radii.
constexpr float kStyleKeyDetailRadii[3] = {0.1f, 0.2f, 0.3f};

// Level chooses only the radius; the strength runs from 0.25 to 0.75 with the slider in row 1, and
// is the same for the three levels.
template <bool High, int Level> void styleKeyDetail(MP_Params &c, const MP_Params &s)
{
    styleLocalContrastStep(c, kStyleKeyDetailRadii[Level], 0.25f + 0.5f * styleSlider(s, 1),
                           High ? kStyleHighKeyMask : kStyleLowKeyMask);
}

// The opposite of the detail steps: the strength falls from 0.25 to 0.05 as the slider in row 3
// rises. It runs once with radius 0.05 before the detail steps and once with 0.1 after them.
void styleKeySmoothing(MP_Params &c, const MP_Params &s, float radius)
{
    styleLocalContrastStep(c, radius, 0.25f - 0.2f * styleSlider(s, 3), kStyleFullMask);
}

// The array size has to equal the number of steps listed. One entry too many does not compile, but
// one too few leaves a zeroed step at the end, whose null write function the chain would call.
template <bool High> constexpr std::array<MP_StyleStep, 10> styleKeySteps()
{
    return {{
        {MP_calcPixelColorIntensity, style_rows::color_intensity::kLayer, style_rows::color_intensity::kGeometry, 0,
         [](MP_Params &c, const MP_Params &s) {
             // At most 0.5, reached at slider 1. Aging uses the same operator between 0.5 and
             // 0.25.
             c.p[style_rows::color_intensity::kStrength][0] = 0.5f * styleSlider(s, 2);
             styleCurve(c, style_rows::color_intensity::kMask, kStyleFullMask);
         }},
        style_steps::localContrast(25, [](MP_Params &c, const MP_Params &s) { styleKeySmoothing(c, s, 0.05f); }),
        style_steps::localContrast(50, styleKeyDetail<High, 0>),
        style_steps::gradation(styleKeyGradation<High>),
        style_steps::localContrast(100, styleKeyDetail<High, 1>),
        style_steps::gradation(styleKeyGradation<High>),
        style_steps::localContrast(150, styleKeyDetail<High, 2>),
        style_steps::gradation(styleKeyGradation<High>),
        style_steps::localContrast(50, [](MP_Params &c, const MP_Params &s) { styleKeySmoothing(c, s, 0.1f); }),
        {MP_calcPixelWeighedBW, style_rows::weighed_bw::kLayer, style_rows::weighed_bw::kGeometry, 0,
         [](MP_Params &c, const MP_Params &) { c.p[style_rows::weighed_bw::kSpread][0] = 0.0f; }},
    }};
}

// Copies the ten shared steps and puts the tint behind them. An index or size that does not follow
// a change in styleKeySteps would leave a zeroed step or write past the array; the latter stops
// the build, as the function is evaluated at compile time.
constexpr std::array<MP_StyleStep, 11> styleHighKeySteps()
{
    const std::array<MP_StyleStep, 10> shared = styleKeySteps<true>();
    std::array<MP_StyleStep, 11> steps{};
    std::copy(shared.begin(), shared.end(), steps.begin());
    steps[10] = {MP_calcPixelColorTint, style_rows::color_tint::kLayer, style_rows::color_tint::kGeometry, 0,
                 [](MP_Params &c, const MP_Params &s) {
                     // Reads row 4, which in the low key style is already the layer row. This step
                     // must therefore not move into the shared ten.
                     c.p[style_rows::color_tint::kBleach][0] = 0.5f * styleSlider(s, 4);
                     styleCurve(c, style_rows::color_tint::kMask, kStyleFullMask);
                 }};
    return steps;
}

constexpr std::array<MP_StyleStep, 11> kHighKeySteps = styleHighKeySteps();
constexpr std::array<MP_StyleStep, 10> kLowKeySteps = styleKeySteps<false>();

// ---- Cross: rows 0..2 red, green, blue, 3 L, 4 K, 5 vignette, 6 layer, 7 geometry.
constexpr MP_StyleStep kCrossSteps[] = {
    {MP_calcPixelColorGradation, style_rows::color_gradation::kLayer, style_rows::color_gradation::kGeometry, 0,
     [](MP_Params &c, const MP_Params &s) {
         // The three sliders are turned into offsets from -0.5 to 0.5, with 0 at the middle
         // position. All three have to be known before the second loop, because each channel's
         // curve depends on the other two.
         float d[3];
         for (int k = 0; k < 3; ++k)
             d[k] = (styleSlider(s, k) * 2.0f - 1.0f) * 0.5f;
         for (int k = 0; k < 3; ++k) {
             // A channel is pushed by its own offset and pulled back by a quarter of each of the
             // others. With red at 1 and the others at 0.5 the shifts are 0.5 for red and -0.125
             // for green and blue.
             const float shift = d[k] - (d[(k + 1) % 3] + d[(k + 2) % 3]) * 0.25f;
             // A positive shift lifts the dark points and lowers the bright ones by the same
             // amounts, so the curve flattens around the middle. Red at 0.5 gives 0.2975, 0.4475,
             // 0.5525 and 0.7025. The shift reaches at most 0.75 either way, and even there the
             // points keep rising: 0.346, 0.471, 0.529, 0.654.
             styleCurveOf(c, style_rows::color_gradation::kRed + k, 0.0f, 0.2f + 0.195f * shift, 0.4f + 0.095f * shift,
                          0.6f - 0.095f * shift, 0.8f - 0.195f * shift, 1.0f);
         }
     }},
    style_steps::luminance([](MP_Params &c, const MP_Params &s) { styleLuminanceStep(c, styleSlider(s, 3)); }),
    style_steps::grain([](MP_Params &c, const MP_Params &s) { styleGrainStep(c, styleSlider(s, 4)); }),
    {MP_calcPixelSoftBorderlight, style_rows::soft_borderlight::kLayer, style_rows::soft_borderlight::kGeometry, 0,
     [](MP_Params &c, const MP_Params &s) {
         using namespace style_rows::soft_borderlight;
         c.p[kSmoothing][0] = 0.75f;
         c.p[kStrength][0] = 0.05f;
         // One slider sets the four sides alike, so the border is even all round.
         for (int side = 0; side < 4; ++side)
             c.p[kLeft + side][0] = styleSlider(s, 5);
         styleCurve(c, kMask, kStyleFullMask);
     }},
};

// ---- Indian summer: rows 0 I, 1 L, 2 S, 3 K, 4 G, 5 layer, 6 geometry.
constexpr int kIndianSummerLayerRow = 5, kIndianSummerGeometryRow = 6;

// The hue shift of one pixel (channels 0..1) into out (0..65535 samples).
struct IndianSummerShift {
    // 0..1; scales how far the hue is turned.
    float strength;        // a = I
    // -0.2..0.2, added to the HSV value of the pixels whose hue is turned.
    float brightnessShift; // dv
    float saturationShift; // ds

    // Converts to HSV, turns hues from 50 to below 130 degrees, yellow to green, back towards red,
    // and converts back. Near-grey, near-black and mainly blue pixels are copied bit for bit. The
    // input is read before out is written, so px and out may be the same pixel.
    void pixel(const uint16_t *px, uint16_t *out) const
    {
        const float r = float(px[0]) * MP_INV_65535, g = float(px[1]) * MP_INV_65535, b = float(px[2]) * MP_INV_65535;
        float v = std::max(r, std::max(g, b));
        // All three differences have to be below 0.05: (0.50, 0.53, 0.49) is grey, (0.50, 0.56,
        // 0.50) is not. Hue is unstable for such colours, and small noise would turn them visibly.
        const bool grey = std::fabs(r - g) < 0.05f && std::fabs(g - b) < 0.05f && std::fabs(r - b) < 0.05f;
        // v <= b means that blue is the largest channel, alone or tied. The test against 0.001
        // also keeps the division by v further down away from 0.
        if (v <= b || v < 0.001f || grey) {
            out[0] = px[0];
            out[1] = px[1];
            out[2] = px[2];
            return;
        }
        float delta = v - std::min(r, std::min(g, b));
        if (delta <= 0.0f)
            delta = 0.001f;
        float hue;
        // With red largest the result lies in -60..60, with green largest in 60..180. A tie of red
        // and green gives 60 either way, so the order of the tests makes no difference there.
        if (v == r)
            hue = 60.0f * (g - b) / delta;
        else if (v == g)
            hue = 60.0f * ((b - r) / delta + 2.0f);
        else
            hue = 60.0f * ((r - g) / delta + 4.0f);
        // Reds that lean towards blue come out negative and move to 300..360, as the sector
        // arithmetic below expects 0..360.
        if (hue < 0.0f)
            hue += 360.0f;
        float sat = delta / v;
        if (sat > 0.1f && hue >= 50.0f && hue < 130.0f) {
            // The turn grows with the hue and with darkness: at hue 120, v = 0.75 and strength 1
            // it is sqrt(0.25) x 120 = 60, so green becomes yellow. At v = 1 it is 0. Both factors
            // are at most 1, so the turn does not exceed the hue itself.
            float shift = std::sqrt(1.0f - v) * hue * strength;
            if (hue < 75.0f)
                shift *= 1.0f - (75.0f - hue) / 25.0f;
            // Between 50 and 75 degrees the turn fades in, with factor 0 at 50, 0.4 at 60 and 1 at
            // 75, so there is no visible edge at the lower limit of the window. The upper limit at
            // 130 has no such ramp.
            hue -= shift;
            if (hue < 0.0f)
                hue += 360.0f;
            else if (hue >= 360.0f)
                hue -= 360.0f;
            // The shift was calculated from the old v, so the brightness slider does not change
            // how far the hue turns. The clamps keep v and sat in range; without them p, q and t
            // could leave 0..1 and the cast to 16 bits below would wrap.
            v = std::clamp(v + brightnessShift, 0.0f, 1.0f);
            sat = std::clamp(sat + saturationShift, 0.001f, 1.0f);
        }
        // Splits the hue into its 60 degree sector k and the position f inside it. Hue 90 with sat
        // 0.8 and v 0.5 gives k = 1, f = 0.5, p = 0.1 and q = 0.3, hence the colour (0.3, 0.5,
        // 0.1).
        const float h = hue * 0.016666666f;
        const float k = std::floor(h);
        const float f = h - k;
        const float p = (1.0f - sat) * v;
        const float q = (1.0f - f * sat) * v;
        const float t = (1.0f - (1.0f - f) * sat) * v;
        float rgb[3];
        switch (int(k)) {
        case 0:
            rgb[0] = v, rgb[1] = t, rgb[2] = p;
            break;
        case 1:
            rgb[0] = q, rgb[1] = v, rgb[2] = p;
            break;
        case 2:
            rgb[0] = p, rgb[1] = v, rgb[2] = t;
            break;
        case 3:
            rgb[0] = p, rgb[1] = q, rgb[2] = v;
            break;
        case 4:
            rgb[0] = t, rgb[1] = p, rgb[2] = v;
            break;
        case 5:
            rgb[0] = v, rgb[1] = p, rgb[2] = q;
            break;
        default:
            // A sector outside 0..5 falls back to the unshifted input colour, so rgb is set on
            // every path.
            rgb[0] = r, rgb[1] = g, rgb[2] = b;
            break;
        }
        for (int c = 0; c < 3; ++c)
            out[c] = uint16_t(int(rgb[c] * 65535.0f));
    }
};

// The hue shift as the chain's first step: an entry of the common form that reads the
// style's sliders from the record it is given, the chain's copy, whose rows 0..2 are
// still the style's own when the first step runs.
int32_t indianSummerHueShift(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                             MP_Params *params)
{
    // Brightness and saturation sliders map to -0.2..0.2 with 0 in the middle: 0.75 gives (0.75 -
    // 0.5) x 2 x 0.2 = 0.1.
    const IndianSummerShift shift{styleSlider(*params, 0), (styleSlider(*params, 1) - 0.5f) * 2.0f * 0.2f,
                                  (styleSlider(*params, 2) - 0.5f) * 2.0f * 0.2f};
    const size_t rowValues = size_t(width) * 3;
    // A band reads and writes only its own rows, and shift is read-only, so bands do not depend on
    // one another. The offsets are counted in 16-bit values, three per pixel, in size_t so that
    // large images do not overflow an int.
    MP_RunEffectPasses(height, 0, [&](int firstRow, int endRow) {
        for (size_t i = size_t(firstRow) * rowValues, end = size_t(endRow) * rowValues; i < end; i += 3)
            shift.pixel(source + i, destination + i);
    });
    // An abort is passed on as a result code, which makes the chain stop before the next step.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

// The hue shift must stay first, because the later steps overwrite rows 0 to 2 of the copy, from
// which it reads its sliders. Its layer and geometry rows are the style's own 5 and 6 and so do
// not touch those rows either. Its write function does nothing but has to exist, as the chain
// calls it without a null test.
constexpr MP_StyleStep kIndianSummerSteps[] = {
    {indianSummerHueShift, kIndianSummerLayerRow, kIndianSummerGeometryRow, 0, [](MP_Params &, const MP_Params &) {}},
    {MP_calcPixelImageBloom, style_rows::image_bloom::kLayer, style_rows::image_bloom::kGeometry, 25,
     [](MP_Params &c, const MP_Params &s) {
         // Runs only for a slider above 0.001, so at 0 the bloom pass is saved altogether.
         styleBloomStep(c, 0.05f, 0.75f * styleSlider(s, 4), kStyleBloom5700K, kStyleBloomMask);
     },
     [](const MP_Params &s) { return styleSlider(s, 4) > 0.001f; }},
    {MP_calcPixelAddGrain, style_rows::add_grain::kLayer, style_rows::add_grain::kGeometry, 0,
     [](MP_Params &c, const MP_Params &s) {
         using namespace style_rows::add_grain;
         c.p[kGrain][0] = styleSlider(s, 3);
         c.p[kSmoothing][0] = 0.1f;
         // The ends have height 0.3 instead of 0, so unlike with the shared midtone bell some
         // grain remains in black and white areas. That is why styleGrainStep is not used here.
         styleCurveOf(c, kMask, 0.3f, 0.8f, 1.0f, 1.0f, 0.8f, 0.3f);
     },
     [](const MP_Params &s) { return styleSlider(s, 3) > 0.001f; }},
};

// ---- Aging: rows 0 A, 1 V, 2 tone, 3 layer, 4 geometry.
void agingGrainStep(MP_Params &c, float iso, float random, float age)
{
    using namespace style_rows::fractal_grain;
    c.p[kIso][0] = iso;
    c.p[kRandom][0] = random;
    // The iterations setting covers only the upper half of its slider, 0.5 at age 0 to 1 at age 1.
    c.p[kIterations][0] = age * 0.5f + 0.5f;
    styleCurve(c, kMask, kStyleMidtoneBell);
}

constexpr MP_StyleStep kAgingSteps[] = {
    style_steps::fractalGrain([](MP_Params &c, const MP_Params &s) {
        const float age = styleSlider(s, 0);
        // The exponent bends the slider's path while 0 and 1 stay fixed: 0.5 becomes about 0.57.
        // The clamp in styleSlider matters here, since a negative base with such an exponent would
        // give no number.
        agingGrainStep(c, age * 0.13f, std::pow(styleSlider(s, 1), 0.81f), age);
    }),
    {MP_calcPixelColorIntensity, style_rows::color_intensity::kLayer, style_rows::color_intensity::kGeometry, 0,
     [](MP_Params &c, const MP_Params &s) {
         // Goes down from 0.5 to 0.25 with age.
         c.p[style_rows::color_intensity::kStrength][0] = 0.5f - styleSlider(s, 0) * 0.25f;
         styleCurve(c, style_rows::color_intensity::kMask, kStyleFullMask);
     }},
    style_steps::sepia([](MP_Params &c, const MP_Params &s) {
        const float age = styleSlider(s, 0);
        float mask[12];
        // Every height scales with the age, so at age 0 the mask is 0 throughout and the tint has
        // no weight. Age 0.5 gives 0.5, 0.45, 0.3, 0.2, 0.05 and 0: strongest in the shadows, none
        // at white.
        const float heights[6] = {age, 0.9f * age, 0.6f * age, 0.4f * age, 0.1f * age, 0.0f};
        for (int k = 0; k < 6; ++k) {
            mask[2 * k] = 0.2f * float(k);
            mask[2 * k + 1] = heights[k];
        }
        styleCurve(c, style_rows::sepia::kMask, mask);
        styleSetColour(c, style_rows::sepia::kTone, styleRow(s, 2) + 2);
    }),
    style_steps::basicTools([](MP_Params &c, const MP_Params &s) {
        // Contrast sinks from 0.5 to 0.3 with age, while brightness and gamma stay at 0.5.
        styleBasicToolsStep(c, 0.5f, 0.5f - styleSlider(s, 0) * 0.2f, 0.5f, kStyleFullMask);
    }),
    style_steps::fractalGrain([](MP_Params &c, const MP_Params &s) {
        const float age = styleSlider(s, 0);
        // The second grain layer takes the variation slider the other way round: at slider 1 the
        // first layer has random 1 and this one 0. It comes last, so its grain is neither tinted
        // nor flattened by the steps between.
        agingGrainStep(c, age * 0.11f, std::pow(1.0f - styleSlider(s, 1), 0.75f), age);
    }),
};

} // namespace

// Runs the steps into a work image and writes the destination only at the very end, so a failure
// or an abort during the steps leaves it as it was. That also lets source and destination be one
// buffer, as the mix still finds the original pixels.
int32_t MP_RunStyleChain(const MP_StyleChain &chain, int32_t width, int32_t height, uint16_t *source,
                         uint16_t *destination, int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                         MP_Params *params)
{
    // Filled by the check below with the value to hand back when the chain is not to run.
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    // Not the engine's shared buffers: the chained operators take those themselves.
    const size_t values = size_t(width) * size_t(height) * 3;
    // The count is in 16-bit values, three per pixel, and was multiplied in size_t: 40000 x 30000
    // x 3 would not fit an int32_t.
    const MP_WorkBuffer workBuffer = MP_GetWorkBuffer<uint16_t>(values);
    if (!workBuffer)
        return MP_OUTOFMEMORY;
    uint16_t *work = workBuffer.as<uint16_t>();

    // The steps write their settings into this copy. params keeps the style's own sliders, which
    // every later step still reads, and its layer and geometry rows, which the final mix needs.
    // The copy is not reset between steps, so a write function has to set each slider, mask or
    // colour row that its operator uses.
    MP_CompositeRecord copy(*params);
    MP_Params *record = copy.get();
    const int stepCount = int(chain.steps.size());
    uint16_t *input = source;
    for (int k = 0; k < stepCount; ++k) {
        const MP_StyleStep &step = chain.steps[size_t(k)];
        // A skipped step still uses up its share of the progress.
        const MP_SubProgress share(k, stepCount);
        // The test gets the style's record, not the copy, whose same-numbered rows hold other
        // settings by now.
        if (step.runs && !step.runs(*params))
            continue;
        // Comes before write, so that a step with a layer setting of its own, such as the focus
        // with mode 6, overrides this one.
        copy.setPlainEnd(step.layerRow, step.geometryRow);
        step.write(*record, *params);
        // The reach is scaled to the size being rendered and cut to a whole number: a preview
        // factor of 0.25 with reach 50 and multiplier 1 gives 12. The half-widths go into the copy
        // and stay there for later steps with reach 0.
        if (step.lxReach > 0)
            MP_CalcKernelLx(int(record->previewscalingfactor * float(step.lxReach) * record->unit_kernel_multiplier),
                            record);
        // A step that fails or is cut short leaves the work image half done: the chain
        // stops, and none of it reaches the destination.
        const int32_t result =
            step.entry(width, height, input, work, sourceBytesPerPixel, destinationBytesPerPixel, record);
        if (result != MP_SUCCESS)
            return result;
        // Tested apart from the result, so a cancel also stops the chain when the step itself
        // reported success.
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
        // The first step that runs reads the source; from then on input and output are the same
        // work image. An operator placed in a table therefore has to cope with working in place.
        input = work;
    }
    // Holds when no step ran, because all were skipped or the table was empty. The work image has
    // not been written then and must not reach the destination as it is.
    if (input == source)
        std::memcpy(work, source, values * sizeof(uint16_t));

    // Prepared only now, after the chained operators' own preparations, so that the mix
    // reads the sets of the style's own row.
    MP_OperatorFrame frame(width, height, source, destination, params, chain.layerRow, chain.geometryRow);
    // Layer mode, opacity and geometry of the style apply here once, to the finished chain as a
    // whole. Without a mix the work image simply replaces the destination.
    if (frame.mixNeeded())
        MP_MT_EffectBlend(width, height, source, work, destination, frame.layerMode(), frame.opacity(), params);
    else
        std::memcpy(destination, work, values * sizeof(uint16_t));
    frame.reportDone();
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

namespace
{

// The span only points at the step table, so the table must outlive the call; the constexpr tables
// at namespace scope do.
int32_t runPhotoStyle(std::span<const MP_StyleStep> steps, int layerRow, int geometryRow, int32_t width, int32_t height,
                      uint16_t *source, uint16_t *destination, int32_t sourceBytesPerPixel,
                      int32_t destinationBytesPerPixel, MP_Params *params)
{
    return MP_RunStyleChain(MP_StyleChain{steps, layerRow, geometryRow}, width, height, source, destination,
                            sourceBytesPerPixel, destinationBytesPerPixel, params);
}

} // namespace

int32_t MP_calcPixelStyleButtercream(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    // 4 and 5 are the layer and geometry rows of the style's own record, as listed above its step
    // table. They must follow any change to that list.
    return runPhotoStyle(kButtercreamSteps, 4, 5, width, height, source, destination, sourceBytesPerPixel,
                         destinationBytesPerPixel, params);
}

int32_t MP_calcPixelStyleHolga(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return runPhotoStyle(kHolgaSteps, 4, 5, width, height, source, destination, sourceBytesPerPixel,
                         destinationBytesPerPixel, params);
}

int32_t MP_calcPixelStyleOrton(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    // Orton has neither a centre nor a tone row, so its layer and geometry rows come one earlier,
    // at 3 and 4.
    return runPhotoStyle(kOrtonSteps, 3, 4, width, height, source, destination, sourceBytesPerPixel,
                         destinationBytesPerPixel, params);
}

int32_t MP_calcPixelStyleLomo(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return runPhotoStyle(kLomoSteps, 4, 5, width, height, source, destination, sourceBytesPerPixel,
                         destinationBytesPerPixel, params);
}

int32_t MP_calcPixelStyleRizora(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return runPhotoStyle(kRizoraSteps, 4, 5, width, height, source, destination, sourceBytesPerPixel,
                         destinationBytesPerPixel, params);
}

int32_t MP_calcPixelStyleLithPrint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return runPhotoStyle(kLithPrintSteps, 4, 5, width, height, source, destination, sourceBytesPerPixel,
                         destinationBytesPerPixel, params);
}

int32_t MP_calcPixelStyleInfrared(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return runPhotoStyle(kInfraredSteps, 3, 4, width, height, source, destination, sourceBytesPerPixel,
                         destinationBytesPerPixel, params);
}

int32_t MP_calcPixelStyleHighKey(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    // The extra slider in row 4, read by the eleventh step, moves the layer and geometry rows to 5
    // and 6.
    return runPhotoStyle(kHighKeySteps, 5, 6, width, height, source, destination, sourceBytesPerPixel,
                         destinationBytesPerPixel, params);
}

int32_t MP_calcPixelStyleLowKey(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    // Without that extra slider the rows are 4 and 5, although the first ten steps are built by
    // the same template.
    return runPhotoStyle(kLowKeySteps, 4, 5, width, height, source, destination, sourceBytesPerPixel,
                         destinationBytesPerPixel, params);
}

int32_t MP_calcPixelStyleCross(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    // Six slider rows, 0 to 5, come before the layer row here.
    return runPhotoStyle(kCrossSteps, 6, 7, width, height, source, destination, sourceBytesPerPixel,
                         destinationBytesPerPixel, params);
}

int32_t MP_calcPixelStyleIndianSummer(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    // The row constants are shared with the first step in the table, so the hue shift and the
    // final mix cannot drift apart.
    return runPhotoStyle(kIndianSummerSteps, kIndianSummerLayerRow, kIndianSummerGeometryRow, width, height, source,
                         destination, sourceBytesPerPixel, destinationBytesPerPixel, params);
}

int32_t MP_calcPixelAging(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return runPhotoStyle(kAgingSteps, 3, 4, width, height, source, destination, sourceBytesPerPixel,
                         destinationBytesPerPixel, params);
}
