/*
 * Checks the engine-wide settings: their start-up defaults, the limits their setters apply, and
 * the values derived from them such as colours, reduction factors and the usable calculation mode.
 * These settings are shared by the whole process, so the fixture records a few of them before each
 * test and initialises the state again afterwards. Two tests involve threads: one has several
 * report progress at once, the other shows which threads see the modes of a running calculation
 * and which see the engine-wide ones.
 */
#include "core/engine_state.h"
#include "core/task_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

namespace engine_state_test {

// Every test leaves the engine values at their start-up defaults for the suites that
// run after it in the same process.
class EngineState : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Thread count and screen size are saved because MP_InitEngineState needs them as
        // arguments in TearDown. The log switch is saved because that call sets it to 1.
        m_threads = MP_UI_GetThreadCount();
        m_screenWidth = MP_UI_GetScreenWidth();
        m_screenHeight = MP_UI_GetScreenHeight();
        m_log = MP_UI_GetLogOutput();
    }
    void TearDown() override
    {
        MP_InitEngineState(m_threads, m_screenWidth, m_screenHeight);
        // Has to follow the initialisation, which would otherwise overwrite the restored log
        // switch.
        MP_UI_SetLogOutput(m_log);
        // The sizes are cleared separately, since a size left above zero would make an OpenCL mode
        // count as available in later tests.
        for (int mode = 0; mode < 4; ++mode)
            MP_UI_SetMaxMemAllocSize(mode, 0.0);
    }

private:
    int m_threads = 1;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_log = 0;
};

TEST_F(EngineState, StartUpDefaults)
{
    // The thread count is held between 1 and 64, so 0 and -3 become 1 and 100 becomes 64.
    MP_InitEngineState(0, 1920, 1080);
    EXPECT_EQ(MP_UI_GetThreadCount(), 1);
    MP_InitEngineState(100, 1920, 1080);
    EXPECT_EQ(MP_UI_GetThreadCount(), 64);
    MP_InitEngineState(-3, 1920, 1080);
    EXPECT_EQ(MP_UI_GetThreadCount(), 1);
    MP_InitEngineState(8, 2560, 1440);
    EXPECT_EQ(MP_UI_GetThreadCount(), 8);
    EXPECT_EQ(MP_UI_GetScreenWidth(), 2560);
    EXPECT_EQ(MP_UI_GetScreenHeight(), 1440);

    EXPECT_EQ(MP_UI_GetCalcMode(), MP_CALCMODE_NONE);
    EXPECT_EQ(MP_UI_GetLogOutput(), 1);
    EXPECT_FLOAT_EQ(MP_UI_GetKernelExponent(), 4.0f);
    EXPECT_FLOAT_EQ(MP_UI_GetSampleRate(), 0.65f);
    EXPECT_FLOAT_EQ(MP_UI_GetGamma(), 2.2f);
    EXPECT_EQ(MP_UI_GetPickerRadius(), 4);
    EXPECT_EQ(MP_UI_GetBackgroundColor(), 0x2E2E2E);
    EXPECT_EQ(MP_UI_GetFrameColor(1), 0x8F8F8F);
    EXPECT_EQ(MP_UI_GetStencilActive(), 1);
    EXPECT_EQ(MP_UI_GetFilmTypePrePost(), 1);
    EXPECT_EQ(MP_UI_GetCompressionLevel(), 1);
    EXPECT_EQ(MP_UI_GetProgressBarUpdateDelayTime(), 250);
    EXPECT_EQ(MP_UI_GetMaxPixelPerKernelPack(), 8192);

    int iterations = 0;
    float values[12];
    // No expected value is -1, so an output the call fails to write is noticed.
    std::fill(std::begin(values), std::end(values), -1.0f);
    MP_GetTMIterSettings(&iterations, &values[0], &values[1], &values[2], &values[3], &values[4], &values[5],
                         &values[6], &values[7], &values[8], &values[9], &values[10], &values[11]);
    EXPECT_EQ(iterations, 4);
    EXPECT_EQ(values[0], 3.0f);
    EXPECT_EQ(values[1], 1.0f);
    for (int i = 2; i < 12; ++i)
        EXPECT_EQ(values[i], 0.0f) << i;
}

TEST_F(EngineState, ClampingSetters)
{
    // Pairs each setter with its getter, so one loop can store a value and compare what comes
    // back.
    struct Case {
        const char *what;
        void (*set)(float);
        float (*get)();
        float given;
        float stored;
    };
    const Case floats[] = {
        {"gamma", MP_UI_SetGamma, MP_UI_GetGamma, 0.0f, 0.01f},
        {"gamma", MP_UI_SetGamma, MP_UI_GetGamma, 12.0f, 9.99f},
        {"gamma", MP_UI_SetGamma, MP_UI_GetGamma, 1.8f, 1.8f},
        {"preview size", MP_UI_SetPreviewSize, MP_UI_GetPreviewSize, 0.02f, 0.1f},
        {"preview size", MP_UI_SetPreviewSize, MP_UI_GetPreviewSize, 24.0f, 24.0f},
        {"preview scale", MP_UI_SetPreviewScalingFactor, MP_UI_GetPreviewScalingFactor, 1.5f, 1.0f},
        {"preview scale", MP_UI_SetPreviewScalingFactor, MP_UI_GetPreviewScalingFactor, -0.2f, 0.0f},
        {"prepare index", MP_UI_SetPrepareIndex, MP_UI_GetPrepareIndex, 40.0f, 31.0f},
        {"prepare index", MP_UI_SetPrepareIndex, MP_UI_GetPrepareIndex, -1.0f, 0.0f},
    };
    for (const Case &c : floats) {
        c.set(c.given);
        EXPECT_FLOAT_EQ(c.get(), c.stored) << c.what << " " << c.given;
    }

    struct IntCase {
        const char *what;
        void (*set)(int);
        int (*get)();
        int given;
        int stored;
    };
    // Compression is held between 0 and 5. For tm3d and the video frame the cases show only a
    // lower limit of 0.
    const IntCase ints[] = {
        {"compression", MP_UI_SetCompressionLevel, MP_UI_GetCompressionLevel, -3, 0},
        {"compression", MP_UI_SetCompressionLevel, MP_UI_GetCompressionLevel, 9, 5},
        {"tm3d", MP_UI_SetTM3d, MP_UI_GetTM3d, -5, 0},
        {"tm3d", MP_UI_SetTM3d, MP_UI_GetTM3d, 12, 12},
        {"video frame", MP_UI_SetVideoFrame, MP_UI_GetVideoFrame, -5, 0},
        // Flags are stored as given, not normalised to 0/1.
        {"option bits", MP_UI_SetOptionBits, MP_UI_GetOptionBits, 0x15, 0x15},
        {"stencil", MP_UI_SetStencilActive, MP_UI_GetStencilActive, 7, 7},
    };
    for (const IntCase &c : ints) {
        c.set(c.given);
        EXPECT_EQ(c.get(), c.stored) << c.what << " " << c.given;
    }
}

TEST_F(EngineState, CalcModeFallsBackToAvailableModes)
{
    // Starts from a known mode, so the result of the next request does not depend on earlier
    // tests.
    MP_UI_SetCalcMode(MP_CALCMODE_CPU);
    // A mode counts as available when its memory size is above zero. Here mode 2 has memory and
    // mode 3 has none, so the request for the GPU falls back to OpenCL on the CPU.
    MP_UI_SetMaxMemAllocSize(2, 1073741824.0);
    MP_UI_SetMaxMemAllocSize(3, 0.0);
    MP_UI_SetCalcMode(MP_CALCMODE_OPENCL_GPU);
    EXPECT_EQ(MP_UI_GetCalcMode(), MP_CALCMODE_OPENCL_CPU);

    // With neither OpenCL mode available, both requests end at the plain CPU mode.
    MP_UI_SetMaxMemAllocSize(2, 0.0);
    MP_UI_SetCalcMode(MP_CALCMODE_OPENCL_GPU);
    EXPECT_EQ(MP_UI_GetCalcMode(), MP_CALCMODE_CPU);
    MP_UI_SetCalcMode(MP_CALCMODE_OPENCL_CPU);
    EXPECT_EQ(MP_UI_GetCalcMode(), MP_CALCMODE_CPU);

    MP_UI_SetMaxMemAllocSize(3, 2e9);
    MP_UI_SetCalcMode(MP_CALCMODE_OPENCL_GPU);
    EXPECT_EQ(MP_UI_GetCalcMode(), MP_CALCMODE_OPENCL_GPU);
    // Values that are no selectable mode leave the current one in place instead of falling back.
    for (int ignored : {0, -1, 7}) {
        MP_UI_SetCalcMode(ignored);
        EXPECT_EQ(MP_UI_GetCalcMode(), MP_CALCMODE_OPENCL_GPU) << ignored;
    }

    // A mode outside the table neither writes past it nor reads garbage.
    MP_UI_SetMaxMemAllocSize(4, 5.0);
    MP_UI_SetMaxMemAllocSize(-1, 5.0);
    EXPECT_EQ(MP_UI_GetMaxMemAllocSize(4), 0.0);
    MP_UI_SetMaxMemAllocSize(1, 1073741824.0);
    // The size is divided by 12 bytes per pixel and given in millions: 1073741824 / 12 = 89478485
    // pixels.
    EXPECT_NEAR(MP_UI_GetMaxPictureSize(1), 89.478485, 1e-6);
}

TEST_F(EngineState, ReductionFactor)
{
    struct Case {
        int w, h;
        int outW, outH, factor;
    };
    // A side may be at most 32767 and the area at most 536870911 pixels. The factor doubles until
    // both hold: 70000 / 2 = 35000 is still too wide, so that image needs 4 and ends at 17500.
    const Case cases[] = {
        {70000, 1000, 17500, 250, 4},
        {30000, 30000, 15000, 15000, 2}, // 9e8 pixels exceed 536870911
        {6000, 4000, 6000, 4000, 1},
        {32767, 16384, 32767, 16384, 1},  // exactly 536854528 pixels: fits
        {32768, 200, 16384, 100, 2},
    };
    for (const Case &c : cases) {
        // Preset to -1 so that outputs left unwritten would fail the comparison.
        int w = -1, h = -1;
        MP_UI_CalcReductionFactor(c.w, c.h, &w, &h);
        EXPECT_EQ(w, c.outW) << c.w << " x " << c.h;
        EXPECT_EQ(h, c.outH) << c.w << " x " << c.h;
        EXPECT_EQ(MP_UI_GetReductionFactor(), c.factor) << c.w << " x " << c.h;
    }

    // Small images keep the factor of the series they belong to.
    MP_UI_CalcReductionFactor(70000, 1000, nullptr, nullptr);
    int w = 0, h = 0;
    // This would fit with factor 1, yet the 4 from the previous call stays. The 6000 x 4000 case
    // above did go back to 1, so only small images behave this way.
    MP_UI_CalcReductionFactor(400, 300, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(MP_UI_GetReductionFactor(), 4);
}

TEST_F(EngineState, DerivedColours)
{
    MP_UI_SetFrameColor(0xC8C8C8);
    // Shade 2 is one and a half times the base, limited per channel: 200 x 1.5 = 300 becomes 255.
    EXPECT_EQ(MP_UI_GetFrameColor(2), 0xFFFFFF);
    // An index without a shade of its own returns the base colour.
    EXPECT_EQ(MP_UI_GetFrameColor(7), 0xC8C8C8);
    MP_UI_SetFrameColor(0x8F8F8F);
    // Shade 0 is half the base: 143 / 2 = 71.5, truncated to 71 or 0x47.
    EXPECT_EQ(MP_UI_GetFrameColor(0), 0x474747);
    MP_UI_SetFrameColor(0x204060);
    EXPECT_EQ(MP_UI_GetFrameColor(2), 0x306090);
    // Shade 3 is three times the base. The channels are limited one by one, so blue stops at 0xFF
    // (96 x 3 = 288) while red and green keep their products.
    EXPECT_EQ(MP_UI_GetFrameColor(3), 0x60C0FF);

    MP_UI_SetBackgroundColor(0x2E2E2E);
    EXPECT_EQ(MP_UI_GetShadedBackgroundColor(100), 0x353535);
    // Results beyond either end stop at white or black rather than wrapping into the neighbouring
    // channel.
    EXPECT_EQ(MP_UI_GetShadedBackgroundColor(2000), 0xFFFFFF);
    EXPECT_EQ(MP_UI_GetShadedBackgroundColor(-5), 0x000000);
    // 30 % of 0x2E plus 70 % of the accent 0xFF8528, per channel, truncated.
    EXPECT_EQ(MP_UI_GetMixColor(), (192 << 16) | (106 << 8) | 41);
}

TEST_F(EngineState, ProgressOnlyRises)
{
    // Needed first because a value left by an earlier calculation could not be lowered by
    // SetProgress.
    MP_UI_ResetProgress();
    MP_UI_SetProgress(0.5f);
    MP_UI_SetProgress(0.3f);
    EXPECT_FLOAT_EQ(MP_UI_GetProgress(), 0.5f);
    MP_UI_SetProgress(7.0f);
    EXPECT_FLOAT_EQ(MP_UI_GetProgress(), 1.0f);
    MP_UI_ResetProgress();
    EXPECT_FLOAT_EQ(MP_UI_GetProgress(), 0.0f);

    // Bands report at once from several threads: the highest report stays, whatever
    // order the threads' reads and writes interleave in.
    std::vector<std::thread> bands;
    for (int band = 0; band < 4; ++band)
        bands.emplace_back([band] {
            // The threads' values interleave without repeating, and the largest is (2000 x 4 + 3)
            // / 8003 = 1. A lost update of that last step would leave the result below 1.
            for (int step = 0; step <= 2000; ++step)
                MP_UI_SetProgress(float(step * 4 + band) / 8003.0f);
        });
    for (std::thread &t : bands)
        t.join();
    EXPECT_FLOAT_EQ(MP_UI_GetProgress(), 1.0f); // band 3, step 2000
    MP_UI_ResetProgress();
}

TEST_F(EngineState, DerivedValues)
{
    MP_UI_SetVideoFrame(15);
    // Frame 15 lies at half a second, so the position is counted at 30 frames per second.
    EXPECT_FLOAT_EQ(MP_UI_GetVideoPosInSeconds(), 0.5f);

    MP_UI_SetTMEdgeProtect(1.0f);
    EXPECT_FLOAT_EQ(MP_UI_GetTMEdgeProtectMul(), 1.0f);
    // Full protection lowers the exponent to 0.3, and none leaves it at 1.
    EXPECT_NEAR(MP_UI_GetTMEdgeProtectExp(), 0.3f, 1e-6f);
    MP_UI_SetTMEdgeProtect(0.0f);
    EXPECT_FLOAT_EQ(MP_UI_GetTMEdgeProtectExp(), 1.0f);

    // The factor is the preview size over the image size, here 1500 / 6000 = 1000 / 4000.
    EXPECT_FLOAT_EQ(MP_UI_CalcPreviewScalingFactor(6000, 4000, 1500, 1000), 0.25f);
    EXPECT_FLOAT_EQ(MP_UI_CalcPreviewScalingFactor(3000, 4000, 300, 400), 0.1f);
    // An image without a size must not hand infinity to the operators' radii.
    EXPECT_FLOAT_EQ(MP_UI_CalcPreviewScalingFactor(0, 0, 300, 400), 1.0f);
}

TEST_F(EngineState, SystemQueries)
{
    float total = -1.0f, available = -1.0f;
    MP_UI_GetMemoryStatus(&total, &available);
    EXPECT_GT(total, 64.0f);
    EXPECT_GE(available, 1024.0f);
    // Both outputs are optional, and the call only has to return.
    MP_UI_GetMemoryStatus(nullptr, nullptr);

    double diskTotal = 0.0, diskFree = 0.0;
    // The working directory surely exists, whatever machine the test runs on.
    const std::string here = std::filesystem::current_path().string();
    const double returned = MP_UI_GetDiskSpace(here.c_str(), &diskTotal, &diskFree);
    EXPECT_GT(diskTotal, 0.0);
    EXPECT_GE(diskFree, 0.0);
    EXPECT_LE(diskFree, diskTotal);
    EXPECT_EQ(returned, diskFree);

    // The outputs still hold the sizes read above, so -1 shows that a failed query overwrites
    // them.
    MP_UI_GetDiskSpace((here + "/missing/folder").c_str(), &diskTotal, &diskFree);
    EXPECT_EQ(diskTotal, -1.0);
    EXPECT_EQ(diskFree, -1.0);
    MP_UI_GetDiskSpace(nullptr, &diskTotal, &diskFree);
    EXPECT_EQ(diskTotal, -1.0);
}



// Atomic because the bands that raise it run at the same time on several threads.
std::atomic<int> g_StateTestBandsWithPanorama{0};

void CountPanoramaBand(TaskFuncParams)
{
    if (MP_UI_GetPanoramaMode() == 1)
        ++g_StateTestBandsWithPanorama;
}

TEST_F(EngineState, ACalculationRunsOnItsOwnModes)
{
    MP_UI_SetPanoramaMode(0);
    // Each engine-wide mode is the opposite of what the calculation gets below, so every value
    // read shows which of the two sets it came from.
    MP_UI_SetMaskGradientMode(1);
    MP_UI_SetCalcForceMode(0);
    EXPECT_EQ(MP_UI_GetBusy(), 0);
    {
        // A copy, so the edits below reach neither the engine nor any thread until the scope is
        // built from it.
        MP_CalcModes modes = MP_UI_GetCalcModes();
        EXPECT_EQ(modes.maskGradientMode, 1);
        modes.panoramaMode = 1;
        modes.maskGradientMode = 0;
        modes.calcForceMode = 1;
        // The modes hold for this calculation until the scope is destroyed at the end of the
        // enclosing block.
        MP_CalculationScope calculation(modes);
        EXPECT_EQ(MP_UI_GetPanoramaMode(), 1);
        EXPECT_EQ(MP_UI_GetMaskGradientMode(), 0);
        EXPECT_EQ(MP_UI_GetCalcForceMode(), 1);

        // The bands on the pool see the calculation's modes, also after the user's switch
        // has changed the engine-wide one.
        MP_UI_SetPanoramaMode(0);
        g_StateTestBandsWithPanorama = 0;
        TaskFuncParams task{};
        // Splits 64 rows into 8 bands. Each band that sees panorama mode 1 adds one to the
        // counter, so 8 means that none of them read the engine-wide 0.
        MP_MT_RunRowBands(CountPanoramaBand, &task, 64, 8);
        EXPECT_EQ(g_StateTestBandsWithPanorama, 8);
        // Changes the engine-wide mode only. The other thread then has a real change to make, and
        // the 0 expected at the end can only be its doing.
        MP_UI_SetPanoramaMode(1);

        // Another thread sees the engine-wide modes and a busy engine; the calculation
        // itself does not count as busy for its own releases.
        int otherPanorama = -1, otherGradient = -1, otherForce = -1, otherBusy = -1;
        std::thread other([&] {
            MP_UI_SetPanoramaMode(0);
            otherPanorama = MP_UI_GetPanoramaMode();
            otherGradient = MP_UI_GetMaskGradientMode();
            otherForce = MP_UI_GetCalcForceMode();
            otherBusy = MP_UI_GetBusy();
        });
        // Joined before the captured values are read, since they are plain ints written by the
        // other thread.
        other.join();
        EXPECT_EQ(otherPanorama, 0);
        EXPECT_EQ(otherGradient, 1);
        EXPECT_EQ(otherForce, 0);
        EXPECT_EQ(otherBusy, 1);
        EXPECT_EQ(MP_UI_GetBusy(), 0);
        // Still the calculation's own mode, although the other thread has just set the engine-wide
        // one to 0.
        EXPECT_EQ(MP_UI_GetPanoramaMode(), 1);
    }
    // Afterwards the engine-wide modes hold again, with the last switch the other thread
    // made.
    EXPECT_EQ(MP_UI_GetPanoramaMode(), 0);
    EXPECT_EQ(MP_UI_GetMaskGradientMode(), 1);
    EXPECT_EQ(MP_UI_GetCalcForceMode(), 0);
    int busyAfter = -1;
    // Asked from another thread, because the calling thread read 0 even while its calculation was
    // running and so could not show that the engine is free again.
    std::thread after([&] { busyAfter = MP_UI_GetBusy(); });
    after.join();
    EXPECT_EQ(busyAfter, 0);
}

} // namespace engine_state_test
