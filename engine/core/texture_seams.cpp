/*
 * Softens the seams that show when copies of a picture are laid side by side, and averages byte
 * pictures through float sums. The pixel operations check their arguments, fill a job block on
 * their own stack and hand a band worker the rows, returning once all bands have ended.
 * MP_TextureMatchEdges picks a mirror blend, a radial blend or stencil copies; work is overwritten
 * on the way and the result ends in image. The stencil path moves the outer edges to the middle,
 * patches them there and shifts the picture back.
 */
#include "core/texture_seams.h"

#include "core/engine_state.h"
#include "core/progress.h"
#include "core/stencils.h"
#include "core/task_queue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr float kTextureSeamPi = 3.14159265358979f;

// Borrows its buffers and owns nothing. Pixels are three interleaved 16-bit values, so a row holds
// width * 3 of them.
struct TextureSeamJob : MP_JobBlock {
    const uint16_t *source = nullptr;
    uint16_t *destination = nullptr;
    const int32_t *weights = nullptr; // per column or per row, or per pixel for the radial blend
    // Read by the shift worker alone, which relies on 0 <= dx < width and 0 <= dy < height.
    int32_t dx = 0;
    int32_t dy = 0;
};

// Each row moves whole: its part from column 0 lands at column dx, the rest wraps to 0.
void textureSeamShiftRows(TaskFuncParams task)
{
    const auto &job = *static_cast<const TextureSeamJob *>(task.job);
    const size_t width = size_t(job.width);
    // Counts values, not pixels. With width 4 and dx 1, wrapped is 3 and kept is 9: pixels 0 to 2
    // land at columns 1 to 3 and pixel 3 at column 0.
    const size_t wrapped = size_t(job.dx) * 3;
    const size_t kept = width * 3 - wrapped;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint16_t *in = job.source + size_t(y) * width * 3;
        // Different source rows give different target rows, so bands never write the same row even
        // when dy carries them past the bottom.
        uint16_t *out = job.destination + size_t((y + job.dy) % job.height) * width * 3;
        std::memcpy(out + wrapped, in, kept * sizeof(uint16_t));
        std::memcpy(out, in + kept, wrapped * sizeof(uint16_t));
    }
}

// Mixes each pixel with the one mirrored across the vertical middle. Weights are fractions of
// 16384; the two shares add up to 16384, so the sum is at most 65535 * 16384, which still fits
// int32_t.
void textureSeamMirrorRowBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const TextureSeamJob *>(task.job);
    const size_t width = size_t(job.width);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint16_t *in = job.source + size_t(y) * width * 3;
        uint16_t *out = job.destination + size_t(y) * width * 3;
        for (int x = 0; x < job.width; ++x) {
            const int32_t w = job.weights[x];
            const uint16_t *mirrored = in + (width - 1 - size_t(x)) * 3;
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = uint16_t((int32_t(in[x * 3 + c]) * w + int32_t(mirrored[c]) * (16384 - w)) >> 14);
        }
    }
}

void textureSeamMirrorColumnBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const TextureSeamJob *>(task.job);
    const size_t rowValues = size_t(job.width) * 3;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const int32_t w = job.weights[y];
        const uint16_t *in = job.source + size_t(y) * rowValues;
        // The mirrored row may belong to another band, which is why the source must stay unwritten
        // while the bands run.
        const uint16_t *mirrored = job.source + size_t(job.height - 1 - y) * rowValues;
        uint16_t *out = job.destination + size_t(y) * rowValues;
        for (size_t i = 0; i < rowValues; ++i)
            out[i] = uint16_t((int32_t(in[i]) * w + int32_t(mirrored[i]) * (16384 - w)) >> 14);
    }
}

// Share of the unshifted picture at a pixel, 0 to 16384: full within half the inscribed radius,
// then falling to 0 at the full radius and beyond.
int32_t textureSeamRadialWeight(int x, int y, int half)
{
    const float scale = float(half);
    const int n = half - y;
    const int m = half - x;
    const float distance = std::sqrt(float(n * n + m * m)) / scale;
    float angle = std::atan2(float(std::abs(n)) / scale, float(m) / scale);
    if (angle < 0.0f)
        angle = 0.0f;
    // Folds the left and right halves together, leaving an angle between 0 (horizontal axis) and
    // pi/2 (vertical axis).
    if (angle > kTextureSeamPi / 2.0f)
        angle = kTextureSeamPi - angle;
    float base = 0.0f;
    if (distance < 0.5f)
        base = 1.0f;
    else if (distance <= 1.0f)
        base = 2.0f * (1.0f - distance);
    // The exponent runs from 0.15 on the axes to 1.5 on the diagonals, so the blend reaches
    // further out along the axes. At distance 0.75 base is 0.5, giving a share of about 0.90 on an
    // axis but 0.35 on a diagonal. It stays positive, so a base of 0 gives weight 0.
    const float exponent = 1.5f - 1.35f * std::fabs(kTextureSeamPi / 4.0f - angle) / (kTextureSeamPi / 4.0f);
    return int32_t(std::pow(base, exponent) * 16384.0f);
}

// Blends in place: a pixel depends only on the same position in both pictures, so bands do not
// disturb each other. The job's weights stay null here, as each weight is computed on the spot.
void textureSeamRadialBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const TextureSeamJob *>(task.job);
    const size_t width = size_t(job.width);
    const int half = job.width / 2;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        uint16_t *image = job.destination + size_t(y) * width * 3;
        const uint16_t *shifted = job.source + size_t(y) * width * 3;
        for (int x = 0; x < job.width; ++x) {
            const int32_t w = textureSeamRadialWeight(x, y, half);
            for (int c = 0; c < 3; ++c)
                image[x * 3 + c] =
                    uint16_t((int32_t(image[x * 3 + c]) * w + int32_t(shifted[x * 3 + c]) * (16384 - w)) >> 14);
        }
    }
}

void textureSeamRun(MP_TaskFunc worker, TextureSeamJob &job)
{
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(worker, &task, job.height, MP_UI_GetThreadCount());
}

} // namespace

void MP_TextureShift(int width, int height, const uint16_t *source, uint16_t *destination, int dx, int dy)
{
    // The copy cannot work in place, since rows would be overwritten before they are read.
    if (!source || !destination || source == destination || width <= 0 || height <= 0)
        return;
    TextureSeamJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.destination = destination;
    // Negative shifts wrap the same way as positive ones.
    job.dx = (dx % width + width) % width;
    // The remainder of a negative number is negative or zero, hence the added height: with height
    // 8, -3 becomes 5, while 3 becomes 11 and the second remainder brings it back to 3.
    job.dy = (dy % height + height) % height;
    textureSeamRun(textureSeamShiftRows, job);
}

// Share of a pixel's own value against its mirror image, from one half at index 0 up to all of it
// at the middle, along a square root. For size 8, index 0 gives 8192, index 1 gives 12288 and
// index 4 gives 16384. An index outside the axis, or a size below 2, keeps the pixel unchanged.
int32_t MP_TextureMirrorWeight(int i, int size)
{
    const int half = size / 2;
    if (half <= 0 || i < 0 || i >= size)
        return 16384;
    const float distance =
        i < half ? std::pow(float(i) / float(half), 0.5f) : std::pow(1.0f - float(i - half) / float(half), 0.5f);
    return int32_t((0.5f + 0.5f * distance) * 16384.0f);
}

namespace
{

// Both mirror passes: the weights along the mirrored axis (its length `count`), then the
// band worker over the whole texture.
void textureSeamMirror(int width, int height, int count, const uint16_t *source, uint16_t *destination,
                       MP_TaskFunc band)
{
    // Must precede the vector: count is the width or the height, and a negative one would turn
    // into a huge size.
    if (!source || !destination || source == destination || width <= 0 || height <= 0)
        return;
    std::vector<int32_t> weights(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        weights[size_t(i)] = MP_TextureMirrorWeight(i, count);
    TextureSeamJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.destination = destination;
    // The vector outlives the workers because textureSeamRun waits for them.
    job.weights = weights.data();
    textureSeamRun(band, job);
}

} // namespace

void MP_TextureMirrorRows(int width, int height, const uint16_t *source, uint16_t *destination)
{
    textureSeamMirror(width, height, width, source, destination, textureSeamMirrorRowBand);
}

void MP_TextureMirrorColumns(int width, int height, const uint16_t *source, uint16_t *destination)
{
    textureSeamMirror(width, height, height, source, destination, textureSeamMirrorColumnBand);
}

void MP_TextureRadialBlend(int side, uint16_t *image, const uint16_t *shifted)
{
    // A side of at least 2 keeps half above zero, by which the radial weight divides.
    if (!image || !shifted || image == shifted || side < 2)
        return;
    TextureSeamJob job;
    job.width = side;
    job.height = side;
    job.source = shifted;
    job.destination = image;
    textureSeamRun(textureSeamRadialBand, job);
}

// Fills x, y and r with stencils in pairs, one along the vertical middle line and one along the
// horizontal, and returns how many were written. Positions are fractions of the side; only whole
// pairs are stored, so an odd capacity leaves its last slot unused.
int MP_TextureSeamStencils(float radius, float *x, float *y, float *r, int capacity)
{
    if (!x || !y || !r || !(radius > 0.0f))
        return 0;
    // Radius 0.1 gives 7.5, cut to 7 pairs; a radius above 0.75 gives none.
    const int pairs = int(std::min(100.0f, 1.5f / radius * 0.5f));
    // With fewer than two pairs there is no spread along the seam: one pair in its middle.
    const int half = pairs / 2;
    int written = 0;
    for (int k = 0; k < pairs && written + 2 <= capacity; ++k) {
        // The offset from the seam grows from 0 at the first pair to 0.15 radius at pair half,
        // then shrinks; alternating signs put neighbours on opposite sides.
        float v = half > 0 ? 0.15f * radius * (1.0f - float(std::abs(half - k)) / float(half)) : 0.0f;
        if (k % 2 == 0)
            v = -v;
        // Spaces the pairs evenly from 0.8 radius to 1 - 0.8 radius: 0.08 to 0.92 for radius 0.1.
        const float w = pairs > 1 ? 0.8f * radius + (1.0f - 1.6f * radius) * float(k) / float(pairs - 1) : 0.5f;
        x[written] = 0.5f + v;
        y[written] = w;
        r[written++] = radius;
        x[written] = w;
        y[written] = 0.5f - v;
        r[written++] = radius;
    }
    return written;
}

namespace
{

struct TextureBlendJob : MP_JobBlock {
    const uint8_t *pixels = nullptr;
    float *sums = nullptr;
    uint16_t *destination = nullptr;
    // The picture's scale while adding, the divisor while storing.
    float factor = 0.0f;
};

void textureBlendAddBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const TextureBlendJob *>(task.job);
    const size_t end = size_t(task.endRow) * size_t(job.width) * 3;
    for (size_t i = size_t(task.firstRow) * size_t(job.width) * 3; i < end; ++i)
        job.sums[i] += float(job.pixels[i]) * job.factor;
}

void textureBlendStoreBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const TextureBlendJob *>(task.job);
    const size_t end = size_t(task.endRow) * size_t(job.width) * 3;
    // Clamping comes before the conversion because a float outside the range of uint16_t has no
    // defined result. Bytes 100 and 155 added at scale 1 and stored with weight 510 give 0.5,
    // hence 32767 after truncation.
    for (size_t i = size_t(task.firstRow) * size_t(job.width) * 3; i < end; ++i)
        job.destination[i] = uint16_t(std::clamp(job.sums[i] / job.factor * 65535.0f, 0.0f, 65535.0f));
}

} // namespace

// Adds onto what sums already holds, so the caller clears it before the first picture and calls
// once per picture.
void MP_TextureBlendAdd(int width, int height, const uint8_t *pixels, float scale, float *sums)
{
    if (!pixels || !sums || width <= 0 || height <= 0)
        return;
    TextureBlendJob job;
    job.width = width;
    job.height = height;
    job.pixels = pixels;
    job.sums = sums;
    job.factor = scale;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(textureBlendAddBand, &task, height, MP_UI_GetThreadCount());
}

void MP_TextureBlendStore(int width, int height, const float *sums, float weight, uint16_t *destination)
{
    if (!sums || !destination || width <= 0 || height <= 0 || !(weight > 0.0f))
        return;
    TextureBlendJob job;
    job.width = width;
    job.height = height;
    // The cast only fits the shared job record; the store worker just reads the sums.
    job.sums = const_cast<float *>(sums);
    job.destination = destination;
    job.factor = weight;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(textureBlendStoreBand, &task, height, MP_UI_GetThreadCount());
}

namespace
{

// Room for two stencils for each of the at most 100 pairs.
constexpr int kTextureSeamMaxStencils = 200;

// Searches a source for every stencil of the table in image, then copies them all over it.
void textureSeamStencils(int count, const float *x, const float *y, const float *r, int side, uint16_t *image,
                         float progressFrom, float progressSpan)
{
    float sourceX[kTextureSeamMaxStencils];
    float sourceY[kTextureSeamMaxStencils];
    // All searches finish before the first copy, so each one sees the same unpatched picture. A
    // count of 0 skips the loop and its division by count.
    for (int k = 0; k < count; ++k) {
        MP_UI_SetStencilMatchQuality(100);
        if (MP_StencilFindBestMatch(1.0f, count, k, x, y, r, side, side, image, &sourceX[k], &sourceY[k]) != 0) {
            // No source found: the stencil copies its own place, which changes nothing.
            sourceX[k] = x[k];
            sourceY[k] = y[k];
        }
        MP_ReportOperatorProgress(progressFrom + float(k + 1) * progressSpan / float(count));
    }
    // The searches shared their planes of the picture; the copies below change it.
    MP_StencilReleaseSearchPlanes();
    MP_ApplyStencils(count, x, y, r, sourceX, sourceY, side, side, image, image);
}

void textureSeamStencilCopy(int side, uint16_t *image, uint16_t *work, float radius)
{
    const int half = side / 2;
    float x[kTextureSeamMaxStencils];
    float y[kTextureSeamMaxStencils];
    float r[kTextureSeamMaxStencils];
    MP_ReportOperatorProgress(0.5f);
    // Brings the outer edges to a cross through the middle, where the seam stencils lie.
    MP_TextureShift(side, side, image, work, half, half);
    const int count = MP_TextureSeamStencils(radius, x, y, r, kTextureSeamMaxStencils);
    textureSeamStencils(count, x, y, r, side, work, 0.5f, 0.28f);
    // Half a side again: for side 512, 256 + 256 wraps to 0 and every pixel is back in place.
    MP_TextureShift(side, side, work, image, half, half);

    // The middles of the top and bottom edges and of the left and right edges, which the
    // seam stencils leave out: one stencil each in the middle of the image shifted once.
    const struct {
        int dx, dy;
        float progress;
    } singles[] = {{0, half, 0.79f}, {half, 0, 0.8f}};
    for (const auto &single : singles) {
        // Refills work from image, so the second single stencil sees the result of the first.
        MP_TextureShift(side, side, image, work, single.dx, single.dy);
        x[0] = 0.5f;
        y[0] = 0.5f;
        r[0] = radius;
        textureSeamStencils(1, x, y, r, side, work, single.progress, 0.0f);
        MP_TextureShift(side, side, work, image, single.dx, single.dy);
    }
}

} // namespace

// Both buffers hold side * side pixels. Only method 3 uses radius, and an unknown method leaves
// both buffers untouched.
void MP_TextureMatchEdges(int method, int side, uint16_t *image, uint16_t *work, float radius)
{
    if (!image || !work || image == work || side < 2)
        return;
    switch (method) {
    case 1:
        MP_TextureMirrorRows(side, side, image, work);
        MP_ReportOperatorProgress(0.6f);
        // Takes the row result as its source, so the two blends combine and the outcome lands back
        // in image.
        MP_TextureMirrorColumns(side, side, work, image);
        break;
    case 2:
        // The shifted copy must be complete before the blend starts changing image.
        MP_TextureShift(side, side, image, work, side / 2, side / 2);
        MP_TextureRadialBlend(side, image, work);
        break;
    case 3:
        textureSeamStencilCopy(side, image, work, radius);
        break;
    default:
        break;
    }
}
