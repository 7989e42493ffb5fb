/*
 * Brings the engine into its start state and releases its buffers at the end, and owns the lookup
 * tables and the two pictures built on the way. MP_UI_Init writes the engine defaults first,
 * because the table fills that follow split their work by the thread count those defaults set. It
 * then releases blocks held from an earlier start, fills the tables and renders the sample picture
 * last. The HSV table is left out of that sequence: the first MP_GetHSVTable call fills it.
 */
#include "core/engine_init.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/stencil_settings.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "hdr/align_settings.h"
#include "masks/create_mask_buffer.h"
#include "operators/detail/camera_shake_constants.h"
#include "operators/styles/mandelbrot.h"
#include "views/color_wheel.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

// Process-lifetime storage: building the tables cannot fail.
float MP_ExpTable[MP_LUT_SIZE];
float MP_SqrtTable[MP_LUT_SIZE];
float MP_FourthRootTable[MP_LUT_SIZE];
float MP_Log2Table[MP_LUT_SIZE];
int32_t MP_NormalTable[MP_NORMAL_TABLE_SIZE];
uint16_t MP_ColorWheelPicture[MP_COLOR_WHEEL_SIZE * MP_COLOR_WHEEL_SIZE * 3];
uint16_t MP_SamplePicture[MP_SAMPLE_PICTURE_SIZE * MP_SAMPLE_PICTURE_SIZE * 3];

namespace {

uint16_t g_engineHSVTable[MP_HSV_TABLE_LEVELS * MP_HSV_TABLE_LEVELS * MP_HSV_TABLE_LEVELS * 3];
// Guards MP_GetHSVTable only. A direct MP_CM_InitHSVTable call neither checks nor sets it, so the
// first request after such a call fills the table once more.
std::once_flag g_engineHSVTableFilled;

// MP_UI_GetTexturesPath hands out a pointer into this string, so a pointer kept from before can
// dangle once MP_UI_Init assigns a new path.
std::string g_texturesPath;

// Adds nothing to the job block: the fill functions write straight to the global tables and need
// the job only as something for task.job to point at.
struct TableJob : MP_JobBlock {};
TableJob g_tableJob;

// Fills entries firstRow to endRow - 1 of all four tables. Each entry depends on k alone, so
// slices can run in any order. The last one, k = 65535, gives exp(-1) = 0.368 and 1 in the other
// three.
void fillScalarTables(TaskFuncParams task)
{
    const float log2Divisor = float(std::log(2.0));
    for (int k = task.firstRow; k < task.endRow; ++k) {
        const float t = float(k) / 65535.0f;
        MP_ExpTable[k] = float(std::exp(-double(k) / 65535.0));
        MP_SqrtTable[k] = sqrtf(t);
        MP_FourthRootTable[k] = sqrtf(sqrtf(t));
        const float log2 = float(std::log(double(t) + 1.0)) / log2Divisor;
        // Only k = 0 takes the substitute; k = 1 already gives about 0.000022 and is kept.
        MP_Log2Table[k] = log2 > 0.0f ? log2 : 0.001f;
    }
}

// One band per range of red levels.
void fillHSVRows(TaskFuncParams task)
{
    // Levels 0 to 127 span 0 to 1 with both ends included, hence 127 and not 128.
    constexpr float kLevel = 1.0f / 127.0f;
    for (int i = task.firstRow; i < task.endRow; ++i) {
        // The start is computed from i, so bands write separate parts of the table without a lock.
        // Red level 1 starts at element 128 x 128 x 3 = 49152.
        uint16_t *entry = g_engineHSVTable + size_t(i) * MP_HSV_TABLE_LEVELS * MP_HSV_TABLE_LEVELS * 3;
        for (int j = 0; j < MP_HSV_TABLE_LEVELS; ++j) {
            for (int k = 0; k < MP_HSV_TABLE_LEVELS; ++k, entry += 3) {
                float h, s, v;
                MP_RGBtoHSV(float(i) * kLevel, float(j) * kLevel, float(k) * kLevel, &h, &s, &v);
                // The cast truncates: 0.5 gives 32767.
                entry[0] = uint16_t(int(h * 65535.0f));
                entry[1] = uint16_t(int(s * 65535.0f));
                entry[2] = uint16_t(int(v * 65535.0f));
            }
        }
    }
}

void fillColorWheel()
{
    uint16_t *entry = MP_ColorWheelPicture;
    for (int r = 0; r < MP_COLOR_WHEEL_SIZE; ++r) {
        for (int c = 0; c < MP_COLOR_WHEEL_SIZE; ++c, entry += 3) {
            float red, green, blue;
            // Positions run from 0 to 79 / 80 = 0.9875, so the far edge of the wheel's square is
            // not sampled.
            MP_UI_ColorWheelToRGB(float(c) / 80.0f, float(r) / 80.0f, &red, &green, &blue);
            entry[0] = uint16_t(int(red * 65535.0f));
            entry[1] = uint16_t(int(green * 65535.0f));
            entry[2] = uint16_t(int(blue * 65535.0f));
        }
    }
}

int renderSamplePicture()
{
    // The record is large; keep it off the caller's stack.
    auto params = std::make_unique<MP_Params>();
    // make_unique value-initialises the record, so entries not written below keep its initial
    // values.
    auto &p = params->p;
    p[0][0] = 0.0241f; // 256 iterations
    p[1][0] = 0.0f;    // whole set in view
    p[2][0] = 0.25f;
    p[3][0] = 0.25f;
    p[4][0] = 0.5f;
    p[5][0] = 0.0f; // one sample per pixel
    p[6][0] = 0.5f;
    p[6][1] = 0.5f;
    p[7][2] = 0.5f;
    p[7][3] = 0.7f;
    p[7][4] = 0.7f;
    p[8][0] = 0.0f;   // plain layer mode
    p[8][1] = 100.0f; // full opacity
    return MP_calcPixelMandelbrot(MP_SAMPLE_PICTURE_SIZE, MP_SAMPLE_PICTURE_SIZE, MP_SamplePicture, MP_SamplePicture,
                                  6, 6, params.get());
}

} // namespace

void MP_CM_InitHSVTable()
{
    TaskFuncParams task{};
    task.job = &g_tableJob;
    MP_MT_RunRowBands(fillHSVRows, &task, MP_HSV_TABLE_LEVELS, MP_UI_GetThreadCount());
}

const uint16_t *MP_GetHSVTable()
{
    // Threads that ask while the fill runs wait here until it has finished. The fill itself must
    // therefore not call MP_GetHSVTable.
    std::call_once(g_engineHSVTableFilled, MP_CM_InitHSVTable);
    return g_engineHSVTable;
}

void MP_InitNormalTable()
{
    int32_t *entry = MP_NormalTable;
    for (int x = 0; x < 32; ++x) {
        for (int y = 0; y < 32; ++y) {
            for (int z = 0; z < 32; ++z, ++entry) {
                const float fx = float(x) / 32.0f;
                const float fy = float(y) / 32.0f;
                const float fz = float(z) / 32.0f;
                // The 0.001 keeps the division finite at (0, 0, 0), whose entry becomes 0. It also
                // shortens each direction slightly: (31, 0, 0) gives 0.999 x 255 = 254.7, stored
                // as 0xFE0000.
                const float s = 1.0f / (sqrtf(fx * fx + fy * fy + fz * fz) + 0.001f);
                *entry = (int32_t(fx * s * 255.0f) << 16) + (int32_t(fy * s * 255.0f) << 8) + int32_t(fz * s * 255.0f);
            }
        }
    }
}

const char *MP_UI_GetTexturesPath() { return g_texturesPath.c_str(); }

int MP_UI_Init(const char *texturesPath, int threadCount, int screenWidth, int screenHeight)
{
    // A std::string must not be assigned a null pointer, so null becomes an empty path.
    g_texturesPath = texturesPath ? texturesPath : "";
    MP_StartTimer();

    // Every engine value gets its start-up default; the log flag among them, so the
    // bitmap-size line below follows the caller's setting from before start-up.
    const int logBefore = MP_UI_GetLogOutput();
    // Has to come before the table fills, which ask for the thread count set here. It also sets
    // the log flag to 1, which is why the caller's value was saved above.
    MP_InitEngineState(threadCount, screenWidth, screenHeight);
    MP_UI_SetLuminanceWeights(0.3333f, 0.3334f, 0.3333f);
    MP_UI_SetLogOutput(logBefore);
    MP_UI_SetAlignMTBSize(4);
    MP_UI_SetLogOutput(1);
    MP_FusionParameter = 0.0f;

    std::printf("MP_UI_SetVideoResolutionModulo(%d) \r\n", MP_UI_GetVideoResolutionModulo());
    std::printf("MP_UI_SetProgressBarUpdateDelayTime(%d) \r\n", MP_UI_GetProgressBarUpdateDelayTime());

    MP_StencilSearchSettings = MP_StencilSearchSettingsRecord{};
    MP_CameraShakeTableSize = 50;
    MP_CameraShakeDivisor = 93;
    MP_UI_SetAlignQuality(1);
    MP_FreeGeometrySetBuffers();

    // Start-up happens once per process in the program, but tests start the engine per
    // suite: blocks still held from an earlier start are released, not dropped.
    MP_UI_ReleaseTransferBuffer();
    MP_ReleaseWorkBuffers();
    MP_UI_InitTextureTable();

    TaskFuncParams task{};
    task.job = &g_tableJob;
    MP_MT_RunTableSlices(fillScalarTables, &task, MP_UI_GetThreadCount());
    MP_InitNormalTable();
    MP_UI_CalcZoomTable(1);
    fillColorWheel();
    return renderSamplePicture();
}

// Tables and pictures are static arrays, so there is nothing to free for them, and the engine can
// be started again with MP_UI_Init.
void MP_UI_Exit()
{
    MP_ClearBuffer();
    MP_ClearAutoAdaptBuffer();
    MP_UI_FreeAllTextures();
    MP_FreeGeometrySetBuffers();
    MP_FreePreviewOverlayCache();
    MP_UI_ReleaseCreateMaskBuffer();
    MP_UI_ReleaseMaskBuffers(1);
    // Nothing hands the transfer block back after the painter has read it; freeing it
    // here keeps the engine from ending with memory it still holds.
    MP_UI_ReleaseTransferBuffer();
    MP_ReleaseWorkBuffers();
}
