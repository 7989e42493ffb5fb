#pragma once
// The hue/saturation ring of the colour module: red at the top, hues growing clockwise,
// saturation growing outwards from the inner radius to the rim.

class QImage;

namespace Helper
{

// Paints the ring between `innerRadius` and the rim (half the shorter side, rounded, less
// `margin`) into a 32-bit image with the given value; the saturation runs from
// `innerSaturation` at the inner radius to `rimSaturation` at the rim. With `fill` the
// whole image is first cleared to black, opaque or transparent; otherwise pixels off the
// ring stay. False for a null image or a ring that does not fit.
bool DrawColorWheel(QImage &image, int margin, float innerRadius, float rimSaturation, float innerSaturation,
                    float value, bool fill, bool opaque);

} // namespace Helper
