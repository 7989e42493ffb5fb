#pragma once
// The magnified pixel grid that the image view shows beside the pointer while colours
// are picked.

#include <cstdint>

// cells: cellsX x cellsY colours 0xAARRGGBB row by row (alpha ignored) drawn as opaque
// squares of (outWidth / cellsX) x (outHeight / cellsY) pixels into the packed
// outWidth x outHeight ARGB32 picture out. Cell edges are grey 46, the centre cell's
// edges and the picture's outer edge white; pixels beyond the last whole cell are left
// as they are. Nothing happens for a null buffer or a size of 0 or less.
void MP_UI_RenderPixelLoupe(int outWidth, int outHeight, int cellsX, int cellsY, const uint32_t *cells,
                            uint32_t *out);
