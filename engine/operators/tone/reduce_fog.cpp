/*
 * Runs three other operators one after the other on a private work image, steering them through
 * one reused copy of the parameter record. The first step reads the source and fills the work
 * image, and the later ones work on it in place. The destination is left to the closing frame,
 * which takes the caller's own record, so source and destination may coincide.
 */
#include "operators/tone/reduce_fog.h"

#include "core/chained_steps.h"
#include "core/kernel_shape.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "operators/detail/local_contrast.h"
#include "operators/operator_frame.h"
#include "operators/tone/composite_passes.h"
#include "operators/tone/light_shadow.h"
#include "operators/tone/weighed_bw_point.h"

#include <cmath>

namespace
{

constexpr int kReduceFogStrengthRow = 0, kReduceFogLayerRow = 1, kReduceFogGeometryRow = 2;

namespace reduce_fog_weighed_bw
{
// These row numbers overlap between the steps: row 2 is geometry here, a light slider in the next
// step and the mask curve in the last. Each step must therefore set its rows anew before its call.
constexpr int kSpread = 0, kLayer = 1, kGeometry = 2;
}
namespace reduce_fog_light_shadow
{
constexpr int kLightClip = 0, kShadowClip = 1, kLightAdjust = 2, kShadowAdjust = 3, kLayer = 4, kGeometry = 5;
}
namespace reduce_fog_local_contrast
{
constexpr int kRadius = 0, kStrength = 1, kMask = 2, kLayer = 3, kGeometry = 4;
}

// Spares the deepest shadows and the brightest lights.
constexpr float kMidtoneMask[12] = {0.0f, 0.0f, 0.2f, 0.5f, 0.4f, 0.8f, 0.6f, 0.8f, 0.8f, 0.5f, 1.0f, 0.0f};

// Moves the progress window on by its own width: the next step reports into the next part.
void nextProgressPart()
{
    MP_ProgressOffset += MP_ProgressScale;
}

} // namespace

int32_t MP_calcPixelReduceFog(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const float strength = params->p[kReduceFogStrengthRow][0];
    MP_WorkImage work = MP_AllocWorkImage(width, height, destinationBytesPerPixel);
    if (!work)
        return MP_OUTOFMEMORY;
    uint16_t *image = work.get();
    MP_CompositeRecord copy(*params);
    // Changed after the allocation check, so that a failed run leaves the window alone.
    MP_ProgressScale /= 3.0f;

    // The stretch mixes itself over the source by the square root of the strength. It
    // leaves its black and white points in the copy for the steps after it.
    copy.setSlider(reduce_fog_weighed_bw::kSpread, 0.25f * strength);
    copy.setPlainEnd(reduce_fog_weighed_bw::kLayer, reduce_fog_weighed_bw::kGeometry);
    // Set after setPlainEnd, which is given the same layer row. A strength of 0.25 gives an
    // opacity of 50 at a spread of 0.0625.
    copy.get()->p[reduce_fog_weighed_bw::kLayer][1] = 100.0f * std::sqrt(strength);
    MP_ChainFromSourceOnFailure(
        MP_calcPixelWeighedBW(width, height, source, image, sourceBytesPerPixel, destinationBytesPerPixel, copy.get()),
        source, image, width, height);
    nextProgressPart();

    copy.setSlider(reduce_fog_light_shadow::kLightClip, 1.0f);
    copy.setSlider(reduce_fog_light_shadow::kShadowClip, 0.0f);
    // Falls from 0.5 at strength 0 to 0 at full strength, while the shadow slider stays at 0.5.
    copy.setSlider(reduce_fog_light_shadow::kLightAdjust, 0.5f - 0.5f * strength);
    copy.setSlider(reduce_fog_light_shadow::kShadowAdjust, 0.5f);
    copy.setPlainEnd(reduce_fog_light_shadow::kLayer, reduce_fog_light_shadow::kGeometry);
    MP_ChainedStep(MP_calcPixelLightShadow(width, height, image, image, sourceBytesPerPixel, destinationBytesPerPixel,
                                           copy.get()));
    nextProgressPart();

    // The contrast strength starts at 0.25 and not at 0, so without this test a strength of 0
    // would still alter the image.
    if (strength >= 0.001f) {
        MP_Params *record = copy.get();
        // The radius follows the preview scale: a factor of 0.5 with a multiplier of 1 gives 125.
        // The kernel goes into the same record that the operator reads below.
        MP_CalcKernelLx(int(record->previewscalingfactor * 250.0f * record->unit_kernel_multiplier), record);
        copy.setSlider(reduce_fog_local_contrast::kRadius, 0.5f);
        copy.setSlider(reduce_fog_local_contrast::kStrength, 0.5f * strength + 0.25f);
        copy.setCurve(reduce_fog_local_contrast::kMask, kMidtoneMask);
        copy.setPlainEnd(reduce_fog_local_contrast::kLayer, reduce_fog_local_contrast::kGeometry);
        MP_ChainedStep(MP_calcPixelLocalContrast(width, height, image, image, sourceBytesPerPixel,
                                                 destinationBytesPerPixel, record));
    }
    nextProgressPart();

    // Uses params and not the copy, whose layer and geometry rows belong to the chained steps.
    MP_OperatorFrame frame(width, height, source, destination, params, kReduceFogLayerRow, kReduceFogGeometryRow);
    frame.finish(image);
    return MP_SUCCESS;
}
