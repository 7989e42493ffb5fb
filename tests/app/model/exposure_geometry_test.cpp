// Crop, mirror, flip, rotation and preview regeneration of one exposure and of a whole
// series, checked pixel by pixel on small exposures whose values encode their position.

#include "model/exposure.h"

#include "model/alignment_thread.h"
#include "model/exposure_series.h"

#include "core/engine_init.h"
#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace exposure_geometry_test {

// Image sample of pixel (x, y), channel c, in a picture tagged `size` (0 full, 1 preview;
// and 2 more for each further exposure of a series).
uint16_t ImageValue(int size, int x, int y, int c)
{
    // Pixel (2, 1), channel 2 of size 0 gives 1022, so a wrong value tells where it came from. The
    // third exposure of a series wraps: size 4 gives 80000 - 65536 = 14464, still clear of the
    // ranges of the other sizes on these small pictures.
    return uint16_t(20000 * size + 1000 * y + 10 * x + c);
}
int16_t DeGhostValue(int size, int x, int y)
{
    // The final -1 keeps the value at the origin from being zero, so a cleared plane can be told
    // from an untouched one. Size 5, the largest used, stays near -25100 and within 16 bits.
    return int16_t(-(5000 * size + 100 * y + x) - 1);
}

// An exposure whose images and de-ghost planes hold their positions; the weight planes
// hold a running count.
std::unique_ptr<CExposure> Tagged(int width, int height, int previewWidth, int previewHeight, int tag = 0)
{
    auto e = std::make_unique<CExposure>();
    // The four sides come before Allocate, which has no parameters and takes the buffer sizes from
    // these fields.
    e->m_iWidth = uint32_t(width);
    e->m_iHeight = uint32_t(height);
    e->m_iWidthPrev = uint32_t(previewWidth);
    e->m_iHeightPrev = uint32_t(previewHeight);
    EXPECT_TRUE(e->Allocate());
    const auto fill = [](int size, int w, int h, uint16_t *image, int16_t *deGhost, uint16_t *weight) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < 3; ++c)
                    image[(y * w + x) * 3 + c] = ImageValue(size, x, y, c);
                deGhost[y * w + x] = DeGhostValue(size, x, y);
                // Counting starts at 1, so no weight is zero and a cleared plane would be noticed.
                weight[y * w + x] = uint16_t(y * w + x + 1);
            }
    };
    // Tag t uses the sizes 2t and 2t + 1, for the full picture and the preview. Mixing up
    // exposures or mixing up the two pictures therefore gives a wrong value either way.
    fill(2 * tag, width, height, e->m_pImage, e->m_pDeGhost, e->m_pWeight);
    fill(2 * tag + 1, previewWidth, previewHeight, e->m_pImagePrev, e->m_pDeGhostPrev, e->m_pWeightPrev);
    return e;
}

// The pointer type picks the overload: images have three samples per pixel, the de-ghost plane
// below has one.
std::vector<uint16_t> Samples(const uint16_t *image, uint32_t w, uint32_t h)
{
    return std::vector<uint16_t>(image, image + size_t(w) * h * 3);
}
std::vector<int16_t> Samples(const int16_t *plane, uint32_t w, uint32_t h)
{
    return std::vector<int16_t>(plane, plane + size_t(w) * h);
}

class ExposureGeometry : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The capture only keeps the start-up text out of the test log. The engine is started once
        // for the whole suite, with two threads.
        testing::internal::CaptureStdout();
        MP_UI_Init("", 2, 1920, 1080);
        testing::internal::GetCapturedStdout();
    }
};

// Where the turned picture's pixel (x, y) came from, in the original of w x h.
using Source = std::function<std::pair<int, int>(int x, int y, int w, int h)>;

TEST_F(ExposureGeometry, TurnsMoveImagesAndCorrectionsButNotWeights)
{
    struct Case {
        const char *name;
        void (CExposure::*turn)();
        bool swapsSides;
        Source source;
    } cases[] = {
        {"mirror", &CExposure::Mirror, false, [](int x, int y, int w, int) { return std::pair(w - 1 - x, y); }},
        {"flip", &CExposure::Flip, false, [](int x, int y, int, int h) { return std::pair(x, h - 1 - y); }},
        // Left: the original top-right pixel becomes the top-left one.
        {"left", &CExposure::RotateLeft, true, [](int x, int y, int w, int) { return std::pair(w - 1 - y, x); }},
        // Right: the original top-left pixel becomes the top-right one.
        {"right", &CExposure::RotateRight, true, [](int x, int y, int, int h) { return std::pair(y, h - 1 - x); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Neither picture is square, so a turn that forgets to swap the sides, or uses the old row
        // length, cannot pass.
        auto e = Tagged(5, 3, 3, 2);
        const std::vector<uint16_t> weights(e->m_pWeight, e->m_pWeight + 15);
        const std::vector<uint16_t> previewWeights(e->m_pWeightPrev, e->m_pWeightPrev + 6);
        ((*e).*c.turn)();
        const int fullSides[2][2] = {{5, 3}, {3, 2}};
        for (int size = 0; size < 2; ++size) {
            const int w = fullSides[size][0], h = fullSides[size][1];
            // The buffer is indexed with the turned sides, while the source function works with
            // the original ones. A 5 x 3 picture turned left is read as 3 x 5.
            const int tw = c.swapsSides ? h : w, th = c.swapsSides ? w : h;
            EXPECT_EQ(size == 0 ? e->m_iWidth : e->m_iWidthPrev, uint32_t(tw));
            EXPECT_EQ(size == 0 ? e->m_iHeight : e->m_iHeightPrev, uint32_t(th));
            const uint16_t *image = size == 0 ? e->m_pImage : e->m_pImagePrev;
            const int16_t *deGhost = size == 0 ? e->m_pDeGhost : e->m_pDeGhostPrev;
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x) {
                    // Traced for a left turn of 5 x 3: the new (0, 0) comes from (4, 0), and the
                    // new (2, 4) from (0, 2), so the old bottom-left pixel ends up at the bottom
                    // right.
                    const auto [sx, sy] = c.source(x, y, w, h);
                    for (int ch = 0; ch < 3; ++ch)
                        ASSERT_EQ(image[(y * tw + x) * 3 + ch], ImageValue(size, sx, sy, ch))
                            << size << ": " << x << ", " << y;
                    ASSERT_EQ(deGhost[y * tw + x], DeGhostValue(size, sx, sy)) << size << ": " << x << ", " << y;
                }
        }
        // Compared as flat lists, because the weights keep their old order even when the sides of
        // the exposure have been swapped.
        EXPECT_EQ(std::vector<uint16_t>(e->m_pWeight, e->m_pWeight + 15), weights);
        EXPECT_EQ(std::vector<uint16_t>(e->m_pWeightPrev, e->m_pWeightPrev + 6), previewWeights);
    }
}

TEST_F(ExposureGeometry, TurnsUndoEachOther)
{
    using Turns = std::vector<void (CExposure::*)()>;
    // In the last sequence two left turns make a half turn, and mirror plus flip make another, so
    // they cancel. All sequences have an even number of quarter turns and end with the original
    // sides.
    const Turns sequences[] = {
        {&CExposure::RotateLeft, &CExposure::RotateRight},
        {&CExposure::RotateRight, &CExposure::RotateLeft},
        {&CExposure::RotateLeft, &CExposure::RotateLeft, &CExposure::RotateLeft, &CExposure::RotateLeft},
        {&CExposure::RotateRight, &CExposure::RotateRight, &CExposure::RotateRight, &CExposure::RotateRight},
        {&CExposure::Mirror, &CExposure::Mirror},
        {&CExposure::Flip, &CExposure::Flip},
        {&CExposure::RotateLeft, &CExposure::RotateLeft, &CExposure::Mirror, &CExposure::Flip},
    };
    const auto original = Tagged(7, 4, 4, 2);
    for (const Turns &turns : sequences) {
        auto e = Tagged(7, 4, 4, 2);
        for (auto turn : turns)
            ((*e).*turn)();
        // One side of each picture suffices here, as the pixel comparisons below would fail if the
        // other were wrong.
        EXPECT_EQ(e->m_iWidth, 7u);
        EXPECT_EQ(e->m_iHeightPrev, 2u);
        EXPECT_EQ(Samples(e->m_pImage, 7, 4), Samples(original->m_pImage, 7, 4));
        EXPECT_EQ(Samples(e->m_pImagePrev, 4, 2), Samples(original->m_pImagePrev, 4, 2));
        EXPECT_EQ(Samples(e->m_pDeGhost, 7, 4), Samples(original->m_pDeGhost, 7, 4));
        EXPECT_EQ(Samples(e->m_pDeGhostPrev, 4, 2), Samples(original->m_pDeGhostPrev, 4, 2));
    }
}

TEST_F(ExposureGeometry, CropKeepsTheRectangle)
{
    // Tiny images get a preview of their own size.
    auto e = Tagged(6, 5, 6, 5);
    // The arguments are left, top, right and bottom, with right and bottom exclusive: 5 - 1 = 4
    // pixels wide and 5 - 2 = 3 high.
    ASSERT_TRUE(e->Crop(1, 2, 5, 5, false));
    ASSERT_EQ(e->m_iWidth, 4u);
    ASSERT_EQ(e->m_iHeight, 3u);
    EXPECT_EQ(e->m_iWidthPrev, 4u);
    EXPECT_EQ(e->m_iHeightPrev, 3u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(e->m_pImage[(y * 4 + x) * 3 + c], ImageValue(0, x + 1, y + 2, c));
            ASSERT_EQ(e->m_pDeGhost[y * 4 + x], DeGhostValue(0, x + 1, y + 2));
        }
    // The smaller preview uses the front of its buffers; the image is not rewritten there
    // and the corrections start afresh.
    EXPECT_EQ(e->m_pImagePrev[0], ImageValue(1, 0, 0, 0));
    // Pixel 3 lies in the first row both at the old preview width of 6 and at the new one of 4, so
    // it must still hold the old value for x = 3.
    EXPECT_EQ(e->m_pImagePrev[3 * 3], ImageValue(1, 3, 0, 0));
    EXPECT_EQ(Samples(e->m_pDeGhostPrev, 4, 3), std::vector<int16_t>(12, 0));

    auto regenerated = Tagged(6, 5, 6, 5);
    // With regeneration the preview is as large as the image, so no scaling takes place and it
    // must be an exact copy, corrections included.
    ASSERT_TRUE(regenerated->Crop(1, 2, 5, 5, true));
    EXPECT_EQ(Samples(regenerated->m_pImagePrev, 4, 3), Samples(regenerated->m_pImage, 4, 3));
    EXPECT_EQ(Samples(regenerated->m_pDeGhostPrev, 4, 3), Samples(regenerated->m_pDeGhost, 4, 3));

    // The whole image: pixels as they were, only the preview corrections cleared.
    auto whole = Tagged(6, 5, 6, 5);
    const auto original = Tagged(6, 5, 6, 5);
    // The crop changes no size, yet it still resets the preview's corrections. A caller that
    // passes false has to renew the previews itself if it needs them.
    ASSERT_TRUE(whole->Crop(0, 0, 6, 5, false));
    EXPECT_EQ(Samples(whole->m_pImage, 6, 5), Samples(original->m_pImage, 6, 5));
    EXPECT_EQ(Samples(whole->m_pImagePrev, 6, 5), Samples(original->m_pImagePrev, 6, 5));
    EXPECT_EQ(Samples(whole->m_pDeGhost, 6, 5), Samples(original->m_pDeGhost, 6, 5));
    EXPECT_EQ(Samples(whole->m_pDeGhostPrev, 6, 5), std::vector<int16_t>(30, 0));
}

TEST_F(ExposureGeometry, CropRefusesRectanglesOutsideTheImage)
{
    // In order: a negative left, a negative top, a right side and a bottom one past the image, an
    // empty width, and a bottom above the top.
    const int rectangles[][4] = {{-1, 0, 6, 5}, {0, -1, 6, 5}, {0, 0, 7, 5}, {0, 0, 6, 6}, {3, 0, 3, 5}, {0, 4, 6, 2}};
    const auto original = Tagged(6, 5, 6, 5);
    for (const auto &r : rectangles) {
        auto e = Tagged(6, 5, 6, 5);
        // Regeneration is requested on purpose. If the check came after any of the work, the size,
        // the image or the preview corrections compared below would have changed.
        EXPECT_FALSE(e->Crop(r[0], r[1], r[2], r[3], true)) << r[0] << r[1] << r[2] << r[3];
        EXPECT_EQ(e->m_iWidth, 6u);
        EXPECT_EQ(e->m_iHeightPrev, 5u);
        EXPECT_EQ(Samples(e->m_pImage, 6, 5), Samples(original->m_pImage, 6, 5));
        EXPECT_EQ(Samples(e->m_pDeGhostPrev, 6, 5), Samples(original->m_pDeGhostPrev, 6, 5));
    }
}

TEST_F(ExposureGeometry, CropGrowsThePreviewBuffersWhenThePreviewGrows)
{
    // A preview smaller than the crop's preview size is made anew at that size.
    auto e = Tagged(6, 5, 2, 2);
    // The preview grows from 2 x 2 to 5 x 4, from 4 pixels to 20, so the old buffers cannot be
    // reused from the front as they are in a shrinking crop.
    ASSERT_TRUE(e->Crop(0, 0, 5, 4, true));
    EXPECT_EQ(e->m_iWidthPrev, 5u);
    EXPECT_EQ(e->m_iHeightPrev, 4u);
    EXPECT_EQ(Samples(e->m_pImagePrev, 5, 4), Samples(e->m_pImage, 5, 4));
    EXPECT_EQ(Samples(e->m_pDeGhostPrev, 5, 4), Samples(e->m_pDeGhost, 5, 4));
}

TEST_F(ExposureGeometry, PreviewCorrectionsAreBoxAveragesOfTheFullPlane)
{
    // Halving: each preview value is the mean of the 3 x 3 box around every second
    // source value, clipped at the edges. Jobs 5 and 19 both regenerate the previews.
    for (const int job : {CAlignmentThread::eJobPreviews, CAlignmentThread::eJobProjectPreviews}) {
        auto e = Tagged(8, 6, 4, 3);
        // A ramp from -15000 to 7000, different in both directions, so a box that is shifted or
        // clipped wrongly changes the mean.
        for (int i = 0; i < 8 * 6; ++i)
            e->m_pDeGhost[i] = int16_t((i % 8) * 1000 - (i / 8) * 3000);
        // Averaging a constant picture gives the constant again, so the image check holds whatever
        // weights the scaling uses.
        for (int i = 0; i < 8 * 6 * 3; ++i)
            e->m_pImage[i] = 4242;
        CAlignmentThreadSet set(1);
        set.AddThread(job)->m_pExposure = e.get();
        set.Run();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                int sum = 0, count = 0;
                // The box at the corner (0, 0) clips to 2 x 2 values with the sum -4000 and the
                // mean -1000. At (1, 1) it covers rows and columns 1 to 3, nine values with the
                // mean -4000. The inner loop's step does the counting.
                for (int sy = std::max(0, 2 * y - 1); sy <= std::min(5, 2 * y + 1); ++sy)
                    for (int sx = std::max(0, 2 * x - 1); sx <= std::min(7, 2 * x + 1); ++sx, ++count)
                        sum += sx * 1000 - sy * 3000;
                // The expected value multiplies by a float reciprocal and then cuts towards zero,
                // because the comparison is exact. A plain integer division could differ by one
                // where the product falls just short of a whole number.
                EXPECT_EQ(e->m_pDeGhostPrev[y * 4 + x], int16_t(int(float(sum) * (1.0f / float(count)))))
                    << x << ", " << y;
            }
        EXPECT_EQ(Samples(e->m_pImagePrev, 4, 3), std::vector<uint16_t>(36, 4242));
        // The weight planes keep what they held.
        EXPECT_EQ(e->m_pWeightPrev[5], 6);
    }
}

// A series of three tagged exposures of 5 x 3 pixels with 3 x 2 previews, as the series
// geometry finds them: series and exposures of one size.
std::unique_ptr<CExposureSeries> TaggedSeries()
{
    auto series = std::make_unique<CExposureSeries>();
    // The series has its own sides and buffers besides those of its exposures. Both sets must
    // agree, and the sides must be in place before Allocate.
    series->m_iWidth = 5;
    series->m_iHeight = 3;
    series->m_iWidthPrev = 3;
    series->m_iHeightPrev = 2;
    EXPECT_TRUE(series->Allocate());
    // release() gives up the unique_ptr's ownership, so from here on the list of the series holds
    // the only pointer to each exposure.
    for (int tag = 0; tag < 3; ++tag)
        series->m_Exposures.append(Tagged(5, 3, 3, 2, tag).release());
    return series;
}

TEST_F(ExposureGeometry, SeriesTurnsEveryExposureAlike)
{
    struct Case {
        const char *name;
        // The turns of a series return a status, with 0 for success, unlike those of a single
        // exposure, which return nothing.
        int (CExposureSeries::*turn)();
        bool swapsSides;
        Source source;
    } cases[] = {
        {"Mirror", &CExposureSeries::Mirror, false, [](int x, int y, int w, int) { return std::pair(w - 1 - x, y); }},
        {"Flip", &CExposureSeries::Flip, false, [](int x, int y, int, int h) { return std::pair(x, h - 1 - y); }},
        {"RotateLeft", &CExposureSeries::RotateLeft, true,
         [](int x, int y, int w, int) { return std::pair(w - 1 - y, x); }},
        {"RotateRight", &CExposureSeries::RotateRight, true,
         [](int x, int y, int, int h) { return std::pair(y, h - 1 - x); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto series = TaggedSeries();
        // Diagnostic output is switched off before the capture starts, so the timing text found
        // below cannot be due to that setting.
        MP_UI_SetLogOutput(0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(((*series).*c.turn)(), 0);
        // The timing line appears even without diagnostic output.
        EXPECT_NE(testing::internal::GetCapturedStdout().find(std::string(" ms ") + c.name), std::string::npos);
        EXPECT_EQ(series->m_iWidth, c.swapsSides ? 3u : 5u);
        EXPECT_EQ(series->m_iHeightPrev, c.swapsSides ? 3u : 2u);
        for (int tag = 0; tag < 3; ++tag) {
            const CExposure *e = series->m_Exposures[tag];
            const int tw = c.swapsSides ? 3 : 5, th = c.swapsSides ? 5 : 3;
            ASSERT_EQ(e->m_iWidth, uint32_t(tw));
            ASSERT_EQ(e->m_iHeightPrev, c.swapsSides ? 3u : 2u);
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x) {
                    const auto [sx, sy] = c.source(x, y, 5, 3);
                    // One channel per pixel is enough to place it, since the value encodes x, y
                    // and the exposure.
                    ASSERT_EQ(e->m_pImage[(y * tw + x) * 3 + 2], ImageValue(2 * tag, sx, sy, 2)) << x << ", " << y;
                    ASSERT_EQ(e->m_pDeGhost[y * tw + x], DeGhostValue(2 * tag, sx, sy)) << x << ", " << y;
                }
            const int pw = c.swapsSides ? 2 : 3;
            // The preview is sampled at its top-right pixel alone. For a left turn the new preview
            // is 2 wide, and its pixel (1, 0) must come from (2, 1) of the old 3 x 2 one.
            const auto [px, py] = c.source(pw - 1, 0, 3, 2);
            EXPECT_EQ(e->m_pImagePrev[(pw - 1) * 3], ImageValue(2 * tag + 1, px, py, 0));
        }
    }
}

TEST_F(ExposureGeometry, SeriesRotationsUndoEachOtherAndAnEmptySeriesStillTurnsItsSides)
{
    auto series = TaggedSeries();
    const auto original = TaggedSeries();
    testing::internal::CaptureStdout();
    // The calls work on one series in sequence, so the second rotation has to undo the result of
    // the first, with the sides already swapped.
    series->RotateLeft();
    series->RotateRight();
    series->Mirror();
    series->Mirror();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(series->m_iWidth, 5u);
    for (int tag = 0; tag < 3; ++tag) {
        EXPECT_EQ(Samples(series->m_Exposures[tag]->m_pImage, 5, 3),
                  Samples(original->m_Exposures[tag]->m_pImage, 5, 3));
        EXPECT_EQ(Samples(series->m_Exposures[tag]->m_pDeGhostPrev, 3, 2),
                  Samples(original->m_Exposures[tag]->m_pDeGhostPrev, 3, 2));
    }

    // Without exposures and without allocated buffers no pixels can move, yet the call must
    // succeed and exchange the sides, 40 x 30 becoming 30 x 40.
    CExposureSeries empty;
    empty.m_iWidth = 40;
    empty.m_iHeight = 30;
    testing::internal::CaptureStdout();
    EXPECT_EQ(empty.RotateRight(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(empty.m_iWidth, 30u);
    EXPECT_EQ(empty.m_iHeight, 40u);
}

TEST_F(ExposureGeometry, SeriesResizeCropsEveryExposureAndRenewsItsOwnBuffers)
{
    for (const bool regenerate : {false, true}) {
        SCOPED_TRACE(regenerate);
        auto series = TaggedSeries();
        std::fill_n(series->m_pImage, 15 * 3, 777);
        // Columns 1 to 3 and rows 1 to 2 remain, so the result is 3 x 2, which happens to be the
        // size of the old preview as well.
        EXPECT_EQ(series->Resize(1, 1, 4, 3, regenerate), 0);
        EXPECT_EQ(series->m_iWidth, 3u);
        EXPECT_EQ(series->m_iHeight, 2u);
        // Tiny images have a preview of their own size.
        EXPECT_EQ(series->m_iWidthPrev, 3u);
        EXPECT_EQ(series->m_iHeightPrev, 2u);
        EXPECT_NE(series->m_pImage, nullptr);
        EXPECT_NE(series->m_pImagePrev, nullptr);
        // The work buffer size is asked of the class and not of one exposure. It must cover at
        // least the 3 * 2 pixels of the new size.
        EXPECT_GE(IExposure::WorkBufferPixels(), 6u);
        for (int tag = 0; tag < 3; ++tag) {
            const CExposure *e = series->m_Exposures[tag];
            ASSERT_EQ(e->m_iWidth, 3u);
            ASSERT_EQ(e->m_iHeight, 2u);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    ASSERT_EQ(e->m_pImage[(y * 3 + x) * 3], ImageValue(2 * tag, x + 1, y + 1, 0));
            if (regenerate)
                EXPECT_EQ(Samples(e->m_pImagePrev, 3, 2), Samples(e->m_pImage, 3, 2));
            else // the preview keeps its old picture
                EXPECT_EQ(e->m_pImagePrev[0], ImageValue(2 * tag + 1, 0, 0, 0));
        }
    }

    // A rectangle outside the series changes nothing.
    auto series = TaggedSeries();
    // The right side 6 exceeds the width 5, and the next call has no width at all. Both run on the
    // same series, so its sides checked afterwards show that neither refusal left a trace.
    EXPECT_EQ(series->Resize(0, 0, 6, 3, true), -1);
    EXPECT_EQ(series->Resize(2, 0, 2, 3, true), -1);
    EXPECT_EQ(series->m_iWidth, 5u);
    EXPECT_EQ(series->m_Exposures[0]->m_iWidth, 5u);
}

} // namespace exposure_geometry_test
