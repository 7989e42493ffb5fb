/*
 * Prepares an RGB16 working picture from an image and hands the same block back while size and
 * kind match. A request that misses first empties the thread's record, then fills a new block by a
 * plain copy or by a row routine run in bands over the engine's threads. The block is blurred in
 * place, and only a finished one enters the record. Worker threads reach the block through the
 * job, since the record is thread-local.
 */
#include "masks/create_mask_buffer.h"

#include "core/blur.h"
#include "core/engine_state.h"
#include "core/task_queue.h"
#include "core/types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

thread_local MP_CreateMaskBufferRecord MP_CreateMaskBuffer;

MP_CreateMaskBufferRecord::~MP_CreateMaskBufferRecord()
{
    release();
}

// Can be called repeatedly: freeing null does nothing, and the null pointer alone makes the next
// lookup miss.
void MP_CreateMaskBufferRecord::release()
{
    std::free(data);
    data = nullptr;
    width = 0;
    height = -1;
    kind = -1;
}

namespace
{

// The rows firstRow..endRow-1 of one build step.
struct CreateMaskRowsJob : MP_JobBlock {
    const uint16_t *image = nullptr;
    uint16_t *buffer = nullptr;
    // Must be set before the bands run; the plain kind leaves it null because it runs none.
    void (*rows)(const CreateMaskRowsJob &job, int firstRow, int endRow) = nullptr;
};

void createMaskRowsTask(TaskFuncParams task)
{
    const auto *job = static_cast<const CreateMaskRowsJob *>(task.job);
    job->rows(*job, task.firstRow, task.endRow);
}

// One band per engine thread, band k ending at trunc(k x height / T).
void createMaskRunBands(CreateMaskRowsJob &job)
{
    TaskFuncParams task{};
    task.job = &job;
    // The job lives on the caller's stack and the blur follows at once, so this relies on every
    // band having finished on return.
    MP_MT_RunRowBands(createMaskRowsTask, &task, job.height, std::max(1, MP_UI_GetThreadCount()));
}

// g(v) = (v / 65535)^2 + 0.001 per channel, the vector scaled to length 65535.
void createMaskColorRows(const CreateMaskRowsJob &job, int firstRow, int endRow)
{
    const size_t first = size_t(firstRow) * size_t(job.width) * 3;
    const size_t end = size_t(endRow) * size_t(job.width) * 3;
    for (size_t i = first; i < end; i += 3) {
        float g[3];
        for (int c = 0; c < 3; ++c) {
            const float v = float(job.image[i + c]) / 65535.0f;
            // The 0.001 keeps the length above zero: a black pixel has length 0.00173 and becomes
            // 37836 in each channel instead of dividing by zero.
            g[c] = v * v + 0.001f;
        }
        const float length = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        for (int c = 0; c < 3; ++c)
            job.buffer[i + c] = uint16_t(int(65535.0f * g[c] / length));
    }
}

// Per channel the sum of the absolute differences to the eight neighbours (coordinates
// clamped at the borders), divided by 8.
void createMaskDetailRows(const CreateMaskRowsJob &job, int firstRow, int endRow)
{
    const int w = job.width, h = job.height;
    for (int y = firstRow; y < endRow; ++y) {
        const int rows[3] = {std::max(0, y - 1), y, std::min(h - 1, y + 1)};
        for (int x = 0; x < w; ++x) {
            // Clamping makes a border pixel its own neighbour with difference 0. At (0, 0) three
            // of the eight samples are the pixel itself, yet the divisor stays 8.
            const int columns[3] = {std::max(0, x - 1), x, std::min(w - 1, x + 1)};
            const uint16_t *centre = job.image + (size_t(y) * size_t(w) + size_t(x)) * 3;
            int sums[3] = {0, 0, 0};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    if (i == 1 && j == 1)
                        continue;
                    // Neighbours come from the untouched image, not the buffer, so bands need no
                    // order between them.
                    const uint16_t *n = job.image + (size_t(rows[j]) * size_t(w) + size_t(columns[i])) * 3;
                    for (int c = 0; c < 3; ++c)
                        sums[c] += std::abs(int(centre[c]) - int(n[c]));
                }
            uint16_t *out = job.buffer + (size_t(y) * size_t(w) + size_t(x)) * 3;
            for (int c = 0; c < 3; ++c)
                out[c] = uint16_t(sums[c] / 8);
        }
    }
}

int createMaskBlurSize(int width, int height)
{
    // The limits are exclusive: 2000 x 1500 is exactly 3 megapixels and gets 4, not 2.
    const float megapixels = float(int64_t(width) * int64_t(height)) / 1000000.0f;
    if (megapixels < 3.0f)
        return 2;
    if (megapixels < 18.0f)
        return 4;
    return 6;
}

} // namespace

uint16_t *MP_UI_AllocCreateMaskBuffer(int width, int height, const uint16_t *image, int kind)
{
    MP_CreateMaskBufferRecord &held = MP_CreateMaskBuffer;
    // A hit returns before the image is looked at, so even a null image gets the held buffer.
    if (held.data && held.width == width && held.height == height && held.kind == kind)
        return held.data;
    // Runs before the arguments are checked, so a rejected request also invalidates pointers
    // handed out earlier on this thread.
    MP_UI_ReleaseCreateMaskBuffer();
    if (width < 1 || height < 1 || !image || kind < MP_CREATEMASK_PLAIN || kind > MP_CREATEMASK_DETAIL)
        return nullptr;
    const size_t values = size_t(width) * size_t(height) * 3;
    auto *buffer = static_cast<uint16_t *>(std::malloc(values * sizeof(uint16_t)));
    if (!buffer)
        return nullptr;

    CreateMaskRowsJob job;
    job.width = width;
    job.height = height;
    job.image = image;
    job.buffer = buffer;
    if (kind == MP_CREATEMASK_PLAIN) {
        std::memcpy(buffer, image, values * sizeof(uint16_t));
    } else {
        job.rows = kind == MP_CREATEMASK_COLOR ? createMaskColorRows : createMaskDetailRows;
        createMaskRunBands(job);
    }
    const int blurSize = createMaskBlurSize(width, height);
    // A buffer left unblurred (no work image) or half built (a cancel) must not be kept
    // under the key, or every later pick would read it.
    if (MP_MT_BlurRGB16BufferKernelSize(blurSize, 2, width, height, buffer, buffer, 6, 6) != MP_SUCCESS ||
        MP_UI_GetAbort() != 0) {
        std::free(buffer);
        return nullptr;
    }
    // From here the record owns the block; callers must not free the returned pointer.
    held.data = buffer;
    held.width = width;
    held.height = height;
    held.kind = kind;
    if (MP_UI_GetLogOutput() == 1)
        std::printf("MP ---> MP_UI_AllocCreateMaskBuffer - Blursize: %d \r\n", blurSize);
    return buffer;
}

void MP_UI_ReleaseCreateMaskBuffer()
{
    MP_CreateMaskBuffer.release();
    if (MP_UI_GetLogOutput() == 1)
        std::printf("MP ---> MP_UI_ReleaseCreateMaskBuffer \r\n");
}
