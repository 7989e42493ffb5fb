#pragma once
// "Analoges_Korn" in RGB, HSV and HSL: the grain of analog film, made of small stamps of a
// grain texture scattered over the image. Seven layers of stamps, each on its own jittered
// grid with its own stamp size, are summed into one signed grain N per pixel; the RGB form
// adds N to every channel, the HSV and HSL forms move the value (lightness) by
// (V + 1) x 2 / 7 x N / 32767. A colour tints the grain and a masking curve weighs it.
// Stamps that cross an edge continue at the opposite one, so the grain tiles seamlessly.
//
// Rows: 0 "Typ" (texture slot (int)(p x 17 + 0.05) + 900), 1 "ISO" (strength c = p^0.5),
// 2 "Größe" (base stamp half-size p^1.5 x 10 x previewscalingfactor + 1 pixels),
// 3 "Zufall" (mixing steps of the seven random streams: (int)(p x 1000) + (int)(253 c);
// the pipeline passes 17 x pass + seed here to give each pass its own pattern),
// 4 "Maskierung" curve (over the luminance, or over V or L), 5 "Farbton" (p[5][2..4]:
// RGB, the grain's strength per channel; HSV and HSL, each channel's blend between source
// and grained colour), 6 layer effect, 7 geometry.
//
// The random streams are reseeded on every run from the frame seed of the film grain
// (MP_GrainSeedOfFrame), so the same image, settings, texture and frame give the same
// grain on every run and with any number of threads. Afterwards the engine's generator
// stands at the frame seed and streams 0 to 6 at their mixed states.
//
// Returns 0; -1 when the layer planes, the texture plane or the tables cannot be had or
// the slot holds no 16-bit RGB texture (nothing written then, the generator and streams
// untouched); MP_ABORTED after a cancel. All three may run in place.

#include <cstdint>

struct MP_Params;

// The texture slots of the eighteen grain textures, "gr_grain01.dat" in the first.
constexpr int MP_GRAIN_TEXTURE_FIRST_SLOT = 900;
constexpr int MP_GRAIN_TEXTURE_COUNT = 18;

int32_t MP_calcPixelAnalogGrain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelAnalogHSVGrain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelAnalogHSLGrain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The grain texture slot that "Typ" value p selects: 900 .. 917 (p held to 0..1).
int MP_AnalogGrainSlot(float p);
