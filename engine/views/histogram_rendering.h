#pragma once
// The histogram picture of an RGB16 image: the luminance as a filled area shaded black to
// white across the picture, the three channels tinting the area above it and as
// outlines, on a dark background (0xFF202020) with a dotted grid (0xFF606060).

#include <cstdint>

// A line of opaque colour from (x0, y0) to (x1, y1) into an ARGB32 picture of width x
// height with rows of rowLength pixels, in at most `height` steps; pixels outside the
// picture are skipped. Returns 0, or -2 when dst is null.
int MP_UI_DrawLineARGB32(uint32_t *dst, int rowLength, int width, int height, float x0, float y0, float x1, float y1,
                         int red, int green, int blue);

// Draws the histogram of src (srcWidth x srcHeight, sampled on every 4th or more row and
// column) into dst (width x height, rows of dstRowLength pixels): one bin per column,
// smoothed from 50 columns on, the four curves shown by their switches, as running sums
// when `cumulative` is set, with the grid at fifths when `fullGrid` is set and only the
// outer frame otherwise. Returns 0; -2 when src or dst is null (with dst given, the
// background and grid are still drawn); -1 when its work arrays cannot be had.
int MP_UI_RenderHistogram(const uint16_t *src, uint32_t *dst, int dstRowLength, int srcWidth, int srcHeight, int width,
                          int height, int showLuminance, int showRed, int showGreen, int showBlue, int cumulative,
                          int fullGrid);
