#include "operators/tone/gradation_curves.h"

#include "core/chained_steps.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace
{

constexpr int kSingleLayerRow = 1, kSingleGeometryRow = 2;
constexpr int kGradationCurvesChannelLayerRow = 3, kGradationCurvesChannelGeometryRow = 4;
constexpr uint64_t kGradationCurvesTableBytes = uint64_t(MP_TONE_TABLE_SIZE) * sizeof(float);

// The gain table of MP_calcPixelGradationLagrange, which composites chain so often that
// it keeps a table of its own instead of the scratch buffer.
MP_CalcLocal<float[MP_TONE_TABLE_SIZE]> g_gradationGains;

// The single pass of the plain curve, or passes of T bands reporting every 8th.
enum class Bands { SinglePass, Passes };

void squareCurveRows(MP_Params *params, int rows)
{
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i < 12; ++i)
            params->p[row][i] *= params->p[row][i];
}

void buildGainTables(MP_Params *params, float *const *tables, int count)
{
    const float *rows[3] = {params->p[0], params->p[1], params->p[2]};
    MP_MT_GainTablesFromCurveRows(rows, tables, count);
}

inline uint16_t scaledSample(float v, float gain)
{
    return uint16_t(int(std::min(65535.0f, v * gain)));
}

// The pixels through gain tables red, green and blue (one table three times for a single
// curve), looked up at the pixel's luminance index. The colour map is decided once per run,
// so that the loops without it hold no test per pixel and vectorise.
void applyGains(MP_OperatorFrame &frame, const uint16_t *source, uint16_t *destination, const float *redGains,
                const float *greenGains, const float *blueGains, const MP_FrameColourMap *map, Bands bands)
{
    const MP_Params *params = frame.params();
    const size_t width = size_t(frame.width());
    const MP_Table16<float> &red = MP_AsTable16(redGains);
    const MP_Table16<float> &green = MP_AsTable16(greenGains);
    const MP_Table16<float> &blue = MP_AsTable16(blueGains);
    const bool mapped = map && map->weightsOf(0) != nullptr;

    // The tables by value: the closure's copies are plainly loop-invariant.
    const auto gained = [red = &red, green = &green, blue = &blue](const MP_Color &c, int i) {
        return MP_Color{std::min(1.0f, c.r * (*red)[i]), std::min(1.0f, c.g * (*green)[i]),
                        std::min(1.0f, c.b * (*blue)[i])};
    };
    if (frame.mixNeeded()) {
        const auto run = [&](auto &&pixel) {
            if (bands == Bands::SinglePass)
                frame.runMixedCapped(pixel);
            else
                frame.runMixed(pixel, 8);
        };
        if (mapped)
            run([&](int x, int y, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                return gained(c, MP_LuminanceIndex(params, c, map->weightsOf(size_t(y) * width + size_t(x))));
            });
        else
            run([&](int, int, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                return gained(c, MP_LuminanceIndex(params, c, nullptr));
            });
        return;
    }

    const auto store = [&](const uint16_t *px, int i, uint16_t *out) {
        out[0] = scaledSample(px[0], red[i]);
        out[1] = scaledSample(px[1], green[i]);
        out[2] = scaledSample(px[2], blue[i]);
    };
    const auto mappedRows = [&](int firstRow, int endRow) {
        for (size_t p = size_t(firstRow) * width; p < size_t(endRow) * width; ++p) {
            const uint16_t *px = source + 3 * p;
            store(px, MP_LuminanceIndex(params, MP_ColorFromRGB16(px), map->weightsOf(p)), destination + 3 * p);
        }
    };
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    // In float chunks, so that the loop vectorises in place too; the scaled samples are
    // whole numbers, stored as they are.
    const auto plainPixel = [red = &red, green = &green, blue = &blue, lumr, lumg, lumb](float r, float g, float b) {
        // MP_SampleLuminanceIndex with the weights held in registers.
        const int i = int(lumr * r + lumg * g + lumb * b) & 0xFFFF;
        return MP_Color{float(scaledSample(r, (*red)[i])), float(scaledSample(g, (*green)[i])),
                        float(scaledSample(b, (*blue)[i]))};
    };
    const auto plainRows = [&](int firstRow, int endRow) {
        MP_SampleChunkRows(source, destination, int(width), firstRow, endRow, plainPixel,
                           [](float x) { return uint16_t(x); });
    };
    if (bands == Bands::SinglePass) {
        if (mapped)
            frame.runRowsCapped(mappedRows);
        else
            frame.runRowsCapped(plainRows);
    } else {
        if (mapped)
            frame.runRows(mappedRows, 8);
        else
            frame.runRows(plainRows, 8);
    }
}

int32_t runChannelCurves(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, MP_Params *params)
{
    auto *gains = static_cast<float *>(MP_GetScratchBuffer(3 * kGradationCurvesTableBytes));
    if (!gains)
        return MP_OUTOFMEMORY;
    MP_OperatorFrame frame(width, height, source, destination, params, kGradationCurvesChannelLayerRow,
                           kGradationCurvesChannelGeometryRow);
    float *const tables[3] = {gains, gains + MP_TONE_TABLE_SIZE, gains + 2 * MP_TONE_TABLE_SIZE};
    buildGainTables(params, tables, 3);
    applyGains(frame, source, destination, tables[0], tables[1], tables[2], nullptr, Bands::Passes);
    return MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelGradationLagrange(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                      int32_t, MP_Params *params)
{
    MP_FrameColourMap map;
    if (MP_UI_GetOptionBits() > 0 && map.allocate(width, height))
        map.fill(source, width, height);
    MP_OperatorFrame frame(width, height, source, destination, params, kSingleLayerRow, kSingleGeometryRow);
    float *const gainTable = g_gradationGains.get();
    float *const tables[1] = {gainTable};
    buildGainTables(params, tables, 1);
    applyGains(frame, source, destination, gainTable, gainTable, gainTable, &map, Bands::SinglePass);
    frame.reportDone();
    return MP_SUCCESS;
}

int32_t MP_calcPixelGradationLagrangeRepeated(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel,
                                              const MP_Params *params, int times)
{
    // The frame prepares its record's geometry row in place: every run gets a copy.
    const auto fresh = [params] { return std::make_unique<MP_Params>(*params); };
    const std::unique_ptr<MP_Params> record = fresh();
    MP_OperatorFrame frame(width, height, source, destination, record.get(), kSingleLayerRow, kSingleGeometryRow);
    if (times < 2 || times > 4 || frame.mixNeeded() || MP_UI_GetOptionBits() > 0) {
        // A mix or a colour map of each run's own source: the runs one after the other.
        for (int run = 0; run < times; ++run)
            MP_ChainedStep(MP_calcPixelGradationLagrange(width, height, run == 0 ? source : destination, destination,
                                                         sourceBytesPerPixel, destinationBytesPerPixel, fresh().get()));
        return MP_SUCCESS;
    }
    float *const gainTable = g_gradationGains.get();
    float *const tables[1] = {gainTable};
    buildGainTables(record.get(), tables, 1);
    const MP_Table16<float> &gains = MP_AsTable16(gainTable);
    const float lumr = record->lumr, lumg = record->lumg, lumb = record->lumb;
    // Each run as the direct rows compute it: the gain at the 16-bit samples' luminance
    // index, the scaled samples stored as 16-bit values before the next run reads them.
    // The count of runs a constant of the pixel loop, whose inner loop then unrolls and
    // which vectorises.
    const auto runRows = [&](auto count) {
        const auto runs = [&gains, lumr, lumg, lumb](float r, float g, float b) {
#pragma GCC unroll 4
            for (int run = 0; run < decltype(count)::value; ++run) {
                const float gain = gains[int(lumr * r + lumg * g + lumb * b) & 0xFFFF];
                r = float(scaledSample(r, gain));
                g = float(scaledSample(g, gain));
                b = float(scaledSample(b, gain));
            }
            return MP_Color{r, g, b};
        };
        frame.runRowsCapped([&](int firstRow, int endRow) {
            MP_SampleChunkRows(source, destination, width, firstRow, endRow, runs, [](float x) { return uint16_t(x); });
        });
    };
    if (times == 2)
        runRows(std::integral_constant<int, 2>{});
    else if (times == 3)
        runRows(std::integral_constant<int, 3>{});
    else
        runRows(std::integral_constant<int, 4>{});
    for (int run = 0; run < times; ++run)
        frame.reportDone();
    return MP_SUCCESS;
}

int32_t MP_calcPixelLogGradationLagrange(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                         int32_t, int32_t, MP_Params *params)
{
    squareCurveRows(params, 1);
    auto *gains = static_cast<float *>(MP_GetScratchBuffer(kGradationCurvesTableBytes));
    MP_FrameColourMap map;
    if (!gains || !map.allocate(width, height))
        return MP_OUTOFMEMORY;
    map.fill(source, width, height);
    MP_OperatorFrame frame(width, height, source, destination, params, kSingleLayerRow, kSingleGeometryRow);
    float *const tables[1] = {gains};
    buildGainTables(params, tables, 1);
    applyGains(frame, source, destination, gains, gains, gains, &map, Bands::Passes);
    return MP_SUCCESS;
}

int32_t MP_calcPixelColorGradation(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    return runChannelCurves(width, height, source, destination, params);
}

int32_t MP_calcPixelLogColorGradation(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                      int32_t, MP_Params *params)
{
    squareCurveRows(params, 3);
    return runChannelCurves(width, height, source, destination, params);
}
