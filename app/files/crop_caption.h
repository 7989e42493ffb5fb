#pragma once
// The caption of a crop description drawn into a rectangle: font size, margins and the
// preview's background band are proportional to the rectangle, so the crop window's
// preview and the saved image look alike at any scale.

#include "foundation/Helper/bounded_values.h"

class QPainter;
struct SCropData;

// Draws crop's caption into target (painter pixels; right and bottom as the far edges):
// a font of crop.strFont at min(width, height) / 40, 30 or 20 points for the sizes small,
// medium and large (any other size draws nothing), between margins of height / 20 (at
// least 1 pixel), centred at the bottom or the top, in opaque white with composition
// mode Source. The preview lays a translucent dark band behind the text, kept inside
// target. The painter's state is restored.
void DrawCropCaption(QPainter *painter, const Helper::CBoundedRect &target, const SCropData &crop, bool preview);

// The caption over the painter's whole device without a band, as the image writer takes
// it; nothing for a device without area.
void PaintCropCaption(QPainter *painter, const SCropData &crop);
