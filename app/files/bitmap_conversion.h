#pragma once
// Any FreeImage bitmap the program accepts, as the engine's 16-bit RGB image: three
// samples per pixel, rows packed, top row first (FreeImage keeps the bottom row first).

#include <FreeImage.h>

#include <cstdint>

// Fills dst (the bitmap's width x height pixels) from the bitmap:
//  - 8-bit RGB(A) bitmaps: each channel v becomes v x 256 (255 gives 65280), alpha is
//    dropped; palette, grey and other 8-bit layouts are first made 24-bit RGB;
//  - 16-bit grey (one value into all three channels), RGB16 and RGBA16 (alpha dropped);
//  - float grey and RGBA float: stretched from the smallest to the largest colour value
//    of the picture and compressed by the engine gamma, more strongly the wider the range;
//  - float RGB: with multithreaded the same stretch in the engine's converter; on a
//    single thread each value c becomes c^(1 / gamma) x 65535, clamped.
// Negative, infinite and NaN float values count as 0 (they are set so in the bitmap).
// The engine is told beforehand whether the source is a float picture. The multi-threaded
// converters of the engine share one job record: only the GUI thread may pass
// multithreaded; worker threads convert on their own thread.
// Returns false, with dst untouched, for a null bitmap, one without pixels, a type not
// listed here, or a 24-bit conversion that fails. The caller keeps the bitmap.
bool ConvertFiBitmapToRGB48(FIBITMAP *bitmap, uint16_t *dst, bool multithreaded);
