#pragma once
// Layer blend modes and the final mix every operator ends with.
//
// An operator computes a processed colour per pixel and mixes it with the pixel's
// source colour in one fixed order: geometry opacity g of the pixel (g <= 0 keeps the
// source), blend mode, opacity, clamp to 0..1, and last (1 - g) x source + g x result.
// Mode numbers are stored in presets and projects and mean the same in every operator:
// 0 and every number without a meaning (48, 49, 59, negative, 84 and above) leave the
// processed colour unchanged.

#include "core/color_math.h"
#include "core/geometry_sets.h"
#include "core/params.h"

#include <cstdint>

constexpr int MP_LAYER_MODE_COUNT = 84; // numbers 0..83; not all of them have a meaning

// The processed colour `colore` after blend mode `mode` against the source `color0`,
// without opacity and without clamping (some modes reach far outside 0..1).
MP_Color MP_calcLayerMethodOpacity(MP_Color color0, MP_Color colore, int mode);

inline float MP_Clamp01(float x)
{
    // Written so that NaN also ends at 0 rather than travelling into a 16-bit store; as
    // two single selects, which the compiler vectorises.
    const float y = x > 0.0f ? x : 0.0f;
    return y < 1.0f ? y : 1.0f;
}

// Blend mode (when mode > 0), then opacity (when below 1; not clamped, so a negative
// opacity extrapolates), then each channel clamped to 0..1.
inline MP_Color MP_calcLayerBlend(MP_Color color0, MP_Color colore, int mode, float opacity)
{
    if (mode > 0)
        colore = MP_calcLayerMethodOpacity(color0, colore, mode);
    if (opacity < 1.0f) {
        const float keep = 1.0f - opacity;
        colore.r = keep * color0.r + opacity * colore.r;
        colore.g = keep * color0.g + opacity * colore.g;
        colore.b = keep * color0.b + opacity * colore.b;
    }
    return {MP_Clamp01(colore.r), MP_Clamp01(colore.g), MP_Clamp01(colore.b)};
}

// The final mix of one pixel from its source colour, its processed colour and its
// geometry opacity g (1 when the operator has no geometry sets). Returns the colour to
// store with MP_StoreRGB16; for g <= 0 that is the source colour itself.
inline MP_Color MP_FinalMixColor(MP_Color source, MP_Color processed, float g, int mode, float opacity)
{
    if (g <= 0.0f)
        return source;
    return MP_calcGeometryMethodBlend(source, MP_calcLayerBlend(source, processed, mode, opacity), g);
}

// Whether an operator needs the final mix at all: without a mode, at full opacity and
// without geometry sets the processed image is the result as it stands.
inline bool MP_FinalMixNeeded(int mode, float opacity, const MP_Params *params)
{
    return mode > 0 || opacity < 1.0f || params->geometry_needed != 0;
}

// Mode and opacity (0..1) from an operator's layer-effect row: the integer part of
// entry 0 and entry 1 (a percentage) x 0.01. A mode value that is not a usable number
// reads as 0.
void MP_GetLayerSettings(const MP_Params *params, int row, int *mode, float *opacity);

// A run of pixels of one row on their way through the final mix, channel by channel:
// the colours they are mixed with (the source's, for most operators), the processed
// colours and, with geometry sets, the pixels' geometry opacities.
struct MP_MixChunk {
    static constexpr int kSize = 128;
    float original[3][kSize];
    float processed[3][kSize];
    float geometry[kSize];
};

// Mixes the first `count` pixels of a chunk into the RGB16 pixels at destination, as
// MP_FinalMixColor does pixel by pixel, and stores them with MP_StoreRGB16. A pixel
// whose geometry opacity is not above 0 stores its original colour.
using MP_MixChunkFn = void (*)(const MP_MixChunk &chunk, int count, uint16_t *destination, float opacity);

// The chunk mix of a layer mode, with or without geometry opacities; chosen once per
// run, so that the pixel loops hold neither the mode's switch nor a call per pixel.
MP_MixChunkFn MP_SelectMixChunk(int mode, bool geometry);

// Whether the chunk mix of a mode is the plain fade, every channel stored on its own as
// MP_FadeStore gives it: no mode and no geometry opacities.
bool MP_MixIsPlainFade(int mode, bool geometry);

// One channel of the plain fade as its chunk mixes store it (opacity 0..1).
inline uint16_t MP_FadeStore(float original, float processed, float opacity)
{
    const float faded = (1.0f - opacity) * original + opacity * processed;
    return uint16_t(int(MP_Clamp01(opacity < 1.0f ? faded : processed) * 65535.0f));
}

// The final mix over rows firstRow..endRow-1 of width-pixel RGB16 images: source holds
// the unprocessed pixels, processed the operator's result; the mix goes to destination,
// which may be either of the two. Geometry opacities come from the last
// MP_PrepareGeometrySets when params->geometry_needed != 0. Safe to call from band
// workers on disjoint row ranges.
void MP_FinalMixRows(int firstRow, int endRow, int width, const uint16_t *source, const uint16_t *processed,
                     uint16_t *destination, int mode, float opacity, const MP_Params *params);
