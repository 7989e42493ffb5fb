#pragma once
// Exposure in EV-like steps ("Belichtung einstellen"): one tone curve, a gain followed by
// a power. A darkening curve also stretches the darkened image a little toward its own
// range, so that darkening does not flatten the picture.

#include <cstdint>

struct MP_Params;

// Rows: 0 exposure, 1 fine adjustment (both 0..1, 0.5 neutral; the adjustment weighs one
// tenth), 2 layer effect, 3 geometry. Works in place. Returns 0.
int32_t MP_calcPixelExposureValue(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
