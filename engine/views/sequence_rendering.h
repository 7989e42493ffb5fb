#pragma once
// The sequence player's pictures: one frame, two neighbouring exposures of a series
// cross-faded and brightened where their weight maps are high, and the film strip of all
// frames. Images are RGB48, pictures ARGB32 (0xAARRGGBB, opaque), rows packed. Both run
// in row bands on the engine's workers and share the views' job record (view_jobs.h):
// call them from the GUI thread, one at a time.

#include <cstdint>

// Destination pixel (x, y) samples source column trunc(x x srcWidth / dstWidth) of row
// trunc(y / dstHeight x srcHeight). With g = trunc(crossFade x 256) (crossFade snapped to
// 0 below 0.5 and to 1 from 0.5 when fadeOn is not 1) and h = trunc(strength x 255):
// the mixed channel m = (b g + a (256 - g)) >> 8, the weight W = ((256 - g) wA + g wB) >> 16
// of the effective weights w = max(0, weight + 2 C[correction]) (C the de-ghost table
// MP_DeGhostTable, as the fusion weighs them), F = 3 W / 2, and the channel
// min(255, (((m F) >> 8) h + (256 - h) m) >> 16).
// So strength 0 shows the cross-fade itself and strength 1 scales it by 1.5 x the weight.
// mode 1 is the weight-brightness view, the only one there is. Returns 0, or -2 when a
// buffer is missing or a size is 0 or less (nothing drawn).
int MP_UI_RenderExposureBlend(int srcWidth, int srcHeight, const uint16_t *imageA, const uint16_t *weightA,
                              const int16_t *correctionA, const uint16_t *imageB, const uint16_t *weightB,
                              const int16_t *correctionB, int dstWidth, int dstHeight, uint32_t *dst, float crossFade,
                              float strength, int mode, int fadeOn);

// frameCount frames of frameWidth x frameHeight side by side in a strip of
// stripWidth x stripHeight: as many thumbnails of stripHeight rows (at the frames' aspect
// ratio, at least one pixel wide) as fit, spread from the left edge to the right edge,
// each showing the frame at its place in the strip (with blend, the two frames around it
// cross-faded), on grey 0x2E with perforation bands of 7 rows at the top and bottom.
// Returns 0, -1 when the work pictures cannot be had, -2 for a missing buffer or frame or
// a size or count of 0 or less (nothing drawn).
int MP_UI_RenderFilmStrip(int frameWidth, int frameHeight, int stripWidth, int stripHeight, int frameCount,
                          const uint16_t *const *frames, uint32_t *dst, int blend);
