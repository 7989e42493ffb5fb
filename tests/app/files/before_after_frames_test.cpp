// The before-and-after sequence: which source each pixel of each frame shows, and the
// frame sizes of the web page and the movie.

#include "files/before_after_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace before_after_frames_test {

TEST(BeforeAfterFrames, EachFrameSplitsItsRowsBetweenTheTwoPictures)
{
    // A fifth of 1000 per step: the result slides in, stands, and the picture before
    // slides back in from the left.
    const int expectedSplit[kBeforeAfterFrameCount] = {0, 200, 400, 600, 800, 0, 0, 0, 0, 0, 200, 400, 600, 800};
    for (int k = 0; k < kBeforeAfterFrameCount; ++k)
        EXPECT_EQ(BeforeAfterSplitColumn(k, 1000), expectedSplit[k]) << "frame " << k;
    EXPECT_EQ(BeforeAfterSplitColumn(3, 7), 4) << "3 x 7 / 5, truncated after the product";

    // Every value tells its source (before below 30000, result above) and its position.
    const int width = 11, height = 3;
    std::vector<uint16_t> before(size_t(width) * height * 3), result(before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        before[i] = uint16_t(i);
        result[i] = uint16_t(30000 + i);
    }
    const int splitOf11[kBeforeAfterFrameCount] = {0, 2, 4, 6, 8, 0, 0, 0, 0, 0, 2, 4, 6, 8};
    for (int k = 0; k < kBeforeAfterFrameCount; ++k) {
        SCOPED_TRACE(k);
        std::vector<uint16_t> frame(before.size(), 1);
        BuildBeforeAfterFrame(k, before.data(), result.data(), width, height, frame.data());
        const int split = splitOf11[k];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Left of the split: the result in frames 1 to 4, the picture before in
                // 10 to 13; right of it the picture before up to frame 4, then the result.
                const bool fromResult = x < split ? k < 10 : k >= 5;
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * width + x) * 3 + c;
                    ASSERT_EQ(frame[i], fromResult ? result[i] : before[i]) << x << "," << y;
                }
            }
    }
}

TEST(BeforeAfterFrames, PageAndMovieSizes)
{
    // A portrait picture higher than 1024 pixels is brought to 1024 high, so 1000 x 1100
    // is scaled as well.
    const struct {
        int width, height;
        SFrameSize page;
        SMoviePicture movie;
    } cases[] = {
        {3000, 2000, {1280, 853}, {800, 533, 0, 33}},   {2000, 3000, {682, 1024}, {400, 600, 200, 0}},
        {1280, 1280, {1280, 1280}, {600, 600, 100, 0}}, {1000, 1100, {930, 1024}, {545, 600, 127, 0}},
        {800, 600, {800, 600}, {800, 600, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const SFrameSize page = WebAnimationFrameSize(c.width, c.height);
        EXPECT_EQ(page.width, c.page.width);
        EXPECT_EQ(page.height, c.page.height);
        const SMoviePicture movie = MoviePictureGeometry(c.width, c.height);
        EXPECT_EQ(movie.width, c.movie.width);
        EXPECT_EQ(movie.height, c.movie.height);
        EXPECT_EQ(movie.x0, c.movie.x0);
        EXPECT_EQ(movie.y0, c.movie.y0);
    }
}

} // namespace before_after_frames_test
