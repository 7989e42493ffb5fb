/*
 * Checks single exposures: size and file name helpers, buffer allocation and release, rendering to
 * pixmaps, re-exposing and resizing the preview. Most tests get their object from Allocated(),
 * which sets both image sizes and then allocates, and afterwards write or read the pixel and
 * weight buffers directly. The preview mode, the frame colour, the instance count and the work
 * buffer are shared by all exposures, so the fixture saves and restores the mode, and exposures
 * are held by unique_ptr so that they are gone when a test ends.
 */
#include "model/exposure.h"

#include "foundation/program_state.h"

#include "core/engine_init.h"
#include "core/engine_state.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace exposure_test {

class Exposure : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The console output of the engine start is captured and dropped, which keeps it out of
        // the test log.
        testing::internal::CaptureStdout();
        MP_UI_Init("", 2, 1920, 1080);
        testing::internal::GetCapturedStdout();
    }
    // The mode belongs to a singleton; without saving and restoring it, a test that switches it
    // would change how the following tests allocate and render.
    void SetUp() override { m_bPreviewMode = CProgramState::Instance()->m_bPreviewMode; }
    void TearDown() override { CProgramState::Instance()->m_bPreviewMode = m_bPreviewMode; }

    static void SetPreviewMode(bool on) { CProgramState::Instance()->m_bPreviewMode = on; }

    // An exposure with both sizes set and its buffers allocated.
    template <class T = CExposure> static std::unique_ptr<T> Allocated(uint32_t w, uint32_t h, uint32_t pw, uint32_t ph)
    {
        // The four sizes have to be set before Allocate(), which takes the buffer sizes from them.
        // T lets the same steps build a CExposureBatch. A failure is reported with EXPECT because
        // gtest's ASSERT macros return without a value and cannot stand in a function that returns
        // one.
        auto exposure = std::make_unique<T>();
        exposure->m_iWidth = w;
        exposure->m_iHeight = h;
        exposure->m_iWidthPrev = pw;
        exposure->m_iHeightPrev = ph;
        EXPECT_TRUE(exposure->Allocate());
        return exposure;
    }

    // Every sample of an RGB16 image set to one colour.
    static void Fill(uint16_t *image, size_t pixels, uint16_t r, uint16_t g, uint16_t b)
    {
        for (size_t i = 0; i < pixels; ++i) {
            image[3 * i] = r;
            image[3 * i + 1] = g;
            image[3 * i + 2] = b;
        }
    }

    bool m_bPreviewMode = true;
};

TEST_F(Exposure, FitSizeIntoBoxKeepsTheAspectAndNeverEnlarges)
{
    // Worked for the 400 x 300 image: a 200 x 200 box gives 200 * 300 / 400 = 150 for the height,
    // and a 400 x 100 box gives 100 * 400 / 300 = 133 for the width. A 500 x 200 box does not
    // shrink to 266 x 200, because its width already exceeds that of the image.
    struct Case {
        int boxWidth, boxHeight;
        bool given;
        int width, height;
    };
    // Image 400 x 300.
    const Case cases[] = {
        {200, 200, true, 200, 150}, // too high: the height follows the width
        {400, 100, true, 133, 100}, // too wide: the width follows the height
        {500, 200, true, 400, 300}, // wider than the image, though lower: the image size
        {0, 0, false, 400, 300},    // no box
        {-5, 120, true, 400, 300},  // one side of 0 or less
        {400, 300, true, 400, 300},
    };
    for (const Case &c : cases) {
        // The box goes in and the fitted size comes out through the same two variables, so the
        // table values are copied first. The return value only tells whether a box was given.
        int w = c.boxWidth, h = c.boxHeight;
        EXPECT_EQ(FitSizeIntoBox(w, h, 400, 300), c.given) << c.boxWidth << " x " << c.boxHeight;
        EXPECT_EQ(w, c.width) << c.boxWidth << " x " << c.boxHeight;
        EXPECT_EQ(h, c.height) << c.boxWidth << " x " << c.boxHeight;
    }
}

TEST_F(Exposure, FileNameFromPathTakesTheTextAfterTheLastSeparatorOfEitherKind)
{
    const std::pair<const char *, const char *> cases[] = {
        {"C:\\Bilder\\Serie/Abend\\bild.tif", "bild.tif"},
        {"/home/a\\b/bild.jpg", "bild.jpg"},
        {"C:\\Bilder\\bild.tif", "bild.tif"},
        {"bild.png", "bild.png"},
        {"", ""},
    };
    for (const auto &[path, name] : cases)
        EXPECT_EQ(FileNameFromPath(QString::fromUtf8(path)), QString::fromUtf8(name)) << path;
}

TEST_F(Exposure, DeGhostPlanesAreClearedOnceWhileTheBatchClearsItsModeEveryTime)
{
    // With preview mode off, a plain exposure gets the weight and de-ghost planes of both sizes:
    // 20 * 10 = 200 values for the full image and 10 * 5 = 50 for the preview.
    SetPreviewMode(false);
    auto exposure = Allocated(20, 10, 10, 5);
    ASSERT_NE(exposure->m_pWeight, nullptr);
    ASSERT_NE(exposure->m_pWeightPrev, nullptr);
    EXPECT_TRUE(std::all_of(exposure->m_pDeGhost, exposure->m_pDeGhost + 200, [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(exposure->m_pDeGhostPrev, exposure->m_pDeGhostPrev + 50, [](int16_t v) { return v == 0; }));
    exposure->m_pDeGhost[7] = -123;
    exposure->m_pDeGhostPrev[3] = 456;
    ASSERT_TRUE(exposure->Allocate()); // reprocessing keeps the corrections made so far
    EXPECT_EQ(exposure->m_pDeGhost[7], -123);
    EXPECT_EQ(exposure->m_pDeGhostPrev[3], 456);

    // The mode must be set before the batch exposure allocates, since it gets the planes of the
    // present mode only.
    SetPreviewMode(true);
    auto batch = Allocated<CExposureBatch>(20, 10, 10, 5);
    EXPECT_EQ(batch->m_pWeight, nullptr);
    EXPECT_EQ(batch->m_pDeGhost, nullptr);
    ASSERT_NE(batch->m_pDeGhostPrev, nullptr);
    batch->m_pDeGhostPrev[3] = 456;
    batch->m_pWeightPrev[3] = 789;
    ASSERT_TRUE(batch->Allocate());
    EXPECT_EQ(batch->m_pDeGhostPrev[3], 0);
    EXPECT_EQ(batch->m_pWeightPrev[3], 0);

    // Releasing depends on the mode: in preview mode the full image is freed, while the same call
    // with the mode off leaves it in place.
    batch->ReleaseFullImageInPreviewMode();
    EXPECT_EQ(batch->m_pImage, nullptr);
    SetPreviewMode(false);
    exposure->ReleaseFullImageInPreviewMode();
    EXPECT_NE(exposure->m_pImage, nullptr);
}

TEST_F(Exposure, WorkBufferLivesWhileAnyImageDoes)
{
    // The count is static, so this holds only if no exposure of an earlier test is still alive.
    ASSERT_EQ(IExposure::InstanceCount(), 0);
    ASSERT_EQ(IExposure::WorkBuffer(), nullptr);
    {
        auto first = Allocated(30, 20, 15, 10);
        auto second = Allocated(60, 40, 15, 10);
        EXPECT_EQ(IExposure::InstanceCount(), 2);
        // 30 * 20 = 600 pixels from the first exposure; the second has 60 * 40 = 2400 and still
        // does not enlarge the buffer.
        EXPECT_EQ(IExposure::WorkBufferPixels(), 600u); // made by the first allocation only
    }
    EXPECT_EQ(IExposure::InstanceCount(), 0);
    EXPECT_EQ(IExposure::WorkBuffer(), nullptr);
    auto third = Allocated(50, 10, 5, 1);
    // After the last exposure has gone, the next allocation makes a new buffer of its own size, 50
    // * 10 = 500.
    EXPECT_EQ(IExposure::WorkBufferPixels(), 500u);

    // Sizes still unknown (-1) cannot be allocated.
    CExposure unknown;
    EXPECT_FALSE(unknown.Allocate());
}

// Views under 500 pixels render from the preview even at full size; larger ones from the
// image of the mode. Without a box the frame colour follows the picture; a histogram sets it
// to 46, 46, 46.
TEST_F(Exposure, PixmapsRenderFromTheRightImageAndSetTheFrameColour)
{
    SetPreviewMode(false);
    auto exposure = Allocated(1200, 900, 300, 225);
    // Full image blue and preview red: the colour of a rendered pixel tells which of the two it
    // came from.
    Fill(exposure->m_pImage, 1200 * 900, 0, 0, 65535);
    Fill(exposure->m_pImagePrev, 300 * 225, 65535, 0, 0);
    // An unlikely colour set beforehand shows that the two renderings with a box leave the frame
    // colour alone.
    IExposure::SetFrameColor(1, 2, 3);
    uint8_t r, g, b;

    const QPixmap small = exposure->GetPixmap(400, 300);
    EXPECT_EQ(small.size(), QSize(400, 300));
    // The view is larger than the 300 x 225 preview and is still drawn from it, enlarged. QImage
    // returns the pixel as 0xAARRGGBB, so this is opaque red.
    EXPECT_EQ(small.toImage().pixel(10, 10), 0xFFFF0000u);
    const QPixmap large = exposure->GetPixmap(800, 600);
    EXPECT_EQ(large.size(), QSize(800, 600));
    EXPECT_EQ(large.toImage().pixel(10, 10), 0xFF0000FFu);
    IExposure::GetFrameColor(&r, &g, &b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(1, 2, 3));

    const QPixmap whole = exposure->GetPixmap(0, 0);
    EXPECT_EQ(whole.size(), QSize(1200, 900));
    IExposure::GetFrameColor(&r, &g, &b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(0, 0, 255));

    // Half of the 16-bit range becomes 32768 / 256 = 128 in 8 bits, the 0x80 expected in each
    // channel below.
    std::fill(exposure->m_pWeightPrev, exposure->m_pWeightPrev + 300 * 225, uint16_t(32768));
    SetPreviewMode(true);
    const QPixmap weights = exposure->GetWeightMapPixmap(0, 0);
    EXPECT_EQ(weights.size(), QSize(300, 225));
    EXPECT_EQ(weights.toImage().pixel(5, 5), 0xFF808080u);

    const QPixmap histogram = exposure->GetHistogramPixmap(-1, -1, true, true, true, true, false);
    EXPECT_EQ(histogram.size(), QSize(300, 225));
    IExposure::GetFrameColor(&r, &g, &b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(46, 46, 46));
}

TEST_F(Exposure, ReExposingAndBackRestoresThePicture)
{
    auto exposure = Allocated(64, 32, 16, 8);
    // 997 is odd, so the 6144 samples all differ and spread over the whole 16-bit range, dark and
    // bright ends included.
    for (size_t i = 0; i < 64 * 32 * 3; ++i)
        exposure->m_pImage[i] = uint16_t((i * 997) % 65536);
    Fill(exposure->m_pImagePrev, 16 * 8, 1000, 20000, 50000);
    const std::vector<uint16_t> image(exposure->m_pImage, exposure->m_pImage + 64 * 32 * 3);

    const float brighter = exposure->ReExpose(0.7f);
    EXPECT_FLOAT_EQ(exposure->m_fExposureValue, 0.7f);
    EXPECT_GT(exposure->m_pImagePrev[0], 1000);
    // The value is absolute, not a step from the last one: 0.5 after 0.7 is the neutral exposure
    // again. A tolerance of 3 out of 65535 leaves room for rounding.
    const float back = exposure->ReExpose(0.5f);
    EXPECT_FLOAT_EQ(back, exposure->m_fAvgLuminance);
    EXPECT_LT(back, brighter);
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_NEAR(exposure->m_pImage[i], image[i], 3) << "sample " << i;
    EXPECT_NEAR(exposure->m_pImagePrev[1], 20000, 3);
}

TEST_F(Exposure, ResizePreviewFitsThePreviewSizeAndClearsItsCorrections)
{
    const float megapixels = MP_UI_GetPreviewSize();
    // The limit is in megapixels, so 0.1 allows 100000 pixels. It is an engine-wide setting and is
    // put back after the resize.
    MP_UI_SetPreviewSize(0.1f);
    auto exposure = Allocated(1000, 500, 10, 5);
    ASSERT_TRUE(exposure->ResizePreview());
    MP_UI_SetPreviewSize(megapixels);
    EXPECT_LE(uint64_t(exposure->m_iWidthPrev) * exposure->m_iHeightPrev, 100000u);
    // At 2 : 1 the widest preview within 100000 pixels is about sqrt(200000) = 447, so this bound
    // rejects a preview much smaller than allowed.
    EXPECT_GT(exposure->m_iWidthPrev, 430u);
    EXPECT_NEAR(double(exposure->m_iWidthPrev) / exposure->m_iHeightPrev, 2.0, 0.02);
    const size_t pixels = size_t(exposure->m_iWidthPrev) * exposure->m_iHeightPrev;
    EXPECT_TRUE(
        std::all_of(exposure->m_pDeGhostPrev, exposure->m_pDeGhostPrev + pixels, [](int16_t v) { return v == 0; }));
    Fill(exposure->m_pImagePrev, pixels, 1, 2, 3); // the preview image holds the new size
    // Writing the last weight needs a plane that has grown with the preview, from 50 values to the
    // new pixel count.
    exposure->m_pWeightPrev[pixels - 1] = 7;
}

} // namespace exposure_test
