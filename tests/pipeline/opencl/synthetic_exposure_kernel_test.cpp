// The device twin of the synthetic exposure against the processor operator, on the
// machine's OpenCL processor device. Skipped when there is no such device.

#include "opencl/kernel_program.h"
#include "opencl/opencl_manager.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "operators/tone/synthetic_exposure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

class SyntheticExposureKernel : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MP_UI_Init("", 4, 1920, 1080);
        s_manager = OpenCLManager::instance();
        testing::internal::CaptureStdout();
        s_ready = s_manager->loadLibrary() && s_manager->setMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU) == 0 &&
                  MP_UI_GetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU) > 0.0 &&
                  s_manager->initWithSource(MP_CALCMODE_OPENCL_CPU, OpenCLKernelSource()) == 0;
        testing::internal::GetCapturedStdout();
    }

    static void TearDownTestSuite() { OpenCLManager::releaseInstance(); }

    void SetUp() override
    {
        if (!s_ready)
            GTEST_SKIP() << "no OpenCL processor device";
        MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_GPU, 0.0);
        MP_UI_SetCalcForceMode(MP_CALCMODE_NONE);
        MP_UI_SetAbort(0);
    }

    static inline OpenCLManager *s_manager = nullptr;
    static inline bool s_ready = false;
};

TEST_F(SyntheticExposureKernel, DeviceMatchesTheProcessor)
{
    constexpr int width = 48, height = 20;
    std::vector<uint16_t> source(size_t(width) * height * 3);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint16_t((i * 7919u + (i / 3) * 104729u + 13u) % 65536u);

    for (float v : {0.0f, 0.3f, 0.5f, 0.8f, 1.0f}) {
        auto params = std::make_unique<MP_Params>();
        std::memset(params.get(), 0, sizeof(MP_Params));
        params->lumr = 0.3f;
        params->lumg = 0.59f;
        params->lumb = 0.11f;
        params->p[0][0] = v;
        auto processorParams = std::make_unique<MP_Params>(*params);

        std::vector<uint16_t> onDevice(source.size()), onProcessor(source.size());
        MP_UI_SetLogOutput(1);
        testing::internal::CaptureStdout();
        const int result = s_manager->runKernel("MP_calcPixelSyntheticExposePicture", width, height, source.data(),
                                                onDevice.data(), 6, 6, params.get(), -1, 0.0f, 0.0f, true, true);
        const std::string log = testing::internal::GetCapturedStdout();
        MP_UI_SetLogOutput(0);
        ASSERT_EQ(result, 0);
        // A whole-image run on the device, not the processor fallback.
        EXPECT_NE(log.find("MP_calcPixelSyntheticExposePicture/OCL_CPU/komplett("), std::string::npos) << log;
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;

        ASSERT_EQ(MP_calcPixelSyntheticExposePicture(width, height, source.data(), onProcessor.data(), 6, 6,
                                                     processorParams.get()),
                  0);
        // The device computes the power per pixel; its pow may differ in the last bits.
        for (size_t i = 0; i < source.size(); ++i)
            ASSERT_LE(std::abs(int(onDevice[i]) - int(onProcessor[i])), 2) << "v " << v << ", value " << i;
    }
}

} // namespace
