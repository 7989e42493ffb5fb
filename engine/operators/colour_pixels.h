#pragma once
// The pixel stage of an operator whose new colour comes from one function of the pixel,
// on both of the frame's paths: through the final mix when the frame needs it, otherwise
// clamped to 0..1 and stored directly. Operators whose direct path computes otherwise
// (on the 16-bit samples, with integer weights) write their two paths themselves.

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// colour(px, pixel) returns the new colour (0..1 units, unclamped) of the pixel whose
// source samples start at px; pixel is its index y x width + x, for planes of the image's
// size. Passes of T bands, progress after every progressInterval-th pass. Unwaited: the
// passes without their waits (MP_RunRowPassesUnwaited), for colour functions that read no
// pixel of the image but their own.
template <bool Unwaited = false, class ColourFn>
void MP_RunColourPixels(MP_OperatorFrame &frame, const uint16_t *source, uint16_t *destination, ColourFn &&colour,
                        int progressInterval)
{
    if (frame.mixNeeded()) {
        const size_t width = size_t(frame.width());
        frame.runMixed<Unwaited>(
            [&](int x, int y, const uint16_t *px) { return colour(px, size_t(y) * width + size_t(x)); },
            progressInterval);
        return;
    }
    // The direct rows in chunks: the chunk's samples copied aside first, so that the
    // colour loop reads memory it does not write and vectorises when the source is the
    // destination.
    const int width = frame.width();
    const auto rows = [&, width](int firstRow, int endRow) {
        const std::remove_reference_t<ColourFn> colourOf = colour;
        constexpr int kSize = MP_MixChunk::kSize;
        alignas(64) uint16_t in[3 * kSize];
        alignas(64) float out[3][kSize];
        for (int y = firstRow; y < endRow; ++y) {
            const size_t rowStart = size_t(y) * size_t(width) * 3;
            for (int x0 = 0; x0 < width; x0 += kSize) {
                const int count = std::min(kSize, width - x0);
                const size_t first = rowStart + size_t(x0) * 3;
                std::memcpy(in, source + first, size_t(count) * 3 * sizeof(uint16_t));
                const size_t firstPixel = first / 3;
                for (int i = 0; i < count; ++i) {
                    const MP_Color c = colourOf(in + 3 * i, firstPixel + size_t(i));
                    out[0][i] = c.r;
                    out[1][i] = c.g;
                    out[2][i] = c.b;
                }
                uint16_t *dst = destination + first;
                for (int i = 0; i < count; ++i) {
                    dst[3 * i] = MP_StoreUnit(out[0][i]);
                    dst[3 * i + 1] = MP_StoreUnit(out[1][i]);
                    dst[3 * i + 2] = MP_StoreUnit(out[2][i]);
                }
            }
        }
    };
    mp_frame::runRangePasses<true>(mp_frame::rowPassSchedule<Unwaited>(), frame.height(), progressInterval, rows);
}

// A 16-bit sample from a value on the 0..65535 scale, clamped and truncated.
inline uint16_t MP_SampleFromFloat(float v)
{
    const float positive = v > 0.0f ? v : 0.0f;
    return uint16_t(int(positive < 65535.0f ? positive : 65535.0f));
}
