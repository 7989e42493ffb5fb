/*
 * Mask operators that select parts of an RGB16 image by luminance, detail, colour or position.
 * Each call first fetches the engine's two mask planes through selectionEntryCheck, then builds
 * its own mask in the work plane. combineIntoSelection takes the minimum of that mask and the
 * shared selection, so operators run one after another narrow the same selection, and then shows
 * the result on the destination image. The exported functions mostly pick a kind for
 * luminanceMask, colourClassMask or expVignetteMask; the plain vignette and the gradient compute
 * their geometry themselves.
 */
#include "masks/selection_masks.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "masks/grey16_masks.h"
#include "masks/mask_editing.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{

// Both planes are the engine's and are only borrowed for one call. The work plane is overwritten
// by every operator, while the selection carries over from one to the next.
struct SelectionPlanes {
    uint16_t *mask = nullptr; // the selection, narrowed by each operator
    uint16_t *work = nullptr; // the operator's own mask
};

// The checks every mask operator makes before it writes anything: MP_SUCCESS to go on
// (with the two masks in `buffers`), else the result to return. A mask set allocated for
// a smaller image counts as missing, as the operator would write past its planes.
int32_t selectionEntryCheck(int width, int height, const uint16_t *src, const uint16_t *dst, int32_t srcBpp,
                            int32_t dstBpp, SelectionPlanes *buffers)
{
    if (!src || !dst)
        return MP_ZEROPOINTER;
    // 6 bytes per pixel means three 16-bit channels, the layout the 3 * i indexing below relies
    // on.
    if (srcBpp != 6 || dstBpp != 6)
        return MP_BADSIZE;
    buffers->mask = MP_UI_GetMaskBuffer();
    buffers->work = MP_UI_GetMaskWorkBuffer();
    // The pixel counts are compared, not the sides, because the operators address the planes with
    // their own width: planes made for 200 x 100 also serve 100 x 200. The products are 64-bit so
    // that large sizes do not overflow. A negative side counts as 0 and passes here; the operators
    // then return MP_SUCCESS for an empty size.
    const int64_t allocated = int64_t(std::max(0, MP_UI_GetMaskBufferWidth())) * MP_UI_GetMaskBufferHeight();
    if (!buffers->mask || !buffers->work || allocated < int64_t(std::max(0, width)) * std::max(0, height))
        return MP_ZEROPOINTER;
    return MP_SUCCESS;
}

bool selectionInvertFlag(float row)
{
    // Adding 0.4 before truncating moves the switching point to about 0.6: 0.5 becomes 0.9 and
    // truncates to 0 (off), 1 becomes 1.4 and truncates to 1 (on).
    return MP_TruncToInt(row + 0.4f, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()) != 0;
}
int selectionDisplayStrength(float row)
{
    // Fixed-point strength in which 16384 stands for 1.0, so a slider at 0.5 gives 8192.
    return MP_TruncToInt(16384.0f * row, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}
float selectionSmoothingRadius(float row, const MP_Params *params)
{
    // The preview factor scales the radius along with the image: a slider at 0.5 means 25 pixels
    // at factor 1 and 5 at factor 0.2.
    return row * 50.0f * params->previewscalingfactor;
}

// "Luminanz addieren": the slider's distance from its neutral middle, squared, with its
// sign; the slider held to 0..1, so the term stays within the 16-bit range.
float emphasisCoefficient(float row)
{
    const float d = MP_Clamp01(row) - 0.5f;
    // Squaring makes the slider gentle around its middle: 0.75 gives a = 0.25, 0.25 gives -0.25,
    // and the ends give 1 and -1.
    const float a = (2.0f * std::fabs(d)) * (2.0f * std::fabs(d));
    return d < 0.0f ? -a : a;
}

// The bright (a > 0) or dark (a < 0) half of the luminance, scaled by a; never negative.
int selectionMasksEmphasisTerm(float a, int luminance)
{
    // Luminances up to 32768 add nothing here. With a = 0.25, luminance 49152 gives 0.25 x 32768 =
    // 8192.
    if (a > 0.0f)
        return int(a * float(2 * std::max(0, luminance - 32768)));
    // The bracket is zero or negative and so is a, so the product is not negative. With a = -0.25,
    // luminance 16384 gives -0.25 x -32766, truncated to 8191; from 32767 upwards the term is 0.
    if (a < 0.0f)
        return int(a * float(2 * std::min(32767, luminance) - 65534));
    return 0;
}

// The shape curve of the row-0 slider: a larger value widens the selection.
struct ShapeCurve {
    // 1 leaves the weights nearly as they are, below 1 raises them, above 1 lowers them.
    float exponent;
    // Small offset that keeps the base of the power above 0, so a low exponent lifts even a weight
    // of 0.
    float floor;
    explicit ShapeCurve(float s0)
    {
        // The factor 1.999 instead of 2 keeps t below 1, and with it the exponent above 0, at the
        // slider's end. This holds for s0 in 0..1, so callers clamp it first. s0 = 0 gives an
        // exponent of about 5, 0.5 gives 1, and 1 gives about 0.001.
        const float t = (s0 >= 0.5f ? s0 - 0.5f : 0.5f - s0) * 1.999f;
        exponent = s0 >= 0.5f ? 1.0f - t * t : 1.0f + 4.0f * t * t;
        floor = ((1.0f - s0) * 0.99f + 0.01f) * 0.0001f;
    }
    // Maps the weight 0..1 onto floor..1 before the power, so a weight of 1 stays 1 for every
    // slider position.
    float operator()(float weight) const { return std::pow((1.0f - floor) * weight + floor, exponent); }
};

// Adds the emphasis to the weight and caps the sum. Only the top is capped, so d must not be
// negative; the emphasis term never is. For example d = 0.5 with an emphasis of 8192 gives 32767 +
// 8192 = 40959.
uint16_t composedValue(float d, float a, int luminance)
{
    return uint16_t(std::min(65535, int(65535.0f * d) + selectionMasksEmphasisTerm(a, luminance)));
}

// The steps after the work mask is built: invert, lift, minimum into the selection,
// stretch, erosion, and the grey display unless the run was cancelled.
struct SelectionSteps {
    // The defaults switch every optional step off, so an operator sets only what it needs.
    bool invert = false;
    float lift = 1.0f;      // below 1 the work mask is lifted
    bool normalize = false; // stretch the selection after the minimum
    bool erode = false;     // one pass of soft erosion of the selection
    int strength = 0;       // grey display
};

// The shared ending of the mask operators. Invert and lift change the operator's own mask and must
// come before the minimum; stretch and erosion work on the combined selection and must come after
// it. The work plane is modified in place and is of no further use to the caller.
int32_t combineIntoSelection(const SelectionPlanes &buffers, int width, int height, uint16_t *image,
                             const SelectionSteps &steps, MP_Params *params)
{
    MP_MT_InvertGrey16(buffers.work, width, height, steps.invert ? 1 : 0, params);
    MP_MT_LiftGrey16(buffers.work, width, height, steps.lift, params);
    // The minimum is what makes operators add up as conditions: where the selection holds 25000
    // and the work mask 40000, 25000 stays.
    MP_MT_MinGrey16(buffers.mask, buffers.work, width, height, params);
    if (steps.normalize)
        MP_MT_NormalizeGrey16(buffers.mask, width, height, params);
    // The result is not checked: when the erosion fails it leaves the plane as it was, and the
    // selection is used without it.
    if (steps.erode)
        MP_MT_CalcSPGrey16Erode(1, width, height, buffers.mask);
    // A cancel skips the display, so this function leaves the image alone, but the selection may
    // already have been narrowed.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    MP_MT_ShowGrey16OnRGB16(image, buffers.mask, width, height, steps.strength, params);
    return MP_SUCCESS;
}

// The work masks from the luminance plane, in one band per engine thread.
template <class RowFn> void luminanceMaskBands(int height, RowFn &&rows)
{
    // The callable gets a first row and an exclusive end row. Bands may run at the same time, so
    // it must write only its own rows.
    MP_RunBandPass(height, MP_UI_GetThreadCount(), rows);
}

// The kind decides where the sliders sit, how luminanceMask builds the weight (value table, pixel
// colour or a dedicated detail or artifact routine) and which extra steps follow. A new kind has
// to be placed in each of those choices.
enum class LuminanceKind {
    Detail,
    NonDetail,
    Luminance,
    Saturation,
    Color,
    Highlights,
    Midtones,
    Shadows,
    ChannelR,
    ChannelG,
    ChannelB,
    MinMax,
    Gradation,
    Artifacts,
};

// Where the smoothing, emphasis, invert and display sliders sit (-1: none).
struct LuminanceRows {
    // Row indices into the operator's parameters, each read at column 0.
    int smoothing, emphasis, invert, show;
};

LuminanceRows luminanceRowsOf(LuminanceKind kind)
{
    // Most kinds keep their shape slider in row 0 and the rest from row 1. MinMax needs rows 0 and
    // 1 for its two limits, so its other sliders move down by one. Gradation reads its weight from
    // the curve in row 4 and starts with the smoothing in row 0. Artifacts has no smoothing, and
    // the -1 makes luminanceMask use radius 0.
    switch (kind) {
    case LuminanceKind::Gradation:
        return {0, 1, 2, 3};
    case LuminanceKind::MinMax:
        return {2, 3, 4, 5};
    case LuminanceKind::Artifacts:
        return {-1, 2, 3, 4};
    default:
        return {1, 2, 3, 4};
    }
}

// The mask value of every luminance for the members whose weight depends on the
// luminance alone.
std::vector<uint16_t> luminanceValueTable(LuminanceKind kind, const MP_Params &params, float a)
{
    const ShapeCurve shape(MP_Clamp01(params.p[0][0]));
    std::vector<float> curve;
    if (kind == LuminanceKind::Gradation) {
        // Only Gradation needs the curve. It is read below at every index up to 65535.
        curve.resize(MP_CURVE_TABLE_SIZE);
        MP_MT_CurveRowToLUT(params.p[4], curve.data());
    }
    const float black = 0.999f * MP_Clamp01(params.p[0][0]);
    float white = 0.999f * MP_Clamp01(params.p[1][0]) + 0.001f;
    // Keeps the band at least about 0.001 wide when the limits meet or cross: sliders at 0.8 and
    // 0.2 give black 0.7992 and white 0.2008, and white then becomes 0.8002.
    if (black >= white)
        white = black + 0.001f;
    // One entry for each 16-bit value, so the pixel loop can index with a luminance without a
    // bounds test. The emphasis is already included, as it too depends on the luminance alone.
    std::vector<uint16_t> table(65536);
    for (int l = 0; l < 65536; ++l) {
        const float x = float(l) / 65535.0f;
        float d = 0.0f;
        switch (kind) {
        case LuminanceKind::Luminance:
            d = shape(x);
            break;
        case LuminanceKind::Highlights:
            // The upper half is stretched over the whole range before shaping: x = 0.75 gives 0.5,
            // and everything up to 0.5 gives 0.
            d = shape(std::max(0.0f, 2.0f * x - 1.0f));
            break;
        case LuminanceKind::Midtones:
            // A triangle before shaping: 1 at middle grey, 0.5 at x = 0.25 and 0.75, 0 at black
            // and white.
            d = shape(1.0f - 2.0f * std::fabs(0.5f - x));
            break;
        case LuminanceKind::Shadows:
            // The mirror image of the highlights: x = 0.25 gives 0.5, and everything from 0.5 up
            // gives 0.
            d = shape(std::max(0.0f, 2.0f * (1.0f - x) - 1.0f));
            break;
        case LuminanceKind::MinMax:
            // A hard selection with both limits included; soft edges come only from the smoothing
            // slider.
            d = black <= x && x <= white ? 1.0f : 0.0f;
            break;
        case LuminanceKind::Gradation:
            // The curve replaces the shape function, so row 0 does not bend this weight.
            d = curve[size_t(l)];
            break;
        default:
            break;
        }
        table[size_t(l)] = composedValue(d, a, l);
    }
    return table;
}

// The weight of a pixel for the members that read its colour.
float selectionColourWeight(LuminanceKind kind, const uint16_t *px, const float *target)
{
    switch (kind) {
    // Saturation as in HSV, (max - min) / max. A pixel with equal channels uses a spread of 0.001
    // instead of 0, so mid grey gives 0.002. Black returns early because the division would be by
    // 0.
    case LuminanceKind::Saturation: {
        const float r = px[0] / 65535.0f, g = px[1] / 65535.0f, b = px[2] / 65535.0f;
        const float mx = std::max({r, g, b});
        float d = mx - std::min({r, g, b});
        if (d <= 0.0f)
            d = 0.001f;
        return mx == 0.0f ? 0.0f : std::clamp(d / mx, 0.0f, 1.0f);
    }
    // Closeness to the target colour: 1 for an exact match. The fourth power makes the selection
    // fall off fast: with every channel off by 0.5, c is 0.25 and the weight only about 0.004.
    case LuminanceKind::Color: {
        const float dr = 1.0f - std::fabs(px[0] / 65535.0f - target[0]);
        const float dg = 1.0f - std::fabs(px[1] / 65535.0f - target[1]);
        const float db = 1.0f - std::fabs(px[2] / 65535.0f - target[2]);
        const float c = (dr * dr + dg * dg + db * db) / 3.0f;
        return c * c * c * c;
    }
    // The channel's share of the channel sum, squared to favour dominance: a bright grey gives
    // about 1/9, a pure channel nearly 1. The 1 in the divisor keeps black from dividing by 0.
    default: {
        const int channel = kind == LuminanceKind::ChannelR ? 0 : kind == LuminanceKind::ChannelG ? 1 : 2;
        const float share = float(px[channel]) / float(int(px[0]) + int(px[1]) + int(px[2]) + 1);
        return share * share;
    }
    }
}

// Runs every luminance-based operator: reads the sliders, computes the luminance plane, builds the
// work mask from it by kind, stretches and optionally blurs that mask, then hands it to
// combineIntoSelection. A lift below 1 comes from the preset operators and weakens the mask's
// effect.
int32_t luminanceMask(LuminanceKind kind, int width, int height, const uint16_t *src, uint16_t *dst, int32_t srcBpp,
                      int32_t dstBpp, MP_Params *params, float lift)
{
    SelectionPlanes buffers;
    // Any nonzero result ends the operator before it writes anything; this relies on MP_SUCCESS
    // being 0.
    if (const int32_t refused = selectionEntryCheck(width, height, src, dst, srcBpp, dstBpp, &buffers))
        return refused;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const LuminanceRows rows = luminanceRowsOf(kind);
    // The shape slider held to 0..1: the curves and the detail mask are made for it.
    const float s0 = MP_Clamp01(params->p[0][0]);
    const float radius = rows.smoothing >= 0 ? selectionSmoothingRadius(params->p[rows.smoothing][0], params) : 0.0f;
    const float a = emphasisCoefficient(params->p[rows.emphasis][0]);
    SelectionSteps steps;
    steps.invert = selectionInvertFlag(params->p[rows.invert][0]);
    if (kind == LuminanceKind::NonDetail)
        steps.invert = !steps.invert; // the detail mask is the opposite of what it selects
    steps.strength = selectionDisplayStrength(params->p[rows.show][0]);
    steps.lift = lift;
    // A lifted mask leaves the selection unstretched. The negated comparison makes a NaN lift
    // count as no lift.
    steps.normalize = !(lift < 1.0f);
    steps.erode = kind == LuminanceKind::NonDetail;

    const size_t count = size_t(width) * size_t(height);
    // The nothrow form turns a failed allocation into a result instead of an exception, and the
    // owner frees the plane on every return path.
    const std::unique_ptr<uint16_t[]> plane(new (std::nothrow) uint16_t[count]);
    if (!plane)
        return MP_OUTOFMEMORY;
    uint16_t *luminance = plane.get();
    uint16_t *work = buffers.work;
    std::vector<uint16_t> table;
    // This list must match the kinds that reach the default branch of the switch below. A kind
    // missing here would index an empty table there.
    if (kind == LuminanceKind::Luminance || kind == LuminanceKind::Highlights || kind == LuminanceKind::Midtones ||
        kind == LuminanceKind::Shadows || kind == LuminanceKind::MinMax || kind == LuminanceKind::Gradation)
        table = luminanceValueTable(kind, *params, a);
    // Has to run before the switch, as every branch reads this plane.
    MP_MT_CalcGrey16Luminance(src, nullptr, luminance, width, height, params);

    const int threads = MP_UI_GetThreadCount();
    switch (kind) {
    case LuminanceKind::Detail:
    case LuminanceKind::NonDetail: {
        // NonDetail builds a detail mask with the slider turned round, s0 = 0.3 becoming 0.7, and
        // relies on the flipped invert flag above to select the smooth areas.
        const float sensitivity = kind == LuminanceKind::Detail ? s0 : 1.0f - s0;
        MP_MT_CalcGrey16DetailMask(sensitivity, a, 1.0f, 0, threads, width, height, luminance, work, params);
        break;
    }
    case LuminanceKind::Artifacts:
        MP_MT_CalcGrey16ArtifactMask(s0, a, 1.0f, threads, width, height, luminance, work, params);
        break;
    case LuminanceKind::Saturation:
    case LuminanceKind::Color:
    case LuminanceKind::ChannelR:
    case LuminanceKind::ChannelG:
    case LuminanceKind::ChannelB: {
        const ShapeCurve shape(s0);
        // Used by the Color kind alone; the other kinds in this branch ignore it.
        const float target[3] = {params->p[5][2], params->p[5][3], params->p[5][4]};
        // The lambda captures locals by reference, so the band run has to be finished before this
        // block ends.
        luminanceMaskBands(height, [&](int firstRow, int endRow) {
            const size_t end = size_t(endRow) * size_t(width);
            for (size_t i = size_t(firstRow) * size_t(width); i < end; ++i)
                work[i] = composedValue(shape(selectionColourWeight(kind, src + 3 * i, target)), a, luminance[i]);
        });
        break;
    }
    default: {
        const uint16_t *values = table.data();
        luminanceMaskBands(height, [=](int firstRow, int endRow) {
            const size_t end = size_t(endRow) * size_t(width);
            for (size_t i = size_t(firstRow) * size_t(width); i < end; ++i)
                work[i] = values[luminance[i]];
        });
        break;
    }
    }

    // The mask is stretched before the blur and again after it, since averaging lowers narrow
    // peaks. The luminance plane is handed over as the blur's temporary plane, so nothing below
    // may read it as luminance. A radius under one pixel skips the blur.
    if (radius >= 1.0f) {
        MP_MT_NormalizeGrey16(work, width, height, params);
        MP_SmoothGrey16MaskTmp(work, width, height, radius, luminance);
    }
    MP_MT_NormalizeGrey16(work, width, height, params);
    return combineIntoSelection(buffers, width, height, dst, steps, params);
}

// ---- Colour classes and geometry: rows in passes of one band per engine thread, about
// 64 rows per thread and pass.

template <class RowFn> void selectionMaskPasses(int height, RowFn &&rows)
{
    MP_RunRowPasses(height, 0, rows);
}

// Skin and ProtectSkin share one weight and differ only in the final reversal. Only Sky depends on
// the pixel's row.
enum class ColourClass { Skin, ProtectSkin, Sky, Grass };

// Weighs every pixel by its hue, saturation and value, removes specks, blurs, and combines. Rows 0
// to 3 hold the range, smoothing, invert and display sliders; row 4 holds the horizon. The
// selection is not stretched here, so weak matches stay weak.
int32_t colourClassMask(ColourClass kind, int width, int height, const uint16_t *src, uint16_t *dst, int32_t srcBpp,
                        int32_t dstBpp, MP_Params *params)
{
    SelectionPlanes buffers;
    if (const int32_t refused = selectionEntryCheck(width, height, src, dst, srcBpp, dstBpp, &buffers))
        return refused;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    // Negative values are cut off because a fractional power of them is NaN. The power raises
    // small settings: 0.25 becomes about 0.35.
    const float x = std::pow(std::max(0.0f, params->p[0][0]), 0.75f);
    // Kept above 0 because the sky factor divides by it.
    const float horizon = std::max(0.001f, params->p[4][1]);
    uint16_t *work = buffers.work;
    selectionMaskPasses(height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            float skyFactor = 1.0f;
            // Fades the sky from the top edge to the horizon, slowly at first. With the horizon at
            // 0.5, a row at 0.25 gives q = 0.5 and a factor of 0.9375, a row at 0.4 gives about
            // 0.59, and rows from 0.5 down give 0.
            if (kind == ColourClass::Sky) {
                const float Y = float(y) / float(height);
                const float q = Y / horizon;
                skyFactor = Y < horizon ? 1.0f - q * q * q * q : 0.0f;
            }
            const size_t rowStart = size_t(y) * size_t(width);
            for (size_t i = rowStart; i < rowStart + size_t(width); ++i) {
                float h, s, v;
                MP_RGBtoHSV(src[3 * i] / 65535.0f, src[3 * i + 1] / 65535.0f, src[3 * i + 2] / 65535.0f, &h, &s, &v);
                float weight;
                switch (kind) {
                case ColourClass::Sky:
                    weight = MP_SkyColorWeight(h, s, v, x) * skyFactor;
                    break;
                case ColourClass::Grass:
                    weight = MP_GrassColorWeight(h, s, v, x);
                    break;
                default:
                    weight = MP_SkinToneWeight(h, s, v, x);
                    break;
                }
                // Held to the 16-bit range before the cast, so a weight outside 0..1 cannot wrap
                // round.
                const int value = MP_TruncToInt(65535.0f * weight, 0, 65535);
                // Protection leaves skin tones black and everything else white.
                work[i] = uint16_t(kind == ColourClass::ProtectSkin ? 65535 - value : value);
            }
        }
    });
    // Without its work planes the median leaves the mask as it is, and the mask goes on.
    MP_MT_CalcSPGrey16Median(1, width, height, work);
    // The blur follows the median so that single stray pixels are dropped first instead of being
    // spread into their surroundings.
    MP_SmoothGrey16Mask(work, width, height, selectionSmoothingRadius(params->p[1][0], params));
    SelectionSteps steps;
    steps.invert = selectionInvertFlag(params->p[2][0]);
    steps.strength = selectionDisplayStrength(params->p[3][0]);
    return combineIntoSelection(buffers, width, height, dst, steps, params);
}

// Round (exponent 2) or squarer vignette around (cx, cy), white in the middle.
void expVignetteValues(uint16_t *work, int width, int height, float radius, float exponent, float cx, float cy)
{
    // Distance, as a fraction of the image side, at which the mask reaches 0: radius 0.5 gives
    // about 0.717. The 0.01 keeps a radius of 0 from dividing by 0.
    const float d = std::sqrt(2.0f) * radius + 0.01f;
    // The column term is the same in every row.
    std::vector<float> columns(static_cast<size_t>(width));
    // The absolute value comes first, because a negative base with a fractional exponent gives
    // NaN.
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = std::pow(std::fabs((float(x) / float(width) - cx) / d), exponent);
    // The passes read the vector through this pointer, so the vector must live until they are
    // done.
    const float *column = columns.data();
    selectionMaskPasses(height, [=](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            // Column and row terms are added, capped at 1 and put through a square root, so
            // everything past the edge becomes 0. A sum of 0.25 gives 1 - 0.5, stored as 32767.
            const float fy = std::pow(std::fabs((float(y) / float(height) - cy) / d), exponent);
            uint16_t *row = work + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x)
                row[x] = uint16_t(int(65535.0f * (1.0f - std::sqrt(std::min(column[x] + fy, 1.0f)))));
        }
    });
}

int32_t expVignetteMask(int width, int height, const uint16_t *src, uint16_t *dst, int32_t srcBpp, int32_t dstBpp,
                        MP_Params *params, float lift)
{
    SelectionPlanes buffers;
    if (const int32_t refused = selectionEntryCheck(width, height, src, dst, srcBpp, dstBpp, &buffers))
        return refused;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    // The squared value is the exponent: slider 0 gives 1 (a diamond), about 0.41 gives 2 (round)
    // and 1 gives 4 (squarer).
    const float e = params->p[1][0] + 1.0f;
    expVignetteValues(buffers.work, width, height, params->p[0][0], e * e, params->p[4][0], params->p[4][1]);
    SelectionSteps steps;
    steps.invert = selectionInvertFlag(params->p[2][0]);
    steps.lift = lift;
    steps.strength = selectionDisplayStrength(params->p[3][0]);
    return combineIntoSelection(buffers, width, height, dst, steps, params);
}

} // namespace

// Ignores all its parameters and touches no image pixels; it only has the engine release the mask
// planes that the other operators work in.
int32_t MP_calcPixelMaskRemove(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *)
{
    MP_UI_ReleaseMaskBuffers(1);
    return MP_SUCCESS;
}

// The lift of 1, passed by all the plain operators, means the mask acts at full strength and the
// selection is stretched afterwards.
int32_t MP_calcPixelMaskDetail(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                               int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::Detail, width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

int32_t MP_calcPixelMaskNonDetail(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                  int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::NonDetail, width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

int32_t MP_calcPixelMaskLuminance(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                  int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::Luminance, width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

int32_t MP_calcPixelMaskSaturation(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                   int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::Saturation, width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

int32_t MP_calcPixelMaskColor(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                              int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::Color, width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

int32_t MP_calcPixelMaskHighlights(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                   int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::Highlights, width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

int32_t MP_calcPixelMaskMidtones(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                 int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::Midtones, width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

int32_t MP_calcPixelMaskShadows(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::Shadows, width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

int32_t MP_calcPixelMaskChannelR(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                 int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::ChannelR, width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

int32_t MP_calcPixelMaskChannelG(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                 int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::ChannelG, width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

int32_t MP_calcPixelMaskChannelB(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                 int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::ChannelB, width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

int32_t MP_calcPixelMaskMinMax(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                               int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::MinMax, width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

int32_t MP_calcPixelMaskGradation(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                  int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::Gradation, width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

int32_t MP_calcPixelMaskArtifacts(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                  int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::Artifacts, width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

// The detail operator with its strength taken from row 5. A value below 1 lifts the mask before
// the minimum, so it narrows the selection less, and the selection is then not stretched.
int32_t MP_CalcPresetMaskDetail(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                int32_t dstBpp, MP_Params *params)
{
    return luminanceMask(LuminanceKind::Detail, width, height, src, dst, srcBpp, dstBpp, params, params->p[5][0]);
}

int32_t MP_calcPixelMaskSkin(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                             int32_t dstBpp, MP_Params *params)
{
    return colourClassMask(ColourClass::Skin, width, height, src, dst, srcBpp, dstBpp, params);
}

int32_t MP_calcPixelMaskProtectSkin(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                    int32_t dstBpp, MP_Params *params)
{
    return colourClassMask(ColourClass::ProtectSkin, width, height, src, dst, srcBpp, dstBpp, params);
}

int32_t MP_calcPixelMaskSky(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp, int32_t dstBpp,
                            MP_Params *params)
{
    return colourClassMask(ColourClass::Sky, width, height, src, dst, srcBpp, dstBpp, params);
}

int32_t MP_calcPixelMaskGrass(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                              int32_t dstBpp, MP_Params *params)
{
    return colourClassMask(ColourClass::Grass, width, height, src, dst, srcBpp, dstBpp, params);
}

// The round vignette, with the formula of expVignetteValues for exponent 2 written as plain
// squares to avoid the power function. Its sliders sit one row higher than there, since it has no
// exponent: radius, invert, display, then the centre in row 3.
int32_t MP_calcPixelMaskVignette(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                 int32_t dstBpp, MP_Params *params)
{
    SelectionPlanes buffers;
    if (const int32_t refused = selectionEntryCheck(width, height, src, dst, srcBpp, dstBpp, &buffers))
        return refused;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    // The reciprocal of the reach, so the loops multiply instead of dividing.
    const float g = 1.0f / (std::sqrt(2.0f) * params->p[0][0] + 0.01f);
    const float cx = params->p[3][0], cy = params->p[3][1];
    uint16_t *work = buffers.work;
    selectionMaskPasses(height, [=](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const float dy = (float(y) / float(height) - cy) * g;
            uint16_t *row = work + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) {
                // Offsets are fractions of width and height separately, so on an image that is not
                // square the vignette is an ellipse.
                const float dx = (float(x) / float(width) - cx) * g;
                // The cap makes everything past the reach 0. With radius 0.5 and the centre at
                // 0.5, a point a quarter of the width to the side gives about 0.65, stored as
                // roughly 42,700.
                const float m = std::min(dx * dx + dy * dy, 1.0f);
                row[x] = uint16_t(int(65535.0f * (1.0f - std::sqrt(m))));
            }
        }
    });
    SelectionSteps steps;
    steps.invert = selectionInvertFlag(params->p[1][0]);
    steps.strength = selectionDisplayStrength(params->p[2][0]);
    return combineIntoSelection(buffers, width, height, dst, steps, params);
}

// Selects a soft band along the line through two points, strongest on the line and fading with the
// distance from it. The points are in fractions of the image size, and row 0 sets the width and
// softness of the band.
int32_t MP_calcPixelMaskGradient(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                 int32_t dstBpp, MP_Params *params)
{
    SelectionPlanes buffers;
    if (const int32_t refused = selectionEntryCheck(width, height, src, dst, srcBpp, dstBpp, &buffers))
        return refused;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const float *line = params->p[3];
    const float x1 = line[0], y1 = line[1], dx = line[2] - x1, dy = line[3] - y1;
    float length2 = dx * dx + dy * dy;
    if (length2 <= 0.0f)
        length2 = 0.001f;
    const float d = params->p[0][0];
    // g is the part cut off the bottom of the profile, p the power applied to the squared
    // distance. d = 0 gives g = 0.99 and p = 0.25, a very thin line; d = 1 gives 0 and 1, a wide
    // soft band. For d in 0..1, g stays below 1, which the division by 1 - g needs.
    const float g = 0.99f - 0.99f * d;
    const float p = 0.75f * d + 0.25f;
    const float step = 1.0f / float(width);
    uint16_t *work = buffers.work;
    selectionMaskPasses(height, [=](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const float Y = float(y) / float(height);
            uint16_t *row = work + size_t(y) * size_t(width);
            // X is summed up from 0 anew in each row, so a row's values do not depend on which
            // band computes it.
            float X = 0.0f;
            for (int x = 0; x < width; ++x, X += step) {
                // Position of the nearest point on the line, 0 at the first point and 1 at the
                // second. It is not held to 0..1, so the band runs on past both points.
                const float u = ((X - x1) * dx + (Y - y1) * dy) / length2;
                const float ey = Y - y1 - u * dy, ex = X - x1 - u * dx;
                const float q = ey * ey + ex * ex;
                // Far from the line the power is 1 or more anyway.
                const float v = q >= 1.0f ? 1.0f : std::min(std::pow(q, p), 1.0f);
                // Removing g and dividing by 1 - g stretches what is left back to the full range.
                // With d = 0.5 and a distance of 0.2, q = 0.04 and v is about 0.134, so (1 - 0.134
                // - 0.495) / 0.505 gives about 0.735.
                row[x] = uint16_t(int(65535.0f * std::max(0.0f, 1.0f - v - g) / (1.0f - g)));
            }
        }
    });
    SelectionSteps steps;
    steps.invert = selectionInvertFlag(params->p[1][0]);
    steps.strength = selectionDisplayStrength(params->p[2][0]);
    return combineIntoSelection(buffers, width, height, dst, steps, params);
}

int32_t MP_calcPixelMaskExpVignette(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                    int32_t dstBpp, MP_Params *params)
{
    return expVignetteMask(width, height, src, dst, srcBpp, dstBpp, params, 1.0f);
}

// The adjustable vignette with its lift taken from row 5, as in the detail preset; the selection
// is not stretched for any lift.
int32_t MP_CalcPresetMaskExpVignette(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t srcBpp,
                                     int32_t dstBpp, MP_Params *params)
{
    return expVignetteMask(width, height, src, dst, srcBpp, dstBpp, params, params->p[5][0]);
}
