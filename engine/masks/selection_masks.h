#pragma once
// Mask operators that narrow the engine's selection mask. Each builds a mask of its own
// in the work mask (65535 = selected), inverts it by its invert row (trunc(row + 0.4),
// so from 0.6 up), takes the per-pixel minimum of it and the selection into the
// selection and, with a display row of 3 / 16384 or more, paints the selection into the
// destination as grey. They change no other pixel: the pipeline blends every following
// operator through the selection with the image as it was before that operator.
//
// Entry form of the operators: width, height, source, destination (the same image in the
// pipeline), bytes per pixel of both (6), parameter record. Rows are p[r][0] in
// catalogue order, 0..1, unless stated.
//
// Result: 0; -2 (MP_ZEROPOINTER) when an image is missing or the selection and work masks
// do not exist for at least width x height pixels; -99 (MP_BADSIZE) for a pixel size other
// than 6; -1 when the luminance plane cannot be had; MP_ABORTED when the engine's abort
// flag is set (the destination is then as it was). Nothing is written before a refusal.

#include <cstdint>

struct MP_Params;

// "Maske entfernen": releases the mask set and returns 0, whatever it is given.
int32_t MP_calcPixelMaskRemove(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                               MP_Params *params);

// ---- Masks from the luminance plane. Common rows: 0 shape value s0, 1 smoothing (row x
// 50 px x preview scale), 2 luminance emphasis (0.5 neutral), 3 invert, 4 display. The
// weight w of a pixel goes through the shape curve ((1 - u) w + u)^k of s0 (a larger s0
// widens the selection) and the emphasis adds the bright or dark half of the luminance.
// The work mask is stretched to the full range (after a smoothing, before it too), and
// the selection again after the minimum.

// Detail mask of the luminance plane, sensitivity s0.
int32_t MP_calcPixelMaskDetail(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                               MP_Params *params);
// Detail mask of sensitivity 1 - s0, inverted below 0.6 of the invert row; the selection
// is softly eroded once at the end.
int32_t MP_calcPixelMaskNonDetail(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                  MP_Params *params);
// w = L / 65535.
int32_t MP_calcPixelMaskLuminance(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                  MP_Params *params);
// w = (largest - smallest channel) / largest.
int32_t MP_calcPixelMaskSaturation(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                   MP_Params *params);
// Row 5 a colour (values 2, 3, 4 red, green, blue): w = c^4, c the mean of the squared
// closeness 1 - |channel - target| of the three channels.
int32_t MP_calcPixelMaskColor(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                              MP_Params *params);
// w = max(0, 2 L / 65535 - 1), 1 - 2 |0.5 - L / 65535| and max(0, 1 - 2 L / 65535).
int32_t MP_calcPixelMaskHighlights(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                   MP_Params *params);
int32_t MP_calcPixelMaskMidtones(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                 MP_Params *params);
int32_t MP_calcPixelMaskShadows(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                MP_Params *params);
// The channel's share of the pixel, squared: (R / (R + G + B + 1))^2 and so on.
int32_t MP_calcPixelMaskChannelR(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                 MP_Params *params);
int32_t MP_calcPixelMaskChannelG(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                 MP_Params *params);
int32_t MP_calcPixelMaskChannelB(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                 MP_Params *params);
// Rows: 0 black point b (0.999 row), 1 white point h (0.999 row + 0.001, b + 0.001 when
// not above b), 2 smoothing, 3 emphasis, 4 invert, 5 display. Selected (no shape curve):
// the luminances b .. h.
int32_t MP_calcPixelMaskMinMax(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                               MP_Params *params);
// Rows: 0 smoothing, 1 emphasis, 2 invert, 3 display, 4 six-point curve over the
// luminance, which is the mask (no shape curve).
int32_t MP_calcPixelMaskGradation(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                  MP_Params *params);
// Block-artefact mask of sensitivity s0; rows 2 emphasis, 3 invert, 4 display; no
// smoothing.
int32_t MP_calcPixelMaskArtifacts(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                  MP_Params *params);
// The detail mask of the mask presets: row 5 a lift factor f; below 1 the work mask is
// lifted to v f + (1 - f) 65535 after the inversion and the selection is not stretched.
int32_t MP_CalcPresetMaskDetail(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                MP_Params *params);

// ---- Colour classes. Rows: 0 strength (x = row^0.75), 1 smoothing, 2 invert, 3 display;
// the sky adds row 4, value 1 the horizon height (0 at the top), above which its weight
// falls as 1 - (Y / horizon)^4. The work mask has one 3 x 3 median pass and the smoothing;
// neither mask is stretched.

int32_t MP_calcPixelMaskSkin(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                             MP_Params *params);
// White everywhere but on skin tones.
int32_t MP_calcPixelMaskProtectSkin(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                    MP_Params *params);
int32_t MP_calcPixelMaskSky(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                            MP_Params *params);
int32_t MP_calcPixelMaskGrass(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                              MP_Params *params);

// ---- Geometry, in image-relative coordinates (x and y scaled separately); the image is
// not read and nothing is stretched. Vignette rows: 0 radius r, 1 invert, 2 display,
// 3 centre x, y: 65535 (1 - sqrt(m)), m the squared distance over (sqrt 2 r + 0.01)
// (at most 1). Gradient rows: 0 width d, 1 invert, 2 display, 3 line x1, y1, x2, y2:
// white along the whole line, black from the distance (1 - g)^(1 / 2p), g = 0.99 - 0.99 d,
// p = 0.75 d + 0.25. Exponential vignette rows: 0 radius, 1 exponent value e (exponent
// (e + 1)^2), 2 invert, 3 display, 4 centre x, y.
int32_t MP_calcPixelMaskVignette(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                 MP_Params *params);
int32_t MP_calcPixelMaskGradient(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                 MP_Params *params);
int32_t MP_calcPixelMaskExpVignette(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                    MP_Params *params);
// The exponential vignette of the mask presets, with row 5 a lift factor as for
// MP_CalcPresetMaskDetail (the selection is never stretched here).
int32_t MP_CalcPresetMaskExpVignette(int32_t width, int32_t height, uint16_t *src, uint16_t *dst, int32_t, int32_t,
                                     MP_Params *params);
