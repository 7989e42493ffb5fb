#pragma once
// "Mond" (MP_calcPixelMoon, catalogue type "artwork"): places a moon on the picture. A
// disc textured with the moon picture of texture slot 1 is shaded as a bulge lit from a
// direction that follows the phase, so the phase slider runs from new moon through half
// and full moon back to new moon; a soft glow, strongest at full moon, is added around
// it, and the moon layer is then added to the picture with the chosen intensity.
//
// Rows: 0 "Größe" (disc radius rho = p x min(width, height) / 2 + 1 pixels), 1 "Phase"
// (phi = p x 2 pi; light L = (2 sin phi, -0.4 sin phi, 2 cos phi)), 2 "Intensität" (weight
// b of the layer), 3 "Farbe" (white -> pale yellow -> red), 4 "Leuchten" (G = 3 p: glow
// radius rho (2 G + 1), strength G / 4), 5 position "Position" (the centre), 6 layer
// effect, 7 geometry. Values outside their range (from a preset) are held to it.
//
// The disc takes the texture's square: the texture is stretched over the disc's square of
// 2 I x 2 I pixels, I = trunc(rho) + 1, whatever its own size. The bulge's height is
// sqrt(1 - r) at the distance r (in radii) from the centre; a pixel is lit where the
// bulge's normal faces against L. In panorama mode the moon and its glow run over the
// left and right sides, modulo the width.
//
// Source and destination may be one buffer. Returns 0; MP_OUTOFMEMORY (-1) when the moon
// layer cannot be had or slot 1 holds no 8-bit RGB picture; MP_ABORTED when the engine's
// abort flag cut the run short; MP_BADSIZE for a pixel size other than 6 bytes;
// MP_ZEROPOINTER for a missing buffer or record. Nothing is written in the failing cases
// that are found before the run.

#include <cstdint>

struct MP_Params;

// The moon picture: 8-bit RGB, 1000 x 1000 as the program ships it.
constexpr int MP_MOON_TEXTURE_SLOT = 1;
constexpr int MP_MOON_TEXTURE_SIZE = 1000;

int32_t MP_calcPixelMoon(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
