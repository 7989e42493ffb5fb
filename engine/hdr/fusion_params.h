#pragma once
// The record of one HDR calculation, handed to the engine's fusion routines. The caller
// (the series' HDR calculation, the image writer, the batch window) fills it on its own
// stack; it borrows every buffer and owns none. All images and planes are width x height,
// rows packed, top row first.

#include <FreeImage.h>

#include <cstdint>
#include <vector>

// One active exposure, in series order. The fusion routines use an entry only when it is
// complete: image and both planes set.
struct HDRFusionExposure {
    const uint16_t *image = nullptr;       // RGB16
    const uint16_t *weightPlane = nullptr; // fusion weight w stored as trunc(w x 65534 + 1)
    const int16_t *deGhostPlane = nullptr; // 0: no correction; see MP_DeGhostTable
    int32_t synthetic = 0;
    float globalWeight = 0.5f;
    float averageLuminance = 0.0f;

    bool complete() const { return image && weightPlane && deGhostPlane; }
};

struct HDRFusionParams {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<HDRFusionExposure> exposures;
    const uint16_t *referenceImage = nullptr; // RGB16: the master exposure's image
    uint16_t *outputImage = nullptr;          // RGB16
    uint16_t *outputPlane = nullptr;          // unsigned 16-bit
    float parameters[11][256] = {};           // rows and columns as MP_Params p
    float previewScalingFactor = 1.0f;        // 1 at full size
    float compression = 0.0f;                 // relative position of the compression slider, 0..1
    FIBITMAP *outputBitmap = nullptr;         // FIT_RGBF, set only for the float fusion
};
