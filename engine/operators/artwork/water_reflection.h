#pragma once
// "Spiegelung" (MP_calcPixelReflection, catalogue type "artwork"): the part of the picture
// below a horizon becomes a wavy water reflection of the part above it. Output row
// y >= Hy samples the source column at the row
//   ys = Hy - (W a H (|Hy - y| / H) r (3 b) / H + b) g H,   b = (y - Hy) / H,
// held to 0 .. H - 1 (bilinear between two rows), where W is the wave of the row, a its
// amplitude, r the refraction and g the squeeze; without waves that is the mirror row
// Hy - g (y - Hy). The reflection darkens towards the bottom by 1 - sqrt(b) and is laid
// over the source by the intensity m: e = (1 - m) s + sample (1 - sqrt(b)) m. Rows above
// the horizon keep the source.
//
// The direct rows (layer mode 0, full opacity, no geometry) use the wave
//   W = sin(u 67.73521 r + 0.89 V) + cos(u 91.56325 r - 1.07 V),  a = 0.1,
// with u = y / H x pi and V the video position in seconds, so the water moves during a
// video; the layer mix uses the still wave sin(u 67.73521 r) + cos(u 91.56325 r) with
// a = 0.05.
//
// Rows: 0 "Intensität" (m), 1 "Winkel" (g = (2 p - 0.5) + 1, 0.5 .. 2.5, 1 at 0.25),
// 2 "Brechung" (r), 3 position "Horizont" (Hy = H y; x unused), 4 layer effect,
// 5 geometry. Values outside 0..1 (from a preset) are held to it, a NaN to 0.
//
// The work runs in bands of columns, each band over every row. The result is built
// aside, so source and destination may be one buffer. Returns 0; MP_OUTOFMEMORY when the
// work image cannot be had, MP_ZEROPOINTER for a missing buffer or record, MP_BADSIZE for
// pixels other than RGB16 and MP_ABORTED when the engine's abort flag cut the run short;
// in each of these cases the destination is left as it was.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelReflection(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
