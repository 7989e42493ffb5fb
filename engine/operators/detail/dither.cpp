#include "operators/detail/dither.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr int kDitherIntensityRow = 0;
constexpr int kDitherLayerRow = 1;
constexpr int kDitherGeometryRow = 2;
// Progress after every this many rows.
constexpr int kDitherProgressRows = 512;

// Adds the share weight/16 x 4 r/65535 of the error u (in 1/512 of full scale, so the
// sum is (u r weight) >> 11) to the error image's value, r the input value there.
inline void ditherPush(uint16_t *error, const uint16_t *input, const int (&u)[3], int weight)
{
    for (int c = 0; c < 3; ++c) {
        const int share = (u[c] * int(input[c]) * weight) >> 11;
        error[c] = uint16_t(std::min(65535, int(error[c]) + share));
    }
}

} // namespace

int32_t MP_calcPixelDitherFS(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                             int32_t, MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const float intensity = MP_Clamp01(params->p[kDitherIntensityRow][0]);
    const float levels = (1.0f - std::pow(intensity, 0.001f)) * 65503.0f + 32.0f;
    const float step = 1.0f / levels;
    const size_t pixels = size_t(width) * size_t(height);
    // The input plus the error pushed into it so far. Always the image's own size: a
    // copy sized by a caller's bytes per pixel could fall short of what the sweep reads.
    auto *error = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 6));
    if (!error)
        return MP_OUTOFMEMORY;
    int mode = 0;
    float opacity = 1.0f;
    MP_GetLayerSettings(params, kDitherLayerRow, &mode, &opacity);
    MP_PrepareGeometrySets(width, height, kDitherGeometryRow, params);
    // An abort keeps the shapes' tables from being built: nothing is written then.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    std::memcpy(error, source, pixels * 6);

    const bool geometry = params->geometry_needed != 0;
    const bool mix = mode >= 1 || opacity <= 0.999f || geometry;
    std::vector<float> gate(geometry ? size_t(width) : 0);
    const size_t rowValues = size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
        if (geometry)
            MP_calcGeometryRowOpacity(y, 0, width, params, gate.data());
        const bool lastRow = y == height - 1;
        const size_t rowStart = size_t(y) * rowValues;
        for (int x = 0; x < width; ++x) {
            const size_t i = rowStart + 3 * size_t(x);
            // The input here: in place it is not yet overwritten, as the sweep writes
            // only pixels it has passed and pushes only to pixels ahead of it.
            const MP_Color o = MP_ColorFromRGB16(source + i);
            const float g = geometry ? gate[size_t(x)] : 1.0f;
            if (mix && g <= 0.0f) {
                MP_StoreRGB16(o, destination + i);
                continue;
            }
            const float s[3] = {float(error[i]) * MP_INV_65535, float(error[i + 1]) * MP_INV_65535,
                                float(error[i + 2]) * MP_INV_65535};
            float q[3];
            int u[3];
            for (int c = 0; c < 3; ++c) {
                q[c] = float(int(s[c] * levels)) * step;
                u[c] = int((s[c] - q[c]) * 512.0f);
            }
            const bool lastColumn = x == width - 1;
            if (!lastColumn)
                ditherPush(error + i + 3, source + i + 3, u, 7);
            if (!lastRow) {
                const size_t below = i + rowValues;
                if (x > 0)
                    ditherPush(error + below - 3, source + below - 3, u, 3);
                ditherPush(error + below, source + below, u, 5);
                if (!lastColumn)
                    ditherPush(error + below + 3, source + below + 3, u, 1);
            }
            const MP_Color quantised{q[0], q[1], q[2]};
            MP_StoreRGB16(mix ? MP_FinalMixColor(o, quantised, g, mode, opacity) : quantised, destination + i);
        }
        if (y % kDitherProgressRows == 0)
            MP_ReportOperatorProgress(float(y) / float(height));
    }
    return MP_SUCCESS;
}
