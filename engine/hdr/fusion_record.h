#pragma once
// The record of one HDR calculation that the fusion routines read: the exposures to
// merge with their weight and de-ghost planes, the reference image and the outputs. The
// caller fills it on its own stack; it borrows every buffer and owns none.

#include "core/params.h"

#include <FreeImage.h>

#include <cstdint>
#include <vector>

struct HDRFusionExposure {
    const uint16_t *image = nullptr;  // RGB16, width x height
    const uint16_t *weight = nullptr; // fusion weight plane, values w x 65534 + 1
    const int16_t *deGhost = nullptr; // de-ghost correction plane, 0 = no correction
    int32_t synthetic = 0;            // 1 for an exposure made from the master
    float globalWeight = 0.5f;
    float exposureValue = 0.5f; // fraction 0..1 of the exposure-value slider
    float averageLuminance = 0.0f;

    // Only entries with the image and both planes take part in a fusion.
    bool IsComplete() const { return image && weight && deGhost; }
};

struct HDRFusionParams {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<HDRFusionExposure> exposures; // the active exposures, in series order
    const uint16_t *reference = nullptr;      // RGB16 image the result is made from
    uint16_t *outputImage = nullptr;          // RGB16
    uint16_t *outputPlane = nullptr;          // mono16
    float p[MP_MAX_PARAMETER][MP_MAX_PARAMETERSETS] = {};
    float previewScaling = 1.0f;      // size of the record's images relative to full size
    float compression = 0.0f;         // relative position 0..1 of the HDR operator's "Kompression"
    FIBITMAP *outputBitmap = nullptr; // FIT_RGBF, width x height; only the float fusion writes it
};

// De-ghost weight corrections, indexed by a correction plane's value + 32768. The fusion
// adds twice the entry to an exposure's weight; all 0 (no correction) until the series'
// de-ghosting fills it.
extern int16_t MP_DeGhostTable[65536];
