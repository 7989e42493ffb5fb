#pragma once
// The glow, light frame and light leak overlays: light overlays of the structure family
// that stamp a light shape of the texture table into a light layer, lay it on as light
// through the masking curve and then once more blurred as a soft glow, with the light
// steps of the light-shape overlays (operators/structure/light_shapes.h).
//
// "Struktur (Glow)" (MP_calcPixelStructureGlow): a glow shape of adjustable size at a
// position. Rows: 0 "Typ" (slots 600..623), 1 "Größe" g (the shape 0.01 to 2.5 times the
// image's longer side wide, keeping its aspect), 2 "Winkel" (turned by (value - 0.5) x 360
// degrees), 3 "Intensität" s, 4 "Farbton" (hue shift (value - 0.5) x 360 degrees),
// 5 "Sättigung" (saturation shift 2 value - 1), 6 "Position" (the shape's centre),
// 7 masking curve, 8 layer effect, 9 geometry. The glow pass blurs the layer by
// int(min(W, H) x 0.48) in 3 passes and lays it on with strength s, no layer mode and the
// user's opacity.
//
// "Lichtrahmen" (MP_calcPixelLightBorder) and "Belichtungsfehler" (MP_calcPixelFaultExposure):
// a light frame (slots 630..653) or a light leak (slots 680..689) stretched over the
// whole image. Rows: 0 "Typ", 1 "Größe" g (the shape 1 to 1.5 times the image, centred),
// 2 "Winkel" (turned by value x 360 degrees; the catalogue steps quarter turns),
// 3 "Intensität" s, 4 "Aura" (a = 3 value), 5 "Farbton", 6 "Sättigung", 7 masking curve,
// 8 layer effect, 9 geometry. The glow pass blurs the layer by int(min(W, H) x 0.15 x a)
// in 4 passes and lays it on with strength a, no layer mode and full opacity. The light
// leak stamps every column of its rectangle.
//
// Results and buffers as the light-shape overlays.

#include <cstdint>

struct MP_Params;

// The program's sets: 8-bit RGB pictures of our own size (the kernels read each texture's
// size from its slot).
constexpr int MP_LIGHT_GLOW_FIRST_SLOT = 600;
constexpr int MP_LIGHT_GLOW_COUNT = 24;
constexpr int MP_LIGHT_BORDER_FIRST_SLOT = 630;
constexpr int MP_LIGHT_BORDER_COUNT = 24;
constexpr int MP_LIGHT_LEAK_FIRST_SLOT = 680;
constexpr int MP_LIGHT_LEAK_COUNT = 10;

int32_t MP_calcPixelStructureGlow(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelLightBorder(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelFaultExposure(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
