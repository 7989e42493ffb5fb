#pragma once
// Shape corrections (catalogue type "geometry"): every pixel (x, y) of the result is a
// bilinear sample of the source at a point (x', y') that the operator's mapping gives; a
// point outside 0 <= x' < width, 0 <= y' < height is black. The sliders hold 0..1.
//
// "Trapez entzerren" (MP_calcPixelTrapez): rows 0 and 1 "Trapez" (top-bottom k0 and
// left-right k1, each (p - 0.5) x 2), 2 and 3 "Strecken" (s2 down, s3 across, the same
// scale), 4 layer effect, 5 geometry. The keystone step K(k; a along A; b across B), for
// k < 0: a := (2 / (2 - a/A) - 1) (-k) A + (k + 1) a, f = (1 - a/A) B (-k) / 4; for k > 0:
// a := (1 - (2 / (a/A + 1) - 1)) k A + (1 - k) a, f = B k (a/A) / 4; then b := f + (B - 2f)
// b/B. Applied as K(k0; y' along h; x' across w), then K(k1; x' along w; y' across h);
// then each stretch s: s < 0 gives c := L - (1 + s/2)(L - c), s > 0 gives c := c (1 - s/2).
// "Perspektive korrigieren" (MP_calcPixelPerspective): rows 0 "Vertikal" (kv = 0.5 - p),
// 1 "Horizontal" (kh = 0.5 - p), 2 "Zoom" (q = 1 / (p + 1)), 3 "Zentrum" (cx, cy), 4 layer
// effect, 5 geometry. y0 = (y - cy) q + cy, ly = ln(1 + kv (y0 - cy) / h), y1 = y0 - (y0 -
// cy) ly; x0 likewise, x1 = x0 - (x0 - cx) ly; lx = ln(1 + kh (x1 - cx) / w); x' = x1 - (x1
// - cx) lx, y' = y1 - (y1 - cy) lx.
// "Scheren" (MP_calcPixelScissor): rows 0 "Horizontal" (sh = p - 0.5), 1 "Vertikal" (sv =
// 0.5 - p), 2 to 5 as Perspective. x' = ((x - cx) + sh w (y - cy) / h) q + cx, y' = (sv h
// (x - cx) / w + (y - cy)) q + cy.
// "Streckung" (MP_calcPixelStretch): rows 0 "Horizontal" (gh = 0.5 - p), 1 "Vertikal" (gv
// = 0.5 - p), 2 to 5 as Perspective. x' = (x - cx)(gh + 1) q + cx, y' = (y - cy)(gv + 1) q
// + cy.
//
// The plain worker writes the integer samples, the blend worker mixes the float samples
// by layer mode, opacity and geometry. The result is built aside, so source and
// destination may be one buffer. Each returns 0; -1 when the work image cannot be had,
// MP_ZEROPOINTER for a missing buffer or record, MP_BADSIZE for pixels other than RGB16,
// MP_ABORTED when the engine's abort flag cut the run short (the destination is then left
// as it was).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelTrapez(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelPerspective(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelScissor(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelStretch(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
