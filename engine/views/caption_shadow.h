#pragma once
// The soft shadow laid around a caption that is burnt into an exported image, so that
// the text stands out on any background.

#include <cstdint>

// Darkens the image (RGB16, rows of imageWidth pixels) in place around the text of the
// caption mask (RGB16, maskWidth x maskHeight; a pixel is text when its first channel is
// not 0). The mask's top-left pixel lies at image (areaLeft, areaTop). Works on the text
// box textLeft..textRight x textTop..textBottom (image pixels, inclusive) widened by 5
// and limited to the area [areaLeft, areaRight) x [areaTop, areaBottom). A non-text pixel
// keeps the share of its brightness that its 11 x 11 window (clipped to the mask) holds
// of non-text pixels; text pixels stay as they are. Row bands on the engine's threads.
void MP_UI_PaintSubtitleShadow(uint16_t *image, const uint16_t *mask, int imageWidth, int maskWidth, int maskHeight,
                               int textLeft, int textRight, int textTop, int textBottom, int areaLeft, int areaRight,
                               int areaTop, int areaBottom);
