/*
 * Colours a ring of pixels by their polar position around the image centre: the angle gives the
 * hue and the distance gives the saturation. Parameters are clamped first and sizes checked next,
 * so a call that returns false leaves the image untouched.
 */
#include "colormodule/color_wheel_drawing.h"

#include "foundation/Helper/bounded_values.h"
#include "foundation/Helper/maths_and_geometry.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace Helper
{

bool DrawColorWheel(QImage &image, int margin, float innerRadius, float rimSaturation, float innerSaturation,
                    float value, bool fill, bool opaque)
{
    rimSaturation = BoundedClamp(rimSaturation, 0.0f, 1.0f);
    innerSaturation = BoundedClamp(innerSaturation, 0.0f, 1.0f);
    innerRadius = std::max(innerRadius, 0.0f);
    value = BoundedClamp(value, 0.0f, 1.0f);
    if (image.isNull() || image.depth() != 32)
        return false;
    const int width = image.width();
    const int height = image.height();
    // For a 100 by 61 image and margin 10, 30.5 rounds to 31 and the rim is 21; a negative margin
    // counts as 0.
    const int rim = int(float(std::min(width, height)) * 0.5f + 0.5f) - std::max(margin, 0);
    if (rim <= 0 || innerRadius > float(rim))
        return false;
    const float cx = float(int(float(width) * 0.5f + 0.5f));
    const float cy = float(int(float(height) * 0.5f + 0.5f));
    if (fill)
        image.fill(QColor(0, 0, 0, opaque ? 255 : 0));
    const float span = float(rim) - innerRadius;
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float dx = float(x) - cx;
            const float dy = float(y) - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < innerRadius || d > float(rim))
                continue;
            // Straight above the centre atan2 gives -90 degrees, so 360 + 90 - 90 is a full turn
            // and hue 0. To the right it gives 180, so 360 - 180 - 90 = 90 and hue 0.25.
            const float angle = (dx == 0.0f && dy == 0.0f) ? 0.0f : std::atan2(dy, -dx) * 57.295776f;
            const float hue = BoundedClamp(NormalizeAngle(360.0f - NormalizeAngle(angle) - 90.0f) / 360.0f, 0.0f, 1.0f);
            const float w = span > 0.0f ? BoundedClamp((d - innerRadius) / span, 0.0f, 1.0f) : 0.0f;
            const float saturation =
                BoundedClamp(innerSaturation + (rimSaturation - innerSaturation) * w, innerSaturation, rimSaturation);
            row[x] = QColor::fromHsvF(hue, saturation, value, 1.0f).rgba();
        }
    }
    return true;
}

} // namespace Helper
