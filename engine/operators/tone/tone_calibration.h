#pragma once
// "Farbwert kalibrieren": raises or lowers each channel and the luminance around the level
// of a picked colour. Each of the four curves (red, green and blue through "Farbkanal
// Gradation", then the luminance through "Gradationskurve") has two points on either side
// of the picked level c: x = 0.54 c, 0.9 c, c + 0.1 (1 - c), c + 0.46 (1 - c). With the
// slider value v = 2 p - 1 and k = 1 (c exactly 0.5 or v = 0), c (v > 0) or 1 - c (v < 0),
// the inner points move by b = 0.5 v k and the outer ones by a = 0.5 w v k (w = 0.4 g +
// 0.1 from "Glättung"): lifted toward 1 as (1 - u) x + u for v >= 0, scaled toward 0 as
// (1 - |u|) x for v < 0. The hidden switch "Anzeige" (from 0.5 on) draws the four curves
// into the result (red, green and blue into their channel, the luminance into all three),
// as marks of five pixels that keep a one-pixel margin; images smaller than 3 x 3 get no
// marks.
// Rows: 0 "Rot", 1 "Grün", 2 "Blau", 3 "Luminanz", 4 "Glättung", 5 "Anzeige", 6 colour
// "Farbton" (the picked colour, each channel clamped to 0.01..0.99; the luminance level is
// their mean), 7 layer effect, 8 geometry.
//
// Progress 0.9 before the final mix and 1.0 at the end. Returns 0 whatever the chained
// operators return, or -1 with the destination untouched (progress 1.0) when the work
// image or the display tables cannot be had. Source and destination may be one buffer.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelToneCalibrate(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The six points (x, y alternating) of the curve for picked level c, slider value v
// (-1..1) and spread w.
void MP_ToneCalibrationCurve(float c, float v, float w, float (&points)[12]);
