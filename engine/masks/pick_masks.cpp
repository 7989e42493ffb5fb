/*
 * Builds a mono16 mask of the pixels that resemble a picked position. The public entries only
 * choose a kind; pickMaskCreate makes the checks, turns the tolerance into a fall-off table, gets
 * the create-mask buffer and reads the reference values from it. pickMaskTask then runs in row
 * bands, and each pixel's distance from the reference indexes the table. Reference and pixels both
 * come from the create-mask buffer, not from the image itself, so their distances are comparable.
 */
#include "masks/pick_masks.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "masks/create_mask_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{

enum class PickMaskKind { Color, Luminance, Detail };

// One job is shared by all the bands, which write separate rows of the mask. Its pointers are
// borrowed: the table belongs to a vector in pickMaskCreate, so the job must not be used after
// that call returns.
struct PickMaskJob : MP_JobBlock {
    const uint16_t *buffer = nullptr; // the create-mask buffer
    uint16_t *mask = nullptr;
    const int32_t *falloff = nullptr; // entries 0..tolerance-1
    int32_t tolerance = 1;            // f: distances from f on select nothing
    int32_t reference[3] = {};
    bool replace = true;
    PickMaskKind kind = PickMaskKind::Color;
};

// Integer distance between the reference and one pixel. Colour counts green twice and ends with a
// shift by 4: differences of 160, 80 and 0 give (160 + 160 + 0) >> 4 = 20. Colour and luminance
// reach at most 16383, while the detail mean can reach 65535. That is why detail has a tolerance
// curve of its own.
template <PickMaskKind Kind> int pickMaskDistance(const int32_t *reference, const uint16_t *px)
{
    const int r = px[0], g = px[1], b = px[2];
    if constexpr (Kind == PickMaskKind::Color) {
        return (std::abs(reference[0] - r) + 2 * std::abs(reference[1] - g) + std::abs(reference[2] - b)) >> 4;
    } else if constexpr (Kind == PickMaskKind::Luminance) {
        const int picked = (reference[0] + 2 * reference[1] + reference[2]) >> 2;
        return std::abs(picked - ((r + 2 * g + b) >> 2)) >> 2;
    } else {
        return (std::abs(reference[0] - r) + std::abs(reference[1] - g) + std::abs(reference[2] - b)) / 3;
    }
}

template <PickMaskKind Kind> void pickMaskRows(const PickMaskJob &job, int firstRow, int endRow)
{
    const size_t first = size_t(firstRow) * size_t(job.width);
    const size_t end = size_t(endRow) * size_t(job.width);
    for (size_t i = first; i < end; ++i) {
        const int d = pickMaskDistance<Kind>(job.reference, job.buffer + i * 3);
        // The test against the tolerance also guards the table, which has exactly that many
        // entries. With 819 entries, distance 409 gives 32807 and distance 819 gives 0.
        const uint16_t value = d < job.tolerance ? uint16_t(job.falloff[d]) : uint16_t(0);
        job.mask[i] = job.replace ? value : std::max(job.mask[i], value);
    }
}

void pickMaskTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const PickMaskJob *>(task.job);
    switch (job.kind) {
    case PickMaskKind::Color:
        pickMaskRows<PickMaskKind::Color>(job, task.firstRow, task.endRow);
        break;
    case PickMaskKind::Luminance:
        pickMaskRows<PickMaskKind::Luminance>(job, task.firstRow, task.endRow);
        break;
    case PickMaskKind::Detail:
        pickMaskRows<PickMaskKind::Detail>(job, task.firstRow, task.endRow);
        break;
    }
}

// Tolerance t (0..1, a NaN counting as 0) as the distance f at which the fall-off ends.
int pickMaskTolerance(PickMaskKind kind, float t)
{
    t = t >= 0.0f ? std::min(t, 1.0f) : 0.0f;
    // The squared or steeper curve gives fine control at small tolerances, and the added constant
    // keeps a zero tolerance from selecting nothing. For colour, t = 0 gives f = 819 and t = 0.5
    // gives 4710; for detail, t = 0 gives 327.
    const float shaped = kind == PickMaskKind::Detail ? std::pow(t, 2.7f) * 0.98f + 0.02f : t * t * 0.95f + 0.05f;
    // At least 1, because f is both the length of the fall-off table and its divisor.
    return std::max(1, int(16383.0f * shaped));
}

const char *pickMaskTimingFormat(PickMaskKind kind)
{
    switch (kind) {
    case PickMaskKind::Color:
        return "MP_UI_CreateMaskAtPosFromColor %10.4f ms \r\n";
    case PickMaskKind::Luminance:
        return "MP_UI_CreateMaskAtPosFromLuminance %10.4f ms \r\n";
    case PickMaskKind::Detail:
        break;
    }
    return "MP_UI_CreateMaskAtPosFromDetail %10.4f ms \r\n";
}

int pickMaskCreate(PickMaskKind kind, int replace, int x, int y, int width, int height, uint16_t *mask,
                   const uint16_t *image, float tolerance)
{
    const double started = MP_GetTimeStamp();
    // The scratch area is only asked for, as a check that memory for the pick is there.
    void *scratch = width > 0 && height > 0 ? MP_GetScratchBuffer(uint64_t(width) * uint64_t(height) * 6) : nullptr;
    // The order of these checks decides which result a call with several problems gets: missing
    // planes first, then the size, then memory, then the cancel.
    if (!mask || !image)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_BADSIZE;
    if (!scratch)
        return MP_OUTOFMEMORY;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    // falloff[k] = (f x 65535 - k x 65535) / f: 65535 at distance 0, 0 at distance f.
    const int f = pickMaskTolerance(kind, tolerance);
    std::vector<int32_t> falloff;
    try {
        falloff.resize(size_t(f));
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    for (int k = 0; k < f; ++k)
        falloff[size_t(k)] = int32_t((int64_t(f) * 65535 - int64_t(k) * 65535) / f);

    const int bufferKind = kind == PickMaskKind::Color       ? MP_CREATEMASK_COLOR
                           : kind == PickMaskKind::Luminance ? MP_CREATEMASK_PLAIN
                                                             : MP_CREATEMASK_DETAIL;
    const uint16_t *buffer = MP_UI_AllocCreateMaskBuffer(width, height, image, bufferKind);
    // A null buffer can mean a cancel or a lack of memory; the abort flag tells them apart.
    if (!buffer)
        return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_OUTOFMEMORY;

    PickMaskJob job;
    job.width = width;
    job.height = height;
    job.buffer = buffer;
    job.mask = mask;
    job.falloff = falloff.data();
    job.tolerance = f;
    job.replace = replace == 1;
    job.kind = kind;
    // The position is clamped before the detail branch turns it into a buffer index.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // Detail takes the one picked pixel as its reference. Colour and luminance take the mean of a
    // 7 x 7 window (radius 3, 49 samples), which evens out noise at the picked spot.
    if (kind == PickMaskKind::Detail) {
        const uint16_t *picked = buffer + (size_t(y) * size_t(width) + size_t(x)) * 3;
        for (int c = 0; c < 3; ++c)
            job.reference[c] = picked[c];
    } else {
        MP_CalcRGB16MeanAtPos(x, y, width, height, buffer, 3, &job.reference[0], &job.reference[1], &job.reference[2]);
    }
    // The last point where a cancel is reported with the mask untouched; the bands below write
    // straight into it.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(pickMaskTask, &task, height, std::max(1, MP_UI_GetThreadCount()));
    if (MP_UI_GetLogOutput() == 1)
        std::printf(pickMaskTimingFormat(kind), MP_GetElapsedMs(started));
    return MP_SUCCESS;
}

} // namespace

void MP_CalcRGB16MeanAtPos(int x, int y, int width, int height, const uint16_t *buffer, int radius, int *outR,
                           int *outG, int *outB)
{
    // 64-bit sums, since a large radius could overflow 32 bits.
    int64_t sums[3] = {0, 0, 0};
    if (buffer && width > 0 && height > 0) {
        radius = std::max(0, radius);
        for (int j = y - radius; j <= y + radius; ++j) {
            const size_t row = size_t(std::clamp(j, 0, height - 1)) * size_t(width);
            for (int i = x - radius; i <= x + radius; ++i) {
                // Clamping repeats edge pixels instead of skipping them, so each window has its
                // full number of samples and one divisor fits all. At (0, 0) with radius 1 the
                // corner pixel counts four times out of nine.
                const uint16_t *px = buffer + (row + size_t(std::clamp(i, 0, width - 1))) * 3;
                for (int c = 0; c < 3; ++c)
                    sums[c] += px[c];
            }
        }
        const int64_t count = (2 * int64_t(radius) + 1) * (2 * int64_t(radius) + 1);
        for (int64_t &sum : sums)
            sum /= count;
    }
    if (outR)
        *outR = int(sums[0]);
    if (outG)
        *outG = int(sums[1]);
    if (outB)
        *outB = int(sums[2]);
}

int MP_UI_CreateMaskAtPosFromColor(int replace, int x, int y, int width, int height, uint16_t *mask,
                                   const uint16_t *image, float tolerance)
{
    return pickMaskCreate(PickMaskKind::Color, replace, x, y, width, height, mask, image, tolerance);
}

int MP_UI_CreateMaskAtPosFromLuminance(int replace, int x, int y, int width, int height, uint16_t *mask,
                                       const uint16_t *image, float tolerance)
{
    return pickMaskCreate(PickMaskKind::Luminance, replace, x, y, width, height, mask, image, tolerance);
}

int MP_UI_CreateMaskAtPosFromDetail(int replace, int x, int y, int width, int height, uint16_t *mask,
                                    const uint16_t *image, float tolerance)
{
    return pickMaskCreate(PickMaskKind::Detail, replace, x, y, width, height, mask, image, tolerance);
}

int MP_UI_CreateMaskAtPos(int pickMode, int add, int x, int y, int width, int height, uint16_t *mask,
                          const uint16_t *image, float tolerance)
{
    // The flag changes sense here: add = 1 becomes replace = 0, and any other value becomes 1, the
    // only value pickMaskCreate takes as replace.
    const int replace = add != 1 ? 1 : 0;
    switch (pickMode) {
    case 1:
        return MP_UI_CreateMaskAtPosFromColor(replace, x, y, width, height, mask, image, tolerance);
    case 2:
        return MP_UI_CreateMaskAtPosFromLuminance(replace, x, y, width, height, mask, image, tolerance);
    case 3:
        return MP_UI_CreateMaskAtPosFromDetail(replace, x, y, width, height, mask, image, tolerance);
    default:
        return MP_BADSIZE;
    }
}
