#pragma once
// Colour operators with one tone curve per channel, looked up at the channel's own level:
// power curves ("Farbkanal Gamma"), power curves with coupled exponents ("Farbbalance")
// and normalised S-curves (the internal kernel MP_calcPixelSigmoidColor). Source and
// destination may be one buffer; all return 0.
//
// A slider s (0..1) gives the exponent (1 - s) x 1.99 + 0.005: 0.5 gives 1 (the identity
// up to the truncation of the write), 0 gives 1.995 (darker), 1 gives 0.005 (every level
// above 0 lifted to 0.94 or more).

#include <cstdint>

struct MP_Params;

// Rows: 0 "Gamma Rotanteil", 1 "Gamma Grünanteil", 2 "Gamma Blauanteil", 3 layer effect,
// 4 geometry.
int32_t MP_calcPixelGammaColor(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Rows: 0 "Cyan-Rot", 1 "Magenta-Grün", 2 "Gelb-Blau", 3 layer effect, 4 geometry. Each
// channel's exponent is lowered by half the other two channels' deviations from 1 and
// clamped to 0..4, so moving one slider off its centre also brightens the other channels.
int32_t MP_calcPixelColorBalance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Rows: 0 red shape, 1 red strength, 2 green shape, 3 green strength, 4 blue shape,
// 5 blue strength (0..1 each), 6 layer effect, 7 geometry. A channel x becomes
// (s(x) - s(0)) / (s(1) - s(0)) with s(x) = 1 / (1 + exp(-(2 x^g - 1) k)), g = 1.5 - shape,
// k = 3 strength + 1: 0 stays 0, 1 stays 1, steepest where x^g = 0.5.
int32_t MP_calcPixelSigmoidColor(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
