#pragma once
// "Warp" (MP_calcPixelWarp, catalogue type "smooth"): the picture streaked towards a
// centre point like a zoom burst. Each pixel averages itself and N - 1 nearest samples on
// its path towards the centre, every step moving the point the fraction a0 / N of its
// remaining distance (so the path covers about 1 - e^-a0 of the way); N grows with the
// distance: N = max(1, trunc(F / D x d)), F = trunc(10 L), D the picture's diagonal, d
// the pixel's distance from the centre, a0 = 0.0003 F. The mean m and the pixel s make a
// glow q = min(0.707 (m^2 + s^2), 1), and the effect
//   e = (1 - w) s + w (g q + (1 - g) m)
// is masked by w, the curve "Maskierung" at the pixel's luminance.
//
// Rows: 0 "Länge" (L = p x 500 + 1), 1 "Leuchten" (g), 2 "Zentrum" (cx = W x, cy = H y,
// held inside the picture), 3 "Maskierung", 4 layer effect, 5 geometry. The result is
// built aside, so source and destination may be one buffer.
//
// Returns 0; -1 (MP_OUTOFMEMORY) when the work image or the mask table cannot be had,
// MP_ZEROPOINTER for a missing buffer or record, MP_BADSIZE for pixels other than RGB16,
// and MP_ABORTED when the engine's abort flag cut the run short. In each of these cases
// the destination is left as it was. Sliders outside 0..1 (a preset may hold anything)
// count as their nearest end, a centre that is no number as the picture's centre.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelWarp(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
