/*
 * Keeps the engine's process-wide settings in file-local variables behind getters and setters;
 * some are atomic or locked because other threads read them while the interface changes them. A
 * calculation takes a snapshot with MP_UI_GetCalcModes and installs it on its thread through
 * MP_CalculationScope. From then on the getters of those modes answer from the snapshot, while the
 * setters still write the shared values, so a change made meanwhile does not reach the running
 * calculation. The scopes also keep the counts that MP_UI_GetBusy compares. MP_InitEngineState
 * writes the start-up defaults again.
 */
#include "core/engine_state.h"

#include "core/option_bits_scope.h"
#include "core/stencil_settings.h"

#include "platform/system_info.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace {

// Calculation, memory and system. The thread count is 1 until start-up so that engine
// operations run before MP_UI_Init still split into valid bands.
int g_calcMode = MP_CALCMODE_NONE;
int g_calcForceMode = MP_CALCMODE_NONE;
int g_threadCount = 1;
// Indexed by calculation mode. A size above zero in entry 2 or 3 is what makes the OpenCL CPU or
// GPU mode usable. MP_InitEngineState leaves the array alone, so sizes registered before start-up
// survive it.
double g_maxMemAllocSize[4] = {0.0, 0.0, 0.0, 0.0};
int g_screenWidth = 0;
int g_screenHeight = 0;
int g_maxPixelPerKernelPack = 8192;
// Off until start-up, where MP_InitEngineState turns it on.
int g_logOutput = 0;
int g_debugFlag = 0;

// Quality and calculation parameters.
float g_kernelExponent = 4.0f;
int g_loopstep = 1;
float g_unitKernelMultiplier = 0.5f;
float g_sampleRate = 0.65f;
float g_optimizeLatitudeExponent = 1.7f;
float g_gamma = 2.2f;
int g_tm3d = 0;
// Set on the GUI thread; calculations read their own copy (MP_CalcModes). The pair of
// the edge protection changes together, under its lock.
std::mutex g_tmEdgeProtectLock;
// 1 and 0 are the pair that MP_UI_SetTMEdgeProtect(0) produces; the exponent is always derived
// from the multiplier, so neither may be changed alone.
float g_tmEdgeProtectExp = 1.0f;
float g_tmEdgeProtectMul = 0.0f;
std::atomic<int> g_tonemappingMultiple{0};
int g_optionBits = 0;
int g_tmIterCount = 4;
// The ten values not listed start at zero.
float g_tmIterValues[12] = {3.0f, 1.0f};

// Preview and display.
float g_previewSize = 1.0f;
int g_previewSizeMode = 0;
// Read by calculations on other threads (the preset previews) while the view changes it.
std::atomic<float> g_previewScalingFactor{1.0f};
int g_displayQuality = 0;
int g_showLimits = 0;
int g_showRadius = 0;
float g_sliderValue = 1.0f;
int g_pickerRadius = 4;
int g_realtimePreview = 0;
int g_previewOverlay = 0;
int g_editMode = 0;
int g_maskGradientMode = 0;

// Interface colours.
constexpr int kAccentColor = 0xFF8528;
// Colours are packed as 0xRRGGBB, the layout channel and packColor work with.
int g_backgroundColor = 0x2E2E2E;
int g_darkColor = 0x2E2E2E;
int g_mainColor = 0x5E5E5E;
int g_frameColor = 0x8F8F8F;

// Pipeline and painter switches.
int g_filmTypePrePost = 1;
// The painters' switches are read by the preset previews' worker while the user flips them.
std::atomic<int> g_stencilActive{1};
std::atomic<int> g_selectivePainterActive{0};
int g_painterFlagA = 0;
int g_painterFlagB = 0;
int g_painterOpen = 0;
int g_postProcessingBusy = 0;

// HDR preparation and source image.
int g_reductionFactor = 1;
int g_deGhostOption = 1;
int g_deGhostLocalMethod = 0;
int g_alignOption = 0;
// Read by threads that watch the user's switch (the preview worker takes its own copy).
std::atomic<int> g_panoramaMode{0};
int g_panorama360 = 0;
int g_prepareFlag = 0;
float g_prepareIndex = 1.0f;

// Project, undo and loading.
int g_compressionLevel = 1;
int g_compression = 1;
int g_multiThreadCompression = 1;
int g_undoSave = 1;
int g_askSaveProject = 1;
int g_rawDevelopment = 1;
int g_commandLineLoad = 0;
int g_historyReady = 1;
int g_dockResetFlag = 0;

// Browse, batch, animation and video.
int g_browseMode = 0;
float g_browseProgress = 0.0f;
float g_browseStepTime = 0.0f;
int g_batchMode = 0;
float g_animCount = 0.0f;
// The frame a video calculation draws its grain for; read by calculations on other threads.
std::atomic<int> g_videoFrame{0};
std::atomic<float> g_videoFrameRate{30.0f};
float g_videoDuration = 0.0f;
int g_videoResolutionModulo = 2;

// Progress, cancel and busy state. The bands of a calculation report at once from the
// pool threads, so the fraction only ever grows through a compare-exchange.
std::atomic<float> g_progress{0.0f};
int g_progressBarUpdateDelayTime = 250;
// Set by the GUI thread while a worker thread's calculation reads it (the RAW module's
// preview is aborted when the module closes).
std::atomic<int> g_abort{0};
int g_escapePressed = 0;
int g_busy = 0;
// Calculations running now, in the whole process and on this thread, and the modes of
// the innermost one on this thread (null outside a calculation).
std::atomic<int> g_runningCalculations{0};
thread_local int t_runningCalculations = 0;
// Does not own the record. It points into a live MP_CalculationScope or at a record passed to
// MP_UI_SetThreadCalcModes, and must be put back before that record goes away.
thread_local MP_CalcModes *t_calcModes = nullptr;

// Recorded only.
int g_floatSource = 0;
int g_hdrFlag = 1;
float g_realtimePreviewTime = 0.0f;
int g_foregroundColor = 0xFFFFFF;
float g_colorShade = 0.0f;
int g_midColor = 0x9F9F9F;
int g_deepColor = 0x3F3F3F;
int g_transformFlag = 0;
int g_windowFlag = 0;
int g_processStage = 0;

// Guards the index into g_maxMemAllocSize, which has four entries.
bool isMode(int mode) { return mode >= 0 && mode < 4; }

// The mask also drops the sign bits that shifting a negative colour brings in, so the result is 0
// to 255 for every input.
int channel(int color, int shift) { return (color >> shift) & 0xFF; }

// Expects each channel in 0..255; a larger value would spill into the channel above it, so callers
// cap their results first.
int packColor(int red, int green, int blue) { return (red << 16) | (green << 8) | blue; }

} // namespace

// ---- Calculation, memory and system

int MP_UI_UsableCalcMode(int mode)
{
    // Answers which mode a request would end up in, without storing anything. A request for OpenCL
    // falls back step by step, from GPU to OpenCL on the CPU to plain CPU. With entry 3 at 0 and
    // entry 2 at 2e9, asking for the GPU gives MP_CALCMODE_OPENCL_CPU.
    switch (mode) {
    case MP_CALCMODE_CPU:
        return MP_CALCMODE_CPU;
    case MP_CALCMODE_OPENCL_CPU:
        return g_maxMemAllocSize[2] > 0.0 ? MP_CALCMODE_OPENCL_CPU : MP_CALCMODE_CPU;
    case MP_CALCMODE_OPENCL_GPU:
        if (g_maxMemAllocSize[3] > 0.0)
            return MP_CALCMODE_OPENCL_GPU;
        if (g_maxMemAllocSize[2] > 0.0)
            return MP_CALCMODE_OPENCL_CPU;
        return MP_CALCMODE_CPU;
    default:
        return MP_CALCMODE_NONE; // not a mode one can run in
    }
}

void MP_UI_SetCalcMode(int mode)
{
    // The fallback is decided once, with the memory sizes known at this moment. Sizes therefore
    // have to be registered before the mode is set, and a later change of them does not revise the
    // stored mode. An unknown mode leaves the current one in place.
    const int usable = MP_UI_UsableCalcMode(mode);
    if (usable != MP_CALCMODE_NONE)
        g_calcMode = usable;
}
int MP_UI_GetCalcMode()
{
    // Inside a calculation the thread's snapshot wins; the shared value is read only when there is
    // none. The other mode getters follow the same pattern.
    const MP_CalcModes *own = t_calcModes;
    return own ? own->calcMode : g_calcMode;
}

// Stored as given, without the fallback that MP_UI_SetCalcMode applies.
void MP_UI_SetCalcForceMode(int mode) { g_calcForceMode = mode; }
int MP_UI_GetCalcForceMode()
{
    const MP_CalcModes *own = t_calcModes;
    return own ? own->calcForceMode : g_calcForceMode;
}

// Within 1..64 after start-up, since only MP_InitEngineState changes it.
int MP_UI_GetThreadCount() { return g_threadCount; }

void MP_UI_SetMaxMemAllocSize(int mode, double bytes)
{
    // A mode outside 0..3 is ignored here and reads as 0 in the getter.
    if (isMode(mode))
        g_maxMemAllocSize[mode] = bytes;
}
double MP_UI_GetMaxMemAllocSize(int mode) { return isMode(mode) ? g_maxMemAllocSize[mode] : 0.0; }

// The size in millions of 12-byte units: 1,200,000,000 bytes gives 100. A mode with no registered
// size gives 0.
double MP_UI_GetMaxPictureSize(int mode) { return MP_UI_GetMaxMemAllocSize(mode) / 12.0 / 1000000.0; }

int MP_UI_GetScreenWidth() { return g_screenWidth; }
int MP_UI_GetScreenHeight() { return g_screenHeight; }

void MP_UI_SetMaxPixelPerKernelPack(int pixels) { g_maxPixelPerKernelPack = pixels; }
int MP_UI_GetMaxPixelPerKernelPack() { return g_maxPixelPerKernelPack; }

void MP_UI_SetLogOutput(int value) { g_logOutput = value; }
int MP_UI_GetLogOutput() { return g_logOutput; }

int MP_UI_GetDebugFlag() { return g_debugFlag; }

// Either pointer may be null. When the platform gives no figures, the total reads 0 while the
// available memory still reads 1024, so the available figure can exceed the total.
void MP_UI_GetMemoryStatus(float *totalMB, float *availableMB)
{
    constexpr float kBytesToMB = 1.0f / 1048576.0f;
    const auto memory = qm::platform::physicalMemory();
    const float total = memory ? float(memory->totalBytes) * kBytesToMB : 0.0f;
    const float available = memory ? float(memory->availableBytes) * kBytesToMB : 0.0f;
    if (totalMB)
        *totalMB = total;
    // Callers size their work by the available memory; a pessimistic system figure would
    // stop them from working at all, so it never reads below 1 GB.
    if (availableMB)
        *availableMB = std::max(available, 1024.0f);
}

// Failure shows differently in the two channels: the outputs become -1, but the return value is 0,
// so a caller comparing it with a needed size sees no room. A null path counts as failure and is
// not passed to the platform query. Either output pointer may be null.
double MP_UI_GetDiskSpace(const char *path, double *totalGB, double *freeGB)
{
    constexpr double kBytesToGB = 1.0 / 1024.0 / 1048576.0;
    const auto space = path ? qm::platform::diskSpace(path) : std::nullopt;
    if (totalGB)
        *totalGB = space ? double(space->totalBytes) * kBytesToGB : -1.0;
    if (freeGB)
        *freeGB = space ? double(space->freeBytes) * kBytesToGB : -1.0;
    return space ? double(space->freeBytes) * kBytesToGB : 0.0;
}

// ---- Quality and calculation parameters

void MP_UI_SetKernelExponent(float exponent) { g_kernelExponent = exponent; }
float MP_UI_GetKernelExponent() { return g_kernelExponent; }
int MP_UI_GetLoopstep() { return g_loopstep; }
void MP_UI_SetUnitKernelMultiplier(float multiplier) { g_unitKernelMultiplier = multiplier; }
float MP_UI_GetUnitKernelMultiplier() { return g_unitKernelMultiplier; }
void MP_UI_SetSampleRate(float rate) { g_sampleRate = rate; }
float MP_UI_GetSampleRate() { return g_sampleRate; }
float MP_UI_GetOptimizeLatitudeExponent() { return g_optimizeLatitudeExponent; }
// The lower bound keeps gamma above zero, so its reciprocal stays finite.
void MP_UI_SetGamma(float gamma) { g_gamma = std::clamp(gamma, 0.01f, 9.99f); }
float MP_UI_GetGamma() { return g_gamma; }
void MP_UI_SetTM3d(int strength) { g_tm3d = std::max(strength, 0); }
int MP_UI_GetTM3d() { return g_tm3d; }

void MP_UI_SetTMEdgeProtect(float x)
{
    // Falls from 1 at x = 0 to 0.3 at x = 1; x = 0.5 gives about 0.47. x must not be negative,
    // because powf with a fractional exponent then returns NaN. The power is computed before the
    // lock is taken, so the lock covers just the two writes.
    const float exponent = 1.0f - 0.7f * powf(x, 0.4f);
    const std::lock_guard lock(g_tmEdgeProtectLock);
    g_tmEdgeProtectMul = x;
    g_tmEdgeProtectExp = exponent;
}
float MP_UI_GetTMEdgeProtectExp()
{
    // The lock protects only the shared pair; a calculation's own record is read without it.
    if (const MP_CalcModes *own = t_calcModes)
        return own->tmEdgeProtectExp;
    const std::lock_guard lock(g_tmEdgeProtectLock);
    return g_tmEdgeProtectExp;
}
// Outside a calculation this getter and the exponent's lock separately, so a change between the
// two calls can give values from different settings. Code that needs a matching pair takes it from
// MP_UI_GetCalcModes, which reads both under one lock.
float MP_UI_GetTMEdgeProtectMul()
{
    if (const MP_CalcModes *own = t_calcModes)
        return own->tmEdgeProtectMul;
    const std::lock_guard lock(g_tmEdgeProtectLock);
    return g_tmEdgeProtectMul;
}

void MP_UI_SetTonemappingMultiple(int mode) { g_tonemappingMultiple = mode; }
int MP_UI_GetTonemappingMultiple()
{
    const MP_CalcModes *own = t_calcModes;
    // The explicit load is needed to compile: int and std::atomic<int> convert into each other, so
    // the conditional could not settle on a common type.
    return own ? own->tonemappingMultiple : g_tonemappingMultiple.load();
}
namespace
{

// -1: the calculation reads the setting.
thread_local int t_optionBitsOverride = -1;

} // namespace

// Changes the shared setting only; a thread inside an MP_OptionBitsScope keeps seeing the scope's
// bits until it ends.
void MP_UI_SetOptionBits(int bits) { g_optionBits = bits; }
int MP_UI_GetOptionBits()
{
    // Zero is a valid override that switches all bits off, so the test is for >= 0 and not for
    // nonzero.
    return t_optionBitsOverride >= 0 ? t_optionBitsOverride : g_optionBits;
}

// Remembers the override it replaces, so scopes can be nested.
MP_OptionBitsScope::MP_OptionBitsScope(int bits) : m_previous(t_optionBitsOverride)
{
    // A negative value would read as "no override" and let the shared setting through, so it is
    // stored as 0.
    t_optionBitsOverride = bits < 0 ? 0 : bits;
}

MP_OptionBitsScope::~MP_OptionBitsScope()
{
    // The override is thread-local: a scope must end on the thread that created it, and nested
    // scopes must end innermost first.
    t_optionBitsOverride = m_previous;
}

// Copies the iteration count and the twelve values out, skipping each null pointer. After start-up
// the count is 4 and the values are 3, 1 and ten zeros.
void MP_GetTMIterSettings(int *iterations, float *s1, float *s2, float *s3, float *s4, float *s5, float *s6,
                          float *s7, float *s8, float *s9, float *s10, float *s11, float *s12)
{
    if (iterations)
        *iterations = g_tmIterCount;
    float *outputs[12] = {s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12};
    for (int i = 0; i < 12; ++i)
        if (outputs[i])
            *outputs[i] = g_tmIterValues[i];
}

// ---- Preview and display

void MP_UI_SetPreviewSize(float megapixels) { g_previewSize = megapixels < 0.1f ? 0.1f : megapixels; }
float MP_UI_GetPreviewSize() { return g_previewSize; }
void MP_UI_SetPreviewSizeMode(int mode) { g_previewSizeMode = mode; }
int MP_UI_GetPreviewSizeMode() { return g_previewSizeMode; }
// Anything above 1 is stored as 1, so a preview larger than its image counts as full size.
void MP_UI_SetPreviewScalingFactor(float factor) { g_previewScalingFactor = std::clamp(factor, 0.0f, 1.0f); }
float MP_UI_GetPreviewScalingFactor() { return g_previewScalingFactor; }

// Compares the longer sides only and stores nothing: a 6000 x 4000 image with a 1500 x 1000
// preview gives 0.25. The result can exceed 1 when the preview is larger; the limit to 0..1 is
// applied by MP_UI_SetPreviewScalingFactor.
float MP_UI_CalcPreviewScalingFactor(int fullWidth, int fullHeight, int previewWidth, int previewHeight)
{
    const float full = float(std::max(fullWidth, fullHeight));
    // An image without a size has no preview to scale; 1 keeps radii in full pixels
    // instead of handing infinity or NaN to every operator.
    if (!(full > 0.0f))
        return 1.0f;
    return float(std::max(previewWidth, previewHeight)) / full;
}

void MP_UI_SetDisplayQuality(int quality) { g_displayQuality = quality; }
int MP_UI_GetDisplayQuality() { return g_displayQuality; }
void MP_UI_SetShowLimits(int show) { g_showLimits = show; }
int MP_UI_GetShowLimits() { return g_showLimits; }
void MP_UI_SetShowRadius(int show) { g_showRadius = show; }
int MP_UI_GetShowRadius() { return g_showRadius; }
void MP_UI_SetSliderValue(float value) { g_sliderValue = value; }
float MP_UI_GetSliderValue() { return g_sliderValue; }
void MP_UI_SetPickerRadius(int pixels) { g_pickerRadius = pixels; }
int MP_UI_GetPickerRadius() { return g_pickerRadius; }
void MP_UI_SetRealtimePreview(int active) { g_realtimePreview = active; }
int MP_UI_GetRealtimePreview() { return g_realtimePreview; }
int MP_UI_GetPreviewOverlay() { return g_previewOverlay; }
void MP_UI_SetEditMode(int mode) { g_editMode = mode; }
int MP_UI_GetEditMode() { return g_editMode; }
void MP_UI_SetMaskGradientMode(int mode) { g_maskGradientMode = mode; }
int MP_UI_GetMaskGradientMode()
{
    const MP_CalcModes *own = t_calcModes;
    return own ? own->maskGradientMode : g_maskGradientMode;
}

// ---- Interface colours

void MP_UI_SetBackgroundColor(int color) { g_backgroundColor = color; }
int MP_UI_GetBackgroundColor() { return g_backgroundColor; }
void MP_UI_SetDarkColor(int color) { g_darkColor = color; }
int MP_UI_GetDarkColor() { return g_darkColor; }
void MP_UI_SetMainColor(int color) { g_mainColor = color; }
int MP_UI_GetMainColor() { return g_mainColor; }
void MP_UI_SetFrameColor(int color) { g_frameColor = color; }

// Variant 0 halves each channel, 2 and 3 brighten to 150 and 300 percent, and all others return
// the colour unchanged. From the default 0x8F8F8F (143 per channel) they give 71, 214 and 255,
// that is 0x474747, 0xD6D6D6 and 0xFFFFFF.
int MP_UI_GetFrameColor(int variant)
{
    int percent = 0;
    switch (variant) {
    case 0:
        return packColor(channel(g_frameColor, 16) >> 1, channel(g_frameColor, 8) >> 1, channel(g_frameColor, 0) >> 1);
    case 2:
        percent = 150;
        break;
    case 3:
        percent = 300;
        break;
    default:
        return g_frameColor;
    }
    // The cap at 255 keeps a bright channel from running into its neighbour when packed: 143 x 300
    // / 100 would be 429. percent is captured by value, so the lambda has to come after the
    // switch.
    const auto brighten = [percent](int c) { return std::min(c * percent / 100, 255); };
    return packColor(brighten(channel(g_frameColor, 16)), brighten(channel(g_frameColor, 8)),
                     brighten(channel(g_frameColor, 0)));
}

int MP_UI_GetMixColor()
{
    // The weights add up to 100, so the result stays within 0..255 without a clamp. The default
    // background gives 192, 106 and 41, that is 0xC06A29.
    const auto mix = [](int shift) { return (channel(g_backgroundColor, shift) * 30 + channel(kAccentColor, shift) * 70) / 100; };
    return packColor(mix(16), mix(8), mix(0));
}

int MP_UI_GetShadedBackgroundColor(int percent)
{
    // The limit also keeps the multiplication below far from overflowing; a negative percentage
    // gives black.
    percent = std::clamp(percent, 0, 1000);
    const auto shade = [percent](int shift) {
        // Lifts the channel by 60 and halves it before the percentage is applied, so 100 percent
        // is not the background itself: the default 46 becomes (46 + 60) / 2 = 53, giving
        // 0x353535.
        const int c = (channel(g_backgroundColor, shift) + 60) * 50 / 100;
        return std::clamp(c * percent / 100, 0, 255);
    };
    return packColor(shade(16), shade(8), shade(0));
}

// ---- Pipeline and painter switches

void MP_UI_SetFilmTypePrePost(int post) { g_filmTypePrePost = post; }
int MP_UI_GetFilmTypePrePost() { return g_filmTypePrePost; }
void MP_UI_SetStencilActive(int active) { g_stencilActive = active; }
int MP_UI_GetStencilActive() { return g_stencilActive; }

// Levels 0 to 4 pick a row of the table, with more rings and denser samples as the level rises;
// negative levels and 100 pick the first row. Level 99 selects a lighter search than the table
// offers. Other values, such as 5 or 101, leave the current settings unchanged.
void MP_UI_SetStencilMatchQuality(int level)
{
    // Rings, inner and outer ring factor, sample density.
    static constexpr MP_StencilSearchSettingsRecord kLevels[] = {
        {3, 0.75f, 1.0f, 0.2f}, {5, 0.75f, 1.0f, 0.25f}, {7, 0.75f, 1.0f, 0.3f},
        {9, 0.75f, 1.1f, 0.35f}, {11, 0.75f, 1.2f, 0.4f},
    };
    if (level < 0 || level == 100)
        MP_StencilSearchSettings = kLevels[0];
    else if (level <= 4)
        MP_StencilSearchSettings = kLevels[level];
    else if (level == 99)
        MP_StencilSearchSettings = {2, 0.75f, 1.0f, 0.1f};
}

void MP_UI_SetSelectivePainterActive(int active) { g_selectivePainterActive = active; }
int MP_UI_GetSelectivePainterActive() { return g_selectivePainterActive; }
void MP_UI_SetPainterFlagA(int flag) { g_painterFlagA = flag; }
int MP_UI_GetPainterFlagA() { return g_painterFlagA; }
void MP_UI_SetPainterFlagB(int flag) { g_painterFlagB = flag; }
int MP_UI_GetPainterFlagB() { return g_painterFlagB; }
void MP_UI_SetPainterOpen(int open) { g_painterOpen = open; }
int MP_UI_GetPainterOpen() { return g_painterOpen; }
void MP_UI_SetPostProcessingBusy(int busy) { g_postProcessingBusy = busy; }
int MP_UI_GetPostProcessingBusy() { return g_postProcessingBusy; }

// ---- HDR preparation and source image

void MP_UI_CalcReductionFactor(int width, int height, int *outWidth, int *outHeight)
{
    // Small images keep whatever factor the series had; only a real image restarts it.
    const bool counts = width >= 500 || height >= 500;
    // Decided from the size passed in, before any halving, so an image that shrinks in the loop
    // still counts.
    if (counts)
        g_reductionFactor = 1;
    // Halves both sides until neither exceeds 32767 and the area is at most 536870911 pixels.
    // 30000 x 20000 passes the side limit but has 600 million pixels, so it becomes 15000 x 10000
    // with factor 2. The area is computed in double because the int product could overflow.
    // Integer division drops the odd pixel, so width times factor may fall short of the original.
    while (width > 32767 || height > 32767 || double(width) * double(height) > 536870911.0) {
        width /= 2;
        height /= 2;
        if (counts)
            g_reductionFactor *= 2;
    }
    if (outWidth)
        *outWidth = width;
    if (outHeight)
        *outHeight = height;
}
int MP_UI_GetReductionFactor() { return g_reductionFactor; }

void MP_UI_SetDeGhostOption(int option) { g_deGhostOption = option; }
int MP_UI_GetDeGhostOption() { return g_deGhostOption; }
void MP_UI_SetDeGhostLocalMethod(int method)
{
    g_deGhostLocalMethod = method;
    // Printed whatever the log flag says.
    std::printf("DeGhostLocalMethod: %d\n", method);
}
int MP_UI_GetDeGhostLocalMethod() { return g_deGhostLocalMethod; }
void MP_UI_SetAlignOption(int option) { g_alignOption = option; }
int MP_UI_GetAlignOption() { return g_alignOption; }
void MP_UI_SetPanoramaMode(int mode) { g_panoramaMode = mode; }
int MP_UI_GetPanoramaMode()
{
    const MP_CalcModes *own = t_calcModes;
    return own ? own->panoramaMode : g_panoramaMode.load();
}
void MP_UI_SetPanorama360(int flag) { g_panorama360 = flag; }
int MP_UI_GetPanorama360() { return g_panorama360; }
void MP_UI_SetPrepareFlag(int flag) { g_prepareFlag = flag; }
int MP_UI_GetPrepareFlag() { return g_prepareFlag; }
// Held to 0..31, so callers can rely on the range.
void MP_UI_SetPrepareIndex(float index) { g_prepareIndex = std::clamp(index, 0.0f, 31.0f); }
float MP_UI_GetPrepareIndex() { return g_prepareIndex; }

// ---- Project, undo and loading

void MP_UI_SetCompressionLevel(int level) { g_compressionLevel = std::clamp(level, 0, 5); }
int MP_UI_GetCompressionLevel() { return g_compressionLevel; }
void MP_UI_SetCompression(int compress) { g_compression = compress; }
int MP_UI_GetCompression() { return g_compression; }
void MP_UI_SetMultiThreadCompression(int multiThreaded) { g_multiThreadCompression = multiThreaded; }
int MP_UI_GetMultiThreadCompression() { return g_multiThreadCompression; }
void MP_UI_SetUndoSave(int save) { g_undoSave = save; }
int MP_UI_GetUndoSave() { return g_undoSave; }
void MP_UI_SetAskSaveProject(int ask) { g_askSaveProject = ask; }
int MP_UI_GetAskSaveProject() { return g_askSaveProject; }
void MP_UI_SetRawDevelopment(int develop) { g_rawDevelopment = develop; }
int MP_UI_GetRawDevelopment() { return g_rawDevelopment; }
void MP_UI_SetCommandLineLoad(int loading) { g_commandLineLoad = loading; }
int MP_UI_GetCommandLineLoad() { return g_commandLineLoad; }
void MP_UI_SetHistoryReady(int ready) { g_historyReady = ready; }
int MP_UI_GetHistoryReady() { return g_historyReady; }
void MP_UI_SetDockResetFlag(int flag) { g_dockResetFlag = flag; }
int MP_UI_GetDockResetFlag() { return g_dockResetFlag; }

// ---- Browse, batch, animation and video

void MP_UI_SetBrowseMode(int mode) { g_browseMode = mode; }
int MP_UI_GetBrowseMode() { return g_browseMode; }
void MP_UI_SetBrowseProgress(float progress) { g_browseProgress = progress; }
float MP_UI_GetBrowseProgress() { return g_browseProgress; }
void MP_UI_SetBrowseStepTime(float milliseconds) { g_browseStepTime = milliseconds; }
float MP_UI_GetBrowseStepTime() { return g_browseStepTime; }
void MP_UI_SetBatchMode(int mode) { g_batchMode = mode; }
int MP_UI_GetBatchMode() { return g_batchMode; }
void MP_UI_SetAnimCount(float count) { g_animCount = count; }
float MP_UI_GetAnimCount() { return g_animCount; }
// Negative frames become 0, which keeps the position in seconds from going negative.
void MP_UI_SetVideoFrame(int frame) { g_videoFrame = std::max(frame, 0); }
int MP_UI_GetVideoFrame() { return g_videoFrame; }
float MP_UI_GetVideoFrameRate() { return g_videoFrameRate; }
// Frame 45 at 30 frames per second is 1.5 seconds. The floor of 0.001 prevents a division by zero.
float MP_UI_GetVideoPosInSeconds() { return float(g_videoFrame.load()) / std::max(g_videoFrameRate.load(), 0.001f); }
void MP_UI_SetVideoDuration(float seconds) { g_videoDuration = seconds; }
float MP_UI_GetVideoDuration() { return g_videoDuration; }
void MP_UI_SetVideoResolutionModulo(int modulo) { g_videoResolutionModulo = modulo; }
int MP_UI_GetVideoResolutionModulo() { return g_videoResolutionModulo; }

// ---- Progress, cancel and busy state

void MP_UI_SetProgress(float fraction)
{
    // A NaN passes through the clamp, but the comparison below is then false, so it changes
    // nothing.
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    float reached = g_progress.load(std::memory_order_relaxed);
    // A failed exchange reloads reached with the current value, and the loop tests again. If this
    // band reports 0.5 after reading 0.4 and another stores 0.6 in between, the exchange fails,
    // reached becomes 0.6 and the loop ends with 0.6 kept.
    while (fraction > reached && !g_progress.compare_exchange_weak(reached, fraction, std::memory_order_relaxed)) {
    }
}
float MP_UI_GetProgress() { return std::clamp(g_progress.load(std::memory_order_relaxed), 0.0f, 1.0f); }
// MP_UI_SetProgress cannot lower the fraction, so a new calculation that should count from zero
// needs this call first.
void MP_UI_ResetProgress() { g_progress.store(0.0f, std::memory_order_relaxed); }
void MP_UI_SetProgressBarUpdateDelayTime(int milliseconds) { g_progressBarUpdateDelayTime = milliseconds; }
int MP_UI_GetProgressBarUpdateDelayTime() { return g_progressBarUpdateDelayTime; }

// Relaxed order is enough for the flag itself but publishes no other data written before it. The
// value stays until it is set again or the engine is started anew.
void MP_UI_SetAbort(int value) { g_abort.store(value, std::memory_order_relaxed); }
int MP_UI_GetAbort() { return g_abort.load(std::memory_order_relaxed); }
void MP_UI_SetEscapePressed(int pressed) { g_escapePressed = pressed; }
int MP_UI_GetEscapePressed() { return g_escapePressed; }
int MP_UI_GetBusy()
{
    // Calculations on the calling thread are subtracted, so a calculation asking about the engine
    // is not told that it is busy with itself. With one running in the process and that one on
    // this thread the answer is 0; a second on another thread makes it 1.
    return g_busy != 0 || g_runningCalculations.load() > t_runningCalculations ? 1 : 0;
}

MP_CalcModes MP_UI_GetCalcModes()
{
    // Within a calculation the copy comes from its own record, so a nested calculation started
    // with it inherits the outer modes and not the settings of the moment.
    if (const MP_CalcModes *own = t_calcModes)
        return *own;
    MP_CalcModes modes;
    modes.panoramaMode = g_panoramaMode;
    modes.maskGradientMode = g_maskGradientMode;
    modes.calcForceMode = g_calcForceMode;
    modes.calcMode = g_calcMode;
    modes.tonemappingMultiple = g_tonemappingMultiple;
    {
        // The exponent and multiplier must come from the same MP_UI_SetTMEdgeProtect call; the
        // other modes are independent and are read one by one.
        const std::lock_guard lock(g_tmEdgeProtectLock);
        modes.tmEdgeProtectExp = g_tmEdgeProtectExp;
        modes.tmEdgeProtectMul = g_tmEdgeProtectMul;
    }
    return modes;
}

// Null outside a calculation. The pointer refers to the live record, not to a copy.
MP_CalcModes *MP_UI_GetThreadCalcModes() { return t_calcModes; }

// Points this thread at a record without copying it and without counting a calculation, so the
// record must stay alive until the pointer is replaced. A thread given modes this way, with no
// scope of its own, still sees MP_UI_GetBusy return 1 while the calculation runs.
void MP_UI_SetThreadCalcModes(MP_CalcModes *modes) { t_calcModes = modes; }

// Copies the modes, so the caller's record may go away afterwards. The outer pointer is saved in
// the initialiser list, before the body replaces it.
MP_CalculationScope::MP_CalculationScope(const MP_CalcModes &modes) : m_Modes(modes), m_pOuter(t_calcModes)
{
    // The thread now refers to a member of this object, so the object must stay at its address for
    // its whole life.
    t_calcModes = &m_Modes;
    ++t_runningCalculations;
    ++g_runningCalculations;
}

MP_CalculationScope::~MP_CalculationScope()
{
    --g_runningCalculations;
    --t_runningCalculations;
    // Hands the thread back to the enclosing calculation, or to null for the outermost one.
    // Pointer and count are thread-local, so a scope has to end on the thread where it began,
    // innermost first.
    t_calcModes = m_pOuter;
}

// ---- Recorded only

void MP_UI_SetFloatSource(int floatSource) { g_floatSource = floatSource; }
void MP_UI_SetHDRFlag(int flag) { g_hdrFlag = flag; }
void MP_UI_SetRealtimePreviewTime(float milliseconds) { g_realtimePreviewTime = milliseconds; }
void MP_UI_SetForegroundColor(int color) { g_foregroundColor = color; }
void MP_UI_SetColorShade(float shade) { g_colorShade = shade; }
void MP_UI_SetMidColor(int color) { g_midColor = color; }
void MP_UI_SetDeepColor(int color) { g_deepColor = color; }
void MP_UI_SetTransformFlag(int flag) { g_transformFlag = flag; }
void MP_UI_SetWindowFlag(int flag) { g_windowFlag = flag; }
void MP_UI_SetProcessStage(int stage) { g_processStage = stage; }

// ---- Start-up

void MP_InitEngineState(int threadCount, int screenWidth, int screenHeight)
{
    // Zero or a negative count becomes 1 and 200 becomes 64, so work is always split into at least
    // one band.
    g_threadCount = std::clamp(threadCount, 1, 64);
    g_screenWidth = screenWidth;
    g_screenHeight = screenHeight;

    // No calculation mode is selected after start-up; MP_UI_SetCalcMode has to be called
    // afterwards, as a mode chosen earlier is lost here.
    g_calcMode = MP_CALCMODE_NONE;
    g_calcForceMode = MP_CALCMODE_NONE;
    g_maxPixelPerKernelPack = 8192;
    g_logOutput = 1;
    g_debugFlag = 0;

    g_kernelExponent = 4.0f;
    g_loopstep = 1;
    g_unitKernelMultiplier = 0.5f;
    g_sampleRate = 0.65f;
    g_optimizeLatitudeExponent = 1.7f;
    g_gamma = 2.2f;
    g_tm3d = 0;
    // Goes through the setter so that both values change under the lock and the exponent is
    // derived to match.
    MP_UI_SetTMEdgeProtect(0.0f);
    g_tonemappingMultiple = 0;
    g_optionBits = 0;
    g_tmIterCount = 4;
    // Clears all twelve first, so that nothing beyond the two defaults remains from an earlier
    // run.
    std::fill(std::begin(g_tmIterValues), std::end(g_tmIterValues), 0.0f);
    g_tmIterValues[0] = 3.0f;
    g_tmIterValues[1] = 1.0f;

    g_previewSize = 1.0f;
    g_previewSizeMode = 0;
    g_previewScalingFactor = 1.0f;
    g_displayQuality = 0;
    g_showLimits = 0;
    g_showRadius = 0;
    g_sliderValue = 1.0f;
    g_pickerRadius = 4;
    g_realtimePreview = 0;
    g_previewOverlay = 0;
    g_editMode = 0;
    g_maskGradientMode = 0;

    // These repeat the initial values at the declarations; a changed default has to be changed in
    // both places.
    g_backgroundColor = 0x2E2E2E;
    g_darkColor = 0x2E2E2E;
    g_mainColor = 0x5E5E5E;
    g_frameColor = 0x8F8F8F;

    g_filmTypePrePost = 1;
    g_stencilActive = 1;
    g_selectivePainterActive = 0;
    g_painterFlagA = 0;
    g_painterFlagB = 0;
    g_painterOpen = 0;
    g_postProcessingBusy = 0;

    g_reductionFactor = 1;
    g_deGhostOption = 1;
    g_deGhostLocalMethod = 0;
    g_alignOption = 0;
    g_panoramaMode = 0;
    g_panorama360 = 0;
    g_prepareFlag = 0;
    g_prepareIndex = 1.0f;

    g_compressionLevel = 1;
    g_compression = 1;
    g_multiThreadCompression = 1;
    g_undoSave = 1;
    g_askSaveProject = 1;
    g_rawDevelopment = 1;
    g_commandLineLoad = 0;
    g_historyReady = 1;
    g_dockResetFlag = 0;

    g_browseMode = 0;
    g_browseProgress = 0.0f;
    g_browseStepTime = 0.0f;
    g_batchMode = 0;
    g_animCount = 0.0f;
    g_videoFrame = 0;
    g_videoFrameRate = 30.0f;
    g_videoDuration = 0.0f;
    g_videoResolutionModulo = 2;

    g_progress.store(0.0f, std::memory_order_relaxed);
    g_progressBarUpdateDelayTime = 250;
    g_abort.store(0, std::memory_order_relaxed);
    g_escapePressed = 0;
    // The counts of running calculations are deliberately not reset with the other state: live
    // scopes still decrement them when they end, which would take a cleared count below zero.
    g_busy = 0;

    g_floatSource = 0;
    g_hdrFlag = 1;
    g_realtimePreviewTime = 0.0f;
    g_foregroundColor = 0xFFFFFF;
    g_colorShade = 0.0f;
    g_midColor = 0x9F9F9F;
    g_deepColor = 0x3F3F3F;
    g_transformFlag = 0;
    g_windowFlag = 0;
    g_processStage = 0;
}
