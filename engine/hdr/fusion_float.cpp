#include "hdr/fusion_float.h"

#include "core/engine_state.h"
#include "core/progress.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr float kInv65535 = 1.0f / 65535.0f; // 1.5259022e-05
// The colour-weighted mean keeps per-pixel lists for at most this many exposures.
constexpr size_t kMaxColourWeighted = 160;

float fusionColourWeight(float red, float green, float blue)
{
    return 1.0f - (red + green + blue) * 0.33333f;
}

// Entries that take part, in record order.
std::vector<const HDRFusionExposure *> completeEntries(const HDRFusionParams &record)
{
    std::vector<const HDRFusionExposure *> entries;
    for (const HDRFusionExposure &e : record.exposures)
        if (e.IsComplete())
            entries.push_back(&e);
    return entries;
}

float *scanLine(const HDRFusionParams &record, int row)
{
    return reinterpret_cast<float *>(FreeImage_GetScanLine(record.outputBitmap, record.height - 1 - row));
}

} // namespace

void MP_CalcHDRFusionFloat(const HDRFusionParams &record, int firstRow, int endRow, int progressStep)
{
    FIBITMAP *bitmap = record.outputBitmap;
    if (!bitmap || FreeImage_GetImageType(bitmap) != FIT_RGBF || record.width < 1 || record.height < 1 ||
        int(FreeImage_GetWidth(bitmap)) < record.width || int(FreeImage_GetHeight(bitmap)) < record.height)
        return;
    firstRow = std::max(firstRow, 0);
    endRow = std::min(endRow, record.height);

    const std::vector<const HDRFusionExposure *> entries = completeEntries(record);
    const size_t n = entries.size();
    const size_t width = size_t(record.width);
    const float gamma = MP_UI_GetGamma();
    const bool colourWeighted = n >= 2 && n <= kMaxColourWeighted && MP_UI_GetPrepareIndex() == 1.0f;

    // Per row: the weight sums, then one weight row per exposure; and the colour sums.
    std::vector<float> weights((n + 1) * width);
    std::vector<float> accumulator(3 * width);
    float *sums = weights.data();

    float darkest = 100000.0f;
    float brightest = 0.0f;
    for (int r = firstRow; r < endRow; ++r) {
        if (r % 128 == 0)
            MP_ReportEngineProgress(progressStep, float(r) / float(record.height) * 0.4f);
        const size_t rowOffset = size_t(r) * width;

        std::fill(sums, sums + width, 0.0f);
        for (size_t k = 0; k < n; ++k) {
            const uint16_t *plane = entries[k]->weight + rowOffset;
            const int16_t *deGhost = entries[k]->deGhost + rowOffset;
            float *w = weights.data() + (k + 1) * width;
            for (size_t x = 0; x < width; ++x) {
                const int correction = MP_DeGhostTable[int(deGhost[x]) + 32768];
                w[x] = std::max(float(int(plane[x]) + 2 * correction) * kInv65535, kInv65535);
                sums[x] += w[x];
            }
        }
        for (size_t x = 0; x < width; ++x)
            if (sums[x] > 0.0f)
                sums[x] = 1.0f / sums[x];

        std::fill(accumulator.begin(), accumulator.end(), 0.0f);
        for (size_t k = 0; k < n; ++k) {
            const uint16_t *image = entries[k]->image + rowOffset * 3;
            const float *w = weights.data() + (k + 1) * width;
            for (size_t x = 0; x < width; ++x)
                for (size_t c = 0; c < 3; ++c)
                    accumulator[x * 3 + c] += (float(image[x * 3 + c]) * kInv65535) * (w[x] * sums[x]);
        }

        float *line = scanLine(record, r);
        for (size_t x = 0; x < width; ++x) {
            float colour[3] = {accumulator[x * 3], accumulator[x * 3 + 1], accumulator[x * 3 + 2]};
            if (colourWeighted) {
                float largest = 0.001f;
                for (size_t k = 0; k < n; ++k)
                    largest = std::max(largest, weights[(k + 1) * width + x]);
                float weighted[3] = {};
                float total = 0.0f;
                for (size_t k = 0; k < n; ++k) {
                    const uint16_t *p = entries[k]->image + (rowOffset + x) * 3;
                    const float red = float(p[0]) * kInv65535;
                    const float green = float(p[1]) * kInv65535;
                    const float blue = float(p[2]) * kInv65535;
                    const float f = fusionColourWeight(red, green, blue) * (weights[(k + 1) * width + x] / largest);
                    weighted[0] += f * red;
                    weighted[1] += f * green;
                    weighted[2] += f * blue;
                    total += f;
                }
                // Where every exposure is white the darkness weights all vanish; the
                // plain weighted mean (white) stands then.
                if (total > 0.0f)
                    for (int c = 0; c < 3; ++c)
                        colour[c] = weighted[c] / total;
            }
            line[x * 3] = colour[0];
            line[x * 3 + 1] = colour[1];
            line[x * 3 + 2] = colour[2];
            const float mean = (colour[0] + colour[1] + colour[2]) / 3.0f;
            darkest = std::min(darkest, mean);
            brightest = std::max(brightest, mean);
        }
    }
    MP_ReportEngineProgress(progressStep, 0.25f);

    // A picture whose pixel means are all equal has no range to stretch: it keeps its
    // values and only takes the gamma.
    const bool stretch = brightest > darkest;
    const float scale = stretch ? 1.0f / (brightest - darkest) : 1.0f;
    const float offset = stretch ? darkest : 0.0f;
    for (int r = firstRow; r < endRow; ++r) {
        if (r % 128 == 0)
            MP_ReportEngineProgress(progressStep, float(r) / float(record.height) * 0.4f + 0.4f);
        float *line = scanLine(record, r);
        for (size_t i = 0; i < width * 3; ++i) {
            const float t = std::max((line[i] - offset) * scale, 0.0f);
            line[i] = std::pow(t, gamma);
        }
    }
    MP_ReportEngineProgress(progressStep, 0.8f);
}
