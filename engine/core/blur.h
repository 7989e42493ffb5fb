#pragma once
// Separable box blurs over 16-bit planes, interleaved RGB16 images and float images.
//
// One pass is a horizontal box mean into an intermediate image followed by a vertical box
// mean into the destination; a call runs one or more passes, the first reading the source
// and every later one the destination. Running sums keep the cost per element constant
// whatever the radius. A pass of radius r averages 2r + 1 elements (x - r .. x + r); its
// radius is cut to width - 1 when it reaches the width (vertically too). Edges either
// repeat the outermost element (clamp) or continue on the opposite side (wrap).
//
// Means, with n the window length:
//  - 16-bit form: ((65536 / n) * (S >> 8)) >> 8, which drops the low bits of every value
//    (1000 with r = 1 becomes 938; a 1-wide image turns 1000 into 768);
//  - 24-bit form: min(65535, ((16777816 / n) * S) >> 24), which may add up to 2;
//  - float forms: S * (1 / n), or unnormalised rows and S * (1 / n^2) for float RGB.
//
// Members marked MT split the horizontal step into row bands and the vertical step into
// column slices on the engine's threads (MP_UI_GetThreadCount); their results equal the
// single-threaded results bit for bit. The others run on the calling thread and are
// re-entrant.
//
// Members without a caller's work image borrow one from the engine's work-buffer pool
// (core/work_buffers.h), so calls repeated on one image size allocate nothing new.
//
// Results: MP_SUCCESS (also when nothing had to be done), MP_OUTOFMEMORY when a work
// buffer cannot be had or a ...Tmp member gets no work image (nothing is written then),
// MP_BADSIZE for a width or height below 1, MP_ZEROPOINTER for a missing image. Every
// MP_OUTOFMEMORY, and an MT column slice that cannot have its sums (its columns of the
// destination are not written, the result stays MP_SUCCESS), is counted in
// MP_FailedChainedSteps for the caller, as most callers go on without the blur.
// Source and destination may be the same image. The `unused` and `elementSize`
// arguments are kept for the callers' calling convention; buffers are sized from the
// member's own element type.

#include <cstdint>

struct MP_Params;

// ---- Single-channel 16-bit planes.

// Signed plane, clamped edges, calling thread. Reads the kernel size from p[0][0] and the
// pass count from p[1][0]; each of trunc(p[1][0]) passes has radius trunc(p[0][0] / p[1][0]).
int MP_BlurShortBuffer(int width, int height, const int16_t *src, int16_t *dst, int unused, int elementSize,
                       const MP_Params *params);

// As MP_BlurShortBuffer with wrapped edges on all four sides (360-degree panoramas). The
// values are signed despite the name.
int MP_BlurUnsignedShortBuffer(int width, int height, const int16_t *src, int16_t *dst, int unused, int elementSize,
                               const MP_Params *params);

// Unsigned plane, wrapped edges, calling thread. Kernel size K = trunc(p[0][0]) and passes
// P = trunc(p[1][0]); each pass takes min((K + 1) / P, what is left of K).
int MP_BlurUnsignedShortBufferSplit(int width, int height, const uint16_t *src, uint16_t *dst, int unused,
                                    int elementSize, const MP_Params *params);

// Signed plane, clamped edges, MT; radius kernelSize / passes for every pass.
int MP_MT_BlurShortBufferKernelSize(int kernelSize, int passes, int width, int height, const int16_t *src, int16_t *dst,
                                    int unused, int elementSize);
int MP_MT_BlurShortBufferKernelSizeTmp(int kernelSize, int passes, int width, int height, const int16_t *src,
                                       int16_t *dst, int unused, int elementSize, int16_t *work);

// Unsigned plane, clamped edges, MT. Each pass takes min(ceil(kernelSize / passes), what
// is left of the kernel size); passes with nothing left are skipped.
int MP_MT_BlurUnsignedShortBufferKernelSize(int kernelSize, int passes, int width, int height, const uint16_t *src,
                                            uint16_t *dst, int unused, int elementSize);
// Unsigned plane, clamped edges, MT, radius kernelSize / passes, caller's work plane.
int MP_MT_BlurUnsignedShortBufferKernelSizeTmp(int kernelSize, int passes, int width, int height, const uint16_t *src,
                                               uint16_t *dst, int unused, int elementSize, uint16_t *work);

// ---- Interleaved RGB16 images (three values per pixel).

// Clamped edges, MT, 24-bit form, radius kernelSize / passes. A radius of 0 or less copies
// the source into the destination.
int MP_MT_BlurRGB16BufferKernelSize(int kernelSize, int passes, int width, int height, const uint16_t *src,
                                    uint16_t *dst, int unused, int elementSize);
// The same with the caller's work image; afterwards it holds the last horizontal step.
int MP_MT_BlurRGB16BufferKernelSizeTmp(int kernelSize, int passes, int width, int height, const uint16_t *src,
                                       uint16_t *dst, int unused, int elementSize, uint16_t *work);

// One horizontal or vertical box step of the given radius from source to destination
// (24-bit form, clamped edges, MT). A radius of 0 or less writes nothing.
int MP_MT_BlurRGB16Horizontal(int radius, int width, int height, const uint16_t *src, uint16_t *dst);
int MP_MT_BlurRGB16Vertical(int radius, int width, int height, const uint16_t *src, uint16_t *dst);

// Red and blue channels only (16-bit form, clamped edges, MT, radius kernelSize / passes);
// the destination's green channel is not written.
int MP_MT_BlurRGB16RedBlue(int kernelSize, int passes, int width, int height, const uint16_t *src, uint16_t *dst,
                           int unused, int elementSize);

// Box filter of 2r elements (x - r + 1 .. x + r) per step, 16-bit form, clamped edges, MT,
// radius kernelSize / passes. Without a work image it does nothing and returns 0.
int MP_MT_BoxFilterRGB16(int kernelSize, int passes, int width, int height, const uint16_t *src, uint16_t *dst,
                         uint16_t *work);

// ---- Float images.

// Float plane, clamped edges, calling thread, radius kernelSize / passes. Vertical
// results below 0 become 0.
int MP_BlurFloatBuffer(int kernelSize, int passes, int width, int height, const float *src, float *dst, int unused,
                       int elementSize);

// Interleaved float RGB, clamped edges, MT, radius kernelSize / passes; negative values
// are kept.
int MP_MT_BlurFloatRGBBufferKernelSize(int kernelSize, int passes, int width, int height, const float *src, float *dst,
                                       int unused, int elementSize);
