#pragma once
// "Aura": a wide, soft glow of the image laid over itself. The source is darkened by a
// power curve, a heavily box-blurred copy is screened over it, and the result is
// stretched to the full luminance range by the automatic black and white point.
//
// Rows: 0 "Radius" (box kernel (int)(min(width, height) x p^1.3 x 0.48), following the
// shorter side rather than the preview scale), 1 "Intensität" (screen share 0..1, the
// catalogue's 100 % is 0.5), 2 "Abdunkeln" (power 1 + 3 p), 3 layer effect, 4 geometry.
// `passes` box passes make up the blur (the dispatcher passes 4, the tone mappers 2).
//
// On success the record has been rewritten for the stretch: every row 0 except an
// opacity of 100 in row 0 and the former geometry row 4 in row 1, and lummin/lummax
// hold the glow's luminance range. A caller that needs its rows again saves a copy.
// Returns 0, or -1 when the blur images cannot be had (nothing written, record kept).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelGaussAura(int32_t passes, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The same with caller images of width x height RGB16 pixels: `blurred` receives the
// blurred source and keeps it, `work` holds the last horizontal blur step afterwards.
// -1 when either is missing.
int32_t MP_calcPixelGaussAuraTmp(int32_t passes, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                                 uint16_t *blurred, uint16_t *work);
