#include "operators/tone/dynamic_luminance.h"

#include "core/params.h"
#include "core/types.h"
#include "operators/operator_frame.h"
#include "operators/tone/composite_passes.h"
#include "operators/tone/gradation_curves.h"
#include "operators/tone/weighed_bw_point.h"

#include <cmath>

namespace
{

constexpr int kIntensityRow = 0, kCompressionRow = 1, kLayerRow = 2, kGeometryRow = 3;
// Rows of the chained curve and of the weighted stretch: 0 curve or "Spreizung", 1 layer
// effect, 2 geometry.
constexpr int kChainedFirstRow = 0, kChainedLayerRow = 1, kChainedGeometryRow = 2;

// Whether the caller's layer effect, opacity or geometry asks for the final mix; decided
// on a copy, whose geometry row may be prepared without touching the caller's.
bool mixNeeded(int width, int height, const MP_Params &params)
{
    MP_CompositeRecord probe(params);
    return MP_OperatorFrame(width, height, nullptr, nullptr, probe.get(), kLayerRow, kGeometryRow).mixNeeded();
}

// A fresh working copy with the curve of the caller's sliders in row 0.
MP_CompositeRecord curveRecord(const MP_Params &params)
{
    MP_CompositeRecord copy(params);
    float curve[12];
    MP_DynamicLuminanceCurve(params.p[kIntensityRow][0], params.p[kCompressionRow][0], curve);
    copy.setCurve(kChainedFirstRow, curve);
    copy.setPlainEnd(kChainedLayerRow, kChainedGeometryRow);
    return copy;
}

// A fresh working copy for the stretch at spread 0.
MP_CompositeRecord stretchRecord(const MP_Params &params)
{
    MP_CompositeRecord copy(params);
    copy.setSlider(kChainedFirstRow, 0.0f);
    copy.setPlainEnd(kChainedLayerRow, kChainedGeometryRow);
    return copy;
}

} // namespace

void MP_DynamicLuminanceCurve(float intensity, float compression, float (&points)[12])
{
    const float t = 2.0f * (intensity - 0.5f);
    const float c = 2.0f * std::fabs(intensity - 0.5f) * compression;
    const bool darker = t < 0.0f;
    const float y[6] = {0.0f,
                        0.2f + 0.16f * c + (darker ? 0.15f : 0.16f) * t,
                        0.4f + 0.08f * c + (darker ? 0.24f : 0.21f) * t,
                        0.6f - 0.08f * c + (darker ? 0.26f : 0.19f) * t,
                        0.8f - 0.16f * c + (darker ? 0.19f : 0.14f) * t,
                        1.0f};
    for (int i = 0; i < 6; ++i) {
        points[2 * i] = 0.2f * float(i);
        points[2 * i + 1] = y[i];
    }
}

namespace {

// The curve curveRuns times over, then the weighed black and white points. Without a
// final mix the chain runs in the destination itself: no work image to allocate and fault
// in on every run.
int32_t runDynamicLuminance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                            int curveRuns)
{
    const bool mix = mixNeeded(width, height, *params);
    MP_WorkImage work;
    if (mix) {
        work = MP_AllocWorkImage(width, height, destinationBytesPerPixel);
        if (!work)
            return MP_OUTOFMEMORY;
    }
    uint16_t *image = mix ? work.get() : destination;
    int32_t result =
        curveRuns == 1
            ? MP_calcPixelGradationLagrange(width, height, source, image, sourceBytesPerPixel,
                                            destinationBytesPerPixel, curveRecord(*params).get())
            // The runs one after the other, in one pass over the pixels.
            : MP_calcPixelGradationLagrangeRepeated(width, height, source, image, sourceBytesPerPixel,
                                                    destinationBytesPerPixel, curveRecord(*params).get(), curveRuns);
    if (result == MP_SUCCESS)
        result = MP_calcPixelWeighedBW(width, height, image, image, sourceBytesPerPixel, destinationBytesPerPixel,
                                       stretchRecord(*params).get());
    // A step that failed (the stretch's own work memory, say) is reported, not mixed in.
    if (result != MP_SUCCESS)
        return result;
    if (mix) {
        MP_OperatorFrame frame(width, height, source, destination, params, kLayerRow, kGeometryRow);
        frame.finish(image);
    }
    return MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelDynamicLuminance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return runDynamicLuminance(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel,
                               params, 1);
}

int32_t MP_calcPixelDoubleDynamicLuminance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                           MP_Params *params)
{
    return runDynamicLuminance(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel,
                               params, 2);
}
