#pragma once
// The before/after pictures of the compare dock and of the post-processing dock's
// magnifier: the split picture with its luminance marking, the luminance bar under it,
// and 1:1 crops of the unprocessed image and the result. Pictures are ARGB32
// (0xAARRGGBB); images RGB48. Luminance thresholds are fractions 0..1; the marking modes
// are 0 none, 1 bands of 1/22 around either threshold, 2 between the thresholds, 3 at or
// outside them.

#include <cstdint>

// Fits imageA and imageB (both imageWidth x imageHeight) into the packed labelWidth x
// labelHeight picture dst and splits them along the line (x0, y0)-(x1, y1), given as
// fractions of the fitted image: image A (through the display gamma when gammaA is set)
// left of or above the line, image B right of or below it; swapSides exchanges the
// images with their gamma flags. Marked tones are inverted on a cross-hatch; colour 0
// shows grey. Outside the image the view background colour. Row bands on the workers;
// call from the GUI thread, one at a time. Returns 1, or 0 when a buffer is missing.
int MP_UI_RenderCompareLabel(int labelWidth, int labelHeight, uint32_t *dst, int imageWidth, int imageHeight,
                             const uint16_t *imageA, const uint16_t *imageB, int gammaA, int gammaB, float x0,
                             float y0, float x1, float y1, int swapSides, float lumLow, float lumHigh, int lumMode,
                             int colour);

// A grey ramp of width x height with ten tick columns, the marked levels hatched in
// diagonal stripes shifted by phase rows. Returns 1, or 0 for a null dst or a size of 0
// or less.
int MP_UI_RenderLuminanceBar(int width, int height, uint32_t *dst, float lumLow, float lumHigh, int lumMode,
                             int phase);

// The magnifier: viewWidth x viewHeight pixels (rows of dstRowLength) around the relative
// position (relX, relY) of the two images, 1:1. Mode 0 shows one area, before on the
// left half and after on the right; mode 1 the same area twice side by side; any other
// mode no image. Pixels beyond the image are black with alpha 63. A darkened frame, a
// lighter centre line in the frame colour and, when locked, a dashed frame. Returns 0,
// or -2 for a null dst.
int MP_UI_RenderRadar(uint32_t *dst, int viewWidth, int viewHeight, int dstRowLength, float relX, float relY,
                      int imageWidth, int imageHeight, const uint16_t *before, const uint16_t *after, int mode,
                      int locked);

// The magnifier without images: background colour with the centre line. Returns 0, or -2
// for a null dst.
int MP_UI_RenderRadarEmpty(uint32_t *dst, int width, int height, int dstRowLength);
