#pragma once
// Basic engine types, result codes and calculation modes.

#include <cstdint>

// Engine result codes.
constexpr int MP_SUCCESS = 0;
constexpr int MP_OUTOFMEMORY = -1;
constexpr int MP_ZEROPOINTER = -2;
constexpr int MP_NORESOLUTION = -7;
constexpr int MP_NOPATH = -8;
// Returned by an operator whose run was cut short by the engine's abort flag: the bands it
// did not compute were never written, so the destination holds no result.
constexpr int MP_ABORTED = -10;
// Returned by some blur and mask operations for a width or height that is zero or negative.
constexpr int MP_BADSIZE = -99;

// Calculation modes.
constexpr int MP_CALCMODE_NONE = 0;
constexpr int MP_CALCMODE_CPU = 1;
constexpr int MP_CALCMODE_OPENCL_CPU = 2;
constexpr int MP_CALCMODE_OPENCL_GPU = 3;

// One engine image pixel: three unsigned 16-bit channels (0..65535, v stands for
// v / 65535). Images are w x h of these, rows packed, top row first.
struct MP_RGB16 {
    uint16_t r;
    uint16_t g;
    uint16_t b;
};
static_assert(sizeof(MP_RGB16) == 6);
