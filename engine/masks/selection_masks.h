#pragma once
// Mask operators that narrow the engine's selection mask. Each builds a mask of its own
// in the work mask (65535 = selected), inverts it when its invert row is 0.6 or more,
// takes the per-pixel minimum of it and the selection mask into the selection mask and,
// with a display row above 0, paints the selection into the image as grey. They change
// no other pixel. Source and destination are the same image in the pipeline; the two
// bytes-per-pixel arguments are not read.
//
// Result: 0, -2 when the selection mask or the work mask does not exist (nothing is
// written then), -1 when a plane of their own cannot be had.

#include <cstdint>

struct MP_Params;

// Rows: 0 shape value, 1 smoothing (x 50 px x preview scale), 2 luminance emphasis
// (0.5 neutral), 3 invert, 4 display. The selection is stretched to the full range after
// the minimum.
int32_t MP_calcPixelMaskDetail(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                               MP_Params *params);
int32_t MP_calcPixelMaskSaturation(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                   MP_Params *params);
// Rows: 0 smoothing, 1 emphasis, 2 invert, 3 display, 4 six-point curve over the luminance.
int32_t MP_calcPixelMaskGradation(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                  MP_Params *params);
// As the detail mask, with row 5 a floor factor x: below 1 the own mask is lifted to
// value x x + (1 - x) x 65535 after the inversion, and the selection is stretched only
// when x is 1 or more.
int32_t MP_MaskDetailWithFloor(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                               MP_Params *params);

// Colour classes. Rows: 0 strength, 1 smoothing, 2 invert, 3 display (the sky adds row 4,
// value 1 the horizon height, 0 at the top). The skin-protection mask is white everywhere
// but on skin tones.
int32_t MP_calcPixelMaskProtectSkin(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                    MP_Params *params);
int32_t MP_calcPixelMaskSky(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                            MP_Params *params);
int32_t MP_calcPixelMaskGrass(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                              MP_Params *params);

// Geometry; the image is not read. Vignette rows: 0 radius, 1 invert, 2 display,
// 3 centre x, y. Gradient rows: 0 width, 1 invert, 2 display, 3 line x1, y1, x2, y2.
// Exponential vignette rows: 0 radius, 1 exponent value e (exponent (e + 1)^2), 2 invert,
// 3 display, 4 centre x, y; the floor variant adds row 5 a floor factor as above.
int32_t MP_calcPixelMaskVignette(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                 MP_Params *params);
int32_t MP_calcPixelMaskGradient(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                 MP_Params *params);
int32_t MP_calcPixelMaskExpVignette(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                    MP_Params *params);
int32_t MP_MaskExpVignetteWithFloor(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                    MP_Params *params);

// Passes over mono16 planes shared by the mask operators, on the task list 0.
void MP_MT_InvertGrey16(uint16_t *mask, int width, int height);
// selection = min(selection, mask)
void MP_MT_MinGrey16(const uint16_t *mask, uint16_t *selection, int width, int height);
// value = trunc(value x floor + (1 - floor) x 65535); nothing when floor >= 1.
void MP_MT_LiftGrey16(uint16_t *mask, int width, int height, float floor);
// Each sample moves toward the mask grey: (s x (16384 - c) + c x m) >> 14, nothing below c = 3.
void MP_MT_ShowGrey16OnRGB16(const uint16_t *mask, uint16_t *image, int width, int height, int strength);
// One pass of the 3 x 3 median (edges repeat their outer pixels); false when the scratch
// plane cannot be had, the mask then stays as it was.
bool MP_MT_CalcSPGrey16Median(uint16_t *mask, int width, int height);
