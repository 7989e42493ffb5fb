#pragma once
// Kernels of the runner tests, appended to the program's own kernel source so that they
// see its record declaration and helpers exactly as an operator's kernel would.

inline constexpr const char *kRunnerTestKernels = R"CL(

// 65535 - v per channel.
__kernel void MP_calcPixelTestInvert(const uint sizex, const uint sizey, __global ushort *source,
                                     __global ushort *dest, STRUCTTYPE Params *params)
{
    const size_t i = (get_global_id(1) * sizex + get_global_id(0)) * 3;
    for (int c = 0; c < 3; ++c)
        dest[i + c] = (ushort)(65535 - source[i + c]);
}

// v + 1 per channel (wrapping), so a pixel that two launches cover shows it.
__kernel void MP_calcPixelTestAddOne(const uint sizex, const uint sizey, __global ushort *source,
                                     __global ushort *dest, STRUCTTYPE Params *params)
{
    const size_t i = (get_global_id(1) * sizex + get_global_id(0)) * 3;
    for (int c = 0; c < 3; ++c)
        dest[i + c] = (ushort)(source[i + c] + 1);
}

// Where a band lies: the image row of the pixel, the band's first uploaded row and the
// number of rows the band holds.
__kernel void MP_calcPixelTestRowProbe(const uint sizex, const uint sizey, __global ushort *source,
                                       __global ushort *dest, STRUCTTYPE Params *params)
{
    const int y = (int)get_global_id(1);
    const size_t i = ((size_t)y * sizex + get_global_id(0)) * 3;
    dest[i] = (ushort)(y + params->y_offset);
    dest[i + 1] = (ushort)params->y_offset;
    dest[i + 2] = (ushort)sizey;
}

// Mean of channel 0 over rows y - r .. y + r of the image (r = lx_max / 2 + 1 would be
// shape-dependent; the reach is handed in p[0][1]), cut at the image's top and bottom.
__kernel void MP_calcPixelTestColumnMean(const uint sizex, const uint sizey, __global ushort *source,
                                         __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    const int reach = (int)params->p[0][1];
    const int imageRow = y + params->y_offset;
    uint sum = 0;
    uint count = 0;
    for (int dy = -reach; dy <= reach; ++dy) {
        const int row = imageRow + dy;
        if (row < 0 || row >= params->height)
            continue;
        sum += source[((size_t)(row - params->y_offset) * sizex + x) * 3];
        ++count;
    }
    const size_t i = ((size_t)y * sizex + x) * 3;
    dest[i] = (ushort)(sum / count);
    dest[i + 1] = source[i + 1];
    dest[i + 2] = source[i + 2];
}

// Left out of the program by the host definition for Sharpen (a name the processor-only
// rule would keep off the device before the program is even asked).
#ifndef CL_DISABLE_PixelSharpen
__kernel void MP_calcPixelTestGuarded(const uint sizex, const uint sizey, __global ushort *source,
                                      __global ushort *dest, STRUCTTYPE Params *params)
{
}
#endif

// Byte offsets of record fields as the device lays them out (dest as uint values), then
// a few values read through the record.
__kernel void MP_calcPixelTestRecordLayout(const uint sizex, const uint sizey, __global ushort *source,
                                           __global ushort *dest, STRUCTTYPE Params *params)
{
    if (get_global_id(0) != 0 || get_global_id(1) != 0)
        return;
    __global uint *out = (__global uint *)dest;
    __global char *base = (__global char *)params;
    int k = 0;
    out[k++] = (uint)((__global char *)&params->lumr - base);
    out[k++] = (uint)((__global char *)&params->kernel_exponent - base);
    out[k++] = (uint)((__global char *)&params->gpu_loopstep_mulitplier - base);
    out[k++] = (uint)((__global char *)&params->panoramamode - base);
    out[k++] = (uint)((__global char *)&params->geometry_addidx[0] - base);
    out[k++] = (uint)((__global char *)&params->geometry_subam - base);
    out[k++] = (uint)((__global char *)&params->y_offset - base);
    out[k++] = (uint)((__global char *)&params->a[0] - base);
    out[k++] = (uint)((__global char *)&params->xp[0] - base);
    out[k++] = (uint)((__global char *)&params->p[0][0] - base);
    out[k++] = (uint)((__global char *)&params->lx[0] - base);
    out[k++] = (uint)((__global char *)&params->lx_max - base);
    out[k++] = (uint)((__global char *)&params->depthmapheight - base);
    out[k++] = (uint)sizeof(Params);
    out[k++] = (uint)params->loopstep;
    out[k++] = as_uint(params->lumb);
    out[k++] = (uint)params->width;
    out[k++] = (uint)params->height;
    out[k++] = as_uint(params->p[10][255]);
    out[k++] = (uint)(int)params->lx[1000];
    out[k++] = (uint)(int)params->lx_max;
    out[k++] = as_uint(params->gpu_loopstep_mulitplier);
}

// The final mix of a processed colour made from the pixel itself (each channel the
// inverse of the next one) with layer row 2 and geometry row 3. The runner knows no
// geometry row for a test kernel, so p[10][0] != 0 puts the sets in force.
__kernel void MP_calcPixelTestFinalMix(const uint sizex, const uint sizey, __global ushort *source,
                                       __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    __global const ushort *px = source + ((size_t)y * sizex + x) * 3;
    const float3 processed = (float3)((float)(65535 - px[1]) * MP_K, (float)(65535 - px[2]) * MP_K,
                                      (float)(65535 - px[0]) * MP_K);
    const float3 mixed = MP_finalMixInForce(params, 2, 3, params->p[10][0] != 0.0f, x, y,
                                            MP_loadPixel(source, sizex, x, y), processed);
    MP_storePixel(dest, sizex, x, y, mixed);
}

// The record's tone curve at x = (pixel index) / (pixels - 1), as float bits in channels
// 0 and 1.
__kernel void MP_calcPixelTestSpline(const uint sizex, const uint sizey, __global ushort *source,
                                     __global ushort *dest, STRUCTTYPE Params *params)
{
    const size_t pixel = get_global_id(1) * sizex + get_global_id(0);
    const float x = (float)pixel / (float)(sizex * sizey - 1);
    const uint bits = as_uint(MP_evalSpline(params, x));
    dest[pixel * 3] = (ushort)(bits & 0xFFFF);
    dest[pixel * 3 + 1] = (ushort)(bits >> 16);
    dest[pixel * 3 + 2] = 0;
}
)CL";
