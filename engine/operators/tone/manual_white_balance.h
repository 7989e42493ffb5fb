#pragma once
// Manual white balance ("manueller Weißabgleich"): removes a colour cast that the user
// picks as a colour. Each channel gets a fixed gain (m - c)^2 with m the picked colour's
// mean plus 1, so a channel grows the further the picked colour's channel lies below its
// mean; a white, black or grey pick gives gains of 1.

#include <cstdint>

struct MP_Params;

// Rows: 0 the picked colour "Farbe" (red, green, blue in entries 2..4), 1 layer effect,
// 2 geometry. Source and destination may be one buffer. Returns 0.
int32_t MP_calcPixelWhitebalance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
