#pragma once
// "Körnung hinzufügen": a smoothed, signed grain added to every channel, weighted by a
// masking curve over the source luminance. The grain of a pixel is a hash of its column,
// its row and a seed that depends only on the video frame, so a still image gets the same
// grain on every run and with any number of threads.
//
// Rows: 0 "Körnung" (amplitude (int)(M x p x 32766 / 4000 + 1), at most 32767, M the
// larger image side), 1 "Glättung" (box reach max(M x p x 0.05 x 0.48 - 1, 1) over one to
// three passes), 2 "Maskierung" curve, 3 layer effect, 4 geometry. Style looks call it
// directly, in place. Leaves the engine's random generator at the grain seed.
// Returns 0, or -1 when the noise plane or the tables cannot be had (nothing written).

#include "operators/operator_frame.h"

#include <cstdint>
#include <memory>

struct MP_Params;

// The masking curve of a grain run (film, fractal and analog grain): float weights for the
// mix and 14-bit weights for the masked direct rows.
struct MP_GrainMaskTables {
    alignas(64) float weight[MP_TONE_TABLE_SIZE];
    alignas(64) int32_t weight14[MP_TONE_TABLE_SIZE];
};

// The tables of the masking-curve row `row` (twelve values: six x, six y), built on the
// thread pool; null when their memory cannot be had.
std::unique_ptr<MP_GrainMaskTables> MP_GrainMaskFromRow(const float *row);

// The luminance index of a grain's mask: 14-bit weights from x 16383, wide sums (a
// record's weights may add up to more than 1).
struct MP_GrainLuminance {
    int64_t r, g, b;
    explicit MP_GrainLuminance(const MP_Params *params);
    int indexOf(const uint16_t *px) const { return int(((r * px[0] + g * px[1] + b * px[2]) >> 14) & 0xFFFF); }
};

int32_t MP_calcPixelAddGrain(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params);

// The grain seed of the current video frame: 305419896 reseeded once per frame from the
// generator's own output. Reseeds the engine's generator on the way and leaves it there.
int32_t MP_GrainSeedOfFrame();

// The unsmoothed grain value of pixel (x, y) for amplitude a and seed s: -a .. a-1.
int32_t MP_GrainNoise(int32_t x, int32_t y, int32_t a, int32_t s);
