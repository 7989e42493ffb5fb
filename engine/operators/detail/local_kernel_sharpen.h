#pragma once
// MP_calcPixelLocalKernelSharpen: an internal sharpener of the camera-shake family, run by
// kernel name only. Where the camera-shake reduction estimates one kernel for the whole
// picture, this one builds a kernel for every 2 x 2 block from local patch similarity: a
// neighbour of the block's top-left pixel weighs much, per colour channel, when the patch
// around it looks like the patch around that pixel. Each pixel of the block is pushed away
// from its weighted neighbourhood mean, channel by channel, with the shake sharpeners'
// noise weight over the stretched detail mask and their artefact damping.
//
// Rows (fractions 0..1, held there): 0 radius (search radius t = trunc(15 p x preview
// scale + 1.05), 1..16, patch half-size the same), 1 strength, 2 artefact damping, 3 noise
// weight, 4 layer effect, 5 geometry.
//
// The workers read a copy of the source, so source and destination may be one buffer.
// A channel whose neighbours all weigh nothing keeps its value. Returns 0, -1 when the
// source, the destination or a work plane is missing (destination untouched), or
// MP_ABORTED when the engine's abort flag cut the run short.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelLocalKernelSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                       int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                       MP_Params *params);

// The search radius of a record (1..16) and the slice count of the run for `height`.
struct MP_LocalKernelPlan {
    int radius = 1;
    int slices = 1;
};
MP_LocalKernelPlan MP_LocalKernelPlanOf(const MP_Params *params, int height);
