// RAW development: the RAW module's value block turned into pixels by a fixed chain of
// engine operators, on one buffer (the module's preview) or on every exposure of the
// series together with the selective painter's masks.

#include "model/exposure_series.h"
#include "model/mask_presets.h"

#include "foundation/progress_service.h"
#include "model/painter_masks.h"
#include "model/raw_module_data.h"
#include "pipeline/kernel_call.h"
#include "pipeline/pipeline_hooks.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_conversion.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/resample.h"
#include "core/scalar_math.h"
#include "core/task_queue.h"
#include "masks/grey16_masks.h"
#include "masks/sp_effects.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

// Develops 16-bit RGB pictures by walking a fixed table of stages. Each stage tests the value
// block, states its progress weight, writes its rows into one shared parameter record and runs
// engine kernels on the buffer. CalcRAWAdjustOnBuffer drives that chain for a single picture and
// blends a protection mask back at the end. CalcRAWAdjustSelectivePainterMasks calls it for the
// photographs in the series, then sends the painter's masks through the geometry kernel alone so
// that they still match the warped pictures. The mask buffers, the log switch and the progress
// display are engine-wide state, so the order of set, use and restore matters. While this source
// pointer is null, the mask pass is skipped.
PainterMasksSource g_PainterMasks = nullptr;

namespace
{

using V = SRawModuleData;

// Progress step under which both the development runs and the mask pass report.
constexpr uint32_t kRawStep = 22;
// 5700 K on the temperature slider's 1000..14500 K.
constexpr float kNeutralTemperature = 0.34814814f;
// Shared by the geometry stage of the chain and by CalcRAWGeometryOnBuffer, so pictures and masks
// go through the same warp.
constexpr const char *kGeometryKernel = "MP_calcPixelRAWGeometry";

bool differs(float value, float neutral)
{
    return std::fabs(value - neutral) >= 0.001f;
}

// Every stage goes through the kernel runner by name, and the runs work in place.

void clearRow(MP_Params &params, int row)
{
    // The record is shared by the whole chain, so without this the row would still hold what an
    // earlier stage wrote there.
    std::fill(std::begin(params.p[row]), std::end(params.p[row]), 0.0f);
}

// Stores a six-point curve as x, y pairs in columns 0 to 11, with x at 0, 0.2, 0.4, 0.6, 0.8 and
// 1. The array reference fixes the number of points at compile time; later columns of the row are
// not touched.
void writeCurve(MP_Params &params, int row, const float (&y)[6])
{
    for (int i = 0; i < 6; ++i) {
        params.p[row][2 * i] = 0.2f * static_cast<float>(i);
        params.p[row][2 * i + 1] = y[i];
    }
}

// Full weight at all six points, for operators that are to treat dark, middle and light tones
// alike.
void flatCurve(MP_Params &params, int row)
{
    writeCurve(params, row, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
}

// Weight falls from 1 at the two middle points through 0.8 to 0 at both ends, so deep shadows and
// bright lights are spared.
void midToneCurve(MP_Params &params, int row)
{
    writeCurve(params, row, {0.0f, 0.8f, 1.0f, 1.0f, 0.8f, 0.0f});
}

// Writes the layer row with an opacity of 100 percent in column 1. Stages whose slider drives the
// opacity write this pair themselves instead.
void plainLayer(MP_Params &params, int row)
{
    params.p[row][0] = 0.0f;
    params.p[row][1] = 100.0f;
}

// The clarity and micro-detail strength: the local-contrast operator is neutral at 0.25.
float detailStrength(float c)
{
    return c <= 0.25f ? c : (c - 0.25f) * 2.0f;
}

// Spreads three sliders over the six curve points: the ends take shadows and lights alone, the
// inner points add a quarter of the neighbouring slider. With shadows 1, midtones 0.5 and lights 0
// the points are 1, 1 (clamped from 1.125), 0.75, 0.5, 0.125 and 0.
void detailToneCurve(MP_Params &params, int row, float sh, float mi, float li)
{
    writeCurve(params, row,
               {MP_ClampF(sh, 0.0f, 1.0f), MP_ClampF(sh + mi / 4.0f, 0.0f, 1.0f), MP_ClampF(sh / 4.0f + mi, 0.0f, 1.0f),
                MP_ClampF(li / 4.0f + mi, 0.0f, 1.0f), MP_ClampF(li + mi / 4.0f, 0.0f, 1.0f),
                MP_ClampF(li, 0.0f, 1.0f)});
}

// Fills rows 0 to 9 for the geometry kernel. The chain and the mask pass both call it, so a change
// here moves pictures and masks together, which they need to stay aligned.
void writeGeometryRows(const V &v, MP_Params &params)
{
    params.p[0][0] = v.GetFloat(V::eDISTORTION_LENS);
    params.p[1][0] = v.GetFloat(V::eDISTORTION_VERTICAL);
    params.p[2][0] = v.GetFloat(V::eDISTORTION_HORIZONTAL);
    params.p[3][0] = v.GetFloat(V::eDISTORTION_ROTATE);
    // This kernel row is centred on 0 while the slider is centred on 0.5: a slider of 0.6 is
    // passed as 0.1.
    params.p[4][0] = v.GetFloat(V::eDISTORTION_ZOOM) - 0.5f;
    params.p[5][0] = v.GetFloat(V::eDISTORTION_ASPECT);
    params.p[6][0] = v.GetFloat(V::eDISTORTION_SCROLLH);
    params.p[6][1] = v.GetFloat(V::eDISTORTION_SCROLLV);
    params.p[7][0] = 0.5f;
    params.p[7][1] = 0.5f;
    params.p[8][0] = v.GetBool(V::eDISTORTION_AUTOFIT) ? 1.0f : 0.0f;
    // The trapezoid and stretch sliders are mirrored: 0.3 becomes 0.7, and the neutral 0.5 stays
    // 0.5. Note that the vertical stretch takes column 2 and the horizontal one column 3.
    params.p[9][0] = 1.0f - v.GetFloat(V::eDISTORTION_TRAPEZH);
    params.p[9][1] = 1.0f - v.GetFloat(V::eDISTORTION_TRAPEZV);
    params.p[9][2] = 1.0f - v.GetFloat(V::eDISTORTION_STRETCHV);
    params.p[9][3] = 1.0f - v.GetFloat(V::eDISTORTION_STRETCHH);
}

// The record's head as every RAW run fills it; the kernel runner completes the rest.
void fillRecordHead(MP_Params &params, int fullWidth, int fullHeight, int width, int height)
{
    // Must be set before the chain runs, because the luminance noise and sharpening stages
    // multiply their strength by the square root of this factor.
    params.previewscalingfactor = MP_UI_CalcPreviewScalingFactor(fullWidth, fullHeight, width, height);
    MP_UI_GetLuminanceWeights(&params.lumr, &params.lumg, &params.lumb);
    params.kernel_exponent = MP_UI_GetKernelExponent();
    params.loopstep = MP_UI_GetLoopstep();
}

// One development run: the shared record, the buffer and the progress bookkeeping.
struct RawRun {
    // Both references are borrowed: the value block and the record must outlive the run.
    const V &v;
    MP_Params &params;
    int width = 0;
    int height = 0;
    uint16_t *image = nullptr;
    int progressStep = -1;
    float base = 0.0f;
    float factor = 1.0f;
    float divisor = 1.0f;
    // The small start value keeps the division by total away from zero; the caller replaces it
    // with the sum of the weights of the needed stages.
    float total = 0.001f; // T
    float done = 0.0f;    // D

    float value(int id) const { return v.GetFloat(id); }
    float scale() const { return params.previewscalingfactor; }
    float quality() const { return value(V::eDENOISE_QUALITY); }
    float row(int r) const { return params.p[r][0]; }
    // Writes column 0 alone; the other columns of the row keep their contents.
    void set(int r, float x) { params.p[r][0] = x; }

    // One operator run in place, with weight w of the run's progress.
    void run(const char *kernelName, float w)
    {
        // Maps the weight finished so far onto this run's slice of the progress bar. With base
        // 0.35, divisor 4 / 0.7 and half of the total done, the offset is 0.35 + 0.5 x 0.175 =
        // 0.4375.
        const float offset = base + (done / total) / divisor;
        const float span = (w / total) * factor;
        PP_RunKernel(kernelName, width, height, image, image, &params, progressStep, offset, span, true, true);
        // The weights a stage passes here have to add up to the weight it announced, otherwise
        // later offsets drift from the planned total.
        done += w;
    }
};

// One link of the chain. The table is built once and shared by later calculations, so the
// functions must keep no state of a run and take everything from the value block or the RawRun
// they are given. The weight is asked for before the first kernel starts, and the stage must later
// report that same amount through RawRun::run.
struct RawStage {
    std::function<bool(const V &)> needed;
    std::function<float(const V &)> weight;
    std::function<void(RawRun &)> run;
    // The program's luminance weights go to the engine again before this stage's place in
    // the chain, whether or not the stage itself runs.
    bool luminanceBefore = false;
};

// Values are read clamped to 0..1, so that a block out of range (a damaged profile)
// cannot push an operator, or the brilliance mix's 14-bit weights, past its range.
float valueOf(const V &v, int id)
{
    return v.GetFloat(id);
}

// A stage of one operator run whose value differs from `neutral`.
RawStage single(int id, float neutral, const char *kernel, float weight, std::function<void(RawRun &)> rows)
{
    // The lambdas outlive this call, so they capture by value. The kernel name is captured as a
    // bare pointer and has to be a string literal or something else that lives as long as the
    // table.
    return RawStage{[id, neutral](const V &v) { return differs(valueOf(v, id), neutral); },
                    [weight](const V &) { return weight; },
                    [kernel, weight, rows](RawRun &r) {
                        // The rows go in first, because the kernel reads its settings from the
                        // shared record and the previous stage has left its own there.
                        rows(r);
                        r.run(kernel, weight);
                    }};
}

// A stage of one run that goes when any of the values differs from `neutral`.
RawStage anyOf(std::vector<int> ids, float neutral, const char *kernel, float weight,
               std::function<void(RawRun &)> rows)
{
    // The ids share one neutral value. A stage whose sliders rest at different values, such as the
    // black and white point, has to write out its own test.
    return RawStage{[ids, neutral](const V &v) {
                        return std::any_of(ids.begin(), ids.end(),
                                           [&](int id) { return differs(valueOf(v, id), neutral); });
                    },
                    [weight](const V &) { return weight; },
                    [kernel, weight, rows](RawRun &r) {
                        rows(r);
                        r.run(kernel, weight);
                    }};
}

// The brilliance mix: image = before x (1 - k) + image x k with 14-bit weights, in bands
// on the engine's threads (a serial pass over a 24-megapixel image cost half a second).
struct BrillianceMix : MP_JobBlock {
    // The picture as it was before the grey pass; the pass itself has overwritten the image.
    const uint16_t *before = nullptr;
    uint16_t *image = nullptr;
    // Share of the processed image in 1/16384 steps. It must not exceed 16384, or the
    // complementary weight, being unsigned, would wrap.
    uint32_t k = 0;
};

// Handles the rows from firstRow up to but not including endRow, three samples per pixel. Samples
// are mixed independently of each other, so bands that do not overlap need no locking.
void mixBrillianceRows(TaskFuncParams task)
{
    const auto &job = *static_cast<const BrillianceMix *>(task.job);
    const size_t row = size_t(job.width) * 3;
    const uint32_t keep = 16384u - job.k;
    // The two weights add up to 16384, so the sum is at most 65535 x 16384 and fits into 32 bits.
    // With k = 8192, 40000 before and 20000 after give 30000; the shift drops the fraction.
    for (size_t i = size_t(task.firstRow) * row, end = size_t(task.endRow) * row; i < end; ++i)
        job.image[i] = static_cast<uint16_t>((uint32_t(job.before[i]) * keep + uint32_t(job.image[i]) * job.k) >> 14);
}

void mixBrilliance(const uint16_t *before, uint16_t *image, int width, int height, uint32_t k)
{
    // The job lives on this stack frame and is handed on by pointer, so the bands must be finished
    // before the function returns.
    BrillianceMix job;
    job.width = width;
    job.height = height;
    job.before = before;
    job.image = image;
    job.k = k;
    TaskFuncParams task{};
    task.job = &job;
    // At least one band is requested, even if the engine reports no threads.
    MP_MT_RunRowBands(mixBrillianceRows, &task, height, std::max(1, MP_UI_GetThreadCount()));
}

// Progress weight of the stages whose cost grows with the denoise quality: from 0.1 units at
// quality 0 to 3.1 units at quality 1. The same function serves the planned total and the actual
// run, so the two agree.
float qualityWeight(const V &v, float unit)
{
    return (valueOf(v, V::eDENOISE_QUALITY) * 3.0f + 0.1f) * unit;
}

// Builds the table in processing order; a stage works on the output of the needed stages before
// it, so moving an entry changes the picture. The usual row layout is the operator's values from
// row 0, a tone curve where the operator takes one, the layer row, and then a cleared row. The
// kernels find their settings by row number, so adding a row to a stage shifts everything behind
// it.
std::vector<RawStage> buildStages()
{
    std::vector<RawStage> s;
    // 1 colour noise
    s.push_back(single(V::eDENOISE_COLOR, 0.0f, "MP_calcPixelDeNoiseColor", 341.2f, [](RawRun &r) {
        r.set(0, 1.0f);
        r.set(1, r.value(V::eDENOISE_COLOR));
        flatCurve(r.params, 2);
        plainLayer(r.params, 3);
        clearRow(r.params, 4);
    }));
    // Marks the stage pushed last. An entry inserted between the push and this line would take the
    // flag instead.
    s.back().luminanceBefore = true;
    // 2 luminance noise, a strong and a light pass
    s.push_back(RawStage{[](const V &v) { return differs(valueOf(v, V::eDENOISE_NOISE), 0.0f); },
                         [](const V &v) { return qualityWeight(v, 995.8f); },
                         [](RawRun &r) {
                             // The same figure that was announced as the weight, split three
                             // quarters to one quarter between the two passes.
                             const float wn = qualityWeight(r.v, 995.8f);
                             // The exponent bends the slider so that low settings act more gently:
                             // 0.5 becomes about 0.435, while 0 and 1 stay where they are.
                             const float noise = std::pow(r.value(V::eDENOISE_NOISE), 1.2f);
                             // The small addition keeps the quality above zero when its slider is
                             // at 0; the cap holds it at 1.
                             const float quality = std::min(r.quality() + 0.001f, 1.0f);
                             // Strength follows the square root of the preview scaling factor: a
                             // factor of 0.25 halves it.
                             r.set(0, noise * std::sqrt(r.scale()));
                             r.set(1, quality);
                             flatCurve(r.params, 2);
                             plainLayer(r.params, 3);
                             clearRow(r.params, 4);
                             r.run("MP_calcPixelDeNoiseLumHD", 0.75f * wn);
                             // The light pass uses a third of the strength and half the quality.
                             // Only rows 0 and 1 are rewritten; the curve, layer and cleared rows
                             // are those set for the strong pass.
                             r.set(0, noise * 0.33333f * std::sqrt(r.scale()));
                             r.set(1, quality * 0.5f);
                             r.run("MP_calcPixelDeNoiseLumHD", 0.25f * wn);
                         }});
    // 3 colour clouds
    s.push_back(single(V::eDENOISE_COLORCLOUDS, 0.0f, "MP_calcPixelColorClouds", 1285.4f, [](RawRun &r) {
        r.set(0, 0.5f);
        r.set(1, r.value(V::eDENOISE_COLORCLOUDS));
        flatCurve(r.params, 2);
        plainLayer(r.params, 3);
        clearRow(r.params, 4);
    }));
    // 4 banding
    s.push_back(single(V::eDENOISE_BANDING, 0.0f, "MP_calcPixelDeNoiseBanding", 1360.8f, [](RawRun &r) {
        r.set(0, 1.0f);
        r.set(1, r.value(V::eDENOISE_BANDING));
        flatCurve(r.params, 2);
        plainLayer(r.params, 3);
        clearRow(r.params, 4);
    }));
    // 5 smoothing: two identical local-contrast passes
    s.push_back(RawStage{[](const V &v) { return differs(valueOf(v, V::eDENOISE_SMOOTH), 0.0f); },
                         [](const V &) { return 1050.1f; },
                         [](RawRun &r) {
                             r.set(0, 0.1f);
                             // Goes below the local-contrast operator's neutral 0.25 to soften
                             // instead of sharpen: a slider of 1 gives 0.0625, a slider of 0.5
                             // about 0.139.
                             r.set(1, 0.25f - std::pow(r.value(V::eDENOISE_SMOOTH), 0.75f) * 0.1875f);
                             flatCurve(r.params, 2);
                             plainLayer(r.params, 3);
                             clearRow(r.params, 4);
                             r.run("MP_calcPixelLocalContrast", 1050.1f * 0.5f);
                             // Runs again on the result of the first pass with the record as it
                             // stands, so the smoothing builds up.
                             r.run("MP_calcPixelLocalContrast", 1050.1f * 0.5f);
                         }});
    // 6 hot pixels
    s.push_back(single(V::eDENOISE_HOTPIXEL, 0.0f, "MP_calcPixelDeNoiseMedian", 208.7f, [](RawRun &r) {
        r.set(0, r.value(V::eDENOISE_HOTPIXEL));
        midToneCurve(r.params, 1);
        plainLayer(r.params, 2);
        clearRow(r.params, 3);
    }));
    // 7 colour temperature
    s.push_back(
        single(V::eWHITEBALANCE_TEMPERATURE, kNeutralTemperature, "MP_calcPixelColorTemperature", 24.7f, [](RawRun &r) {
            r.set(0, r.value(V::eWHITEBALANCE_TEMPERATURE));
            flatCurve(r.params, 1);
            plainLayer(r.params, 2);
            clearRow(r.params, 3);
        }));
    // 8 white balance: only a difference between the channels tints the image
    s.push_back(RawStage{[](const V &v) {
                             const float red = valueOf(v, V::eWHITEBALANCE_RED);
                             const float green = valueOf(v, V::eWHITEBALANCE_GREEN);
                             const float blue = valueOf(v, V::eWHITEBALANCE_BLUE);
                             // All three pairs are compared because the tolerance does not carry
                             // over: with 0.5, 0.5008 and 0.5016 both neighbouring pairs count as
                             // equal, yet red and blue differ.
                             return differs(red, green) || differs(green, blue) || differs(red, blue);
                         },
                         [](const V &) { return 14.5f; },
                         [](RawRun &r) {
                             // The three channels go into columns 2 to 4 of one row, the same
                             // columns in which the vignette and sepia stages put their colour.
                             r.params.p[0][2] = r.value(V::eWHITEBALANCE_RED);
                             r.params.p[0][3] = r.value(V::eWHITEBALANCE_GREEN);
                             r.params.p[0][4] = r.value(V::eWHITEBALANCE_BLUE);
                             plainLayer(r.params, 1);
                             clearRow(r.params, 2);
                             r.run("MP_calcPixelWhitebalance", 14.5f);
                         }});
    // 9 chromatic zoom
    s.push_back(anyOf({V::eCOLOR_CA_GREEN, V::eCOLOR_CA_BLUE, V::eCOLOR_CA_RED}, 0.5f, "MP_calcPixelChromaticZoom",
                      130.0f, [](RawRun &r) {
                          // The rows run green, blue, red, not in the usual channel order.
                          r.set(0, MP_ClampF(r.value(V::eCOLOR_CA_GREEN), 0.0f, 1.0f));
                          r.set(1, MP_ClampF(r.value(V::eCOLOR_CA_BLUE), 0.0f, 1.0f));
                          r.set(2, MP_ClampF(r.value(V::eCOLOR_CA_RED), 0.0f, 1.0f));
                          r.set(3, 0.0f);
                          r.params.p[4][0] = 0.5f;
                          r.params.p[4][1] = 0.5f;
                          plainLayer(r.params, 5);
                          clearRow(r.params, 6);
                      }));
    // 10 chromatic aberration
    s.push_back(single(V::eCOLOR_ABERRATION, 0.0f, "MP_calcPixelChromaticAberration", 660.1f, [](RawRun &r) {
        r.set(0, 0.4f);
        r.set(1, r.value(V::eCOLOR_ABERRATION));
        plainLayer(r.params, 2);
        clearRow(r.params, 3);
    }));
    // 11 colour balance, at half the slider's reach
    s.push_back(anyOf({V::eCOLORBALANCE_CR, V::eCOLORBALANCE_MG, V::eCOLORBALANCE_YB}, 0.5f, "MP_calcPixelColorBalance",
                      17.7f, [](RawRun &r) {
                          // Squeezes 0..1 into 0.25..0.75 around the neutral 0.5, so a slider at 1
                          // is passed as 0.75.
                          r.set(0, (r.value(V::eCOLORBALANCE_CR) - 0.5f) * 0.5f + 0.5f);
                          r.set(1, (r.value(V::eCOLORBALANCE_MG) - 0.5f) * 0.5f + 0.5f);
                          r.set(2, (r.value(V::eCOLORBALANCE_YB) - 0.5f) * 0.5f + 0.5f);
                          plainLayer(r.params, 3);
                          clearRow(r.params, 4);
                      }));
    // 12 white and black correction
    {
        // The position in this list is the kernel row, so the order must not change, and the list
        // must keep the eight entries that the loop below reads. The stage holds its own copy, as
        // this local is gone once the table is built.
        const std::vector<int> ids = {V::eCOLORBALANCE_WHITE,    V::eCOLORBALANCE_WHITE_CR, V::eCOLORBALANCE_WHITE_MG,
                                      V::eCOLORBALANCE_WHITE_YB, V::eCOLORBALANCE_BLACK,    V::eCOLORBALANCE_BLACK_CR,
                                      V::eCOLORBALANCE_BLACK_MG, V::eCOLORBALANCE_BLACK_YB};
        s.push_back(anyOf(ids, 0.5f, "MP_calcPixelBWcorrection", 138.6f, [ids](RawRun &r) {
            for (int i = 0; i < 8; ++i)
                r.set(i, r.value(ids[static_cast<size_t>(i)]));
            plainLayer(r.params, 8);
            clearRow(r.params, 9);
        }));
    }
    // 13 exposure value
    s.push_back(anyOf({V::eEXPOSE_EV, V::eEXPOSE_EV_FINE}, 0.5f, "MP_calcPixelExposureValue", 131.2f, [](RawRun &r) {
        r.set(0, r.value(V::eEXPOSE_EV));
        r.set(1, r.value(V::eEXPOSE_EV_FINE));
        plainLayer(r.params, 2);
        clearRow(r.params, 3);
    }));
    // 14 brilliance: a weighted grey pass mixed back by the square root of the strength
    s.push_back(RawStage{[](const V &v) { return differs(valueOf(v, V::eEXPOSE_BRILLIANCE), 0.0f); },
                         [](const V &) { return 16.8f; },
                         [](RawRun &r) {
                             const float brilliance = r.value(V::eEXPOSE_BRILLIANCE);
                             // Widened before multiplying, so that large pictures do not overflow
                             // an int.
                             const size_t samples = size_t(r.width) * size_t(r.height) * 3;
                             std::unique_ptr<uint16_t[]> copy(new (std::nothrow) uint16_t[samples]);
                             if (copy)
                                 MP_MT_CopyRGB16(r.image, copy.get(), r.width, r.height);
                             // Measured before the kernel runs, since the strength depends on the
                             // picture as it enters the stage and the run overwrites it.
                             const float luminance = MP_UI_GetAverageLuminance(r.width, r.height, r.image);
                             // Bright pictures get a stronger pass: a luminance of 0.25 with a
                             // slider of 0.5 gives 0.125 x 0.5 = 0.0625.
                             r.set(0, std::pow(luminance, 1.5f) * brilliance);
                             plainLayer(r.params, 1);
                             clearRow(r.params, 2);
                             r.run("MP_calcPixelWeighedBW", 16.8f);
                             // The square root lifts weak settings: a slider of 0.25 mixes with
                             // 8192 of 16384, that is one half. A slider of 1 gives 16384, the
                             // largest weight the mix can take.
                             if (copy)
                                 mixBrilliance(copy.get(), r.image, r.width, r.height,
                                               static_cast<uint32_t>(std::sqrt(brilliance) * 16384.0f));
                         }});
    // 15 highlight recovery
    s.push_back(single(V::eFX_HIGHLIGHTS, 0.0f, "MP_calcPixelHighlightRecover", 131.0f, [](RawRun &r) {
        r.set(0, r.value(V::eFX_HIGHLIGHTS));
        r.set(1, 1.0f);
        r.set(2, 1.0f);
        plainLayer(r.params, 3);
        clearRow(r.params, 4);
    }));
    // 16 veiling glare
    s.push_back(single(V::eFX_VEILINGGLARE, 0.0f, "MP_calcPixelVeilingGlare", 248.3f, [](RawRun &r) {
        r.set(0, 0.75f);
        // The slider's full travel reaches 0.6 of the operator's value.
        r.set(1, r.value(V::eFX_VEILINGGLARE) * 0.6f);
        midToneCurve(r.params, 2);
        plainLayer(r.params, 3);
        clearRow(r.params, 4);
    }));
    // 17 polarising filter: the strength is the layer opacity
    s.push_back(single(V::eFX_POLFILTER, 0.0f, "MP_calcPixelPolfilter", 304.7f, [](RawRun &r) {
        // The operator's own rows are constants; the slider acts through the opacity below, where
        // 0.3 becomes 30 percent.
        r.set(0, 1.0f);
        r.set(1, 0.38f);
        r.set(2, 0.0f);
        r.params.p[3][0] = 0.0f;
        r.params.p[3][1] = r.value(V::eFX_POLFILTER) * 100.0f;
        clearRow(r.params, 4);
    }));
    // 18 gamma and contrast
    s.push_back(anyOf({V::eEXPOSE_GAMMA, V::eEXPOSE_CONTRAST}, 0.5f, "MP_calcPixelBasicTools", 72.9f, [](RawRun &r) {
        r.set(0, 0.5f);
        r.set(1, r.value(V::eEXPOSE_CONTRAST));
        // Gamma gets half the slider's reach, 0.25 to 0.75, while contrast above is passed through
        // unchanged.
        r.set(2, (r.value(V::eEXPOSE_GAMMA) - 0.5f) * 0.5f + 0.5f);
        flatCurve(r.params, 3);
        plainLayer(r.params, 4);
        clearRow(r.params, 5);
    }));
    // 19 dynamic brightness: the distance from neutral is the opacity
    s.push_back(single(V::eEXPOSE_DYN_BRIGHTNESS, 0.5f, "MP_calcPixelDynamicLuminance", 110.5f, [](RawRun &r) {
        const float dyn = r.value(V::eEXPOSE_DYN_BRIGHTNESS);
        r.set(0, dyn);
        r.set(1, 0.0f);
        r.params.p[2][0] = 0.0f;
        // The neutral 0.5 gives 0 percent, 0.75 gives 50 and either end of the slider gives 100.
        // The direction of the change comes from row 0.
        r.params.p[2][1] = std::fabs(dyn - 0.5f) * 100.0f * 2.0f;
        clearRow(r.params, 3);
    }));
    // 20 lights and shadows
    s.push_back(anyOf({V::eEXPOSE_LIGHTS, V::eEXPOSE_SHADOWS}, 0.5f, "MP_calcPixelLightShadow", 62.4f, [](RawRun &r) {
        r.set(0, 1.0f);
        r.set(1, 0.0f);
        r.set(2, r.value(V::eEXPOSE_LIGHTS));
        r.set(3, r.value(V::eEXPOSE_SHADOWS));
        plainLayer(r.params, 4);
        clearRow(r.params, 5);
    }));
    // 21 soft contrast
    s.push_back(single(V::eEXPOSE_SOFTCONTRAST, 0.5f, "MP_calcPixelSoftContrast", 47.1f, [](RawRun &r) {
        r.set(0, 1.0f);
        // The operator counts the other way round: a slider of 0.7 is passed as 0.3, and the
        // neutral 0.5 stays.
        r.set(1, 1.0f - r.value(V::eEXPOSE_SOFTCONTRAST));
        midToneCurve(r.params, 2);
        plainLayer(r.params, 3);
        clearRow(r.params, 4);
    }));
    // 22 shadow and light balance
    s.push_back(anyOf({V::eEXPOSE_BALANCE_SHADOWS, V::eEXPOSE_BALANCE_LIGHTS}, 0.0f, "MP_calcPixelBalanceShadowLight",
                      53.3f, [](RawRun &r) {
                          r.set(0, r.value(V::eEXPOSE_BALANCE_SHADOWS));
                          r.set(1, r.value(V::eEXPOSE_BALANCE_LIGHTS));
                          plainLayer(r.params, 2);
                          clearRow(r.params, 3);
                      }));
    // 23 black and white point
    s.push_back(RawStage{[](const V &v) {
                             // The two points rest at opposite ends, black at 0 and white at 1, so
                             // the test cannot share a single neutral value.
                             return differs(valueOf(v, V::eEXPOSE_BLACKPOINT), 0.0f) ||
                                    differs(valueOf(v, V::eEXPOSE_WHITEPOINT), 1.0f);
                         },
                         [](const V &) { return 9.4f; },
                         [](RawRun &r) {
                             r.set(0, r.value(V::eEXPOSE_BLACKPOINT));
                             r.set(1, r.value(V::eEXPOSE_WHITEPOINT));
                             plainLayer(r.params, 2);
                             clearRow(r.params, 3);
                             r.run("MP_calcPixelmanualbwpoint", 9.4f);
                         }});
    // 24 clarity
    s.push_back(single(V::eDETAIL_CLARITY, 0.25f, "MP_calcPixelLocalContrast", 845.1f, [](RawRun &r) {
        r.set(0, 1.0f);
        r.set(1, detailStrength(r.value(V::eDETAIL_CLARITY)));
        detailToneCurve(r.params, 2, r.value(V::eDETAIL_CLARITY_SHADOWS), r.value(V::eDETAIL_CLARITY_MIDTONES),
                        r.value(V::eDETAIL_CLARITY_LIGHTS));
        plainLayer(r.params, 3);
        clearRow(r.params, 4);
    }));
    s.back().luminanceBefore = true;
    // 25 micro detail
    s.push_back(single(V::eDETAIL_MICRODETAIL, 0.25f, "MP_calcPixelLocalContrast", 496.2f, [](RawRun &r) {
        // Uses the same kernel as clarity; what sets the two apart is 0.1 instead of 1.0 in this
        // row and a separate set of tone sliders.
        r.set(0, 0.1f);
        r.set(1, detailStrength(r.value(V::eDETAIL_MICRODETAIL)));
        detailToneCurve(r.params, 2, r.value(V::eDETAIL_MICRODETAIL_SHADOWS), r.value(V::eDETAIL_MICRODETAIL_MIDTONES),
                        r.value(V::eDETAIL_MICRODETAIL_LIGHTS));
        plainLayer(r.params, 3);
        clearRow(r.params, 4);
    }));
    // 26 soft detail
    s.push_back(single(V::eDETAIL_SOFTDETAIL, 0.5f, "MP_calcPixelSoftDetail", 47.8f, [](RawRun &r) {
        r.set(0, 0.4f);
        r.set(1, r.value(V::eDETAIL_SOFTDETAIL));
        midToneCurve(r.params, 2);
        plainLayer(r.params, 3);
        clearRow(r.params, 4);
    }));
    // 27 to 34 colour filters, one run per filter
    {
        // Hues as fractions of the colour circle: 1/12 is 30 degrees, 1/3 is 120 and 0.5 is 180.
        // The order has to match the filter ids that start at eCOLORFILTER_RED.
        static constexpr float hues[8] = {0.0f,        1.0f / 12.0f, 1.0f / 6.0f, 0.25f,
                                          1.0f / 3.0f, 0.5f,         2.0f / 3.0f, 5.0f / 6.0f};
        // Upper limit for each filter: with its slider at 1 the first one reaches 0.45 and the
        // third 0.6.
        static constexpr float strengths[8] = {0.45f, 0.55f, 0.6f, 0.55f, 0.45f, 0.6f, 0.45f, 0.6f};
        for (int i = 0; i < 8; ++i) {
            // Relies on the eight filter ids being consecutive. As separate stages, filters left
            // at 0 cost no kernel run and add no progress weight.
            const int id = V::eCOLORFILTER_RED + i;
            s.push_back(single(id, 0.0f, "MP_calcPixelColorFilter", 47.2f, [id, i](RawRun &r) {
                r.set(0, hues[i]);
                r.set(1, r.value(id) * strengths[i]);
                r.set(2, 0.0f);
                plainLayer(r.params, 3);
                clearRow(r.params, 4);
            }));
        }
    }
    // 35 vibrance
    s.push_back(single(V::eCOLOR_DYNAMIC, 0.5f, "MP_calcPixelColorVibrance", 65.8f, [](RawRun &r) {
        r.set(0, r.value(V::eCOLOR_DYNAMIC));
        flatCurve(r.params, 1);
        plainLayer(r.params, 2);
        clearRow(r.params, 3);
    }));
    // 36 saturation
    s.push_back(single(V::eCOLOR_INTENSITY, 0.5f, "MP_calcPixelColorIntensity", 35.4f, [](RawRun &r) {
        r.set(0, r.value(V::eCOLOR_INTENSITY));
        flatCurve(r.params, 1);
        plainLayer(r.params, 2);
        clearRow(r.params, 3);
    }));
    // 37 channel gamma
    s.push_back(anyOf({V::eCOLOR_GAMMA_RED, V::eCOLOR_GAMMA_GREEN, V::eCOLOR_GAMMA_BLUE}, 0.0f,
                      "MP_calcPixelGammaColor", 10.6f, [](RawRun &r) {
                          // These sliders rest at 0, while the value passed on starts at 0.5: 0
                          // gives 0.5 and 1 gives 0.75.
                          r.set(0, r.value(V::eCOLOR_GAMMA_RED) * 0.25f + 0.5f);
                          r.set(1, r.value(V::eCOLOR_GAMMA_GREEN) * 0.25f + 0.5f);
                          r.set(2, r.value(V::eCOLOR_GAMMA_BLUE) * 0.25f + 0.5f);
                          plainLayer(r.params, 3);
                          clearRow(r.params, 4);
                      }));
    // 38 hue
    s.push_back(single(V::eCOLOR_HUE, 0.5f, "MP_calcPixelHSL", 39.4f, [](RawRun &r) {
        r.set(0, r.value(V::eCOLOR_HUE));
        // Hue is the one slider this stage feeds; the operator's two other settings are held at
        // 0.5.
        r.set(1, 0.5f);
        r.set(2, 0.5f);
        flatCurve(r.params, 3);
        plainLayer(r.params, 4);
        clearRow(r.params, 5);
    }));
    // 39 colour palette
    s.push_back(anyOf({V::ePALETTE_RED, V::ePALETTE_ORANGE, V::ePALETTE_YELLOW, V::ePALETTE_GREEN, V::ePALETTE_CYAN,
                       V::ePALETTE_BLUE, V::ePALETTE_PURPLE, V::ePALETTE_MAGENTA},
                      0.5f, "MP_calcPixelColorPalette", 47.2f, [](RawRun &r) {
                          // Relies on the eight palette ids being consecutive. They fill rows 0 to
                          // 7, which puts the layer row at 8.
                          for (int i = 0; i < 8; ++i)
                              r.set(i, r.value(V::ePALETTE_RED + i));
                          plainLayer(r.params, 8);
                          clearRow(r.params, 9);
                      }));
    // 40 colour lights and shadows
    s.push_back(
        anyOf({V::eCOLOR_SHADOWS, V::eCOLOR_LIGHTS}, 0.5f, "MP_calcPixelColorLightShadow", 32.8f, [](RawRun &r) {
            // Lights come before shadows in this kernel's rows, the reverse of the shadow and
            // light balance stage.
            r.set(0, r.value(V::eCOLOR_LIGHTS));
            r.set(1, r.value(V::eCOLOR_SHADOWS));
            plainLayer(r.params, 2);
            clearRow(r.params, 3);
        }));
    // 41 pastel
    s.push_back(single(V::eCOLOR_PASTELL, 0.0f, "MP_calcPixelPastell", 115.4f, [](RawRun &r) {
        r.set(0, r.value(V::eCOLOR_PASTELL));
        r.set(1, 0.5f);
        r.set(2, 0.5f);
        plainLayer(r.params, 3);
        clearRow(r.params, 4);
    }));
    // 42 bleach bypass
    s.push_back(single(V::eCOLOR_BLEACHBYPASS, 0.0f, "MP_calcPixelBleachBypass", 11.4f, [](RawRun &r) {
        const float bleach = r.value(V::eCOLOR_BLEACHBYPASS);
        // One slider drives both rows; at full strength they reach 0.65 and 0.9.
        r.set(0, bleach * 0.65f);
        r.set(1, bleach * 0.9f);
        flatCurve(r.params, 2);
        plainLayer(r.params, 3);
        clearRow(r.params, 4);
    }));
    // 43 vignette, white, centred
    s.push_back(single(V::eDISTORTION_VIGNETTE, 0.5f, "MP_calcPixelVignette", 68.4f, [](RawRun &r) {
        const float g = (r.value(V::eDISTORTION_VIGNETTE) - 0.5f) * 2.0f;
        // The power is taken of the absolute value, because a negative base with a fractional
        // exponent gives NaN, and the sign is put back afterwards. A slider of 0.75 gives g = 0.5
        // and a row value of about 0.624; the ends of the slider reach 0.15 and 0.85.
        r.set(0, MP_Sign(g) * std::pow(std::fabs(g), 1.5f) * 0.5f * 0.7f + 0.5f);
        r.set(1, 0.0f);
        r.set(2, 1.0f);
        r.params.p[3][0] = 0.5f;
        r.params.p[3][1] = 0.5f;
        // Full value in all three colour columns makes the vignette white.
        r.params.p[4][2] = 1.0f;
        r.params.p[4][3] = 1.0f;
        r.params.p[4][4] = 1.0f;
        plainLayer(r.params, 5);
        clearRow(r.params, 6);
    }));
    // 44 lens and perspective geometry
    s.push_back(RawStage{[](const V &v) { return CExposureSeries::IsRAWGeometryNeeded(&v); },
                         [](const V &) { return 361.2f; },
                         [](RawRun &r) {
                             writeGeometryRows(r.v, r.params);
                             r.run(kGeometryKernel, 361.2f);
                         }});
    // 45 fog
    s.push_back(single(V::eFX_FOG, 0.0f, "MP_calcPixelReduceFog", 219.5f, [](RawRun &r) {
        r.set(0, r.value(V::eFX_FOG));
        plainLayer(r.params, 1);
        clearRow(r.params, 2);
    }));
    // 46 Gaussian blur: the strength is also the opacity
    s.push_back(single(V::eFX_GAUSS_BLUR, 0.0f, "MP_calcPixelGaussSmooth", 181.7f, [](RawRun &r) {
        const float blur = r.value(V::eFX_GAUSS_BLUR);
        // The curved strength and the straight opacity work together: a slider of 0.25 gives 0.125
        // here and 25 percent opacity, so low settings stay faint.
        r.set(0, std::pow(blur, 1.5f));
        r.params.p[1][0] = 0.0f;
        r.params.p[1][1] = blur * 100.0f;
        clearRow(r.params, 2);
    }));
    // 47 aura
    s.push_back(single(V::eFX_AURA, 0.0f, "MP_calcPixelGaussAura", 211.5f, [](RawRun &r) {
        const float aura = r.value(V::eFX_AURA);
        r.set(0, 0.2f);
        r.set(1, aura);
        // This row follows the strength at one fifth, so a single slider moves both.
        r.set(2, aura * 0.2f);
        plainLayer(r.params, 3);
        clearRow(r.params, 4);
    }));
    // 48 grain
    s.push_back(single(V::eFX_GRAIN, 0.0f, "MP_calcPixelAddGrain", 41.9f, [](RawRun &r) {
        r.set(0, r.value(V::eFX_GRAIN));
        r.set(1, 0.0f);
        flatCurve(r.params, 2);
        plainLayer(r.params, 3);
        clearRow(r.params, 4);
    }));
    // 49 fractal grain: grain, desaturation and contrast, and a finer grain
    s.push_back(RawStage{[](const V &v) { return differs(valueOf(v, V::eFX_FRACTALGRAIN), 0.0f); },
                         [](const V &) { return 120.4f; },
                         [](RawRun &r) {
                             const float g = r.value(V::eFX_FRACTALGRAIN);
                             // Both grain runs share these rows and differ in row 1 alone. It has
                             // to be called before each of the two runs, because the steps between
                             // them reuse rows 0 to 5 for other operators.
                             auto grainRows = [&](float random) {
                                 r.set(0, g * 0.1f);
                                 r.set(1, random);
                                 r.set(2, g * 0.5f + 0.5f);
                                 midToneCurve(r.params, 3);
                                 plainLayer(r.params, 4);
                                 clearRow(r.params, 5);
                             };
                             grainRows(0.94f);
                             r.run("MP_calcPixelFractalGrain", 48.16f);
                             // Desaturation grows with the grain: full strength takes the
                             // saturation from the neutral 0.5 down to 0.1.
                             r.set(0, 0.5f - g * 0.4f);
                             flatCurve(r.params, 1);
                             plainLayer(r.params, 2);
                             clearRow(r.params, 3);
                             r.run("MP_calcPixelColorIntensity", 12.04f);
                             r.set(0, 0.5f);
                             // Contrast drops from 0.5 to 0.35 at full strength; the rows before
                             // and after it stay at 0.5.
                             r.set(1, 0.5f - g * 0.15f);
                             r.set(2, 0.5f);
                             flatCurve(r.params, 3);
                             plainLayer(r.params, 4);
                             clearRow(r.params, 5);
                             r.run("MP_calcPixelBasicTools", 12.04f);
                             grainRows(0.005f);
                             // The four runs report 48.16 + 12.04 + 12.04 + 48.16 = 120.4, the
                             // weight announced for the stage.
                             r.run("MP_calcPixelFractalGrain", 48.16f);
                         }});
    // 50 sepia, evenly over all tones
    s.push_back(single(V::eFX_SEPIA, 0.0f, "MP_calcPixelSepia", 10.2f, [](RawRun &r) {
        const float sepia = r.value(V::eFX_SEPIA);
        // The curve itself carries the strength: the slider's value stands at all six points.
        writeCurve(r.params, 0, {sepia, sepia, sepia, sepia, sepia, sepia});
        // The toning colour, red 237, green 192 and blue 120, as fractions of 255.
        r.params.p[1][2] = 237.0f / 255.0f;
        r.params.p[1][3] = 192.0f / 255.0f;
        r.params.p[1][4] = 120.0f / 255.0f;
        plainLayer(r.params, 2);
        clearRow(r.params, 3);
    }));
    // 51 to 54 graduated filters from the top, bottom, left and right edges
    {
        // One line per edge, in the order of the ids from eFX_ND_TOP. In the first two rows
        // columns 0 and 2 run from 0.25 to 0.75 while 1 and 3 are fixed; in the last two it is the
        // other way round.
        static constexpr float lines[4][4] = {{0.25f, 1.0f, 0.75f, 1.0f},
                                              {0.25f, 0.0f, 0.75f, 0.0f},
                                              {1.0f, 0.25f, 1.0f, 0.75f},
                                              {0.0f, 0.25f, 0.0f, 0.75f}};
        for (int i = 0; i < 4; ++i) {
            const int id = V::eFX_ND_TOP + i;
            s.push_back(single(id, 0.5f, "MP_calcPixelTiltGamma", 37.3f, [id, i](RawRun &r) {
                r.set(0, r.value(id));
                r.set(1, 0.0f);
                for (int c = 0; c < 4; ++c)
                    r.params.p[2][c] = lines[i][c];
                plainLayer(r.params, 3);
                clearRow(r.params, 4);
            }));
        }
    }
    // 55 sharpening
    s.push_back(RawStage{[](const V &v) { return differs(valueOf(v, V::eDENOISE_SHARPEN), 0.0f); },
                         [](const V &v) { return qualityWeight(v, 678.6f); },
                         [](RawRun &r) {
                             // Scaled like the noise reduction, with the square root of the
                             // preview factor.
                             r.set(0, r.value(V::eDENOISE_SHARPEN) * std::sqrt(r.scale()));
                             r.set(1, std::min(r.quality() + 0.001f, 1.0f));
                             flatCurve(r.params, 2);
                             plainLayer(r.params, 3);
                             clearRow(r.params, 4);
                             r.run("MP_calcPixelHDLumSharpen", qualityWeight(r.v, 678.6f));
                         }});
    s.back().luminanceBefore = true;
    return s;
}

const std::vector<RawStage> &stages()
{
    // Built on the first call and constant from then on; the language makes the initialisation of
    // a local static thread-safe.
    static const std::vector<RawStage> table = buildStages();
    return table;
}

// Progress once k of n pictures are done, within the part of the bar given to the pictures: 2 of 4
// with a share of 0.7 gives 0.35. n must not be 0.
float progressTitleFraction(int k, int n, float share)
{
    return static_cast<float>(k) / static_cast<float>(n) * share;
}

} // namespace

// Tells whether the geometry kernel has anything to do. The chain, the progress split and the mask
// pass all ask here, so they cannot disagree. A null block means no. The auto-fit switch is not
// consulted: on its own it does not start a geometry run.
bool CExposureSeries::IsRAWGeometryNeeded(const SRawModuleData *values)
{
    if (!values)
        return false;
    const auto awayFromHalf = [values](int id, float limit) { return std::fabs(values->GetFloat(id) - 0.5f) >= limit; };
    // Lens and rotation get a limit ten times finer than the rest: a rotation of 0.5005 triggers
    // the run, a zoom of 0.5005 does not.
    if (awayFromHalf(V::eDISTORTION_LENS, 0.0001f) || awayFromHalf(V::eDISTORTION_ROTATE, 0.0001f))
        return true;
    for (int id : {V::eDISTORTION_VERTICAL, V::eDISTORTION_HORIZONTAL, V::eDISTORTION_ZOOM, V::eDISTORTION_ASPECT,
                   V::eDISTORTION_SCROLLH, V::eDISTORTION_SCROLLV, V::eDISTORTION_TRAPEZH, V::eDISTORTION_TRAPEZV,
                   V::eDISTORTION_STRETCHV, V::eDISTORTION_STRETCHH})
        if (awayFromHalf(id, 0.001f))
            return true;
    return false;
}

// Develops one RGB16 picture of width x height into destination. Source and destination may be the
// same buffer but must not partly overlap, since the copy uses memcpy. The last three arguments
// place the run within a larger progress bar: start, length of the slice, and the divisor for the
// offsets inside it. A null pointer or an empty size leaves the destination untouched.
void CExposureSeries::CalcRAWAdjustOnBuffer(const SRawModuleData *values, int width, int height, const uint16_t *source,
                                            uint16_t *destination, int progressStep, float progressBase,
                                            float progressFactor, float progressDivisor)
{
    // Done before the arguments are checked, so a refused call resets the progress as well.
    MP_UI_ResetProgress();
    if (!source || !destination || !values || width <= 0 || height <= 0)
        return;

    const double start = MP_GetTimeStamp();
    const int logOutput = MP_UI_GetLogOutput();
    // Silenced for the length of the run. The early return above comes before this point, so it
    // has nothing to restore.
    MP_UI_SetLogOutput(0);
    if (source != destination)
        std::memcpy(destination, source, size_t(width) * size_t(height) * 3 * sizeof(uint16_t));
    // The module's own panorama switch holds for this calculation alone.
    MP_CalcModes modes = MP_UI_GetCalcModes();
    modes.panoramaMode = values->GetBool(SRawModuleData::ePANORAMA_MODE) ? 1 : 0;
    const MP_CalculationScope calculation(modes);

    // Protect area: a preset mask, softened by the block's amount, keeps parts of the
    // picture undeveloped. The mask set is emptied first, so that only a mask built for
    // this run is blended. While the mask is to be shown, the routine paints it into the
    // picture and nothing is developed over it.
    const int protectEffect = values->values.iProtectEffect;
    const bool protectShown = values->values.iProtectShow != 0;
    if (protectEffect > 0) {
        // A NaN would pass through std::clamp unchanged, because its comparisons with NaN are
        // false; it is replaced by 0 instead.
        const float soften = values->values.fProtectSoften;
        MP_UI_ReleaseMaskBuffers(1);
        CalcPresetMask(this, destination, width, height, static_cast<int>(m_iWidth), static_cast<int>(m_iHeight),
                       protectShown ? 1 : 0, protectEffect, std::isnan(soften) ? 0.0f : std::clamp(soften, 0.0f, 1.0f));
    }

    if (!protectShown) {
        const std::vector<RawStage> &chain = stages();
        // A first pass over the table records which stages will run and adds up their weights, so
        // the total is known before the first kernel reports progress.
        std::vector<char> marked(chain.size(), 0);
        float total = 0.001f;
        bool anyMarked = false;
        for (size_t i = 0; i < chain.size(); ++i) {
            if (chain[i].needed(*values)) {
                marked[i] = 1;
                total += chain[i].weight(*values);
                anyMarked = true;
            }
        }

        auto params = std::make_unique<MP_Params>();
        // The stages write only the rows and columns they need, so the rest of the record has to
        // start from zero.
        std::memset(params.get(), 0, sizeof(MP_Params));
        const int fullWidth = static_cast<int>(m_iWidth);
        const int fullHeight = static_cast<int>(m_iHeight);
        fillRecordHead(*params, fullWidth, fullHeight, width, height);

        RawRun run{*values, *params};
        run.width = width;
        run.height = height;
        // The stages work on the destination, so a separate source buffer stays as it was.
        run.image = destination;
        run.progressStep = progressStep;
        run.base = progressBase;
        run.factor = progressFactor;
        run.divisor = progressDivisor;
        run.total = total;

        // With no stage marked, the luminance weights are not sent to the engine either.
        if (anyMarked) {
            for (size_t i = 0; i < chain.size(); ++i) {
                if (chain[i].luminanceBefore)
                    ApplyLuminanceWeights();
                if (marked[i])
                    chain[i].run(run);
            }
        }
    }

    // Fetched after the chain has run; these are engine-wide buffers, not owned here.
    const uint16_t *undeveloped = MP_UI_GetMaskOriginalBuffer();
    const uint16_t *mask = MP_UI_GetMaskBuffer();
    // The blend reads width x height pixels from both buffers, so a missing buffer or a mask of
    // another size skips it and leaves the fully developed picture.
    if (protectEffect > 0 && !protectShown && undeveloped && mask && MP_UI_GetMaskBufferWidth() == width &&
        MP_UI_GetMaskBufferHeight() == height)
        MP_MT_BlendRGB16ByGrey16Mask(width, height, undeveloped, destination, mask);
    // Has to follow the blend, which still reads the two buffers fetched above.
    MP_UI_ReleaseMaskBuffers(0);

    // Restored before the test below, so the timing line obeys the caller's setting and not the
    // silence of the run.
    MP_UI_SetLogOutput(logOutput);
    MP_UI_SetProgress(1.0f);
    if (MP_UI_GetLogOutput()) {
        std::printf("CalcRAWAdjustOnBuffer: %f ms\n", double(static_cast<float>(MP_GetElapsedMs(start))));
        std::fflush(stdout);
    }
}

// Develops the series in three steps: the photographs, the painter's masks, then the synthetic
// exposures. The pictures are overwritten in place, so a second call on the same buffers develops
// the already developed result again.
void CExposureSeries::CalcRAWAdjustSelectivePainterMasks(const SRawModuleData *values)
{
    if (!values)
        return;
    // When the geometry runs, the masks have to be warped too; the pictures then fill the bar up
    // to 0.7 and leave the rest for that.
    const float share = IsRAWGeometryNeeded(values) ? 0.7f : 1.0f;
    const int logOutput = MP_UI_GetLogOutput();
    MP_UI_SetLogOutput(0);

    // Synthetic exposures, dark frames and flat frames are left out, here for the count and below
    // for the work, so that k never passes n.
    const auto developed = [](const CExposure *e) { return e && !e->m_bSynthetic && !e->m_bDark && !e->m_bFlat; };
    int n = 0;
    for (const CExposure *e : std::as_const(m_Exposures))
        if (developed(e))
            ++n;
    n = std::max(n, 1);

    const QString title = QCoreApplication::translate("ProgressWindowTitle", "RAW-Entwicklung");
    int k = 0;
    for (CExposure *e : std::as_const(m_Exposures)) {
        if (!developed(e))
            continue;
        ++k;
        const double start = MP_GetTimeStamp();
        HDRProgressThread::SetTitle(title + QString::asprintf(" %d/%d", k, n));
        // An exposure without pixels is not developed but still counts in the title and the
        // progress.
        if (e->m_pImage) {
            const float base = static_cast<float>(k - 1) / static_cast<float>(n) * share;
            // The caller's block is const and one flag has to change, so the run gets its own
            // copy.
            SRawModuleData copy = *values;
            // Showing the protection mask is the module preview's view of it: the photographs
            // are developed through the mask, never painted over with it.
            copy.values.iProtectShow = 0;
            // The factor share / n and the divisor n / share are reciprocals, so a picture moves
            // the bar by one slice. For the third of four with a share of 0.7 that slice starts at
            // 0.35 and is 0.175 long.
            CalcRAWAdjustOnBuffer(&copy, static_cast<int>(m_iWidth), static_cast<int>(m_iHeight), e->m_pImage,
                                  e->m_pImage, static_cast<int>(kRawStep), base, share / static_cast<float>(n),
                                  static_cast<float>(n) / share);
            // The small picture is made anew from the developed full-size one; without this it
            // would still show the undeveloped state.
            if (e->m_pImagePrev)
                MP_MT_ResampleRGB16(float(m_iWidthPrev), float(m_iHeightPrev), float(m_iWidthPrev), float(m_iWidth),
                                    float(m_iHeight), 0.0f, 0.0f, float(m_iWidth), float(m_iHeight), e->m_pImage,
                                    e->m_pImagePrev);
        }
        HDRProgressThread::SetTitle(title + QString::asprintf(" %d/%d", k, n));
        HDRProgressThread::SetProgress(kRawStep, progressTitleFraction(k, n, share));
        std::printf("RAW-Adjust %d/%d: %f ms\n", k, n, MP_GetElapsedMs(start));
        std::fflush(stdout);
    }

    const double start = MP_GetTimeStamp();
    SRawModuleData copy = *values;
    CalcRAWAdjustOnMasks(&copy);
    std::printf("%11.4f ms - CalcRAWAdjustSelectivePainterMasks \r\n", MP_GetElapsedMs(start));
    std::fflush(stdout);

    // Comes after the loop because that loop passes the synthetic exposures over and has just
    // changed the photographs.
    UpdateSyntheticExposures();
    MP_UI_SetLogOutput(logOutput);
}

// Applies the geometry, and none of the tonal or colour stages, to the painter's masks. Otherwise
// a mask painted on the unwarped picture would no longer cover the same subject. Without a value
// block, a geometry change or a mask source it leaves the masks alone; the early exits restore the
// log switch first.
void CExposureSeries::CalcRAWAdjustOnMasks(const SRawModuleData *values)
{
    const int logOutput = MP_UI_GetLogOutput();
    MP_UI_SetLogOutput(0);
    const SPEffectParams *painterMasks = g_PainterMasks ? g_PainterMasks() : nullptr;
    if (!values || !IsRAWGeometryNeeded(values) || !painterMasks) {
        MP_UI_SetLogOutput(logOutput);
        return;
    }

    // Copies the structure but not the pixels: the pointers in it still lead to the painter's own
    // buffers, which are corrected in place.
    const SPEffectParams masks = *painterMasks;
    const int width = masks.mask_width;
    const int height = masks.mask_height;
    // One three-channel work buffer serves the single-channel masks in turn. It stays null when
    // the mask size is empty or memory runs out, and the masks are then left as they are.
    std::unique_ptr<uint16_t[]> scratch;
    if (width > 0 && height > 0)
        scratch.reset(new (std::nothrow) uint16_t[size_t(width) * size_t(height) * 3]);
    if (!scratch) {
        MP_UI_SetLogOutput(logOutput);
        return;
    }

    // Divisor that maps the counted units onto the progress from 0.7 to 0.9, about 0.0025 per
    // unit. It has to be the sum of the units added below, so a change to the number of masks
    // needs a change here.
    constexpr float kUnits = 79.0f;
    int units = 0;
    // Corrects one group of single-channel masks. A null entry is skipped by
    // CalcRAWGeometryOnBuffer but still counts its units, so the progress does not depend on how
    // many masks exist.
    const auto correct = [&](uint16_t *const *group, int count, int unitsPerItem, const char *label) {
        for (int i = 0; i < count; ++i) {
            CalcRAWGeometryOnBuffer(values, width, height, group[i], scratch.get(), 1);
            units += unitsPerItem;
            HDRProgressThread::SetProgress(kRawStep, 0.7f + 0.2f * static_cast<float>(units) / kUnits);
            std::printf("%s%d\n", label, i);
        }
    };

    correct(masks.effect_mask, SPEffectParams::kEffectMasks, 1, "RAWAdjust EffectMask: ");
    for (int i = 0; i < SPEffectParams::kCompositeMasks; ++i) {
        CalcRAWGeometryOnBuffer(values, width, height, masks.composite_mask[i], scratch.get(), 1);
        // The composite image already has three channels and is warped directly, as its own work
        // buffer. Together with its single-channel mask that makes the four units counted below.
        CalcRAWGeometryOnBuffer(values, width, height, masks.composite_image[i], masks.composite_image[i], 3);
        units += 4;
        HDRProgressThread::SetProgress(kRawStep, 0.7f + 0.2f * static_cast<float>(units) / kUnits);
        std::printf("RAWAdjust CompositeMask: %d\n", i);
    }
    correct(masks.texture_mask, SPEffectParams::kTextureMasks, 1, "RAWAdjust TextureMask: ");
    correct(masks.filter_mask, SPEffectParams::kColorFilterMasks, 1, "RAWAdjust ColorFilterMask: ");
    correct(masks.colorize_mask, SPEffectParams::kColorizeMasks, 1, "RAWAdjust ColorizeMask: ");
    std::fflush(stdout);

    HDRProgressThread::SetProgress(kRawStep, 0.9f);
    MP_UI_SetLogOutput(logOutput);
}

// Warps one buffer with the geometry kernel. With one channel, work must be a separate buffer of 3
// x width x height samples and the result returns to image. With three channels the kernel sees
// work alone, so the caller passes the same buffer for both.
void CExposureSeries::CalcRAWGeometryOnBuffer(const SRawModuleData *values, int width, int height, uint16_t *image,
                                              uint16_t *work, int channels)
{
    // The mask pass relies on this for empty slots: a null image is no error here.
    if (!image || !work || !values || width <= 0 || height <= 0)
        return;

    const size_t pixels = size_t(width) * size_t(height);
    // The kernel works on three-channel pixels, so the grey value is written to all three.
    if (channels == 1)
        for (size_t i = 0; i < pixels; ++i)
            work[3 * i] = work[3 * i + 1] = work[3 * i + 2] = image[i];

    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    // Uses the series' full size as the reference, as the picture run does, even though a mask may
    // have a size of its own.
    fillRecordHead(*params, static_cast<int>(m_iWidth), static_cast<int>(m_iHeight), width, height);
    writeGeometryRows(*values, *params);
    // A zero offset and span: this run has no slice of the progress bar, and the mask pass reports
    // its own units.
    PP_RunKernel(kGeometryKernel, width, height, work, work, params.get(), -1, 0.0f, 0.0f, true, true);

    // The three channels went in equal, so the first one is enough to bring the grey mask back.
    if (channels == 1)
        for (size_t i = 0; i < pixels; ++i)
            image[i] = work[3 * i];
}
