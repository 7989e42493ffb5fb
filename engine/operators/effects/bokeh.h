#pragma once
// "Bokeh" and "Licht-Bokeh": the blur of an out-of-focus lens, in which every pixel spreads
// into the shape of the aperture and bright pixels weigh more. The aperture is a picture
// in a texture slot (its green channel), turned by the "Winkel" slider; the blur runs on a
// copy of the image scaled down by the working scale q (0.3..0.5 from "Präzision") and is
// enlarged bilinearly into the result.
//
// Rows (both): 0 "Typ" (slot 68 + (int)(p x 31 + 0.05) for the bokeh, 660 + (int)(p x 17 +
// 0.05) for the light bokeh), 1 "Unschärfe" (stamp size texture width x p x
// previewscalingfactor x 5 x q working pixels), 2 "Winkel", 3 "Leuchten" (highlight weight
// luminance^(2 p), or ^(8 p) for the light bokeh, which also darkens the image by
// value^(1.5 p + 1) and adds the blurred light through value^(9 p + 1) with strength p),
// 4 "Sättigung" (b = (1 - p) x 2 - 1: the blurred colour moves to its grey by b), 5
// "Präzision", 6 layer effect, 7 geometry (the opacity also shrinks the aperture with its
// square).
//
// Only the processor runs them, by kernel name. Source and destination may be the same.
// Returns 0; -1 when the slot holds no picture or memory cannot be had, MP_BADSIZE when the
// slot is not an RGB48 picture of at most MP_APERTURE_MAX_SIDE pixels a side, MP_ABORTED
// when the run was aborted: in every one of these cases the destination is untouched. A
// picture of width or height 0, or one whose green channel holds no aperture, leaves the
// image as it is.

#include <cstdint>

struct MP_Params;

constexpr int MP_BOKEH_FIRST_SLOT = 68;
constexpr int MP_BOKEH_SLOT_COUNT = 32;
constexpr int MP_LIGHT_BOKEH_FIRST_SLOT = 660;
constexpr int MP_LIGHT_BOKEH_SLOT_COUNT = 18;
// The largest aperture side: the stamp grows with it, and the cost of a pixel with its
// square.
constexpr int MP_APERTURE_MAX_SIDE = 256;

int32_t MP_calcPixelBokehBlur(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelBokehLight(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The aperture mask of a turned aperture picture (texWidth x texHeight RGB16): mask[r][c]
// is the high byte of the green value at row texHeight - 1 - r, column texWidth - 1 - c
// (the picture turned by half a turn); first[r] and last[r] are the first and the last
// column of mask row r above 8, texWidth and 0 for a row without one. Returns whether any
// row holds aperture.
bool MP_BokehApertureMask(const uint16_t *turned, uint8_t *mask, int32_t *first, int32_t *last, int texWidth,
                          int texHeight);
