#pragma once
// Strong local tone mapping built from gentle passes: N times in a row the iterative
// tone-mapping pass (iterative_pass.h) runs on a working image, each time followed by a
// second operator whose smoothing grows from iteration to iteration; then the result is
// pulled back toward the source by a curve of source luminance and blended into the
// destination by layer method, opacity and geometry sets.
//  - MP_calcPixelTMitercontrast: the second pass is soft detail, masked by a curve falling
//    from 1 at black to 0 at white;
//  - MP_calcPixelTMiterbrillance: the second pass is soft contrast, masked by a curve that
//    is 1 from 0.4 to 0.6 and 0 at both ends.
//
// Record: rows 0..4 go unchanged to the tone-mapping pass; p[1][0] also sets the ramp
// strength s = 0.99 p + 0.01 of the second passes; row 5 the final curve (weight of the
// iterated image against the source over source luminance); row 6 layer method and
// opacity in percent; row 7 geometry sets. Iteration count N, ramp strength K and exponent
// E come from MP_GetTMIterSettings. Source and destination may be the same image (RGB16).
//
// Results: 0, or MP_OUTOFMEMORY with the destination untouched and no progress reported
// when the working images cannot be had. Each of the 2N passes owns one consecutive slice
// of the dispatcher's progress window.

#include "core/params.h"

#include <cstdint>

int32_t MP_calcPixelTMitercontrast(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelTMiterbrillance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

enum class MP_TMIterVariant { Contrast, Brilliance };

// The common body of both operators.
int32_t MP_TMIterate(MP_TMIterVariant variant, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The curve mix toward the source, in place on `work`: skipped when every y of row 5 is
// above 0.999; else each channel becomes (f work + (16384 - f) source) >> 14 with f the
// curve at the source's 14-bit luminance index, times 16384.
void MP_TMIterCurveMix(int width, int height, const uint16_t *source, uint16_t *work, MP_Params *params);
