#pragma once
// Soft circular spots on a signed 16-bit plane (an exposure's de-ghost correction plane).
// A spot's integer centre is (x, y) truncated and its integer radius r the radius
// truncated; both operations change the plane in place on the calling thread. Neither
// knows about panoramas: in 360-degree mode callers repeat a spot one plane width to the
// left and right (the soften spot also reads its patch across the seam).

#include <cstdint>

// Adds a parabolic spot: strength (limited to -1..1) x 32767 at the centre, falling to 0
// at the rim; values stay within -32767..32767. A null plane or a spot wholly outside
// changes nothing.
void MP_PaintGrey16BrushSpot(int width, int height, float x, float y, int16_t *plane, float radius, float strength);

// Blends a box blur (radius 35) of the plane into it, fully at the centre and not at the
// rim. A radius below 1, or a patch that cannot be allocated, changes nothing.
void MP_BlurGrey16BrushSpot(int width, int height, float x, float y, int16_t *plane, float radius);
