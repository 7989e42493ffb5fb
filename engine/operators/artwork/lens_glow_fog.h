#pragma once
// Two light-and-weather operators of the scene module (catalogue type "artwork").
//
// "Lichtschein" (MP_calcPixelLensGlow) adds a coloured glow around a light source, shaped
// as a superellipse |dx|^P + |dy|^P < R^P between a diamond (P 0.4) and a rounded
// rectangle (P 3.6), a circle at P = 2, and modulated by radial rays. With q = 1 -
// sqrt(D / R^P) and the ray factor E = 0.5 + 0.5 f sin(angle x rays), a pixel inside
// gains ((q E)^2 + q^4) times the colour, normalised to unit length, x amount x 65535.
// Rows: 0 "Intensität" (amount), 1 "Größe" (R = 2 p min(width, height)), 2 "Form"
// (P = ((p - 0.5) 0.8 + 0.5) 4), 3 "Strahlen" (47 p + 3 rays), 4 "Stärke" (ray
// strength f), 5 position "Lichtquelle", 6 colour "Farbton", 7 layer effect, 8 geometry.
// The position row comes before the colour row although the catalogue lists the colour
// first: rows are numbered by kind. Returns MP_OUTOFMEMORY (-1) when its column table
// cannot be had, with nothing written.
//
// "Nebel" (MP_calcPixelTiltFog) lays a coloured fog band along a line: the fog thins with
// the distance from the line (measured in fractions of width and height), is textured by
// the green channel of one of the eight fog structures of texture slots 520..527
// (stretched once over the picture, sampled with wrap-around) and is held back on bright
// pixels. Rows: 0 "Typ" (slot 520 + trunc(7 p + 0.05)), 1 "Breite" (falloff 4 - 4 p),
// 2 "Dichte", 3 "Struktur" (hold-back on brightness), 4 line "Position", 5 colour
// "Farbton", 6 layer effect, 7 geometry. A slot without an 8-bit RGB picture leaves the
// picture as it is (a second buffer receives the source) and returns 0.
//
// Both: values outside their range (from a preset) are held to it; source and destination
// may be one buffer; MP_ABORTED when the engine's abort flag cut the run short,
// MP_BADSIZE for a pixel size other than 6 bytes, MP_ZEROPOINTER for a missing buffer or
// record.

#include <cstdint>

struct MP_Params;

// The fog structures: 8-bit RGB, 512 x 512 as the program ships them.
constexpr int MP_FOG_TEXTURE_FIRST_SLOT = 520;
constexpr int MP_FOG_TEXTURE_COUNT = 8;
constexpr int MP_FOG_TEXTURE_SIZE = 512;

int32_t MP_calcPixelLensGlow(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelTiltFog(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
