#pragma once
// Patch-based (non-local means) noise reduction and sharpening in the grades HD, UHD and
// U2HD. Each output pixel is a weighted mean of the candidates of a diamond-shaped search
// window of radius L around it; a candidate's weight falls with the difference between
// the diamond patch of radius K around it and the one around the pixel:
// exp(-(D / 65535)^2 / h^2), D the patches' weighted mean squared difference on the
// 16-bit scale, truncated and looked up in a 65536-entry table of the run.
//
// - Chroma noise reduction ("Entrauschen Chrominance (HD|UHD|U2HD)": MP_calcPixelDeNoiseHD,
//   ...UHD, ...U2HD): every channel compared and averaged on its own;
//   h = 0.27 s^2 f (1 - sqrt(1 - f)) + 1e-6, s the strength, f the preview scaling factor.
// - Luminance noise reduction ("Entrauschen Luminance (...)": MP_calcPixelDeNoiseLumHD,
//   ...LumUHD, ...LumU2HD and ...LumIterHD, which the pipeline repeats): the patches
//   compared on the luminance, one weight for all three channels of a candidate;
//   0.09 in place of 0.27.
// - Luminance sharpening ("Schärfen Luminance (...)": MP_calcPixelHDLumSharpen,
//   ...UHDLumSharpen, ...U2HDLumSharpen): the luminance filter's mean d is the blurred
//   reference of an unsharp mask, v = c0 + 1.2 m (c0 - d), clamped.
//
// Grades (q = trunc(9 quality + 0.1)): HD K = 1 for q <= 1, else 2, L = q + 1; UHD K = 2,
// L = q + 11; U2HD K = 2, L = trunc(49 quality + 1.001); HD iter K = 1, L = q + 1.
// Rows: 0 strength ("Schärfe" or "Stärke"), 1 "Qualität", then the masking curve
// "Maskierung" over the pixel's luminance (m), the layer effect and the geometry: rows 2,
// 3 and 4; the iterative kernel keeps its "Iterationen" slider (not read here) at 2 and
// the other three one row lower. Patches and windows are clipped at every edge, never
// wrapped. The pixels are read from a float copy, so source and destination may be one
// buffer.
//
// Return 0; -1 when the float copy or a table cannot be had (destination untouched);
// MP_ABORTED when the engine's abort flag cut the run short (rows may be unwritten).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelDeNoiseHD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelDeNoiseUHD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelDeNoiseU2HD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelDeNoiseLumHD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelDeNoiseLumUHD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelDeNoiseLumU2HD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelDeNoiseLumIterHD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

int32_t MP_calcPixelHDLumSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelUHDLumSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelU2HDLumSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The grades, for the radii and slice counts below.
enum MP_PatchGradeId { MP_PATCH_HD = 0, MP_PATCH_UHD = 1, MP_PATCH_U2HD = 2, MP_PATCH_HD_ITER = 3 };

// Patch radius K and search radius L of a grade for the "Qualität" fraction, which is held
// to 0..1 first (a preset may hold anything).
struct MP_PatchRadii {
    int patch;
    int search;
};
MP_PatchRadii MP_PatchFilterRadii(int grade, float quality);

// Slices of the main pass. Chroma: max(1, trunc(height / ((64 T) / d))), d = 4, 6, 8 for
// HD, UHD, U2HD. Luminance and sharpening: N = max(1, trunc(sqrt(width x height) / (64 T))),
// times max(1, L / 8) for UHD and U2HD.
int MP_PatchChromaSliceCount(int grade, int height, int threads);
int MP_PatchLumSliceCount(int grade, int search, int width, int height, int threads);
