#pragma once
// "Kreidezeichnung": the picture drawn in chalk on a coloured board. The photograph is
// smoothed (the min-max denoiser at full strength), its edges found (eight-neighbour
// differences of the channel sums through an edge curve), and every edge pixel stamps a
// soft cone of edge-dependent size into a chalk plane (the maximum of all cones that
// reach a pixel). A paper texture roughens the plane, which is then normalised to full
// range and lays the picture's hues, bleached toward white, onto the board.
//
// Rows: 0 "Typ" (paper texture n = int(3 p + 0.05) in slot 510 + n, an 8-bit RGB
// picture whose green channel is read), 1 "Details" (edge curve exponent
// (1 - sqrt p) 0.65 + 0.25), 2 "Feinheit" (stamp reach max(7, 0.02 max(w, h)) x
// ((1 - p) 0.5 + 0.5), texture scale 20 p + 2, x 0.4 for papers 1 and 2), 3 "Bleichen"
// (bleaching of the hues toward white), 4 "Blenden" (share of the photograph in the
// board), 5 colour "Farbton" (the board), 6 layer effect, 7 geometry. Sliders and the
// colour from a preset are held to 0..1.
//
// The stamps raise one shared plane from every band at once; each raise is an atomic
// maximum, so no raise is lost and the plane does not depend on the order of the bands
// or the thread count.
//
// The result is built aside, so source and destination may be one buffer. Returns 0,
// -1 when the paper's slot holds no 8-bit RGB picture or a buffer cannot be had, the
// smoothing's code when it fails, MP_ZEROPOINTER without a buffer or record, MP_BADSIZE
// for pixels that are not RGB16 and MP_ABORTED when the abort flag cut the run short;
// the destination is untouched in all of those cases.

#include <cstdint>

struct MP_Params;

// The paper textures: slots 510..513, 512 x 512 pixels of 8-bit RGB.
constexpr int MP_CHALK_TEXTURE_FIRST_SLOT = 510;
constexpr int MP_CHALK_TEXTURE_COUNT = 4;
constexpr int MP_CHALK_TEXTURE_SIZE = 512;

int32_t MP_calcPixelChalkPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
