#pragma once
// Band tasks that many effect operators share: the blend of a finished effect image into
// the destination, and the table tasks that fill a 65536-entry table or a luminance plane
// before an operator's own passes.
//
// The tables belong to the run that fills them (an MP_EffectTable, or any 65536 floats
// the caller owns), never to the engine: two calculations at once each fill their own.
// The table tasks work on the entries firstRow .. endRow - 1 of their task (the slices of
// MP_MT_RunTableSlices), the row tasks on image rows.

#include "operators/operator_frame.h"

#include <cstdint>
#include <memory>

constexpr int MP_EFFECT_TABLE_SIZE = 65536;

// One run's table of 65536 floats, from the heap; empty when it cannot be had.
class MP_EffectTable
{
public:
    bool allocate();
    float *data() const { return m_values.get(); }
    explicit operator bool() const { return m_values != nullptr; }

private:
    std::unique_ptr<float[]> m_values;
};

// The job record of every task below. The blend reads the frame fields (source,
// destination, processed = the effect image, layer mode, opacity); the table tasks their
// table and exponent; the luminance task the source and the plane.
struct MP_EffectTaskJob : MP_FrameJob {
    float *table = nullptr;     // 65536 entries
    float exponent = 1.0f;      // of the power tables
    float *luminance = nullptr; // width x height, the luminance task's plane
};

// Rows of the destination: the effect image mixed with the source through layer mode,
// opacity and the geometry sets the run prepared (task.params), stored truncated. Reads
// only the pixel it writes, so the destination may be the source or the effect image.
void MP_calcEffectBlendTask(TaskFuncParams task);

// table[i] = sin(i x 9.5875264e-5): one full period over the table (2 pi / 65535 per
// entry, so the last entry is sin(2 pi)).
void MP_calcSineTableTask(TaskFuncParams task);
// table[i] = (i / 65535)^x, x the job's exponent.
void MP_calcPowerTableTask(TaskFuncParams task);
// table[i] = (i / 65535)^x x (x x 0.5 + 1).
void MP_calcScaledPowerTableTask(TaskFuncParams task);
// table[i] = the six-point curve of row 3 of task.params at i / 65535, clamped to 0..1.
void MP_calcSplineTableTask(TaskFuncParams task);
// Rows of the plane: ((wr R + wg G + wb B) >> 14) / 65535, the weights the integer parts
// of lumr, lumg, lumb x 16384 of task.params.
void MP_calcLuminancePlaneTask(TaskFuncParams task);

// The table stage of an entry: `task` (one of the table tasks above) over all 65536
// entries of `table` in `slices` slices (at least 1), waiting for them. `params` is the
// record the spline task reads.
void MP_MT_RunEffectTable(MP_TaskFunc task, float *table, float exponent, int slices, MP_Params *params = nullptr);

// The luminance plane of `source` in one pass of MP_BandsPerThread x threads bands.
void MP_MT_EffectLuminancePlane(int width, int height, const uint16_t *source, float *plane, MP_Params *params);

// The blend pass: `effect` mixed with `source` into `destination` over the standard band
// schedule (the run's geometry sets must be prepared), no progress reports.
void MP_MT_EffectBlend(int width, int height, const uint16_t *source, const uint16_t *effect, uint16_t *destination,
                       int layerMode, float opacity, MP_Params *params);
