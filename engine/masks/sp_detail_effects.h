#pragma once
// The standard effects of the selective painter that look at a pixel's surroundings:
// Blur (a blurred copy of the source blended in), Sharpen (a stretch against the local
// luminance range), Details and Details_Neg (local contrast raised or lowered against a
// blurred luminance), Beauty (a milder Details_Neg for skin) and Redeyes (red pulled
// toward green and blue).
//
// Each is a step of MP_UI_CalcSPEffects in the composite's entry form: it processes the
// destination pixels x0 <= x < x1, y0 <= y < y1 in place, reading the slot's mask through
// the column and row maps, weighted by opacity x mask value (opacity held to 0..1); a
// mask value of 0 leaves the pixel. `scratch` is the composite's scratch image
// (out_width x out_height x 3 values):
//  - Blur reads the whole source blurred, which the composite puts there before the step;
//  - Sharpen, Details, Details_Neg and Beauty build their own luminance plane of the
//    destination (in its state when they run) into it first;
//  - Redeyes does not use it.
// `smartMode` 0 selects the plain variant, any other value the smart one (Blur and
// Redeyes have only one). A missing block, destination, mask or scratch image, or a slot
// outside 0..14, leaves the image as it was.

#include <cstdint>

struct SPEffectParams;

void MP_CalcSPEffects_Blur(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1, const int32_t *columnMap,
                           const int32_t *rowMap, uint16_t *scratch, int32_t smartMode);
void MP_CalcSPEffects_Sharpen(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                              const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch, int32_t smartMode);
void MP_CalcSPEffects_Details(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                              const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch, int32_t smartMode);
void MP_CalcSPEffects_Details_Neg(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                  const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch,
                                  int32_t smartMode);
void MP_CalcSPEffects_Beauty(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1, const int32_t *columnMap,
                             const int32_t *rowMap, uint16_t *scratch, int32_t smartMode);
void MP_CalcSPEffects_Redeyes(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                              const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch, int32_t smartMode);
