// The device twins of the synthetic exposure against the processor operator.

#include "kernel_parity.h"

namespace synthetic_exposure_kernel_test {

class SyntheticExposureKernel : public KernelParityTest
{
};

TEST_F(SyntheticExposureKernel, DeviceMatchesTheProcessor)
{
    constexpr int width = 48, height = 20;
    const std::vector<uint16_t> source = testImage(width, height);
    for (float v : {0.0f, 0.3f, 0.5f, 0.8f, 1.0f}) {
        auto params = blankParams();
        params->p[0][0] = v;
        const KernelParityResult r = compare("MP_calcPixelSyntheticExposePicture", width, height, source, *params);
        ASSERT_EQ(r.deviceResult, 0);
        ASSERT_EQ(r.processorResult, 0);
        // A whole-image run on the device, not the processor fallback.
        EXPECT_NE(r.log.find("MP_calcPixelSyntheticExposePicture/OCL_CPU/komplett("), std::string::npos) << r.log;
        EXPECT_TRUE(r.ranOnDevice) << r.log;
        // The device computes the power per pixel; its pow may differ in the last bit.
        EXPECT_LE(r.maxDifference, 1) << "v " << v << ", value " << r.worstIndex;
    }
}

class ReExposureKernel : public KernelParityTest
{
};

TEST_F(ReExposureKernel, DeviceMatchesTheProcessor)
{
    constexpr int width = 48, height = 20;
    const std::vector<uint16_t> source = testImage(width, height);
    const float cases[][2] = {{0.5f, 0.5f}, {0.2f, 0.9f}, {0.9f, 0.1f}, {0.0f, 1.0f}, {1.4f, 0.3f}};
    for (const auto &c : cases) {
        auto params = blankParams();
        params->p[0][0] = c[0];
        params->p[1][0] = c[1];
        const KernelParityResult r = compare("MP_calcPixelReExposePicture", width, height, source, *params);
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        ASSERT_EQ(r.processorResult, 0);
        // One power per value on both sides; the device's pow may round differently.
        EXPECT_LE(r.maxDifference, 1) << "a " << c[0] << ", b " << c[1] << ", value " << r.worstIndex;
    }
}

} // namespace synthetic_exposure_kernel_test
