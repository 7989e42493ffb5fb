#pragma once
// The selective painter's tone effects: standard-effect steps of the local-effect
// composite that change tone or colour pixel by pixel, without looking at neighbours.
// Each one weighs its change by the slot's opacity times its 16-bit mask value and
// works on destination pixels x0 <= x < x1, y0 <= y < y1 in place, reading the mask of
// mask size through the column and row maps, in the composite's row bands.
//
// Weights: e = trunc(opacity x 16384) with the opacity held to 0..1, m the mask value,
// k = (e x m) >> 16 (0..16383) and t = ((e x m) >> 14) / 65535 (0..1). A pixel whose mask
// value is 0 keeps its value in every step but the effect blend.
//
// All have the composite's entry form (masks/sp_effects.h); the scratch image is not
// used, and a nonzero smart mode selects the second variant where there is one. A
// missing block, destination, mask, map or (for the steps that read it) unprocessed
// image, a slot outside 0..14 or an empty rectangle changes nothing.

#include <cstdint>

struct SPEffectParams;

// Slot 0: the unprocessed picture painted back through the mask.
void MP_CalcSPEffects_OriginalBlend(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                    const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch,
                                    int32_t smartMode);
// Slot 1: darken along (0.999 c)^4; the smart variant darkens bright pixels more.
void MP_CalcSPEffects_Expose_Neg(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                 const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch, int32_t smartMode);
// Slot 2: brighten along the fourth root; the smart variant brightens dark pixels more.
void MP_CalcSPEffects_Expose(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1, const int32_t *columnMap,
                             const int32_t *rowMap, uint16_t *scratch, int32_t smartMode);
// Slot 3: raise colour intensity away from the channel mean; the smart variant favours
// weakly coloured pixels.
void MP_CalcSPEffects_ColorIntensity(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                     const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch,
                                     int32_t smartMode);
// Slot 4: lower colour intensity toward the channel mean; the smart variant weighs
// quadratically and takes more from strongly coloured pixels.
void MP_CalcSPEffects_ColorIntensity_Neg(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                         const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch,
                                         int32_t smartMode);
// Slot 5: the colour of the unprocessed picture at the brightness of the processed one.
void MP_CalcSPEffects_ColorShift(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                 const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch, int32_t smartMode);
// Slots 10 and 11: raise or lower contrast around 32767; the smart variant acts fully at
// mid-grey and fades out toward black and white.
void MP_CalcSPEffects_Contrast(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                               const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch, int32_t smartMode);
void MP_CalcSPEffects_Contrast_Neg(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                   const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch,
                                   int32_t smartMode);
// Slot 14: limits all earlier processing to the painted area. Every pixel of the
// rectangle is mixed back toward the unprocessed picture, also where the mask is 0; only
// k = 16383 (full mask at full opacity) keeps the pixel as it is.
void MP_CalcSPEffects_EffectBlend(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                  const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch,
                                  int32_t smartMode);
