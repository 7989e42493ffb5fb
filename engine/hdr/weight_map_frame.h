#pragma once
// The frame of the HDR weight-map operators. Each turns one exposure (RGB16, W x H) into
// a weight map: a separate plane of W x H unsigned 16-bit values that says how strongly
// each pixel counts when the exposures are fused. They are processor operators of the
// dispatcher's table with the common entry
//   int MP_calcPixel<Name>(W, H, source, destination, srcBpp, dstBpp, params)
// (the bytes-per-pixel arguments are not read); the destination must not be the source.
//
// Parameter rows (entry [row][0] only): p[0] radius (R = p0 x 50 x previewscalingfactor
// x unit_kernel_multiplier pixels), p[1] halo (bilateral exponent B), p[2] strength
// (weight factor F = (2 p2)^3), p[3] day-night value N (the luminance the map favours),
// p[5] global exponent E; p[4] is not read.
//
// An entry runs up to four phases on the engine's task list and waits after each: a table
// pass of T slices of the 65536 table entries (T the thread count), a preparation pass of
// row bands, and the main passes of the operators' multi-pass split (about 64 rows per
// thread and pass), after which the operator reports itself done. The tables and the job
// data are process-wide or per call; the engine runs one operator at a time.

#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// A weight w is stored as trunc(clamp(w, 0, 1) x MP_HDR_MUL + MP_HDR_ADD): never 0, so a
// fusion may divide by the sum of the maps.
constexpr float MP_HDR_MUL = 65534.0f;
constexpr float MP_HDR_ADD = 1.0f;
constexpr int HDR_WEIGHT_POWER = 3;

// Settings whose formulas leave the 0..1 range (a negative power base, an exponent of a
// record outside the sliders) can give NaN; such a weight counts as 0.
inline uint16_t MP_EncodeHDRWeight(float w)
{
    const float clamped = w > 0.0f ? (w < 1.0f ? w : 1.0f) : 0.0f;
    return uint16_t(int(clamped * MP_HDR_MUL + MP_HDR_ADD));
}

// The record's values every member derives its weights from.
struct MP_HDRWeightSettings {
    float dayNight = 0.0f;     // N = p[3][0]
    float weightFactor = 0.0f; // F = (2 p[2][0])^3
    float bilateral = 0.0f;    // B = (1 - p[1][0]) x 1.99 + 0.001
    float exponent = 0.0f;     // E = p[5][0]
};
MP_HDRWeightSettings MP_ReadHDRWeightSettings(const MP_Params *params);

// Window radius of the detail and windowed members: trunc(p0 x 50 x previewscalingfactor x
// unit_kernel_multiplier), at most the 500 rows that lx describes, cut down to a multiple
// of the loop step MP_calcLoopstep(loopstep, R) (at least 1) and raised to at least 1. A
// radius of 1 selects a member's four-neighbour form. The loop step goes to *step when asked
// for: the windowed members sample their window on a grid of that step.
int MP_HDRWeightRadius(const MP_Params *params, int *step = nullptr);

// A pixel's 16-bit luminance index (R wr + G wg + B wb) >> 14 with integer weights
// trunc(lum x K) of the record's luminance weights (K = 16383 or 16384 by member). The
// low 16 bits are kept, so the index stays in the tables whatever the record holds.
struct MP_HDRLuminance {
    uint32_t wr = 0, wg = 0, wb = 0;

    MP_HDRLuminance(const MP_Params *params, float k)
        : wr(weight(params->lumr, k)), wg(weight(params->lumg, k)), wb(weight(params->lumb, k))
    {
    }
    int operator()(const uint16_t *px) const { return int((px[0] * wr + px[1] * wg + px[2] * wb) >> 14) & 0xFFFF; }

    static uint32_t weight(float lum, float k) { return uint32_t((lum > 0.0f ? std::min(lum, 1.0f) : 0.0f) * k); }
};

inline int MP_HDRLargestChannel(const uint16_t *px)
{
    return std::max({px[0], px[1], px[2]});
}

// The table value x = i / 65535 of entry i.
inline float MP_HDRTableValue(int i)
{
    return float(i) / 65535.0f;
}

// 65536 ints indexed by a 16-bit value, shared by the members as scratch; each calculation
// has its own, whose pointer a member takes once per run.
extern MP_CalcLocal<int32_t[65536]> MP_HDRIntTableStore;
inline int32_t *MP_HDRCalcIntTable()
{
    return MP_HDRIntTableStore.get();
}
inline constexpr MP_CalcTableName<int32_t, &MP_HDRCalcIntTable> MP_HDRIntTable{};

// Table pass: fill(first, end) over T slices of the 65536 entries.
template <class SliceFn> void MP_RunHDRTablePass(SliceFn &&fill)
{
    MP_RunTableSlices(MP_UI_GetThreadCount(), fill);
}

// Main passes: rows(firstRow, endRow) in the multi-pass split, with progress; then the
// operator is reported done.
template <class RowFn> void MP_RunHDRMainPasses(int height, RowFn &&rows)
{
    MP_RunRowPasses(height, 8, rows);
    MP_ReportOperatorDone();
}

// Main passes that write one weight a pixel: weight(x, y) gives the encoded weight of the
// pixel at column x of row y.
template <class WeightFn> void MP_WriteHDRWeights(uint16_t *destination, int width, int height, WeightFn &&weight)
{
    MP_RunHDRMainPasses(height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            uint16_t *out = destination + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x)
                out[x] = weight(x, y);
        }
    });
}

// Whether the kernel is one of the fifteen weight-map operators, which write a 16-bit
// plane of their own (W x H values) and never their source. Any other operator writes an
// RGB16 image and must not be handed a plane as its destination.
bool MP_IsHDRWeightMapKernel(const char *kernelName);

// The constant map: every value trunc(clamp(p[2][0], 0, 1) x 65534 + 1). Always 0.
int32_t MP_calcPixelHDRaverage(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                               int32_t, MP_Params *params);
