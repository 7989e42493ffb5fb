/*
 * Two overlays add light from a picture to an image. Both check the call, fetch the picture, draw
 * it into a black 16-bit layer of the image's size and combine that layer with the image through
 * MP_StructureFrame. The firework turns the picture, scatters its texels with a random map and
 * lays the layer over the image three times, blurring it between lays. The spot sharpens the
 * picture's fall-off, swings it round the centre of a square canvas, stretches that canvas around
 * the chosen position and adds it once, tinted. Buffers are allocated before the destination is
 * written, so running out of memory there leaves it untouched.
 */
#include "operators/structure/spot_firework.h"

#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/polar_transform.h"
#include "core/samplers.h"
#include "core/types.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"
#include "operators/structure/light_shapes.h"
#include "operators/structure/structure_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr int kSpotSizeRow = 1, kSpotAngleRow = 2, kSpotStrengthRow = 3, kSpotSharpnessRow = 4, kSpotPositionRow = 5,
              kSpotColourRow = 6, kSpotLayerRow = 7, kSpotGeometryRow = 8;

// Held to 0..1 here, so the powers, sizes and integer conversions below need no range checks of
// their own.
float spotValue(const MP_Params *params, int row, int entry = 0)
{
    return MP_Clamp01(params->p[row][entry]);
}

// ---- Struktur (Feuerwerk)

constexpr int kFireworkSizeRow = 1, kFireworkAngleRow = 2, kFireworkStrengthRow = 3, kFireworkHueRow = 4,
              kFireworkSaturationRow = 5, kFireworkRandomRow = 6, kFireworkPositionRow = 7, kFireworkLayerRow = 8,
              kFireworkGeometryRow = 9;
constexpr int32_t kFireworkSeed = 305419896;

// The engine's generator (state x 214013 + 2531011, bits 16..30), a value of the call.
struct FireworkRandom {
    uint32_t state = uint32_t(kFireworkSeed);
    void seed(int32_t value) { state = uint32_t(value); }
    int next()
    {
        // Unsigned, so the product wraps modulo 2^32; a signed state would overflow.
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
};

// The firework's stamp: the turned picture stretched over x0..x1 x y0..y1, each texel
// position moved by the jitter map's offset (0..32767 for -5..5 texels).
struct FireworkStamp {
    // Picture and jitter map share one size and hold three values a texel; of the map, the first
    // two are used, as x and y offsets.
    const uint16_t *picture;
    const uint16_t *jitter;
    int pictureWidth, pictureHeight;
    // Not clipped: the edges may lie outside the image. Texel positions are derived from them, so
    // a stamp cut off by the image border keeps its scale.
    int x0, x1, y0, y1;
    // The same columns clipped to 0..width; these bound the writes.
    int firstColumn, endColumn;
    int width;
    uint16_t *layer;

    // Fills the layer rows firstRow..endRow - 1, which the caller must have clipped to the image.
    // Calls with separate row ranges write separate memory and can run in parallel.
    void rows(int firstRow, int endRow) const
    {
        // A tiny stamp can truncate to equal edges, which would divide by zero below.
        if (x1 <= x0 || y1 <= y0)
            return;
        const float tw = float(pictureWidth), th = float(pictureHeight);
        for (int y = firstRow; y < endRow; ++y) {
            uint16_t *out = layer + (size_t(y) * size_t(width) + size_t(firstColumn)) * 3;
            for (int x = firstColumn; x < endColumn; ++x, out += 3) {
                float tu = float(x - x0) * tw / float(x1 - x0);
                // The upper limit tw - 1 leaves a right-hand neighbour for the bilinear read.
                // Written as a negated test, it also skips a NaN. Skipped pixels keep the black
                // the layer was cleared to.
                if (!(tu > 0.0f && tu < tw - 1.0f))
                    continue;
                float tv = float(y - y0) * th / float(y1 - y0);
                if (!(tv > 0.0f && tv < th - 1.0f))
                    continue;
                uint16_t offset[2];
                MP_tex2D16intBilinearRGShort(tu, tv, pictureWidth, pictureHeight, jitter, offset);
                // 0 gives -5 texels, 16384 about 0 and 32767 gives 5. The shift can push the
                // position out of the picture, so it is tested a second time before the read.
                tu += float(offset[0]) / 32767.0f * 10.0f - 5.0f;
                if (!(tu > 0.0f && tu < tw - 1.0f))
                    continue;
                tv += float(offset[1]) / 32767.0f * 10.0f - 5.0f;
                if (!(tv > 0.0f && tv < th - 1.0f))
                    continue;
                MP_tex2D16intBilinearShort(tu, tv, pictureWidth, pictureHeight, picture, out);
            }
        }
    }
};

} // namespace

// From the first lay on the result goes straight into the destination, and the layer and geometry
// rows of the record are rewritten between lays; the early returns all come before that.
int32_t MP_calcPixelStructureFirework(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTexture texture =
        MP_StructureFetchTexture(params, *MP_FindStructureTextureSet("MP_calcPixelStructureFirework"));
    if (!texture)
        return MP_OUTOFMEMORY;
    const size_t pictureValues = texture.pixelCount() * 3;
    const size_t layerValues = size_t(width) * size_t(height) * 3;
    // A failed nothrow allocation gives null, tested together below; the vector throws instead and
    // needs the try block.
    std::unique_ptr<uint16_t[]> picture(new (std::nothrow) uint16_t[pictureValues]);
    std::unique_ptr<uint16_t[]> jitter(new (std::nothrow) uint16_t[pictureValues]);
    std::unique_ptr<uint16_t[]> layer(new (std::nothrow) uint16_t[layerValues]);
    std::vector<float> lift;
    try {
        lift.resize(65536);
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!picture || !jitter || !layer)
        return MP_OUTOFMEMORY;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    // Written back before each lay, so all three start from the same geometry whatever the
    // previous lay left in the row.
    std::vector<float> geometryCopy(params->p[kFireworkGeometryRow],
                                    params->p[kFireworkGeometryRow] + MP_MAX_PARAMETERSETS);

    MP_StructureTurnTexture(texture, 1.0f - MP_Clamp01(params->p[kFireworkAngleRow][0]), picture.get());

    // P1: the light's lift, (i / 65535)^e1.
    const float intensity = MP_Clamp01(params->p[kFireworkStrengthRow][0]);
    // Runs from 1 to 3.28. At intensity 0.5 it is 2.14, and a half-bright channel maps to about
    // 0.23.
    const float e1 = 1.0f + 1.9f * 1.2f * intensity;
    MP_RunTableSlices(MP_UI_GetThreadCount(), [&lift, e1](int first, int end) {
        for (int i = std::max(0, first); i < std::min(end, 65536); ++i)
            lift[size_t(i)] = std::pow(float(i) / 65535.0f, e1);
    });

    // The jitter map, drawn on this thread: the same offsets for the same "Zufall".
    FireworkRandom random;
    // 0..1000. It sets both the number of reseeding rounds, and so the sequence drawn, and the
    // size of the offsets; at 0 every offset is zero.
    const int k = int(MP_Clamp01(params->p[kFireworkRandomRow][0]) * 1000.0f);
    for (int i = 0; i < k; ++i) {
        const int a = random.next();
        const int b = random.next();
        // Two 15-bit draws make at most 2^30 - 1, so the sum fits an int.
        random.seed(int32_t(a * 32768 + b));
    }
    for (size_t i = 0; i < pictureValues; i += 3)
        for (int c = 0; c < 2; ++c) {
            // The order of draws fixes the pattern: size, then sign, for x and then y. With k =
            // 500 and v = 16383, d is 8191 and the stored 24575 reads back as 2.5 texels. The
            // largest d is 16383, so stored values stay within 1..32767.
            const int v = random.next() & 0x3FFF;
            int d = k * v / 1000;
            if ((random.next() & 1) != 0)
                d = -d;
            jitter[i + size_t(c)] = uint16_t(16384 + d);
        }

    std::memset(layer.get(), 0, layerValues * sizeof(uint16_t));
    const float w = float(width), h = float(height);
    const float tw = float(texture.width), th = float(texture.height);
    const float px = MP_Clamp01(params->p[kFireworkPositionRow][0]),
                py = MP_Clamp01(params->p[kFireworkPositionRow][1]);
    // Image pixels per texel, making the stamp 0.01 to 0.4 of the longer image side wide; the
    // height follows the picture's proportions. A side of 4000 at size 0.5 gives 0.205 x 4000 =
    // 820 pixels.
    const float zf = float(std::max(width, height)) * (0.39f * MP_Clamp01(params->p[kFireworkSizeRow][0]) + 0.01f) / tw;
    FireworkStamp stamp{};
    stamp.picture = picture.get();
    stamp.jitter = jitter.get();
    stamp.pictureWidth = texture.width;
    stamp.pictureHeight = texture.height;
    stamp.x0 = int(w * px - tw * 0.5f * zf);
    stamp.x1 = int(tw * 0.5f * zf + w * px);
    stamp.y0 = int(h * py - th * 0.5f * zf);
    stamp.y1 = int(th * 0.5f * zf + h * py);
    stamp.firstColumn = std::clamp(stamp.x0, 0, width);
    stamp.endColumn = std::clamp(stamp.x1, 0, width);
    stamp.width = width;
    stamp.layer = layer.get();
    // Not constant: the blurs below widen this band.
    int firstRow = std::clamp(stamp.y0, 0, height), endRow = std::clamp(stamp.y1, 0, height);
    if (endRow > firstRow)
        MP_RunRowPasses(endRow - firstRow, 0,
                        [&stamp, firstRow](int first, int end) { stamp.rows(firstRow + first, firstRow + end); });

    const float strength = 1.9f * intensity;
    // -180..180 degrees, with no shift at the slider's middle; the saturation shift below runs
    // -1..1.
    const float hueShift = (MP_Clamp01(params->p[kFireworkHueRow][0]) - 0.5f) * 360.0f;
    const float satShift = 2.0f * MP_Clamp01(params->p[kFireworkSaturationRow][0]) - 1.0f;
    const float userMode = params->p[kFireworkLayerRow][0];
    const float *p1 = lift.data();
    const uint16_t *light = layer.get();
    const auto effect = [&](int x, int y, const uint16_t *px16) {
        const MP_Color s = MP_ColorFromRGB16(px16);
        const MP_Color t = MP_StructureLightTint(MP_ColorFromRGB16(light + (size_t(y) * size_t(width) + size_t(x)) * 3),
                                                 hueShift, satShift);
        const float c[3] = {t.r * strength, t.g * strength, t.b * strength};
        const float sv[3] = {s.r, s.g, s.b};
        float e[3];
        // Equals s + c (1 + lift - s). The bracket is never negative for s up to 1, so light only
        // brightens and just the upper limit needs holding, even where c exceeds 1. With intensity
        // 0.5, s = 0.5 and a tinted light of 0.5, c is 0.475 and the result about 0.845.
        for (int ch = 0; ch < 3; ++ch)
            e[ch] = std::min(1.0f, c[ch] * p1[px16[ch]] + (1.0f - c[ch]) * sv[ch] + c[ch]);
        return MP_Color{e[0], e[1], e[2]};
    };
    // The first lay reads the source, the later ones the destination, so the sharp light and its
    // two blurs build up on one another.
    for (int pass = 0; pass < 3 && MP_UI_GetAbort() == 0; ++pass) {
        std::copy(geometryCopy.begin(), geometryCopy.end(), params->p[kFireworkGeometryRow]);
        // The user's layer mode in the first lay; the blurred lays are laid over it plainly.
        params->p[kFireworkLayerRow][0] = pass == 0 ? userMode : 0.0f;
        MP_StructureFrame frame(width, height, pass == 0 ? source : destination, destination, params, kFireworkLayerRow,
                                kFireworkGeometryRow);
        frame.run(effect, effect);
        if (pass == 2 || MP_UI_GetAbort() != 0)
            break;
        // The light blurred within the stamp's rows, widened by the blur's reach, clipped
        // to the image.
        const int reach = int(float(std::min(width, height)) * (pass == 0 ? 0.02f : 0.06f));
        // With a shorter side of 1000 the reach is 20, then 60: rows 300..500 become 280..520,
        // then 220..580. Rows outside the band are still black, so they need no blur.
        endRow = std::min(height, endRow + reach);
        firstRow = std::max(0, firstRow - reach);
        // Small images can give a reach of 0 (a side of 40 gives 0.8, truncated); the next lay
        // then uses the layer unchanged.
        if (endRow > firstRow && reach > 0) {
            uint16_t *band = layer.get() + size_t(firstRow) * size_t(width) * 3;
            MP_MT_BlurRGB16BufferKernelSize(reach, 3, width, endRow - firstRow, band, band, 6, 6);
        }
    }
    // Reached after an abort as well, so the caller's record gets its layer mode back either way.
    params->p[kFireworkLayerRow][0] = userMode;
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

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
    // The exponent runs from 1 to 4. Level 128 stays 32768 at 1 and falls to 4096 at 4, which
    // draws the light in towards its brightest parts.
    for (int b = 0; b < 256; ++b)
        sharpened[b] = int32_t(std::pow(float(b * 256) / 65535.0f, gamma) * 65535.0f);

    // The picture's last texel lands on canvas column and row 1098, off the canvas centre
    // (587, 587); a picture larger than 1099 texels loses its first columns and rows.
    std::memset(canvas.get(), 0, canvasValues * sizeof(uint16_t));
    // Negative for an oversized picture: 1200 texels give -101, so the loop starts at texel 101,
    // which lands on canvas column 0.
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
    // The whole canvas is turned, after the picture is placed on it, so the off-centre picture
    // swings round the canvas centre instead of spinning about its own.
    if (MP_MT_TransformPolar(canvasSide, canvasSide, canvas.get(), canvas.get(), angle - 0.125f, 0.5f, 0.0f, 0.5f, 0.5f,
                             0) != MP_SUCCESS)
        return MP_OUTOFMEMORY;

    // A square of 0.01 to 3 times the longer image side centred on "Position".
    std::memset(layer.get(), 0, layerValues * sizeof(uint16_t));
    const float size = spotValue(params, kSpotSizeRow);
    const float px = spotValue(params, kSpotPositionRow, 0), py = spotValue(params, kSpotPositionRow, 1);
    // Half the square's side: a longer image side of 2000 at size 0.5 gives 1.505 x 2000 / 2 =
    // 1505 pixels.
    const float half = float(std::max(width, height)) * (2.99f * size + 0.01f) / 1174.0f * 587.0f;
    MP_LightShapeRect rect;
    rect.x0 = int(float(width) * px - half);
    rect.x1 = int(float(width) * px + half);
    rect.y0 = int(float(height) * py - half);
    rect.y1 = int(float(height) * py + half);
    uint16_t *lightLayer = layer.get();
    const uint16_t *shape = canvas.get();
    // Just the row range is clipped; the rectangle is passed whole, so the stretch keeps its scale
    // at the image border.
    const int firstRow = std::clamp(rect.y0, 0, height), endRow = std::clamp(rect.y1, 0, height);
    if (endRow > firstRow)
        MP_RunRowPasses(endRow - firstRow, 0, [&](int first, int end) {
            MP_StampLightShape(shape, canvasSide, canvasSide, rect, lightLayer, width, height, firstRow + first,
                               firstRow + end);
        });
    // The last early return before the destination is written.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    const float strength = std::pow(spotValue(params, kSpotStrengthRow), 0.8f);
    // Entries 2, 3 and 4 scale the red, green and blue of the light.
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
                    // Each shift by 15 undoes one factor. At full strength and colour a light of
                    // 32768 becomes 32767, then 32766; on a source of 40000 the sum 72766 is held
                    // to 65535. A value is read before the same index is written, so source and
                    // destination may be one buffer.
                    const int64_t lit = ((q * ((m[c] * light[i + c]) >> 15)) >> 15) + source[i + c];
                    destination[i + c] = uint16_t(std::min<int64_t>(65535, lit));
                }
        });
        return frame.finish();
    }
    // The same capped sum in floating point, for the frame to apply where the integer path does
    // not serve.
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
