#include "operators/structure/spot_firework.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/polar_transform.h"
#include "core/samplers.h"
#include "core/types.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"
#include "operators/structure/structure_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace
{

constexpr int kSpotSizeRow = 1, kSpotAngleRow = 2, kSpotStrengthRow = 3, kSpotSharpnessRow = 4, kSpotPositionRow = 5,
              kSpotColourRow = 6, kSpotLayerRow = 7, kSpotGeometryRow = 8;

float spotValue(const MP_Params *params, int row, int entry = 0)
{
    return MP_Clamp01(params->p[row][entry]);
}

// A light shape stretched over the rectangle x0..x1 x y0..y1 of the light layer: each
// pixel of the clipped columns takes the clamped bilinear sample of the shape where the
// sample lies strictly inside it; others keep 0.
struct SpotStamp {
    const uint16_t *shape;
    int shapeWidth, shapeHeight;
    int x0, x1, y0, y1;
    int firstColumn, endColumn;
    int width;
    uint16_t *layer;

    void rows(int firstRow, int endRow) const
    {
        if (x1 <= x0 || y1 <= y0)
            return;
        for (int y = firstRow; y < endRow; ++y) {
            const float tv = float(y - y0) / float(y1 - y0) * float(shapeHeight);
            if (!(tv >= 0.0f && tv < float(shapeHeight - 1)))
                continue;
            uint16_t *out = layer + (size_t(y) * size_t(width) + size_t(firstColumn)) * 3;
            for (int x = firstColumn; x < endColumn; ++x, out += 3) {
                const float tu = float(x - x0) * float(shapeWidth) / float(x1 - x0);
                if (tu > 0.0f && tu < float(shapeWidth - 1))
                    MP_tex2D16intBilinearShort(tu, tv, shapeWidth, shapeHeight, shape, out);
            }
        }
    }
};

} // namespace

int32_t MP_calcPixelStructureSpot(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTexture texture =
        MP_StructureFetchTexture(params, *MP_FindStructureTextureSet("MP_calcPixelStructureSpot"));
    if (!texture)
        return MP_OUTOFMEMORY;
    constexpr int canvasSide = MP_STRUCTURE_SPOT_CANVAS;
    const size_t canvasValues = size_t(canvasSide) * size_t(canvasSide) * 3;
    const size_t layerValues = size_t(width) * size_t(height) * 3;
    std::unique_ptr<uint16_t[]> canvas(new (std::nothrow) uint16_t[canvasValues]);
    std::unique_ptr<uint16_t[]> layer(new (std::nothrow) uint16_t[layerValues]);
    if (!canvas || !layer)
        return MP_OUTOFMEMORY;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    // The fall-off sharpened by the gamma curve; only the 256 levels of an 8-bit picture
    // (b x 256) are looked up.
    const float gamma = 3.0f * std::pow(spotValue(params, kSpotSharpnessRow), 0.75f) + 1.0f;
    int32_t sharpened[256];
    for (int b = 0; b < 256; ++b)
        sharpened[b] = int32_t(std::pow(float(b * 256) / 65535.0f, gamma) * 65535.0f);

    // The picture's last texel lands on canvas column and row 1098, off the canvas centre
    // (587, 587); a picture larger than 1099 texels loses its first columns and rows.
    std::memset(canvas.get(), 0, canvasValues * sizeof(uint16_t));
    const int left = MP_STRUCTURE_SPOT_CANVAS_END - texture.width, top = MP_STRUCTURE_SPOT_CANVAS_END - texture.height;
    for (int y = std::max(0, -top); y < texture.height; ++y)
        for (int x = std::max(0, -left); x < texture.width; ++x) {
            const uint8_t *texel = texture.pixels + (size_t(y) * size_t(texture.width) + size_t(x)) * 3;
            uint16_t *out = canvas.get() + (size_t(top + y) * size_t(canvasSide) + size_t(left + x)) * 3;
            for (int c = 0; c < 3; ++c)
                out[c] = uint16_t(sharpened[texel[c]]);
        }
    // The output at angle t about the canvas centre takes the canvas at t + ("Winkel" - 0.625) x 360 degrees.
    const float angle = spotValue(params, kSpotAngleRow);
    if (MP_MT_TransformPolar(canvasSide, canvasSide, canvas.get(), canvas.get(), angle - 0.125f, 0.5f, 0.0f, 0.5f,
                             0.5f, 0) != MP_SUCCESS)
        return MP_OUTOFMEMORY;

    // A square of 0.01 to 3 times the longer image side centred on "Position".
    std::memset(layer.get(), 0, layerValues * sizeof(uint16_t));
    const float size = spotValue(params, kSpotSizeRow);
    const float px = spotValue(params, kSpotPositionRow, 0), py = spotValue(params, kSpotPositionRow, 1);
    const float half = float(std::max(width, height)) * (2.99f * size + 0.01f) / 1174.0f * 587.0f;
    SpotStamp stamp{};
    stamp.shape = canvas.get();
    stamp.shapeWidth = canvasSide;
    stamp.shapeHeight = canvasSide;
    stamp.x0 = int(float(width) * px - half);
    stamp.x1 = int(float(width) * px + half);
    stamp.y0 = int(float(height) * py - half);
    stamp.y1 = int(float(height) * py + half);
    stamp.firstColumn = std::clamp(stamp.x0, 0, width);
    stamp.endColumn = std::clamp(stamp.x1, 0, width);
    stamp.width = width;
    stamp.layer = layer.get();
    const int firstRow = std::clamp(stamp.y0, 0, height), endRow = std::clamp(stamp.y1, 0, height);
    if (endRow > firstRow)
        MP_RunRowPasses(endRow - firstRow, 0, [&stamp, firstRow](int first, int end) {
            stamp.rows(firstRow + first, firstRow + end);
        });
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    const float strength = std::pow(spotValue(params, kSpotStrengthRow), 0.8f);
    const float colour[3] = {spotValue(params, kSpotColourRow, 2), spotValue(params, kSpotColourRow, 3),
                             spotValue(params, kSpotColourRow, 4)};
    MP_StructureFrame frame(width, height, source, destination, params, kSpotLayerRow, kSpotGeometryRow);
    const uint16_t *light = layer.get();
    if (frame.fast()) {
        // In integers: 15-bit strength and colour factors.
        const int64_t q = int64_t(strength * 32767.0f);
        const int64_t m[3] = {int64_t(colour[0] * 32767.0f), int64_t(colour[1] * 32767.0f),
                              int64_t(colour[2] * 32767.0f)};
        MP_RunRowPasses(height, MP_STRUCTURE_PROGRESS_INTERVAL, [&](int first, int end) {
            for (size_t i = size_t(first) * size_t(width) * 3; i < size_t(end) * size_t(width) * 3; i += 3)
                for (int c = 0; c < 3; ++c) {
                    const int64_t lit = ((q * ((m[c] * light[i + c]) >> 15)) >> 15) + source[i + c];
                    destination[i + c] = uint16_t(std::min<int64_t>(65535, lit));
                }
        });
        return frame.finish();
    }
    const auto effect = [&](int x, int y, const uint16_t *px16) {
        const MP_Color s = MP_ColorFromRGB16(px16);
        const MP_Color l = MP_ColorFromRGB16(light + (size_t(y) * size_t(width) + size_t(x)) * 3);
        return MP_Color{std::min(1.0f, s.r + l.r * colour[0] * strength),
                        std::min(1.0f, s.g + l.g * colour[1] * strength),
                        std::min(1.0f, s.b + l.b * colour[2] * strength)};
    };
    frame.run(effect, effect);
    return frame.finish();
}
