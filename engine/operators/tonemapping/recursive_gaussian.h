#pragma once
// Gaussian blur of float planes at a cost per sample that does not depend on sigma: along
// each line a third-order causal (forward) recursion followed by a third-order anti-causal
// (backward) one, after Young and van Vliet. Blurring every row and then every column gives
// the separable 2-D Gaussian. The retinex operators use it with sigmas up to 127 pixels.
//
// All arithmetic is single precision except one square root of the coefficient formula.
// The ends of a line stand in for the samples beyond it (the boundary values repeat the
// first input and the last forward result), so a constant line passes unchanged.

#include "core/task_queue.h"

#include <cstdint>

// The filter of one sigma: B, the gain of the input sample, then b0..b3. The recursive sums
// are multiplied by 1 / b0, formed once per line.
struct MP_GaussCoef {
    float B;
    float b0;
    float b1;
    float b2;
    float b3;
};

// The retinex scale sigmas: sigma_i = L x 0.5 x (i / max(1, S - 1))^2 + 2 for i < S, from 2
// up to 2 + L / 2. Nothing is written when S <= 0.
void MP_RetinexScaleSigmas(float *sigmas, int S, int L);

// Fills the coefficients for sigma and returns B.
float MP_RecursiveGaussCoefficients(MP_GaussCoef *coef, float sigma);

// Filters n contiguous samples of input into output (which may be the input). forward and
// backward are line buffers of at least n + 3 floats each. Nothing happens for n <= 0.
void MP_RecursiveGaussRow(const float *input, float *output, float *forward, float *backward, int n,
                          const MP_GaussCoef *coef);

// The same along a strided line: sample i is input[i x stride], written to output[i x stride].
void MP_RecursiveGaussColumn(const float *input, float *output, float *forward, float *backward, int n,
                             const MP_GaussCoef *coef, int stride);

// What a pass of MP_RecursiveGaussTask reads besides its task record. The engine fills it
// before each pass and changes it only after waiting for the pass.
struct MP_GaussPassJob : MP_JobBlock {
    int32_t lineLength = 0;    // samples per line
    int32_t elementStride = 1; // 1: rows (the row filter), else the column filter's stride
    int32_t lineStep = 0;      // floats from one line to the next
    const float *source = nullptr;
    float *destination = nullptr;
    const MP_GaussCoef *coef = nullptr;
};

// Band worker: filters lines [firstRow, endRow) of the task from the job's source into its
// destination. It runs up to sixteen lines side by side, each with exactly the arithmetic
// of the one-line filters, so that their recursions overlap instead of waiting on each
// other; it needs no line buffers (the forward results wait in the destination).
void MP_RecursiveGaussTask(TaskFuncParams task);

// A whole 2-D blur of a width x height plane: rows from `plane` into `temporary`, then
// columns back into `plane`, each pass split into `bands` (1..64) bands of lines on the
// task list. Returns after both passes. The retinex runs its cascade through this.
void MP_MT_RecursiveGauss2D(float *plane, float *temporary, int width, int height, const MP_GaussCoef *coef, int bands);
