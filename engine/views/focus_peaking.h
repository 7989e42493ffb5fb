#pragma once
// Focus peaking: where the result is sharp. Local contrast is measured on a grey plane of
// the image ((R + G + B) / 3) as the absolute differences of a pixel to its eight
// neighbours, the plane's edge repeated outwards. The routines work in the engine's
// scratch buffer and must not run beside its other users.

#include <cstdint>

// The grey plane (Mono16) of an RGB48 image, in row bands on the workers.
void MP_MT_RGB16ToGrey16(int width, int height, const uint16_t *src, uint16_t *dst);

// Tints in place every pixel whose largest neighbour difference reaches threshold
// (0..65535) with the colour (0..255 each) in proportion to its mean difference, and
// turns every other pixel grey. Nothing happens when the scratch buffer cannot be had.
void MP_UI_CalcFocusPeakingOverlay(int width, int height, uint16_t *image, int red, int green, int blue,
                                   int threshold);

// A grey sharpness mask (RGB48, three equal channels) of the mean neighbour difference
// raised to exponentSlider / 65535 + 0.5. Nothing happens when the scratch buffer cannot
// be had.
void MP_UI_CalcFocusPeakingMask(int width, int height, const uint16_t *image, uint16_t *mask, int exponentSlider);
