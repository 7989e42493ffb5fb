/*
 * Lights the picture's luminance as if it were a surface, either darkening or brightening the
 * colours by the light response or laying the response over them as a highlight. Both effects
 * share one run, which fills a luminance plane, sums the slope around each pixel from it, turns
 * the slope into a cosine and looks that up in a power table. Three band tasks work on a picture
 * split into regions: two write flat region colours and boundary lines into the job's source
 * buffer, the third pulls the destination's luminance towards that buffer. The tasks share their
 * state through the job record alone, apart from the luminance weights, which come from the task's
 * parameters.
 */
#include "operators/effects/relief_shading.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/effects/slope_walk.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{

constexpr int kShadingRadiusRow = 0, kShadingExponentRow = 1, kShadingPositionRow = 2, kShadingLayerRow = 3,
              kShadingGeometryRow = 4;

// Wax multiplies the colour by the shade; Foil keeps the larger of channel and shade, so a pixel's
// effect colour is never darker than the pixel.
enum class ShadingKind { Wax, Foil };

// Borrows the response table, so the table must outlive every chunk that is shaded.
struct ShadingLook {
    float light[4]; // x, y, z and the length
    const float *response;

    // The light response of each pixel of a chunk from its slope sums.
    void shades(const MP_SlopeSums *sums, float *shade, int count) const
    {
        alignas(64) int index[MP_SLOPE_CHUNK];
        for (int i = 0; i < count; ++i) {
            // The cosine of a unit normal never passes 1 but by rounding; one that is no
            // number (luminance weights that are none) takes the last entry.
            const float magnitude = std::fabs(MP_SlopeCosine(sums[i], 10.0f, 1.0f, 1.0f, light));
            // The comparison comes before the conversion because a NaN fails it and so never
            // reaches the int cast, which would be undefined. A magnitude of 0.5 gives 32767.5 and
            // reads entry 32767.
            index[i] = magnitude < 1.0f ? int(magnitude * 65535.0f) : 65535;
        }
        for (int i = 0; i < count; ++i)
            shade[i] = response[index[i]];
    }
};

// Only non-finite values are replaced. A finite position outside 0..1 is kept and puts the light
// further out: 1.5 becomes a light coordinate of 1.0.
float shadingPosition(float v, float fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// Checks and allocations come first, then plane, kernel tables and response table, and only then
// the blocks, since each block reads all three.
int32_t shadingRun(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, MP_Params *params,
                   ShadingKind kind)
{
    if (!params)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_BADSIZE;
    // At least 1, because the reach is also a factor of the kernel weights and 0 would make them
    // all vanish.
    const int reach = std::max(1, MP_SliderReach(params, kShadingRadiusRow, 50.0f, float(MP_SLOPE_REACH)));
    const float exponent = MP_Clamp01(params->p[kShadingExponentRow][0]) * 2.0f + 0.001f;
    const float *position = params->p[kShadingPositionRow];
    const float defaultX = kind == ShadingKind::Wax ? 0.4f : 0.75f;
    const float defaultY = kind == ShadingKind::Wax ? 0.4f : 0.25f;

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer planeBuffer = MP_GetWorkBuffer<float>(pixels);
    MP_EffectTable response;
    MP_SlopeTables tables;
    // Leaves before the frame exists, so nothing has been written yet. The operator is still
    // reported as done here, unlike on the two argument checks above.
    if (!planeBuffer || !response.allocate() || !tables.allocate(height)) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }

    MP_OperatorFrame frame(width, height, source, destination, params, kShadingLayerRow, kShadingGeometryRow);
    float *plane = planeBuffer.as<float>();
    // Neighbours are read from this plane and not from the image, so pixels already written do not
    // change the slopes of later ones when source and destination are one buffer.
    MP_MT_EffectLuminancePlane(width, height, source, plane, params);

    MP_SlopeWalk walk{
        plane,   width, height,  reach,  MP_UI_GetPanoramaMode() != 0, params->lx + MP_MAX_KERNEL_HEIGHT, nullptr,
        nullptr, 0,     nullptr, nullptr};
    // Kernel rows are one wider than the reach where it is even: their outer samples
    // weigh by the same formula.
    const float reachValue = float(reach);
    // The weight falls with distance and changes sign across the centre: with a reach of 4,
    // offsets 1 and -1 weigh 2 and -2, offset 3 weighs 1.
    tables.complete(walk, [reachValue](int k) { return MP_Sign(float(k)) * reachValue / float(std::abs(k) + 1); });

    MP_MT_RunEffectTable(MP_calcScaledPowerTableTask, response.data(), exponent, MP_UI_GetThreadCount());

    ShadingLook look{};
    look.light[0] = shadingPosition(position[0], defaultX) - 0.5f;
    look.light[1] = shadingPosition(position[1], defaultY) - 0.5f;
    // The fixed height keeps the light vector's length at 0.1 or more, even when the position is
    // exactly the centre and x and y are 0.
    look.light[2] = 0.1f;
    look.light[3] =
        std::sqrt(look.light[0] * look.light[0] + look.light[1] * look.light[1] + look.light[2] * look.light[2]);
    look.response = response.data();

    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    // The shade of pixels x0 .. x0 + count - 1 of row y; the centre values from the plane,
    // or (ownCentre) from the chunk's colours in 0..1.
    const auto shadeBlock = [&walk, &look, plane, width, lumr, lumg, lumb](int x0, int y,
                                                                           const float(&in)[3][MP_SLOPE_CHUNK],
                                                                           bool ownCentre, float *shade, int count) {
        alignas(64) float centre[MP_SLOPE_CHUNK];
        // The centre must be on the plane's scale, as it is compared with samples from it. Callers
        // whose chunk holds 0..65535 therefore have to pass false.
        if (ownCentre) {
            for (int i = 0; i < count; ++i)
                centre[i] = lumr * in[0][i] + lumg * in[1][i] + lumb * in[2][i];
        } else {
            const float *row = plane + size_t(y) * size_t(width) + size_t(x0);
            for (int i = 0; i < count; ++i)
                centre[i] = row[i];
        }
        MP_SlopeSums sums[MP_SLOPE_CHUNK];
        walk.chunkSums(x0, y, count, centre, sums);
        look.shades(sums, shade, count);
    };

    using Chunk = float[3][MP_SLOPE_CHUNK];
    if (kind == ShadingKind::Wax) {
        if (frame.mixNeeded()) {
            frame.runMixedBlocks(
                [&](int x0, int y, const Chunk &in, Chunk &out, int count) {
                    alignas(64) float shade[MP_SLOPE_CHUNK];
                    shadeBlock(x0, y, in, true, shade, count);
                    for (int c = 0; c < 3; ++c)
                        for (int i = 0; i < count; ++i)
                            out[c][i] = shade[i] * in[c][i];
                },
                1);
        } else {
            // Works in 16-bit units throughout, so the shade needs no rescaling. The cap keeps a
            // shade above 1 from wrapping in the cast: 50000 x 1.5 is stored as 65535. Fractions
            // are cut off, not rounded.
            frame.runSampleBlocks(
                [&](int x0, int y, const Chunk &in, Chunk &out, int count) {
                    alignas(64) float shade[MP_SLOPE_CHUNK];
                    shadeBlock(x0, y, in, false, shade, count);
                    for (int c = 0; c < 3; ++c)
                        for (int i = 0; i < count; ++i)
                            out[c][i] = std::min(in[c][i] * shade[i], 65535.0f);
                },
                [](float x) { return uint16_t(int(x)); }, 1);
        }
    } else {
        // The shade is compared with each channel separately, so highlights lose colour: (0.2,
        // 0.5, 0.8) under a shade of 0.6 becomes (0.6, 0.6, 0.8).
        if (frame.mixNeeded()) {
            frame.runMixedBlocks(
                [&](int x0, int y, const Chunk &in, Chunk &out, int count) {
                    alignas(64) float shade[MP_SLOPE_CHUNK];
                    shadeBlock(x0, y, in, false, shade, count);
                    for (int c = 0; c < 3; ++c)
                        for (int i = 0; i < count; ++i)
                            out[c][i] = std::max(in[c][i], shade[i]);
                },
                1);
        } else {
            // Samples arrive as 0..65535 here and are brought to 0..1 first, the unit of the shade
            // they are compared with.
            frame.runSampleBlocks(
                [&](int x0, int y, const Chunk &in, Chunk &out, int count) {
                    alignas(64) float shade[MP_SLOPE_CHUNK];
                    shadeBlock(x0, y, in, false, shade, count);
                    for (int c = 0; c < 3; ++c)
                        for (int i = 0; i < count; ++i)
                            out[c][i] = std::max(in[c][i] * MP_INV_65535, shade[i]);
                },
                MP_StoreUnit, 1);
        }
    }
    MP_ReportOperatorDone();
    // A cancelled run left rows unshaded: it must not count as done.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

// The cast is unchecked: the task's job pointer must point to a live MP_PolygonizeJob.
const MP_PolygonizeJob &polygonJobOf(const TaskFuncParams &task)
{
    return *static_cast<const MP_PolygonizeJob *>(task.job);
}

// The band's rows held to the picture.
void polygonRows(const TaskFuncParams &task, int &first, int &end)
{
    // A band wholly below the picture ends up with first greater than end: rows 112..128 of a
    // height of 100 give 112 and 100. Callers must treat that as empty.
    first = std::max(0, task.firstRow);
    end = std::min(polygonJobOf(task).height, task.endRow);
}

} // namespace

int32_t MP_calcPixelWaxPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    if (!MP_EffectPixelSizesAre6(sourceBytesPerPixel, destinationBytesPerPixel))
        return MP_BADSIZE;
    return shadingRun(width, height, source, destination, params, ShadingKind::Wax);
}

int32_t MP_calcPixelPlastics(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    if (!MP_EffectPixelSizesAre6(sourceBytesPerPixel, destinationBytesPerPixel))
        return MP_BADSIZE;
    return shadingRun(width, height, source, destination, params, ShadingKind::Foil);
}

// Writes into the job's source buffer, replacing its pixels. Run after the edge task, it would
// paint over the lines.
void MP_calcPixelPolygonizeTaskFill(TaskFuncParams task)
{
    const MP_PolygonizeJob &job = polygonJobOf(task);
    int first, end;
    polygonRows(task, first, end);
    const size_t width = size_t(job.width);
    // The max makes an inverted band empty and keeps a negative end from turning into a huge
    // size_t.
    for (size_t i = size_t(first) * width, last = size_t(std::max(first, end)) * width; i < last; ++i) {
        const int32_t region = job.regions[i];
        // A pixel whose region number lies outside the colour table keeps its present colour.
        if (region < 0 || region >= job.colourCount)
            continue;
        // Table entries are four values apart, of which the first three are used.
        const uint16_t *colour = job.colours + 4 * size_t(region);
        uint16_t *px = job.source + 3 * i;
        px[0] = colour[0];
        px[1] = colour[1];
        px[2] = colour[2];
    }
}

// Blends the line colour into pixels that border another region. It compares region numbers only
// and writes only its own rows, so bands do not depend on each other's results.
void MP_calcPixelPolygonizeTaskEdges(TaskFuncParams task)
{
    const MP_PolygonizeJob &job = polygonJobOf(task);
    int first, end;
    polygonRows(task, first, end);
    const int width = job.width, height = job.height;
    // The share of the old pixel in 14-bit fixed point; the line gets the rest. An amount of 0.25
    // gives 12288 and 4096, an amount of 0 leaves pixels unchanged. The two shares add up to
    // 16384, so the sum below stays under 2^31.
    const int g = int((1.0f - MP_Clamp01(job.amount)) * 16384.0f);
    int line[3];
    for (int c = 0; c < 3; ++c)
        line[c] = int(MP_Clamp01(job.lineColour[c]) * 65535.0f) * (16384 - g);
    for (int y = first; y < end; ++y) {
        const int32_t *row = job.regions + size_t(y) * size_t(width);
        const int32_t *above = job.regions + size_t(y > 0 ? y - 1 : 0) * size_t(width);
        const int32_t *below = job.regions + size_t(y < height - 1 ? y + 1 : height - 1) * size_t(width);
        uint16_t *px = job.source + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, px += 3) {
            const int32_t r = row[x];
            // At the picture's sides the missing neighbour is the pixel itself, so the border
            // draws no line. Pixels on both sides of a boundary qualify, which makes lines two
            // pixels wide.
            const bool edge = above[x] != r || below[x] != r || row[x > 0 ? x - 1 : 0] != r ||
                              row[x < width - 1 ? x + 1 : width - 1] != r;
            if (!edge)
                continue;
            for (int c = 0; c < 3; ++c)
                px[c] = uint16_t((int(px[c]) * g + line[c]) >> 14);
        }
    }
}

// Scales each destination pixel so that its luminance moves the fraction d towards that of the
// source buffer. One factor for all three channels keeps their ratios until one is cut at 65535.
// Needs the task's params, which the other two tasks do not read.
void MP_calcPixelPolygonizeTaskShade(TaskFuncParams task)
{
    const MP_PolygonizeJob &job = polygonJobOf(task);
    int first, end;
    polygonRows(task, first, end);
    const float d = MP_Clamp01(job.amount);
    const float lumr = task.params->lumr, lumg = task.params->lumg, lumb = task.params->lumb;
    const size_t width = size_t(job.width);
    for (size_t i = size_t(first) * width, last = size_t(std::max(first, end)) * width; i < last; ++i) {
        uint16_t *px = job.destination + 3 * i;
        const uint16_t *ref = job.source + 3 * i;
        const float lf = lumr * float(px[0]) + lumg * float(px[1]) + lumb * float(px[2]);
        const float lr = lumr * float(ref[0]) + lumg * float(ref[1]) + lumb * float(ref[2]);
        // With luminances 20000 and 30000 and d = 0.5, k is 25000 / 20000 = 1.25. The substitute
        // divisor avoids a division by zero; a black pixel stays black, as its channels are 0
        // whatever k is.
        const float k = (d * lr + (1.0f - d) * lf) / (lf > 0.0f ? lf : 0.001f);
        for (int c = 0; c < 3; ++c) {
            // Held below as well: luminance weights from a record may be negative.
            const float v = float(px[c]) * k;
            px[c] = uint16_t(v > 0.0f ? int(std::min(v, 65535.0f)) : 0);
        }
    }
}
