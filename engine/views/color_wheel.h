#pragma once
// The colour wheel of the position picker and the options window, and the picture the
// preview label keeps for its overlay.

#include <cstdint>

// Colour of the wheel at (x, y) in 0..1, centre (0.5, 0.5): white at the centre, fully
// saturated and half dark at half the radius, black at the rim and outside. The hue
// follows the angle, turned by 90 degrees. Writes three floats 0..1; null outputs are
// skipped.
void MP_UI_ColorWheelToRGB(float x, float y, float *red, float *green, float *blue);

// The wheel position (x, y) whose colour lies closest to (red, green, blue), 0..1 each:
// the first closest of a coarse search every 4/256, then of a search every 1/256 within
// 4/256 around it. Positions lie on the 1/256 grid. Null outputs are skipped.
void MP_UI_ColorWheelFindRGB(float red, float green, float blue, float *x, float *y);

// A process-wide ARGB32 picture that the preview's overlay renderer reuses between
// repaints. It grows on demand and is freed at engine teardown.
struct MP_PreviewOverlayCacheRecord {
    uint32_t *pixels = nullptr;
    int width = 0;
    int height = 0;
};
extern MP_PreviewOverlayCacheRecord MP_PreviewOverlayCache;

// The overlay picture at width x height (content undefined when it had to be
// reallocated), or null when the size is not positive or memory cannot be had.
uint32_t *MP_AllocPreviewOverlayCache(int width, int height);
// Frees the overlay picture and sets its pointer to null.
void MP_FreePreviewOverlayCache();
