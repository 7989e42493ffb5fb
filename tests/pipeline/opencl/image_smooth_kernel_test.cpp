// The edge-preserving smoothing kernel against the processor operator: a neighbourhood
// over the kernel rows of the record, with loop steps, clipping on every side, panorama
// wrap, the masking curve, layer modes and geometry; and the kernel as the shipped
// program holds it, where the processor-only kernels are left out.

#include "kernel_parity.h"

namespace image_smooth_kernel_test {

constexpr const char *kKernel = "MP_calcPixelImageSmooth";

class ImageSmoothKernel : public KernelParityTest
{
protected:
    // Radius fraction (of 500 pixels at full size), "Schärfe", a mask curve that falls
    // from full effect in the shadows to a third in the lights, and the layer-effect row.
    static std::unique_ptr<MP_Params> smoothParams(float radius, float sharpness, float mode, float opacity)
    {
        auto p = blankParams();
        p->p[0][0] = radius;
        p->p[1][0] = sharpness;
        const float curve[12] = {0.0f, 1.0f, 0.2f, 0.9f, 0.4f, 0.8f, 0.6f, 0.6f, 0.8f, 0.45f, 1.0f, 0.33f};
        std::memcpy(p->p[2], curve, sizeof curve);
        p->p[3][0] = mode;
        p->p[3][1] = opacity;
        return p;
    }

    static void addGeometry(MP_Params &p)
    {
        const float set[8] = {1.0f, 0.3f, 0.35f, 0.5f, 0.4f, 1.0f, 0.45f, 0.5f};
        std::memcpy(&p.p[4][0], set, sizeof set);
    }
};

TEST_F(ImageSmoothKernel, DeviceMatchesTheProcessor)
{
    constexpr int width = 40, height = 30;
    const std::vector<uint16_t> source = testImage(width, height);
    struct Case {
        float radius, sharpness, mode, opacity;
        bool geometry, panorama;
    };
    // From the smallest reach to one past the picture, so that loop steps above 1 and
    // the clipping on every side are taken.
    const Case cases[] = {
        {0.0f, 0.5f, 0, 100, false, false}, {0.01f, 1.0f, 0, 100, false, false}, {0.03f, 0.25f, 0, 100, false, false},
        {0.2f, 0.8f, 0, 100, false, false}, {0.03f, 0.0f, 0, 100, false, false}, {0.02f, 0.7f, 9, 60, false, false},
        {0.02f, 0.7f, 0, 100, true, false}, {0.03f, 0.6f, 0, 100, false, true},  {0.2f, 0.6f, 0, 100, false, true},
    };
    for (const Case &c : cases) {
        MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
        auto p = smoothParams(c.radius, c.sharpness, c.mode, c.opacity);
        if (c.geometry)
            addGeometry(*p);
        const KernelParityResult r = compare(kKernel, width, height, source, *p);
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        ASSERT_EQ(r.processorResult, 0);
        // The processor's range powers and spatial weights come from tables filled with
        // the host's pow and exp; the device computes them per sample.
        EXPECT_LE(r.maxDifference, 1) << "radius " << c.radius << " sharpness " << c.sharpness << " mode " << c.mode
                                      << " geometry " << c.geometry << " panorama " << c.panorama << ": " << r.differing
                                      << " values, worst " << r.worstIndex;
    }
}

// Three bands of a tall picture: every band needs the reach's rows above and below it.
TEST_F(ImageSmoothKernel, BandsMatchTheProcessor)
{
    constexpr int width = 10, height = 1150;
    const std::vector<uint16_t> source = testImage(width, height);
    for (float radius : {0.01f, 0.06f}) {
        auto p = smoothParams(radius, 0.8f, 0, 100);
        const KernelParityResult r = compare(kKernel, width, height, source, *p, KernelParityRun::Bands);
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        EXPECT_NE(r.log.find("/OCL_CPU/zerlegt("), std::string::npos) << r.log;
        EXPECT_LE(r.maxDifference, 1) << "radius " << radius << ": " << r.differing << " values, worst "
                                      << r.worstIndex;
    }
}

// The program as the runner builds it, with the host's definitions in front: the kernel
// must build without the helpers of the kernels those definitions leave out, and run.
class ImageSmoothShippedProgram : public ImageSmoothKernel
{
protected:
    static void SetUpTestSuite()
    {
        MP_UI_Init("", 4, 1920, 1080);
        s_manager = OpenCLManager::instance();
        testing::internal::CaptureStdout();
        s_deviceFound = s_manager->loadLibrary() && s_manager->setMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU) == 0 &&
                        MP_UI_GetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU) > 0.0;
        s_ready = s_deviceFound && s_manager->initWithSource(MP_CALCMODE_OPENCL_CPU, OpenCLKernelSource()) == 0;
        s_setupLog = testing::internal::GetCapturedStdout();
    }
};

TEST_F(ImageSmoothShippedProgram, KernelBuildsAndRunsOnTheDevice)
{
    constexpr int width = 24, height = 18;
    auto p = smoothParams(0.02f, 0.7f, 0, 100);
    const KernelParityResult r = compare(kKernel, width, height, testImage(width, height), *p);
    ASSERT_TRUE(r.ranOnDevice) << r.log;
    EXPECT_LE(r.maxDifference, 1) << r.differing << " values, worst " << r.worstIndex;
}

} // namespace image_smooth_kernel_test
