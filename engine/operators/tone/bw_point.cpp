#include "operators/tone/bw_point.h"

#include "core/engine_buffers.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/operator_frame.h"

#include <memory>
#include <new>

namespace
{

constexpr uint64_t kBwPointTableBytes = uint64_t(MP_TONE_TABLE_SIZE) * sizeof(uint16_t);

// Layer-effect and geometry rows of the three catalogue operators.
constexpr int kManualLayerRow = 2, kManualGeometryRow = 3;
constexpr int kAutomaticLayerRow = 0, kAutomaticGeometryRow = 1;
constexpr int kRGBLayerRow = 6, kRGBGeometryRow = 7;

// Black points stop just below middle grey and white points just above it, so the
// manual operators always stretch over at least 0.002.
inline float blackPoint(float slider)
{
    return slider * 0.499f;
}

inline float whitePoint(float slider)
{
    return slider * 0.499f + 0.501f;
}

void buildTable(uint16_t *table, float lummin, float lummax, int slices)
{
    MP_RunTableSlices(slices, [=](int first, int end) { MP_CalcBWPointTable(first, end, lummin, lummax, table); });
}

// value(i) for every channel index i of the image, in one pass of one band per engine
// thread.
template <class ValueFn> void mapValues(int width, int height, ValueFn value)
{
    MP_RunSinglePass(height, [=](int firstRow, int endRow) {
        const size_t first = size_t(firstRow) * size_t(width) * 3;
        const size_t end = size_t(endRow) * size_t(width) * 3;
        for (size_t i = first; i < end; ++i)
            value(i);
    });
}

// The pixel pass of the catalogue operators: red, green and blue each through their own
// table (the same one three times for the grey stretches). The mixing task takes the
// looked-up value as the processed colour; the fast task stores it as it stands.
void applyTables(MP_OperatorFrame &frame, const uint16_t *source, uint16_t *destination, const uint16_t *red,
                 const uint16_t *green, const uint16_t *blue)
{
    if (frame.mixNeeded()) {
        // The processed values per level as floats, in the fixed tone tables A, B and C:
        // look-ups from fixed tables vectorise.
        MP_ToneTableSet &tones = MP_CalcToneTables();
        MP_RunTableSlices(MP_ToneTableSlices(), [=, &tones](int first, int end) {
            for (int i = first; i < end; ++i) {
                tones[0][i] = float(red[i]) * MP_CURVE_K;
                tones[1][i] = float(green[i]) * MP_CURVE_K;
                tones[2][i] = float(blue[i]) * MP_CURVE_K;
            }
        });
        frame.runMixed(
            [&tones](int, int, const uint16_t *px) {
                return MP_Color{tones[0][px[0]], tones[1][px[1]], tones[2][px[2]]};
            },
            0);
        return;
    }
    const int width = frame.width();
    if (red == green && green == blue) {
        mapValues(width, frame.height(), [=](size_t i) { destination[i] = red[source[i]]; });
        return;
    }
    MP_RunSinglePass(frame.height(), [=](int firstRow, int endRow) {
        const size_t first = size_t(firstRow) * size_t(width) * 3;
        const size_t end = size_t(endRow) * size_t(width) * 3;
        for (size_t i = first; i < end; i += 3) {
            destination[i] = red[source[i]];
            destination[i + 1] = green[source[i + 1]];
            destination[i + 2] = blue[source[i + 2]];
        }
    });
}

} // namespace

void MP_CalcBWPointTable(int first, int end, float lummin, float lummax, uint16_t *table)
{
    const float range = lummax - lummin;
    if (!(range > 0.0f)) {
        for (int i = first; i < end; ++i)
            table[i] = uint16_t(i);
        return;
    }
    const float scale = 1.0f / range;
    for (int i = first; i < end; ++i)
        table[i] = uint16_t(MP_BWPointLevel(float(i), lummin, scale));
}

int32_t MP_calcPixelbwpoint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                            MP_Params *params)
{
    std::unique_ptr<uint16_t[]> table(new (std::nothrow) uint16_t[MP_TONE_TABLE_SIZE]);
    if (!table)
        return MP_OUTOFMEMORY;
    const uint16_t *lut = table.get();
    buildTable(table.get(), params->lummin, params->lummax, MP_ToneTableSlices());
    mapValues(width, height, [=](size_t i) { destination[i] = lut[source[i]]; });
    return MP_SUCCESS;
}

int32_t MP_CalcHalfBWPoint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                           MP_Params *params)
{
    auto *table = static_cast<uint16_t *>(MP_GetScratchBuffer(kBwPointTableBytes));
    if (!table)
        return MP_OUTOFMEMORY;
    buildTable(table, params->lummin, params->lummax, MP_ToneTableSlices());
    mapValues(width, height, [=](size_t i) {
        const int x = source[i];
        destination[i] = uint16_t((table[x] + x) >> 1);
    });
    return MP_SUCCESS;
}

int32_t MP_calcPixelmanualbwpoint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    auto *table = static_cast<uint16_t *>(MP_GetScratchBuffer(kBwPointTableBytes));
    if (!table) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }
    MP_OperatorFrame frame(width, height, source, destination, params, kManualLayerRow, kManualGeometryRow);
    // Callers read the points back from the record.
    params->lummin = blackPoint(params->p[0][0]);
    params->lummax = whitePoint(params->p[1][0]);
    buildTable(table, params->lummin, params->lummax, MP_UI_GetThreadCount());
    applyTables(frame, source, destination, table, table, table);
    frame.reportDone();
    return MP_SUCCESS;
}

int32_t MP_calcPixelautomaticbwpoint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params)
{
    auto *table = static_cast<uint16_t *>(MP_GetScratchBuffer(kBwPointTableBytes));
    if (!table)
        return MP_OUTOFMEMORY;
    MP_OperatorFrame frame(width, height, source, destination, params, kAutomaticLayerRow, kAutomaticGeometryRow);
    buildTable(table, params->lummin, params->lummax, MP_UI_GetThreadCount());
    applyTables(frame, source, destination, table, table, table);
    return MP_SUCCESS;
}

int32_t MP_calcPixelManualRGBpoint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    auto *tables = static_cast<uint16_t *>(MP_GetScratchBuffer(3 * kBwPointTableBytes));
    if (!tables)
        return MP_OUTOFMEMORY;
    MP_OperatorFrame frame(width, height, source, destination, params, kRGBLayerRow, kRGBGeometryRow);
    // Rows 0..5 hold black and white of red, green and blue in turn; the record keeps the
    // pair of the last channel built.
    for (int channel = 0; channel < 3; ++channel) {
        params->lummin = blackPoint(params->p[2 * channel][0]);
        params->lummax = whitePoint(params->p[2 * channel + 1][0]);
        buildTable(tables + channel * MP_TONE_TABLE_SIZE, params->lummin, params->lummax, MP_UI_GetThreadCount());
    }
    applyTables(frame, source, destination, tables, tables + MP_TONE_TABLE_SIZE, tables + 2 * MP_TONE_TABLE_SIZE);
    return MP_SUCCESS;
}
