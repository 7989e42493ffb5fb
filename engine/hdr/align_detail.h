#pragma once
// Grid detail alignment: after the global searches an exposure can still be off by a few
// pixels in places (lens distortion, a moving camera). A grid of up to 101 x 101 points
// is laid over the image; each point finds the whole-pixel displacement at which a
// diamond patch of the exposure's bitmap best matches the reference bitmap around it; the
// displacement field is smoothed and the exposure warped by a triangle mesh between the
// displaced points. Result codes, scratch block and acceptance of align_search.h; no crop
// rectangle and no timing line.

#include "hdr/align_search.h"

#include <cstdint>

// interpolation: below 1 nearest pixel, 1 or more bilinear with the zoom table. quality
// 0..1 sets the patch radius 10..64, radius the search range 4 + (w + h) / 200 x radius,
// gridSpacing the point distance (below 1 counts as 1), threshold (0.8..0.9999999) the
// share of patch samples a displacement must match.
int MP_AlignDetail(int group, MP_AlignScratch *scratch, const uint16_t *referenceImage, uint16_t *exposure, int w,
                   int h, int interpolation, float quality, float radius, int gridSpacing, float threshold,
                   float *before, float *after, const uint8_t *referenceBitmap);

// MP_AlignDetail with the fine fixed settings: quality 0, radius 0, spacing 10, threshold 0.9.
int MP_AlignMikro(int group, MP_AlignScratch *scratch, const uint16_t *referenceImage, uint16_t *exposure, int w, int h,
                  int interpolation, float *before, float *after, const uint8_t *referenceBitmap);
