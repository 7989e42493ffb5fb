#pragma once
// Bringing an exposure to a chosen brightness: the exposure optimisation of a series
// spreads its exposures' mean luminances between the darkest and the brightest, and
// re-exposes each to its point on that spread.
//
// The tone change is the re-exposure curve of MP_calcPixelReExposePicture (every channel
// raised to one power, 0.5 neutral); the search for its parameter runs on a reduced copy
// of the preview, then the curve is applied to both images. Everything runs on the
// calling thread, so several exposures may be re-exposed at once on different threads.

#include <cstdint>

// w x h: the full-size image, pw x ph: its preview (RGB16, rows packed). present: the
// preview's mean luminance now, target: the one to reach (0..1). The parameter is found
// by halving steps until the reduced preview lies within 0.0001 of the target or the
// steps run out; the curve reaches exponents of about 0.41 to 1.69, so a target beyond
// them gets the nearest reachable luminance. Nothing is applied when the best parameter
// is the neutral 0.5. image2 and preview2 are not read (the callers pass the same
// images twice). Returns MP_SUCCESS; MP_OUTOFMEMORY when the work copies cannot be had,
// MP_ZEROPOINTER without a preview, MP_BADSIZE for a preview of no pixels (nothing is
// changed then).
int MP_ReExposeToLuminance(int w, int h, int pw, int ph, float present, float target, uint16_t *image, uint16_t *image2,
                           uint16_t *preview, uint16_t *preview2);
