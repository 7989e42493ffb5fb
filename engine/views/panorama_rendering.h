#pragma once
// The panorama viewer's picture: a 360 x 180 degree panorama, stored as an equirectangular
// RGB48 image (longitude over the width, latitude over the height, top row up), seen from
// its centre by a camera turned by yaw and pitch and zoomed.
//
// The view is drawn in square tiles (16 pixels, 32 from a view width of 1600): a tile
// away from the seam and the poles takes the source positions of its corners and steps
// between them, one nearest fetch per pixel; a tile that straddles the seam or comes near
// a pole is projected pixel by pixel, its columns wrapping round the panorama and its
// rows stopping at the poles. The rows are split into bands whose ends are multiples of
// 32 on the engine's workers; the routine shares the views' job record (view_jobs.h), so
// call it from the GUI thread, one at a time.

#include <cstdint>

// yaw and pitch in radians (pitch within -pi/2..pi/2; yaw 0, pitch 0 looks at a quarter of
// the source width, at mid height), zoom above 0 (2 halves the tangent of the half view
// angle). dst: viewWidth x viewHeight pixels 0xFFRRGGBB with rows of dstRowLength pixels;
// each channel the high byte of the source's. Views whose sizes are not multiples of 32
// are covered too: the last band ends at viewHeight and tiles are clipped to the view.
// Nothing is drawn for a null buffer or a size of 0 or less.
void MP_UI_RenderPanoramaView(float yaw, float pitch, float zoom, int viewWidth, int viewHeight, int dstRowLength,
                              int srcWidth, int srcHeight, const uint16_t *src, uint32_t *dst);
