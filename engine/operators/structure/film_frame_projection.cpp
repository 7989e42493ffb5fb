/*
 * Lays a whole texture over an RGB16 image in two ways: as a multiplied frame, or as a wall onto
 * which the image is thrown. Both kernels check their arguments, fetch the texture, work out the
 * texture positions once per column and row, fill a job with raw pointers and let
 * MP_StructureFrame call that job for the pixels. The film frame needs only the pixel it is at, so
 * it writes straight to the destination. The projection reads the source elsewhere, so it writes
 * to a scratch image and copies that over once the run has succeeded.
 */
#include "operators/structure/film_frame_projection.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/types.h"
#include "operators/effects/effect_frame.h"
#include "operators/structure/structure_frame.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr int kFilmframeStrengthRow = 1, kFilmframeLayerRow = 2, kFilmframeGeometryRow = 3;
constexpr int kProjectionExposureRow = 1, kProjectionPerspectiveRow = 2, kProjectionMirrorRow = 3,
              kProjectionLayerRow = 4, kProjectionGeometryRow = 5;

// The factors derived below rely on this clamp: it keeps the exposure within 0.1 to 0.9 and the
// value under the square root at 0.1 or more.
float filmProjectionValue(const MP_Params *params, int row)
{
    return MP_Clamp01(params->p[row][0]);
}

// Positions worked out once per column and per row of the image.
struct FilmProjectionAxes {
    // The jobs hold raw pointers into these vectors, so they must be neither resized nor destroyed
    // before the frame has finished.
    std::vector<float> columns, rows;
    // Extra per-axis values (the projection's centred fractions); empty for the frame.
    std::vector<float> columnOffsets, rowOffsets;
};

struct FilmframeJob {
    const uint8_t *texture;
    int textureWidth, textureHeight;
    const float *columnU;
    const float *rowV;
    float strength; // s, 0..1

    // Per channel this is the source times (frame x strength + 1 - strength). With strength 0.5
    // and a frame value of 0.2 the pixel keeps 0.5 x 0.2 + 0.5 = 0.6 of its brightness; strength 0
    // gives the source back.
    MP_Color effect(int x, int y, const uint16_t *px) const
    {
        const MP_Color s = MP_ColorFromRGB16(px);
        MP_Color frame;
        MP_tex2D8intBilinear(columnU[x], rowV[y], textureWidth, textureHeight, texture, &frame.r, &frame.g, &frame.b);
        const float keep = 1.0f - strength;
        return {frame.r * s.r * strength + keep * s.r, frame.g * s.g * strength + keep * s.g,
                frame.b * s.b * strength + keep * s.b};
    }
};

struct ProjectionJob {
    const uint8_t *texture;
    int textureWidth, textureHeight;
    const uint16_t *source;
    int width, height;
    const float *columnU;      // tw x / W
    const float *rowV;         // th y / H
    const float *columnOffset; // x / W - 0.5
    const float *rowOffset;    // y / H - 0.5
    float exposure;            // a
    float perspective;         // q
    bool mirrored;

    MP_Color effect(int x, int y) const
    {
        float wall, depth;
        MP_tex2D8intBilinearRG(columnU[x], rowV[y], textureWidth, textureHeight, texture, &wall, &depth);
        // The divisor stays near 1 or above, as neither perspective nor depth pulls it lower, so
        // it cannot reach zero. A greater depth moves the reading position closer to the middle:
        // with perspective 0 and depth 1, d is 0.5 and an offset of 0.4 reads at 0.5 x 0.4 + 0.5 =
        // 0.7.
        const float d = 1.0f / (perspective + 1.0f + depth);
        float sx = columnOffset[x] * d + 0.5f;
        float sy = rowOffset[y] * d + 0.5f;
        // Whether the picture reaches the pixel is decided before the turn: turned at full
        // size, the first column and row would land on 1, just outside, and show black.
        const bool onPicture = sx >= 0.0f && sx < 1.0f && sy >= 0.0f && sy < 1.0f;
        // Flipping both axes is a half turn about the centre: (0.25, 0.6) becomes (0.75, 0.4).
        if (mirrored) {
            sx = 1.0f - sx;
            sy = 1.0f - sy;
        }
        MP_Color picture{0.0f, 0.0f, 0.0f};
        if (onPicture)
            MP_tex2D16intBilinear(float(width) * sx, float(height) * sy, width, height, source, &picture.r, &picture.g,
                                  &picture.b);
        // The shade applies to picture and wall alike, after they are mixed. With exposure 0.5,
        // picture 0.8, wall 0.4 and depth 0.5 the result is (0.4 + 0.2) x 0.75 = 0.45.
        const float shade = (1.0f - depth) * 0.5f + 0.5f;
        const float keep = 1.0f - exposure;
        return {(exposure * picture.r + keep * wall) * shade, (exposure * picture.g + keep * wall) * shade,
                (exposure * picture.b + keep * wall) * shade};
    }
};

} // namespace

int32_t MP_calcPixelStructureFilmframe(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                       int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    // This has to come first: the record and the image size are used right after it, and on
    // failure the code to return is already set.
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTexture texture =
        MP_StructureFetchTexture(params, *MP_FindStructureTextureSet("MP_calcPixelStructureFilmframe"));
    if (!texture)
        return MP_OUTOFMEMORY;
    // The whole frame stretched over the image: (x / W x tw, y / H x th).
    FilmProjectionAxes axes;
    // The tables are allocated before any pixel is written, so running out of memory leaves the
    // destination untouched.
    try {
        axes.columns.resize(size_t(width));
        axes.rows.resize(size_t(height));
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    const float w = float(width), h = float(height);
    const float tw = float(texture.width), th = float(texture.height);
    // The last column stays below the texture width: for an image 640 wide and a texture 160 wide,
    // column 320 reads at 80 and column 639 at 159.75.
    for (int x = 0; x < width; ++x)
        axes.columns[size_t(x)] = float(x) / w * tw;
    for (int y = 0; y < height; ++y)
        axes.rows[size_t(y)] = float(y) / h * th;

    MP_StructureFrame frame(width, height, source, destination, params, kFilmframeLayerRow, kFilmframeGeometryRow);
    FilmframeJob job{};
    job.texture = texture.pixels;
    job.textureWidth = texture.width;
    job.textureHeight = texture.height;
    job.columnU = axes.columns.data();
    job.rowV = axes.rows.data();
    job.strength = filmProjectionValue(params, kFilmframeStrengthRow);
    // The job is captured by reference and must outlive the run. The same effect is passed for
    // both of the run's arguments.
    const auto effect = [&job](int x, int y, const uint16_t *px) { return job.effect(x, y, px); };
    frame.run(effect, effect);
    return frame.finish();
}

int32_t MP_calcPixelStructureProjection(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                        int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                        MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTexture texture =
        MP_StructureFetchTexture(params, *MP_FindStructureTextureSet("MP_calcPixelStructureProjection"));
    if (!texture)
        return MP_OUTOFMEMORY;
    FilmProjectionAxes axes;
    try {
        axes.columns.resize(size_t(width));
        axes.rows.resize(size_t(height));
        axes.columnOffsets.resize(size_t(width));
        axes.rowOffsets.resize(size_t(height));
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    // Multiplied in 64 bits, as a large image exceeds 32 bits: 30000 x 30000 pixels of 6 bytes are
    // 5.4 billion bytes.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(destinationBytesPerPixel);
    auto *result = static_cast<uint16_t *>(MP_GetScratchBuffer(bytes));
    // The work image must be one of its own: the passes read the source while they write it.
    if (!result || result == source || result == destination)
        return MP_OUTOFMEMORY;

    const float w = float(width), h = float(height);
    const float tw = float(texture.width), th = float(texture.height);
    for (int x = 0; x < width; ++x) {
        axes.columns[size_t(x)] = tw * float(x) / w;
        // Measured from the image centre so that scaling by d keeps the middle in place: at width
        // 400, column 0 gives -0.5, column 200 gives 0 and column 300 gives 0.25.
        axes.columnOffsets[size_t(x)] = float(x) / w - 0.5f;
    }
    for (int y = 0; y < height; ++y) {
        axes.rows[size_t(y)] = th * float(y) / h;
        axes.rowOffsets[size_t(y)] = float(y) / h - 0.5f;
    }

    // The frame writes to the scratch image here, not to the destination, which must stay as it is
    // until the run has succeeded.
    MP_StructureFrame frame(width, height, source, result, params, kProjectionLayerRow, kProjectionGeometryRow);
    ProjectionJob job{};
    job.texture = texture.pixels;
    job.textureWidth = texture.width;
    job.textureHeight = texture.height;
    job.source = source;
    job.width = width;
    job.height = height;
    job.columnU = axes.columns.data();
    job.rowV = axes.rows.data();
    job.columnOffset = axes.columnOffsets.data();
    job.rowOffset = axes.rowOffsets.data();
    // The range 0.1 to 0.9 means that neither the picture nor the wall ever drops out of the mix
    // entirely.
    job.exposure = 0.8f * filmProjectionValue(params, kProjectionExposureRow) + 0.1f;
    // Falls from about 0.68 at value 0 to 0 at value 1. At depth 0 the factor d therefore grows
    // from about 0.59 to 1, and the picture is read over a wider part of the source.
    job.perspective = 1.0f - std::sqrt(0.9f * filmProjectionValue(params, kProjectionPerspectiveRow) + 0.1f);
    job.mirrored = filmProjectionValue(params, kProjectionMirrorRow) > 0.5f;
    const auto effect = [&job](int x, int y, const uint16_t *) { return job.effect(x, y); };
    frame.run(effect, effect);
    const int32_t finished = frame.finish();
    // A cancelled projection leaves the destination as it was.
    if (finished != MP_SUCCESS)
        return finished;
    // The only write to the destination. It comes after the last read of the source, which is why
    // both may be one buffer.
    std::memcpy(destination, result, size_t(bytes));
    return MP_SUCCESS;
}
