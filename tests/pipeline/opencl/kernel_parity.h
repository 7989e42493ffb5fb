#pragma once
// Shared fixture for the tests that hold an operator's device kernel against its
// processor entry: both run on the same input with the same completed record, the device
// run on the machine's OpenCL processor device (the test is skipped when there is none),
// the processor run through the dispatcher.
//
// The program is built from the whole kernel source, the kernels the host definitions
// would leave out included, and the device run ignores the processor-only rule: what is
// compared is the kernel's arithmetic, not the runner's choice of side (the runner tests
// cover that). A source that does not build fails every test with the build log.
//
// Use:
//   class MyKernel : public KernelParityTest {};
//   TEST_F(MyKernel, DeviceMatchesTheProcessor) {
//       auto params = KernelParityTest::blankParams();
//       params->p[0][0] = 0.5f;
//       const auto r = compare("MP_calcPixelMine", 48, 20, KernelParityTest::testImage(48, 20), *params);
//       EXPECT_TRUE(r.ranOnDevice) << r.log;
//       EXPECT_LE(r.maxDifference, 1);
//   }
// compare(..., KernelParityRun::Bands) runs the device in bands of 500 rows (give the
// image more than 500 rows), as images too large for the device memory run.

#include "opencl/kernel_program.h"
#include "opencl/opencl_manager.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct KernelParityResult {
    bool ranOnDevice = false;  // the device run succeeded
    int deviceResult = -1;     // runKernelOnDevice's result
    int processorResult = -1;  // the dispatcher's result
    int maxDifference = 65536; // largest |device - processor| over every channel
    size_t worstIndex = 0;     // where it was
    size_t differing = 0;      // how many channel values differ at all
    std::string log;           // the timing line of the device run
    std::vector<uint16_t> onDevice, onProcessor;
};

enum class KernelParityRun { WholeImage, Bands };

class KernelParityTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { setUpDevice(QString()); }

    // Builds the program from the whole kernel source followed by `extraSource` (a suite
    // with kernels of its own calls this from its SetUpTestSuite).
    static void setUpDevice(const QString &extraSource)
    {
        MP_UI_Init("", 4, 1920, 1080);
        s_manager = OpenCLManager::instance();
        testing::internal::CaptureStdout();
        s_deviceFound = s_manager->loadLibrary() && s_manager->setMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU) == 0 &&
                        MP_UI_GetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU) > 0.0;
        s_ready = s_deviceFound && s_manager->initWithSource(MP_CALCMODE_OPENCL_CPU,
                                                             OpenCLKernelSourceWithEveryKernel() + extraSource) == 0;
        s_setupLog = testing::internal::GetCapturedStdout();
    }

    static void TearDownTestSuite() { OpenCLManager::releaseInstance(); }

    void SetUp() override
    {
        if (!s_deviceFound)
            GTEST_SKIP() << "no OpenCL processor device";
        ASSERT_TRUE(s_ready) << "the kernel source does not build:\n" << s_setupLog;
        MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_GPU, 0.0);
        MP_UI_SetCalcForceMode(MP_CALCMODE_NONE);
        MP_UI_SetAbort(0);
        MP_UI_SetPanoramaMode(0);
    }

    void TearDown() override { MP_UI_SetPanoramaMode(0); }

    // A zeroed record with the usual luminance weights and factors; the image size and
    // the run-time fields are filled in by compare().
    static std::unique_ptr<MP_Params> blankParams()
    {
        auto params = qm_test::zeroedParams();
        params->previewscalingfactor = 1.0f;
        params->kernel_exponent = 2.0f;
        return params;
    }

    // Deterministic RGB16 test picture covering the whole value range, with smooth and
    // rough parts, so that both neighbourhood and per-pixel kernels see varied input.
    static std::vector<uint16_t> testImage(int width, int height)
    {
        std::vector<uint16_t> image = qm_test::patternImage(width, height);
        // A horizontal ramp in every third channel row.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    if ((y + c) % 3 == 0)
                        image[(size_t(y) * width + x) * 3 + c] = uint16_t((x * 65535) / std::max(1, width - 1));
        return image;
    }

    // Runs `kernelName` on the device and through the dispatcher on copies of `source`,
    // each with its own copy of `params` completed as a run completes it (kernels and
    // entries may write into the record).
    static KernelParityResult compare(const char *kernelName, int width, int height,
                                      const std::vector<uint16_t> &source, const MP_Params &params,
                                      KernelParityRun run = KernelParityRun::WholeImage)
    {
        KernelParityResult r;
        auto deviceParams = std::make_unique<MP_Params>(params);
        auto processorParams = std::make_unique<MP_Params>(params);
        std::vector<uint16_t> deviceSource(source), processorSource(source);
        r.onDevice.assign(source.size(), 0);
        r.onProcessor.assign(source.size(), 0);

        MP_UI_SetLogOutput(1);
        testing::internal::CaptureStdout();
        r.deviceResult =
            s_manager->runKernelOnDevice(kernelName, MP_CALCMODE_OPENCL_CPU, run == KernelParityRun::Bands, width,
                                         height, deviceSource.data(), r.onDevice.data(), 6, 6, deviceParams.get());
        r.log = testing::internal::GetCapturedStdout();
        MP_UI_SetLogOutput(0);
        r.ranOnDevice = r.deviceResult == 0 && r.log.find("/OCL_CPU/") != std::string::npos &&
                        r.log.find("ERROR") == std::string::npos;

        OpenCLManager::completeRecord(kernelName, width, height, processorParams.get());
        MP_UI_SetCalcMode(MP_CALCMODE_CPU);
        r.processorResult = MP_CalcPixelByName(kernelName, width, height, processorSource.data(), r.onProcessor.data(),
                                               6, 6, processorParams.get(), -1, 0.0f, 0.0f);
        r.maxDifference = 0;
        for (size_t i = 0; i < source.size(); ++i) {
            const int d = std::abs(int(r.onDevice[i]) - int(r.onProcessor[i]));
            r.differing += d != 0;
            if (d > r.maxDifference) {
                r.maxDifference = d;
                r.worstIndex = i;
            }
        }
        return r;
    }

    static inline OpenCLManager *s_manager = nullptr;
    static inline bool s_deviceFound = false;
    static inline bool s_ready = false;
    static inline std::string s_setupLog;
};
