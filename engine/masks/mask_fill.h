#pragma once
// Flood fill of a mask at a position, the way a paint program fills a region, on a 16-bit
// mask: the connected area around the picked pixel is filled with one level L, bounded by
// pixels that already hold at least L.

#include <cstdint>

// Fills the mask (isizex x isizey mono16 values, changed in place) at (ipx, ipy) with
// L = max(0, opacity - 192), the opacity held to 0..65535. Afterwards the picked pixel and
// every pixel below L that a 4-connected path of pixels below L links to it hold exactly L
// (a picked pixel above L is lowered to it); everything else is unchanged. The growth is
// iterative and takes horizontal runs whole, so its depth does not grow with the region.
// Nothing changes for a missing mask, an empty size, a position outside the plane, when the
// mark map or the frontier lists cannot be had, or while the engine's cancel flag is set.
// With the engine's log output on it prints its steps' times.
void MP_UI_FillMaskAtPos(int ipx, int ipy, int isizex, int isizey, uint16_t *mask, int opacity);
