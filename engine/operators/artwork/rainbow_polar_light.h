#pragma once
// Two sky lights added over a photograph (catalogue type "artwork"). Processor only.
//
// "Regenbogen" (MP_calcPixelRegenbogen) adds a rainbow arc around a centre below the
// picture's middle. Rows: 0 "Intensität" (amount A = p), 1 "Radius" (the band's middle at
// p x the larger side), 2 "Breite" (inner and outer edge at fi = 1 - (0.24 p + 0.01) and
// 2 - fi times the radius), 3 "Bogen links" (the arc starts at the angle 0.4 p, in half
// turns from the left horizontal), 4 "Bogen rechts" (it ends 0.5 - (0.4 p + 0.1) before
// the right horizontal), 5 position "Position" (centre at width x, height (y + 0.3)),
// 6 layer effect, 7 geometry. Across the band the colour runs through a 23-stop spectrum,
// black at both edges, brightest in the middle, with a slight wobble along the arc; the
// arc fades out over its last tenth at each end. Every pixel is computed from the source
// pixel at its own place only.
//
// "Polarlicht" (MP_calcPixelPolarLight) adds a curtain of vertical light rays along a
// line. Rows: 0 "Intensität" (brightness B = 25 p), 1 "Höhe" (ray height factor),
// 2 "Fluktuation" (wobble 0.7 p), 3 "Variante" (the generator is reseeded 100 p times),
// 4 line "Position", 5 colour "Farbton", 6 layer effect, 7 geometry. The line is walked in
// ten steps per pixel of its length; each step where the line advances draws one ray of a
// fixed 13-point profile (faint at the top, brightest just above its sharp lower end),
// split between two neighbouring columns in 16-bit integer weights, brighter towards the
// middle of the line. The random frequencies come from a generator of the call, seeded
// with 0x12345678 at every call: the same settings always give the same curtain, and
// "Variante" picks another repeatable one.
//
// Values outside their range (from a preset) are held to it, a NaN to the low end. Source
// and destination may be one buffer. Each returns 0; MP_OUTOFMEMORY when a work buffer
// cannot be had (nothing written then); MP_ABORTED when the engine's abort flag cut the
// run short; MP_BADSIZE for a pixel size other than 6 bytes; MP_ZEROPOINTER for a missing
// buffer or record.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelRegenbogen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelPolarLight(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
