#pragma once
// Size metrics of the widget kit. Fixed pixel sizes scale by the class of the screen
// whose width was given to the engine at start-up: large from 3840, medium from 2560.

namespace GUI
{

enum class EScreenClass { Normal, Medium, Large };

EScreenClass ScreenClassOf(int screenWidth);
EScreenClass CurrentScreenClass();

int PixelMetric(int size);
// size + weight x (size / 4 large, size / 12 medium, 0 normal), halves away from zero.
int ScaledSize(int size, float weight);
float MinZoom();
float MaxZoom();

// The extra width that docks and tool windows grow by: 250 from a screen width of 3840,
// 140 from 2560, else 60.
inline int ScreenExtra()
{
    switch (CurrentScreenClass()) {
    case EScreenClass::Large:
        return 250;
    case EScreenClass::Medium:
        return 140;
    default:
        return 60;
    }
}

// From a screen width of 3840.
inline bool IsLargeScreen()
{
    return CurrentScreenClass() == EScreenClass::Large;
}

// Picks the size of the normal, wide or very wide screen class.
inline int BySize(int normal, int wide, int veryWide)
{
    switch (CurrentScreenClass()) {
    case EScreenClass::Large:
        return veryWide;
    case EScreenClass::Medium:
        return wide;
    default:
        return normal;
    }
}

} // namespace GUI
