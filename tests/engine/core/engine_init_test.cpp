#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "hdr/align_settings.h"
#include "masks/create_mask_buffer.h"
#include "operators/styles/mandelbrot.h"
#include "views/color_wheel.h"
#include "support/build_paths.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

namespace engine_init_test {

class EngineInit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(MP_UI_Init("textures/", QThread::idealThreadCount(), 1920, 1080), MP_SUCCESS); }
};

const uint16_t *hsvEntry(int i, int j, int k) { return MP_GetHSVTable() + ((size_t(i) * 128 + j) * 128 + k) * 3; }

TEST_F(EngineInit, ThreadCountIsClampedAndValuesAreSet)
{
    struct Case {
        int given, used;
    };
    for (const Case c : {Case{0, 1}, Case{-4, 1}, Case{100, 64}, Case{3, 3}}) {
        ASSERT_EQ(MP_UI_Init("textures/", c.given, 1920, 1080), MP_SUCCESS);
        EXPECT_EQ(MP_UI_GetThreadCount(), c.used) << c.given;
    }
    MP_UI_Init("textures/", QThread::idealThreadCount(), 2560, 1440);
    EXPECT_EQ(MP_UI_GetScreenWidth(), 2560);
    EXPECT_EQ(MP_UI_GetScreenHeight(), 1440);
    EXPECT_STREQ(MP_UI_GetTexturesPath(), "textures/");
    EXPECT_EQ(MP_UI_GetLogOutput(), 1);
    EXPECT_EQ(MP_UI_GetAlignMTBSize(), 4);
    EXPECT_EQ(MP_align_max_passes, 5); // the alignment preset 1
    EXPECT_FLOAT_EQ(MP_align_scroll_radius, 0.10f);
    EXPECT_EQ(MP_UI_GetVideoResolutionModulo(), 2);
}

TEST_F(EngineInit, ScalarTables)
{
    EXPECT_FLOAT_EQ(MP_Log2Table[0], 0.001f); // log2(1) = 0 is replaced
    EXPECT_FLOAT_EQ(MP_Log2Table[65535], 1.0f);
    EXPECT_NEAR(MP_Log2Table[32768], std::log2(1.0 + 32768.0 / 65535.0), 1e-6);
    EXPECT_EQ(MP_ExpTable[0], 1.0f);
    EXPECT_FLOAT_EQ(MP_ExpTable[65535], float(std::exp(-1.0)));
    EXPECT_EQ(MP_SqrtTable[0], 0.0f);
    EXPECT_EQ(MP_SqrtTable[65535], 1.0f);
    EXPECT_FLOAT_EQ(MP_SqrtTable[16384], sqrtf(16384.0f / 65535.0f));
    EXPECT_FLOAT_EQ(MP_FourthRootTable[4096], sqrtf(sqrtf(4096.0f / 65535.0f)));
    EXPECT_EQ(&MP_ExpLUT[0], &MP_ExpTable[0]);

    // Linear interpolation weights in 14-bit fixed point.
    const int expected[][2] = {{0, 0}, {1, 64}, {2, 128}, {128, 8224}, {254, 16319}, {255, 16384}};
    for (const auto &e : expected)
        EXPECT_EQ(MP_ZoomTable[e[0]], e[1]) << e[0];
}

TEST_F(EngineInit, DirectionAndColourTables)
{
    const auto normal = [](int x, int y, int z) { return MP_NormalTable[(x * 32 + y) * 32 + z]; };
    EXPECT_EQ(normal(0, 0, 0), 0);
    EXPECT_EQ(normal(31, 0, 0), 0xFE0000);
    EXPECT_EQ(normal(0, 0, 31), 0x0000FE);
    EXPECT_EQ(normal(16, 16, 0), (180 << 16) | (180 << 8)); // 255 / sqrt(2), slightly shortened

    // White, black, pure red and pure blue.
    EXPECT_EQ(hsvEntry(127, 127, 127)[1], 0);
    EXPECT_EQ(hsvEntry(127, 127, 127)[2], 65535);
    EXPECT_EQ(hsvEntry(0, 0, 0)[2], 0);
    EXPECT_EQ(hsvEntry(127, 0, 0)[0], 0);
    EXPECT_EQ(hsvEntry(127, 0, 0)[1], 65535);
    EXPECT_EQ(hsvEntry(127, 0, 0)[2], 65535);
    EXPECT_NEAR(hsvEntry(0, 0, 127)[0], 43690, 1); // hue 2/3
    EXPECT_NEAR(hsvEntry(0, 127, 0)[0], 21845, 1); // hue 1/3

    // The colour wheel: white centre, black outside the disc, red straight above the
    // centre (hue turned by 90 degrees); at half the radius saturation and value are 0.5.
    const auto wheel = [](int row, int column) { return MP_ColorWheelPicture + (row * 80 + column) * 3; };
    EXPECT_EQ(wheel(40, 40)[0], 65535);
    EXPECT_EQ(wheel(40, 40)[1], 65535);
    EXPECT_EQ(wheel(40, 40)[2], 65535);
    EXPECT_EQ(wheel(0, 0)[0], 0);
    EXPECT_EQ(wheel(79, 79)[2], 0);
    const uint16_t *red = wheel(20, 40);
    EXPECT_EQ(red[0], 32767);
    EXPECT_EQ(red[1], 16383);
    EXPECT_EQ(red[2], 16383);
}

TEST_F(EngineInit, SamplePictureIsTheFractal)
{
    const auto pixel = [](int x, int y) { return MP_SamplePicture + (y * 250 + x) * 3; };
    // c = (-0.0032, 0): inside the set, black.
    EXPECT_EQ(pixel(174, 125)[0], 0);
    EXPECT_EQ(pixel(174, 125)[1], 0);
    // c = (-2.3, -1.65) escapes after one step: iteration 1 of the colour cycle with
    // spread 192, offset 0.5 and the colour weights 0.501 / 0.701, 1, 1.
    const float v = 1.0f - (1.0f / 192.0f + 0.5f);
    EXPECT_NEAR(pixel(0, 0)[0], (0.501f / 0.701f) * v * 65535.0f, 2.0f);
    EXPECT_NEAR(pixel(0, 0)[1], v * 65535.0f, 2.0f);
    EXPECT_EQ(pixel(0, 0)[1], pixel(0, 0)[2]); // twirl 1: green and blue share a period

    // Every start draws the same picture, whatever the thread count.
    std::vector<uint16_t> first(MP_SamplePicture, MP_SamplePicture + 250 * 250 * 3);
    ASSERT_EQ(MP_UI_Init("textures/", 1, 1920, 1080), MP_SUCCESS);
    EXPECT_EQ(std::memcmp(first.data(), MP_SamplePicture, first.size() * 2), 0);
    MP_UI_Init("textures/", QThread::idealThreadCount(), 1920, 1080);
}

TEST_F(EngineInit, FractalMixesOverTheSource)
{
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    params->p[0][0] = 0.0241f;
    params->p[6][0] = 0.5f;
    params->p[6][1] = 0.5f;
    params->p[8][1] = 50.0f; // half opacity
    const int w = 25, h = 25;
    std::vector<uint16_t> image(size_t(w) * h * 3, 40000);
    ASSERT_EQ(MP_calcPixelMandelbrot(w, h, image.data(), image.data(), 6, 6, params.get()), MP_SUCCESS);
    // Column 17 of 25 lies at c = (-0.056, 0): inside the set, so half of black over the
    // source.
    const uint16_t *inside = image.data() + (12 * w + 17) * 3;
    EXPECT_NEAR(inside[0], 20000, 1);
    EXPECT_NEAR(inside[2], 20000, 1);

    EXPECT_EQ(MP_calcPixelMandelbrot(w, h, image.data(), nullptr, 6, 6, params.get()), MP_ZEROPOINTER);
    EXPECT_EQ(MP_calcPixelMandelbrot(w, h, image.data(), image.data(), 6, 6, nullptr), MP_ZEROPOINTER);
    EXPECT_EQ(MP_calcPixelMandelbrot(0, h, image.data(), image.data(), 6, 6, params.get()), MP_SUCCESS);
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST_F(EngineInit, ExitReleasesWhatTheEngineHolds)
{
    MP_GetScratchBuffer(64u << 20);
    MP_UI_AllocMaskBuffers(2000, 2000, 1);
    MP_UI_AllocTexture(0, 1024, 1024, 3, 0);
    MP_UI_AllocTexture(1279, 512, 512, 3, 0);
    MP_UI_AllocTransferBuffer(1000, 1000, 48);
    MP_AllocPreviewOverlayCache(800, 600);
    MP_CreateMaskBuffer.data = static_cast<uint16_t *>(std::malloc(100 * 100 * 6));
    MP_CreateMaskBuffer.width = 100;
    MP_CreateMaskBuffer.height = 100;
    MP_CreateMaskBuffer.kind = 0;
    const size_t held = heapInUse();

    MP_UI_Exit();

    EXPECT_EQ(MP_ScratchBuffer.data, nullptr);
    EXPECT_EQ(MP_ScratchBuffer.size, 0u);
    EXPECT_EQ(MP_UI_GetMaskBuffer(), nullptr);
    EXPECT_EQ(MP_UI_GetMaskBufferWidth(), 0);
    EXPECT_EQ(MP_UI_GetTextureData(0), nullptr);
    EXPECT_EQ(MP_UI_GetTextureWidth(1279), -1);
    EXPECT_EQ(MP_TransferBuffer.data, nullptr);
    EXPECT_EQ(MP_PreviewOverlayCache.pixels, nullptr);
    EXPECT_EQ(MP_CreateMaskBuffer.data, nullptr);
    EXPECT_EQ(MP_CreateMaskBuffer.width, 0);
    EXPECT_EQ(MP_CreateMaskBuffer.height, -1);
    // 64 MB scratch + 24 MB mask set + 3.8 MB textures + 6 MB transfer + 1.9 MB overlay
    // (the sanitizer keeps its own heap books).
    if (!TestBuildUnderSanitizer()) {
        EXPECT_GE(held - heapInUse(), size_t(95) << 20);
    }
    // The engine stays usable: values and tables are kept, buffers come back on demand.
    EXPECT_FLOAT_EQ(MP_SqrtTable[65535], 1.0f);
    EXPECT_NE(MP_GetScratchBuffer(16), nullptr);
    MP_UI_Exit();
    MP_UI_Exit(); // a second teardown finds nothing to free
}

TEST_F(EngineInit, StartingAgainReleasesEarlierBlocks)
{
    MP_UI_AllocTexture(5, 16, 16, 3, 2);
    MP_UI_SetTextureNeeded(5, 1);
    MP_UI_AllocTransferBuffer(10, 10, 16);
    ASSERT_EQ(MP_UI_Init("other/", 2, 1920, 1080), MP_SUCCESS);
    EXPECT_EQ(MP_UI_GetTextureData(5), nullptr);
    EXPECT_EQ(MP_UI_GetTextureNeeded(5), 0);
    EXPECT_EQ(MP_TransferBuffer.data, nullptr);
    MP_UI_Init("textures/", QThread::idealThreadCount(), 1920, 1080);
}

} // namespace engine_init_test
