#pragma once
// The histogram pictures: of an RGB16 image, the luminance as a filled area shaded black
// to white across the picture, the three channels tinting the area above it and as
// outlines; of the focus-peaking contrast, tinted bars. Both on a dark background
// (0xFF202020) with a dotted grid (0xFF606060).

#include <cstdint>

// A line of opaque colour from (x0, y0) to (x1, y1) into an ARGB32 picture of width x
// height with rows of rowLength pixels, in at most `height` steps; pixels outside the
// picture are skipped. Returns 0, or -2 when dst is null.
int MP_UI_DrawLineARGB32(uint32_t *dst, int rowLength, int width, int height, float x0, float y0, float x1, float y1,
                         int red, int green, int blue);

// The curves of the histogram of src in `curves`: red, green, blue and luminance, width + 1
// bins each, one after the other. Every 4th or more row and column is sampled, a bin
// holds the samples of width x v / 65536; from 50 bins on each bin becomes 64 times the
// mean of its neighbourhood; with `cumulative` the running sums. Returns the
// neighbourhood's radius (0 without smoothing), or -1 when memory is short.
int MP_UI_CalcHistogramCurves(const uint16_t *src, int srcWidth, int srcHeight, int width, int cumulative,
                              int64_t *curves);

// Draws the histogram of src (srcWidth x srcHeight, sampled on every 4th or more row and
// column) into dst (width x height, rows of dstRowLength pixels): one bin per column,
// smoothed from 50 columns on, the four curves shown by their switches, as running sums
// when `cumulative` is set, with the grid at fifths when `fullGrid` is set and only the
// outer frame otherwise. Returns 0; -2 when src or dst is null (with dst given, the
// background and grid are still drawn); -1 when its work arrays cannot be had.
int MP_UI_RenderHistogram(const uint16_t *src, uint32_t *dst, int dstRowLength, int srcWidth, int srcHeight, int width,
                          int height, int showLuminance, int showRed, int showGreen, int showBlue, int cumulative,
                          int fullGrid);

// The distribution of local contrast (the largest neighbour difference, focus_peaking.h)
// of image, sampled more sparsely for larger images and without its outermost ring, as
// smoothed bars of width x height (rows of dstRowLength) scaled by the 0.33rd power; the
// bars from the threshold (0..65535) on are tinted with the colour. Returns 1; 0 when a
// buffer is missing or the scratch buffer cannot be had.
int MP_UI_RenderFocusPeakingHistogram(uint32_t *dst, int width, int height, int dstRowLength, const uint16_t *image,
                                      int imageWidth, int imageHeight, int red, int green, int blue, int threshold);
