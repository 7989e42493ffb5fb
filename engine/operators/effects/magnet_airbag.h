#pragma once
// Radial distortions (catalogue type "geometry"): every pixel (x, y) of the result is a
// bilinear sample of the source at a point moved along the ray through a centre; a point
// outside 0 <= x' < width, 0 <= y' < height is black. The sliders hold 0..1.
//
// "Magnet" (MP_calcPixelMagnet): rows 0 "Stärke" (s = (p - 0.5) x 0.1), 1 "Größe"
// (R = min(width, height) x p), 2 "Zoom" (zoom = p + 1), 3 "Zentrum" (cx, cy in pixels),
// 4 layer effect, 5 geometry. Within the disc of radius R about the centre a pixel at
// distance t moves by d = R s (1 - |2t/R - 1|^8) towards the centre (zero at the centre
// and at the rim); then (x', y') = (moved - centre) / zoom + centre.
// "Airbag" (MP_calcPixelAirbag): rows 0 "Verzerrung" (power = p x 0.5 + 1), 1 "Zoom",
// 2 "Position" (px, py as fractions), 3 layer effect, 4 geometry. With the offsets in
// fractions of each side, dx = (x - w px) / w, dy = (y - h py) / h and r = |(dx, dy)|,
// the point lies at relative distance T(r) / (r + 0.0001) x r, T(r) = r^power / zoom
// looked up in a 65536-entry table of the run (argument 2i / 65535 at entry i, index
// trunc(r x 32767)).
//
// The plain worker writes the integer samples, the blend worker mixes the float samples
// by layer mode, opacity and geometry. The result is built aside, so source and
// destination may be one buffer. Each returns 0; -1 when the work image or the table
// cannot be had, MP_ZEROPOINTER for a missing buffer or record, MP_BADSIZE for pixels
// other than RGB16, MP_ABORTED when the engine's abort flag cut the run short (the
// destination is then left as it was).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelMagnet(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelAirbag(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
