#pragma once
// Limits a pass to the engine's selection mask: image = mask x image + (1 - mask) x
// before per channel, 14-bit weights, 65535 = fully selected. Row bands on the task
// queue.

#include <cstdint>

void PP_BlendRGB16ByMask(int width, int height, const uint16_t *before, uint16_t *image, const uint16_t *mask);
