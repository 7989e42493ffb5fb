#pragma once
// "Schärfen HD Gradient" and "Entrauschen (soften)": one run of "Local Contrast" over the
// whole picture, blended into the source through an edge mask made from the luminance
// gradient. HD sharpen runs it at its strongest setting and blends it in where edges are
// strong, so edges and texture sharpen while flat areas stay; soften runs it at its
// weakest setting, which lowers local contrast, and blends it in where the picture is
// flat, so areas smooth while contours stay.
//
// Rows: 0 hidden "Radius" (gradient reach max(1, trunc(p x 50 x previewscalingfactor x
// unit_kernel_multiplier)), at most 500), 1 "Konturen" (the mask's power k = 4 ((1 - p)
// 0.75)^2 + 0.001 for HD sharpen, 4 (p 0.75)^2 + 0.001 for soften), 2 "Stärke" (how much
// of the local-contrast result the full mask blends in), 3 hidden "Qualität" (not read),
// 4 "Maskierung" curve (handed to the local-contrast run), 5 layer effect, 6 geometry.
// Slider values are held to 0..1.
//
// The record is changed for the local-contrast run and restored whole before the blend;
// the local-contrast run reports into the second half of the progress window. The blend
// reads only the pixel it writes, so source and destination may be one buffer. Returns
// 0, -1 when a work plane cannot be had or the local-contrast run failed for memory, or
// MP_ABORTED when the engine's abort flag cut the run short before the blend; in both
// failure cases the destination is untouched.

#include "core/task_queue.h"

#include <cstdint>
#include <vector>

struct MP_Params;

int32_t MP_calcPixelGradientHDSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelGradientSoften(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The tables of one edge-mask run, owned by whoever runs it.
struct MP_GradientMaskTables {
    int reach = 0;
    // (i / 65535)^k, entry 0 is 0: the mask's power of the edge strength.
    std::vector<float> power;
    // Entries -reach..reach around the centre index `reach`: sign(i) x reach / (|i| + 1),
    // and its magnitude; both 0 at i = 0.
    std::vector<float> signedWeights;
    std::vector<float> distanceWeights;

    // Fills the three tables for power k and `reach` (cut to 1..500), the power table in one
    // slice per engine thread. False when their memory cannot be had.
    bool build(float k, int reach);
    const float *signedCentre() const { return signedWeights.data() + reach; }
    const float *distanceCentre() const { return distanceWeights.data() + reach; }
};

// The job record of the edge-mask workers.
struct MP_GradientMaskJob : MP_JobBlock {
    const uint16_t *source = nullptr;    // interleaved RGB16, width x height
    const uint16_t *luminance = nullptr; // the 14-bit weighted luminance plane of the source
    uint16_t *mask = nullptr;            // width x height, written
    const MP_GradientMaskTables *tables = nullptr;
};

// Row workers (rows firstRow..endRow-1 of the task) of the edge mask: per pixel the
// luminance differences to the window of rows -reach..reach (row dy as wide as
// params->lx[500 + dy], held to the reach and cut at the picture's edges, never wrapped),
// weighted by the signed distance weights in each direction and normalised by the
// distance weights, give the edge strength G = min(1, |gx| + |gy|); the mask value is
// trunc(power[trunc(G x 65535)] x 65535), or of 1 - G for the inverse mask.
void MP_CalcGradientMask(TaskFuncParams task);
void MP_CalcInverseGradientMask(TaskFuncParams task);
