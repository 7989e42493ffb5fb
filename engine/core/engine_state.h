#pragma once
// The engine's process-wide settings and run-time values behind the MP_UI_ accessors.
// Plain words without locks: the GUI thread writes them, band workers only read them.
// Values keep their load-time defaults until MP_UI_Init writes the start-up defaults;
// setters with a clamp store the clamped value, all others store what they are given.

#include "core/types.h"

// ---- Calculation, memory and system

// The program's calculation mode (MP_CALCMODE_...). Asking for an OpenCL mode whose
// memory limit is 0 falls back to the next mode that is available; values outside 1..3
// are ignored. The getter answers, inside a calculation, with the mode its latest kernel
// run took (MP_CalcModes::calcMode).
void MP_UI_SetCalcMode(int mode);
int MP_UI_GetCalcMode();
// The mode the setter above would store for `mode`, without storing it.
int MP_UI_UsableCalcMode(int mode);

// Forced mode: 0 none, 1 processor (OpenCL switched off or failed).
void MP_UI_SetCalcForceMode(int mode);
int MP_UI_GetCalcForceMode();

// Thread count of the multi-threaded operations: the start-up argument clamped to 1..64.
int MP_UI_GetThreadCount();

// Largest number of bytes one calculation of a mode (0..3) may use; 0 = mode not
// available. Modes outside 0..3 are ignored by the setter and read as 0.
void MP_UI_SetMaxMemAllocSize(int mode, double bytes);
double MP_UI_GetMaxMemAllocSize(int mode);
// Largest picture of a mode in megapixels, counting 12 bytes per pixel.
double MP_UI_GetMaxPictureSize(int mode);

int MP_UI_GetScreenWidth();
int MP_UI_GetScreenHeight();

// Largest pixel count of one OpenCL kernel launch.
void MP_UI_SetMaxPixelPerKernelPack(int pixels);
int MP_UI_GetMaxPixelPerKernelPack();

// Diagnostic and timing printouts on standard output are made only while not 0.
void MP_UI_SetLogOutput(int value);
int MP_UI_GetLogOutput();

int MP_UI_GetDebugFlag();

// Physical memory in MB; the available figure is reported as at least 1024 MB. Either
// output may be null.
void MP_UI_GetMemoryStatus(float *totalMB, float *availableMB);
// Size and free space in GB (2^30 bytes) of the file system holding path; both -1 when
// the query fails. Either output may be null. Returns the free space, 0 on failure.
double MP_UI_GetDiskSpace(const char *path, double *totalGB, double *freeGB);

// ---- Quality and calculation parameters

void MP_UI_SetKernelExponent(float exponent);
float MP_UI_GetKernelExponent();
int MP_UI_GetLoopstep();
void MP_UI_SetUnitKernelMultiplier(float multiplier);
float MP_UI_GetUnitKernelMultiplier();
void MP_UI_SetSampleRate(float rate);
float MP_UI_GetSampleRate();
float MP_UI_GetOptimizeLatitudeExponent();
// Gamma of floating-point image conversions, clamped to 0.01..9.99.
void MP_UI_SetGamma(float gamma);
float MP_UI_GetGamma();
// 3D tone-mapping strength; negative values become 0.
void MP_UI_SetTM3d(int strength);
int MP_UI_GetTM3d();
// Sets the edge-protection multiplier to x and its exponent to 1 - 0.7 x^0.4.
void MP_UI_SetTMEdgeProtect(float x);
float MP_UI_GetTMEdgeProtectExp();
float MP_UI_GetTMEdgeProtectMul();
void MP_UI_SetTonemappingMultiple(int mode);
int MP_UI_GetTonemappingMultiple();
// Bit set of optional operator passes; each bit belongs to the operators that test it.
void MP_UI_SetOptionBits(int bits);
int MP_UI_GetOptionBits();
// Copies the iterative tone mapper's settings into the caller's variables (null
// outputs are skipped).
void MP_GetTMIterSettings(int *iterations, float *s1, float *s2, float *s3, float *s4, float *s5, float *s6,
                          float *s7, float *s8, float *s9, float *s10, float *s11, float *s12);

// ---- Preview and display

// Preview size in megapixels; values below 0.1 become 0.1.
void MP_UI_SetPreviewSize(float megapixels);
float MP_UI_GetPreviewSize();
void MP_UI_SetPreviewSizeMode(int mode);
int MP_UI_GetPreviewSizeMode();
// Preview scale relative to the full image, clamped to 0..1.
void MP_UI_SetPreviewScalingFactor(float factor);
float MP_UI_GetPreviewScalingFactor();
// max(prevW, prevH) / max(fullW, fullH); 1 when the full size is empty. Stores nothing.
float MP_UI_CalcPreviewScalingFactor(int fullWidth, int fullHeight, int previewWidth, int previewHeight);
void MP_UI_SetDisplayQuality(int quality);
int MP_UI_GetDisplayQuality();
void MP_UI_SetShowLimits(int show);
int MP_UI_GetShowLimits();
void MP_UI_SetShowRadius(int show);
int MP_UI_GetShowRadius();
void MP_UI_SetSliderValue(float value);
float MP_UI_GetSliderValue();
void MP_UI_SetPickerRadius(int pixels);
int MP_UI_GetPickerRadius();
void MP_UI_SetRealtimePreview(int active);
int MP_UI_GetRealtimePreview();
int MP_UI_GetPreviewOverlay();
void MP_UI_SetEditMode(int mode);
int MP_UI_GetEditMode();
void MP_UI_SetMaskGradientMode(int mode);
int MP_UI_GetMaskGradientMode();

// ---- Interface colours (0x00RRGGBB)

void MP_UI_SetBackgroundColor(int color);
int MP_UI_GetBackgroundColor();
void MP_UI_SetDarkColor(int color);
int MP_UI_GetDarkColor();
void MP_UI_SetMainColor(int color);
int MP_UI_GetMainColor();
void MP_UI_SetFrameColor(int color);
// Variant 0 halves each channel, 2 and 3 brighten to 150 % and 300 % (at most 255),
// any other variant is the stored colour.
int MP_UI_GetFrameColor(int variant);
// 30 % background and 70 % the accent colour 0xFF8528.
int MP_UI_GetMixColor();
// Background shaded by percent (0..1000): each channel ((c + 60) x 50 / 100) x percent / 100.
int MP_UI_GetShadedBackgroundColor(int percent);

// ---- Pipeline and painter switches

void MP_UI_SetFilmTypePrePost(int post);
int MP_UI_GetFilmTypePrePost();
void MP_UI_SetStencilActive(int active);
int MP_UI_GetStencilActive();
// Quality of the stencil source search (MP_StencilSearchSettings): levels 0 (also
// below 0 and 100) to 4 use 3 to 11 rings, wider and denser ones; 99 the quickest
// search with 2 rings. Other levels change nothing.
void MP_UI_SetStencilMatchQuality(int level);
void MP_UI_SetSelectivePainterActive(int active);
int MP_UI_GetSelectivePainterActive();
void MP_UI_SetPainterFlagA(int flag);
int MP_UI_GetPainterFlagA();
void MP_UI_SetPainterFlagB(int flag);
int MP_UI_GetPainterFlagB();
void MP_UI_SetPainterOpen(int open);
int MP_UI_GetPainterOpen();
void MP_UI_SetPostProcessingBusy(int busy);
int MP_UI_GetPostProcessingBusy();

// ---- HDR preparation and source image

// Halves w and h until the image fits 32767 x 32767 and 536870911 pixels; images of at
// least 500 pixels on a side restart the factor at 1 and double it per halving. Either
// output may be null.
void MP_UI_CalcReductionFactor(int width, int height, int *outWidth, int *outHeight);
int MP_UI_GetReductionFactor();
void MP_UI_SetDeGhostOption(int option);
int MP_UI_GetDeGhostOption();
// Prints "DeGhostLocalMethod: %d" whatever the log setting.
void MP_UI_SetDeGhostLocalMethod(int method);
int MP_UI_GetDeGhostLocalMethod();
void MP_UI_SetAlignOption(int option);
int MP_UI_GetAlignOption();
void MP_UI_SetPanoramaMode(int mode);
int MP_UI_GetPanoramaMode();
void MP_UI_SetPanorama360(int flag);
int MP_UI_GetPanorama360();
void MP_UI_SetPrepareFlag(int flag);
int MP_UI_GetPrepareFlag();
// Clamped to 0..31.
void MP_UI_SetPrepareIndex(float index);
float MP_UI_GetPrepareIndex();

// ---- Project, undo and loading

// Clamped to 0..5.
void MP_UI_SetCompressionLevel(int level);
int MP_UI_GetCompressionLevel();
void MP_UI_SetCompression(int compress);
int MP_UI_GetCompression();
void MP_UI_SetMultiThreadCompression(int multiThreaded);
int MP_UI_GetMultiThreadCompression();
void MP_UI_SetUndoSave(int save);
int MP_UI_GetUndoSave();
void MP_UI_SetAskSaveProject(int ask);
int MP_UI_GetAskSaveProject();
void MP_UI_SetRawDevelopment(int develop);
int MP_UI_GetRawDevelopment();
void MP_UI_SetCommandLineLoad(int loading);
int MP_UI_GetCommandLineLoad();
void MP_UI_SetHistoryReady(int ready);
int MP_UI_GetHistoryReady();
void MP_UI_SetDockResetFlag(int flag);
int MP_UI_GetDockResetFlag();

// ---- Browse, batch, animation and video

void MP_UI_SetBrowseMode(int mode);
int MP_UI_GetBrowseMode();
void MP_UI_SetBrowseProgress(float progress);
float MP_UI_GetBrowseProgress();
void MP_UI_SetBrowseStepTime(float milliseconds);
float MP_UI_GetBrowseStepTime();
void MP_UI_SetBatchMode(int mode);
int MP_UI_GetBatchMode();
void MP_UI_SetAnimCount(float count);
float MP_UI_GetAnimCount();
// Negative frames become 0.
void MP_UI_SetVideoFrame(int frame);
int MP_UI_GetVideoFrame();
float MP_UI_GetVideoFrameRate();
// Frame index / max(frame rate, 0.001).
float MP_UI_GetVideoPosInSeconds();
void MP_UI_SetVideoDuration(float seconds);
float MP_UI_GetVideoDuration();
// Video sizes are rounded to multiples of this.
void MP_UI_SetVideoResolutionModulo(int modulo);
int MP_UI_GetVideoResolutionModulo();

// ---- The modes of one calculation
// A calculation takes the engine-wide modes below when it starts and runs on its own
// copy: what it changes for itself (a small preview's panorama off, the operator stack's
// forced processor) no other calculation sees, and a switch the user flips meanwhile is
// not undone when it ends. The copy is installed on the calculating thread and carried
// into every task that thread queues; the getters answer from it there, while the
// setters always write the engine-wide value.
struct MP_CalcModes {
    int panoramaMode = 0;
    int maskGradientMode = 0;
    int calcForceMode = 0;
    // Written by the kernel runner for each run: where the calculation's latest kernel ran.
    int calcMode = 0;
    // The light effect (repeats of a local tone mapping) and the tone mapping's edge
    // protection, which the dock's controls set while preset previews compute.
    int tonemappingMultiple = 0;
    float tmEdgeProtectExp = 1.0f;
    float tmEdgeProtectMul = 0.0f;
};
// The modes in force on the calling thread: its calculation's own, else the engine-wide
// ones; what a calculation starts from.
MP_CalcModes MP_UI_GetCalcModes();
// The copy installed on the calling thread, or null.
MP_CalcModes *MP_UI_GetThreadCalcModes();
// Installs a copy on the calling thread without counting a calculation (the task queue
// uses it for the tasks it runs); null removes it.
void MP_UI_SetThreadCalcModes(MP_CalcModes *modes);

// One calculation on the calling thread for the lifetime of the object: installs its
// copy of the modes and counts as running for MP_UI_GetBusy. Scopes may nest.
class MP_CalculationScope
{
public:
    explicit MP_CalculationScope(const MP_CalcModes &modes);
    ~MP_CalculationScope();
    MP_CalculationScope(const MP_CalculationScope &) = delete;
    MP_CalculationScope &operator=(const MP_CalculationScope &) = delete;
    MP_CalcModes &modes() { return m_Modes; }

private:
    MP_CalcModes m_Modes;
    MP_CalcModes *m_pOuter;
};

// ---- Progress, cancel and busy state

// The progress fraction only rises within a run: f is clamped to 0..1 and stored only
// when above the stored value. Reset sets it back to 0.
void MP_UI_SetProgress(float fraction);
float MP_UI_GetProgress();
void MP_UI_ResetProgress();
// Milliseconds between repaints of the progress window.
void MP_UI_SetProgressBarUpdateDelayTime(int milliseconds);
int MP_UI_GetProgressBarUpdateDelayTime();

// Abort flag: while not 0 no task is queued.
void MP_UI_SetAbort(int value);
int MP_UI_GetAbort();
void MP_UI_SetEscapePressed(int pressed);
int MP_UI_GetEscapePressed();
// Not 0 while a calculation runs on another thread than the caller's: the engine is busy
// for everyone but the calculation itself, whose own releases go ahead. While not 0 the
// buffer release operations keep their buffers.
int MP_UI_GetBusy();

// ---- Values recorded for the application and not read back by the engine

void MP_UI_SetFloatSource(int floatSource);
void MP_UI_SetHDRFlag(int flag);
void MP_UI_SetRealtimePreviewTime(float milliseconds);
void MP_UI_SetForegroundColor(int color);
void MP_UI_SetColorShade(float shade);
void MP_UI_SetMidColor(int color);
void MP_UI_SetDeepColor(int color);
void MP_UI_SetTransformFlag(int flag);
void MP_UI_SetWindowFlag(int flag);
void MP_UI_SetProcessStage(int stage);

// ---- Start-up

// Writes the start-up default of every value above; the thread count is clamped to
// 1..64. Called by MP_UI_Init only.
void MP_InitEngineState(int threadCount, int screenWidth, int screenHeight);
