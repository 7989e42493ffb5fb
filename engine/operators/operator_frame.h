#pragma once
// The frame every image operator runs in. An operator entry
//   int MP_calcPixel<Name>(width, height, source, destination, srcBpp, dstBpp, params)
// reads its parameter rows, builds its tables, and hands the pixels to the frame, which
// owns the threads (the multi-pass band split), the waits, the progress reports and the
// final mix with the unprocessed image (geometry opacity, layer mode, opacity, clamp).
// An operator file holds only its parameters, its tables and its per-pixel work:
//
//   MP_OperatorFrame frame(width, height, source, destination, params, layerRow, geometryRow);
//   if (frame.mixNeeded())
//       frame.runMixed([&](int x, int y, const uint16_t *px) { return processed colour; }, 8);
//   else
//       frame.runRows([&](int firstRow, int endRow) { fast integer rows; }, 8);
//   frame.reportDone();
//
// Operators that read neighbourhoods write their result into a scratch image first and
// end with frame.finish(scratch), the two-pass form of the same mix.
//
// Pixels: a 16-bit channel v is v x k in single precision (k the float nearest 1/65535)
// and a result x in 0..1 is stored as (int)(x x 65535.0f), truncated. Source and
// destination may be the same buffer: the mixing pass reads only the pixel it writes.

#include "core/blend_modes.h"
#include "core/calc_tables.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/simd_dispatch.h"
#include "core/task_queue.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

// Before a chunk loop that calls an operator's pixel function: its iterations share no
// data but the tables they read. A calculation's tables sit behind pointers, and the chunk
// the loop writes is handed to the mix afterwards, so the compiler cannot tell the two
// apart and would keep the table look-ups (gathers) one pixel at a time.
#if defined(__clang__)
#define MP_CHUNK_LOOP_INDEPENDENT _Pragma("clang loop vectorize(assume_safety)")
#elif defined(__GNUC__)
#define MP_CHUNK_LOOP_INDEPENDENT _Pragma("GCC ivdep")
#else
#define MP_CHUNK_LOOP_INDEPENDENT
#endif

// A 65536-entry table behind a pointer seen as the array it is: a look-up through an
// array of known size lets the compiler vectorise it (gather), and without the bound it
// cannot.
constexpr int MP_TONE_TABLE_SIZE = 65536;
template <class T> using MP_Table16 = T[MP_TONE_TABLE_SIZE];
template <class T> inline const MP_Table16<T> &MP_AsTable16(const T *table)
{
    return *reinterpret_cast<const MP_Table16<T> *>(table);
}

// ---- Tone tables A to E: tables of 65536 floats shared by the tone and colour operators,
// indexed by a 16-bit value. Every operator fills the entries it reads before reading them.
// D is directly followed by E, so D also serves as one table of 131072 entries over a
// signed difference (index 65536 + d).
// Each calculation has its own set (core/calc_tables.h): an entry fetches it once with
// MP_CalcToneTables() and hands the tables to its bands, never looking them up per pixel.
using MP_ToneTableSet = float[5][MP_TONE_TABLE_SIZE];
extern MP_CalcLocal<MP_ToneTableSet> MP_ToneTableStore;
inline MP_ToneTableSet &MP_CalcToneTables()
{
    return MP_ToneTableStore.ref();
}

// The tables by their letters, each a look-up of the running calculation's set: for the
// steps outside the pixel loops (a table pass, handing a table on).
struct MP_ToneTableName {
    int index;
    MP_Table16<float> &table() const { return MP_CalcToneTables()[index]; }
    operator MP_Table16<float> &() const { return table(); }
    float &operator[](int i) const { return table()[i]; }
};
inline constexpr MP_ToneTableName MP_ToneTableA{0};
inline constexpr MP_ToneTableName MP_ToneTableB{1};
inline constexpr MP_ToneTableName MP_ToneTableC{2};
inline constexpr MP_ToneTableName MP_ToneTableD{3};
inline constexpr MP_ToneTableName MP_ToneTableE{4};

// Look-up index of a float value in 0..1: (uint16)(int)(v x 65535).
inline int MP_ToneIndex(float v)
{
    // The low 16 bits as an int: the same value as through uint16_t, but an index type
    // the compiler can gather with.
    return int(v * 65535.0f) & 0xFFFF;
}

// ---- The job record of the final mix. Operators that keep a job block of their own for
// their band tasks derive it from this one.
struct MP_FrameJob : MP_JobBlock {
    const uint16_t *source = nullptr; // the unprocessed pixels
    uint16_t *destination = nullptr;
    const uint16_t *processed = nullptr; // the operator's result (two-pass mix)
    float opacity = 1.0f;                // 0..1
    int32_t layerMode = 0;
};

// Final mix task: mixes rows firstRow..endRow-1 of job->processed with job->source into
// job->destination, by the task's parameter record (geometry) and the job's mode and
// opacity.
void MP_CalcFinalMixRows(TaskFuncParams task);

// ---- Band splits driven by lambdas. The function is called concurrently on the
// engine's thread pool, one call per band with the band's row (or entry) range, and must
// only write what belongs to that range. All of them return after every band is done.

namespace mp_frame
{

template <class Fn> struct RangeJob : MP_JobBlock {
    Fn *fn = nullptr;
};

// The band's call, compiled for each instruction-set level (core/simd_dispatch.h): the
// loops of every band lambda are vectorised where the processor allows. Wide: sixteen
// floats at a time where the processor has AVX-512, for the float chunks of the per-pixel
// paths, whose divisions, roots and long chains of products bound them by arithmetic
// rather than by memory: they run up to twice as fast there, with the same bits. Loops
// over 16-bit samples and tables stay at AVX2, where the wider form only costs.
template <class Fn, bool Wide = false> void runRange(TaskFuncParams task)
{
    if constexpr (Wide)
        MP_RunSimdWide(*static_cast<RangeJob<Fn> *>(task.job)->fn, task.firstRow, task.endRow);
    else
        MP_RunSimd(*static_cast<RangeJob<Fn> *>(task.job)->fn, task.firstRow, task.endRow);
}

// rows(firstRow, endRow) once per band of a pass schedule (height, threads, progress
// interval), concurrently.
using PassSchedule = void (*)(MP_TaskFunc, TaskFuncParams *, int, int, int);
template <bool Wide = false, class RowFn>
void runRangePasses(PassSchedule schedule, int height, int progressInterval, RowFn &&rows)
{
    using Fn = std::remove_reference_t<RowFn>;
    RangeJob<Fn> job;
    job.height = height;
    job.fn = &rows;
    TaskFuncParams task{};
    task.job = &job;
    schedule(&runRange<Fn, Wide>, &task, height, MP_UI_GetThreadCount(), progressInterval);
}

// The multi-pass split with a wait after every pass, or (Unwaited) its bands queued all at
// once, for rows that read no pixel another band writes.
template <bool Unwaited> constexpr PassSchedule rowPassSchedule()
{
    if constexpr (Unwaited)
        return &MP_MT_RunQueuedMultiPassSplit;
    else
        return &MP_MT_RunMultiPassSplit;
}

} // namespace mp_frame

// The multi-pass split of the operators: about 64 rows per thread and pass, a wait after
// each pass, and progress after passes whose index is a multiple of progressInterval
// (0: no reports; 8 for most operators, 4 for some).
// Wide: the bands compiled for AVX-512 where the processor has it (mp_frame::runRange).
template <bool Wide = false, class RowFn> void MP_RunRowPasses(int height, int progressInterval, RowFn &&rows)
{
    mp_frame::runRangePasses<Wide>(mp_frame::rowPassSchedule<false>(), height, progressInterval, rows);
}

// MP_RunRowPasses without the waits between passes (MP_MT_RunQueuedMultiPassSplit): the
// same bands and progress reports, for rows that read no pixel another band writes.
template <bool Wide = false, class RowFn> void MP_RunRowPassesUnwaited(int height, int progressInterval, RowFn &&rows)
{
    mp_frame::runRangePasses<Wide>(mp_frame::rowPassSchedule<true>(), height, progressInterval, rows);
}

// One pass of `bands` bands over the rows, empty bands skipped; no progress.
template <bool Wide = false, class RowFn> void MP_RunBandPass(int height, int bands, RowFn &&rows)
{
    using Fn = std::remove_reference_t<RowFn>;
    mp_frame::RangeJob<Fn> job;
    job.height = height;
    job.fn = &rows;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(&mp_frame::runRange<Fn, Wide>, &task, height, bands);
}

// fn(worker, worker + 1) for worker = 0..workers-1 at once: worker 0 on the calling thread
// (which can thus report progress), the others on the pool; returns when all have ended.
// For work the workers share out among themselves as it becomes ready; a worker must not
// wait for another one to start, as the pool may be busy.
template <class Fn> void MP_RunWorkers(int workers, Fn &&fn)
{
    using F = std::remove_reference_t<Fn>;
    mp_frame::RangeJob<F> job;
    job.height = workers;
    job.fn = &fn;
    TaskFuncParams task{};
    task.job = &job;
    for (int worker = 1; worker < workers; ++worker) {
        task.firstRow = worker;
        task.endRow = worker + 1;
        MP_MT_AddTask(&mp_frame::runRange<F>, &task);
    }
    try {
        MP_RunSimd(fn, 0, 1);
    } catch (...) {
        MP_MT_WaitForTasks();
        throw;
    }
    MP_MT_WaitForTasks();
}

// One pass of MP_BandsPerThread x T bands, empty bands skipped; no progress.
template <bool Wide = false, class RowFn> void MP_RunSinglePass(int height, RowFn &&rows)
{
    MP_RunBandPass<Wide>(height, MP_BandsPerThread * MP_UI_GetThreadCount(), rows);
}

// One pass of MP_QueuedBandsPerThread x T bands, empty bands skipped; no progress. The
// bands wait in the queue for whichever thread is free, so that on a machine busy with
// other work the pass does not wait long for one slow thread, as a pass of one band per
// thread (or a wait after every 64 rows per thread) does.
constexpr int MP_QueuedBandsPerThread = 4;
template <bool Wide = false, class RowFn> void MP_RunQueuedPass(int height, RowFn &&rows)
{
    MP_RunBandPass<Wide>(height, MP_QueuedBandsPerThread * MP_UI_GetThreadCount(), rows);
}

// A 65536-entry table in `slices` slices (every slice queued); fill(first, end).
template <class SliceFn> void MP_RunTableSlices(int slices, SliceFn &&fill)
{
    using Fn = std::remove_reference_t<SliceFn>;
    mp_frame::RangeJob<Fn> job;
    job.fn = &fill;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunTableSlices(&mp_frame::runRange<Fn>, &task, slices);
}

// The common slice count of the tables: min(16, thread count).
int MP_ToneTableSlices();

// The band count of the single pass that small images keep from cutting into tiny bands:
// the thread count, lowered to 2 below 125000 pixels (when above 2), else to 4 below
// 250000 (when above 4), else to 8 below 500000 (when above 8).
int MP_CappedBandCount(int64_t pixelCount, int threads);

// One pass of MP_CappedBandCount bands over the rows, empty bands skipped; no progress.
template <bool Wide = false, class RowFn> void MP_RunCappedPass(int width, int height, RowFn &&rows)
{
    MP_RunBandPass<Wide>(height, MP_CappedBandCount(int64_t(width) * int64_t(height), MP_UI_GetThreadCount()),
                         rows);
}

// ---- Rows in float chunks, for the direct paths.

// Rows firstRow..endRow-1 of RGB16 images in chunks of MP_MixChunk::kSize pixels: the
// chunk's samples into float channel arrays (the sample values, not scaled), then
// block(x0, y, in, out, count) over the chunk, then store(x) -> uint16_t per channel of
// out. A chunk is read whole before any of it is written, so the source may be the
// destination, and the loops over the arrays vectorise where an in-place loop over the
// 16-bit pixels could not (the compiler cannot rule out that its stores change the
// samples it reads next).
template <class BlockFn, class StoreFn>
inline void MP_SampleBlockRows(const uint16_t *source, uint16_t *destination, int width, int firstRow, int endRow,
                               const BlockFn &block, const StoreFn &store)
{
    // Band-local copies: their captures stay in registers.
    const BlockFn blockOf = block;
    const StoreFn storeOf = store;
    constexpr int kSize = MP_MixChunk::kSize;
    alignas(64) float in[3][kSize];
    alignas(64) float out[3][kSize];
    for (int y = firstRow; y < endRow; ++y) {
        const size_t rowStart = size_t(y) * size_t(width) * 3;
        for (int x0 = 0; x0 < width; x0 += kSize) {
            const int count = std::min(kSize, width - x0);
            const uint16_t *src = source + rowStart + size_t(x0) * 3;
            uint16_t *dst = destination + rowStart + size_t(x0) * 3;
            for (int i = 0; i < count; ++i) {
                in[0][i] = float(src[3 * i]);
                in[1][i] = float(src[3 * i + 1]);
                in[2][i] = float(src[3 * i + 2]);
            }
            blockOf(x0, y, in, out, count);
            for (int i = 0; i < count; ++i) {
                dst[3 * i] = storeOf(out[0][i]);
                dst[3 * i + 1] = storeOf(out[1][i]);
                dst[3 * i + 2] = storeOf(out[2][i]);
            }
        }
    }
}

// MP_SampleBlockRows with pixel(R, G, B) -> MP_Color per pixel of the chunk.
template <class PixelFn, class StoreFn>
inline void MP_SampleChunkRows(const uint16_t *source, uint16_t *destination, int width, int firstRow, int endRow,
                               const PixelFn &pixel, const StoreFn &store)
{
    constexpr int kSize = MP_MixChunk::kSize;
    const PixelFn processedOf = pixel;
    MP_SampleBlockRows(source, destination, width, firstRow, endRow,
                       [processedOf](int, int, const float (&in)[3][kSize], float (&out)[3][kSize], int count) {
                           MP_CHUNK_LOOP_INDEPENDENT
                           for (int i = 0; i < count; ++i) {
                               const MP_Color c = processedOf(in[0][i], in[1][i], in[2][i]);
                               out[0][i] = c.r;
                               out[1][i] = c.g;
                               out[2][i] = c.b;
                           }
                       },
                       store);
}

// Rows firstRow..endRow-1 of RGB16 images in chunks of 256 pixels whose samples are
// copied aside first; chunk(samples, out, count) then computes count samples (whole
// pixels) into out. The loop over the copy reads memory it does not write, so it
// vectorises when the source is the destination.
template <class ChunkFn>
inline void MP_CopiedSampleChunks(const uint16_t *source, uint16_t *destination, int width, int firstRow,
                                  int endRow, const ChunkFn &chunk)
{
    const ChunkFn chunkOf = chunk; // band-local: its captures stay in registers
    constexpr size_t kChunkValues = 3 * 256;
    alignas(64) uint16_t samples[kChunkValues];
    const size_t end = size_t(endRow) * size_t(width) * 3;
    for (size_t first = size_t(firstRow) * size_t(width) * 3; first < end; first += kChunkValues) {
        const size_t count = std::min(kChunkValues, end - first);
        std::memcpy(samples, source + first, count * sizeof(uint16_t));
        chunkOf(samples, destination + first, count);
    }
}

// The store of a 0..1 result: clamped (NaN to 0) and truncated, as MP_StoreRGB16 after
// MP_Clamp01. An object, so that it passes as a store function.
inline constexpr auto MP_StoreUnit = [](float x) { return uint16_t(int(MP_Clamp01(x) * 65535.0f)); };

// ---- The frame of one operator run.
class MP_OperatorFrame
{
public:
    // Reads mode and opacity from layerRow, prepares the geometry sets of geometryRow
    // (-1: the operator has none, and geometry_needed of the record stands as it is) and
    // decides whether the final mix is needed. The geometry preparation runs band passes
    // of its own, so an operator constructs the frame before it queues any of its own.
    // A record's geometry row is prepared in place: one frame per filled record.
    MP_OperatorFrame(int width, int height, const uint16_t *source, uint16_t *destination, MP_Params *params,
                     int layerRow, int geometryRow);

    bool mixNeeded() const { return m_mixNeeded; }
    int layerMode() const { return m_job.layerMode; }
    float opacity() const { return m_job.opacity; }
    // Whether the run's mix is the plain fade (MP_MixIsPlainFade): each stored channel is
    // then MP_FadeStore of its source and processed colour.
    bool plainFade() const { return MP_MixIsPlainFade(m_job.layerMode, m_params->geometry_needed != 0); }
    int width() const { return m_job.width; }
    int height() const { return m_job.height; }
    MP_Params *params() const { return m_params; }

    // One pass with the mix applied per pixel: pixel(x, y, sourcePixel) returns the
    // processed colour (0..1 units, unclamped). Pixels whose geometry opacity is 0 keep
    // their source colour and the operator's work for them is skipped. Unwaited: over
    // MP_RunRowPassesUnwaited, for pixel functions that read no pixel but their own.
    template <bool Unwaited = false, class PixelFn> void runMixed(PixelFn &&pixel, int progressInterval);

    // runMixed in one pass of MP_RunSinglePass bands, without progress reports.
    template <class PixelFn> void runMixedSinglePass(PixelFn &&pixel);

    // runMixed and runRows in one pass of MP_CappedBandCount bands, without progress
    // reports (operators of this scheme report once at the end).
    template <class PixelFn> void runMixedCapped(PixelFn &&pixel);
    template <class RowFn> void runRowsCapped(RowFn &&rows) { MP_RunCappedPass(m_job.width, m_job.height, rows); }

    // runMixedBlocks `passes` times, each pass mixing the previous one's result (the first
    // the source's). A pass reads only the pixel it writes, so every pass runs over a chunk
    // of pixels before the next chunk, the passes between the first and the last on a
    // 16-bit copy of the chunk: the same pixels as pass after pass over the whole image,
    // with the image read and written once. In one queued pass (MP_RunQueuedPass); no
    // progress reports.
    template <class BlockFn> void runMixedPasses(int passes, BlockFn &&block);

    // runMixed for operators that mix with a colour of their own instead of the source's:
    // base(sourcePixel) is the colour the result is mixed with and that stays where the
    // geometry opacity is 0; pixel(baseColour) returns the processed colour.
    template <class BaseFn, class PixelFn> void runMixedOver(BaseFn &&base, PixelFn &&pixel, int progressInterval);

    // The operator's direct rows (used when no mix is needed): rows(firstRow, endRow).
    // Unwaited as for runMixed.
    template <bool Unwaited = false, class RowFn> void runRows(RowFn &&rows, int progressInterval)
    {
        mp_frame::runRangePasses(mp_frame::rowPassSchedule<Unwaited>(), m_job.height, progressInterval, rows);
    }

    // The direct rows pixel by pixel: pixel(i), i the index of the pixel's red channel in
    // the source and the destination.
    template <class PixelFn> void runPixels(PixelFn &&pixel, int progressInterval)
    {
        const size_t rowValues = size_t(m_job.width) * 3;
        MP_RunRowPasses(m_job.height, progressInterval, [&](int firstRow, int endRow) {
            const size_t end = size_t(endRow) * rowValues;
            for (size_t i = size_t(firstRow) * rowValues; i < end; i += 3)
                pixel(i);
        });
    }

    // The direct rows in chunks of MP_MixChunk::kSize pixels: the chunk's 16-bit samples
    // first into float channel arrays (the sample values themselves, not scaled), then
    // pixel(R, G, B) per pixel into float results, then store(x) -> uint16_t per result
    // channel. The pixel loop runs on floats only, so that it vectorises at the width of
    // a float register rather than of a 16-bit one. A chunk is read whole before any of it
    // is written, so the source may be the destination. Unwaited as for runMixed.
    template <bool Unwaited = false, class PixelFn, class StoreFn>
    void runSampleChunks(PixelFn &&pixel, StoreFn &&store, int progressInterval)
    {
        const uint16_t *source = m_job.source;
        uint16_t *destination = m_job.destination;
        const int width = m_job.width;
        mp_frame::runRangePasses<true>(
            mp_frame::rowPassSchedule<Unwaited>(), m_job.height, progressInterval, [&](int firstRow, int endRow) {
                MP_SampleChunkRows(source, destination, width, firstRow, endRow, pixel, store);
            });
    }

    // runSampleChunks with the work of a whole chunk in one call, for operators whose
    // pixels need a step that does not vectorise (a library power): the block splits its
    // work into loops of their own, so that only that step runs pixel by pixel.
    // block(x0, y, in, out, count) fills out[c][i] from the samples in[c][i] of pixels
    // x0 + i of row y, i < count. Unwaited: over MP_RunRowPassesUnwaited, for blocks that
    // read no pixel but their own.
    template <bool Unwaited = false, class BlockFn, class StoreFn>
    void runSampleBlocks(BlockFn &&block, StoreFn &&store, int progressInterval)
    {
        const uint16_t *source = m_job.source;
        uint16_t *destination = m_job.destination;
        const int width = m_job.width;
        mp_frame::runRangePasses<true>(
            mp_frame::rowPassSchedule<Unwaited>(), m_job.height, progressInterval, [&](int firstRow, int endRow) {
                MP_SampleBlockRows(source, destination, width, firstRow, endRow, block, store);
            });
    }

    // runMixed with the operator's colours of a whole chunk in one call (see
    // runSampleBlocks): block(x0, y, in, out, count) fills out[c][i] with the processed
    // colour (0..1 units, unclamped) of pixel x0 + i of row y from its source colour
    // in[c][i] (0..1 units). The block computes every pixel of the chunk, those outside
    // the geometry sets too; the mix keeps their source colour.
    template <class BlockFn> void runMixedBlocks(BlockFn &&block, int progressInterval);
    // runMixedBlocks over MP_RunRowPassesUnwaited, for blocks that read no pixel but their
    // own.
    template <class BlockFn> void runMixedBlocksUnwaited(BlockFn &&block, int progressInterval)
    {
        MP_RunRowPassesUnwaited<true>(m_job.height, progressInterval,
                                      [&](int firstRow, int endRow) { mixBlockRows(firstRow, endRow, block); });
    }
    // runMixedBlocks in one queued pass (MP_RunQueuedPass), without progress reports.
    template <class BlockFn> void runMixedBlocksQueued(BlockFn &&block)
    {
        MP_RunQueuedPass<true>(m_job.height, [&](int firstRow, int endRow) { mixBlockRows(firstRow, endRow, block); });
    }

    // runMixed or, when no mix is needed, the direct rows, for an operator whose
    // pixel(x, y, out) gives its result as three floats in sample units (0..65535 up to
    // rounding, as a weighted mean of samples is): the direct rows store them held to
    // 0..65535 in the frame's destination.
    template <class PixelFn> void runSampleUnits(PixelFn &&pixel, int progressInterval)
    {
        if (m_mixNeeded) {
            runMixed(
                [&](int x, int y, const uint16_t *) {
                    float out[3];
                    pixel(x, y, out);
                    return MP_Color{out[0] * MP_INV_65535, out[1] * MP_INV_65535, out[2] * MP_INV_65535};
                },
                progressInterval);
            return;
        }
        uint16_t *destination = m_job.destination;
        const int width = m_job.width;
        runRows(
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y)
                    for (int x = 0; x < width; ++x) {
                        float out[3];
                        pixel(x, y, out);
                        uint16_t *px = destination + (size_t(y) * size_t(width) + size_t(x)) * 3;
                        for (int c = 0; c < 3; ++c)
                            px[c] = uint16_t(std::clamp(int(out[c]), 0, 65535));
                    }
            },
            progressInterval);
    }

    // Two-pass end: mixes the operator's whole result `processed` with the source into
    // the destination, or copies it there when no mix is needed (nothing when it already
    // is the destination). Reports no progress.
    void finish(const uint16_t *processed);

    // Reports the operator as complete (offset + scale of the stored window).
    void reportDone() const;

private:
    // The mix of rows firstRow..endRow-1: base and pixel as for runMixedOver, pixel also
    // given the position and the source pixel.
    template <class BaseFn, class PixelFn> void mixRows(int firstRow, int endRow, BaseFn &base, PixelFn &pixel) const;
    // The same for a chunk function (runMixedBlocks), the source colour as base.
    template <class BlockFn> void mixBlockRows(int firstRow, int endRow, BlockFn &block) const;
    // The rows of runMixedPasses.
    template <class BlockFn> void mixPassRows(int firstRow, int endRow, int passes, BlockFn &block) const;

    MP_FrameJob m_job;
    MP_Params *m_params;
    bool m_mixNeeded;
    MP_MixChunkFn m_mixChunk;
};

// The end of an operator that built its result in a buffer of its own, as it reads the
// source around each pixel: the result goes to the destination unless the run was
// aborted, which left bands unwritten (the destination then keeps what it held).
inline int32_t MP_CopyBuiltResult(uint16_t *destination, const uint16_t *built, size_t pixels)
{
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    std::memcpy(destination, built, pixels * 3 * sizeof(uint16_t));
    return MP_SUCCESS;
}

template <class BaseFn, class PixelFn>
void MP_OperatorFrame::mixRows(int firstRow, int endRow, BaseFn &base, PixelFn &pixel) const
{
    // The row in chunks: the operator's colours of a chunk first, into channel arrays,
    // then the chunk through the mix of the run's mode. Pixels outside every geometry set
    // keep their base colour without the operator's work. In place, a chunk's pixels are
    // all read before any of them is written.
    const MP_FrameJob &job = m_job;
    const MP_Params *params = m_params;
    const bool geometry = params->geometry_needed != 0;
    const int width = job.width;
    // Band-local copies of the functions (the operators' lambdas hold references and
    // small values): what they capture is then plainly the same for the whole loop, so
    // that the compiler keeps it in registers and vectorises their table look-ups.
    const BaseFn baseOf = base;
    const PixelFn processedOf = pixel;
    MP_MixChunk chunk;
    const auto keep = [&](int i, const MP_Color &c, const MP_Color &e) {
        chunk.original[0][i] = c.r;
        chunk.original[1][i] = c.g;
        chunk.original[2][i] = c.b;
        chunk.processed[0][i] = e.r;
        chunk.processed[1][i] = e.g;
        chunk.processed[2][i] = e.b;
    };
    for (int y = firstRow; y < endRow; ++y) {
        const size_t rowStart = size_t(y) * size_t(width) * 3;
        const uint16_t *src = job.source + rowStart;
        for (int x0 = 0; x0 < width; x0 += MP_MixChunk::kSize) {
            const int count = std::min(MP_MixChunk::kSize, width - x0);
            if (geometry) {
                MP_calcGeometryRowOpacity(y, x0, x0 + count, params, chunk.geometry);
                MP_CHUNK_LOOP_INDEPENDENT
                for (int i = 0; i < count; ++i) {
                    const int x = x0 + i;
                    const uint16_t *px = src + size_t(x) * 3;
                    const MP_Color original = baseOf(px);
                    keep(i, original, chunk.geometry[i] > 0.0f ? processedOf(x, y, px, original) : original);
                }
            } else {
                MP_CHUNK_LOOP_INDEPENDENT
                for (int i = 0; i < count; ++i) {
                    const int x = x0 + i;
                    const uint16_t *px = src + size_t(x) * 3;
                    const MP_Color original = baseOf(px);
                    keep(i, original, processedOf(x, y, px, original));
                }
            }
            m_mixChunk(chunk, count, job.destination + rowStart + size_t(x0) * 3, job.opacity);
        }
    }
}

template <class BlockFn> void MP_OperatorFrame::mixBlockRows(int firstRow, int endRow, BlockFn &block) const
{
    const MP_FrameJob &job = m_job;
    const MP_Params *params = m_params;
    const bool geometry = params->geometry_needed != 0;
    const int width = job.width;
    const BlockFn blockOf = block;
    MP_MixChunk chunk;
    for (int y = firstRow; y < endRow; ++y) {
        const size_t rowStart = size_t(y) * size_t(width) * 3;
        const uint16_t *src = job.source + rowStart;
        for (int x0 = 0; x0 < width; x0 += MP_MixChunk::kSize) {
            const int count = std::min(MP_MixChunk::kSize, width - x0);
            if (geometry)
                MP_calcGeometryRowOpacity(y, x0, x0 + count, params, chunk.geometry);
            const uint16_t *px = src + size_t(x0) * 3;
            for (int i = 0; i < count; ++i) {
                chunk.original[0][i] = float(px[3 * i]) * MP_INV_65535;
                chunk.original[1][i] = float(px[3 * i + 1]) * MP_INV_65535;
                chunk.original[2][i] = float(px[3 * i + 2]) * MP_INV_65535;
            }
            blockOf(x0, y, chunk.original, chunk.processed, count);
            m_mixChunk(chunk, count, job.destination + rowStart + size_t(x0) * 3, job.opacity);
        }
    }
}

template <class BlockFn> void MP_OperatorFrame::runMixedBlocks(BlockFn &&block, int progressInterval)
{
    MP_RunRowPasses<true>(m_job.height, progressInterval,
                          [&](int firstRow, int endRow) { mixBlockRows(firstRow, endRow, block); });
}

template <bool Unwaited, class PixelFn> void MP_OperatorFrame::runMixed(PixelFn &&pixel, int progressInterval)
{
    const auto base = [](const uint16_t *px) { return MP_ColorFromRGB16(px); };
    const auto processed = [pixel](int x, int y, const uint16_t *px, const MP_Color &) { return pixel(x, y, px); };
    mp_frame::runRangePasses<true>(mp_frame::rowPassSchedule<Unwaited>(), m_job.height, progressInterval,
                                   [&](int firstRow, int endRow) { mixRows(firstRow, endRow, base, processed); });
}

template <class BlockFn>
void MP_OperatorFrame::mixPassRows(int firstRow, int endRow, int passes, BlockFn &block) const
{
    const MP_FrameJob &job = m_job;
    const MP_Params *params = m_params;
    const bool geometry = params->geometry_needed != 0;
    const int width = job.width;
    const BlockFn blockOf = block;
    MP_MixChunk chunk;
    // The result of the passes before the last, as the image would hold it.
    alignas(64) uint16_t between[3 * MP_MixChunk::kSize];
    for (int y = firstRow; y < endRow; ++y) {
        const size_t rowStart = size_t(y) * size_t(width) * 3;
        for (int x0 = 0; x0 < width; x0 += MP_MixChunk::kSize) {
            const int count = std::min(MP_MixChunk::kSize, width - x0);
            if (geometry)
                MP_calcGeometryRowOpacity(y, x0, x0 + count, params, chunk.geometry);
            const uint16_t *first = job.source + rowStart + size_t(x0) * 3;
            for (int pass = 0; pass < passes; ++pass) {
                const uint16_t *px = pass == 0 ? first : between;
                for (int i = 0; i < count; ++i) {
                    chunk.original[0][i] = float(px[3 * i]) * MP_INV_65535;
                    chunk.original[1][i] = float(px[3 * i + 1]) * MP_INV_65535;
                    chunk.original[2][i] = float(px[3 * i + 2]) * MP_INV_65535;
                }
                blockOf(x0, y, chunk.original, chunk.processed, count);
                m_mixChunk(chunk, count, pass + 1 == passes ? job.destination + rowStart + size_t(x0) * 3 : between,
                           job.opacity);
            }
        }
    }
}

template <class BlockFn> void MP_OperatorFrame::runMixedPasses(int passes, BlockFn &&block)
{
    MP_RunQueuedPass<true>(m_job.height,
                           [&](int firstRow, int endRow) { mixPassRows(firstRow, endRow, passes, block); });
}

template <class PixelFn> void MP_OperatorFrame::runMixedSinglePass(PixelFn &&pixel)
{
    const auto base = [](const uint16_t *px) { return MP_ColorFromRGB16(px); };
    const auto processed = [pixel](int x, int y, const uint16_t *px, const MP_Color &) { return pixel(x, y, px); };
    MP_RunSinglePass<true>(m_job.height,
                           [&](int firstRow, int endRow) { mixRows(firstRow, endRow, base, processed); });
}

template <class PixelFn> void MP_OperatorFrame::runMixedCapped(PixelFn &&pixel)
{
    const auto base = [](const uint16_t *px) { return MP_ColorFromRGB16(px); };
    const auto processed = [pixel](int x, int y, const uint16_t *px, const MP_Color &) { return pixel(x, y, px); };
    MP_RunCappedPass<true>(m_job.width, m_job.height,
                           [&](int firstRow, int endRow) { mixRows(firstRow, endRow, base, processed); });
}

template <class BaseFn, class PixelFn>
void MP_OperatorFrame::runMixedOver(BaseFn &&base, PixelFn &&pixel, int progressInterval)
{
    const auto processed = [pixel](int, int, const uint16_t *, const MP_Color &baseColour) { return pixel(baseColour); };
    MP_RunRowPasses<true>(m_job.height, progressInterval,
                          [&](int firstRow, int endRow) { mixRows(firstRow, endRow, base, processed); });
}

// ---- Gain tables and the colour map of the curve operators.

// Turns entries first..end-1 of a curve table (the curve's output 0..1 at level i / 65535)
// into gains: entry i / (i x k) for i >= 1 and 0 at i = 0, k the float nearest 1/65535.
// Multiplying a pixel's channels by the gain at its luminance maps the luminance through
// the curve and keeps the ratios of the channels.
void MP_CurveToGainRange(int first, int end, float *table);

// Fills `count` gain tables of 65536 entries, table j from the six-point curve of
// curveRows[j] (12 values, x and y alternating), in min(16, thread count) table parts;
// each part builds its range of every table, the curve first and then its gains.
void MP_MT_GainTablesFromCurveRows(const float *const *curveRows, float *const *tables, int count);

// Owner of a block from the C allocator.
struct MP_FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

// The colour map of an operator: an RGB16 plane of the image's size whose samples take
// the place of the luminance weights per pixel while the engine option bits are positive.
// Filled from the source by MP_TMcalcColmap with strength 0.25; freed with the object.
class MP_FrameColourMap
{
public:
    // Allocates the zeroed plane; false when it cannot be had.
    bool allocate(int width, int height);
    // Fills the plane from `source` when it exists and the option bits are positive, and
    // only then puts it in use. Runs band tasks of its own: call it before the frame.
    void fill(const uint16_t *source, int width, int height);
    // The map's three samples of pixel `pixel`, or null while the map is not in use.
    const uint16_t *weightsOf(size_t pixel) const { return m_inUse ? m_data.get() + pixel * 3 : nullptr; }

private:
    // From calloc: an unused map costs no page.
    std::unique_ptr<uint16_t, MP_FreeDeleter> m_data;
    bool m_inUse = false;
};

// The 16-bit table index of a colour's luminance, trunc(lum x 65535) taken modulo 65536:
// lum = lumr r + lumg g + lumb b, or with the colour map's samples w of the pixel
// (w0 r + w1 g + w2 b) x 2 / 65535.
inline int MP_LuminanceIndex(const MP_Params *params, const MP_Color &c, const uint16_t *mapWeights)
{
    if (mapWeights)
        return MP_ToneIndex((float(mapWeights[0]) * c.r + float(mapWeights[1]) * c.g + float(mapWeights[2]) * c.b) *
                            (2.0f / 65535.0f));
    return MP_ToneIndex(params->lumr * c.r + params->lumg * c.g + params->lumb * c.b);
}

// The direct paths' index of a pixel's luminance, on the 16-bit samples themselves:
// trunc(lumr R + lumg G + lumb B) taken as a 16-bit value.
inline int MP_SampleLuminanceIndex(const MP_Params *params, const uint16_t *px)
{
    return int(params->lumr * float(px[0]) + params->lumg * float(px[1]) + params->lumb * float(px[2])) & 0xFFFF;
}
