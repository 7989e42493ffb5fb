#pragma once
// Settings shared by the tests of the operators over the edge-preserving neighbourhood
// (local contour, colour contrast, colour clouds): rows 0 radius, 1 strength, 2 masking
// curve, 3 layer effect, 4 geometry.

#include "core/kernel_shape.h"
#include "core/params.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace bilateral_test
{

using tone_test::Image;
using tone_test::imageOf;
using tone_test::Pixel;

constexpr int kRadiusRow = 0, kStrengthRow = 1, kMaskRow = 2, kLayerRow = 3, kGeometryRow = 4;

// Reach `reach` at full size with loop step `loopstep` (no step growth with the reach),
// the kernel rows of that reach, luminance weights 1/4, 1/2, 1/4 (a grey pixel's
// luminance is its value), the masking curve at `mask`.
inline std::unique_ptr<MP_Params> bilateralParams(int reach, float strength, float mask = 1.0f, int loopstep = 1)
{
    auto params = detail_test::neighbourhoodParams(loopstep);
    // The middle of the reach's fraction: the product truncates to the reach itself.
    params->p[kRadiusRow][0] = (float(reach) + 0.5f) / 500.0f;
    params->p[kStrengthRow][0] = strength;
    tone_test::setFlatCurve(*params, kMaskRow, mask);
    tone_test::setLayer(*params, kLayerRow);
    MP_CalcKernelLx(std::max(reach, 1), params.get());
    return params;
}

// A 3 x 3 picture: `centre` in the middle, `around` everywhere else.
inline Image spot(const Pixel &centre, const Pixel &around)
{
    std::vector<Pixel> pixels(9, around);
    pixels[4] = centre;
    return imageOf(pixels);
}

} // namespace bilateral_test
