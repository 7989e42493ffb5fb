/*
 * Works out the before-and-after wipe and the picture sizes for its two outputs. The frame builder
 * gets its split column from the first function and joins each row from two sources. The two size
 * functions stand apart from it, and no state is kept between calls.
 */
#include "files/before_after_frames.h"

#include <algorithm>
#include <cstring>

int BeforeAfterSplitColumn(int frame, int width)
{
    // 64 bits keep the product from overflowing before the division. For width 1003, frames 4 and
    // 13 both give 4012 / 5 = 802.
    const int64_t w = width;
    if (frame >= 1 && frame <= 4)
        return int(frame * w / 5);
    if (frame >= 10 && frame <= 13)
        return int((frame - 9) * w / 5);
    return 0;
}

void BuildBeforeAfterFrame(int frame, const uint16_t *before, const uint16_t *result, int width, int height,
                           uint16_t *target)
{
    // Frames 0 .. 4 keep the picture before on the right, later frames the result.
    const uint16_t *left = frame < 10 ? result : before;
    const uint16_t *right = frame < 5 ? before : result;
    // Counted in samples, three per pixel. With split 0 the left copy is empty and the whole row
    // comes from the right source.
    const size_t split = size_t(BeforeAfterSplitColumn(frame, width)) * 3;
    const size_t row = size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        const size_t offset = size_t(y) * row;
        std::memcpy(target + offset, left + offset, split * sizeof(uint16_t));
        std::memcpy(target + offset + split, right + offset + split, (row - split) * sizeof(uint16_t));
    }
}

SFrameSize WebAnimationFrameSize(int width, int height)
{
    if (height > width && height > 1024)
        return {int(int64_t(width) * 1024 / height), 1024};
    if (width >= height && width > 1280)
        return {1280, int(int64_t(height) * 1280 / width)};
    return {width, height};
}

SMoviePicture MoviePictureGeometry(int width, int height)
{
    SMoviePicture picture;
    if (width < 1 || height < 1)
        return picture;
    picture.width = kMovieWidth;
    // For 1000 x 1500 this gives 1200, too high, so the width becomes 800 * 600 / 1200 = 400 and
    // x0 200.
    picture.height = int(float(height) * float(kMovieWidth) / float(width));
    if (picture.height > kMovieHeight) {
        picture.width = int(float(kMovieWidth) * float(kMovieHeight) / float(picture.height));
        picture.height = kMovieHeight;
    }
    picture.x0 = std::max(0, (kMovieWidth - picture.width) / 2);
    picture.y0 = std::max(0, (kMovieHeight - picture.height) / 2);
    return picture;
}
