/*
 * Sorts the screen width reported by the engine into three classes and derives scaled sizes and
 * the upper zoom limit from the class. The width is asked for on each call; nothing is cached
 * here.
 */
#include "foundation/GUI/metrics.h"

#include "core/engine_state.h"
#include "foundation/Helper/maths_and_geometry.h"

namespace GUI
{

EScreenClass ScreenClassOf(int screenWidth)
{
    // Widest first: 2560 to 3839 ends as medium, anything below as normal.
    if (screenWidth >= 3840)
        return EScreenClass::Large;
    if (screenWidth >= 2560)
        return EScreenClass::Medium;
    return EScreenClass::Normal;
}

EScreenClass CurrentScreenClass()
{
    return ScreenClassOf(MP_UI_GetScreenWidth());
}

int PixelMetric(int size)
{
    return size;
}

// Size 24 with weight 0.5 gives 24 + 0.5 x 6 = 27 on large, 24 + 0.5 x 2 = 25 on medium and 24 on
// normal.
int ScaledSize(int size, float weight)
{
    float extra = 0.0f;
    switch (CurrentScreenClass()) {
    case EScreenClass::Large:
        extra = float(size) / 4.0f;
        break;
    case EScreenClass::Medium:
        extra = float(size) / 12.0f;
        break;
    case EScreenClass::Normal:
        break;
    }
    return Helper::Round(float(size) + weight * extra);
}

float MinZoom()
{
    return 1.0f;
}

float MaxZoom()
{
    switch (CurrentScreenClass()) {
    case EScreenClass::Large:
        return 20.0f;
    case EScreenClass::Medium:
        return 15.0f;
    default:
        return 10.0f;
    }
}

} // namespace GUI
