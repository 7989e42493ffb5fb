#pragma once
// "Kirlian Leuchten": the picture smoothed with the edge-preserving smoothing, and every
// pixel that stands out from its neighbourhood (channel 1 of the glow gradient map of the
// smoothed picture, operators/artwork/glow_gradient.h) sends out a streak of light along
// or against the luminance gradient. A streak starts in the pixel's smoothed colour and
// fades towards the tint while its intensity decays step by step; the streaks are summed
// into a float glow image that is added to the (dimmed or full) smoothed picture.
//
// Rows: 0 "Glättung" (the smoothing's strength and the blur of the map's directions),
// 1 "Länge" (decay e = sqrt(p) sqrt(previewscalingfactor) 0.01 + 0.989), 2 "Leuchten"
// (start intensity I0 = p / sqrt(previewscalingfactor) x 0.012 + 0.001), 3 "Original"
// (weight of the smoothed picture under the glow), 4 "Basis" (start direction factor
// 5 (1 - 2p); 0.5 keeps every streak on its pixel), 5 "Kohäsion" (the pull of the map's
// directions along the way), 6 "Unruhe" (a fixed noise field bends the streaks from 0.05
// on), 7 colour "Farbton" (the tint, scaled to unit length), 8 layer effect, 9 geometry.
// Sliders from a preset are held to 0..1.
//
// The streaks of the pixels of a run of rows are traced in a fixed number of parts,
// each part into a glow image of its own (tiles made as its streaks reach them); the parts
// are then added into the glow image in their order, so the picture is the same for every
// thread count.
//
// The result is built aside, so source and destination may be one buffer. Returns 0,
// -1 when memory runs out, the smoothing's own code when it fails, MP_ZEROPOINTER without
// a buffer or record, MP_BADSIZE for pixels that are not RGB16 and MP_ABORTED when the
// abort flag cut the run short; the destination is untouched in all of those cases.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelKirlian(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
