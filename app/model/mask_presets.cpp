/*
 * Turns a preset code into one or two mask operators with fixed values and runs them on an image.
 * CalcPresetMask prepares the engine's mask buffers, saves the untouched image and fills the
 * common fields of one parameter record. It then takes the steps from PresetMaskSteps and, for
 * each, lets FillRows write the rows that Run hands to the engine function. PresetMaskSteps looks
 * in the table of pairs first and resolves both halves through singleStep, which also serves the
 * single presets. Both steps of a pair share the record, so each FillRows must be followed by its
 * own Run.
 */
#include "model/mask_presets.h"

#include "pipeline/kernel_call.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/image_conversion.h"
#include "core/params.h"
#include "core/types.h"
#include "masks/selection_masks.h"

#include <algorithm>
#include <memory>

namespace
{

using Step = SPresetMaskStep;

// Curve variants that only the two-operator presets use, as pseudo codes.
enum : int {
    // Negative, so they cannot collide with preset codes; PresetMaskSteps refuses codes below 1,
    // which leaves kPairRows as the only way to them. The middle grades need no pseudo code, as
    // presets 13 and 15 serve for them.
    kShadowCurveLight = -1,
    kShadowCurveStrong = -2,
    kLightCurveLight = -3,
    kLightCurveStrong = -4,
};

// Takes the curve's heights at six evenly spaced x positions; FillRows adds the x values. The
// step's value and invert stay 0 and are not written for a curve.
Step curveStep(float y0, float y1, float y2, float y3, float y4, float y5)
{
    Step step;
    step.kernel = Step::eGradation;
    const float y[6] = {y0, y1, y2, y3, y4, y5};
    std::copy(y, y + 6, step.curve);
    return step;
}

// Which quantity the value stands for depends on the kernel; invert is a switch held as a float, 0
// or 1.
Step valueStep(Step::EKernel kernel, float value, float invert)
{
    Step step;
    step.kernel = kernel;
    step.value = value;
    step.invert = invert;
    return step;
}

// The width travels in the step's value, and gradient presets are always inverted.
Step gradientStep(float width, float x1, float y1, float x2, float y2)
{
    Step step = valueStep(Step::eGradient, width, 1.0f);
    const float line[4] = {x1, y1, x2, y2};
    std::copy(line, line + 4, step.line);
    return step;
}

// The two floor variants differ in inversion: 1 for the vignette, 0 for the detail operator.
Step floorStep(Step::EKernel kernel, float value, float floor)
{
    Step step = valueStep(kernel, value, kernel == Step::eExpVignetteWithFloor ? 1.0f : 0.0f);
    step.floor = floor;
    return step;
}

// The value of grade g (0 light, 1 middle, 2 strong) of a row of three codes.
float grade(int code, int first, float light, float middle, float strong)
{
    // The code must lie in the row that starts at first, or the index leaves the array; callers
    // test inRow beforehand. Code 5 in the row from 4 picks index 1, the middle value.
    const float values[3] = {light, middle, strong};
    return values[code - first];
}

// A row is three consecutive codes: first 47 covers 47, 48 and 49.
bool inRow(int code, int first) { return code >= first && code < first + 3; }

// The one operator of a single preset, or of a curve variant; false for other codes.
bool singleStep(int code, Step *step)
{
    // Codes that do not come as a light, middle, strong triple are settled here, the triples
    // further down. On false the step is left untouched.
    switch (code) {
    // The shadow curves rise from 0 to 1 and differ in how fast: at x = 0.2 the light, middle (13)
    // and strong grades give 0.35, 0.3 and 0.25. The light curves are the same heights in reverse
    // order.
    case kShadowCurveLight:
        *step = curveStep(0, 0.35f, 0.75f, 0.95f, 1, 1);
        return true;
    case kShadowCurveStrong:
        *step = curveStep(0, 0.25f, 0.6f, 0.85f, 1, 1);
        return true;
    case kLightCurveLight:
        *step = curveStep(1, 1, 0.95f, 0.75f, 0.35f, 0);
        return true;
    case kLightCurveStrong:
        *step = curveStep(1, 1, 0.85f, 0.6f, 0.25f, 0);
        return true;
    case 13:
        *step = curveStep(0, 0.3f, 0.7f, 0.9f, 1, 1);
        return true;
    case 14:
        *step = curveStep(1, 0.5f, 0.1f, 0.1f, 0.5f, 1);
        return true;
    case 15:
        *step = curveStep(1, 1, 0.9f, 0.7f, 0.3f, 0);
        return true;
    case 16:
        *step = curveStep(0, 0.4f, 0.95f, 0.95f, 0.4f, 0);
        return true;
    case 20:
        *step = valueStep(Step::eProtectSkin, 0.5f, 1);
        return true;
    case 21:
        *step = valueStep(Step::eSky, 0.75f, 0);
        return true;
    case 22:
        *step = valueStep(Step::eGrass, 0.7f, 0);
        return true;
    case 101:
        *step = valueStep(Step::eDetail, 1.0f, 0);
        return true;
    case 102:
        *step = valueStep(Step::eDetail, 0.4f, 0);
        return true;
    default:
        break;
    }
    // The rows do not overlap, so the order of these tests does not matter. Code 24, for example,
    // is index 1 of the row from 23: saturation 0.75, inverted. Code 110 grades two values at
    // once, 0.55 for the vignette and 0.875 for its floor. The four gradient rows from 35 to 46
    // share their widths and differ only in the line.
    if (inRow(code, 1))
        *step = valueStep(Step::eProtectSkin, grade(code, 1, 0.3f, 0.68f, 0.95f), 0);
    else if (inRow(code, 4))
        *step = valueStep(Step::eSky, grade(code, 4, 0.5f, 0.8f, 1.0f), 1);
    else if (inRow(code, 7))
        *step = valueStep(Step::eDetail, grade(code, 7, 0.97f, 0.9f, 0.75f), 0);
    else if (inRow(code, 10))
        *step = valueStep(Step::eDetail, grade(code, 10, 0.1f, 0.5f, 0.8f), 1);
    else if (inRow(code, 17))
        *step = valueStep(Step::eGrass, grade(code, 17, 0.7f, 0.85f, 1.0f), 1);
    else if (inRow(code, 23))
        *step = valueStep(Step::eSaturation, grade(code, 23, 0.4f, 0.75f, 0.95f), 1);
    else if (inRow(code, 26))
        *step = valueStep(Step::eSaturation, grade(code, 26, 0.95f, 0.6f, 0.25f), 0);
    else if (inRow(code, 29))
        *step = valueStep(Step::eVignette, grade(code, 29, 0.43f, 0.55f, 0.78f), 1);
    else if (inRow(code, 32))
        *step = valueStep(Step::eVignette, grade(code, 32, 0.7f, 0.5f, 0.35f), 0);
    else if (inRow(code, 35))
        *step = gradientStep(grade(code, 35, 0.3f, 0.65f, 1.0f), 0.2f, 0, 0.8f, 0);
    else if (inRow(code, 38))
        *step = gradientStep(grade(code, 38, 0.3f, 0.65f, 1.0f), 0.2f, 1, 0.8f, 1);
    else if (inRow(code, 41))
        *step = gradientStep(grade(code, 41, 0.3f, 0.65f, 1.0f), 0, 0.2f, 0, 0.8f);
    else if (inRow(code, 44))
        *step = gradientStep(grade(code, 44, 0.3f, 0.65f, 1.0f), 1, 0.2f, 1, 0.8f);
    else if (inRow(code, 103))
        *step = floorStep(Step::eDetailWithFloor, 1.0f, grade(code, 103, 0.25f, 0.5f, 0.75f));
    else if (inRow(code, 109))
        *step = floorStep(Step::eExpVignetteWithFloor, grade(code, 109, 0.35f, 0.55f, 0.75f),
                          grade(code, 109, 0.75f, 0.875f, 1.0f));
    else if (inRow(code, 112))
        *step = valueStep(Step::eExpVignette, grade(code, 112, 0.7f, 0.5f, 0.35f), 0);
    else
        return false;
    return true;
}

// Two-operator presets: the first code of the row, and the single presets (or curve
// variants) of the light, middle and strong grades of both steps.
struct SPairRow {
    // The position of a code within its row picks the same position in both arrays.
    int code;
    int first[3];
    int second[3];
};

// Each entry must be a code that singleStep knows, not another pair, because its result is not
// checked. The rows cover 47 to 100 and 106 to 108 without overlap, so their order in the table is
// free. Row 106 takes 101 instead of 7 for its light grade, which means detail 1.0 rather than
// 0.97.
constexpr SPairRow kPairRows[] = {
    {47, {7, 8, 9}, {1, 2, 3}},
    {50, {7, 8, 9}, {17, 18, 19}},
    {53, {7, 8, 9}, {29, 30, 31}},
    {56, {7, 8, 9}, {32, 33, 34}},
    {59, {7, 8, 9}, {4, 5, 6}},
    {62, {7, 8, 9}, {kShadowCurveLight, 13, kShadowCurveStrong}},
    {65, {7, 8, 9}, {kLightCurveLight, 15, kLightCurveStrong}},
    {106, {101, 8, 9}, {10, 11, 12}},
    {68, {1, 2, 3}, {4, 5, 6}},
    {71, {1, 2, 3}, {17, 18, 19}},
    {74, {1, 2, 3}, {29, 30, 31}},
    {77, {1, 2, 3}, {32, 33, 34}},
    {80, {1, 2, 3}, {kShadowCurveLight, 13, kShadowCurveStrong}},
    {83, {1, 2, 3}, {kLightCurveLight, 15, kLightCurveStrong}},
    {86, {4, 5, 6}, {17, 18, 19}},
    {89, {4, 5, 6}, {kShadowCurveLight, 13, kShadowCurveStrong}},
    {92, {4, 5, 6}, {kLightCurveLight, 15, kLightCurveStrong}},
    {95, {4, 5, 6}, {10, 11, 12}},
    {98, {4, 5, 6}, {35, 36, 37}},
};

void setLayerEffect(MP_Params &record, int row)
{
    record.p[row][0] = 0.0f;   // normal mode
    record.p[row][1] = 100.0f; // full opacity
}

// Clears the whole row because the step before may have used it for something else. In code 86 the
// sky step writes its opacity 100 into row 5, which is the geometry row of the grass step that
// follows.
void setGeometry(MP_Params &record, int row) { std::fill(record.p[row], record.p[row] + MP_MAX_PARAMETERSETS, 0.0f); }

} // namespace

// Names the functions that the table in Run calls. A new kernel needs a case here, rows in
// FillRows and an entry in that table.
const char *SPresetMaskStep::KernelName() const
{
    switch (kernel) {
    case eProtectSkin:
        return "MP_calcPixelMaskProtectSkin";
    case eSky:
        return "MP_calcPixelMaskSky";
    case eDetail:
        return "MP_calcPixelMaskDetail";
    case eDetailWithFloor:
        return "MP_CalcPresetMaskDetail";
    case eGradation:
        return "MP_calcPixelMaskGradation";
    case eGrass:
        return "MP_calcPixelMaskGrass";
    case eSaturation:
        return "MP_calcPixelMaskSaturation";
    case eVignette:
        return "MP_calcPixelMaskVignette";
    case eGradient:
        return "MP_calcPixelMaskGradient";
    case eExpVignette:
        return "MP_calcPixelMaskExpVignette";
    case eExpVignetteWithFloor:
        return "MP_CalcPresetMaskExpVignette";
    }
    return "";
}

// Each kernel has its own row layout, so the same setting lands in different rows: smoothing is
// row 1 for the sky and row 0 for the curve. The vignette and gradient kernels have no row for it
// and ignore the argument. Rows beyond those of the kernel keep what was there before.
void SPresetMaskStep::FillRows(MP_Params &record, float show, float smoothing) const
{
    auto &p = record.p;
    // Becomes the first row after the operator's own; the layer effect goes there and the geometry
    // one row further.
    int layerRow = 0;
    switch (kernel) {
    case eProtectSkin:
    case eGrass:
        p[0][0] = value;
        p[1][0] = smoothing;
        p[2][0] = invert;
        p[3][0] = show;
        layerRow = 4;
        break;
    case eSky:
        p[0][0] = value;
        p[1][0] = smoothing;
        p[2][0] = invert;
        p[3][0] = show;
        p[4][0] = 0.0f; // horizon: the whole image
        p[4][1] = 1.0f;
        layerRow = 5;
        break;
    case eDetail:
    case eSaturation:
    case eDetailWithFloor:
        p[0][0] = value;
        p[1][0] = smoothing;
        p[2][0] = 0.5f; // "Luminanz addieren" neutral
        p[3][0] = invert;
        p[4][0] = show;
        layerRow = 5;
        // The floor takes row 5, so the effect row moves to 6 and the geometry row to 7.
        if (kernel == eDetailWithFloor) {
            p[5][0] = floor;
            layerRow = 6;
        }
        break;
    case eGradation:
        p[0][0] = smoothing;
        p[1][0] = 0.5f;
        p[2][0] = 0.0f;
        p[3][0] = show;
        // Row 4 holds x and y in turn. Preset 13 becomes 0, 0, 0.2, 0.3, 0.4, 0.7, 0.6, 0.9, 0.8,
        // 1, 1, 1.
        for (int i = 0; i < 6; ++i) {
            p[4][2 * i] = 0.2f * float(i);
            p[4][2 * i + 1] = curve[i];
        }
        layerRow = 5;
        break;
    case eVignette:
        p[0][0] = value;
        p[1][0] = invert;
        p[2][0] = show;
        p[3][0] = 0.5f;
        p[3][1] = 0.5f;
        layerRow = 4;
        break;
    case eGradient:
        p[0][0] = value;
        p[1][0] = invert;
        p[2][0] = show;
        std::copy(line, line + 4, p[3]);
        layerRow = 4;
        break;
    case eExpVignette:
    case eExpVignetteWithFloor:
        p[0][0] = value;
        p[1][0] = 1.0f; // exponent (1 + 1)^2
        p[2][0] = invert;
        p[3][0] = show;
        p[4][0] = 0.5f;
        p[4][1] = 0.5f;
        layerRow = 5;
        if (kernel == eExpVignetteWithFloor) {
            p[5][0] = floor;
            layerRow = 6;
        }
        break;
    }
    // Must follow the switch, which sets the row; for a kernel without a case both calls would
    // overwrite rows 0 and 1.
    setLayerEffect(record, layerRow);
    setGeometry(record, layerRow + 1);
}

int32_t SPresetMaskStep::Run(uint16_t *image, int width, int height, MP_Params &record) const
{
    using Entry = int32_t (*)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *);
    // Indexed by EKernel, so the order must be that of the enum. All entries have the same
    // signature, so the compiler would not notice a swapped pair.
    static constexpr Entry kEntries[] = {
        MP_calcPixelMaskProtectSkin, MP_calcPixelMaskSky,      MP_calcPixelMaskDetail,
        MP_CalcPresetMaskDetail,      MP_calcPixelMaskGradation, MP_calcPixelMaskGrass,
        MP_calcPixelMaskSaturation,  MP_calcPixelMaskVignette,  MP_calcPixelMaskGradient,
        MP_calcPixelMaskExpVignette, MP_CalcPresetMaskExpVignette,
    };
    // The image is both source and target. The engine's status goes back unchanged for the caller
    // to compare with MP_SUCCESS.
    return kEntries[kernel](width, height, image, image, 6, 6, &record);
}

QVector<SPresetMaskStep> PresetMaskSteps(int code)
{
    QVector<SPresetMaskStep> steps;
    // Also keeps the pseudo codes inside: without the lower bound, code -1 would come back as a
    // shadow curve.
    if (code < 1 || code > kLastMaskPresetCode)
        return steps;
    // Pairs come first, as singleStep does not know their codes. Code 82 lies in the row from 80
    // at index 2 and gives skin protection 0.95 (code 3) followed by the strong shadow curve.
    for (const SPairRow &row : kPairRows) {
        if (!inRow(code, row.code))
            continue;
        Step first, second;
        singleStep(row.first[code - row.code], &first);
        singleStep(row.second[code - row.code], &second);
        steps << first << second;
        return steps;
    }
    Step single;
    if (singleStep(code, &single))
        steps << single;
    return steps;
}

void CalcPresetMask(CExposureSeries *, uint16_t *image, int width, int height, int fullWidth, int fullHeight,
                    int show, int code, float smoothing)
{
    // Codes above the last preset pass this test: the buffers are still set up and the image
    // copied, but the list of steps is empty and no operator runs.
    if (code < 1 || !image || width < 1 || height < 1)
        return;
    // The caller blends through the selection only when the set has the image's size, so
    // a set kept from a larger image is replaced rather than reused.
    if (MP_UI_GetMaskOriginalBuffer() &&
        (MP_UI_GetMaskBufferWidth() != width || MP_UI_GetMaskBufferHeight() != height))
        MP_UI_ReleaseMaskBuffers(1);
    MP_UI_AllocMaskBuffers(width, height, 1);
    uint16_t *unprocessed = MP_UI_GetMaskOriginalBuffer();
    if (!unprocessed || !MP_UI_GetMaskBuffer() || !MP_UI_GetMaskWorkBuffer())
        return; // no memory for the set: the stage runs unprotected
    // Has to come before the first step, since the operators work on the image in place and the
    // last one may paint the mask into it.
    MP_MT_CopyRGB16(image, unprocessed, width, height);

    // One record serves all steps. The fields set below hold for each of them, while FillRows
    // replaces the operator rows before each Run.
    const auto record = std::make_unique<MP_Params>();
    *record = MP_Params{};
    record->previewscalingfactor = MP_UI_CalcPreviewScalingFactor(fullWidth, fullHeight, width, height);
    MP_UI_GetLuminanceWeights(&record->lumr, &record->lumg, &record->lumb);
    record->kernel_exponent = MP_UI_GetKernelExponent();
    record->loopstep = MP_UI_GetLoopstep();

    const QVector<SPresetMaskStep> steps = PresetMaskSteps(code);
    // A failed step does not end the loop; the one after it still runs.
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // Only the last operator shows the mask, so that it shows the combined one.
        const float shown = i + 1 == steps.size() ? float(show) : 0.0f;
        steps[i].FillRows(*record, shown, smoothing);
        // A mask step without its memory leaves the mask of the steps before it; a
        // post-processing run protected by it is not whole.
        if (steps[i].Run(image, width, height, *record) != MP_SUCCESS)
            PP_NoteRunFailure();
    }
}
