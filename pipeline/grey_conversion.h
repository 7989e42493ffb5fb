#pragma once
// Pixel passes of the post-processing pipeline that are not catalogue operators and run
// on the processor only: the colour-filter grey conversion, the intensity blend and the
// blend of the unprocessed colours into the grey result. Images are interleaved RGB16;
// source and destination may be one buffer.

#include <cstdint>

// Grey spaces of the conversion.
enum EGreySpace { eGREY_RGB = 1, eGREY_HSV = 2, eGREY_HSL = 3, eGREY_LUMA = 4 };

// The three channel weights of a colour filter at hue position a (0..6, sector 0 red,
// 1 yellow, 2 green, 3 cyan, 4 blue, 5 magenta) and strength b (0..2.5), each 0..1.
void MP_CalcColorFilterWeights(float a, float b, float weights[3]);

// Grey conversion through a colour filter into all three channels of the destination.
// A space outside 1..4 leaves the destination as it was.
void MP_MT_CalcColorFilterGrey(int space, float a, float b, const uint16_t *source, uint16_t *destination, int width,
                               int height);

// image = before + (image - before) x f per channel in 13-bit fixed point, clamped:
// f = 1 keeps the image, 0 restores before, 2 doubles the change.
void MP_MT_BlendIntensity(const uint16_t *before, uint16_t *image, int width, int height, float f);

// Brings the colours of the unprocessed image back into the (grey) image by amount
// 0..1. Methods: 0 ratio to the channel mean, 1 HSV value, 2 HSL lightness, 3 ratio to
// the luma; another method leaves the image as it was.
void MP_MT_BlendOriginalColors(int width, int height, float amount, const uint16_t *unprocessed, uint16_t *image,
                               int method);
