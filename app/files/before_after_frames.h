#pragma once
// The before-and-after sequence that the web animation and the movie play: fourteen
// frames that wipe from the picture before post-processing (B) to the result (R) and
// back. Frame 0 is B; over frames 1 to 4 the result slides in from the left; frames 5 to
// 9 show R; over frames 10 to 13 the picture before slides back in from the left. The
// split column of frames 1 to 4 and 10 to 13 is a fifth of the width per step.

#include <cstdint>

inline constexpr int kBeforeAfterFrameCount = 14;

// The column where frame k changes from its left to its right source; 0 for frames that
// show one source only.
int BeforeAfterSplitColumn(int frame, int width);

// Frame k (0..13) of two RGB16 pictures of width x height (rows packed, top row first)
// into frame, which holds the same size.
void BuildBeforeAfterFrame(int frame, const uint16_t *before, const uint16_t *result, int width, int height,
                           uint16_t *target);

struct SFrameSize {
    int width = 0;
    int height = 0;
};

// The size of the web page's frames: a portrait picture higher than 1024 pixels is
// scaled to 1024 high, any other picture wider than 1280 pixels to 1280 wide (the other
// side truncated); smaller pictures keep their size.
SFrameSize WebAnimationFrameSize(int width, int height);

// Where the movie's picture lies on its canvas of kMovieWidth x kMovieHeight: 800 wide,
// or 600 high where 800 wide would be too high, centred.
inline constexpr int kMovieWidth = 800;
inline constexpr int kMovieHeight = 600;
struct SMoviePicture {
    int width = 0;
    int height = 0;
    int x0 = 0;
    int y0 = 0;
};
SMoviePicture MoviePictureGeometry(int width, int height);
