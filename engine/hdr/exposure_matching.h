#pragma once
// Brightness matching of one exposure: the exposure's full image and its preview are
// re-exposed in place so that the preview's average luminance comes as close as the
// search allows to a target, by a power curve (MP_MatchExposureCurve) or by a linear gain
// (MP_MatchExposureGain). The search measures only a quarter-size copy of the preview;
// the best parameter alone is applied at full size.
//
// Each matcher runs on the calling thread and touches only its own images and buffers,
// so the exposures of a series can be matched on calculation threads of their own at once.

#include <cstdint>

struct MP_Params;

// Exponent of the exposure curve of p0 and p1: (1.5 - p1)^1.3 / (1.5 - p0)^1.3. With
// p0 = 0.5, p1 = 0.5 keeps the image, larger p1 brightens, smaller p1 darkens.
float MP_ExposureCurveExponent(float p0, float p1);
// Gain of p1: 1 + 10 a for a = 2 (p1 - 0.5) >= 0, else 1 / (1 + 10 |a|): 1/11 .. 11 for
// p1 = 0 .. 1.
float MP_ExposureGain(float p1);

// destination = curve[source] for every channel of w x h pixels, the curve built from
// p[0][0] and p[1][0] of params: entry i = trunc((i / 65535)^e x 65535), limited to
// 0..65535. Source and destination may be the same image. The two ints are not read. 0,
// MP_OUTOFMEMORY (nothing written) when the 65536-entry table cannot be had, or
// MP_ZEROPOINTER for a missing buffer or record.
int MP_ApplyExposureCurveRGB16(int w, int h, const uint16_t *source, uint16_t *destination, int, int,
                               const MP_Params *params);

// destination = trunc(min(65535, source x gain)) with the gain of p[1][0]; the same
// arguments. 0, or MP_ZEROPOINTER for a missing buffer or record.
int MP_ApplyGainRGB16(int w, int h, const uint16_t *source, uint16_t *destination, int, int, const MP_Params *params);

// The average luminance 0..1 the image would have after MP_ApplyGainRGB16 with p[1][0] of
// params: channel weights trunc(luminance weight x 4096), the sum in single precision.
float MP_CalcGainLuminance(int w, int h, const uint16_t *image, const MP_Params *params);

// Matches w x h `full` and wp x hp `preview` from the preview's luminance `current` to
// `target` (both 0..1). The curve search halves its step ten times at most; the gain
// search scans the parameter in steps of 0.1, 0.01, 0.001 and 0.0001. Nothing changes when
// no trial comes closer to the target than the current value, or when they already agree
// (within 0.0001 for the curve, 0.001 for the gain). `unused` is not read.
// 0, or MP_OUTOFMEMORY (nothing changed) when a work buffer cannot be had, MP_ZEROPOINTER
// for a missing or empty image.
int MP_MatchExposureCurve(int w, int h, int wp, int hp, float current, float target, uint16_t *full,
                          const void *unused, uint16_t *preview);
int MP_MatchExposureGain(int w, int h, int wp, int hp, float current, float target, uint16_t *full,
                         const void *unused, uint16_t *preview);
