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

} // namespace GUI
