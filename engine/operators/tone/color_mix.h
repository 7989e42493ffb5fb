#pragma once
// Operators that mix each pixel with a second colour: the unprocessed image faded back in
// ("Originalbild einblenden"), a chosen colour at the pixel's own luminance ("Farbton
// hinzumischen") and warming or cooling by one power curve per channel ("Farbtemperatur").
// Each follows the common operator frame: rows 2 and 3 are the layer effect and the
// geometry; source and destination may be one buffer; all return 0.

#include "core/task_queue.h"

#include <cstdint>

struct MP_Params;

// Rows: 0 intensity (0.5 neutral, 0 pushes away from the unprocessed image), 1 mask curve
// over luminance. Here the source is the unprocessed image and the destination the current
// image, which is read and overwritten; the mix falls back to the current colour.
int32_t MP_calcPixelOriginalBlend(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Rows: 0 strength, 1 colour (red, green, blue in entries 2..4).
int32_t MP_calcPixelColorMix(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Rows: 0 temperature (0.353851852 neutral, lower is cooler), 1 mask curve over luminance.
int32_t MP_calcPixelColorTemperature(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Table task shared with the denoise and sharpen operators: fills entries [firstRow,
// endRow) of tone table B with the six-point curve in row 1 of task.params.
void MP_CalcMaskCurveEntries(TaskFuncParams task);

// The job record of MP_CalcChannelPowerEntries: one exponent per channel.
struct MP_ChannelPowerJob : MP_JobBlock {
    float exponents[3] = {1.0f, 1.0f, 1.0f};
};

// Table task: for the entries [firstRow, endRow) fills tone tables A, B and C with
// (i x k)^e for the red, green and blue exponent of the MP_ChannelPowerJob in task.job.
void MP_CalcChannelPowerEntries(TaskFuncParams task);
