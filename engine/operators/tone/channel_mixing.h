#pragma once
// Operators that rearrange a pixel's own channels: the negative ("Negativ") and the
// pairwise channel mix ("Farbkanäle mischen"). Source and destination may be one buffer;
// both return 0.

#include <cstdint>

struct MP_Params;

// Rows: 0 layer effect, 1 geometry. Every channel v becomes 65535 - v, exactly: twice
// gives back the input.
int32_t MP_calcPixelNegative(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Rows: 0 "Rot-Grün", 1 "Rot-Blau", 2 "Grün-Blau" (mixing amounts 0..1; 1 swaps the pair),
// 3 layer effect, 4 geometry. The three mixes run in this order, each on the channels the
// previous ones left, so the order matters.
int32_t MP_calcPixelColorExchange(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
