#pragma once
// Brightness, contrast and gamma under a luminance mask curve ("Helligkeit Kontrast
// Gamma"). Also called directly by the photographic-style operators, which rely on the
// exact result under the mask curve they pass in row 3.

#include <cstdint>

struct MP_Params;
struct TaskFuncParams;

// Rows: 0 brightness, 1 contrast, 2 gamma (sliders, 0.5 neutral), 3 mask curve over the
// pixel's luminance, 4 layer effect, 5 geometry. Source and destination may be one
// buffer. Always returns 0.
int32_t MP_calcPixelBasicTools(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// Table task shared with other operators: fills entries [firstRow, endRow) of tone table
// B with the six-point curve in row 3 of task.params.
void MP_CalcMaskCurveLUT(TaskFuncParams task);
