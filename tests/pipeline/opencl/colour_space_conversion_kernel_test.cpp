// The device twin of the colour-space conversion against the processor operator.

#include "kernel_parity.h"

#include "operators/tone/colour_space_conversion.h"

namespace colour_space_conversion_kernel_test {

class ColourSpaceConversionKernel : public KernelParityTest
{
};

TEST_F(ColourSpaceConversionKernel, DeviceDiffersOnlyByTheFixedPointRounding)
{
    constexpr int width = 48, height = 20;
    const std::vector<uint16_t> source = testImage(width, height);
    for (int entry : {0, 2, 7, 17, 22}) {
        auto params = blankParams();
        std::memcpy(params->p[3], MP_WorkingSpaceMatrices[entry], 9 * sizeof(float));
        std::memcpy(params->p[4], MP_XYZToSRGBMatrix, 9 * sizeof(float));
        const KernelParityResult r = compare("MP_calcPixelColorSpaceConversion", width, height, source, *params);
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        ASSERT_EQ(r.processorResult, 0);
        // The processor truncates each coefficient to 1/1024 and each sum at two shifts:
        // up to about 0.25 % of full scale, always toward darker values.
        EXPECT_LE(r.maxDifference, 200) << "entry " << entry << ", value " << r.worstIndex;
    }
}

} // namespace colour_space_conversion_kernel_test
