#pragma once
// "Dither (Floyd Steinberg)": every channel reduced to v levels, v = (1 - p^0.001) x 65503
// + 32 for "Intensität" p (65535 levels at 0, 32 at 1), each pixel's quantisation error
// spread over its unvisited neighbours in the shares 7, 3, 5 and 1 sixteenths, scaled by
// four times the receiving value over full scale: no error flows into black. The sweep
// goes row by row from the left, as every pixel's input holds the error its left and upper
// neighbours pushed; on larger pictures several threads sweep rows at once, each a few
// pixels behind the row above, with the same result. Rows: 0 "Intensität", 1 layer
// effect, 2 geometry; pixels outside the shapes keep their value and push no error.
//
// Reads `source` and writes `destination`, which may be the same image (the dispatcher
// passes one). Returns 0, -1 when its error image cannot be had (nothing written), or -10
// after an abort: before the sweep nothing is written, during it the rows swept so far
// stay dithered.

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelDitherFS(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
