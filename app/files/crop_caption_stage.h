#pragma once
// The stage the image writer runs before it encodes: cut the chosen rectangle out of the
// image, burn the caption into it (full-intensity text with a soft dark shadow and an
// optional darkened box behind it) and scale the result to the requested size.

#include "files/crop_data.h"

#include <cstdint>
#include <memory>

// The image that leaves the stage: the caller's own pixels when nothing applied, else
// pixels the stage owns.
struct SStagedImage {
    const uint16_t *pixels = nullptr; // RGB16, rows top to bottom
    int width = 0;
    int height = 0;
    // Pixels from the start of one row to the next: wider than the image where a plain
    // crop is a window into the caller's picture, which is then not copied at all.
    int rowPixels = 0;
    std::unique_ptr<uint16_t[]> storage;
    // The memory for the crop, its caption or the scale was not to be had (a message on
    // progress step 4 says which): nothing is to be written, as a picture without what
    // was asked of it would pass for the saved result. The pixels are then null.
    bool failed = false;

    int RowPixels() const { return rowPixels > 0 ? rowPixels : width; }
    const uint16_t *Row(int y) const { return pixels + size_t(y) * size_t(RowPixels()) * 3; }
};

// Makes the rows of a windowed image follow each other without gaps (a copy the stage
// owns); false when the memory is not to be had. A packed image is left as it is.
bool PackStagedImage(SStagedImage &staged);

// Crops (CalcCropRect), captions and scales image (RGB16, width x height): the caption
// with a soft shadow and, when asked, a darkened box behind it; the scale to
// iTargetWidth x iTargetHeight when both are at least 1 and differ from the cropped size.
// Where the memory for any of them is not to be had the result is failed, with an error
// on progress step 4.
SStagedImage RunCropCaptionScale(const SCropData &crop, const uint16_t *image, int width, int height);
