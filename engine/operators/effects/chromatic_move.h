#pragma once
// Lens-like radial scalings about the picture's centre (catalogue type "geometry"): the
// factor of each pixel grows or falls with its distance r from the "Position" point,
// measured in units of the shorter side (dx = (x / w - px) w / m, dy = (y / h - py) h / m,
// m = min(w, h)), while the scaling itself is always about (w / 2, h / 2):
// x' = (x - w / 2) f + w / 2, y' = (y - h / 2) f + h / 2. Samples are bilinear in 14-bit
// fixed point, per channel.
//
// "Chromatische Verschiebung" (MP_calcPixelChromaticMove) gives each channel its own
// factor f = k / sqrt(k^2 + r^2), k = shift + 10 - 8 c, so that the channels drift apart
// towards the edges like the lateral colour error of a lens. Rows: 0 "Beugung" (c =
// (p + 0.001)^0.125), 1 "Rot", 2 "Grün", 3 "Blau" (shift = 0.25 p / c), 4 "Position",
// 5 layer effect, 6 geometry. A channel whose sample point leaves the picture is 0.
//
// "Linsenkorrektur" (MP_calcPixelLensCorrection) bends straight lines into a barrel or a
// pincushion, or straightens them. Row 0 "Stärke" (s = p - 0.5; k = 9.5 (2 |s|)^0.125, d =
// 10 - k, H = sqrt(r^2 + d^2): f = H / d below the middle ("Tonne"), d / H above it
// ("Kissen"), 1 at it; the factor is corrected by 1 / (0.4 (2 |s|)^4 + 1), or its inverse
// above the middle), 1 "Position", 2 layer effect, 3 geometry. A pixel whose sample point
// is not strictly inside the last column and row is black.
//
// Slider values from a preset are held to 0..1 and a position that is no number takes
// the middle. The result is built
// aside, so source and destination may be one buffer. Each returns 0, -1 when the work
// image cannot be had, MP_BADSIZE for pixels other than RGB16, or MP_ABORTED when the
// engine's abort flag cut the run short (the destination is untouched in those cases).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelChromaticMove(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelLensCorrection(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
