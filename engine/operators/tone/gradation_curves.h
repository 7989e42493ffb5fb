#pragma once
// Gradation curves: the image's tones through curves drawn as six control points (a
// natural cubic spline, see core/tone_curve.h). Each curve becomes a 65536-entry gain
// table once per run; every pixel looks up the gain at its luminance and multiplies its
// channels with it, so the luminance follows the curve while the ratios of the channels
// stay (one curve) or are shifted by the channel curves (three curves, all looked up at
// the pixel's luminance, not at the channel's own level).
//
// Rows:
//   "Gradationskurve" and "Gradationskurve (logarithm.)": 0 curve, 1 layer effect, 2 geometry;
//   "Farbkanal Gradation" and "Farbkanal Gradation (logarithm.)": 0 red, 1 green, 2 blue
//     curve, 3 layer effect, 4 geometry.
// The logarithmic variants first square all twelve values of each curve row in place in
// the caller's record (a point drawn at (x, y) acts at level x^2 with output y^2), so a
// caller that runs one twice passes a fresh record each time.
//
// A pixel whose luminance index is 0 becomes black: the gain there is 0. The two
// single-curve operators take the luminance from the colour map while the engine option
// bits are positive. Source and destination may be one buffer.

#include <cstdint>

struct MP_Params;

// Gain table in a static table of the engine; runs without the colour map when that
// cannot be had. Always returns 0.
int32_t MP_calcPixelGradationLagrange(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// `times` runs of MP_calcPixelGradationLagrange with the record, the first from the source
// into the destination, the others in the destination; in one pass over the pixels for
// two to four runs when the record asks for no final mix and the colour map is not in
// use. Leaves the record as it is. Always returns 0.
int32_t MP_calcPixelGradationLagrangeRepeated(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                              const MP_Params *params, int times);

// Gain table in the engine's scratch buffer; the colour map is needed whatever the option
// bits. Returns -1 (the curve already squared, the destination untouched) when either
// cannot be had.
int32_t MP_calcPixelLogGradationLagrange(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                         MP_Params *params);

// The three gain tables in the engine's scratch buffer; -1 when it cannot be had.
int32_t MP_calcPixelColorGradation(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelLogColorGradation(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
