// Composite masks: the tone table, the channel tables of the colour temperature and the
// pixel pass that lays the picture into the painted areas.

#include "masks/sp_composite_masks.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/samplers.h"
#include "core/task_queue.h"
#include "core/work_buffers.h"
#include "masks/sp_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>

namespace
{

// Lays a picture over the destination through a painted mask, after adjusting its contrast,
// saturation, temperature and luminance. The work that depends on one channel value is tabulated
// first, so the row pass needs look-ups, a saturation step and the mix. The tone table stays with
// the thread between calls, stored with its exponent, and the mask call rebuilds it when it is
// incomplete or made for another exponent. The other tables last for one mask call and are shared
// read-only by its bands. A cancel can leave entries unwritten, so the abort state is tested
// before freshly built tables are used.
constexpr int kSPCompositeSize = MP_SP_COMPOSITE_TABLE_SIZE;
constexpr float kSPCompositeUnit = 1.0f / 65535.0f;

// x held to low..high; a NaN to the low end.
float spCompositeHold(float x, float low, float high)
{
    // The first comparison is false for a NaN, which sends it to low; testing x < low first would
    // let the NaN through.
    return x > low ? (x < high ? x : high) : low;
}

// The tone table of the calling thread, kept from the table step to the mask step.
struct SPCompositeToneTable {
    std::unique_ptr<int32_t[]> entries;
    float exponent = 0.0f;
    bool complete = false;
};
// The table step and the mask step share this only when they run on the same thread. Worker
// threads have their own copy, so the slices write through the pointer in the job instead of
// naming this variable.
thread_local SPCompositeToneTable spCompositeThreadTone;

struct SPCompositeToneJob : MP_JobBlock {
    int32_t *table = nullptr;
    float exponent = 1.0f;
};

void spCompositeToneSlice(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPCompositeToneJob *>(task.job);
    // Entries stay within 0..65535 because the exponent is positive. With exponent 2, entry 32768
    // becomes about 16384.
    for (int i = task.firstRow; i < task.endRow; ++i)
        job.table[i] = int32_t(std::pow(float(i) * kSPCompositeUnit, job.exponent) * 65535.0f);
}

float spCompositeToneExponent(float luminance)
{
    // Luminance 1 gives exponent 1 and leaves the tones alone; 0.5 gives 1.5^4 = 5.0625 and
    // darkens; 2 gives about 0.02 and lifts nearly everything. The exponent never reaches 0, so
    // black stays black.
    const float base = 2.0f - spCompositeHold(luminance, 0.0f, 2.0f);
    return base > 1.0f ? std::pow(base, 4.0f) : (base - 1.0f) * 0.98f + 1.0f;
}

// Builds the thread's tone table for `exponent`; false when it could not be completed.
bool spCompositeBuildTone(float exponent)
{
    SPCompositeToneTable &tone = spCompositeThreadTone;
    // Cleared before any entry is rewritten, so a failed or cancelled rebuild is not taken for a
    // finished table.
    tone.complete = false;
    if (!tone.entries) {
        tone.entries.reset(new (std::nothrow) int32_t[kSPCompositeSize]);
        if (!tone.entries)
            return false;
    }
    SPCompositeToneJob job;
    job.table = tone.entries.get();
    job.exponent = exponent;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunTableSlices(spCompositeToneSlice, &task, std::max(1, MP_UI_GetThreadCount()));
    // A cancel stops the queuing: the slices not run left their entries unwritten.
    if (MP_UI_GetAbort() != 0)
        return false;
    // Kept so the mask step can tell whether these entries suit its layer's luminance.
    tone.exponent = exponent;
    tone.complete = true;
    return true;
}

struct SPCompositeChannelJob : MP_JobBlock {
    float *tables = nullptr;
    float exponent[3] = {1.0f, 1.0f, 1.0f};
    bool identity = true;
};

void spCompositeChannelSlice(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPCompositeChannelJob *>(task.job);
    // The three tables lie one after another in red, green, blue order; a slice fills the same
    // index range in each, so slices never overlap.
    for (int c = 0; c < 3; ++c) {
        float *table = job.tables + size_t(c) * kSPCompositeSize;
        for (int i = task.firstRow; i < task.endRow; ++i)
            table[i] =
                job.identity ? float(i) : MP_Clamp01(std::pow(float(i) * kSPCompositeUnit, job.exponent[c])) * 65535.0f;
    }
}

// The layer's values, as every band reads them.
struct SPCompositeMaskJob : MP_SPEffectsJob {
    const uint16_t *mask = nullptr;
    // Read with the mask's width and height, so it must hold that many pixels; the layer's own
    // stored picture size only affects the automatic aspect.
    const uint16_t *picture = nullptr;
    uint16_t *destination = nullptr;
    const int32_t *contrastCurve = nullptr; // each channel after the midtone contrast
    const int32_t *toned = nullptr;         // per channel: the tone value of the channel table's entry
    const float *columnU = nullptr;         // picture column of each image column x0..x1-1
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    float imageHeight = 1.0f;
    float factorY = 1.0f; // Cy
    float scrollV = 0.0f;
    // In 1/1024 units: -1024 pulls each channel onto the mean, 0 changes nothing, 2048 triples the
    // distance from the mean.
    int32_t saturation = 0;
    int32_t weightBase = 0; // trunc(opacity x 16384)
    int32_t mode = 0;
    bool tiling = false;
};

void spCompositeMaskRows(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPCompositeMaskJob *>(task.job);
    const int mw = job.maskWidth;
    const int mh = job.maskHeight;
    const float lastColumn = float(mw - 1);
    const float lastRow = float(mh - 1);
    const float fmh = float(mh);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        // Measured from the centre, so zoom and aspect scale about the middle of the picture. With
        // factor 1 and scroll 1 the middle image row lands at v = 0, half a picture away.
        const float v =
            ((float(y) / job.imageHeight - 0.5f) * job.factorY + 0.5f - job.scrollV * job.factorY * 0.5f) * fmh;
        // A NaN fails both comparisons, so only the tiling case needs its own finite test.
        const bool rowInside = v >= 0.0f && v <= lastRow;
        if (!job.tiling && !rowInside)
            continue; // the whole row lies above or below the picture
        if (job.tiling && !std::isfinite(v))
            continue;
        // Both maps are indexed by image position and must yield positions inside the mask;
        // columnU, by contrast, starts at x0.
        const uint16_t *maskRow = job.mask + size_t(job.rowMap[y]) * size_t(mw);
        uint16_t *row = job.destination + size_t(y) * size_t(job.width) * 3;
        for (int x = job.x0; x < job.x1; ++x) {
            // Skipping a zero mask keeps the pixel exact: with hi = 0 the mix below would still
            // turn 65535 into 65531.
            const int m = maskRow[job.columnMap[x]];
            if (m == 0)
                continue;
            const float u = job.columnU[x - job.x0];
            int r, g, b;
            if (job.tiling) {
                if (!std::isfinite(u))
                    continue;
                MP_tex2D16intBilinearSeemlessInt(u, v, mw, mh, job.picture, &r, &g, &b);
            } else {
                if (!(u >= 0.0f && u <= lastColumn))
                    continue;
                MP_tex2D16intBilinearInt(u, v, mw, mh, job.picture, &r, &g, &b);
            }
            // The colour treatment as MP_CalcSPCompositeColor does it, its per-channel
            // parts looked up.
            const int rc = job.contrastCurve[r], gc = job.contrastCurve[g], bc = job.contrastCurve[b];
            const int mean = (rc + gc + bc) / 3;
            // The contrast curve can overshoot both ends and saturation widens that further, so
            // the clamp is what keeps the result a valid table index.
            const auto saturated = [&job, mean](int xc) {
                return std::clamp(xc + ((job.saturation * (xc - mean)) >> 10), 0, 65535);
            };
            const int tone[3] = {job.toned[saturated(rc)], job.toned[kSPCompositeSize + saturated(gc)],
                                 job.toned[2 * kSPCompositeSize + saturated(bc)]};

            // Full opacity and a full mask give (16384 x 65535) >> 16 = 16383, so lo never drops
            // below 0 and the weighted sums fit in 32 bits.
            const int hi = (job.weightBase * m) >> 16;
            const int lo = 16383 - hi; // at full weight the picture is scaled by 16383/16384
            uint16_t *px = row + size_t(x) * 3;
            if (job.mode < 1) {
                for (int c = 0; c < 3; ++c)
                    px[c] = uint16_t((lo * int(px[c]) + hi * tone[c]) >> 14);
            } else {
                const MP_Color lower = MP_ColorFromRGB16(px);
                const MP_Color upper{float(tone[0]) * kSPCompositeUnit, float(tone[1]) * kSPCompositeUnit,
                                     float(tone[2]) * kSPCompositeUnit};
                const MP_Color blended = MP_calcLayerMethodOpacity(lower, upper, job.mode);
                // Held to 0..1 before the integer mix, since a blend result outside it would wrap
                // in the 16-bit store.
                const float top[3] = {MP_Clamp01(blended.r), MP_Clamp01(blended.g), MP_Clamp01(blended.b)};
                const float under[3] = {lower.r, lower.g, lower.b};
                for (int c = 0; c < 3; ++c)
                    px[c] = uint16_t((hi * int(top[c] * 65535.0f) + lo * int(under[c] * 65535.0f)) >> 14);
            }
        }
    }
}

// Midtone contrast of one channel (contrast in 1/1024 units): full at mid-grey, fading
// out toward 0 and 65535.
int spCompositeContrast(int x, int contrast)
{
    // Distance from mid-grey sets the mix between the contrasted and the plain value. The weights
    // 1023 - w2 and w2 + 1 add up to 1024, so contrast 1024 returns x unchanged. With contrast
    // 2048, x = 40000 has q = 225 and w2 = 49 and becomes 46878.
    const int dist = std::abs(x - 32768);
    const int q = 1023 - ((32768 - dist) >> 5); // about -1 at mid-grey, 1023 at 0 and 65535
    const int w2 = (q * q) >> 10;
    return ((((contrast * (x - 32768)) >> 10) + 32768) * (1023 - w2) + x * (w2 + 1)) >> 10;
}

// The picture's horizontal and vertical coordinate factors (Cx, Cy) of a layer.
void spCompositeFactors(const SPEffectParams &params, int i, float *factorX, float *factorY)
{
    const float zoom = spCompositeHold(params.composite_zoom[i], 0.5f, 1.5f);
    // The factor scales picture coordinates, so a smaller one enlarges the picture: zoom 0.5 gives
    // 32, 1 gives 1 and 1.5 gives about 0.13.
    const float inverseZoom = 1.0f / std::pow(zoom, 5.0f);
    float aspect;
    if (params.composite_auto_aspect[i] == 1) {
        // Stored sizes below 1 (an unset picture size) count as 1.
        const auto side = [](double s) { return s < 1.0 ? 1.0f : float(s); };
        const float maskRatio = side(params.mask_width) / side(params.mask_height);
        const float pictureRatio = side(params.composite_width[i]) / side(params.composite_height[i]);
        // The root is applied once to X and inversely to Y, so the two factors differ by the full
        // ratio. A 3:2 mask with a square picture gives 1.225 and 0.816 at zoom 1, a ratio of 1.5.
        aspect = std::sqrt(maskRatio / pictureRatio);
    } else {
        // The manual range 0.1..1.9 is bent around 1: 1.9 becomes 3.61 and 0.1 becomes about 0.32.
        aspect = spCompositeHold(params.composite_aspect[i], 0.1f, 1.9f);
        if (aspect > 1.0f)
            aspect = aspect * aspect;
        else if (aspect < 1.0f)
            aspect = std::sqrt(aspect);
    }
    *factorX = inverseZoom * aspect;
    *factorY = inverseZoom / aspect;
}

} // namespace

void MP_CalcSPCompositeTable(SPEffectParams *params, int composite)
{
    if (!params || composite < 0 || composite >= SPEffectParams::kCompositeMasks)
        return;
    // The result is dropped here; after a failed build MP_GetSPCompositeTable returns null on this
    // thread.
    spCompositeBuildTone(spCompositeToneExponent(params->composite_luminance[composite]));
}

const int32_t *MP_GetSPCompositeTable()
{
    // The thread keeps ownership, and its next build rewrites the same array, so the pointer
    // should not be held across builds.
    const SPCompositeToneTable &tone = spCompositeThreadTone;
    return tone.complete ? tone.entries.get() : nullptr;
}

void MP_CalcSPCompositeChannelTables(float *channelTables, float temperature)
{
    const float c = spCompositeHold(temperature, 0.0f, 1.0f);
    float dR, dG, dB;
    // 0.35 is the neutral point, where all three exponents are 1. Below it red's exponent rises
    // and blue's falls, which darkens red and lifts blue; above it the reverse happens.
    if (c < 0.35f) {
        const float g = 0.35f - c;
        dR = 1.0f + g * 0.4f / 0.35f;
        dG = 1.0f + g * 0.05f / 0.35f;
        dB = 1.0f - g * 0.3f / 0.35f;
    } else {
        const float g = c - 0.35f;
        dR = 1.0f - g * 0.7f / 0.65f;
        dG = 1.0f - g * 0.12f / 0.65f;
        dB = 1.0f + g * 0.6f / 0.65f;
    }
    // Each channel's exponent balanced against how far the other two moved.
    SPCompositeChannelJob job;
    job.tables = channelTables;
    // At temperature 0 the starting values are 1.4, 1.05 and 0.7. Red becomes 1.4 - (0.05 - 0.3) /
    // 2 = 1.525, green 1.0 and blue 0.525.
    job.exponent[0] = spCompositeHold(dR - (std::fabs(1.0f - dG) - std::fabs(1.0f - dB)) * 0.5f, 0.0f, 4.0f);
    job.exponent[1] = spCompositeHold(dG - (std::fabs(1.0f - dR) - std::fabs(1.0f - dB)) * 0.5f, 0.0f, 4.0f);
    job.exponent[2] = spCompositeHold(dB - (std::fabs(1.0f - dR) - std::fabs(1.0f - dG)) * 0.5f, 0.0f, 4.0f);
    // Near-neutral exponents take the identity path, so entries are exact integers instead of
    // powers that could truncate one step low.
    job.identity = std::all_of(std::begin(job.exponent), std::end(job.exponent),
                               [](float p) { return std::fabs(p - 1.0f) <= 0.001f; });
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunTableSlices(spCompositeChannelSlice, &task, std::min(16, std::max(1, MP_UI_GetThreadCount())));
}

void MP_CalcSPCompositeColor(int *r, int *g, int *b, int contrast, int saturation, const float *channelTables)
{
    // Treats one colour in place: contrast, then saturation around the new mean, then the channel
    // table. The tone table is not applied here, whereas the row pass folds it into its look-up.
    int *const channel[3] = {r, g, b};
    int treated[3];
    for (int c = 0; c < 3; ++c)
        treated[c] = spCompositeContrast(*channel[c], contrast);
    const int mean = (treated[0] + treated[1] + treated[2]) / 3;
    for (int c = 0; c < 3; ++c) {
        const int xs = std::clamp(treated[c] + ((saturation * (treated[c] - mean)) >> 10), 0, 65535);
        *channel[c] = int(channelTables[size_t(c) * kSPCompositeSize + size_t(xs)]);
    }
}

void MP_CalcSPCompositeMask(SPEffectParams *params, int composite, int x0, int y0, int x1, int y1,
                            const int32_t *columnMap, const int32_t *rowMap)
{
    if (!params || composite < 0 || composite >= SPEffectParams::kCompositeMasks || !columnMap || !rowMap)
        return;
    const int i = composite;
    const uint16_t *mask = params->composite_mask[i];
    const uint16_t *picture = params->composite_image[i];
    const int64_t w = params->out_width, h = params->out_height;
    const int64_t mw = params->mask_width, mh = params->mask_height;
    if (!mask || !picture || !params->destination || w <= 0 || h <= 0 || mw <= 0 || mh <= 0 || w > INT32_MAX ||
        h > INT32_MAX || mw > INT32_MAX || mh > INT32_MAX)
        return;
    // Clipping to the image comes before the buffers are sized, so x1 - x0 is positive and the
    // columns fit the row.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = int(std::min<int64_t>(x1, w));
    y1 = int(std::min<int64_t>(y1, h));
    if (x1 <= x0 || y1 <= y0)
        return;
    // Written as a negated test so that a NaN opacity also leaves the destination untouched.
    if (!(params->composite_opacity[i] > 0.0f))
        return;

    // The table step ran just before on this thread; a caller that skipped it, or asked
    // for another luminance, gets the table built here.
    const float exponent = spCompositeToneExponent(params->composite_luminance[i]);
    const SPCompositeToneTable &tone = spCompositeThreadTone;
    // Exact comparison works because both exponents come from the same function. The reference
    // above still names this thread's table after a rebuild.
    if (!(tone.complete && tone.exponent == exponent) && !spCompositeBuildTone(exponent))
        return;

    MP_WorkBuffer channelTables = MP_GetWorkBuffer<float>(size_t(3) * kSPCompositeSize);
    MP_WorkBuffer columnU = MP_GetWorkBuffer<float>(size_t(x1 - x0));
    MP_WorkBuffer contrastCurve = MP_GetWorkBuffer<int32_t>(kSPCompositeSize);
    MP_WorkBuffer toned = MP_GetWorkBuffer<int32_t>(size_t(3) * kSPCompositeSize);
    if (!channelTables || !columnU || !contrastCurve || !toned)
        return;
    MP_CalcSPCompositeChannelTables(channelTables.as<float>(), params->composite_temperature[i]);
    // After a cancel some channel entries may be unwritten, and they serve as indices into the
    // tone table below.
    if (MP_UI_GetAbort() != 0)
        return;

    float factorX, factorY;
    spCompositeFactors(*params, i, &factorX, &factorY);
    const float scrollH = spCompositeHold(params->composite_scroll_h[i], -1.0f, 1.0f);
    const float imageWidth = float(w);
    const float maskWidth = float(mw);
    float *u = columnU.as<float>();
    // The column position does not depend on y, so it is computed once and reused by every row.
    for (int x = x0; x < x1; ++x)
        u[x - x0] = ((float(x) / imageWidth - 0.5f) * factorX + 0.5f - scrollH * factorX * 0.5f) * maskWidth;

    SPCompositeMaskJob job;
    job.width = int32_t(w);
    job.height = int32_t(h);
    job.params = params;
    job.index = i;
    job.x0 = x0;
    job.x1 = x1;
    job.columnMap = columnMap;
    job.rowMap = rowMap;
    job.mask = mask;
    job.picture = picture;
    job.destination = params->destination;
    job.contrastCurve = contrastCurve.as<int32_t>();
    job.toned = toned.as<int32_t>();
    job.columnU = u;
    job.maskWidth = int32_t(mw);
    job.maskHeight = int32_t(mh);
    job.imageHeight = float(h);
    job.factorY = factorY;
    job.scrollV = spCompositeHold(params->composite_scroll_v[i], -1.0f, 1.0f);
    // Midtone contrast: the lower half of the slider maps to 204..1022, the upper half to
    // 1024..2048; saturation to -1024..2048, its positive side doubled.
    int32_t contrast = int32_t(spCompositeHold(params->composite_contrast[i], 0.0f, 1.0f) * 2.0f * 1024.0f);
    // Slider 0.5 gives 1024, which is neutral; 0 gives 204, so some midtone contrast always
    // remains.
    if (contrast < 1024)
        contrast = contrast * 80 / 100 + 204;
    int32_t *curve = contrastCurve.as<int32_t>();
    for (int x = 0; x < kSPCompositeSize; ++x)
        curve[x] = spCompositeContrast(x, contrast);
    // Channel table, then tone table, in one look-up per channel.
    const float *channel = channelTables.as<float>();
    const int32_t *toneEntries = tone.entries.get();
    int32_t *composed = toned.as<int32_t>();
    // Channel entries lie in 0..65535, so their integer part indexes the tone table directly.
    for (int k = 0; k < 3 * kSPCompositeSize; ++k)
        composed[k] = toneEntries[int(channel[k])];
    job.saturation = int32_t((spCompositeHold(params->composite_saturation[i], 0.0f, 1.0f) - 0.5f) * 2.0f * 1024.0f);
    if (job.saturation > 0)
        job.saturation *= 2;
    job.weightBase = int32_t(spCompositeHold(params->composite_opacity[i], 0.0f, 1.0f) * 16384.0f);
    job.mode = params->composite_layer_fx[i];
    job.tiling = params->composite_tiling[i] != 0;

    TaskFuncParams task{};
    task.job = &job;
    // Each band writes only its own destination rows. The job and its tables live in this call, so
    // the bands must be finished when this returns.
    MP_MT_RunSPEffectsBands(spCompositeMaskRows, &task, y0, y1);
}
