/*
 * Blends a desaturated, softened rendition of the image into the source where the source is even
 * and close to a base luminance. Two chained operators build that rendition in a work image, while
 * a measuring pass over the untouched source fills a mean plane and a flatness plane. The blend
 * pass then joins source, rendition and planes, and needs the blurred flatness and the filled
 * weight table before it starts. An operator frame carries the result to the destination.
 */
#include "operators/tone/flatten_luminance.h"

#include "core/blend_modes.h"
#include "core/blur.h"
#include "core/chained_steps.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/soft_contrast.h"
#include "operators/operator_frame.h"
#include "operators/tone/color_intensity.h"
#include "operators/tone/composite_passes.h"

#include <algorithm>

namespace
{

constexpr int kFlattenLuminanceStrengthRow = 0, kSmoothingRow = 1, kBrightnessRow = 2, kBaseColourRow = 3,
              kFlattenLuminanceLayerRow = 4, kFlattenLuminanceGeometryRow = 5;

namespace flatten_luminance_colour_intensity
{
constexpr int kStrength = 0, kMask = 1, kLayer = 2, kGeometry = 3;
}
namespace flatten_luminance_soft_detail
{
constexpr int kSmoothing = 0, kDetails = 1, kMask = 2, kLayer = 3, kGeometry = 4;
}

// Points as x, y pairs with y at 1 throughout, so the mask of either chained step does not vary
// with the level.
constexpr float kFlattenLuminanceFullMask[12] = {0.0f, 1.0f, 0.2f, 1.0f, 0.4f, 1.0f,
                                                 0.6f, 1.0f, 0.8f, 1.0f, 1.0f, 1.0f};

// Runs one pass of the composite over all rows, in passes of one band per thread.
void runPass(MP_TaskFunc pass, MP_CompositeJob &job, MP_Params *params)
{
    TaskFuncParams task{};
    task.params = params;
    task.job = &job;
    MP_MT_RunMultiPassSplit(pass, &task, job.height, MP_UI_GetThreadCount(), 0);
}

} // namespace

int32_t MP_calcPixelFlattenLuminance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    // Sliders held to 0..1: the weight table and the passes' reaches are made for it.
    const float strength = MP_Clamp01(params->p[kFlattenLuminanceStrengthRow][0]);
    const float smoothing = MP_Clamp01(params->p[kSmoothingRow][0]);
    // Runs from 1.95 at slider 0 down to 0.05 at slider 1; the added 0.05 keeps the exponent above
    // zero.
    const float exponent = (1.0f - MP_Clamp01(params->p[kBrightnessRow][0])) * 1.9f + 0.05f;
    const float *base = params->p[kBaseColourRow] + 2;
    const float baseLuminance = params->lumr * base[0] + params->lumg * base[1] + params->lumb * base[2];

    // Negative sizes become 0 before the cast, which would otherwise turn them into huge counts,
    // and an empty image still asks for one element.
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    MP_WorkImage work = MP_AllocWorkImage(width, height, destinationBytesPerPixel);
    const MP_WorkBuffer mean = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer flatness = MP_GetWorkBuffer<uint16_t>(pixels);
    if (!work || !mean || !flatness)
        return MP_OUTOFMEMORY;
    uint16_t *image = work.get();
    // The chained operators number their rows differently (row 1 is the smoothing here but the
    // mask of the first step), so they read this record while params keeps the rows for the passes
    // and the frame.
    MP_CompositeRecord copy(*params);
    // From scale 1 and offset 0, the steps start at 0 and 0.5, and the offset ends at 1.
    MP_ProgressScale *= 0.5f;

    // At S = 1 the colour intensity stands at the lowest end of its slider.
    copy.setSlider(flatten_luminance_colour_intensity::kStrength, 0.25f - 0.25f * strength);
    copy.setCurve(flatten_luminance_colour_intensity::kMask, kFlattenLuminanceFullMask);
    copy.setPlainEnd(flatten_luminance_colour_intensity::kLayer, flatten_luminance_colour_intensity::kGeometry);
    MP_ChainedStep(MP_calcPixelColorIntensity(width, height, source, image, sourceBytesPerPixel,
                                              destinationBytesPerPixel, copy.get()));
    MP_ProgressOffset += MP_ProgressScale;

    // Row 0 held the colour intensity's strength until here, so the rows are set anew for the
    // second step's numbering.
    copy.setSlider(flatten_luminance_soft_detail::kSmoothing, smoothing);
    copy.setSlider(flatten_luminance_soft_detail::kDetails, 0.0f);
    copy.setCurve(flatten_luminance_soft_detail::kMask, kFlattenLuminanceFullMask);
    copy.setPlainEnd(flatten_luminance_soft_detail::kLayer, flatten_luminance_soft_detail::kGeometry);
    MP_ChainedStep(
        MP_calcPixelSoftDetail(width, height, image, image, sourceBytesPerPixel, destinationBytesPerPixel, copy.get()));
    MP_ProgressOffset += MP_ProgressScale;

    MP_CompositeJob measure;
    measure.width = width;
    measure.height = height;
    measure.source = source;
    measure.destination = flatness.as<uint16_t>();
    measure.greyPlane = mean.as<uint16_t>();
    runPass(MP_CalcFlatnessMapRows, measure, params);
    MP_MT_BlurUnsignedShortBufferKernelSize(2, 2, width, height, flatness.as<uint16_t>(), flatness.as<uint16_t>(), 2,
                                            2);
    MP_FillFlattenWeightTable(baseLuminance, strength, smoothing);

    MP_CompositeJob apply;
    apply.width = width;
    apply.height = height;
    apply.source = source;
    // The work image enters as the softened rendition and leaves as the blend.
    apply.destination = image;
    apply.processed = flatness.as<uint16_t>();
    apply.greyPlane = mean.as<uint16_t>();
    apply.curveExponent = exponent;
    runPass(MP_CalcFlattenBlendRows, apply, params);

    // Earlier steps write only to work buffers, which is why the source may share the
    // destination's memory.
    MP_OperatorFrame frame(width, height, source, destination, params, kFlattenLuminanceLayerRow,
                           kFlattenLuminanceGeometryRow);
    frame.finish(image);
    return MP_SUCCESS;
}
