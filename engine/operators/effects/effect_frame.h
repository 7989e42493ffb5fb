#pragma once
// The band schedule and the two workers of the picture-effect and artwork operators, on
// top of the operator frame (operators/operator_frame.h).
//
// Schedule: B = MP_BandsPerThread x T bands per pass and P = height / (64 T) passes (at
// least 1); band k of all N = B P bands ends at row floor(k x height / N), so the last one
// ends at the height whatever the rounding, and an empty band is not queued. A wait after
// every pass, and progress (end row of the pass's last band / height) after the passes
// whose index is a multiple of progressInterval (0: none). Integer arithmetic throughout:
// the bands, and so the progress values, are the same on every processor.
//
// Workers: the plain worker (MP_RunEffectRows) stores the operator's colours as they are;
// the blend worker (MP_RunEffectMixed), chosen by frame.mixNeeded() (layer mode above 0,
// opacity below 100 % or a geometry set), mixes them with the source by mode, opacity
// and geometry, and computes nothing for a pixel outside every geometry set, which keeps
// its source colour through the float round trip.

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/task_queue.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// The operators of this frame read and write RGB16 only: any other pixel size is
// refused before anything is written.
inline bool MP_EffectPixelSizesAre6(int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel)
{
    return sourceBytesPerPixel == 6 && destinationBytesPerPixel == 6;
}

// The checks of an effect entry before it touches anything: a missing buffer or record
// (MP_ZEROPOINTER), a pixel size other than RGB16 (MP_BADSIZE), or an empty picture, with
// nothing to do (MP_SUCCESS). False when the entry returns `*code` at once.
inline bool MP_EffectEntryReady(int32_t width, int32_t height, const uint16_t *source, const uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, const MP_Params *params,
                                int32_t *code)
{
    if (!source || !destination || !params)
        *code = MP_ZEROPOINTER;
    else if (!MP_EffectPixelSizesAre6(sourceBytesPerPixel, destinationBytesPerPixel))
        *code = MP_BADSIZE;
    else if (width <= 0 || height <= 0)
        *code = MP_SUCCESS;
    else
        return true;
    return false;
}

int MP_EffectPassCount(int height, int threads);
int MP_EffectBandEnd(int64_t k, int height, int64_t bandCount);
void MP_MT_RunEffectPasses(MP_TaskFunc worker, TaskFuncParams *task, int height, int threads, int progressInterval);
// The same schedule with eight times the passes (8 P, each of B bands): for operators
// whose pixels take so long that progress after every pass of the plain schedule would
// leave the bar standing for seconds.
void MP_MT_RunEightfoldEffectPasses(MP_TaskFunc worker, TaskFuncParams *task, int height, int threads,
                                    int progressInterval);
// The eightfold schedule's passes and progress with each pass's rows cut into column
// tiles instead of row bands: about MP_QueuedBandsPerThread x T tiles whose ends are
// multiples of `columnGroup` (the last one ends at the width). The tiles of all passes
// wait in the queue at once, in pass order, for whichever thread is free (no thread idles
// at the end of a pass), and the progress of a pass is reported once all its tiles have
// ended; after an abort the tiles not started yet are skipped. The task carries the
// tile's columns and the pass's rows.
void MP_MT_RunEightfoldEffectTiles(MP_TaskFunc worker, TaskFuncParams *task, int width, int height, int columnGroup,
                                   int threads, int progressInterval);

// The schedule with rows(firstRow, endRow) called once per band, concurrently.
template <class RowFn> void MP_RunEffectPasses(int height, int progressInterval, RowFn &&rows)
{
    mp_frame::runRangePasses(&MP_MT_RunEffectPasses, height, progressInterval, rows);
}

// The plain worker's rows.
template <class RowFn> void MP_RunEffectRows(const MP_OperatorFrame &frame, RowFn &&rows, int progressInterval)
{
    MP_RunEffectPasses(frame.height(), progressInterval, rows);
}

namespace mp_frame
{

// The loop both blend workers share: the frame's rows in chunks of MP_MixChunk::kSize
// pixels, the chunk's geometry opacities filled where a set asks for them, then
// fill(chunk, x0, y, count, rowStart) sets the chunk's source and operator colours and
// the chunk is mixed into `destination`. Without `applyGeometry` every pixel mixes at
// full geometry weight, whatever sets the record holds. `schedule` cuts the rows into
// passes and bands.
template <class FillFn>
void runEffectMixChunks(const MP_OperatorFrame &frame, uint16_t *destination, FillFn &&fill, int progressInterval,
                        bool applyGeometry = true, PassSchedule schedule = &MP_MT_RunEffectPasses)
{
    const MP_Params *params = frame.params();
    const bool geometry = applyGeometry && params->geometry_needed != 0;
    const int width = frame.width();
    const float opacity = frame.opacity();
    const MP_MixChunkFn mixChunk = MP_SelectMixChunk(frame.layerMode(), geometry);
    runRangePasses(schedule, frame.height(), progressInterval, [&](int firstRow, int endRow) {
        MP_MixChunk chunk;
        for (int y = firstRow; y < endRow; ++y) {
            const size_t rowStart = size_t(y) * size_t(width) * 3;
            for (int x0 = 0; x0 < width; x0 += MP_MixChunk::kSize) {
                const int count = std::min(MP_MixChunk::kSize, width - x0);
                if (geometry)
                    MP_calcGeometryRowOpacity(y, x0, x0 + count, params, chunk.geometry);
                else if (!applyGeometry)
                    std::fill_n(chunk.geometry, count, 1.0f);
                fill(chunk, x0, y, count, rowStart);
                mixChunk(chunk, count, destination + rowStart + size_t(x0) * 3, opacity);
            }
        }
    });
}

template <class Fn> void runTile(TaskFuncParams task)
{
    MP_RunSimd(*static_cast<RangeJob<Fn> *>(task.job)->fn, task.firstColumn, task.endColumn, task.firstRow,
               task.endRow);
}

// tile(firstColumn, endColumn, firstRow, endRow) once per tile of the eightfold tile
// schedule (MP_MT_RunEightfoldEffectTiles), concurrently. For operators whose pixels read
// far across the picture: a tile that walks its rows one column group at a time reads,
// for each row, much of what the same group of the row before has just read, while it is
// still in the cache; whole rows one after another would have evicted it.
template <class TileFn> void runTilePasses(int width, int height, int columnGroup, int progressInterval, TileFn &&tile)
{
    using Fn = std::remove_reference_t<TileFn>;
    RangeJob<Fn> job;
    job.height = height;
    job.fn = &tile;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunEightfoldEffectTiles(&runTile<Fn>, &task, width, height, columnGroup, MP_UI_GetThreadCount(),
                                  progressInterval);
}

// runEffectMixChunks over the tiles of runTilePasses: each tile column group by column
// group (at most MP_MixChunk::kSize pixels), and in a group row by row. Every pixel is
// mixed as runEffectMixChunks mixes it; only the order differs.
template <class FillFn>
void runEffectMixTiles(const MP_OperatorFrame &frame, uint16_t *destination, FillFn &&fill, int columnGroup,
                       int progressInterval)
{
    const MP_Params *params = frame.params();
    const bool geometry = params->geometry_needed != 0;
    const int width = frame.width();
    const float opacity = frame.opacity();
    const MP_MixChunkFn mixChunk = MP_SelectMixChunk(frame.layerMode(), geometry);
    columnGroup = std::clamp(columnGroup, 1, MP_MixChunk::kSize);
    runTilePasses(width, frame.height(), columnGroup, progressInterval,
                  [&](int firstColumn, int endColumn, int firstRow, int endRow) {
                      MP_MixChunk chunk;
                      for (int x0 = firstColumn; x0 < endColumn; x0 += columnGroup) {
                          const int count = std::min(columnGroup, endColumn - x0);
                          for (int y = firstRow; y < endRow; ++y) {
                              const size_t rowStart = size_t(y) * size_t(width) * 3;
                              if (geometry)
                                  MP_calcGeometryRowOpacity(y, x0, x0 + count, params, chunk.geometry);
                              fill(chunk, x0, y, count, rowStart);
                              mixChunk(chunk, count, destination + rowStart + size_t(x0) * 3, opacity);
                          }
                      }
                  });
}

} // namespace mp_frame

// The final mix of operators whose geometry sets already acted on the effect itself
// (shorter flames and tracks, a thinner bolt): layer mode and opacity only.
// fill(chunk, x0, y, count, sourcePixels) sets the chunk's source and operator colours of
// the `count` pixels from x0 in row y, sourcePixels pointing at the first one's samples.
// No progress is reported.
template <class FillFn>
void MP_RunEffectMixedWithoutGeometry(const MP_OperatorFrame &frame, const uint16_t *source, uint16_t *destination,
                                      FillFn &&fill)
{
    mp_frame::runEffectMixChunks(
        frame, destination,
        [&](MP_MixChunk &chunk, int x0, int y, int count, size_t rowStart) {
            fill(chunk, x0, y, count, source + rowStart + size_t(x0) * 3);
        },
        0, false);
}

// The blend worker over the frame: pixel(x, y, sourcePixel) returns the operator's colour
// (0..1 units) of pixel (x, y), mixed with the source into `destination`. The source is
// read only at the pixel written, chunk by chunk, so destination may be the source.
template <class PixelFn>
void MP_RunEffectMixed(const MP_OperatorFrame &frame, const uint16_t *source, uint16_t *destination, PixelFn &&pixel,
                       int progressInterval)
{
    const bool geometry = frame.params()->geometry_needed != 0;
    mp_frame::runEffectMixChunks(
        frame, destination,
        [&](MP_MixChunk &chunk, int x0, int y, int count, size_t rowStart) {
            for (int i = 0; i < count; ++i) {
                const uint16_t *px = source + rowStart + size_t(x0 + i) * 3;
                const MP_Color s = MP_ColorFromRGB16(px);
                const MP_Color e = !geometry || chunk.geometry[i] > 0.0f ? pixel(x0 + i, y, px) : s;
                chunk.original[0][i] = s.r;
                chunk.original[1][i] = s.g;
                chunk.original[2][i] = s.b;
                chunk.processed[0][i] = e.r;
                chunk.processed[1][i] = e.g;
                chunk.processed[2][i] = e.b;
            }
        },
        progressInterval);
}

// The blend worker for operators whose colours vectorise over a chunk:
// chunk(x0, y, in, out, count) fills out[c][i] with the operator's colour (0..1 units) of
// pixel x0 + i of row y from its source colour in[c][i] (0..1 units, as MP_ColorFromRGB16
// gives it). The chunk computes every pixel, those outside the geometry sets too; the mix
// keeps their source colour, as MP_RunEffectMixed does. The source is read a chunk at a
// time before it is written, so destination may be the source.
template <class ChunkFn>
void MP_RunEffectMixedChunks(const MP_OperatorFrame &frame, const uint16_t *source, uint16_t *destination,
                             ChunkFn &&chunk, int progressInterval)
{
    mp_frame::runEffectMixChunks(
        frame, destination,
        [&](MP_MixChunk &mix, int x0, int y, int count, size_t rowStart) {
            const uint16_t *px = source + rowStart + size_t(x0) * 3;
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < 3; ++c)
                    mix.original[c][i] = float(px[3 * i + c]) * MP_INV_65535;
            chunk(x0, y, mix.original, mix.processed, count);
        },
        progressInterval);
}
