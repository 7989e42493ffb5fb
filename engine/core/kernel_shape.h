#pragma once
// Neighbourhood shape and sampling of the operators that read around each pixel.
//
// The neighbourhood is a superquadric |x/r|^(2/e) + |y/r|^(2/e) <= 1 whose roundness e is
// the engine's kernel exponent: a disc for e = 1, a diamond for e = 2, a concave star for
// e = 4 (the default) and close to a square for e near 0. A worker walks the rows ky from
// -r to r and in row ky the columns -lx[500 + ky] .. lx[500 + ky].

#include "core/params.h"

// Fills params->lx (odd half-widths, mirrored about the centre index 500) and
// params->lx_max for reach r with params->kernel_exponent. Reach 0 gives the single
// centre pixel; a reach above 500 leaves every half-width 0 and sets lx_max to 501
// (unbounded); a negative reach leaves everything 0. Call before the workers start.
void MP_CalcKernelLx(int reach, MP_Params *params);

// Step between the samples of a neighbourhood of the given reach:
// loopstep + reach / trunc(cpu_loopstep_mulitplier), integer division. A divisor below 1
// (a record the kernel runner never prepared) counts as 1.
int MP_calcLoopstep(int loopstep, int reach, const MP_Params *params);

// OpenCL pack factor of the HD, UHD and U2HD denoise and sharpen kernels, from the search
// size their quality slider p[1][0] selects; 0 for every other kernel (the pack size then
// follows the reach).
int MP_GetDeNoiseHDPackFactor(const char *kernelName, const MP_Params *params);
