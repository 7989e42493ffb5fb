#include "operators/effects/tilt_filters.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/guarded_pow.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace
{

constexpr int kTiltShiftRadiusRow = 0, kTiltShiftWidthRow = 1, kTiltShiftColourRow = 2, kTiltShiftLineRow = 3,
              kTiltShiftLayerRow = 4, kTiltShiftGeometryRow = 5;
constexpr int kTiltColorWidthRow = 0, kTiltColorIntensityRow = 1, kTiltColorLineRow = 2, kTiltColorTintRow = 3,
              kTiltColorLayerRow = 4, kTiltColorGeometryRow = 5;
constexpr int kTiltGammaBrightnessRow = 0, kTiltGammaSoftnessRow = 1, kTiltGammaLineRow = 2, kTiltGammaLayerRow = 3,
              kTiltGammaGeometryRow = 4;

// The catalogue's lines (x1, y1, x2, y2), which stand in for a line a preset spoilt.
constexpr float kTiltShiftDefaultLine[4] = {0.1f, 0.4f, 0.9f, 0.6f};
constexpr float kTiltColorDefaultLine[4] = {0.1f, 0.4f, 0.9f, 0.6f};
constexpr float kTiltGammaDefaultLine[4] = {0.1f, 1.0f, 0.9f, 1.0f};

// Farther than this (in picture sides) no line is meant; past it the squares of the
// distances would leave the float range.
constexpr float kTiltLineReach = 10000.0f;

// Pixels of a chunk whose distances are worked out together.
constexpr int kTiltChunk = MP_MixChunk::kSize;

// The distance of a pixel from the line through two points, the picture taken as the unit
// square: u = x (1 / width), v = y / height.
struct TiltLine {
    float x1, y1, dx, dy, m, inverseWidth, rows;

    TiltLine(int width, int height, const float *row, const float (&fallback)[4])
    {
        bool usable = true;
        for (int i = 0; i < 4; ++i)
            usable = usable && std::isfinite(row[i]) && std::fabs(row[i]) <= kTiltLineReach;
        const float *points = usable ? row : fallback;
        x1 = points[0];
        y1 = points[1];
        dx = points[2] - x1;
        dy = points[3] - y1;
        m = dx * dx + dy * dy;
        if (m <= 0.0f)
            m = 0.001f;
        inverseWidth = 1.0f / float(width);
        rows = float(height);
    }

    float distance(int x, int y) const
    {
        const float u = float(x) * inverseWidth;
        const float v = float(y) / rows;
        const float lambda = ((u - x1) * dx + (v - y1) * dy) / m; // the foot of the perpendicular
        const float ex = u - (lambda * dx + x1);
        const float ey = v - (lambda * dy + y1);
        return std::sqrt(ex * ex + ey * ey);
    }

    // The distances of pixels x0 .. x0 + count - 1 of row y.
    void distances(int x0, int y, int count, float (&d)[kTiltChunk]) const
    {
        for (int i = 0; i < count; ++i)
            d[i] = distance(x0 + i, y);
    }
};

// ---- Tilt Shift

struct TiltShiftTables {
    alignas(64) float sharpness[MP_TONE_TABLE_SIZE]; // (i / 65535)^e: the blur's share at 2d
    alignas(64) float colour[MP_TONE_TABLE_SIZE];    // ln(1 + i / 65535)^c / ln(2)^c
};

// The colour exponent of "Farbe": 2.5 p below the middle, 10 p - 3.75 from there on.
float tiltShiftColourExponent(float p)
{
    float t = MP_Clamp01(p);
    if (t < 0.5f)
        t = t * 0.25f;
    if (t >= 0.5f)
        t = t - 0.375f;
    return t * 10.0f;
}

// Pixels of a row whose kernel sums are taken side by side.
constexpr int kTiltShiftBlock = 8;
// Columns of a band worked row after row before the next ones.
constexpr int kTiltShiftTile = 512;

struct TiltShiftRun {
    const TiltShiftTables *tables;
    TiltLine line;
    const uint16_t *source = nullptr;
    // Per row and channel, sample (x, c) plus the entry `step` columns to its left: the
    // sum of a row's samples x, x - step, x - 2 step, ... down to the row's start. Sums of
    // a stretch of columns on the step's grid are differences of two entries; they wrap in
    // 32 bits, which leaves each difference exact (a stretch holds at most 1001 samples).
    const uint32_t *prefix = nullptr;
    const int16_t *halfWidths = nullptr; // lx at row offset 0
    int width = 0, height = 0, reach = 1, step = 1;
    int widest = 0;          // the widest half-width of the kernel's rows on the step's grid
    bool narrowSums = false; // the whole kernel's sums fit 32 bits

    // The kernel rows ky = -reach + k step inside the picture around row y: k in [first, end).
    void gridRows(int y, int &first, int &end) const
    {
        first = y < reach ? (reach - y + step - 1) / step : 0;
        end = (std::min(reach, height - 1 - y) + reach) / step + 1;
    }

    // The integer sums of the stepped kernel around (x, y) and their sample count: rows
    // -reach .. reach, columns -lx .. lx of each row, both on the step's grid from their
    // first offset, cut where they leave the picture.
    int boxSums(int x, int y, uint64_t (&sum)[3]) const
    {
        sum[0] = sum[1] = sum[2] = 0;
        int count = 0;
        int first, end;
        gridRows(y, first, end);
        const size_t rowValues = size_t(width) * 3;
        for (int k = first; k < end; ++k) {
            const int ky = -reach + k * step;
            const int hw = halfWidths[ky];
            int kx = -hw;
            if (x + kx < 0)
                kx += step * ((-(x + kx) + step - 1) / step);
            const int lastColumn = std::min(hw, width - 1 - x);
            if (kx > lastColumn)
                continue;
            const int more = (lastColumn - kx) / step;
            const int firstX = x + kx, lastX = firstX + more * step;
            const uint32_t *row = prefix + size_t(y + ky) * rowValues;
            const uint32_t *high = row + size_t(lastX) * 3;
            if (firstX >= step) {
                const uint32_t *low = row + size_t(firstX - step) * 3;
                for (int c = 0; c < 3; ++c)
                    sum[c] += uint32_t(high[c] - low[c]);
            } else {
                for (int c = 0; c < 3; ++c)
                    sum[c] += high[c];
            }
            count += more + 1;
        }
        return count;
    }

    // boxSums of the pixels x .. x + kTiltShiftBlock - 1 of row y, whose kernels lie
    // between the picture's sides (x >= widest + step, x + block - 1 + widest < width):
    // each row of their kernels is a stretch at the same offsets, so the sums of the
    // block are differences of two runs of adjacent entries. sums[3 j + c] for pixel j.
    // Sum is uint32_t where the whole kernel holds at most 65537 samples (its sums then
    // stay below 2^32), else uint64_t.
    template <class Sum> int blockSums(int x, int y, Sum (&sums)[3 * kTiltShiftBlock]) const
    {
        for (Sum &s : sums)
            s = 0;
        int count = 0;
        int first, end;
        gridRows(y, first, end);
        const size_t rowValues = size_t(width) * 3;
        for (int k = first; k < end; ++k) {
            const int ky = -reach + k * step;
            const int hw = halfWidths[ky];
            if (hw < 0)
                continue;
            const int more = (2 * hw) / step;
            const uint32_t *row = prefix + size_t(y + ky) * rowValues;
            const uint32_t *high = row + size_t(x - hw + more * step) * 3;
            const uint32_t *low = row + size_t(x - hw - step) * 3;
            for (int j = 0; j < 3 * kTiltShiftBlock; ++j)
                sums[j] += uint32_t(high[j] - low[j]);
            count += more + 1;
        }
        return count;
    }

    // The blur of pixel i: its share w, or 0 where nothing is blurred (near the line, or a
    // kernel that meets no sample: a loop step wider than the rest of the picture, which
    // would divide by nothing), and the kernel's mean on the 0..1 scale.
    template <class Sum>
    static void keepMean(float w, int n, const Sum *sum, float (&share)[kTiltChunk], float (&mean)[3][kTiltChunk],
                         int i)
    {
        if (w > 0.025f && n > 0) {
            const float scale = MP_INV_65535 / float(n);
            share[i] = w;
            for (int ch = 0; ch < 3; ++ch)
                mean[ch][i] = float(sum[ch]) * scale;
        } else {
            share[i] = 0.0f;
            for (int ch = 0; ch < 3; ++ch)
                mean[ch][i] = 0.0f;
        }
    }

    // The results in 0..1 of pixels x0 .. x0 + count - 1 of row y.
    void chunk(int x0, int y, int count, float (&out)[3][kTiltChunk]) const
    {
        alignas(64) float share[kTiltChunk];
        alignas(64) float mean[3][kTiltChunk];
        line.distances(x0, y, count, share);
        const float *sharpness = tables->sharpness;
        for (int i = 0; i < count; ++i)
            share[i] = sharpness[MP_ToneIndex(MP_MinF(2.0f * share[i], 1.0f))];
        for (int i = 0; i < count;) {
            const int x = x0 + i;
            if (i + kTiltShiftBlock <= count && x >= widest + step && x + kTiltShiftBlock - 1 + widest < width) {
                bool blurred = false;
                for (int j = 0; j < kTiltShiftBlock; ++j)
                    blurred = blurred || share[i + j] > 0.025f;
                if (narrowSums) {
                    alignas(64) uint32_t sums[3 * kTiltShiftBlock];
                    const int n = blurred ? blockSums(x, y, sums) : 0;
                    for (int j = 0; j < kTiltShiftBlock; ++j)
                        keepMean(share[i + j], n, sums + 3 * j, share, mean, i + j);
                } else {
                    alignas(64) uint64_t sums[3 * kTiltShiftBlock];
                    const int n = blurred ? blockSums(x, y, sums) : 0;
                    for (int j = 0; j < kTiltShiftBlock; ++j)
                        keepMean(share[i + j], n, sums + 3 * j, share, mean, i + j);
                }
                i += kTiltShiftBlock;
            } else {
                uint64_t sum[3] = {};
                const int n = share[i] > 0.025f ? boxSums(x, y, sum) : 0;
                keepMean(share[i], n, sum, share, mean, i);
                ++i;
            }
        }
        // The source blended three times in a row towards the mean (w = 0 keeps it exactly),
        // then the colour curve scaled back to the channel sum.
        const uint16_t *px = source + (size_t(y) * size_t(width) + size_t(x0)) * 3;
        const MP_Table16<float> &curve = MP_AsTable16(tables->colour);
        for (int i = 0; i < count; ++i) {
            const float keep = 1.0f - share[i];
            float c[3];
            for (int ch = 0; ch < 3; ++ch) {
                const float wa = share[i] * mean[ch][i];
                c[ch] = keep * (keep * (keep * (float(px[3 * i + ch]) * MP_INV_65535) + wa) + wa) + wa;
            }
            const float n0 = curve[MP_ToneIndex(c[0])], n1 = curve[MP_ToneIndex(c[1])], n2 = curve[MP_ToneIndex(c[2])];
            const float curved = n0 + n1 + n2;
            const float k = curved > 0.0f ? (c[0] + c[1] + c[2]) / curved : 1.0f;
            out[0][i] = MP_MinF(1.0f, n0 * k);
            out[1][i] = MP_MinF(1.0f, n1 * k);
            out[2][i] = MP_MinF(1.0f, n2 * k);
        }
    }
};

// ---- Farbverlauf

struct TiltColorRun {
    TiltLine line;
    float gain;      // 2 "Breite": Q = min(1, 2 gain d)
    float intensity; // the share of the luminance given back
    float tint[3];
    float lumr, lumg, lumb;

    float shareAt(float d) const { return MP_MinF(1.0f, 2.0f * gain * d); }

    // The colours of a chunk in 0..1 units.
    void unitChunk(int x0, int y, const float (&in)[3][kTiltChunk], float (&out)[3][kTiltChunk], int count) const
    {
        alignas(64) float d[kTiltChunk];
        line.distances(x0, y, count, d);
        for (int i = 0; i < count; ++i) {
            const float q = shareAt(d[i]);
            const float lum = lumr * in[0][i] + lumg * in[1][i] + lumb * in[2][i];
            const float r = lum * tint[0] * q + (1.0f - q) * in[0][i];
            const float g = lum * tint[1] * q + (1.0f - q) * in[1][i];
            const float b = lum * tint[2] * q + (1.0f - q) * in[2][i];
            const float k = (1.0f - intensity) + intensity * lum / (lumr * r + lumg * g + lumb * b + 0.001f);
            out[0][i] = MP_MinF(1.0f, r * k);
            out[1][i] = MP_MinF(1.0f, g * k);
            out[2][i] = MP_MinF(1.0f, b * k);
        }
    }

    // The same on the samples themselves: luminances on the 0..1 scale, colours in 16-bit
    // units.
    void sampleChunk(int x0, int y, const float (&in)[3][kTiltChunk], float (&out)[3][kTiltChunk], int count) const
    {
        alignas(64) float d[kTiltChunk];
        line.distances(x0, y, count, d);
        const float wr = lumr / 65535.0f, wg = lumg / 65535.0f, wb = lumb / 65535.0f;
        const float tr = tint[0] * 65535.0f, tg = tint[1] * 65535.0f, tb = tint[2] * 65535.0f;
        for (int i = 0; i < count; ++i) {
            const float q = shareAt(d[i]);
            const float lum = wr * in[0][i] + wg * in[1][i] + wb * in[2][i];
            const float r = (1.0f - q) * in[0][i] + lum * q * tr;
            const float g = (1.0f - q) * in[1][i] + lum * q * tg;
            const float b = (1.0f - q) * in[2][i] + lum * q * tb;
            const float k = (1.0f - intensity) + intensity * lum / (wr * r + wg * g + wb * b + 0.001f);
            out[0][i] = MP_MinF(65535.0f, r * k);
            out[1][i] = MP_MinF(65535.0f, g * k);
            out[2][i] = MP_MinF(65535.0f, b * k);
        }
    }
};

// A 16-bit store of a result in sample units, truncated; what the arithmetic cannot give
// for sane weights (below 0, no number) ends at 0.
inline constexpr auto kTiltSampleStore = [](float x) {
    return uint16_t(x > 0.0f ? (x < 65535.0f ? int(x) : 65535) : 0);
};

// ---- Helligkeitsverlauf

struct TiltGammaRun {
    TiltLine line;
    float softness; // K = min(1, (d^2)^softness)

    // The curve's share K of pixels x0 .. x0 + count - 1 of row y.
    void shares(int x0, int y, int count, float (&k)[kTiltChunk]) const
    {
        alignas(64) float squares[kTiltChunk];
        alignas(64) float exponents[kTiltChunk];
        line.distances(x0, y, count, squares);
        for (int i = 0; i < count; ++i) {
            squares[i] = squares[i] * squares[i];
            exponents[i] = softness;
        }
        MP_PowRow(squares, 1.0f, exponents, k, count);
        for (int i = 0; i < count; ++i)
            k[i] = MP_MinF(1.0f, k[i]);
    }
};

// In place, an aborted run leaves bands unwritten: it must not answer as done.
int32_t tiltRunResult()
{
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelTiltShift(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    const MP_SteppedReach stepped =
        MP_StepReach(MP_SliderReach(params, kTiltShiftRadiusRow, float(MP_MAX_BL_KERNELSIZE), 500.0f), params);
    const float exponent = MP_Clamp01(params->p[kTiltShiftWidthRow][0]) * 3.99f + MP_EPSILON;
    const float colourExponent = tiltShiftColourExponent(params->p[kTiltShiftColourRow][0]);

    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    const MP_WorkBuffer sums = MP_GetWorkBuffer<uint32_t>(pixels * 3);
    std::unique_ptr<TiltShiftTables> tables(new (std::nothrow) TiltShiftTables);
    if (!result || !sums || !tables)
        return MP_OUTOFMEMORY;

    uint16_t *built = result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kTiltShiftLayerRow, kTiltShiftGeometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    TiltShiftTables &curves = *tables;
    const float colourNorm = 1.0f / std::pow(std::log(2.0f), colourExponent);
    MP_RunTableSlices(MP_UI_GetThreadCount(), [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            const float v = float(i) * MP_INV_65535;
            curves.sharpness[i] = std::pow(v, exponent);
            curves.colour[i] = std::pow(std::log(1.0f + v), colourExponent) * colourNorm;
        }
    });

    uint32_t *prefix = sums.as<uint32_t>();
    const int step = stepped.step;
    const size_t rowValues = size_t(width) * 3;
    MP_RunSinglePass(height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const uint16_t *in = source + size_t(y) * rowValues;
            uint32_t *out = prefix + size_t(y) * rowValues;
            const size_t lag = size_t(std::min(step, width)) * 3;
            for (size_t i = 0; i < lag; ++i)
                out[i] = in[i];
            for (size_t i = lag; i < rowValues; ++i)
                out[i] = in[i] + out[i - size_t(step) * 3];
        }
    });

    const int16_t *halfWidths = params->lx + MP_MAX_KERNEL_HEIGHT;
    int widest = 0;
    int64_t kernelSamples = 0;
    for (int ky = -stepped.reach; ky <= stepped.reach; ky += step) {
        widest = std::max(widest, int(halfWidths[ky]));
        if (halfWidths[ky] >= 0)
            kernelSamples += (2 * halfWidths[ky]) / step + 1;
    }
    TiltShiftRun run{&curves, TiltLine(width, height, params->p[kTiltShiftLineRow], kTiltShiftDefaultLine)};
    run.source = source;
    run.prefix = prefix;
    run.halfWidths = halfWidths;
    run.width = width;
    run.height = height;
    run.reach = stepped.reach;
    run.step = step;
    run.widest = widest;
    run.narrowSums = kernelSamples <= 65537;
    // The rows of a band in tiles of columns: a kernel reads rows far above and below its
    // pixel, and within a tile those rows stay in the cache for the band's next rows.
    const bool mix = frame.mixNeeded(), geometry = params->geometry_needed != 0;
    const int mode = frame.layerMode();
    const float opacity = frame.opacity();
    MP_RunRowPasses(height, 1, [&](int firstRow, int endRow) {
        alignas(64) float out[3][kTiltChunk];
        alignas(64) float shapes[kTiltChunk];
        for (int tile = 0; tile < width; tile += kTiltShiftTile) {
            const int tileEnd = std::min(width, tile + kTiltShiftTile);
            for (int y = firstRow; y < endRow; ++y)
                for (int x0 = tile; x0 < tileEnd; x0 += kTiltChunk) {
                    const int count = std::min(kTiltChunk, tileEnd - x0);
                    run.chunk(x0, y, count, out);
                    const size_t at = (size_t(y) * size_t(width) + size_t(x0)) * 3;
                    uint16_t *dst = built + at;
                    if (!mix) {
                        for (int i = 0; i < count; ++i)
                            for (int c = 0; c < 3; ++c)
                                dst[3 * i + c] = MP_StoreUnit(out[c][i]);
                        continue;
                    }
                    if (geometry)
                        MP_calcGeometryRowOpacity(y, x0, x0 + count, params, shapes);
                    for (int i = 0; i < count; ++i) {
                        const MP_Color mixed = MP_FinalMixColor(MP_ColorFromRGB16(source + at + 3 * size_t(i)),
                                                                {out[0][i], out[1][i], out[2][i]},
                                                                geometry ? shapes[i] : 1.0f, mode, opacity);
                        MP_StoreRGB16(mixed, dst + 3 * i);
                    }
                }
        }
    });
    return MP_CopyBuiltResult(destination, built, size_t(width) * size_t(height));
}

int32_t MP_calcPixelTiltColor(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    MP_OperatorFrame frame(width, height, source, destination, params, kTiltColorLayerRow, kTiltColorGeometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const float *tint = params->p[kTiltColorTintRow];
    const TiltColorRun run{TiltLine(width, height, params->p[kTiltColorLineRow], kTiltColorDefaultLine),
                           2.0f * MP_Clamp01(params->p[kTiltColorWidthRow][0]),
                           MP_Clamp01(params->p[kTiltColorIntensityRow][0]),
                           {MP_Clamp01(tint[2]), MP_Clamp01(tint[3]), MP_Clamp01(tint[4])},
                           params->lumr,
                           params->lumg,
                           params->lumb};
    if (frame.mixNeeded())
        frame.runMixedBlocks([&](int x0, int y, const float(&in)[3][kTiltChunk], float(&out)[3][kTiltChunk],
                                 int count) { run.unitChunk(x0, y, in, out, count); },
                             8);
    else
        frame.runSampleBlocks([&](int x0, int y, const float(&in)[3][kTiltChunk], float(&out)[3][kTiltChunk],
                                  int count) { run.sampleChunk(x0, y, in, out, count); },
                              kTiltSampleStore, 8);
    return tiltRunResult();
}

int32_t MP_calcPixelTiltGamma(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    float g = (1.0f - MP_Clamp01(params->p[kTiltGammaBrightnessRow][0])) * 1.8f + 0.1f;
    if (g > 1.0f)
        g = g * g * g;
    const TiltGammaRun run{TiltLine(width, height, params->p[kTiltGammaLineRow], kTiltGammaDefaultLine),
                           (2.0f * MP_Clamp01(params->p[kTiltGammaSoftnessRow][0]) + 1.0f) * 0.5f};

    MP_OperatorFrame frame(width, height, source, destination, params, kTiltGammaLayerRow, kTiltGammaGeometryRow);
    const int slices = MP_UI_GetThreadCount();
    if (frame.mixNeeded()) {
        // 0 stays 0 on this curve.
        std::unique_ptr<float[]> table(new (std::nothrow) float[MP_TONE_TABLE_SIZE]);
        if (!table)
            return MP_OUTOFMEMORY;
        if (width <= 0 || height <= 0)
            return MP_SUCCESS;
        float *curve = table.get();
        MP_RunTableSlices(slices, [=](int first, int end) {
            for (int i = first; i < end; ++i)
                curve[i] = std::pow(float(i) * MP_INV_65535, g);
        });
        const MP_Table16<float> &curveOf = MP_AsTable16(curve);
        frame.runMixedBlocks(
            [&](int x0, int y, const float(&in)[3][kTiltChunk], float(&out)[3][kTiltChunk], int count) {
                alignas(64) float k[kTiltChunk];
                run.shares(x0, y, count, k);
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < count; ++i)
                        out[c][i] = k[i] * curveOf[MP_ToneIndex(in[c][i])] + (1.0f - k[i]) * in[c][i];
            },
            8);
        return tiltRunResult();
    }

    // In 16-bit units and 14-bit shares. The curve starts at 1 / 65535 rather than 0, so
    // that far from the line a black value lifts as a dark one does.
    std::unique_ptr<int32_t[]> table(new (std::nothrow) int32_t[MP_TONE_TABLE_SIZE]);
    if (!table)
        return MP_OUTOFMEMORY;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    int32_t *curve = table.get();
    MP_RunTableSlices(slices, [=](int first, int end) {
        for (int i = first; i < end; ++i)
            curve[i] = int32_t(std::pow(float(std::max(1, i)) * MP_INV_65535, g) * 65535.0f);
    });
    const MP_Table16<int32_t> &curveOf = MP_AsTable16(curve);
    const size_t rowValues = size_t(width) * 3;
    frame.runRows(
        [&](int firstRow, int endRow) {
            alignas(64) float k[kTiltChunk];
            for (int y = firstRow; y < endRow; ++y) {
                for (int x0 = 0; x0 < width; x0 += kTiltChunk) {
                    const int count = std::min(kTiltChunk, width - x0);
                    run.shares(x0, y, count, k);
                    const size_t at = size_t(y) * rowValues + size_t(x0) * 3;
                    const uint16_t *in = source + at;
                    uint16_t *out = destination + at;
                    for (int i = 0; i < count; ++i) {
                        const int32_t share = int32_t(k[i] * 16384.0f);
                        for (int c = 0; c < 3; ++c) {
                            const int32_t v = in[3 * i + c];
                            out[3 * i + c] = uint16_t((curveOf[v] * share + v * (16384 - share)) >> 14);
                        }
                    }
                }
            }
        },
        8);
    return tiltRunResult();
}
