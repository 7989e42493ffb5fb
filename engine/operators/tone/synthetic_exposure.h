#pragma once
// Whole-picture exposure changes without a catalogue entry, layer mode or geometry: the
// document model re-exposes pictures through them when an exposure's value changes, and
// image stacking matches the brightness of its frames. Both read only the rows named
// below (and the synthetic exposure the luminance weights), treat the three channels
// alike, work in place or between two buffers of one size, and report no progress.

#include <cstdint>

struct MP_Params;

// Synthetic over- or under-exposure: p[0][0] in 0..1, 0.5 unchanged, above brightens
// (luminance-dependent gain plus an offset of up to half scale), below darkens (gain and
// an offset of up to -1/8). Reads lumr, lumg, lumb. Always returns 0.
int32_t MP_calcPixelSyntheticExposePicture(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                           MP_Params *params);

// Re-exposure from the exposure value p[0][0] to p[1][0] (both 0..1, 0.5 neutral; a
// larger value brightens): every channel is raised to the power g(b) / g(a) with
// g(x) = (1.5 - x)^1.3. Returns 0, or -1 with the destination untouched when its table
// cannot be allocated.
int32_t MP_calcPixelReExposePicture(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The power g(b) / g(a) of the re-exposure from a to b, for callers that apply the curve
// themselves.
float MP_ReExposeExponent(float a, float b);
