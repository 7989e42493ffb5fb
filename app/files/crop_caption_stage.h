#pragma once
// The stage the image writer runs before it encodes: cut the chosen rectangle out of the
// image, burn the caption into it (full-intensity text with a soft dark shadow and an
// optional darkened box behind it) and scale the result to the requested size.

#include <QString>

#include <cstdint>
#include <memory>

class QPainter;

// What the stage applies; the save commands fill it from the crop window's description.
struct SCropCaptionScale {
    // The selection as fractions of the image width (left, right) and height (top, bottom).
    float left = 0.0f;
    float top = 0.0f;
    float right = 1.0f;
    float bottom = 1.0f;
    float aspect = -1.0f; // width / height to keep; 0 or less is free
    QString text;         // the caption; empty for none
    QString font = QStringLiteral("Arial");
    int textSize = 1; // 0 small, 1 medium, 2 large; any other value paints no caption
    bool textBottom = true;
    bool textBackground = false;
    int targetWidth = -1; // the final size; either below 1 means no scaling
    int targetHeight = -1;
};

// A rectangle of image pixels; right and bottom are exclusive.
struct SCropRect {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The selection in pixels of a width x height image (products in single precision,
// truncated and kept inside the image), narrowed about its centre to the aspect when one
// is set (within 0.001 of 1 it is made square on its shorter side) and shifted back into
// the image where that pushed it out. The result may be empty for a bad selection.
SCropRect CalcCropRect(const SCropCaptionScale &crop, int width, int height);

// Paints the caption of crop in white (opaque, composition mode Source, no background)
// onto the whole paint device: font of the caption's family at min(device width, device
// height) / 40, 30 or 20 points by the size class, between margins of device height / 20
// (at least 1 pixel) at top and bottom, centred at the bottom or the top.
void PaintCropCaption(QPainter &painter, const SCropCaptionScale &crop);

// The image that leaves the stage: the caller's own pixels when nothing applied, else
// pixels the stage owns.
struct SStagedImage {
    const uint16_t *pixels = nullptr; // RGB16, rows top to bottom
    int width = 0;
    int height = 0;
    std::unique_ptr<uint16_t[]> storage;
};

// Crops, captions and scales image (RGB16, width x height). Where memory for the crop is
// not to be had the uncropped image goes on (with a message on progress step 4); where
// the scaled image is not, the unscaled one does.
SStagedImage RunCropCaptionScale(const SCropCaptionScale &crop, const uint16_t *image, int width, int height);
