#pragma once
// Small pictures of option and tool widgets, drawn on the calling thread into ARGB32
// pictures of width x height with rows of rowLength pixels; every pixel written is opaque.
// Float colours 0..1 become bytes by trunc(255 x v), limited to 0..255.

#include <cstdint>

// The colour wheel: pixel (c, r) shows MP_UI_ColorWheelToRGB at (c / width, r / height).
// Returns 0, or -2 for a null dst.
int MP_UI_RenderColorWheel(uint32_t *dst, int width, int height, int rowLength);
// The same wheel in grey: the weighted sum of its channels.
int MP_UI_RenderLuminanceWheel(uint32_t *dst, int width, int height, int rowLength, float weightRed, float weightGreen,
                               float weightBlue);

// The display-quality icon: a white super-ellipse on dark grey with a white cross through
// the centre; quality 1 draws an ellipse, 2 a diamond, values below 1 squarer shapes.
int MP_UI_RenderQualityIcon(uint32_t *dst, int width, int height, int rowLength, float quality);
// The optimise icon: the area under x^power filled with a grey ramp from left to right.
int MP_UI_RenderOptimizeIcon(uint32_t *dst, int width, int height, int rowLength, float power);

// The white-balance strip: one colour temperature per column from kelvinLow to kelvinHigh,
// and a marker at the fraction `marker` of the width (inverted, with a light left and a
// dark right edge). Returns the temperature at the marker, or -2 for a null dst.
float MP_UI_RenderColorTemperatureStrip(uint32_t *dst, int width, int height, int rowLength, float kelvinLow,
                                        float kelvinHigh, float marker);

// The interface style colour field: hue from left to right, darker and greyer downwards
// (brighter throughout with bright set), and a small square marker at the fractions
// (markerX, markerY). Returns the field colour under the marker as 0xRRGGBB, or 0x5F5F5F
// for a null dst or a marker outside the picture.
int MP_UI_RenderStylePreview(uint32_t *dst, int width, int height, int rowLength, float markerX, float markerY,
                             int bright);
// Where in such a field of width x height the colour 0xRRGGBB lies closest (sum of the
// channel differences): the first closest pixel, as fractions (column / width,
// row / height); (0.5, 0.5) for a field without pixels. Nothing for a null output.
void MP_UI_FindStyleColorPosition(int width, int height, int colour, int bright, float *x, float *y);
