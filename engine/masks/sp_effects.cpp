// The frame of the selective painter's local effects: what a call reads of the block, the
// area and the mask maps, the work buffers, the fixed order of the layer steps with the
// conditions of each, the row bands every step runs in and the timing lines.

#include "masks/sp_effects.h"
#include "masks/sp_colour_layers.h"
#include "masks/sp_texture_masks.h"
#include "masks/sp_tone_effects.h"

#include "core/blur.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "masks/sp_composite_masks.h"
#include "masks/sp_detail_effects.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{

// One standard effect: its name in the timing line and its entry.
// Blur reads the whole source blurred, which the frame builds just before it.
struct SPEffectsSlotStep {
    const char *name;
    MP_SPEffectEntry entry;
};

constexpr SPEffectsSlotStep kSPEffectsSlotSteps[SPEffectParams::kEffectMasks] = {
    {"OriginalBlend", MP_CalcSPEffects_OriginalBlend},
    {"Expose_Neg", MP_CalcSPEffects_Expose_Neg},
    {"Expose", MP_CalcSPEffects_Expose},
    {"ColorIntensity", MP_CalcSPEffects_ColorIntensity},
    {"ColorIntensity_Neg", MP_CalcSPEffects_ColorIntensity_Neg},
    {"ColorShift", MP_CalcSPEffects_ColorShift},
    {"Sharpen", MP_CalcSPEffects_Sharpen},
    {"Blur", MP_CalcSPEffects_Blur},
    {"Details", MP_CalcSPEffects_Details},
    {"Details_Neg", MP_CalcSPEffects_Details_Neg},
    {"Contrast", MP_CalcSPEffects_Contrast},
    {"Contrast_Neg", MP_CalcSPEffects_Contrast_Neg},
    {"Redeyes", MP_CalcSPEffects_Redeyes},
    {"Beauty", MP_CalcSPEffects_Beauty},
    {"EffectBlend", MP_CalcSPEffects_EffectBlend},
};

// The entries of the other layer kinds.
constexpr MP_SPLayerTableEntry kSPCompositeTableEntry = MP_CalcSPCompositeTable;
constexpr MP_SPLayerEntry kSPCompositeMaskEntry = MP_CalcSPCompositeMask;
constexpr MP_SPTexturePlanesEntry kSPTexturePlanesEntry = MP_CalcSPTexturePlanes;
constexpr MP_SPTextureEntry kSPTextureMaskEntry = MP_CalcSPEffects_TextureMask;
constexpr MP_SPColorFilterEntry kSPColorFilterEntry = MP_CalcSPEffects_ColorFilter;
constexpr MP_SPLayerEntry kSPColorizeEntry = MP_CalcSPEffects_Colorize;

// Fixed filter of each colour-filter layer: hue in degrees and strength.
constexpr float kSPColorFilterHue[SPEffectParams::kColorFilterMasks] = {0.0f,   30.0f,  60.0f,  90.0f,
                                                                        120.0f, 180.0f, 240.0f, 300.0f};
constexpr float kSPColorFilterStrength[SPEffectParams::kColorFilterMasks] = {0.45f, 0.55f, 0.6f, 0.55f,
                                                                             0.45f, 0.6f,  0.45f, 0.6f};

// Slots of the second effect group, in their order; Blur and EffectBlend run first.
constexpr SPEffectType kSPEffectsLateOrder[] = {
    SPEffectType::OriginalBlend,  SPEffectType::Redeyes,      SPEffectType::Beauty,
    SPEffectType::Expose_Neg,     SPEffectType::Expose,       SPEffectType::Details,
    SPEffectType::Details_Neg,    SPEffectType::ColorShift,   SPEffectType::ColorIntensity,
    SPEffectType::ColorIntensity_Neg, SPEffectType::Contrast, SPEffectType::Contrast_Neg,
    SPEffectType::Sharpen,
};

// Set on a thread while it runs a stretch of steps on its own rows: the steps' row passes
// then run there at once instead of being queued.
thread_local bool spEffectsRowsInline = false;

// The tone steps change a pixel from its own values, the unprocessed pixel and its mask
// value alone. A run of them (and the region copy before the first) is taken a few rows at
// a time, every step over those rows before the next rows, so that the rows stay in the
// core's cache between the steps and the threads meet once for the run, not once per step;
// every pixel goes through the same steps in the same order.
bool spEffectsStepIsPerPixel(const MP_SPEffectsStep &step)
{
    if (step.kind != SPLayerKind::Effect)
        return false;
    switch (SPEffectType(step.index)) {
    case SPEffectType::OriginalBlend:
    case SPEffectType::EffectBlend:
    case SPEffectType::Expose_Neg:
    case SPEffectType::Expose:
    case SPEffectType::ColorIntensity:
    case SPEffectType::ColorIntensity_Neg:
    case SPEffectType::ColorShift:
    case SPEffectType::Contrast:
    case SPEffectType::Contrast_Neg:
        return true;
    default:
        return false;
    }
}

bool spEffectsLayerOn(const uint16_t *mask, int32_t active, float opacity)
{
    return mask != nullptr && active == 1 && opacity > 0.0f; // a NaN opacity fails too
}

int32_t spEffectsClamp(int64_t value, int64_t low, int64_t high)
{
    return int32_t(std::clamp(value, low, high));
}

void spEffectsTimingLine(double start, const char *text)
{
    if (MP_UI_GetLogOutput() == 0)
        return;
    std::printf("%6.2f ms - %s \r\n", MP_GetElapsedMs(start), text);
    std::fflush(stdout);
}

struct SPEffectsCopyJob : MP_JobBlock {
    const uint16_t *source = nullptr;
    uint16_t *destination = nullptr;
    size_t stride = 0; // values per row
    size_t firstValue = 0;
    size_t rowValues = 0;
};

void spEffectsCopyBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPEffectsCopyJob *>(task.job);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const size_t at = size_t(y) * job.stride + job.firstValue;
        std::memmove(job.destination + at, job.source + at, job.rowValues * sizeof(uint16_t));
    }
}

// A run of per-pixel steps over a band of rows, a few rows at a time.
struct SPEffectsStepRunJob : MP_JobBlock {
    SPEffectParams *params = nullptr;
    const MP_SPEffectsStep *steps = nullptr;
    int stepCount = 0;
    int x0 = 0, x1 = 0;
    const int32_t *columnMap = nullptr;
    const int32_t *rowMap = nullptr;
    uint16_t *scratch = nullptr;
    const SPEffectsCopyJob *copy = nullptr; // the region copy first, or null
    int rowsPerPiece = 1;
};

void spEffectsStepRunBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPEffectsStepRunJob *>(task.job);
    spEffectsRowsInline = true;
    for (int y = task.firstRow; y < task.endRow && MP_UI_GetAbort() == 0; y += job.rowsPerPiece) {
        const int end = std::min(task.endRow, y + job.rowsPerPiece);
        if (job.copy) {
            TaskFuncParams piece = task;
            piece.job = const_cast<SPEffectsCopyJob *>(job.copy);
            piece.firstRow = y;
            piece.endRow = end;
            spEffectsCopyBand(piece);
        }
        for (int k = 0; k < job.stepCount; ++k) {
            const int i = job.steps[k].index;
            kSPEffectsSlotSteps[i].entry(job.params, i, job.x0, y, job.x1, end, job.columnMap, job.rowMap, job.scratch,
                                         job.params->effect_smart[i]);
        }
    }
    spEffectsRowsInline = false;
}

// The whole source blurred into the scratch image for the Blur step; false when the blur
// could not run (the step is then skipped rather than blending an undefined picture).
bool spEffectsBlurSource(const SPEffectParams &params, uint16_t *scratch)
{
    const int w = int(params.out_width);
    const int h = int(params.out_height);
    return MP_MT_BlurRGB16BufferKernelSize(std::max(w, h) / 10, 2, w, h, params.source, scratch, 0, 6) == MP_SUCCESS;
}

} // namespace

void MP_ResetSPEffectParams(SPEffectParams *params)
{
    if (!params)
        return;
    std::memset(static_cast<void *>(params), 0, sizeof(SPEffectParams));
    params->brush_x = -1;
    params->brush_y = -1;
    std::fill(std::begin(params->texture_index), std::end(params->texture_index), -1);
}

int MP_CountSPActiveLayers(const SPEffectParams &params)
{
    int count = 0;
    const auto add = [&count](const int32_t *flags, int n) { count += int(std::count(flags, flags + n, 1)); };
    add(params.effect_active, SPEffectParams::kEffectMasks);
    add(params.filter_active, SPEffectParams::kColorFilterMasks);
    add(params.colorize_active, SPEffectParams::kColorizeMasks);
    add(params.composite_active, SPEffectParams::kCompositeMasks);
    add(params.texture_active, SPEffectParams::kTextureMasks);
    return count;
}

MP_SPEffectsRegion MP_CalcSPEffectsRegion(const SPEffectParams &params)
{
    const int64_t w = params.out_width;
    const int64_t h = params.out_height;
    const int64_t mw = params.mask_width;
    const int64_t mh = params.mask_height;
    MP_SPEffectsRegion region{};
    if (w == 0 || h == 0 || mw == 0 || mh == 0)
        return region; // nothing to map: empty

    if (params.brush_x < 0 || params.brush_y < 0) {
        region.mx1 = int32_t(mw);
        region.my1 = int32_t(mh);
    } else {
        // Truncated toward zero; a scale that is not a number gives no area, a huge one
        // the whole mask.
        const float reach = params.brush_scale * 707.0f;
        const int64_t half = reach == reach ? int64_t(std::clamp(reach, -2.0e9f, 2.0e9f)) : 0;
        region.mx0 = spEffectsClamp(params.brush_x - half, 0, mw);
        region.mx1 = spEffectsClamp(params.brush_x + half, 0, mw);
        region.my0 = spEffectsClamp(params.brush_y - half, 0, mh);
        region.my1 = spEffectsClamp(params.brush_y + half, 0, mh);
    }
    const auto toImage = [](int32_t m, int64_t maskSize, int64_t imageSize) {
        return spEffectsClamp(int64_t(float(m) / float(maskSize) * float(imageSize)), 0, imageSize);
    };
    region.x0 = toImage(region.mx0, mw, w);
    region.x1 = toImage(region.mx1, mw, w);
    region.y0 = toImage(region.my0, mh, h);
    region.y1 = toImage(region.my1, mh, h);
    return region;
}

void MP_CalcSPEffectsMap(int32_t *map, int32_t imageSize, int32_t maskSize)
{
    for (int32_t i = 0; i < imageSize; ++i)
        map[i] = spEffectsClamp(int64_t(float(maskSize) * float(i) / float(imageSize)), 0, maskSize - 1);
}

MP_SPEffectsPlan MP_PlanSPEffects(const SPEffectParams &params, unsigned flags)
{
    MP_SPEffectsPlan plan;
    const auto add = [&plan](SPLayerKind kind, int index) { plan.steps[plan.count++] = {kind, index}; };
    const auto effectOn = [&params](SPEffectType type) {
        const int slot = int(type);
        return spEffectsLayerOn(params.effect_mask[slot], params.effect_active[slot], params.effect_opacity[slot]);
    };

    if (flags & SP_CALC_EFFECTS)
        for (SPEffectType type : {SPEffectType::Blur, SPEffectType::EffectBlend})
            if (effectOn(type))
                add(SPLayerKind::Effect, int(type));
    if (flags & SP_CALC_COMPOSITE)
        for (int i = 0; i < SPEffectParams::kCompositeMasks; ++i)
            if (params.composite_image[i] &&
                spEffectsLayerOn(params.composite_mask[i], params.composite_active[i], params.composite_opacity[i]))
                add(SPLayerKind::Composite, i);
    if (flags & SP_CALC_TEXTURE)
        for (int i = 0; i < SPEffectParams::kTextureMasks; ++i)
            if (params.texture_index[i] >= 0 && params.texture_index[i] < SP_TEXTURE_INDEX_LIMIT &&
                spEffectsLayerOn(params.texture_mask[i], params.texture_active[i], params.texture_opacity[i]))
                add(SPLayerKind::Texture, i);
    if (flags & SP_CALC_COLORFILTER)
        for (int i = 0; i < SPEffectParams::kColorFilterMasks; ++i)
            if (spEffectsLayerOn(params.filter_mask[i], params.filter_active[i], params.filter_opacity[i]))
                add(SPLayerKind::ColorFilter, i);
    if (flags & SP_CALC_COLORIZE)
        for (int i = 0; i < SPEffectParams::kColorizeMasks; ++i)
            if (spEffectsLayerOn(params.colorize_mask[i], params.colorize_active[i], params.colorize_opacity[i]))
                add(SPLayerKind::Colorize, i);
    if (flags & SP_CALC_EFFECTS)
        for (SPEffectType type : kSPEffectsLateOrder)
            if (effectOn(type))
                add(SPLayerKind::Effect, int(type));
    return plan;
}

int MP_SPEffectsBandEnd(int i, int y0, int y1, int bands)
{
    if (i >= bands)
        return y1;
    const int end = int(float(i) * float(y1 - y0) / float(bands) + float(y0));
    return std::min(y1, end);
}

void MP_MT_RunSPEffectsBands(MP_TaskFunc worker, TaskFuncParams *task, int y0, int y1)
{
    if (spEffectsRowsInline) {
        if (y1 > y0) {
            task->firstRow = y0;
            task->endRow = y1;
            task->sliceIndex = 0;
            task->sliceCount = 1;
            worker(*task);
        }
        return;
    }
    const int bands = 3 * std::max(1, MP_UI_GetThreadCount());
    int start = y0;
    for (int i = 1; i <= bands; ++i) {
        const int end = MP_SPEffectsBandEnd(i, y0, y1, bands);
        if (end <= start)
            continue;
        task->firstRow = start;
        task->endRow = end;
        task->sliceIndex = i - 1;
        task->sliceCount = bands;
        MP_MT_AddTask(worker, task);
        start = end;
    }
    MP_MT_WaitForTasks();
}

int MP_UI_CalcSPEffects(SPEffectParams *params, unsigned flags)
{
    const double callStart = MP_GetTimeStamp();
    if (!params || !params->unprocessed || !params->source || !params->destination)
        return MP_ZEROPOINTER;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    const int activeCount = MP_CountSPActiveLayers(*params);
    const auto finish = [&]() {
        if (MP_UI_GetLogOutput() != 0) {
            std::printf("%6.2f ms - MP_UI_CalcSPEffects Full (Active: %d) \r\n", MP_GetElapsedMs(callStart),
                        activeCount);
            std::fflush(stdout);
        }
        return MP_SUCCESS;
    };

    // Sides beyond int32 cannot be addressed by the maps and bands (nor held in memory).
    if (params->out_width > uint32_t(INT32_MAX) || params->out_height > uint32_t(INT32_MAX) ||
        params->mask_width > uint32_t(INT32_MAX) || params->mask_height > uint32_t(INT32_MAX))
        return MP_OUTOFMEMORY;
    const MP_SPEffectsRegion region = MP_CalcSPEffectsRegion(*params);
    if (region.empty())
        return finish();

    // Without a layer to apply only the region copy is left, which needs no work buffer.
    const MP_SPEffectsPlan plan = MP_PlanSPEffects(*params, flags);
    const int w = int(params->out_width);
    const int h = int(params->out_height);
    MP_WorkBuffer columnMap, rowMap, scratch;
    if (plan.count > 0) {
        columnMap = MP_GetWorkBuffer<int32_t>(size_t(w));
        rowMap = MP_GetWorkBuffer<int32_t>(size_t(h));
        scratch = MP_GetWorkBuffer<uint16_t>(size_t(w) * size_t(h) * 3);
        if (!columnMap || !rowMap || !scratch)
            return MP_OUTOFMEMORY;
        MP_CalcSPEffectsMap(columnMap.as<int32_t>(), w, int(params->mask_width));
        MP_CalcSPEffectsMap(rowMap.as<int32_t>(), h, int(params->mask_height));
    }

    SPEffectsCopyJob copy;
    copy.width = w;
    copy.height = h;
    copy.source = params->source;
    copy.destination = params->destination;
    copy.stride = size_t(w) * 3;
    copy.firstValue = size_t(region.x0) * 3;
    copy.rowValues = size_t(region.x1 - region.x0) * 3;
    // The region starts as the source; the copy runs with the first steps when they are
    // per-pixel ones.
    bool copyPending = params->destination != params->source;
    const auto copyRegion = [&]() {
        TaskFuncParams task{};
        task.job = &copy;
        MP_MT_RunSPEffectsBands(spEffectsCopyBand, &task, region.y0, region.y1);
        copyPending = false;
    };

    int32_t *const columns = columnMap.as<int32_t>();
    int32_t *const rows = rowMap.as<int32_t>();
    uint16_t *const scratchImage = scratch.as<uint16_t>();
    const int x0 = region.x0, y0 = region.y0, x1 = region.x1, y1 = region.y1;
    bool texturePlanesBuilt = false;
    char text[160];

    for (int s = 0; s < plan.count; ++s) {
        int runEnd = s;
        while (runEnd < plan.count && spEffectsStepIsPerPixel(plan.steps[runEnd]))
            ++runEnd;
        if (runEnd > s) {
            const double runStart = MP_GetTimeStamp();
            SPEffectsStepRunJob run;
            run.width = w;
            run.height = h;
            run.params = params;
            run.steps = plan.steps + s;
            run.stepCount = runEnd - s;
            run.x0 = x0;
            run.x1 = x1;
            run.columnMap = columns;
            run.rowMap = rows;
            run.scratch = scratchImage;
            run.copy = copyPending ? &copy : nullptr;
            // Rows of the destination, the unprocessed picture and the source of about
            // 200 KB together: they stay in the core's own cache through the run.
            run.rowsPerPiece = std::clamp(200000 / std::max(1, (x1 - x0) * 20), 1, 64);
            TaskFuncParams task{};
            task.job = &run;
            MP_MT_RunSPEffectsBands(spEffectsStepRunBand, &task, y0, y1);
            copyPending = false;
            // Each step's line, all with the time of the run they shared.
            for (int k = s; k < runEnd; ++k) {
                std::snprintf(text, sizeof text, "MP_CalcSPEffects_%s", kSPEffectsSlotSteps[plan.steps[k].index].name);
                spEffectsTimingLine(runStart, text);
            }
            if (MP_UI_GetAbort() != 0)
                return MP_ABORTED;
            s = runEnd - 1;
            continue;
        }
        if (copyPending) {
            copyRegion();
            if (MP_UI_GetAbort() != 0)
                return MP_ABORTED;
        }
        const int i = plan.steps[s].index;
        const double stepStart = MP_GetTimeStamp();
        switch (plan.steps[s].kind) {
        case SPLayerKind::Effect: {
            const SPEffectsSlotStep &step = kSPEffectsSlotSteps[i];
            if (!step.entry)
                break;
            if (SPEffectType(i) == SPEffectType::Blur && !spEffectsBlurSource(*params, scratchImage))
                break;
            step.entry(params, i, x0, y0, x1, y1, columns, rows, scratchImage, params->effect_smart[i]);
            std::snprintf(text, sizeof text, "MP_CalcSPEffects_%s", step.name);
            spEffectsTimingLine(stepStart, text);
            break;
        }
        case SPLayerKind::Composite:
            kSPCompositeTableEntry(params, i);
            spEffectsTimingLine(stepStart, "Composite create table");
            {
                const double maskStart = MP_GetTimeStamp();
                kSPCompositeMaskEntry(params, i, x0, y0, x1, y1, columns, rows);
                std::snprintf(text, sizeof text, "Compositemask: %d - Active: %d - Scale:%f - Scroll H:%f V:%f", i,
                              params->composite_active[i], double(params->composite_zoom[i]),
                              double(params->composite_scroll_h[i]), double(params->composite_scroll_v[i]));
                spEffectsTimingLine(maskStart, text);
            }
            break;
        case SPLayerKind::Texture:
            // The shared planes and each mask's own tables print their own lines.
            if (!texturePlanesBuilt) {
                kSPTexturePlanesEntry(params, scratchImage, x0, y0, x1, y1);
                texturePlanesBuilt = true;
            }
            kSPTextureMaskEntry(params, i, x0, y0, x1, y1, columns, rows, scratchImage);
            break;
        case SPLayerKind::ColorFilter:
            kSPColorFilterEntry(params, i, x0, y0, x1, y1, columns, rows, kSPColorFilterHue[i],
                                kSPColorFilterStrength[i]);
            std::snprintf(text, sizeof text, "MP_CalcSPEffects_ColorFilter, Layer: %i", i);
            spEffectsTimingLine(stepStart, text);
            break;
        case SPLayerKind::Colorize:
            kSPColorizeEntry(params, i, x0, y0, x1, y1, columns, rows);
            std::snprintf(text, sizeof text, "MP_CalcSPEffects_Colorize, Layer: %i", i);
            spEffectsTimingLine(stepStart, text);
            break;
        }
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
    }
    if (copyPending) {
        copyRegion();
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
    }
    return finish();
}
