#pragma once
// "Weißkorrektur": tints and brightens the whites and the blacks separately with tone
// curves around the image's median luminance m (from a 16384-bin histogram of every
// third row and column, m = median / 16384 x 2 - 1). Four chained steps, each skipped
// while its sliders stand within 0.001 of the middle:
//   white tint   "Farbkanal Gradation", inner points x = 0.2 + 0.05 m, 0.5 + 0.12 m,
//                0.65 + 0.09 m, 0.8 + 0.04 m, lifted by 0.02, 0.05, 0.1, 0.15 times the
//                channel's amount (red (y + m) / 2, green (y + c) / 2, blue (m + c) / 2 of
//                the cyan, magenta and yellow values);
//   white level  "Gradationskurve" over the same points, lifted by the "Weiß" value;
//   black tint   points x = 0.2 - 0.04 m, 0.35 - 0.09 m, 0.5 - 0.12 m, 0.8 - 0.05 m,
//                lifted by 0.15, 0.1, 0.05, 0.02 times the channel's amount;
//   black level  the same points lifted by the "Schwarz" value.
// Values: "Weiß" and "Schwarz" (2 p - 1) x 1.1, the colour sliders (1 - 2 p) x 1.1, so a
// colour slider at its left end adds its colour and at its right end the complement.
// Rows: 0 "Weiß", 1 "Cyan", 2 "Magenta", 3 "Gelb", 4 "Schwarz", 5 "Cyan", 6 "Magenta",
// 7 "Gelb", 8 layer effect, 9 geometry.
//
// Progress 0.3, 0.5, 0.8, 0.9 after the steps and 1.0 at the end. Returns 0 whatever the
// chained operators return, or -1 with the destination untouched (progress 1.0) when the
// work image cannot be had. Source and destination may be one buffer.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelBWcorrection(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
