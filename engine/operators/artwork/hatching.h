#pragma once
// "Schraffur" (MP_calcPixelHatching, catalogue type "artwork"): the picture drawn over
// with short, slanted, tapered pen strokes, each in the colour found at its middle.
// Processor only.
//
// Rows: 0 "Dichte" (n = trunc((height + width) x 250 x (p x 0.99 + 0.01)) strokes,
// n - 1 of them drawn), 1 "Länge" (base length height^0.6 x (p x 0.99 + 0.01) x
// sqrt(previewscalingfactor); a stroke covers twice its length in rows), 2 "Richtung"
// (slope (p - 0.5) x 4 columns per row), 3 "Intensität" (stroke strength up to 0.4 x p),
// 4 layer effect, 5 geometry.
//
// The strokes come in chunks of 65536 from a generator seeded with 0x12345678 at every
// call (three draws a stroke); each chunk spreads its start rows evenly from -0.2 to 1.2
// heights. A chunk is drawn by four row-band tasks, each drawing in stroke order the
// strokes that lie wholly in its rows, then by one task drawing the strokes that cross a
// band border. The four bands are the same for every thread count, so equal settings and
// picture sizes give equal pictures on every machine. A stroke fades in over 80 % of its
// rows and out four times faster, covers two neighbouring columns in 14-bit weights and
// never writes outside the picture.
//
// The strokes are drawn on a copy of the picture; source and destination may be one
// buffer, and the layer mix is made against the unchanged picture. Returns 0, MP_BADSIZE
// for a pixel size other than 6 bytes, MP_ZEROPOINTER for a missing buffer or record,
// -1 (MP_OUTOFMEMORY) when the stroke table or the copy cannot be had, or MP_ABORTED
// when the engine's abort flag cut the run short; the destination is then left as it
// was.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelHatching(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
