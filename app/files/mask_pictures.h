#pragma once
// A decoded picture taken as a selective painter's mask (a single-mask file, or any picture
// the user loads into the selected mask).

#include <FreeImage.h>

#include <cstdint>

// The picture stretched to width x height (Catmull-Rom, whatever its own size) and turned
// into grey values, each the integer mean of the pixel's 16-bit red, green and blue. False
// when the picture cannot be stretched or converted or the mask has no size; the mask is
// then left as it was.
bool ConvertFiBitmapToMask(FIBITMAP *bitmap, int width, int height, uint16_t *mask);
