/*
 * Derives from the parameters the settings and kernel radius for the weight maps, recognises the
 * weight map kernels by name, and fills the one map that is the same for every pixel.
 */
#include "hdr/weight_map_frame.h"

#include "core/kernel_shape.h"
#include "core/types.h"

#include <cstring>
#include <iterator>

MP_CalcLocal<int32_t[65536]> MP_HDRIntTableStore;

MP_HDRWeightSettings MP_ReadHDRWeightSettings(const MP_Params *params)
{
    MP_HDRWeightSettings s;
    s.dayNight = params->p[3][0];
    // A parameter of 0.5 gives a factor of 1 whatever the power is.
    s.weightFactor = MP_Pow(2.0f * params->p[2][0], float(HDR_WEIGHT_POWER));
    // Runs backwards: a parameter of 0 gives 1.991 and 1 gives 0.001, so the exponent stays above
    // zero over that range.
    s.bilateral = (1.0f - params->p[1][0]) * 1.99f + 0.001f;
    s.exponent = params->p[5][0];
    return s;
}

int MP_HDRWeightRadius(const MP_Params *params, int *stepOut)
{
    const float reach =
        params->p[0][0] * float(MP_MAX_HDR_KERNELSIZE) * params->previewscalingfactor * params->unit_kernel_multiplier;
    // The limits are tested on the float, since converting one beyond int's range is undefined; a
    // NaN fails both tests and gives 0.
    int radius = reach >= float(MP_MAX_KERNEL_HEIGHT) ? MP_MAX_KERNEL_HEIGHT : (reach > 0.0f ? int(reach) : 0);
    const int step = std::max(1, MP_calcLoopstep(params->loopstep, radius, params));
    // Rounds down to a multiple of the step: 17 with step 4 becomes 16. A radius below the step
    // becomes 0, which the return raises to 1.
    radius -= radius % step;
    if (stepOut)
        *stepOut = step;
    return std::max(1, radius);
}

bool MP_IsHDRWeightMapKernel(const char *kernelName)
{
    static constexpr const char *kWeightMapKernels[] = {
        "MP_calcPixelHDRaverage",     "MP_calcPixelFastHDRentropy",    "MP_calcPixelFastHDRmaxentropy",
        "MP_calcPixelFastHDRabsdist", "MP_calcPixelFastHDRrgbabsdist", "MP_calcPixelFastHDRdistance",
        "MP_calcPixelFastHDRrgrbgb",  "MP_calcPixelHDRdetail",         "MP_calcPixelHDRrgbdetail",
        "MP_calcPixelHDRlinear",      "MP_calcPixelHDRloglinear",      "MP_calcPixelHDRquadriclinear",
        "MP_calcPixelHDRlumentropy",  "MP_calcPixelHDRlumrgb",         "MP_calcPixelHDRsatlig",
    };
    if (!kernelName)
        return false;
    return std::any_of(std::begin(kWeightMapKernels), std::end(kWeightMapKernels),
                       [kernelName](const char *name) { return std::strcmp(name, kernelName) == 0; });
}

int32_t MP_calcPixelHDRaverage(int32_t width, int32_t height, uint16_t *, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    if (!params || !destination)
        return MP_ZEROPOINTER;
    // Uses the parameter directly, without the doubling and power of weightFactor; the source is
    // not read.
    const uint16_t code = MP_EncodeHDRWeight(params->p[2][0]);
    if (width < 1)
        return MP_SUCCESS;
    const size_t w = size_t(width);
    MP_RunHDRMainPasses(height, [&](int firstRow, int endRow) {
        std::fill(destination + size_t(firstRow) * w, destination + size_t(endRow) * w, code);
    });
    return MP_SUCCESS;
}
