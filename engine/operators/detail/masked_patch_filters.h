#pragma once
// The HD luminance noise reduction and the HD luminance sharpening (patch_filters.h) run
// into a work image of their own and then mixed into the picture through a 16-bit mask
// built from the luminance of the unfiltered source:
//
// - "Mask Entrauschen Luminance (HD)" (MP_calcPixelMaskDeNoiseLumHD): a detail mask, high
//   where the 3 x 3 neighbourhood varies and inverted by default, so that flat areas take
//   the filtered image and fine structure keeps the source.
// - "Mask Entrauschen Artifacts (HD)" (MP_calcPixelMaskDeNoiseArtifactsLumHD): a block-
//   artefact mask, highest at the borders and corners of the 8 x 8 pixel grid.
// - "Mask Schärfen Luminance (HD)" (MP_calcPixelMaskHDLumSharpen): a detail mask, not
//   inverted by default, so that the sharpening goes into fine structure; the processing
//   pipeline's sharpening optimiser runs it too.
//
// Rows: 0 strength ("Schärfe" / "Stärke"), 1 "Qualität" (HD grade), 2 the mask's
// sensitivity ("Details" / "Artefakte"), 3 "Maske glätten" (blur radius p x 50 x
// previewscalingfactor), 4 "Luminanz addieren" (the bright or dark half of the luminance
// added with the weight (2 (p - 0.5))^2, signed), 5 "Maske invertieren" (from 0.6 on), 6
// "Maske anzeigen" (the curve-weighted mask shown as grey with the weight p), 7 masking
// curve "Maskierung" of the filter, 8 its layer effect, 9 its geometry (also that of the
// display). The sharpening's second geometry row (10) is not read. Slider values are held
// to 0..1.
//
// The mix is integer: with g = trunc(256 gain), gain 1 + 0.75 strength (the artefact mask:
// 1), e = (g x mask) >> 10 and destination = source + (((filtered - source) x e) >> 14),
// clamped to 0..65535; a full mask at strength 1 pushes 1.75 times the filter's change.
//
// Source and destination may be one buffer. Returns 0; -1 when a work image cannot be had
// (destination untouched); MP_ABORTED when the engine's abort flag cut the filter short
// (destination untouched) or the mix (rows may be unwritten).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelMaskDeNoiseLumHD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);
int32_t MP_calcPixelMaskDeNoiseArtifactsLumHD(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                              MP_Params *params);
int32_t MP_calcPixelMaskHDLumSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The mix of one sample, for the tests: `mask` 0..65535, `gain` as above.
inline uint16_t MP_MaskedPatchMix(int source, int filtered, int mask, float gain)
{
    const int g = int(gain * 256.0f);
    const int e = (g * mask) >> 10;
    const int v = source + (((filtered - source) * e) >> 14);
    return uint16_t(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}
