#pragma once
// The job record and the band split that the engine's drawing routines for the views
// share. An entry fills MP_ViewJob, then splits its destination rows over the workers
// with MP_MT_RunViewBands; the workers read the record and their own rows only.
// Because the record is shared, the entries run one at a time, on the GUI thread.

#include "core/task_queue.h"

#include <cstdint>

struct MP_ViewJobBlock : MP_JobBlock {
    // Sources: an RGB48 image, a 32-bit picture, a 16-bit plane and a signed 16-bit plane,
    // and the second image with its planes of the routines that mix two.
    const uint16_t *rgb48 = nullptr;
    const uint32_t *argb = nullptr;
    const uint16_t *mono16 = nullptr;
    const int16_t *signed16 = nullptr;
    const uint16_t *rgb48B = nullptr;
    const uint16_t *mono16B = nullptr;
    const int16_t *signed16B = nullptr;
    int32_t srcWidth = 0;
    int32_t srcHeight = 0;
    int32_t srcRowLength = 0; // pixels

    // Destinations: a 32-bit picture or packed bytes.
    uint32_t *dstARGB = nullptr;
    uint8_t *dstBytes = nullptr;
    int32_t dstRowLength = 0; // pixels

    // Sampling of the scaled renderers: the first source row and column of each
    // destination row (14-bit fixed point along the row, 64 bits wide so that sources of
    // 131,072 columns and more still fit) and the scaled pictures' per-column tables.
    float y0 = 0.0f;
    float yStep = 0.0f;
    int64_t x0Fixed = 0;
    int64_t xStepFixed = 0;
    const int32_t *columns = nullptr;
    const int32_t *columnWeights = nullptr;
    double scaleY = 0.0;
    int32_t firstSceneRow = 0;

    // Switches and tables.
    int32_t smooth = 0;
    int32_t grey = 0;
    const int32_t *gammaTable = nullptr;

    // The panorama camera: radians and the zoom.
    float yaw = 0.0f;
    float pitch = 0.0f;
    float zoom = 1.0f;
    // Integer mixing shares of the two-image routines: 0..256 and 0..255.
    int32_t fade = 0;
    int32_t strength = 0;
};

extern MP_ViewJobBlock MP_ViewJob;

// Splits the rows [first, last) into `bands` bands (band i of 1..bands ends at
// min(first + trunc(i x (last - first) / bands), last), in single precision), queues every
// band, empty ones included, with a pointer to MP_ViewJob and waits for all of them.
// With an alignment above 1 every band but the last ends on a multiple of it, for
// workers that draw in tiles of that many rows; the last band ends at last. While the
// engine's abort flag is set nothing can be queued; the bands then run on the calling
// thread, so that a view never shows a picture left unwritten.
void MP_MT_RunViewBands(MP_TaskFunc worker, int first, int last, int bands, int alignment = 1);
