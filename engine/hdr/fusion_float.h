#pragma once
// The floating-point HDR fusion behind 32-bit output files: every pixel is the weighted
// mean of the exposures' colours, the band is stretched so that its darkest pixel mean
// becomes 0 and its brightest 1, and each channel is raised to the engine's gamma.

#include "hdr/fusion_record.h"

// Merges the complete exposure entries of the record (image, weight and de-ghost plane
// set) over rows firstRow..endRow-1 into the record's FIT_RGBF output bitmap; engine row
// r goes to scan line height - 1 - r. The stretch uses the band's own darkest and
// brightest means, so callers pass the whole picture as one band. With two or more
// entries and the engine's fusion-curve value (MP_UI_GetPrepareIndex) at 1, each colour
// is weighted once more by its darkness. Progress goes to progressStep through the
// engine's reporter (0.4 for merging, 0.4 for the stretch). Runs on the calling thread;
// nothing happens without an output bitmap.
void MP_CalcHDRFusionFloat(const HDRFusionParams &record, int firstRow, int endRow, int progressStep);
