/*
 * Builds the 65536-entry tone tables of a calculation and runs the colour map pre-pass. A builder
 * fills a CurveJob on its own stack, passes it through TaskFuncParams to a slice worker, and the
 * workers write disjoint ranges of one table. The damp and power builders remember their inputs to
 * skip needless work, and an aborted build stores NaN or 0 in place of its key so that it is not
 * reused. The colour map runs in a fixed order: ratio weights, box filter, then an optional blend
 * steered by a detail mask. Its planes and its ratio table are shared by the whole process and
 * used under one lock.
 */
#include "core/curve_tables.h"

#include "core/blur.h"
#include "core/chained_steps.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/task_queue.h"
#include "masks/grey16_masks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace
{

constexpr float kCurveTablesInv65535 = 1.0f / 65535.0f;

// The builders read dampKnown and powerKnown before they first write them, so a new set has to
// start with both flags false.
MP_CalcLocal<MP_CurveTableSet> g_curveTableSets;

// One record serves all workers, which read different parts of it. In dampSlice a is the power and
// b the strength, in powerSlice a is the finished exponent, and in signedGainSlice a is the gain.
// The row workers use the image pointers and the size instead of the tables.
struct CurveJob : MP_JobBlock {
    MP_CurveTableSet *tables = nullptr;
    float a = 0.0f;
    float b = 0.0f;
    const uint16_t *source = nullptr;
    uint16_t *destination = nullptr;
    // Needed by the mask blend alone, as is the mask; the other workers run with both null.
    const uint16_t *smoothed = nullptr;
    const uint16_t *mask = nullptr;
    int ratioPower = 1;
};

// The record is the calling entry's own; it waits for its slices before it returns.
void runCurveSlices(MP_TaskFunc worker, CurveJob &job, int slices)
{
    TaskFuncParams task{};
    task.job = &job;
    // At least one slice is requested, so a thread count of 0 or less still fills the table.
    MP_MT_RunTableSlices(worker, &task, std::max(1, slices));
}

// Splits image rows, not table entries. The job lives on the caller's stack and the next step
// reads what the bands wrote, so the run has to be over when this returns.
void runCurveRowBands(MP_TaskFunc worker, CurveJob &job, int height)
{
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(worker, &task, height, MP_UI_GetThreadCount());
}

// Caps the split for the damp and power tables: sixteen even slices are 4096 entries each. The
// signed gain and ratio power tables are split by the full thread count instead.
int toneTableSlices()
{
    return std::min(16, MP_UI_GetThreadCount());
}

// For a positive power the table starts at 1 and falls to 1 - strength at white. With power 1 and
// strength 0.5 the middle entry 32768 is about 0.75.
void dampSlice(TaskFuncParams task)
{
    const auto *job = static_cast<CurveJob *>(task.job);
    float *damp = job->tables->damp;
    for (int i = task.firstRow; i < task.endRow; ++i)
        damp[i] = 1.0f - std::pow(float(i) * kCurveTablesInv65535, job->a) * job->b;
}

void powerSlice(TaskFuncParams task)
{
    const auto *job = static_cast<CurveJob *>(task.job);
    float *power = job->tables->power;
    for (int i = task.firstRow; i < task.endRow; ++i)
        power[i] = std::pow(float(i) * kCurveTablesInv65535, job->a);
}

// The index is an offset signed value: entry 0 stands for -1, 32768 for 0 and 65535 for just under
// 1. With s = 0.5, entry 40960 has b = 0.25, and 0.25^0.75 x 0.5 = 0.1768 is stored as 5792. With
// s = 2, entry 57344 has b = 0.75, and the product 1.5 is clamped to 1 and stored as 32767.
void signedGainSlice(TaskFuncParams task)
{
    const float s = static_cast<CurveJob *>(task.job)->a;
    int16_t *signedGain = static_cast<CurveJob *>(task.job)->tables->signedGain;
    for (int i = task.firstRow; i < task.endRow; ++i) {
        // The factor is 1/32768. The power below takes the magnitude and puts the sign back
        // afterwards, because a negative base with a fractional exponent gives NaN.
        const float b = float(i - 32768) * 3.0517578e-05f;
        float value;
        if (s < 1.0f)
            value = std::pow(std::fabs(b), 0.5f + 0.5f * s) * MP_Sign(b) * s;
        else
            value = std::clamp(b * s, -1.0f, 1.0f);
        // The conversion truncates towards zero. The clamp above is what keeps gains over 1 inside
        // the 16-bit range.
        signedGain[i] = int16_t(value * 32767.0f);
    }
}

// ---- Colour map

struct ColourMapBuffers {
    // The size the planes were allocated for, which may be larger than the current image. Both are
    // 0 while nothing is held.
    int width = 0;
    int height = 0;
    uint16_t *luminance = nullptr;
    uint16_t *mask = nullptr;
    // Three channels per pixel, like filterWork; luminance and mask have one.
    uint16_t *smoothed = nullptr;
    uint16_t *filterWork = nullptr;

    // All four planes or none: ensure() drops a partial set, so after it one non-null plane means
    // that the others exist too.
    bool complete() const { return luminance && mask && smoothed && filterWork; }

    // Nulling the pointers and the size makes a second call harmless and forces the next ensure()
    // to allocate. The caller must hold g_colourMapLock, since a running colour map uses these
    // planes.
    void release()
    {
        std::free(luminance);
        std::free(mask);
        std::free(smoothed);
        std::free(filterWork);
        luminance = mask = smoothed = filterWork = nullptr;
        width = height = 0;
    }

    // Makes room for w x h pixels, under the lock. The old contents are not carried over, so a
    // plane has to be written before it is read in each run.
    void ensure(int w, int h)
    {
        // Counted in 64 bits, since 50000 x 50000 pixels is 2.5 billion and exceeds a 32-bit int.
        const int64_t needed = int64_t(w) * h;
        // Only the pixel count matters, not the shape: planes made for 6000 x 4000 also serve 4000
        // x 6000, because the row length comes from the current image.
        if (int64_t(width) * height >= needed)
            return;
        // The old planes go before the new ones are requested, so the two sets are never held
        // together. A full set takes 16 bytes per pixel, 384 million bytes for 24 million pixels.
        release();
        const size_t pixels = size_t(needed);
        luminance = static_cast<uint16_t *>(std::malloc(pixels * sizeof(uint16_t)));
        mask = static_cast<uint16_t *>(std::malloc(pixels * sizeof(uint16_t)));
        smoothed = static_cast<uint16_t *>(std::malloc(pixels * 3 * sizeof(uint16_t)));
        filterWork = static_cast<uint16_t *>(std::malloc(pixels * 3 * sizeof(uint16_t)));
        if (!complete()) {
            // Keep nothing, so that the next call tries again. The colour map goes without
            // its smoothing then, which its callers do not hear of: noted for them.
            release();
            MP_HelperFailed(MP_OUTOFMEMORY);
            return;
        }
        // Recorded only once all four planes exist, because the capacity test above trusts this
        // size without looking at the pointers.
        width = w;
        height = h;
    }
};

// The colour map's work buffers and its ratio power table are kept between calls; one
// calculation at a time uses them (the lock), so two tone mappers never share a plane.
std::mutex g_colourMapLock;
ColourMapBuffers g_colourMap;

// (v / 65535 + 0.001)^k for every 16-bit value v: the ratio pass's power per channel,
// kept until k changes. The same expression per entry as per pixel.
float g_ratioPowerTable[65536];
// The power that the table was built for. Valid powers are 1 to 4, so 0 marks a table that must be
// built before use.
int g_ratioPowerTableK = 0;

// The added 0.001 keeps every entry above zero, so the channel sum that ratioRowsTask divides by
// cannot be zero, even for a black pixel.
void ratioPowerSlice(TaskFuncParams task)
{
    const float k = float(static_cast<CurveJob *>(task.job)->ratioPower);
    for (int i = task.firstRow; i < task.endRow; ++i)
        g_ratioPowerTable[i] = std::pow(float(i) * kCurveTablesInv65535 + 0.001f, k);
}

// Turns each pixel into channel shares that add up to at most 32767 after truncation. With power
// 1, pure red (65535, 0, 0) gives 1.001, 0.001 and 0.001 and is stored as 32701, 32, 32. Black,
// white and other greys all give 10922 per channel. The power table has to be complete before the
// bands start.
void ratioRowsTask(TaskFuncParams task)
{
    const auto *job = static_cast<CurveJob *>(task.job);
    // Widened before multiplying, so that the sample index of a large image does not overflow an
    // int.
    const size_t first = size_t(task.firstRow) * size_t(job->width) * 3;
    const size_t end = size_t(task.endRow) * size_t(job->width) * 3;
    for (size_t i = first; i < end; i += 3) {
        const float pr = g_ratioPowerTable[job->source[i]];
        const float pg = g_ratioPowerTable[job->source[i + 1]];
        const float pb = g_ratioPowerTable[job->source[i + 2]];
        const float scale = 32767.0f / (pr + pg + pb);
        job->destination[i] = uint16_t(scale * pr);
        job->destination[i + 1] = uint16_t(scale * pg);
        job->destination[i + 2] = uint16_t(scale * pb);
    }
}

// Where the detail mask is high the unsmoothed weights stay; elsewhere the smoothed take over.
void maskBlendRowsTask(TaskFuncParams task)
{
    // Blends in place: the destination holds the unsmoothed weights on entry and the result on
    // return. Each sample is read and written once inside its own band, so bands do not affect
    // each other.
    const auto *job = static_cast<CurveJob *>(task.job);
    const size_t first = size_t(task.firstRow) * size_t(job->width);
    const size_t end = size_t(task.endRow) * size_t(job->width);
    for (size_t i = first; i < end; ++i) {
        // Halving the mask gives a factor of 0 to 32767, which keeps the weighted sum within 32
        // bits (at most 32767 x 65535). The factors add up to 32767 while the shift divides by
        // 32768, so even a full mask turns 10922 into 10921.
        const uint32_t f = job->mask[i] >> 1;
        for (size_t c = i * 3; c < i * 3 + 3; ++c)
            job->destination[c] = uint16_t((f * job->destination[c] + (32767u - f) * job->smoothed[c]) >> 15);
    }
}

// The last set bit of a group wins.
template <typename T, size_t N> T pickOption(int bits, const int (&masks)[N], const T (&values)[N], T none)
{
    // Example: option bits 0x10 and 0x40 set together give 3 passes, because the later entry
    // overwrites the earlier one.
    T result = none;
    for (size_t i = 0; i < N; ++i)
        if (bits & masks[i])
            result = values[i];
    return result;
}

} // namespace

MP_CurveTableSet &MP_CalcCurveTables()
{
    return g_curveTableSets.ref();
}

// A strength below 0.001 leaves the old entries in place while its inputs are remembered, so the
// table must not be read as if it matched that strength. The next call with a larger strength sees
// changed inputs and builds.
void MP_CalcDampLUT(float power, float strength)
{
    MP_CurveTableSet &tables = MP_CalcCurveTables();
    // The flag covers the first call, when the remembered pair means nothing yet. After an abort
    // the pair is NaN, which compares unequal to every number, so this is true again.
    const bool changed = !tables.dampKnown || power != tables.dampPower || strength != tables.dampStrength;
    tables.dampKnown = true;
    if (changed && strength >= 0.001f) {
        CurveJob job;
        job.tables = &tables;
        job.a = power;
        job.b = strength;
        runCurveSlices(dampSlice, job, toneTableSlices());
        // Asked after the slices have run: an abort may have left part of the table unwritten, so
        // the inputs must not be remembered as built.
        if (MP_UI_GetAbort()) {
            tables.dampPower = tables.dampStrength = NAN;
            return;
        }
    }
    tables.dampPower = power;
    tables.dampStrength = strength;
}

void MP_CalcPowerLUT(float x)
{
    MP_CurveTableSet &tables = MP_CalcCurveTables();
    if (tables.powerKnown && x == tables.powerX)
        return;
    CurveJob job;
    job.tables = &tables;
    // Maps x from 0..1 to an exponent from 1.001 to 2, so even x = 0 bends the curve slightly.
    job.a = x * 0.999f + 1.0f + 0.001f;
    runCurveSlices(powerSlice, job, toneTableSlices());
    tables.powerKnown = true;
    // After an abort the flag is set but the NaN key matches no x, so the next call builds again.
    tables.powerX = MP_UI_GetAbort() ? NAN : x;
}

// Nothing is remembered here, so an aborted build needs no marker. An x of 0.5 gives s = 1, where
// the two branches of the worker meet.
void MP_CalcSignedGainLUT(float x)
{
    CurveJob job;
    job.tables = &MP_CalcCurveTables();
    job.a = 2.0f * x;
    runCurveSlices(signedGainSlice, job, MP_UI_GetThreadCount());
}

// Works in up to three stages on the destination: ratio weights from the source, smoothing, and a
// blend back to the unsmoothed weights where the mask finds detail. A stage whose option bits are
// clear is skipped. Smoothing has to be selected for the mask to have any effect, because the
// function returns before the mask stage without a radius factor.
void MP_TMcalcColmap(float strength, const uint16_t *source, uint16_t *destination, int width, int height,
                     int sourceBytesPerPixel, int destinationBytesPerPixel)
{
    (void)sourceBytesPerPixel;
    (void)destinationBytesPerPixel;
    if (!source || !destination || width <= 0 || height <= 0)
        return;

    // Read once, so that all four choices of a run come from the same set of bits.
    const int bits = MP_UI_GetOptionBits();
    const int passes = pickOption(bits, {0x10, 0x20, 0x40, 0x80}, {1, 2, 3, 4}, 1);
    const int ratioPower = pickOption(bits, {0x100, 0x200, 0x400, 0x800}, {1, 2, 3, 4}, 0);
    const float radiusFactor = pickOption(bits, {0x1000, 0x2000, 0x4000, 0x8000}, {0.025f, 0.05f, 0.075f, 0.1f}, 0.0f);
    const float maskFactor =
        pickOption(bits, {0x10000, 0x20000, 0x40000, 0x80000}, {0.025f, 0.05f, 0.075f, 0.1f}, 0.0f);
    const float shortSide = float(std::min(width, height));

    CurveJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.destination = destination;

    // Each power pass rewrites the whole destination from the source, so only the
    // highest set power matters.
    const std::lock_guard<std::mutex> colourMapLock(g_colourMapLock);
    // With no ratio bit the caller's own destination content goes on to the smoothing unchanged.
    if (ratioPower > 0) {
        job.ratioPower = ratioPower;
        if (g_ratioPowerTableK != ratioPower) {
            runCurveSlices(ratioPowerSlice, job, MP_UI_GetThreadCount());
            // The key is stored only after a complete build; an abort leaves 0, so a half-filled
            // table is rebuilt by the next run.
            g_ratioPowerTableK = MP_UI_GetAbort() ? 0 : ratioPower;
        }
        runCurveRowBands(ratioRowsTask, job, height);
    }
    // The exact comparison is sound because 0.0f is the literal that pickOption returns when no
    // bit is set, not a computed result.
    if (radiusFactor == 0.0f)
        return;

    g_colourMap.ensure(width, height);
    // A short side of 4000 with strength 0.5 and factor 0.05 gives a radius of 100. The lower
    // bound is the number of passes, so tiny images or a strength of 0 still get a radius of at
    // least 1.
    const int radius = std::max(passes, int(shortSide * strength * radiusFactor));
    if (maskFactor == 0.0f) {
        // Without a mask the filter reads and writes the destination itself and needs just the
        // work plane. That is null after a failed allocation, and the weights then stay
        // unsmoothed.
        if (g_colourMap.filterWork)
            MP_MT_BoxFilterRGB16(radius, passes, width, height, destination, destination, g_colourMap.filterWork);
        return;
    }
    if (!g_colourMap.complete())
        return;

    // A private record for the grey-plane helpers, zeroed and then given fixed settings, so the
    // mask does not depend on the parameters of the operator that asked for the colour map. The
    // luminance weights are the shared ones of the process.
    MP_Params params{};
    params.loopstep = 1;
    MP_UI_GetLuminanceWeights(&params.lumr, &params.lumg, &params.lumb);
    params.previewscalingfactor = 1.0f;
    params.kernel_exponent = 2.0f;

    uint16_t *luminance = g_colourMap.luminance;
    uint16_t *mask = g_colourMap.mask;
    // The luminance plane has to be complete before the next call derives the detail mask from it.
    MP_MT_CalcGrey16Luminance(source, destination, luminance, width, height, &params);
    MP_MT_CalcGrey16DetailMask(0.5f, 0.0f, 1.0f, 0, MP_UI_GetThreadCount(), width, height, luminance, mask, &params);
    // A short side of 3000 with factor 0.05 smooths the mask with a radius of 150. Strength scales
    // the colour radius but not this one.
    const float maskRadius = shortSide * maskFactor;
    if (maskRadius >= 0.001f) {
        MP_MT_NormalizeGrey16(mask, width, height, &params);
        // Borrows the RGB work plane for the grey mask, so this must be finished before the box
        // filter below uses the same plane.
        MP_SmoothGrey16MaskTmp(mask, width, height, maskRadius, g_colourMap.filterWork);
    }
    // Repeated after the smoothing, which can pull the extremes of the mask together; the blend
    // uses the mask values as its factors.
    MP_MT_NormalizeGrey16(mask, width, height, &params);
    // Writes to a plane of its own instead of filtering in place, because the blend still needs
    // the unsmoothed weights in the destination.
    MP_MT_BoxFilterRGB16(radius, passes, width, height, destination, g_colourMap.smoothed, g_colourMap.filterWork);

    job.smoothed = g_colourMap.smoothed;
    job.mask = mask;
    runCurveRowBands(maskBlendRowsTask, job, height);
}

// Waits for a running colour map to finish before its planes go. The ratio power table is a fixed
// array, not one of these planes, so it and its key stay valid.
void MP_free_TMcalcColmap()
{
    const std::lock_guard<std::mutex> colourMapLock(g_colourMapLock);
    g_colourMap.release();
}

// Row 5 holds the six points interleaved: the even entries are passed first as one group of
// coordinates, then the odd ones as the other. Unlike the other workers it reads the parameter
// record and not the job, so task.params must be set.
void MP_SplineRow5Task(TaskFuncParams task)
{
    const float *r = task.params->p[5];
    // Clamping both ends keeps a slice that reaches past the table from writing outside it; a
    // slice wholly beyond the end becomes empty.
    MP_cubicSplineToLUT(std::clamp(task.firstRow, 0, MP_CURVE_TABLE_SIZE),
                        std::clamp(task.endRow, 0, MP_CURVE_TABLE_SIZE), MP_CalcCurveTables().curve, r[0], r[2], r[4],
                        r[6], r[8], r[10], r[1], r[3], r[5], r[7], r[9], r[11]);
}
