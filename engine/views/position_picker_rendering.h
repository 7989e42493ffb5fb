#pragma once
// The position picker's picture and the helpers that draw its grid, markers and lines
// into a 16-bit RGB work picture (three values per pixel). Lines and markers clip to the
// picture. GUI thread only: the work picture lives in the engine's scratch buffer.

#include <cstdint>

// Square marker of half-size halfSize at (cx, cy), the centre first kept one pixel inside
// the picture: 0x3FFF on its edge, 0xFFFF inside, corners left out.
void MP_UI_DrawPickerSquare(int cx, int cy, int viewWidth, int viewHeight, int rowLength, int halfSize, uint16_t *work);
// The same marker mixed over the picture with opacity 0..1 (in 256ths).
void MP_UI_BlendPickerSquare(int cx, int cy, int viewWidth, int viewHeight, int rowLength, int halfSize, uint16_t *work,
                             float opacity);
// A dotted grid of cells x cells: outer lines 0xBFFF, inner lines brighten the picture
// halfway to white.
void MP_UI_DrawPickerGrid(uint16_t *work, int viewWidth, int viewHeight, int rowLength, int cells);

// Lines in a packed work picture of viewWidth x viewHeight: one pixel per unit of length
// (three by three for the thick line); the blend mixes the colour in with opacity 0..1.
// Return 0, or -2 for a null picture.
int MP_UI_DrawLineRGB48(uint16_t *work, int viewWidth, int viewHeight, float x0, float y0, float x1, float y1, int red,
                        int green, int blue);
int MP_UI_BlendLineRGB48(uint16_t *work, int viewWidth, int viewHeight, float x0, float y0, float x1, float y1, int red,
                         int green, int blue, float opacity);
int MP_UI_DrawThickLineRGB48(uint16_t *work, int viewWidth, int viewHeight, float x0, float y0, float x1, float y1,
                             int red, int green, int blue);

// The gradation curve through the six points (x, y pairs, y up) over a grid of 5 cells,
// tinted by kind (1 and 5 red, 2 and 6 green, 3 and 7 blue), blue where it falls below 0
// and orange where it rises above 1, with half-opaque markers on the points. Returns 0,
// or -2 for a null picture.
int MP_UI_RenderPickerCurve(uint16_t *work, int viewWidth, int viewHeight, int rowLength, const float *points,
                            int kind);

// The picker's picture for one mode into dst (ARGB32, viewWidth x viewHeight, packed).
// points: six (x, y) fractions of the view; in colour mode values 2..4 are the picked
// colour (0..1). The image (RGB48, may be null) is shown grey behind the marks when
// showImage is set; fill paints the fill colour (16-bit channels) first. pointStyle 1
// draws a spoked disc, 2 the sample picture, 3 a horizontal line; kind chooses the
// curve's channel and ramp (0..3 linear with ticks, 4..7 quadratic); diagonal adds the
// identity line behind the curve. Returns -2 when dst or the work picture is missing,
// else 0.
int MP_UI_RenderPositionPicker(int imageWidth, int imageHeight, const uint16_t *image, int viewWidth, int viewHeight,
                               uint32_t *dst, const float *points, int fillRed, int fillGreen, int fillBlue, int fill,
                               int showImage, int pointMode, int lineMode, int triangleMode, int curveMode,
                               int colourMode, int pointStyle, int kind, int diagonal);
