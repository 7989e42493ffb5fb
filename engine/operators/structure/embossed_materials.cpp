#include "operators/structure/embossed_materials.h"

#include "core/blend_modes.h"
#include "core/engine_buffers.h"
#include "core/params.h"
#include "core/polar_transform.h"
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

enum class EmbossKind { Relief, Stone, Paper };

// Rows shared by all five: type, "Feinheit", "Prägung"; the rest per kind.
constexpr int kEmbossFinenessRow = 1, kEmbossReliefRow = 2;
constexpr int kEmbossBlurRow = 3;   // "Unschärfe" (cloth, linen, crack, stone)
constexpr int kEmbossColourRow = 3; // "Farbton" (paper)
constexpr int kEmbossStoneAngleRow = 4, kEmbossStonePositionRow = 5;

struct EmbossRows {
    int layer, geometry;
};
constexpr EmbossRows kEmbossReliefRows{4, 5}, kEmbossStoneRows{6, 7}, kEmbossPaperRows{4, 5};

float embossValue(const MP_Params *params, int row, int column = 0)
{
    return MP_Clamp01(params->p[row][column]);
}

struct EmbossJob {
    const uint16_t *source;
    int width, height;
    const uint8_t *texture8;   // cloth, linen, crack, paper
    const uint16_t *texture16; // stone: the turned 16-bit copy
    int textureWidth, textureHeight;
    float centreX, centreY; // W / 2, H / 2
    float scale;            // s: texture widths per image pixel
    float offsetX, offsetY; // texture offset in tiles
    float relief;           // b
    float amplitude;        // a: pixels
    float gain;             // g: 1.8 or 2.5
    float tint[3];          // paper: c / max c

    // Texture position of an image pixel in texels: centred on the image, repeating.
    float textureU(int x) const { return float(textureWidth) * (scale * (float(x) - centreX) - offsetX); }
    float textureV(int y) const { return float(textureHeight) * (scale * (float(y) - centreY) - offsetY); }

    // The source at (x, y), bilinear, held to the image edge. The position is held to the
    // image first (which reads the same edge pixels), so that no displacement, however
    // large or undefined, reaches the sampler's integer conversion.
    MP_Color sourceAt(float x, float y) const
    {
        x = std::fmin(std::fmax(x, 0.0f), float(width - 1));
        y = std::fmin(std::fmax(y, 0.0f), float(height - 1));
        MP_Color c;
        MP_tex2D16intBilinear(x, y, width, height, source, &c.r, &c.g, &c.b);
        return c;
    }

    // Cloth, linen, crack and stone: the height h moves the source along the diagonal and
    // lights it by 1 - b + g h b.
    MP_Color reliefColour(int x, int y) const
    {
        const float u = textureU(x), v = textureV(y);
        const float h = texture16 ? MP_tex2D16intBilinearSeemlessG(u, v, textureWidth, textureHeight, texture16)
                                  : MP_tex2D8intBilinearSeemlessG(u, v, textureWidth, textureHeight, texture8);
        const float d = (2.0f * h - 1.0f) * amplitude;
        const MP_Color s = sourceAt(float(x) - d, float(y) + d);
        const float f = 1.0f - relief + gain * h * relief;
        return {s.r * f, s.g * f, s.b * f};
    }

    // Paper: red moves the source across, blue down (opposite signs), green lights each
    // channel by the colour's proportions.
    MP_Color paper(int x, int y) const
    {
        MP_Color t;
        MP_tex2D8intBilinearSeemless(textureU(x), textureV(y), textureWidth, textureHeight, texture8, &t.r, &t.g, &t.b);
        const MP_Color s =
            sourceAt(float(x) + (2.0f * t.r - 1.0f) * amplitude, float(y) - (2.0f * t.b - 1.0f) * amplitude);
        const float keep = 1.0f - relief;
        return {s.r * ((tint[0] + 0.5f) * relief * t.g + keep), s.g * ((tint[1] + 0.5f) * relief * t.g + keep),
                s.b * ((tint[2] + 0.5f) * relief * t.g + keep)};
    }
};

int32_t embossRun(EmbossKind kind, const char *kernel, int32_t width, int32_t height, uint16_t *source,
                  uint16_t *destination, int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                  MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTexture texture = MP_StructureFetchTexture(params, *MP_FindStructureTextureSet(kernel));
    if (!texture)
        return MP_OUTOFMEMORY;
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(destinationBytesPerPixel);
    auto *result = static_cast<uint16_t *>(MP_GetScratchBuffer(bytes));
    // The work image must be one of its own: the passes read the source around each pixel.
    if (!result || result == source || result == destination)
        return MP_OUTOFMEMORY;

    const float fineness = embossValue(params, kEmbossFinenessRow);
    const float shortSide = float(std::min(width, height));
    EmbossJob job{};
    job.source = source;
    job.width = width;
    job.height = height;
    job.texture8 = texture.pixels;
    job.textureWidth = texture.width;
    job.textureHeight = texture.height;
    job.centreX = float(width) * 0.5f;
    job.centreY = float(height) * 0.5f;
    job.relief = embossValue(params, kEmbossReliefRow);
    const float pixelScale = params->previewscalingfactor;

    // Stone reads a turned 16-bit copy of its texture; both copies live for the call.
    std::vector<uint16_t> widened, turned;
    EmbossRows rows = kEmbossReliefRows;
    switch (kind) {
    case EmbossKind::Relief:
        job.scale = (1.0f + 5.0f * fineness) / shortSide;
        job.amplitude = embossValue(params, kEmbossBlurRow) * 20.0f * pixelScale;
        job.gain = 1.8f;
        break;
    case EmbossKind::Stone: {
        rows = kEmbossStoneRows;
        job.scale = (1.0f + 3.0f * fineness) / (2.0f * shortSide);
        job.amplitude = embossValue(params, kEmbossBlurRow) * 20.0f * pixelScale;
        job.gain = 2.5f;
        job.offsetX = embossValue(params, kEmbossStonePositionRow, 0) - 0.5f;
        job.offsetY = embossValue(params, kEmbossStonePositionRow, 1) - 0.5f;
        try {
            widened.resize(texture.pixelCount() * 3);
            turned.resize(texture.pixelCount() * 3);
        } catch (const std::bad_alloc &) {
            return MP_OUTOFMEMORY;
        }
        MP_StructureWidenTexture(texture, widened.data());
        // Turned by "Winkel" x 180 degrees about the texture centre; the corners the turn
        // uncovers come from the repeated texture.
        const float angle = 0.5f + 0.5f * embossValue(params, kEmbossStoneAngleRow);
        if (MP_MT_TransformPolar(texture.width, texture.height, widened.data(), turned.data(), angle, 0.5f, 0.0f, 0.5f,
                                 0.5f, 1) != MP_SUCCESS)
            turned = widened;
        job.texture16 = turned.data();
        break;
    }
    case EmbossKind::Paper: {
        rows = kEmbossPaperRows;
        job.scale = (1.0f + 5.0f * fineness) / shortSide;
        job.amplitude = job.relief * 30.0f * pixelScale;
        float weights[3];
        for (int c = 0; c < 3; ++c)
            weights[c] = std::max(embossValue(params, kEmbossColourRow, 2 + c), 0.001f);
        const float largest = std::max(std::max(weights[0], weights[1]), weights[2]);
        for (int c = 0; c < 3; ++c)
            job.tint[c] = weights[c] / largest;
        break;
    }
    }

    MP_StructureFrame frame(width, height, source, result, params, rows.layer, rows.geometry);
    if (kind == EmbossKind::Paper) {
        const auto effect = [&job](int x, int y, const uint16_t *) { return job.paper(x, y); };
        frame.run(effect, effect);
    } else {
        const auto effect = [&job](int x, int y, const uint16_t *) { return job.reliefColour(x, y); };
        frame.run(effect, effect);
    }
    const int32_t finished = frame.finish();
    // A cancelled run leaves the destination as it was.
    if (finished != MP_SUCCESS)
        return finished;
    std::memcpy(destination, result, size_t(bytes));
    return MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelStructureCloth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return embossRun(EmbossKind::Relief, "MP_calcPixelStructureCloth", width, height, source, destination,
                     sourceBytesPerPixel, destinationBytesPerPixel, params);
}

int32_t MP_calcPixelStructureLinen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return embossRun(EmbossKind::Relief, "MP_calcPixelStructureLinen", width, height, source, destination,
                     sourceBytesPerPixel, destinationBytesPerPixel, params);
}

int32_t MP_calcPixelStructureCrack(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return embossRun(EmbossKind::Relief, "MP_calcPixelStructureCrack", width, height, source, destination,
                     sourceBytesPerPixel, destinationBytesPerPixel, params);
}

int32_t MP_calcPixelStructureStone(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return embossRun(EmbossKind::Stone, "MP_calcPixelStructureStone", width, height, source, destination,
                     sourceBytesPerPixel, destinationBytesPerPixel, params);
}

int32_t MP_calcPixelStructurePaper(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return embossRun(EmbossKind::Paper, "MP_calcPixelStructurePaper", width, height, source, destination,
                     sourceBytesPerPixel, destinationBytesPerPixel, params);
}
