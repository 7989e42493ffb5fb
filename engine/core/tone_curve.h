#pragma once
// The six-point tone curve of every curve control: a natural cubic spline through six
// points with x and y in 0..1, stored in one parameter row as x0, y0, x1, y1, ... x5, y5.
// The first and last point are always moved to x = -0.01 and x = 1.01 (their stored x is
// ignored), so the curve is defined a little beyond both ends of 0..1.

#include <cstdint>

struct MP_Params;

// Single-precision value nearest 1/65535: entry i of a curve table holds the curve at i x k.
constexpr float MP_CURVE_K = 1.5259022e-5f;
constexpr int MP_CURVE_TABLE_SIZE = 65536;

// The curve at x; clamp != 0 limits the result to 0..1. Six equal y values return that
// value at once, unclamped.
float MP_cubicSpline(float x, float x1, float x2, float x3, float x4, float x5, float x6, float y1, float y2, float y3,
                     float y4, float y5, float y6, int clamp);

// Fills table[first .. end-1] with the clamped curve at i x MP_CURVE_K.
void MP_cubicSplineToLUT(int first, int end, float *table, float x1, float x2, float x3, float x4, float x5, float x6,
                         float y1, float y2, float y3, float y4, float y5, float y6);

// Stores the spline's coefficients (a, b, c, d, xp at 1..6 with the fixed entries at 0 and
// 6) into the record, for the OpenCL kernels, which evaluate it per pixel.
void MP_CalcSplineCoefficients(float x2, float x3, float x4, float x5, float x6, float y1, float y2, float y3, float y4,
                               float y5, float y6, MP_Params *record);

// Evaluates the stored coefficients of a record at x the way the kernels do (clamped to 0..1).
float MP_EvalSplineCoefficients(const MP_Params *record, float x);

// The curve of a parameter row (12 values: x and y alternating) into a whole 65536-entry
// table, in `slices` table slices on the task queue (min(16, thread count) when 0).
void MP_MT_CurveRowToLUT(const float *row, float *table, int slices = 0);
