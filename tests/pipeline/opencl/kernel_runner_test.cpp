// The runner on a real OpenCL device: the processor device of the machine's OpenCL driver
// (mode MP_CALCMODE_OPENCL_CPU), with the program's kernel source plus the test kernels.
// Skipped when no such device exists.

#include "opencl/kernel_program.h"
#include "opencl/opencl_manager.h"

#include "test_kernels.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/tone_curve.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace kernel_runner_test {

using Image = std::vector<uint16_t>;

Image patternImage(int width, int height)
{
    Image image(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint16_t>((i * 7919u + 13u) % 65536u);
    return image;
}

MP_Params freshParams()
{
    MP_Params params;
    std::memset(&params, 0, sizeof params);
    params.loopstep = 1;
    params.lumr = 0.3f;
    params.lumg = 0.59f;
    params.lumb = 0.11f;
    params.previewscalingfactor = 1.0f;
    params.kernel_exponent = 4.0f;
    return params;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

class OpenCLRunnerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MP_UI_Init("", 4, 1920, 1080);
        s_manager = OpenCLManager::instance();
        testing::internal::CaptureStdout();
        s_ready = s_manager->loadLibrary() && s_manager->setMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU) == 0 &&
                  MP_UI_GetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU) > 0.0 &&
                  s_manager->initWithSource(MP_CALCMODE_OPENCL_CPU,
                                            OpenCLKernelSource() + QString::fromLatin1(kRunnerTestKernels)) == 0;
        s_setupLog = testing::internal::GetCapturedStdout();
        s_deviceLimit = MP_UI_GetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU);
    }

    static void TearDownTestSuite() { OpenCLManager::releaseInstance(); }

    void SetUp() override
    {
        if (!s_ready)
            GTEST_SKIP() << "no OpenCL processor device\n" << s_setupLog;
        MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU, s_deviceLimit);
        MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_GPU, 0.0);
        MP_UI_SetCalcForceMode(MP_CALCMODE_NONE);
        MP_UI_SetAbort(0);
        MP_UI_SetLogOutput(1);
        MP_UI_SetMaxPixelPerKernelPack(8192);
        MP_UI_SetUnitKernelMultiplier(0.5f);
    }

    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_SetCalcForceMode(MP_CALCMODE_NONE);
        MP_UI_SetMaxPixelPerKernelPack(8192);
        MP_UI_SetUnitKernelMultiplier(0.5f);
    }

    // Runs with both flags set and returns what the run printed.
    std::string run(const char *name, int width, int height, uint16_t *source, uint16_t *destination,
                    MP_Params &params, int *result = nullptr, bool upload = true, bool readBack = true)
    {
        testing::internal::CaptureStdout();
        const int r = s_manager->runKernel(name, width, height, source, destination, 6, 6, &params, -1, 0.0f, 0.0f,
                                           upload, readBack);
        if (result)
            *result = r;
        return testing::internal::GetCapturedStdout();
    }

    static inline OpenCLManager *s_manager = nullptr;
    static inline bool s_ready = false;
    static inline double s_deviceLimit = 0.0;
    static inline std::string s_setupLog;
};

TEST_F(OpenCLRunnerTest, DeviceSeesTheHostRecordLayout)
{
    MP_Params params = freshParams();
    params.loopstep = 3;
    params.lumb = 0.125f;
    params.p[10][255] = 2.5f;
    Image source(8 * 8 * 3, 0);
    Image destination(8 * 8 * 3, 0);
    const std::string log = run("MP_calcPixelTestRecordLayout", 8, 8, source.data(), destination.data(), params);
    ASSERT_TRUE(contains(log, "/OCL_CPU/komplett")) << log;

    uint32_t out[22];
    std::memcpy(out, destination.data(), sizeof out);
    const uint32_t offsets[] = {
        offsetof(MP_Params, lumr),           offsetof(MP_Params, kernel_exponent),
        offsetof(MP_Params, gpu_loopstep_mulitplier), offsetof(MP_Params, panoramamode),
        offsetof(MP_Params, geometry_addidx), offsetof(MP_Params, geometry_subam),
        offsetof(MP_Params, y_offset),       offsetof(MP_Params, a),
        offsetof(MP_Params, xp),             offsetof(MP_Params, p),
        offsetof(MP_Params, lx),             offsetof(MP_Params, lx_max),
        offsetof(MP_Params, depthmapheight), 13772,
    };
    for (size_t i = 0; i < std::size(offsets); ++i)
        EXPECT_EQ(out[i], offsets[i]) << "field " << i;

    // Values the caller set and values the runner filled in reach the kernel.
    float lumb = 0.0f;
    float p = 0.0f;
    float multiplier = 0.0f;
    std::memcpy(&lumb, &out[15], 4);
    std::memcpy(&p, &out[18], 4);
    std::memcpy(&multiplier, &out[21], 4);
    EXPECT_EQ(out[14], 3u);
    EXPECT_EQ(lumb, 0.125f);
    EXPECT_EQ(out[16], 8u);
    EXPECT_EQ(out[17], 8u);
    EXPECT_EQ(p, 2.5f);
    EXPECT_EQ(out[19], static_cast<uint32_t>(params.lx[1000]));
    EXPECT_EQ(out[20], static_cast<uint32_t>(params.lx_max));
    EXPECT_EQ(multiplier, params.gpu_loopstep_mulitplier);
    EXPECT_GT(multiplier, 0.0f);
}

TEST_F(OpenCLRunnerTest, DeviceToneCurveMatchesTheProcessor)
{
    MP_Params params = freshParams();
    // An S-curve and a curve that clips at both ends.
    const float curves[][12] = {
        {0.0f, 0.0f, 0.2f, 0.1f, 0.4f, 0.35f, 0.6f, 0.7f, 0.8f, 0.92f, 1.0f, 1.0f},
        {0.0f, 0.1f, 0.1f, 0.0f, 0.3f, 0.5f, 0.5f, 1.0f, 0.9f, 1.0f, 1.0f, 0.9f},
    };
    const int width = 64;
    const int height = 16;
    for (const auto &row : curves) {
        MP_CalcSplineCoefficients(row[2], row[4], row[6], row[8], row[10], row[1], row[3], row[5], row[7], row[9],
                                  row[11], &params);
        Image source(width * height * 3, 0);
        Image destination(width * height * 3, 0);
        run("MP_calcPixelTestSpline", width, height, source.data(), destination.data(), params);
        for (int pixel = 0; pixel < width * height; ++pixel) {
            const uint32_t bits = destination[pixel * 3] | (static_cast<uint32_t>(destination[pixel * 3 + 1]) << 16);
            float device = 0.0f;
            std::memcpy(&device, &bits, 4);
            const float x = static_cast<float>(pixel) / static_cast<float>(width * height - 1);
            ASSERT_NEAR(device, MP_EvalSplineCoefficients(&params, x), 2e-6f) << "x = " << x;
        }
    }
}

// Launches are cut to the pixel budget, with a strip for the columns beyond the last full
// work group; every pixel must be computed exactly once. A budget below one row of the
// main block cannot launch at all and ends on the processor, which does not know the
// test kernel and leaves the image alone.
TEST_F(OpenCLRunnerTest, LaunchSeriesCoversEveryPixelOnce)
{
    struct Case {
        int pixelsPerPack;
        bool onDevice;
    };
    const Case cases[] = {{8192, true}, {8, true}, {1, false}};
    const int width = 300;
    const int height = 37;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pixelsPerPack);
        MP_UI_SetMaxPixelPerKernelPack(c.pixelsPerPack);
        const Image source = patternImage(width, height);
        Image image = source;
        MP_Params params = freshParams();
        int result = -99;
        const std::string log = run("MP_calcPixelTestAddOne", width, height, image.data(), image.data(), params,
                                    &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(contains(log, "/OCL_CPU/komplett"), c.onDevice) << log;
        for (size_t i = 0; i < image.size(); ++i)
            ASSERT_EQ(image[i], c.onDevice ? static_cast<uint16_t>(source[i] + 1) : source[i]) << "value " << i;
    }
}

// Device memory below the whole image's working memory: bands of 500 computed rows that
// overlap by the scaled reach R. With an unknown kernel's reach of 500 and a multiplier of
// 0.04, R = 20: bands upload rows 0-519, 480-1019, 980-1519 and 1480-1599.
TEST_F(OpenCLRunnerTest, BandsOverlapByTheReachAndAreAssembledInPlace)
{
    const int width = 40;
    const int height = 1600;
    MP_UI_SetUnitKernelMultiplier(0.04f);
    MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU, 800000.0); // bands 720000, whole image 768000 / 0.9

    Image probe(static_cast<size_t>(width) * height * 3, 0);
    MP_Params params = freshParams();
    std::string log = run("MP_calcPixelTestRowProbe", width, height, probe.data(), probe.data(), params);
    ASSERT_TRUE(contains(log, "/OCL_CPU/zerlegt(20,500)")) << log;
    for (int y = 0; y < height; ++y) {
        const int band = y / 500;
        const uint16_t *pixel = &probe[(static_cast<size_t>(y) * width + 17) * 3];
        ASSERT_EQ(pixel[0], y);
        ASSERT_EQ(pixel[1], band == 0 ? 0 : band * 500 - 20) << "row " << y;
        ASSERT_EQ(pixel[2], band == 0 ? 520 : (band == 3 ? 120 : 540)) << "row " << y;
    }
    EXPECT_EQ(params.y_offset, 0);

    // A kernel reading 20 rows up and down gives the whole-image answer across band
    // borders, also when source and destination are one image.
    const Image source = patternImage(width, height);
    Image image = source;
    params = freshParams();
    params.p[0][1] = 20.0f;
    log = run("MP_calcPixelTestColumnMean", width, height, image.data(), image.data(), params);
    ASSERT_TRUE(contains(log, "zerlegt")) << log;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t sum = 0;
            uint32_t count = 0;
            for (int row = std::max(0, y - 20); row <= std::min(height - 1, y + 20); ++row, ++count)
                sum += source[(static_cast<size_t>(row) * width + x) * 3];
            ASSERT_EQ(image[(static_cast<size_t>(y) * width + x) * 3], sum / count) << x << "," << y;
        }
}

// Consecutive device runs keep the image on the device; only the last one reads it back.
TEST_F(OpenCLRunnerTest, ChainKeepsTheImageOnTheDeviceUntilReadBack)
{
    const int width = 64;
    const int height = 48;
    const Image source = patternImage(width, height);
    Image image = source;
    MP_Params params = freshParams();
    run("MP_calcPixelTestInvert", width, height, image.data(), image.data(), params, nullptr, true, false);
    run("MP_calcPixelTestAddOne", width, height, image.data(), image.data(), params, nullptr, false, false);
    EXPECT_EQ(image, source) << "nothing is read back inside the chain";
    EXPECT_TRUE(s_manager->holdsDeviceImage());
    run("MP_calcPixelTestInvert", width, height, image.data(), image.data(), params, nullptr, false, true);
    EXPECT_FALSE(s_manager->holdsDeviceImage());
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_EQ(image[i], static_cast<uint16_t>(source[i] - 1));
}

// A run inside a chain that cannot take the device path (here a kernel the program lacks)
// first brings the device image home, so the processor works on the chain's image.
TEST_F(OpenCLRunnerTest, ProcessorRunInsideChainWorksOnTheDeviceImage)
{
    const int width = 32;
    const int height = 32;
    const Image source = patternImage(width, height);
    Image image = source;
    MP_Params params = freshParams();
    run("MP_calcPixelTestInvert", width, height, image.data(), image.data(), params, nullptr, true, false);
    const std::string log =
        run("MP_calcPixelMaskRemove", width, height, image.data(), image.data(), params, nullptr, false, false);
    EXPECT_TRUE(contains(log, "/CPU/komplett")) << log;
    EXPECT_FALSE(s_manager->holdsDeviceImage());
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_EQ(image[i], static_cast<uint16_t>(65535 - source[i]));
    // The next run of the chain finds nothing kept and sends the host image again.
    run("MP_calcPixelTestInvert", width, height, image.data(), image.data(), params, nullptr, false, true);
    EXPECT_EQ(image, source);
}

// A chain left on the device at one size cannot serve an image of another size: the run
// ends on the processor, the kept buffers go, and the next run makes new ones.
TEST_F(OpenCLRunnerTest, KeptBuffersOfAnotherSizeFallBackAndAreReleased)
{
    Image small = patternImage(16, 16);
    MP_Params params = freshParams();
    run("MP_calcPixelTestInvert", 16, 16, small.data(), small.data(), params, nullptr, true, false);
    ASSERT_TRUE(s_manager->holdsDeviceImage());

    const Image source = patternImage(40, 30);
    Image large = source;
    std::string log = run("MP_calcPixelTestInvert", 40, 30, large.data(), large.data(), params);
    EXPECT_TRUE(contains(log, "/CPU/komplett")) << log;
    EXPECT_EQ(large, source);
    EXPECT_FALSE(s_manager->holdsDeviceImage());

    log = run("MP_calcPixelTestInvert", 40, 30, large.data(), large.data(), params);
    EXPECT_TRUE(contains(log, "/OCL_CPU/komplett")) << log;
    EXPECT_EQ(large[0], static_cast<uint16_t>(65535 - source[0]));
}

// Every way to the processor: a kernel the host definitions left out of the program, a
// kernel the program lacks (its processor entry gives the answer), a forced processor
// mode, and a kernel the processor-only rule keeps off the device.
TEST_F(OpenCLRunnerTest, RunsThatCannotUseTheDeviceEndOnTheProcessor)
{
    const int width = 120;
    const int height = 90;
    const Image source = patternImage(width, height);

    Image image = source;
    MP_Params params = freshParams();
    std::string log = run("MP_calcPixelTestGuarded", width, height, image.data(), image.data(), params);
    EXPECT_TRUE(contains(log, "ERROR checkErr: clCreateKernel (-46)")) << log;
    EXPECT_TRUE(contains(log, "MP_calcPixelTestGuarded/CPU/komplett")) << log;

    Image viaRunner = source;
    Image direct = source;
    params = freshParams();
    params.p[0][0] = 0.3f;
    int result = -99;
    run("MP_calcPixelMandelbrot", width, height, viaRunner.data(), viaRunner.data(), params, &result);
    MP_Params directParams = params; // the runner completed the record
    const int directResult = MP_CalcPixelByName("MP_calcPixelMandelbrot", width, height, direct.data(),
                                                direct.data(), 6, 6, &directParams, -1, 0.0f, 0.0f);
    EXPECT_EQ(result, directResult);
    EXPECT_EQ(viaRunner, direct);
    EXPECT_NE(viaRunner, source);

    MP_UI_SetCalcForceMode(MP_CALCMODE_CPU);
    image = source;
    params = freshParams();
    log = run("MP_calcPixelTestInvert", width, height, image.data(), image.data(), params);
    EXPECT_TRUE(contains(log, "MP_calcPixelTestInvert/CPU/komplett")) << log;
    EXPECT_EQ(image, source);
    MP_UI_SetCalcForceMode(MP_CALCMODE_NONE);

    params = freshParams();
    log = run("MP_calcPixelReExposePicture", width, height, image.data(), image.data(), params);
    EXPECT_TRUE(contains(log, "MP_calcPixelReExposePicture/CPU/komplett")) << log;
    EXPECT_FALSE(contains(log, "clCreateKernel")) << "the device is not even asked";
}

TEST_F(OpenCLRunnerTest, AbortAndInactiveOperatorsReturnAtOnce)
{
    const Image source = patternImage(20, 20);
    Image image = source;
    MP_Params params = freshParams();
    MP_UI_SetAbort(1);
    int result = -99;
    std::string log = run("MP_calcPixelTestInvert", 20, 20, image.data(), image.data(), params, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log, "");
    EXPECT_EQ(image, source);
    MP_UI_SetAbort(0);

    // Local white balance with both strengths at 0 would not change the image.
    params = freshParams();
    log = run("MP_calcPixelLocalWhitebalance", 20, 20, image.data(), image.data(), params, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log, "");
    EXPECT_EQ(image, source);
}

// The device-only run used to hold kernels against their processor entries: it ignores
// the processor-only rule, and a kernel the program lacks is an error, not a fallback.
TEST_F(OpenCLRunnerTest, DeviceOnlyRunsNeverFallBack)
{
    constexpr int width = 8, height = 1200;
    const Image source = patternImage(width, height);
    Image destination(source.size(), 0);
    MP_Params params = freshParams();
    testing::internal::CaptureStdout();
    int result = s_manager->runKernelOnDevice("MP_calcPixelSharpen", MP_CALCMODE_OPENCL_CPU, false, width, height,
                                              const_cast<uint16_t *>(source.data()), destination.data(), 6, 6,
                                              &params);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, -6);
    EXPECT_TRUE(contains(log, "clCreateKernel")) << log;
    EXPECT_TRUE(contains(log, "MP_calcPixelSharpen/OCL_CPU/komplett")) << log;
    EXPECT_EQ(destination, Image(source.size(), 0));

    // A name the runner knows no reach for: still the device, here in three bands.
    Image image = source;
    params = freshParams();
    testing::internal::CaptureStdout();
    result = s_manager->runKernelOnDevice("MP_calcPixelTestInvert", MP_CALCMODE_OPENCL_CPU, true, width, height,
                                          image.data(), image.data(), 6, 6, &params);
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0) << log;
    EXPECT_TRUE(contains(log, "MP_calcPixelTestInvert/OCL_CPU/zerlegt")) << log;
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_EQ(image[i], 65535 - source[i]) << "value " << i;

    EXPECT_EQ(s_manager->runKernelOnDevice("MP_calcPixelTestInvert", MP_CALCMODE_OPENCL_CPU, false, width, height,
                                           nullptr, image.data(), 6, 6, &params),
              -2);
    EXPECT_EQ(s_manager->runKernelOnDevice("MP_calcPixelTestInvert", MP_CALCMODE_CPU, false, width, height,
                                           image.data(), image.data(), 6, 6, &params),
              -6);
}

// The mode a run takes belongs to the calculation that ran it: a calculation forced onto
// the processor leaves the program's mode, and the next calculation's runs, as they were.
TEST_F(OpenCLRunnerTest, RunModeIsTheCalculationsOwn)
{
    MP_UI_SetCalcMode(MP_CALCMODE_OPENCL_CPU);
    ASSERT_EQ(MP_UI_GetCalcMode(), MP_CALCMODE_OPENCL_CPU);
    Image image = patternImage(24, 16);
    MP_Params params = freshParams();
    {
        MP_CalcModes forced = MP_UI_GetCalcModes();
        forced.calcForceMode = MP_CALCMODE_CPU;
        const MP_CalculationScope calculation(forced);
        const std::string log = run("MP_calcPixelTestInvert", 24, 16, image.data(), image.data(), params);
        EXPECT_TRUE(contains(log, "/CPU/komplett")) << log;
        EXPECT_EQ(MP_UI_GetCalcMode(), MP_CALCMODE_CPU);
    }
    EXPECT_EQ(MP_UI_GetCalcMode(), MP_CALCMODE_OPENCL_CPU) << "the program's mode";
    const MP_CalculationScope next(MP_UI_GetCalcModes());
    const std::string log = run("MP_calcPixelTestInvert", 24, 16, image.data(), image.data(), params);
    EXPECT_TRUE(contains(log, "/OCL_CPU/komplett")) << log;
    EXPECT_EQ(MP_UI_GetCalcMode(), MP_CALCMODE_OPENCL_CPU);
}

// Two calculations chaining kernels on the device at once: each chain's device image is
// its own from its first run to the read-back, so both end exactly as when run alone.
TEST_F(OpenCLRunnerTest, ChainsOfTwoCalculationsNeverShareTheDeviceImage)
{
    MP_UI_SetLogOutput(0);
    auto chains = [](int width, int height, bool *same) {
        const Image source = patternImage(width, height);
        for (int round = 0; round < 25 && *same; ++round) {
            Image image = source;
            MP_Params params = freshParams();
            s_manager->runKernel("MP_calcPixelTestInvert", width, height, image.data(), image.data(), 6, 6, &params,
                                 -1, 0.0f, 0.0f, true, false);
            s_manager->runKernel("MP_calcPixelTestAddOne", width, height, image.data(), image.data(), 6, 6, &params,
                                 -1, 0.0f, 0.0f, false, false);
            s_manager->runKernel("MP_calcPixelTestInvert", width, height, image.data(), image.data(), 6, 6, &params,
                                 -1, 0.0f, 0.0f, false, true);
            for (size_t i = 0; i < image.size() && *same; ++i)
                *same = image[i] == static_cast<uint16_t>(source[i] - 1);
        }
    };
    bool firstSame = true;
    bool secondSame = true;
    std::thread other(chains, 40, 30, &secondSame);
    chains(64, 48, &firstSame);
    other.join();
    EXPECT_TRUE(firstSame);
    EXPECT_TRUE(secondSame);
    EXPECT_FALSE(s_manager->holdsDeviceImage());
}

// ---- Without any OpenCL platform (the driver registry hidden from a child process)

QString findCheckProgram()
{
    const QDir tests(QCoreApplication::applicationDirPath());
    for (const QString &candidate : {tests.filePath(QStringLiteral("../bin/quillmere-openclcheck")),
                                     tests.filePath(QStringLiteral("quillmere-openclcheck"))})
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    return QString();
}

TEST(OpenCLAbsentChild, EverythingRunsOnTheProcessor)
{
    if (qEnvironmentVariableIsEmpty("QM_OPENCL_HIDDEN"))
        GTEST_SKIP() << "runs only in the child process of WithoutOpenCLEverythingRunsOnTheProcessor";
    MP_UI_Init("", 2, 1920, 1080);
    OpenCLManager *manager = OpenCLManager::instance();
    const bool loaded = manager->loadLibrary();
    if (loaded) {
        EXPECT_EQ(manager->setMaxMemAllocSize(MP_CALCMODE_OPENCL_GPU), -1);
        EXPECT_EQ(manager->setMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU), -1);
        EXPECT_EQ(manager->init(MP_CALCMODE_OPENCL_GPU), -1);
    }
    EXPECT_EQ(MP_UI_GetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU), 0.0);
    EXPECT_EQ(MP_UI_GetMaxMemAllocSize(MP_CALCMODE_OPENCL_GPU), 0.0);

    const Image source = patternImage(50, 40);
    Image viaRunner = source;
    Image direct = source;
    MP_Params params = freshParams();
    params.p[0][0] = 0.6f;
    {
        const MP_CalculationScope calculation(MP_UI_GetCalcModes());
        manager->runKernel("MP_calcPixelMandelbrot", 50, 40, viaRunner.data(), viaRunner.data(), 6, 6, &params, -1,
                           0.0f, 0.0f, true, true);
        EXPECT_EQ(MP_UI_GetCalcMode(), MP_CALCMODE_CPU);
    }
    MP_CalcPixelByName("MP_calcPixelMandelbrot", 50, 40, direct.data(), direct.data(), 6, 6, &params, -1, 0.0f, 0.0f);
    EXPECT_EQ(viaRunner, direct);
    OpenCLManager::releaseInstance();
}

TEST(OpenCLAbsent, WithoutOpenCLEverythingRunsOnTheProcessor)
{
    QTemporaryDir emptyRegistry;
    ASSERT_TRUE(emptyRegistry.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OCL_ICD_VENDORS"), emptyRegistry.path());
    environment.insert(QStringLiteral("QM_OPENCL_HIDDEN"), QStringLiteral("1"));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=OpenCLAbsentChild.EverythingRunsOnTheProcessor")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();

    const QString check = findCheckProgram();
    if (check.isEmpty())
        GTEST_SKIP() << "check program not built";
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(check, {QStringLiteral("--device-type"), QStringLiteral("all")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(probe.exitCode(), 0);
}

TEST_F(OpenCLRunnerTest, CheckProgramAcceptsTheProcessorDevice)
{
    const QString check = findCheckProgram();
    if (check.isEmpty())
        GTEST_SKIP() << "check program not built";
    QProcess probe;
    probe.start(check, {QStringLiteral("--device-type"), QStringLiteral("cpu")});
    ASSERT_TRUE(probe.waitForFinished(120000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().constData();
    probe.start(check, {QStringLiteral("--device-type"), QStringLiteral("bogus")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_NE(probe.exitCode(), 0);
}

} // namespace kernel_runner_test
