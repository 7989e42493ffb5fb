#pragma once
// The front end of the glow, fire and smoke operators: the glow gradient map of a base
// picture, an RGB16 image that says for every pixel how the luminance rises to the right
// (channel 0) and downwards (channel 2), and how far the pixel stands out from its
// neighbourhood (channel 1), each around the neutral 32767 (a value v means v / 65535 -
// 0.5). Their tracers start at the pixels that stand out and steer by the two direction
// channels. Processor only.
//
// The window of a pixel (x, y) is the kernel rows j = -R..R that lie in the picture, each
// lx[500 + j] to both sides, cut at the picture's sides (operators/effects/slope_walk.h,
// weights S(k) = sign(k) R / (|k| + 1) and U(k) = |S(k)| for every offset the rows reach).
// With C the float luminance of the base pixel and L the 14-bit luminance plane, d = C - L
// per window pixel:
//   channel 0 = clamp(10 sum(d S(k)) / sum U(k) + 0.5), channel 2 the same over the row
//   sums and rows, channel 1 = clamp(sum d / (C + 0.001) / N x 0.5 + 0.5), N the pixels
//   of the window; a weight total of 0 leaves its sum as it is; stored x 65535 truncated.

#include "core/task_queue.h"

#include <cstdint>
#include <functional>

struct MP_Params;
struct MP_ProgressWindow;
class MP_WorkBuffer;
struct MP_SlopeWalk;

// The reach of the gradient: max(1, trunc(previewscalingfactor x 25 x
// unit_kernel_multiplier)), at most 500 (the reach of the weight tables); 1 for a value
// that is no number.
int MP_GlowGradientReach(const MP_Params *params);

// The job record of the tasks below.
struct MP_GlowJob : MP_JobBlock {
    const uint16_t *source = nullptr;      // the base picture; the copy tasks' input
    uint16_t *destination = nullptr;       // the gradient map; the copy tasks' output
    const MP_SlopeWalk *walk = nullptr;    // the gradient's walk over the luminance plane
    float fx = 1.0f, fy = 1.0f, oy = 0.0f; // the rescaling of the direction channels
};

// Rows [firstRow, endRow) of the gradient map from the base picture, the walk of the job
// and the luminance weights of task.params.
void MP_calcPixelKirlianTaskGradient(TaskFuncParams task);

// Rows y of the band: pixel (x, y) of the source (width x height) to pixel x x height + y
// of the destination (width rows of height pixels), and back.
void MP_calcPixelFluidKirlianTaskTranspose(TaskFuncParams task);
void MP_calcPixelFluidKirlianTaskUntranspose(TaskFuncParams task);

// Rows of the destination map rescaled in place by (fx, fy, oy) of the job: channel 0 =
// 32767 + trunc((c0 - 32767) fx 32767 / 65535), channel 2 = 32767 + trunc(((c2 - 32767)
// fy / 65535 + oy) 32767), both held to 0..65535; channel 1 stays.
void MP_calcGlowRescaleTask(TaskFuncParams task);

// The whole front end: the luminance plane of `base`, the weight tables, the gradient
// passes into `map` (width x height RGB16; it may be `base`, as each pixel's own colour is
// read before its map value is written) and the blur of the direction channels by the
// operator's first slider p[0][0] (kernel trunc(sqrt(previewscalingfactor) x p x 25), five
// passes; none at 0). Returns 0, MP_ZEROPOINTER without a buffer or record, MP_BADSIZE for
// an empty picture, or -1 when the plane or the tables cannot be had (the map is then not
// written). A blur that cannot have its memory leaves the directions unblurred.
int32_t MP_MT_GlowGradientMap(int32_t width, int32_t height, const uint16_t *base, uint16_t *map, MP_Params *params);

// The direction channels of `map` rescaled in place, in one pass of row bands.
void MP_MT_GlowRescaleDirections(int32_t width, int32_t height, uint16_t *map, float fx, float fy, float oy);

// The locally flattened copy of `source` that fire and smoke start their tracks from: the
// local-contrast step at strength 0.2 with an even six-point curve, run in the first
// tenth of the progress window `whole`; the window is then left at its other nine tenths.
// Returns the step's code (0, -1 or MP_ABORTED); `flat` holds no picture unless it is 0.
int32_t MP_GlowFlattenPicture(int32_t width, int32_t height, uint16_t *source, uint16_t *flat, const MP_Params *params,
                              const MP_ProgressWindow &whole);

// The map fire and smoke trace their upward tracks through: the gradient map of the
// flattened `source`, reshaped by `shapeMap` when one is given, then turned so that the
// mainly vertical tracks run along memory rows. Returns 0 with `turned` holding the turned
// map (three samples a pixel, width and height swapped, and one sample more past the
// last pixel, so that a pixel's three samples may be read as one 8-byte load), MP_ABORTED, or -1 when a buffer
// or a step's memory cannot be had; `turned` holds nothing then.
int32_t MP_GlowTurnedMap(int32_t width, int32_t height, uint16_t *source, MP_Params *params,
                         const MP_ProgressWindow &whole, MP_WorkBuffer &turned,
                         const std::function<void(uint16_t *map)> &shapeMap = {});

// How many steps a track lasts at most: the first n at which `start` multiplied n times by
// `decay` (step by step, in floats) falls below 0.0001, at most `limit`.
int MP_GlowTrackSteps(float start, float decay, int limit);
