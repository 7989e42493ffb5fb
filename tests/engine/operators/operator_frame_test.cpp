#include "operators/operator_frame.h"

#include "operators/effects/chromatic_move.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/glass_wave.h"
#include "operators/effects/offset_mirrors.h"
#include "operators/effects/relief_shading.h"
#include "operators/effects/rotate_zoom.h"
#include "operators/effects/two_tone.h"
#include "operators/styles/mandelbrot.h"

#include "core/color_math.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/progress.h"
#include "core/tone_curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace operator_frame_test
{

constexpr int kLayerRow = 2;
constexpr int kGeometryRow = 3;

class OperatorFrame : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
    static void TearDownTestSuite() { MP_FreeGeometrySetBuffers(); }
};

MP_Params layerParams(float mode, float opacityPercent)
{
    MP_Params params{};
    params.p[kLayerRow][0] = mode;
    params.p[kLayerRow][1] = opacityPercent;
    return params;
}

void addShape(MP_Params &params, int index, float direction, float cx, float cy, float radius, float intensity = 1.0f)
{
    const float set[8] = {direction, radius, radius, 0.5f, 0.5f, intensity, cx, cy};
    std::copy(set, set + 8, params.p[kGeometryRow] + 8 * index);
}

TEST_F(OperatorFrame, MixIsNeededForALayerModeAPartialOpacityOrGeometry)
{
    struct Case {
        float mode;
        float opacity;
        bool shape;
        bool mixNeeded;
    };
    const Case cases[] = {
        {0, 100, false, false},  {1, 100, false, true},     {0, 99.9f, false, true},
        {-3, 100, false, false}, {0.9f, 100, false, false}, {0, 100, true, true},
    };
    uint16_t pixel[3] = {};
    for (const Case &c : cases) {
        MP_Params params = layerParams(c.mode, c.opacity);
        if (c.shape)
            addShape(params, 0, 1, 0.5f, 0.5f, 0.3f);
        MP_OperatorFrame frame(1, 1, pixel, pixel, &params, kLayerRow, kGeometryRow);
        EXPECT_EQ(frame.mixNeeded(), c.mixNeeded) << "mode " << c.mode << ", opacity " << c.opacity;
    }
    // D and E form one table over a signed difference.
    EXPECT_EQ(&MP_CalcToneTables()[3][0] + MP_TONE_TABLE_SIZE, &MP_CalcToneTables()[4][0]);
}

TEST_F(OperatorFrame, WithoutMixTheDestinationIsTheProcessedImage)
{
    std::vector<uint16_t> source(5 * 3 * 3, 100), processed(5 * 3 * 3), destination(5 * 3 * 3, 0);
    for (size_t i = 0; i < processed.size(); ++i)
        processed[i] = uint16_t(i * 1000 + 1);
    MP_Params params = layerParams(0, 100);
    MP_OperatorFrame frame(5, 3, source.data(), destination.data(), &params, kLayerRow, kGeometryRow);
    ASSERT_FALSE(frame.mixNeeded());
    frame.finish(processed.data());
    EXPECT_EQ(destination, processed);
}

TEST_F(OperatorFrame, ZeroOpacityReturnsTheSourceThroughTheFloatConversion)
{
    // Every 16-bit value once: (int)(v x k x 65535) in single precision gives v back for
    // all but 512 values, which come back one lower, the lowest of them 257.
    const int width = 65536 / 3 + 1;
    std::vector<uint16_t> source(size_t(width) * 3, 0), processed(source.size(), 12345);
    for (int v = 0; v < 65536; ++v)
        source[size_t(v)] = uint16_t(v);
    for (bool onePass : {false, true}) {
        std::vector<uint16_t> destination(source.size(), 0);
        MP_Params params = layerParams(0, 0);
        MP_OperatorFrame frame(width, 1, source.data(), destination.data(), &params, kLayerRow, kGeometryRow);
        ASSERT_TRUE(frame.mixNeeded());
        if (onePass)
            frame.runMixed([](int, int, const uint16_t *) { return MP_Color{0.2f, 0.2f, 0.2f}; }, 8);
        else
            frame.finish(processed.data());
        int changed = 0, lowest = -1;
        for (int v = 0; v < 65536; ++v) {
            if (destination[size_t(v)] == v)
                continue;
            ASSERT_EQ(destination[size_t(v)], v - 1);
            if (lowest < 0)
                lowest = v;
            ++changed;
        }
        EXPECT_EQ(changed, 512) << (onePass ? "one pass" : "two passes");
        EXPECT_EQ(lowest, 257);
    }
}

// The operator of the mixing tests: channel-swapped inverse plus a position ramp, as
// 16-bit values, so that the one-pass and the two-pass form see the same processed colour.
uint16_t processedValue(int x, int y, const uint16_t *px, int c)
{
    return uint16_t((65535 - px[2 - c] + x * 311 + y * 97) & 0xFFFF);
}

TEST_F(OperatorFrame, OnePassTwoPassAndInPlaceMixAlike)
{
    constexpr int W = 37, H = 23;
    std::vector<uint16_t> source(W * H * 3);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint16_t((i * 2654435761u) >> 16);
    std::vector<uint16_t> processed(source.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c)
                processed[size_t((y * W + x) * 3 + c)] = processedValue(x, y, &source[size_t((y * W + x) * 3)], c);

    // Screen mode at 60 %, limited to a soft disc with a hole cut into it (intensity 4, so
    // that its middle removes the disc completely). The geometry
    // row is prepared in place, so every run gets a fresh copy of the record.
    MP_Params params = layerParams(9, 60);
    addShape(params, 0, 1, 0.5f, 0.5f, 0.45f);
    addShape(params, 3, 2, 0.4f, 0.5f, 0.1f, 4.0f);
    const auto pixel = [](int x, int y, const uint16_t *px) {
        return MP_Color{float(processedValue(x, y, px, 0)) * MP_INV_65535,
                        float(processedValue(x, y, px, 1)) * MP_INV_65535,
                        float(processedValue(x, y, px, 2)) * MP_INV_65535};
    };

    std::vector<uint16_t> twoPass(source.size(), 0), onePass(source.size(), 0), inPlace = source;
    MP_Params run1 = params, run2 = params, run3 = params;
    MP_OperatorFrame(W, H, source.data(), twoPass.data(), &run1, kLayerRow, kGeometryRow).finish(processed.data());
    MP_OperatorFrame(W, H, source.data(), onePass.data(), &run2, kLayerRow, kGeometryRow).runMixed(pixel, 8);
    MP_OperatorFrame(W, H, inPlace.data(), inPlace.data(), &run3, kLayerRow, kGeometryRow).runMixed(pixel, 8);
    EXPECT_EQ(onePass, twoPass);
    EXPECT_EQ(inPlace, twoPass);

    // Outside the disc (a corner) and inside the hole the source comes back through the
    // float conversion although a layer mode is set; between them the mix changes pixels.
    const auto converted = [&](int x, int y) {
        uint16_t out[3];
        MP_StoreRGB16(MP_ColorFromRGB16(&source[size_t((y * W + x) * 3)]), out);
        return std::vector<uint16_t>(out, out + 3);
    };
    const auto at = [&](int x, int y) {
        return std::vector<uint16_t>(&twoPass[size_t((y * W + x) * 3)], &twoPass[size_t((y * W + x) * 3) + 3]);
    };
    EXPECT_EQ(at(0, 0), converted(0, 0));
    EXPECT_EQ(at(W - 1, H - 1), converted(W - 1, H - 1));
    EXPECT_EQ(at(int(0.4f * W), H / 2), converted(int(0.4f * W), H / 2));
    EXPECT_NE(at(int(0.7f * W), H / 2), converted(int(0.7f * W), H / 2));
}

// The one-pass mix works in chunks of a row through a mixer chosen per run and compiled
// for each instruction-set level; for every mode, with and without geometry, and for
// processed colours beyond 0..1, it must store what the per-pixel form of the mix stores.
TEST_F(OperatorFrame, OnePassMixMatchesThePerPixelMixForEveryModeAndLevel)
{
    constexpr int W = 300, H = 9; // rows of more than two chunks
    std::vector<uint16_t> source(W * H * 3);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint16_t((i * 2654435761u) >> 16);
    const auto pixel = [](int x, int y, const uint16_t *px) {
        const auto channel = [&](int c) { return float((px[c] * 7 + x * 131 + y * 17 + c) % 1000) * 0.0017f - 0.3f; };
        return MP_Color{channel(0), channel(1), channel(2)};
    };
    const mp_simd::Level saved = mp_simd::level();
    for (const mp_simd::Level level : {mp_simd::Level::Baseline, mp_simd::supportedLevel()}) {
        mp_simd::setLevel(level);
        for (int mode = 0; mode <= 84; ++mode) {
            for (const bool geometry : {false, true}) {
                MP_Params params = layerParams(float(mode), mode % 2 ? 70.0f : 100.0f);
                if (geometry) {
                    addShape(params, 0, 1, 0.5f, 0.5f, 0.45f);
                    addShape(params, 1, 2, 0.3f, 0.5f, 0.1f);
                }
                MP_Params run = params;
                std::vector<uint16_t> mixed(source.size(), 0);
                MP_OperatorFrame frame(W, H, source.data(), mixed.data(), &run, kLayerRow, kGeometryRow);
                const float opacity = frame.opacity();
                if (!frame.mixNeeded())
                    continue;
                frame.runMixed(pixel, 0);
                int mismatches = 0;
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) {
                        const size_t i = (size_t(y) * W + x) * 3;
                        const float g = geometry ? MP_calcGeometryMethodOpacity(x, y, W, H, kGeometryRow, &run) : 1.0f;
                        const MP_Color original = MP_ColorFromRGB16(&source[i]);
                        uint16_t expected[3];
                        MP_StoreRGB16(g > 0.0f ? MP_FinalMixColor(original, pixel(x, y, &source[i]), g, mode, opacity)
                                               : original,
                                      expected);
                        for (int c = 0; c < 3; ++c)
                            mismatches += mixed[i + c] != expected[c];
                    }
                EXPECT_EQ(mismatches, 0) << "mode " << mode << (geometry ? " with geometry" : "") << ", level "
                                         << int(level);
            }
        }
    }
    mp_simd::setLevel(saved);
}

TEST_F(OperatorFrame, LambdaSplitsCoverEveryRowAndEntryOnce)
{
    std::vector<std::atomic<int>> rows(1000), entries(65536);
    MP_RunRowPasses(1000, 0, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            rows[size_t(y)]++;
    });
    MP_RunSinglePass(1000, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            rows[size_t(y)]++;
    });
    MP_RunTableSlices(MP_ToneTableSlices(), [&](int first, int end) {
        for (int i = first; i < end; ++i)
            entries[size_t(i)]++;
    });
    for (const auto &r : rows)
        ASSERT_EQ(r.load(), 2);
    for (const auto &e : entries)
        ASSERT_EQ(e.load(), 1);
}

std::vector<float> g_fractions;
void recordFraction(int, float fraction)
{
    g_fractions.push_back(fraction);
}

// Progress reports from here on go to g_fractions (emptied), mapped by offset and scale.
void recordProgress(float offset, float scale)
{
    g_fractions.clear();
    MP_SetProgressReporter(recordFraction);
    MP_ProgressStepId = 1;
    MP_ProgressOffset = offset;
    MP_ProgressScale = scale;
}

TEST_F(OperatorFrame, DirectRowsReportProgressAndTheEndReportsCompletion)
{
    recordProgress(0.5f, 0.25f);
    constexpr int H = 4 * 64 * 9; // 9 passes on 4 threads: reports after passes 0 and 8
    std::vector<uint16_t> image(size_t(H) * 3, 0);
    MP_Params params = layerParams(0, 100);
    MP_OperatorFrame frame(1, H, image.data(), image.data(), &params, kLayerRow, -1);
    frame.runRows([&](int first, int end) { std::fill(&image[size_t(first) * 3], &image[size_t(end) * 3], 1); }, 8);
    frame.reportDone();
    MP_SetProgressReporter(nullptr);
    EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](uint16_t v) { return v == 1; }));
    ASSERT_EQ(g_fractions.size(), 3u);
    EXPECT_FLOAT_EQ(g_fractions[0], 0.5f + 0.25f / 9.0f);
    EXPECT_FLOAT_EQ(g_fractions[1], 0.75f);
    EXPECT_FLOAT_EQ(g_fractions[2], 0.75f);
}

TEST_F(OperatorFrame, CappedPassKeepsSmallImagesInFewBandsAndCoversEveryRow)
{
    struct Case {
        int64_t pixels;
        int threads;
        int bands;
    };
    const Case cases[] = {{124999, 8, 2},  {124999, 2, 2}, {125000, 8, 4},   {249999, 3, 3},
                          {250000, 16, 8}, {499999, 6, 6}, {500000, 16, 16}, {100, 1, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(MP_CappedBandCount(c.pixels, c.threads), c.bands) << c.pixels << " pixels, " << c.threads;

    std::vector<std::atomic<int>> rows(777);
    MP_RunCappedPass(1000, 777, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            rows[size_t(y)]++;
    });
    for (const auto &r : rows)
        ASSERT_EQ(r.load(), 1);
}

TEST_F(OperatorFrame, GainTablesDivideTheCurveByTheLevel)
{
    // Row 0 the diagonal, row 1 flat at 0.5, row 2 flat at 0.25.
    float rows[3][12];
    for (int i = 0; i < 6; ++i) {
        rows[0][2 * i] = rows[1][2 * i] = rows[2][2 * i] = 0.2f * float(i);
        rows[0][2 * i + 1] = 0.2f * float(i);
        rows[1][2 * i + 1] = 0.5f;
        rows[2][2 * i + 1] = 0.25f;
    }
    std::vector<float> tables(3 * size_t(MP_TONE_TABLE_SIZE));
    const float *curveRows[3] = {rows[0], rows[1], rows[2]};
    float *const gains[3] = {tables.data(), tables.data() + MP_TONE_TABLE_SIZE, tables.data() + 2 * MP_TONE_TABLE_SIZE};
    MP_MT_GainTablesFromCurveRows(curveRows, gains, 3);

    // The end knots sit at -0.01 and 1.01: the diagonal starts near 0.0094 and ends near
    // 0.9906, so the darkest level gets a gain of about 616.
    EXPECT_EQ(gains[0][0], 0.0f);
    EXPECT_NEAR(gains[0][1], 616.0, 3.0);
    EXPECT_NEAR(gains[0][65535], 0.9906, 0.0005);
    for (int i : {1, 100, 32768, 65535}) {
        EXPECT_FLOAT_EQ(gains[1][i], 0.5f / (float(i) * MP_CURVE_K)) << i;
        EXPECT_FLOAT_EQ(gains[2][i], 0.25f / (float(i) * MP_CURVE_K)) << i;
    }
}

TEST_F(OperatorFrame, LuminanceIndexFromTheWeightsOrTheColourMap)
{
    MP_Params params{};
    params.lumr = 0.25f;
    params.lumg = 0.5f;
    params.lumb = 0.25f;
    const MP_Color c{0.2f, 0.4f, 0.8f};
    EXPECT_EQ(MP_LuminanceIndex(&params, c, nullptr), int((0.05f + 0.2f + 0.2f) * 65535.0f));
    // Map samples sum to at most 32767 and count twice: all of it on blue reads blue.
    const uint16_t blueOnly[3] = {0, 0, 32767};
    EXPECT_EQ(MP_LuminanceIndex(&params, c, blueOnly), int(32767.0f * 0.8f * (2.0f / 65535.0f) * 65535.0f));
    EXPECT_NEAR(MP_LuminanceIndex(&params, c, blueOnly), 0.8 * 65535, 3);

    MP_FrameColourMap map;
    ASSERT_TRUE(map.allocate(4, 2));
    std::vector<uint16_t> image(4 * 2 * 3, 1000);
    map.fill(image.data(), 4, 2); // option bits 0: the map stays out of use
    EXPECT_EQ(map.weightsOf(0), nullptr);
}

std::mutex g_bandsLock;
std::vector<std::pair<int, int>> g_bands;
void recordBand(TaskFuncParams task)
{
    std::lock_guard<std::mutex> lock(g_bandsLock);
    g_bands.emplace_back(task.firstRow, task.endRow);
}

// The bands one effect schedule queued, in row order.
std::vector<std::pair<int, int>> effectBands(int height, int threads, int progressInterval)
{
    g_bands.clear();
    TaskFuncParams task{};
    MP_MT_RunEffectPasses(recordBand, &task, height, threads, progressInterval);
    std::vector<std::pair<int, int>> bands = g_bands;
    std::sort(bands.begin(), bands.end());
    return bands;
}

TEST_F(OperatorFrame, EffectScheduleCoversEveryRowOnceInNonEmptyBands)
{
    for (int threads : {1, 3, 8, 64})
        for (int height : {0, 1, 2, 5, 7, 63, 64, 65, 191, 512, 1023, 3001}) {
            const auto bands = effectBands(height, threads, 0);
            int next = 0;
            for (const auto &[first, end] : bands) {
                ASSERT_EQ(first, next) << height << " rows, " << threads << " threads";
                ASSERT_GT(end, first) << height << " rows, " << threads << " threads";
                next = end;
            }
            // The last band ends at the height: the last row is processed.
            EXPECT_EQ(next, height) << height << " rows, " << threads << " threads";
            const int passes = MP_EffectPassCount(height, threads);
            EXPECT_EQ(passes, std::max(1, height / (64 * threads)));
            // Lower than the thread count: one pass, a band per row.
            if (height < threads) {
                EXPECT_EQ(bands.size(), size_t(height));
            }
        }
}

TEST_F(OperatorFrame, EffectScheduleOf3000RowsOnEightThreadsReportsOnceAfterItsFirstPass)
{
    recordProgress(0.5f, 0.25f);
    const auto bands = effectBands(3000, 8, 8);
    MP_SetProgressReporter(nullptr);
    EXPECT_EQ(MP_EffectPassCount(3000, 8), 5);
    ASSERT_EQ(bands.size(), 40u);
    for (size_t k = 0; k < bands.size(); ++k)
        EXPECT_EQ(bands[k], std::make_pair(int(k) * 75, int(k + 1) * 75));
    ASSERT_EQ(g_fractions.size(), 1u);
    EXPECT_FLOAT_EQ(g_fractions[0], 0.5f + 600.0f / 3000.0f * 0.25f);
}

TEST_F(OperatorFrame, EightfoldEffectScheduleCutsEveryPassIntoEight)
{
    // 3000 rows on 8 threads: 40 passes of 8 bands (k x 3000 / 320 rows), progress after
    // each pass at its last band's end.
    g_bands.clear();
    recordProgress(0.0f, 1.0f);
    TaskFuncParams task{};
    MP_MT_RunEightfoldEffectPasses(recordBand, &task, 3000, 8, 1);
    MP_SetProgressReporter(nullptr);
    std::vector<std::pair<int, int>> bands = g_bands;
    std::sort(bands.begin(), bands.end());
    ASSERT_EQ(bands.size(), 320u);
    for (size_t k = 0; k < bands.size(); ++k)
        EXPECT_EQ(bands[k], std::make_pair(int(k * 3000 / 320), int((k + 1) * 3000 / 320)));
    ASSERT_EQ(g_fractions.size(), 40u);
    EXPECT_FLOAT_EQ(g_fractions[0], 75.0f / 3000.0f);
    EXPECT_FLOAT_EQ(g_fractions[39], 1.0f);
}

std::vector<std::array<int, 4>> g_tiles;
void recordTile(TaskFuncParams task)
{
    std::lock_guard<std::mutex> lock(g_bandsLock);
    g_tiles.push_back({task.firstColumn, task.endColumn, task.firstRow, task.endRow});
}

TEST_F(OperatorFrame, EightfoldTileScheduleCoversEveryPixelOnceInThePassesOfTheRowSchedule)
{
    struct Case {
        int width, height, group, threads;
    } cases[] = {{123, 77, 32, 1}, {123, 77, 32, 3},   {123, 77, 32, 8},   {1, 5, 32, 8},
                 {40, 1, 16, 3},   {6000, 600, 32, 8}, {100, 3000, 7, 64}, {33, 9, 1, 4}};
    for (const Case &c : cases) {
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) + ", group " +
                                 std::to_string(c.group) + ", " + std::to_string(c.threads) + " threads";
        // The passes' rows as the row schedule cuts them, with its progress.
        g_bands.clear();
        recordProgress(0.0f, 1.0f);
        TaskFuncParams rowTask{};
        MP_MT_RunEightfoldEffectPasses(recordBand, &rowTask, c.height, c.threads, 1);
        const std::vector<float> rowFractions = g_fractions;
        g_fractions.clear();
        g_tiles.clear();
        TaskFuncParams tileTask{};
        MP_MT_RunEightfoldEffectTiles(recordTile, &tileTask, c.width, c.height, c.group, c.threads, 1);
        MP_SetProgressReporter(nullptr);
        EXPECT_EQ(g_fractions, rowFractions) << what;

        std::vector<int> visits(size_t(c.width) * size_t(c.height), 0);
        std::vector<int> rowEnds;
        for (const auto &[firstColumn, endColumn, firstRow, endRow] : g_tiles) {
            ASSERT_LT(firstColumn, endColumn) << what;
            ASSERT_LT(firstRow, endRow) << what;
            EXPECT_TRUE(firstColumn % c.group == 0 && (endColumn % c.group == 0 || endColumn == c.width)) << what;
            for (int y = firstRow; y < endRow; ++y)
                for (int x = firstColumn; x < endColumn; ++x)
                    ++visits[size_t(y) * size_t(c.width) + size_t(x)];
            rowEnds.push_back(endRow);
        }
        EXPECT_EQ(std::count(visits.begin(), visits.end(), 1), std::ptrdiff_t(visits.size())) << what;
        // Every tile's rows end where a pass of the row schedule ends (progress after each
        // pass gives those ends).
        for (int end : rowEnds)
            EXPECT_TRUE(std::find(rowFractions.begin(), rowFractions.end(), float(end) / float(c.height)) !=
                        rowFractions.end())
                << what << ", pass ending at row " << end;
    }
}

// The tiles of all passes are queued at once: a pass's progress may only be reported once
// every tile of it has ended, however far later passes have got (the first tile of the
// first pass holds its thread until the second pass has ended, or a while). An abort, set
// here by the first tile the calculating thread runs (it runs tiles only once all are
// queued, and the pool's threads hold theirs until then), skips the tiles not started
// yet and still reports every pass.
struct TileOrderCheck {
    int width = 0, height = 0;
    std::atomic<int> tilesRun{0};
    std::atomic<int> secondPassLeft{0};
    int secondPassEnd = 0;
    bool abortFromCaller = false;
    std::thread::id caller;
    std::vector<std::string> early; // reports made before their pass ended
};
TileOrderCheck *g_tileCheck = nullptr;

void orderedTile(TaskFuncParams task)
{
    TileOrderCheck &check = *g_tileCheck;
    if (check.abortFromCaller) {
        if (std::this_thread::get_id() == check.caller)
            MP_UI_SetAbort(1);
        for (int looks = 0; looks < 200000 && MP_UI_GetAbort() == 0; ++looks)
            std::this_thread::yield();
    } else if (task.firstRow == 0 && task.firstColumn == 0) {
        for (int looks = 0; looks < 200000 && check.secondPassLeft.load() > 0; ++looks)
            std::this_thread::yield();
    }
    recordTile(task);
    if (task.endRow == check.secondPassEnd)
        check.secondPassLeft.fetch_sub(1);
    check.tilesRun.fetch_add(1);
}

void checkPassEnded(int, float fraction)
{
    TileOrderCheck &check = *g_tileCheck;
    g_fractions.push_back(fraction);
    const int end = int(std::lround(fraction * float(check.height)));
    std::lock_guard<std::mutex> lock(g_bandsLock);
    int64_t covered = 0;
    for (const auto &[firstColumn, endColumn, firstRow, endRow] : g_tiles)
        if (endRow <= end)
            covered += int64_t(endColumn - firstColumn) * (endRow - firstRow);
    if (!check.abortFromCaller && covered != int64_t(check.width) * end)
        check.early.push_back("report of row " + std::to_string(end));
}

TEST_F(OperatorFrame, EightfoldTilesReportAPassOnlyAfterAllItsTilesAndStopOnAbort)
{
    constexpr int width = 6000, height = 600, threads = 8, group = 32;
    g_bands.clear();
    recordProgress(0.0f, 1.0f);
    TaskFuncParams rowTask{};
    MP_MT_RunEightfoldEffectPasses(recordBand, &rowTask, height, threads, 1);
    const std::vector<float> rowFractions = g_fractions;
    ASSERT_GE(rowFractions.size(), 2u);
    for (bool abort : {false, true}) {
        TileOrderCheck check;
        check.width = width;
        check.height = height;
        check.secondPassEnd = int(std::lround(rowFractions[1] * float(height)));
        check.secondPassLeft = MP_QueuedBandsPerThread * threads;
        check.abortFromCaller = abort;
        check.caller = std::this_thread::get_id();
        g_tileCheck = &check;
        g_tiles.clear();
        g_fractions.clear();
        MP_SetProgressReporter(checkPassEnded);
        TaskFuncParams tileTask{};
        MP_MT_RunEightfoldEffectTiles(orderedTile, &tileTask, width, height, group, threads, 1);
        MP_SetProgressReporter(nullptr);
        MP_UI_SetAbort(0);
        g_tileCheck = nullptr;
        EXPECT_EQ(g_fractions, rowFractions) << (abort ? "aborted" : "whole run");
        EXPECT_TRUE(check.early.empty()) << check.early.front();
        const int allTiles = MP_QueuedBandsPerThread * threads * int(rowFractions.size());
        if (abort)
            EXPECT_LT(check.tilesRun.load(), allTiles / 2);
        else
            EXPECT_EQ(check.tilesRun.load(), allTiles);
    }
}

TEST_F(OperatorFrame, EffectWorkersTakeThePlainOrTheBlendPath)
{
    // The plain rows when no mix is needed; the blend worker otherwise, whose pixels
    // outside every geometry set keep their source through the round trip.
    constexpr int W = 4, H = 3;
    std::vector<uint16_t> source(W * H * 3, 258), built(W * H * 3, 0);
    source[0] = 257;
    for (float mode : {0.0f, 2.0f}) {
        MP_Params params = layerParams(mode, 100);
        addShape(params, 0, 1, 5.0f, 5.0f, 0.1f); // far outside the picture
        MP_OperatorFrame frame(W, H, source.data(), built.data(), &params, kLayerRow, kGeometryRow);
        ASSERT_TRUE(frame.mixNeeded());
        std::atomic<int> computed{0};
        MP_RunEffectMixed(
            frame, source.data(), built.data(),
            [&](int, int, const uint16_t *) {
                ++computed;
                return MP_Color{1, 1, 1};
            },
            0);
        EXPECT_EQ(computed.load(), 0);
        EXPECT_EQ(built[0], 256);
        EXPECT_EQ(built[1], 258);
    }
    MP_Params plain = layerParams(0, 100);
    MP_OperatorFrame frame(W, H, source.data(), built.data(), &plain, kLayerRow, -1);
    ASSERT_FALSE(frame.mixNeeded());
    MP_RunEffectRows(
        frame, [&](int first, int end) { std::fill(&built[size_t(first) * W * 3], &built[size_t(end) * W * 3], 7); },
        0);
    EXPECT_TRUE(std::all_of(built.begin(), built.end(), [](uint16_t v) { return v == 7; }));
    MP_FreeGeometrySetBuffers();
}

// The effect operators read and write RGB16 only: another pixel size on either side is
// refused before anything is written.
TEST_F(OperatorFrame, EffectOperatorsRefuseAPixelSizeOtherThanSixBytes)
{
    using Entry = int32_t (*)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *);
    const struct {
        const char *name;
        Entry entry;
    } entries[] = {{"offset", MP_calcPixelOffset},
                   {"horizontal mirror", MP_calcPixelHorMirror},
                   {"vertical mirror", MP_calcPixelVerMirror},
                   {"horizon", MP_calcPixelHorizon},
                   {"rotation", MP_calcPixelRotate},
                   {"twirl", MP_calcPixelTwirl},
                   {"frame", MP_calcPixelAddFrame},
                   {"chromatic move", MP_calcPixelChromaticMove},
                   {"lens correction", MP_calcPixelLensCorrection},
                   {"glass pane", MP_calcPixelGlasStruct},
                   {"waves", MP_calcPixelWaveDistort},
                   {"wax picture", MP_calcPixelWaxPaint},
                   {"foil", MP_calcPixelPlastics},
                   {"two-tone", MP_calcPixelQuillmere},
                   {"fractal", MP_calcPixelMandelbrot}};
    auto params = std::make_unique<MP_Params>();
    std::vector<uint16_t> source(4 * 3 * 3, 1000), destination(4 * 3 * 3, 7);
    for (const auto &[name, entry] : entries)
        for (const auto &[sourceSize, destinationSize] : {std::pair{8, 6}, std::pair{6, 4}, std::pair{3, 3}}) {
            SCOPED_TRACE(testing::Message() << name << " " << sourceSize << "/" << destinationSize);
            EXPECT_EQ(entry(4, 3, source.data(), destination.data(), sourceSize, destinationSize, params.get()),
                      MP_BADSIZE);
            EXPECT_TRUE(std::all_of(destination.begin(), destination.end(), [](uint16_t v) { return v == 7; }));
        }
}

} // namespace operator_frame_test
