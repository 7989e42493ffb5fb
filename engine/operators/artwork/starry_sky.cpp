#include "operators/artwork/starry_sky.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace
{

constexpr int kStarsDensityRow = 0, kStarsSizeRow = 1, kStarsSharpnessRow = 2, kStarsHorizonRow = 3,
              kStarsColourRow = 4, kStarsLayerRow = 5, kStarsGeometryRow = 6;
constexpr int kStarsProgressInterval = 8;
// The twinkle table and the stars draw from two streams, each seeded afresh at every call.
constexpr uint32_t kStarsTwinkleSeed = 0x56781234u;
constexpr uint32_t kStarsPlaceSeed = 0x12345678u;

// The engine's generator (state x 214013 + 2531011, bits 16..30) as a value of the run:
// two calculations at once each draw their own stream.
struct StarsRandom {
    uint32_t state;
    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
};

// One star as the band pass draws it: its disc is centred at (cx - fx, cy - fy) with the
// radius rho and covers the 2 reach x 2 reach pixels from (cx - reach, cy - reach).
struct StarsStar {
    int cx, cy;
    float fx, fy;
    float rho;
    int reach;
    float colour[3]; // 0..65535
};

inline int starsWrap(int index, int size)
{
    index %= size;
    return index < 0 ? index + size : index;
}

// The steps d of a disc along one side, -reach .. reach - 1, that can give a pixel its
// largest value. On a picture narrower (or lower) than the disc, several steps wrap onto
// one index; the weight falls with the distance |d + offset| from the centre, so only the
// nearest of them counts: the `size` steps with -size / 2 < d + offset <= size / 2, one
// for each index (bounds in double precision, where they are exact).
struct StarsSpan {
    int first, end;
};
inline StarsSpan starsSpan(int reach, float offset, int size)
{
    StarsSpan span{-reach, reach};
    if (2 * reach > size) {
        const int nearest = int(std::floor(-double(size) * 0.5 - double(offset))) + 1;
        span.first = std::max(span.first, nearest);
        span.end = std::min(span.end, nearest + size);
    }
    return span;
}

// Draws the stars' parts in rows firstRow..endRow-1 of the layer (RGB16, `width` wide,
// rows counted from the top of the picture): each pixel keeps the largest value any star
// gives it, so the order of the stars and of the bands does not matter.
void starsDrawRows(const StarsStar *stars, int count, uint16_t *layer, int width, int height, int firstRow, int endRow)
{
    std::memset(layer + size_t(firstRow) * size_t(width) * 3, 0,
                size_t(endRow - firstRow) * size_t(width) * 3 * sizeof(uint16_t));
    for (int j = 0; j < count; ++j) {
        const StarsStar &star = stars[j];
        const int reach = star.reach;
        const float rho2 = star.rho * star.rho;
        const bool columnsInside = star.cx - reach >= 0 && star.cx + reach <= width;
        const StarsSpan columns = starsSpan(reach, star.fx, width);
        const auto drawRow = [&](int dy, int row) {
            const float ry = float(dy) + star.fy;
            const float ry2 = ry * ry;
            if (!(ry2 < rho2))
                return;
            // The disc's chord in this row, a pixel wider on each side than it can be: the
            // test below decides.
            const float half = std::sqrt(rho2 - ry2);
            const int first = std::max(columns.first, int(std::floor(-half - star.fx)) - 1);
            const int end = std::min(columns.end, int(std::ceil(half - star.fx)) + 2);
            uint16_t *line = layer + size_t(row) * size_t(width) * 3;
            for (int dx = first; dx < end; ++dx) {
                const float rx = float(dx) + star.fx;
                const float q = rx * rx + ry2;
                if (!(q < rho2))
                    continue;
                const float t = 1.0f - std::sqrt(q) / star.rho;
                const float w = t * t * t;
                const int column = columnsInside ? star.cx + dx : starsWrap(star.cx + dx, width);
                uint16_t *px = line + size_t(column) * 3;
                for (int c = 0; c < 3; ++c)
                    px[c] = uint16_t(std::max(int(px[c]), int(w * star.colour[c])));
            }
        };
        if (star.cy - reach >= 0 && star.cy + reach <= height) {
            for (int dy = std::max(-reach, firstRow - star.cy), end = std::min(reach, endRow - star.cy); dy < end; ++dy)
                drawRow(dy, star.cy + dy);
        } else {
            const StarsSpan rows = starsSpan(reach, star.fy, height);
            for (int dy = rows.first; dy < rows.end; ++dy) {
                const int row = starsWrap(star.cy + dy, height);
                if (row >= firstRow && row < endRow)
                    drawRow(dy, row);
            }
        }
    }
}

// What the sky rows need per pixel.
struct StarsSky {
    const float *table;    // (i / 65535)^Q
    const uint16_t *layer; // the star layer's sky rows
    int width;
    float horizon;      // Hs: rows above it are sky rows
    float direction[3]; // the sky colour's unit direction
    float lumr, lumg, lumb;
};

using StarsChunk = float[3][MP_MixChunk::kSize];

// The effect colours (0..1) of `count` pixels of sky row y from x0 on; the source colours
// are in[c][i] x scale.
inline void starsSkyChunk(const StarsSky &sky, int x0, int y, const StarsChunk &in, StarsChunk &out, int count,
                          float scale)
{
    const MP_Table16<float> &table = MP_AsTable16(sky.table);
    const float rowWeight = (sky.horizon - float(y)) / sky.horizon;
    const uint16_t *layer = sky.layer + (size_t(y) * size_t(sky.width) + size_t(x0)) * 3;
    const float nr = sky.direction[0], ng = sky.direction[1], nb = sky.direction[2];
    const float lumr = sky.lumr, lumg = sky.lumg, lumb = sky.lumb;
    MP_CHUNK_LOOP_INDEPENDENT
    for (int i = 0; i < count; ++i) {
        const float r = in[0][i] * scale, g = in[1][i] * scale, b = in[2][i] * scale;
        const float pr = r + 0.001f, pg = g + 0.001f, pb = b + 0.001f;
        const float length = std::sqrt(pr * pr + pg * pg + pb * pb);
        const float hr = pr / length, hg = pg / length, hb = pb / length;
        const float similarity = 1.0f - (std::fabs(nr - hr) + std::fabs(ng - hg) + std::fabs(nb - hb)) * 0.33333f;
        const float lum = lumr * r + lumg * g + lumb * b;
        const float weight = rowWeight * table[MP_ToneIndex(similarity)] * (1.0f - lum * lum);
        const float keep = 1.0f - weight;
        out[0][i] = keep * r + weight * (float(layer[3 * i]) * MP_INV_65535);
        out[1][i] = keep * g + weight * (float(layer[3 * i + 1]) * MP_INV_65535);
        out[2][i] = keep * b + weight * (float(layer[3 * i + 2]) * MP_INV_65535);
    }
}

// The stars of one call, from the settings, the picture size and the video position.
void starsMake(StarsStar *stars, int count, int width, int height, float size, float videoSeconds)
{
    StarsRandom twinkle{kStarsTwinkleSeed};
    StarsRandom place{kStarsPlaceSeed};
    for (int j = 0; j < count; ++j) {
        // Twinkle table first (phase, speed), as its own stream.
        const float phase = float(twinkle.next()) / 32767.0f * 3.14159265f * 2.0f;
        const float speed = float(twinkle.next()) / 32767.0f;
        int a[7];
        for (int &value : a)
            value = place.next();
        StarsStar &star = stars[j];
        star.cx = int(float(width) * float(a[0]) / 32767.0f);
        star.cy = int(float(height) * float(a[1]) / 32767.0f);
        star.fx = float(a[2]) / 32767.0f;
        star.fy = float(a[3]) / 32767.0f;
        // a[4] is drawn and not used.
        const float twinkleScale = (std::sin(videoSeconds * speed * 2.2f + phase) + 1.0f) * 0.25f + 0.5f;
        star.rho = float(a[5] & 0x3FFF) / 16384.0f * size * twinkleScale * 40.0f + 0.001f;
        star.reach = int(star.rho) + 1;
        const float tint = float(a[6] & 0x3FFF) / 16383.0f * 2.0f;
        // Below 1 a bluish star, above a reddish one; white at 1.
        const bool bluish = tint < 1.0f;
        const float d = bluish ? tint : 2.0f - tint;
        const float e = 1.0f - d;
        const float redWeight = bluish ? 0.2f : 0.5f, blueWeight = bluish ? 0.5f : 0.2f;
        star.colour[0] = std::min(65535.0f, (e * redWeight + d) * 131070.0f);
        star.colour[1] = std::min(65535.0f, (e * 0.3f + d) * 131070.0f);
        star.colour[2] = std::min(65535.0f, (e * blueWeight + d) * 131070.0f);
    }
}

} // namespace

int32_t MP_calcPixelStars(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const float density = MP_Clamp01(params->p[kStarsDensityRow][0]);
    const float starCount = density * density * float(MP_STARS_MOST);
    const int count = std::min(MP_STARS_MOST, int(std::ceil(starCount)));
    // A preview scale above 1 would grow a disc past the 41 pixels a star reaches.
    const float size = MP_Clamp01(params->p[kStarsSizeRow][0]) * MP_Clamp01(params->previewscalingfactor);
    const float exponent = MP_Clamp01(params->p[kStarsSharpnessRow][0]) * 46.0f + 1.0f;
    const float horizon = float(height) * MP_Clamp01(params->p[kStarsHorizonRow][1]);
    // The rows i < horizon.
    const int skyRows = std::min(height, int(std::ceil(horizon)));
    const float videoSeconds = MP_UI_GetVideoPosInSeconds();

    std::unique_ptr<StarsStar[]> stars(new (std::nothrow) StarsStar[size_t(std::max(count, 1))]);
    // The layer holds the sky rows only: no pass reads below the horizon.
    const MP_WorkBuffer layerBuffer = MP_GetWorkBuffer<uint16_t>(size_t(width) * size_t(skyRows) * 3);
    MP_EffectTable table;
    if (!stars || (skyRows > 0 && !layerBuffer) || !table.allocate())
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kStarsLayerRow, kStarsGeometryRow);
    MP_MT_RunEffectTable(MP_calcPowerTableTask, table.data(), exponent, MP_UI_GetThreadCount());
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    StarsSky sky{};
    sky.table = table.data();
    sky.layer = layerBuffer.as<uint16_t>();
    sky.width = width;
    sky.horizon = horizon;
    float skyColour[3];
    for (int c = 0; c < 3; ++c)
        skyColour[c] = MP_Clamp01(params->p[kStarsColourRow][2 + c]) + 0.001f;
    MP_Normalize3(sky.direction, skyColour);
    sky.lumr = params->lumr;
    sky.lumg = params->lumg;
    sky.lumb = params->lumb;

    if (skyRows > 0) {
        starsMake(stars.get(), count, width, height, size, videoSeconds);
        uint16_t *layer = layerBuffer.as<uint16_t>();
        const StarsStar *starList = stars.get();
        MP_RunQueuedPass(skyRows, [=](int firstRow, int endRow) {
            starsDrawRows(starList, count, layer, width, height, firstRow, endRow);
        });
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
    }

    if (frame.mixNeeded()) {
        MP_RunEffectMixedChunks(
            frame, source, destination,
            [&sky, skyRows](int x0, int y, const StarsChunk &in, StarsChunk &out, int pixels) {
                if (y < skyRows) {
                    starsSkyChunk(sky, x0, y, in, out, pixels, 1.0f);
                    return;
                }
                // Below the horizon the source itself is the effect colour.
                for (int c = 0; c < 3; ++c)
                    std::copy(in[c], in[c] + pixels, out[c]);
            },
            kStarsProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&sky, skyRows, source, destination, width](int firstRow, int endRow) {
                const int skyEnd = std::min(endRow, skyRows);
                if (firstRow < skyEnd)
                    MP_SampleBlockRows(
                        source, destination, width, firstRow, skyEnd,
                        [&sky](int x0, int y, const StarsChunk &in, StarsChunk &out, int pixels) {
                            starsSkyChunk(sky, x0, y, in, out, pixels, MP_INV_65535);
                        },
                        MP_StoreUnit);
                const int groundStart = std::max(firstRow, skyRows);
                if (groundStart < endRow && source != destination)
                    std::memcpy(destination + size_t(groundStart) * size_t(width) * 3,
                                source + size_t(groundStart) * size_t(width) * 3,
                                size_t(endRow - groundStart) * size_t(width) * 3 * sizeof(uint16_t));
            },
            kStarsProgressInterval);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
