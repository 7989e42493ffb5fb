#pragma once
// "Verwacklungen reduzieren" (MP_calcPixelKernelSharpen): camera-shake reduction in scales,
// from a large radius down to a small one. At each scale the operator estimates a shake
// kernel from the image itself (how alike the image stays when shifted by each offset of
// the radius, measured on a sparse grid), keeps its strongest cells as integer weights, and
// multiplies every pixel by a gain that pushes its grey value away from its kernel-weighted
// neighbourhood mean. The detail mask lowers the gain in flat areas, and gains that would
// change a pixel much are pulled back towards 1.
//
// Rows (fractions 0..1, held there): 0 "Verwacklung" (start radius 1 + 49 p x preview
// scale), 1 "Typ" (similarity on the grey plane at 0, on the detail mask at 1), 2 "Stärke",
// 3 "Feinheit" (scale factor 0.2 + 0.6 p), 4 "Qualität" (kept share of kernel cells),
// 5 "Artefakte", 6 "Rauschreduktion", 7 layer effect, 8 geometry.
//
// The scales work on the destination: a separate destination first gets the source, so
// both calls give the same picture, each scale measuring the image the scales before left.
// A scale whose kernel keeps no more than one cell changes nothing. Returns 0, -1 when a
// plane or table cannot be had (destination untouched), or MP_ABORTED when the engine's
// abort flag cut the run short (the destination then holds partly treated rows).

#include <cstdint>

struct MP_Params;

int32_t MP_calcPixelKernelSharpen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The scale schedule of a record: the distinct radii, largest first, and the strength each
// scale applies (15 x "Stärke" shared among them). At most MP_MAX_SHAKE_SCALES radii.
constexpr int MP_MAX_SHAKE_SCALES = 64;
struct MP_CameraShakeScales {
    int count = 0;
    int radii[MP_MAX_SHAKE_SCALES] = {};
    float strength = 0.0f;
};
MP_CameraShakeScales MP_CameraShakeScalesOf(const MP_Params *params);
