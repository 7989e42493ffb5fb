#pragma once
// Colour scheme ("Farbschema"): gives the image the colour scheme of one of the small
// sample textures in slots 950 to 979 of the texture table. A 17 x 17 x 17 colour table
// is built from the sample's channel distributions and hues, the sliders act on that
// table, and the image is mapped through it.
//
// Rows: 0 sample (slot 950 + (int)(p x 29 + 0.05)), 1 intensity, 2 brightness,
// 3 contrast, 4 colour strength (0.5 neutral), 5 sky blue and 6 skin tones (1: coloured
// like the rest, 0: kept), 7 layer effect, 8 geometry.

#include <cstdint>

struct MP_Params;

constexpr int MP_COLOR_SCHEME_FIRST_SLOT = 950;
constexpr int MP_COLOR_SCHEME_COUNT = 30;

// Always returns 0. When the sample slot holds no RGB48 texture, or memory for the
// tables cannot be had, the destination is not written and no progress is reported.
int32_t MP_calcPixelColorHarmonic(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
