#pragma once
// The picture's luminance lit as a relief, and the colour tasks of the polygon mosaic.
//
// "Wachsbild" (MP_calcPixelWaxPaint) multiplies each pixel by the light that falls on the
// relief; "Folie" (MP_calcPixelPlastics) keeps per channel the brighter of colour and
// light. Both walk the slope of a luminance plane (operators/effects/slope_walk.h) with
// the weights w(k) = sign(k) R / (|k| + 1), take the normal (10 gx / sx, 10 gy / sy, 1),
// and look up the light response (i / 65535)^e (e / 2 + 1) at the cosine between it and
// the light (x - 0.5, y - 0.5, 0.1). The centre value is the plane at the pixel, except in
// the mixing path of the wax picture, which takes the float luminance of the pixel.
// Rows: 0 "Radius" / "Details" (R = max(1, trunc(p x 50 x previewscalingfactor x
// unit_kernel_multiplier)), at most 500), 1 "Schärfe" / "Transparenz" (e = p x 2 + 0.001),
// 2 "Position" (the light), 3 layer effect, 4 geometry. Both run in place.
//
// Both return 0, MP_ZEROPOINTER without a record, MP_BADSIZE for an empty picture, -1 when
// the plane or a table cannot be had (nothing written), or MP_ABORTED after a cancel
// (rows not yet shaded keep their pixels). Slider values outside 0..1 (a preset may hold
// anything) are taken as their nearest end, a position that is no number as the default
// one; kernel rows wider than 500 pixels are cut to 500.

#include "core/task_queue.h"

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelWaxPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelPlastics(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// ---- Colour tasks of the polygon mosaic. Each works on the rows [firstRow, endRow) of its
// task, every column, and reads the record below through task.job (and, for the shading,
// the luminance weights of task.params).
struct MP_PolygonizeJob : MP_JobBlock {
    uint16_t *source = nullptr;        // the image the fill and the edges write; the shading's reference
    uint16_t *destination = nullptr;   // the image the shading changes
    const uint16_t *colours = nullptr; // four values per region (red, green, blue, unused)
    int32_t colourCount = 0;           // entries of the colour table
    const int32_t *regions = nullptr;  // one region index per pixel
    float amount = 0.0f;               // edge strength or shading amount, 0..1
    float lineColour[3] = {0.0f, 0.0f, 0.0f};
};

// Every pixel takes the colour of its region. A region index outside the table leaves
// the pixel as it was.
void MP_calcPixelPolygonizeTaskFill(TaskFuncParams task);

// A pixel whose region differs from that of a neighbour above, below, left or right
// (outside the picture the nearest row or column) is mixed towards the line colour:
// (v g + C (16384 - g)) >> 14, g = trunc((1 - amount) 16384), C = trunc(colour x 65535).
void MP_calcPixelPolygonizeTaskEdges(TaskFuncParams task);

// Every destination pixel is scaled by k = (d Lr + (1 - d) Lf) / Lf (Lf not above 0 taken
// as 0.001), Lf its luminance and Lr the reference pixel's, on channels 0..65535; results
// held to 0..65535.
void MP_calcPixelPolygonizeTaskShade(TaskFuncParams task);
