/*
 * Relights an image as if it were pressed into a textured surface, with texture channels 0 and 2
 * read as slopes and, for metal, channel 1 as height. Each operator calls litReliefStart for the
 * texture, work image and axis vectors, fills the axes with texture positions, builds a structure
 * frame that writes to the work image, shades the pixels and ends with litReliefFinish, which
 * copies the result to the destination. Metal and waves share LitReliefShade, which also shifts
 * the image along the slopes; the puzzle only scales brightness through a power table. The axes
 * must be filled before shading starts, as the pixel code only looks them up.
 */
#include "operators/structure/lit_reliefs.h"

#include "core/color_math.h"
#include "core/curve_tables.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/image_conversion.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/types.h"
#include "operators/effects/effect_frame.h"
#include "operators/structure/structure_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace
{

// Waves have no fineness row and the puzzle no blur row, so the same setting can sit in different
// rows: the light is row 4 for metal but row 3 for the other two.
constexpr int kMetalFinenessRow = 1, kMetalReliefRow = 2, kMetalBlurRow = 3, kMetalLightRow = 4, kMetalLayerRow = 5,
              kMetalGeometryRow = 6;
constexpr int kWaveReliefRow = 1, kWaveBlurRow = 2, kWaveLightRow = 3, kWaveLayerRow = 4, kWaveGeometryRow = 5;
constexpr int kPuzzleFinenessRow = 1, kPuzzleReliefRow = 2, kPuzzleLightRow = 3, kPuzzleLayerRow = 4,
              kPuzzleGeometryRow = 5;

float litReliefValue(const MP_Params *params, int row, int column = 0)
{
    return MP_Clamp01(params->p[row][column]);
}

// The light direction (lx, ly, 1) from a position row, and lx^2 + ly^2 + 1.
struct LitReliefLight {
    // norm is the squared length of the light vector, kept so that each pixel needs just one
    // square root for the product of both lengths.
    float lx, ly, norm;
};

// The centre position (0.5, 0.5) gives light from straight ahead with norm 1; position (1, 0.5)
// gives lx = 0.5, ly = 0 and norm 1.25.
LitReliefLight litReliefLight(const MP_Params *params, int row)
{
    const float lx = litReliefValue(params, row, 0) - 0.5f;
    const float ly = litReliefValue(params, row, 1) - 0.5f;
    return {lx, ly, lx * lx + ly * ly + 1.0f};
}

// Texture positions worked out once per column and per row of the image.
struct LitReliefAxes {
    std::vector<float> columns, rows;
};

// What every overlay of the file has before its passes: a texture of its set and a work
// image of its own (the passes read source pixels other than the one they write).
struct LitReliefStart {
    MP_StructureTexture texture;
    uint16_t *work = nullptr;
    LitReliefAxes axes;
    uint64_t bytes = 0;
};

// The entry checks, the texture, the work image and the axes; false with `code` set when
// the overlay cannot run (nothing written then).
bool litReliefStart(const char *kernel, int32_t width, int32_t height, const uint16_t *source,
                    const uint16_t *destination, int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                    const MP_Params *params, LitReliefStart &start, int32_t *code)
{
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             code))
        return false;
    *code = MP_OUTOFMEMORY;
    // The code is already set to MP_OUTOFMEMORY, so each failure from here on can simply return
    // false. After a true return the code has no meaning for the caller.
    start.texture = MP_StructureFetchTexture(params, *MP_FindStructureTextureSet(kernel));
    if (!start.texture)
        return false;
    try {
        start.axes.columns.resize(size_t(width));
        start.axes.rows.resize(size_t(height));
    } catch (const std::bad_alloc &) {
        return false;
    }
    start.bytes = uint64_t(width) * uint64_t(height) * uint64_t(destinationBytesPerPixel);
    start.work = static_cast<uint16_t *>(MP_GetScratchBuffer(start.bytes));
    // Shading reads shifted source pixels, so writing into the source would feed finished pixels
    // back into later ones. Keeping the work image apart from the destination also lets a
    // cancelled run leave that untouched.
    if (!start.work || start.work == source || start.work == destination)
        return false;
    return true;
}

// After the passes: a cancelled run leaves the destination as it was; otherwise the work
// image becomes the result.
int32_t litReliefFinish(const MP_StructureFrame &frame, const LitReliefStart &start, uint16_t *destination, int width,
                        int height, bool threadedCopy)
{
    // The finish result is asked for before the copy, because the copy is the first write to the
    // destination.
    const int32_t finished = frame.finish();
    if (finished != MP_SUCCESS)
        return finished;
    if (threadedCopy)
        MP_MT_CopyRGB16(start.work, destination, width, height);
    else
        std::memcpy(destination, start.work, size_t(start.bytes));
    return MP_SUCCESS;
}

// The shading of metal and waves: the image shifted along the slopes, lifted or lowered by
// a height and brightened where the slope faces the light.
struct LitReliefShade {
    const uint8_t *texture;
    int textureWidth, textureHeight;
    const uint16_t *source;
    int width, height;
    const float *columnU;
    const float *rowV;
    float relief;     // e = 0.4 "Prägung"
    float amplitude;  // a, pixels
    float rootRelief; // sqrt(e)
    float lightGain;  // sqrt(e / 0.4), the share of L^2
    LitReliefLight light;
    bool heightFromImage; // waves: the height is the mean of the shifted pixel

    MP_Color effect(int x, int y) const
    {
        float t0, t1, t2;
        MP_tex2D8intBilinearSeemless(columnU[x], rowV[y], textureWidth, textureHeight, texture, &t0, &t1, &t2);
        // A channel value of 0.5 is flat ground; the range 0..1 maps to slopes from 8 down to -8.
        const float nx = 8.0f - 16.0f * t0;
        const float ny = 8.0f - 16.0f * t2;
        MP_Color d;
        // The shift grows with relief and amplitude: t0 = 0.25 gives nx = 4, and with relief 0.2
        // and amplitude 8 the pixel is fetched 4 x 0.2 x 8 = 6.4 pixels further left. No relief
        // means no shift.
        MP_tex2D16intBilinear(float(x) - nx * relief * amplitude, float(y) + ny * relief * amplitude, width, height,
                              source, &d.r, &d.g, &d.b);
        const float facing = nx * light.lx + ny * light.ly + 1.0f;
        // This is the cosine between the surface normal (nx, ny, 1) and the light. Slopes turned
        // away are set to 0, since l is squared below and a negative cosine would otherwise
        // brighten them.
        const float l = facing > 0.0f ? facing / std::sqrt((nx * nx + ny * ny + 1.0f) * light.norm) : 0.0f;
        // The height is spread to -1..1, so a middle value of 0.5 neither lifts nor lowers the
        // pixel.
        const float k = heightFromImage ? 2.0f * (d.r + d.g + d.b) * 0.33333f - 1.0f : 2.0f * t1 - 1.0f;
        // A positive j mixes the colour towards white and a negative one pushes it down. With
        // relief 0.4 and k = 0.5, j is about 0.32 and a channel of 0.5 becomes about 0.66.
        const float j = k * rootRelief;
        // At relief 0 both j and the light gain are 0 and g is 1, so the image comes out
        // unchanged. At relief 0.4, flat ground of middle height facing the light gets 0.6 + 0 + 1
        // = 1.6.
        const float g = 1.0f - relief + k * relief + l * l * lightGain;
        return {((1.0f - j) * d.r + j) * g, ((1.0f - j) * d.g + j) * g, ((1.0f - j) * d.b + j) * g};
    }
};

LitReliefShade litReliefShade(const LitReliefStart &start, const uint16_t *source, int width, int height,
                              const MP_Params *params, float relief, float amplitude, int lightRow)
{
    LitReliefShade shade{};
    shade.texture = start.texture.pixels;
    shade.textureWidth = start.texture.width;
    shade.textureHeight = start.texture.height;
    shade.source = source;
    shade.width = width;
    shade.height = height;
    shade.columnU = start.axes.columns.data();
    shade.rowV = start.axes.rows.data();
    shade.relief = relief;
    shade.amplitude = amplitude;
    shade.rootRelief = std::sqrt(relief);
    shade.lightGain = std::sqrt(relief / 0.4f);
    shade.light = litReliefLight(params, lightRow);
    return shade;
}

} // namespace

int32_t MP_calcPixelStructureMetal(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    LitReliefStart start;
    int32_t code;
    if (!litReliefStart("MP_calcPixelStructureMetal", width, height, source, destination, sourceBytesPerPixel,
                        destinationBytesPerPixel, params, start, &code))
        return code;
    // Tiles centred on the image centre, one per min(W, H) / k pixels.
    const float k = 1.0f + 1.5f * litReliefValue(params, kMetalFinenessRow);
    // One scale for both axes keeps the tiles square on any image shape. For 600 x 400 pixels and
    // k = 2, s is 0.005, so a tile spans 200 pixels and column 500 lies exactly one tile right of
    // the centre. Positions left of the centre are negative, which the seamless sampler has to
    // handle.
    const float s = k / float(std::min(width, height));
    const float tw = float(start.texture.width), th = float(start.texture.height);
    const float halfWidth = float(width) / 2.0f, halfHeight = float(height) / 2.0f;
    for (int x = 0; x < width; ++x)
        start.axes.columns[size_t(x)] = tw * s * (float(x) - halfWidth);
    for (int y = 0; y < height; ++y)
        start.axes.rows[size_t(y)] = th * s * (float(y) - halfHeight);

    const float relief = 0.4f * litReliefValue(params, kMetalReliefRow);
    // The amplitude is in pixels, so it shrinks with the preview scale to keep the shift in
    // proportion to the picture. At full sliders and scale 1 the shift reaches 8 x 0.4 x 16 = 51.2
    // pixels.
    const float amplitude = litReliefValue(params, kMetalBlurRow) * 16.0f * MP_Clamp01(params->previewscalingfactor);
    const LitReliefShade shade =
        litReliefShade(start, source, width, height, params, relief, amplitude, kMetalLightRow);

    MP_StructureFrame frame(width, height, source, start.work, params, kMetalLayerRow, kMetalGeometryRow);
    const auto effect = [&shade](int x, int y, const uint16_t *) { return shade.effect(x, y); };
    frame.run(effect, effect);
    return litReliefFinish(frame, start, destination, width, height, false);
}

int32_t MP_calcPixelStructureWave(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    LitReliefStart start;
    int32_t code;
    if (!litReliefStart("MP_calcPixelStructureWave", width, height, source, destination, sourceBytesPerPixel,
                        destinationBytesPerPixel, params, start, &code))
        return code;
    // One texture stretched over the image.
    const float w = float(width), h = float(height);
    const float tw = float(start.texture.width), th = float(start.texture.height);
    for (int x = 0; x < width; ++x)
        start.axes.columns[size_t(x)] = float(x) * tw / w;
    for (int y = 0; y < height; ++y)
        start.axes.rows[size_t(y)] = float(y) * th / h;

    const float relief = 0.4f * litReliefValue(params, kWaveReliefRow);
    const float amplitude = litReliefValue(params, kWaveBlurRow) * 256.0f * MP_Clamp01(params->previewscalingfactor);
    LitReliefShade shade = litReliefShade(start, source, width, height, params, relief, amplitude, kWaveLightRow);
    // Set after the shared builder, which leaves it false; channel 1 of the wave texture is then
    // sampled but not used.
    shade.heightFromImage = true;

    MP_StructureFrame frame(width, height, source, start.work, params, kWaveLayerRow, kWaveGeometryRow);
    const auto effect = [&shade](int x, int y, const uint16_t *) { return shade.effect(x, y); };
    frame.run(effect, effect);
    return litReliefFinish(frame, start, destination, width, height, true);
}

int32_t MP_calcPixelStructurePuzzle(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    LitReliefStart start;
    int32_t code;
    if (!litReliefStart("MP_calcPixelStructurePuzzle", width, height, source, destination, sourceBytesPerPixel,
                        destinationBytesPerPixel, params, start, &code))
        return code;
    // k x k pieces' textures over the image.
    const float k = 1.0f + 3.0f * litReliefValue(params, kPuzzleFinenessRow);
    const float w = float(width), h = float(height);
    const float tw = float(start.texture.width), th = float(start.texture.height);
    // Both axes use the same k, so the pieces stretch with the image's shape. With k = 2, a width
    // of 1000 and a texture 128 wide, column 500 reads position 128, where the second copy begins.
    for (int x = 0; x < width; ++x)
        start.axes.columns[size_t(x)] = float(x) * k * tw / w;
    for (int y = 0; y < height; ++y)
        start.axes.rows[size_t(y)] = float(y) * k * th / h;

    MP_StructureFrame frame(width, height, source, start.work, params, kPuzzleLayerRow, kPuzzleGeometryRow);

    // Brightness by the cosine C to the light: 1.2 C^(4 "Prägung"), a table of 65536 powers.
    float *power = MP_CalcPowerTable();
    // Exponent 0 makes every entry 1.2, an even brightening without relief. With exponent 2, a
    // cosine of 0.8 gives 0.64 x 1.2 = 0.768.
    const float exponent = 4.0f * litReliefValue(params, kPuzzleReliefRow);
    MP_RunTableSlices(MP_UI_GetThreadCount(), [power, exponent](int first, int end) {
        for (int i = std::max(first, 0); i < std::min(end, 65536); ++i)
            power[i] = std::pow(float(i) / 65535.0f, exponent) * 1.2f;
    });

    const uint8_t *texture = start.texture.pixels;
    const int textureWidth = start.texture.width, textureHeight = start.texture.height;
    const float *columnU = start.axes.columns.data();
    const float *rowV = start.axes.rows.data();
    const LitReliefLight light = litReliefLight(params, kPuzzleLightRow);
    const auto brightness = [=](int x, int y) {
        float t0, t1, t2;
        MP_tex2D8intBilinearSeemless(columnU[x], rowV[y], textureWidth, textureHeight, texture, &t0, &t1, &t2);
        // The normal here is (sx, sy, 2), hence the 2 and the 4 below, which makes far gentler
        // slopes than in LitReliefShade. With t0 = 1, t2 = 0.5 and centred light, c is 2 /
        // sqrt(4.25) = 0.97.
        const float sx = t0 - 0.5f, sy = t2 - 0.5f;
        const float facing = sx * light.lx + sy * light.ly + 2.0f;
        const float c = facing > 0.0f ? facing / std::sqrt((sx * sx + sy * sy + 4.0f) * light.norm) : 0.0f;
        // Rounding can take c slightly above 1, so the index is held to the last entry.
        return power[std::min(int(c * 65535.0f), 65535)];
    };

    if (frame.fast()) {
        // The 16-bit source value times the brightness, capped.
        uint16_t *work = start.work;
        MP_RunRowPasses(height, MP_STRUCTURE_PROGRESS_INTERVAL, [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                const size_t row = size_t(y) * size_t(width) * 3;
                const uint16_t *in = source + row;
                uint16_t *out = work + row;
                for (int x = 0; x < width; ++x, in += 3, out += 3) {
                    const float b = brightness(x, y);
                    // The cap comes before the narrowing to 16 bits: 60000 x 1.2 = 72000 would
                    // otherwise wrap to 6464 and turn a highlight dark.
                    for (int c = 0; c < 3; ++c)
                        out[c] = uint16_t(std::min(int(float(in[c]) * b), 65535));
                }
            }
        });
    } else {
        // This path applies the same brightness to normalised colours and leaves the writing to
        // the frame, so both paths must keep using the one brightness lambda to match.
        const auto effect = [&brightness](int x, int y, const uint16_t *px) {
            const float b = brightness(x, y);
            const MP_Color s = MP_ColorFromRGB16(px);
            return MP_Color{s.r * b, s.g * b, s.b * b};
        };
        frame.run(effect, effect);
    }
    return litReliefFinish(frame, start, destination, width, height, false);
}
