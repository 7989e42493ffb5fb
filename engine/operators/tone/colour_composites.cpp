/*
 * Builds two picture looks by running a series of other operators over one work image and handing
 * the result to the destination at the end. Each function keeps a private record whose low rows
 * are rewritten before every chained call, because each operator reads its own settings from the
 * same row numbers. A row block therefore has to stand directly before the call it serves. The
 * first step reads the source, and the later ones work in place on the work image. The frame,
 * built from the caller's own record, comes after the steps that shape the picture.
 */
#include "operators/tone/colour_composites.h"

#include "core/chained_steps.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "operators/detail/local_contrast.h"
#include "operators/detail/soft_contrast.h"
#include "operators/operator_frame.h"
#include "operators/tone/bw_point.h"
#include "operators/tone/composite_passes.h"
#include "operators/tone/gradation_curves.h"
#include "operators/tone/light_shadow.h"

namespace
{

// Both composites: their own layer-effect and geometry rows.
constexpr int kColourCompositesLayerRow = 3;
constexpr int kColourCompositesGeometryRow = 4;

// The rows of the chained operators.
namespace colour_composites_local_contrast
{
// Each of these row sets starts again at 0, so they overlap: row 1 is the strength here but the
// shadow clip for light and shadow. Values left by one step would be read as something else by the
// next.
constexpr int kRadius = 0, kStrength = 1, kMask = 2, kLayer = 3, kGeometry = 4;
}
namespace colour_composites_soft_contrast
{
constexpr int kSmoothing = 0, kStrength = 1, kMask = 2, kLayer = 3, kGeometry = 4;
}
namespace colour_composites_light_shadow
{
constexpr int kLightClip = 0, kShadowClip = 1, kLightAdjust = 2, kShadowAdjust = 3, kLayer = 4, kGeometry = 5;
}
namespace colour_composites_colour_light_shadow
{
constexpr int kLightColour = 0, kShadowColour = 1, kLayer = 2, kGeometry = 3;
}
namespace colour_composites_gradation
{
constexpr int kCurve = 0, kLayer = 1, kGeometry = 2;
}
namespace colour_composites_automatic_bw_point
{
constexpr int kLayer = 0, kGeometry = 1;
}

// The polarising filter's masking curve: its local and soft contrast spare the deepest
// shadows and the brightest lights.
constexpr float kPolfilterMask[12] = {0.0f, 0.0f, 0.2f, 0.8f, 0.4f, 1.0f, 0.6f, 1.0f, 0.8f, 0.8f, 1.0f, 0.0f};
// Six x, y pairs like the mask above, but with y at 1 throughout, so no brightness is spared.
constexpr float kColourCompositesFullMask[12] = {0.0f, 1.0f, 0.2f, 1.0f, 0.4f, 1.0f,
                                                 0.6f, 1.0f, 0.8f, 1.0f, 1.0f, 1.0f};

} // namespace

// Until the final stretch, the steps write only to the work image, so the source is still intact
// when the frame is built, even if both buffers are the same.
int32_t MP_calcPixelPolfilter(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const float details = params->p[0][0];
    const float lights = params->p[1][0];
    const float colour = params->p[2][0];
    MP_WorkImage work = MP_AllocWorkImage(width, height, destinationBytesPerPixel);
    if (!work)
        return MP_OUTOFMEMORY;
    uint16_t *image = work.get();
    // The chained steps must not write into the caller's record: light and shadow puts its shadow
    // adjustment in row 3, which is this composite's own layer row and is still needed by the
    // frame.
    MP_CompositeRecord copy(*params);

    // The local contrast reads its kernel rows from the caller's record as they stand.
    copy.setSlider(colour_composites_local_contrast::kRadius, 1.0f);
    // Details 0 gives 0.25 and details 1 gives 1, so some local contrast remains at the lowest
    // setting.
    copy.setSlider(colour_composites_local_contrast::kStrength, 0.75f * details + 0.25f);
    copy.setCurve(colour_composites_local_contrast::kMask, kPolfilterMask);
    copy.setPlainEnd(colour_composites_local_contrast::kLayer, colour_composites_local_contrast::kGeometry);
    // The work image holds no picture before this step, so its failure handling is also given both
    // buffers and the size. The later steps already find a picture in place.
    MP_ChainFromSourceOnFailure(MP_calcPixelLocalContrast(width, height, source, image, sourceBytesPerPixel,
                                                          destinationBytesPerPixel, copy.get()),
                                source, image, width, height);

    copy.setSlider(colour_composites_soft_contrast::kSmoothing, 1.0f);
    // Runs against the local contrast: as details go from 0 to 1, this strength falls from 0.5 to
    // 0.35.
    copy.setSlider(colour_composites_soft_contrast::kStrength, 0.5f - 0.15f * details);
    copy.setCurve(colour_composites_soft_contrast::kMask, kPolfilterMask);
    copy.setPlainEnd(colour_composites_soft_contrast::kLayer, colour_composites_soft_contrast::kGeometry);
    MP_ChainedStep(MP_calcPixelSoftContrast(width, height, image, image, sourceBytesPerPixel, destinationBytesPerPixel,
                                            copy.get()));

    copy.setSlider(colour_composites_light_shadow::kLightClip, 1.0f);
    copy.setSlider(colour_composites_light_shadow::kShadowClip, 0.0f);
    copy.setSlider(colour_composites_light_shadow::kLightAdjust, lights);
    copy.setSlider(colour_composites_light_shadow::kShadowAdjust, 0.5f);
    copy.setPlainEnd(colour_composites_light_shadow::kLayer, colour_composites_light_shadow::kGeometry);
    MP_ChainedStep(MP_calcPixelLightShadow(width, height, image, image, sourceBytesPerPixel, destinationBytesPerPixel,
                                           copy.get()));

    copy.setSlider(colour_composites_colour_light_shadow::kLightColour, colour);
    copy.setSlider(colour_composites_colour_light_shadow::kShadowColour, 0.5f);
    copy.setPlainEnd(colour_composites_colour_light_shadow::kLayer, colour_composites_colour_light_shadow::kGeometry);
    MP_ChainedStep(MP_calcPixelColorLightShadow(width, height, image, image, sourceBytesPerPixel,
                                                destinationBytesPerPixel, copy.get()));

    // Bright parts lose brightness with "Lichter": the inner points sink by 0.4 L.
    const float k = 1.0f - 0.4f * lights;
    // With lights at 1, k is 0.6 and the points 0.2, 0.4, 0.6 and 0.8 drop to 0.12, 0.24, 0.36 and
    // 0.48. Both ends stay fixed, and lights at 0 gives the identity.
    const float curve[12] = {0.0f, 0.0f, 0.2f, 0.2f * k, 0.4f, 0.4f * k, 0.6f, 0.6f * k, 0.8f, 0.8f * k, 1.0f, 1.0f};
    copy.setCurve(colour_composites_gradation::kCurve, curve);
    copy.setPlainEnd(colour_composites_gradation::kLayer, colour_composites_gradation::kGeometry);
    MP_ChainedStep(MP_calcPixelGradationLagrange(width, height, image, image, sourceBytesPerPixel,
                                                 destinationBytesPerPixel, copy.get()));

    // Constructed only now: every chained operator prepares geometry sets of its own.
    MP_OperatorFrame frame(width, height, source, destination, params, kColourCompositesLayerRow,
                           kColourCompositesGeometryRow);
    copy.setPlainEnd(colour_composites_automatic_bw_point::kLayer, colour_composites_automatic_bw_point::kGeometry);
    MP_Params *record = copy.get();
    // Measured after the gradation curve and before the stretch, since the stretch needs the range
    // of the finished chain. The result goes into the private record, not the caller's.
    MP_MT_GetLuminanceMinMax(width, height, image, &record->lummin, &record->lummax);
    // When mixing is needed, the stretch stays in the work image and the frame blends it.
    // Otherwise it writes straight to the destination and finish is not called.
    if (frame.mixNeeded()) {
        MP_ChainedStep(MP_calcPixelautomaticbwpoint(width, height, image, image, sourceBytesPerPixel,
                                                    destinationBytesPerPixel, record));
        frame.finish(image);
    } else {
        MP_ChainedStep(MP_calcPixelautomaticbwpoint(width, height, image, destination, sourceBytesPerPixel,
                                                    destinationBytesPerPixel, record));
    }
    return MP_SUCCESS;
}

int32_t MP_calcPixelPastell(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const float strength = params->p[0][0];
    const float depth = params->p[1][0];
    const float size = params->p[2][0];
    MP_WorkImage work = MP_AllocWorkImage(width, height, destinationBytesPerPixel);
    if (!work) {
        // Progress is closed on this early exit as well as at the normal end.
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }
    uint16_t *image = work.get();
    MP_CompositeRecord copy(*params);

    // The pastel pass takes the source and fills the work image, which the soft contrast then
    // reads.
    MP_CompositeJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.destination = image;
    job.pastelAmount = strength;
    TaskFuncParams task{};
    task.params = params;
    task.job = &job;
    MP_MT_RunMultiPassSplit(MP_CalcPastelRows, &task, height, MP_UI_GetThreadCount(), 0);
    MP_ReportOperatorProgress(0.4f);

    // Squaring gives finer control at small sizes: 0 gives 0.05, 0.5 gives 0.2875 and 1 gives 1.
    copy.setSlider(colour_composites_soft_contrast::kSmoothing, 0.95f * size * size + 0.05f);
    // With strength 1, depth 0 gives 0.475 and depth 1 gives 0.125. With strength 0 the value is
    // 0.5 whatever the depth.
    copy.setSlider(colour_composites_soft_contrast::kStrength, 0.5f - 0.25f * strength * (1.4f * depth + 0.1f));
    copy.setCurve(colour_composites_soft_contrast::kMask, kColourCompositesFullMask);
    copy.setPlainEnd(colour_composites_soft_contrast::kLayer, colour_composites_soft_contrast::kGeometry);
    MP_ChainedStep(MP_calcPixelSoftContrast(width, height, image, image, sourceBytesPerPixel, destinationBytesPerPixel,
                                            copy.get()));
    MP_ReportOperatorProgress(0.9f);

    MP_OperatorFrame frame(width, height, source, destination, params, kColourCompositesLayerRow,
                           kColourCompositesGeometryRow);
    // Called without asking mixNeeded, because here the result is always in the work image and
    // still has to reach the destination.
    frame.finish(image);
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}
