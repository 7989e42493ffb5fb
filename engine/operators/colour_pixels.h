#pragma once
// The pixel stage of an operator whose new colour comes from one function of the pixel,
// on both of the frame's paths: through the final mix when the frame needs it, otherwise
// clamped to 0..1 and stored directly. Operators whose direct path computes otherwise
// (on the 16-bit samples, with integer weights) write their two paths themselves.

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "operators/operator_frame.h"

#include <cstddef>
#include <cstdint>

// colour(px, pixel) returns the new colour (0..1 units, unclamped) of the pixel whose
// source samples start at px; pixel is its index y x width + x, for planes of the image's
// size. Passes of T bands, progress after every progressInterval-th pass.
template <class ColourFn>
void MP_RunColourPixels(MP_OperatorFrame &frame, const uint16_t *source, uint16_t *destination, ColourFn &&colour,
                        int progressInterval)
{
    if (frame.mixNeeded()) {
        const size_t width = size_t(frame.width());
        frame.runMixed([&](int x, int y, const uint16_t *px) { return colour(px, size_t(y) * width + size_t(x)); },
                       progressInterval);
        return;
    }
    frame.runPixels(
        [&](size_t i) {
            const MP_Color c = colour(source + i, i / 3);
            MP_StoreRGB16({MP_Clamp01(c.r), MP_Clamp01(c.g), MP_Clamp01(c.b)}, destination + i);
        },
        progressInterval);
}

// A 16-bit sample from a value on the 0..65535 scale, clamped and truncated.
inline uint16_t MP_SampleFromFloat(float v)
{
    const float positive = v > 0.0f ? v : 0.0f;
    return uint16_t(int(positive < 65535.0f ? positive : 65535.0f));
}
