#pragma once
// The picture of a compression curve: an S-shaped curve over a dotted grid whose shape
// follows one setting (0..1, 0.5 neutral), as the HDR operator dock shows its dynamic-range
// compression.

#include <cstdint>

// Fills w x h pixels (ARGB32, rows of rowLength pixels) with the view background colour,
// a dotted grey grid of 4 x 4 cells and the area under a logistic curve from corner to
// corner, filled with a grey ramp from left to right. The curve is flattest at 0.5 and
// grows steeper as the value moves away from it; its midpoint moves with the value. Returns 0; MP_ZEROPOINTER (-2) for a null buffer;
// nothing is drawn for a size of 0 or less or a row shorter than the width.
int MP_UI_RenderCurveIcon(uint32_t *pixels, int w, int h, int rowLength, float value);
