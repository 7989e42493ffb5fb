#pragma once
// Masks from a picked position: everything that resembles the picked spot in colour,
// luminance or detail is selected, the mask value falling linearly from 65535 at the
// spot's own value to 0 at the tolerance. The image is analysed once per size and kind
// in the create-mask buffer (masks/create_mask_buffer.h) and reused for every pick.
//
// Images are RGB16 (width x height pixels), masks mono16 planes of the same size. A
// position outside the image is taken at the nearest image pixel.

#include <cstdint>

// Per channel the integer mean over the (2r + 1)^2 window around (x, y), coordinates
// clamped to the image (edge pixels count several times). All three 0 for a missing
// buffer or an empty size; each output may be null.
void MP_CalcRGB16MeanAtPos(int x, int y, int width, int height, const uint16_t *buffer, int radius, int *outR,
                           int *outG, int *outB);

// The three selections. replace = 1 writes the new mask over the old one, anything else
// keeps the larger of the two. The tolerance t (0..1, held there) sets where the fall-off
// reaches 0. Result: 0; -2 (MP_ZEROPOINTER) for a missing mask or image; -99 (MP_BADSIZE)
// for a width or height below 1; -1 (MP_OUTOFMEMORY) when the scratch area or the
// create-mask buffer cannot be had; -10 (MP_ABORTED) when the engine's cancel flag is set.
// The mask is unchanged unless the result is 0.
int MP_UI_CreateMaskAtPosFromColor(int replace, int x, int y, int width, int height, uint16_t *mask,
                                   const uint16_t *image, float tolerance);
int MP_UI_CreateMaskAtPosFromLuminance(int replace, int x, int y, int width, int height, uint16_t *mask,
                                       const uint16_t *image, float tolerance);
int MP_UI_CreateMaskAtPosFromDetail(int replace, int x, int y, int width, int height, uint16_t *mask,
                                    const uint16_t *image, float tolerance);

// The painter's entry: pick mode 1 colour, 2 luminance, 3 detail; add = 1 adds to the mask,
// anything else replaces it. The called routine's result, -99 for another pick mode.
int MP_UI_CreateMaskAtPos(int pickMode, int add, int x, int y, int width, int height, uint16_t *mask,
                          const uint16_t *image, float tolerance);
