/*
 * Converts FreeImage bitmaps to tightly packed, top-down 16-bit RGB buffers, and 16-bit or float
 * RGB buffers back to float bitmaps. An entry point checks its arguments, fills a ConversionJob on
 * its own stack and has a worker run over bands of rows; the workers find everything they need
 * through that record. FreeImage keeps the bottom line first, so every worker pairs image row r
 * with bitmap line height - 1 - r. Float input takes two passes, since its range must be known
 * before a sample can be scaled. The state shared between calls is the cached gamma table, guarded
 * by a mutex.
 */
#include "core/image_conversion.h"

#include "core/engine_state.h"
#include "core/task_queue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

namespace
{

constexpr float kImageConversionInv65535 = 1.0f / 65535.0f;

// One record type serves all workers, and an entry sets just the fields its worker reads; the rest
// keep their defaults. Width and height come from the base.
struct ConversionJob : MP_JobBlock {
    FIBITMAP *bitmap = nullptr;
    const uint8_t *bits = nullptr;
    int pitch = 0;
    int bytesPerPixel = 0;
    uint16_t *dst = nullptr;
    const uint16_t *src16 = nullptr;
    const float *srcF = nullptr;
    float minimum = 0.0f;
    float range = 1.0f;
    float exponent = 1.0f;
    float gamma = 1.0f;
    const float *gammaTable = nullptr;
    float *tableToFill = nullptr; // the expansion table being built
    // One slot per band, written by that band alone, so the range pass needs no lock. The size
    // must match the limit of 64 bands in MP_MT_FreeImageRGBFToRGB16.
    float bandMin[64] = {};
    float bandMax[64] = {};
};

// powf(v / 65535, gamma) for every 16-bit value, kept until the gamma changes; the same
// expression per entry as per pixel, so results do not depend on the table. A run holds
// the table it started with, so a conversion at another gamma on another thread builds a
// new one instead of rewriting the one being read.
struct ExpandTable {
    float gamma = -1.0f;
    std::vector<float> values;
};
std::mutex g_expandTableLock;
std::shared_ptr<const ExpandTable> g_expandTable;

// The "rows" of this task are table indices, 0 to 65535, not image rows.
void fillExpandTableSlice(TaskFuncParams task)
{
    const auto *job = static_cast<ConversionJob *>(task.job);
    for (int i = task.firstRow; i < task.endRow; ++i)
        job->tableToFill[i] = std::pow(float(i) * kImageConversionInv65535, job->gamma);
}

// The lock covers the lookup and the store but not the fill. Two threads that miss together
// therefore both build a table; the later store stays cached, and the other table lives on through
// its caller's pointer.
std::shared_ptr<const ExpandTable> expandTable(float gamma)
{
    {
        const std::lock_guard<std::mutex> lock(g_expandTableLock);
        if (g_expandTable && g_expandTable->gamma == gamma)
            return g_expandTable;
    }
    auto table = std::make_shared<ExpandTable>();
    table->gamma = gamma;
    // One entry for every uint16_t value, so expandRGB16LinesTask can index with any sample
    // unchecked.
    table->values.resize(65536);
    ConversionJob job;
    job.gamma = gamma;
    job.tableToFill = table->values.data();
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunTableSlices(fillExpandTableSlice, &task, MP_UI_GetThreadCount());
    // An aborted fill serves this run only.
    if (MP_UI_GetAbort() == 0) {
        const std::lock_guard<std::mutex> lock(g_expandTableLock);
        g_expandTable = table;
    }
    return table;
}

// Each entry runs its own record and waits for its bands.
void runConversionBands(MP_TaskFunc worker, ConversionJob &job, int height)
{
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(worker, &task, height, MP_UI_GetThreadCount());
}

// Zeroes the negative values of a float bitmap's lines in place and records each band's
// smallest and largest value.
void floatRangeTask(TaskFuncParams task)
{
    auto *job = static_cast<ConversionJob *>(task.job);
    const size_t lineValues = size_t(job->width) * 3;
    float mi = 1e8f, ma = 0.0f;
    for (int line = task.firstRow; line < task.endRow; ++line) {
        auto *p = reinterpret_cast<float *>(const_cast<uint8_t *>(job->bits) + size_t(line) * size_t(job->pitch));
        for (size_t i = 0; i < lineValues; ++i) {
            if (p[i] < 0.0f)
                p[i] = 0.0f;
            // The running value comes first on purpose: a comparison with NaN is false, so min and
            // max then keep it and a NaN sample does not affect the range.
            mi = std::min(mi, p[i]);
            ma = std::max(ma, p[i]);
        }
    }
    job->bandMin[task.sliceIndex] = mi;
    job->bandMax[task.sliceIndex] = ma;
}

void startJob(ConversionJob &job, int w, int h, FIBITMAP *bitmap)
{
    job.width = w;
    job.height = h;
    job.bitmap = bitmap;
}

// Bands run over bitmap lines here, so the source is read in memory order.
void rgb16LinesTask(TaskFuncParams task)
{
    const auto *job = static_cast<ConversionJob *>(task.job);
    const size_t rowValues = size_t(job->width) * 3;
    for (int line = task.firstRow; line < task.endRow; ++line) {
        const uint8_t *srcLine = job->bits + size_t(line) * size_t(job->pitch);
        uint16_t *dstRow = job->dst + size_t(job->height - 1 - line) * rowValues;
        std::memcpy(dstRow, srcLine, rowValues * sizeof(uint16_t));
    }
}

void bitmap8RowsTask(TaskFuncParams task)
{
    const auto *job = static_cast<ConversionJob *>(task.job);
    const int bpp = job->bytesPerPixel;
    for (int row = task.firstRow; row < task.endRow; ++row) {
        const uint8_t *p = FreeImage_GetScanLine(job->bitmap, job->height - 1 - row);
        uint16_t *out = job->dst + size_t(row) * size_t(job->width) * 3;
        for (int x = 0; x < job->width; ++x, p += bpp, out += 3) {
            // The bytes lie in blue, green, red order and are swapped here; a fourth byte is
            // skipped by the step of bpp. The shift leaves the low byte 0, so 255 becomes 65280,
            // not 65535.
            out[0] = uint16_t(p[2] << 8);
            out[1] = uint16_t(p[1] << 8);
            out[2] = uint16_t(p[0] << 8);
        }
    }
}

// Maps the minimum to 0 and the maximum to 65535 along a power curve, dropping the fraction. With
// minimum 0, range 2 and exponent 0.5, a sample of 0.5 gives 0.25, then 0.5, then 32767.5, stored
// as 32767.
uint16_t compressFloat(float x, const ConversionJob *job)
{
    const float v = std::pow((x - job->minimum) / job->range, job->exponent) * 65535.0f;
    // NaN (from a flat range or a NaN sample) becomes 0 rather than an undefined integer.
    if (!(v > 0.0f))
        return 0;
    return v < 65535.0f ? uint16_t(v) : uint16_t(65535);
}

void floatRowsTask(TaskFuncParams task)
{
    const auto *job = static_cast<ConversionJob *>(task.job);
    const size_t rowValues = size_t(job->width) * 3;
    for (int row = task.firstRow; row < task.endRow; ++row) {
        const auto *in =
            reinterpret_cast<const float *>(job->bits + size_t(job->height - 1 - row) * size_t(job->pitch));
        uint16_t *out = job->dst + size_t(row) * rowValues;
        for (size_t i = 0; i < rowValues; ++i)
            out[i] = compressFloat(in[i], job);
    }
}

void expandRGB16LinesTask(TaskFuncParams task)
{
    const auto *job = static_cast<ConversionJob *>(task.job);
    const size_t rowValues = size_t(job->width) * 3;
    const float *table = job->gammaTable;
    for (int line = task.firstRow; line < task.endRow; ++line) {
        auto *out = reinterpret_cast<float *>(FreeImage_GetScanLine(job->bitmap, line));
        const uint16_t *in = job->src16 + size_t(job->height - 1 - line) * rowValues;
        for (size_t i = 0; i < rowValues; ++i)
            out[i] = table[in[i]];
    }
}

// Float samples have no finite set of values to tabulate, so each costs a pow. Nothing is clamped:
// values above 1 stay above 1 for a positive gamma, and a negative one gives NaN unless gamma is a
// whole number.
void expandFloatLinesTask(TaskFuncParams task)
{
    const auto *job = static_cast<ConversionJob *>(task.job);
    const size_t rowValues = size_t(job->width) * 3;
    for (int line = task.firstRow; line < task.endRow; ++line) {
        auto *out = reinterpret_cast<float *>(FreeImage_GetScanLine(job->bitmap, line));
        const float *in = job->srcF + size_t(job->height - 1 - line) * rowValues;
        for (size_t i = 0; i < rowValues; ++i)
            out[i] = std::pow(in[i], job->gamma);
    }
}

} // namespace

void MP_MT_FreeImageRGB16ToRGB16(int w, int h, FIBITMAP *bitmap, int pitch, uint16_t *dst)
{
    if (!bitmap || !dst || w <= 0 || h <= 0)
        return;
    ConversionJob job;
    startJob(job, w, h, bitmap);
    job.bits = FreeImage_GetBits(bitmap);
    job.pitch = pitch;
    job.dst = dst;
    if (job.bits)
        runConversionBands(rgb16LinesTask, job, h);
}

void MP_MT_FreeImageBitmapToRGB16(int w, int h, FIBITMAP *bitmap, int pitch, uint16_t *dst)
{
    (void)pitch; // lines are addressed through FreeImage_GetScanLine
    if (!bitmap || !dst || w <= 0 || h <= 0)
        return;
    const unsigned bitmapWidth = FreeImage_GetWidth(bitmap);
    if (bitmapWidth == 0)
        return;
    // Bytes per pixel come from the bitmap's own width, as w may differ from it: a 24-bit bitmap
    // gives 3, a 32-bit one 4. An 8-bit one gives 1 and leaves dst untouched.
    const int bytesPerPixel = int(FreeImage_GetLine(bitmap) / bitmapWidth);
    // Reading red as byte 2 of a pixel needs at least three bytes per pixel.
    if (bytesPerPixel < 3)
        return;
    ConversionJob job;
    startJob(job, w, h, bitmap);
    job.bytesPerPixel = bytesPerPixel;
    job.dst = dst;
    runConversionBands(bitmap8RowsTask, job, h);
}

// Changes the source bitmap too: the range pass zeroes its negative samples, which also keeps the
// base of the later pow from going negative.
void MP_MT_FreeImageRGBFToRGB16(int w, int h, FIBITMAP *bitmap, int pitch, uint16_t *dst)
{
    if (!bitmap || !dst || w <= 0 || h <= 0)
        return;
    uint8_t *bits = FreeImage_GetBits(bitmap);
    if (!bits)
        return;

    // The range pass is split into bands too; minimum and maximum do not depend on the
    // order in which values are visited.
    ConversionJob job;
    startJob(job, w, h, bitmap);
    job.bits = bits;
    job.pitch = pitch;
    const int bands = std::clamp(MP_UI_GetThreadCount(), 1, 64);
    // Neutral start values: a slot that no band writes cannot shift the merged range, whereas the
    // record's default of 0 would pull the minimum down to 0.
    std::fill(std::begin(job.bandMin), std::end(job.bandMin), 1e8f);
    std::fill(std::begin(job.bandMax), std::end(job.bandMax), 0.0f);
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(floatRangeTask, &task, h, bands);
    float mi = 1e8f, ma = 0.0f;
    for (int k = 0; k < bands; ++k) {
        mi = std::min(mi, job.bandMin[k]);
        ma = std::max(ma, job.bandMax[k]);
    }
    // A flat image gets a small range to avoid 0 / 0. Near 1e6 the 0.001 is lost in rounding, the
    // range stays 0, and compressFloat turns the NaN into 0.
    if (mi >= ma)
        ma = mi + 0.001f;

    // Wide ranges get a larger effective gamma, which lifts the darker samples. A range of 100
    // gives ln 100 = 4.605, then ln 5.605 = 1.724; at gamma 1 the exponent is 1 / 2.724 = 0.367,
    // and a sample halfway up is stored near 50800 instead of 32767. At range 1 the formula gives
    // 0 as well, so there is no jump.
    const float add = ma - mi <= 1.0f ? 0.0f : float(std::log(double(float(std::log(double(ma - mi))) + 1.0f)));
    if (MP_UI_GetLogOutput())
        std::printf("Min: %f | Max: %f -> add: %f\r\n", mi, ma, add);

    job.dst = dst;
    job.minimum = mi;
    job.range = ma - mi;
    job.exponent = 1.0f / (MP_UI_GetGamma() + add);
    runConversionBands(floatRowsTask, job, h);
}

void MP_MT_RGB16ToFreeImageRGBF(int w, int h, FIBITMAP *bitmap, const uint16_t *src)
{
    if (!bitmap || !src || w <= 0 || h <= 0)
        return;
    // Held until the bands are done, so the values stay alive even if another thread replaces the
    // cached table meanwhile.
    const std::shared_ptr<const ExpandTable> table = expandTable(MP_UI_GetGamma());
    ConversionJob job;
    startJob(job, w, h, bitmap);
    job.src16 = src;
    job.gammaTable = table->values.data();
    runConversionBands(expandRGB16LinesTask, job, h);
}

void MP_MT_RGBFToFreeImageRGBF(int w, int h, FIBITMAP *bitmap, const float *src)
{
    if (!bitmap || !src || w <= 0 || h <= 0)
        return;
    ConversionJob job;
    startJob(job, w, h, bitmap);
    job.srcF = src;
    job.gamma = MP_UI_GetGamma();
    runConversionBands(expandFloatLinesTask, job, h);
}
