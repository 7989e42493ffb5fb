#pragma once
// The numbered protection masks ("ShProt" presets) that limit a processing stage to part
// of the image. Code 0 is no protection; codes 1 to 114 select one or two mask operators
// with fixed settings; a second operator narrows the mask of the first (per-pixel
// minimum). The caller runs its stage afterwards, blends the result with the engine's
// unprocessed copy through the selection mask and releases the mask buffers.

#include <QVector>

#include <cstdint>

class CExposureSeries;
struct MP_Params;

constexpr int kLastMaskPresetCode = 114;

// One mask operator of a preset with the values its rows get.
struct SPresetMaskStep {
    enum EKernel {
        eProtectSkin,
        eSky,
        eDetail,
        eDetailWithFloor,
        eGradation,
        eGrass,
        eSaturation,
        eVignette,
        eGradient,
        eExpVignette,
        eExpVignetteWithFloor,
    };
    EKernel kernel = eDetail;
    float value = 0.0f;  // the operator's own slider: tones, colours, details, radius or width
    float invert = 0.0f; // "Maske invertieren"
    float floor = 1.0f;  // floor factor of the two floor variants
    float curve[6] = {}; // gradation: y at x = 0, 0.2, ... 1
    float line[4] = {};  // gradient: x1, y1, x2, y2

    // Engine name of the operator.
    const char *KernelName() const;
    // Writes the operator's rows into the record (show already 0 for a first step).
    void FillRows(MP_Params &record, float show, float smoothing) const;
    // Runs the operator on the image in place.
    int32_t Run(uint16_t *image, int width, int height, MP_Params &record) const;
};

// The operators of a code in running order; empty for codes below 1 and above 114.
QVector<SPresetMaskStep> PresetMaskSteps(int code);

// Builds the preset mask of `code` into the engine's selection mask and keeps a copy of the
// image as it was in the engine's unprocessed copy. The image changes only with `show` 1,
// which paints the mask into it. `fullWidth` x `fullHeight` is the size the image stands
// for (its own size when it is not a preview); `smoothing` is the "Maske glätten" fraction.
// Codes below 1 touch nothing; codes above 114 leave the selection all white. The series
// is not read.
void CalcPresetMask(CExposureSeries *series, uint16_t *image, int width, int height, int fullWidth, int fullHeight,
                    int show, int code, float smoothing);
