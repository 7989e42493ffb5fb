// The settings set and its run: the fixed stages from the film type and the grey
// conversion through the operator stack, the blends, toning and grain to the local
// corrections, in place on one result buffer.

#include "post_processing.h"
#include "run_settings.h"

#include "grey_conversion.h"
#include "kept_results.h"
#include "kernel_call.h"
#include "pipeline_hooks.h"
#include "run_stamp.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_conversion.h"
#include "core/kernel_info.h"
#include "core/params.h"
#include "masks/grey16_masks.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

CExposureSeries *g_pCurrentExposureSeries = nullptr;

namespace
{

bool logOn()
{
    return MP_UI_GetLogOutput() != 0;
}

void printLine(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void printTiming(double ms, const char *what)
{
    std::printf("%11.4f ms %s\n", ms, what);
    std::fflush(stdout);
}

// An image-sized copy, or null when the memory cannot be had (the stage that needs it
// is then skipped, and the run's picture lacks it).
struct ImageCopy {
    std::unique_ptr<uint16_t[]> pixels;
    uint16_t *get() const { return pixels.get(); }
    bool take(const uint16_t *image, int width, int height)
    {
        pixels.reset(new (std::nothrow) uint16_t[size_t(width) * size_t(height) * 3]);
        if (pixels)
            MP_MT_CopyRGB16(image, pixels.get(), width, height);
        else
            PP_NoteRunFailure();
        return bool(pixels);
    }
};

// Tonal curves of the analog grain's four tonal masks at x = 0, 0.2 .. 1.
constexpr float kGrainTonalCurves[4][6] = {
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    {0.0f, 0.05f, 0.15f, 0.4f, 0.85f, 1.0f},
    {1.0f, 0.85f, 0.4f, 0.15f, 0.05f, 0.0f},
    {1.0f, 0.7f, 0.1f, 0.1f, 0.7f, 1.0f},
};

int plainRun(const char *kernel, uint16_t *image, int width, int height, MP_Params &record)
{
    return PP_RunKernel(kernel, width, height, image, image, &record, -1, 0.0f, 0.0f, true, true);
}

} // namespace

// ---- The set

CPostProcessing::CPostProcessing() = default;

CPostProcessing::~CPostProcessing() = default;

QString CPostProcessing::GetDisplayName() const
{
    if (m_Category == QLatin1String("user"))
        return m_DisplayName;
    return QCoreApplication::translate("PPPreset", m_DisplayName.toUtf8().constData());
}

QString CPostProcessing::GetFullDisplayName() const
{
    if (m_Category.isEmpty())
        return GetDisplayName();
    return QCoreApplication::translate("PPPresetCategory", m_Category.toUtf8().constData()) + QLatin1Char(' ') +
           GetDisplayName();
}

void CPostProcessing::SetSearchTag(const QString &tag)
{
    m_SearchTag = tag;
    m_TranslatedSearchTag = QCoreApplication::translate("PPPresetCategory", tag.toUtf8().constData());
}

void CPostProcessing::SetStructureDetection(int type, float smoothing, float value1, float value2, float value3,
                                            float value4, bool active, uint32_t colour1, uint32_t colour2,
                                            uint32_t colour3, uint32_t colour4)
{
    m_StructureType = type;
    m_StructureSmoothing = smoothing;
    m_StructureValues[0] = value1;
    m_StructureValues[1] = value2;
    m_StructureValues[2] = value3;
    m_StructureValues[3] = value4;
    m_StructureActive = active;
    m_StructureColours[0] = colour1;
    m_StructureColours[1] = colour2;
    m_StructureColours[2] = colour3;
    m_StructureColours[3] = colour4;
}

void CPostProcessing::SetExposureSeries(CExposureSeries *series)
{
    m_pExposureSeries = series;
    g_pCurrentExposureSeries = series;
}

uint16_t CPostProcessing::GetOperatorMarks(int n) const
{
    if (n < 0 || n >= m_Operators.size())
        return 0xffff;
    const SPPOperator &op = m_Operators[n];
    if (op.Parameters.isEmpty())
        return 0xffff;
    // The geometry bit is kept apart from the layer class: a layer-effect record that
    // follows the geometry record would otherwise overwrite it.
    uint16_t marks = 0xffff;
    bool selective = false;
    for (const SPPParameter &parameter : op.Parameters) {
        if (parameter.eType == eCOMBO) {
            const int code = int(parameter.pfValues[0]);
            marks = code == 39 ? 4 : code == 38 ? 3 : code == 37 ? 2 : code != 0 ? 1 : 0;
        } else if (parameter.eType == eGEO) {
            for (int set = 0; set < 32; ++set)
                if (parameter.pfValues[8 * set] != 0.0f)
                    selective = true;
        }
    }
    return selective ? uint16_t(marks | 0x80) : marks;
}

QString CPostProcessing::GetParameterKey(int n)
{
    if (n >= 0 && n < 10)
        return QStringLiteral("Parameter_%1").arg(n);
    if (n >= 10 && n < 16)
        return QStringLiteral("Parameter_") + QLatin1Char(char('a' + n - 10));
    return QString();
}

void CPostProcessing::TakeDockSettings()
{
    IPostProcessingDockAccess *dock = PP_Dock();
    if (dock == nullptr)
        return;
    m_FilterHue = dock->getColorFilterHue();
    m_FilterStrength = dock->getColorFilterStrength();
    m_FilmType = dock->getFilmType();
    m_FilmTypeIntensity = dock->getFilmTypeIntensity();
    m_FilmTypeGraining = dock->getFilmTypeGraining();
}

void CPostProcessing::InitParams(MP_Params &params, int fullWidth, int fullHeight, int width, int height)
{
    std::memset(&params, 0, sizeof(MP_Params));
    params.previewscalingfactor = MP_UI_CalcPreviewScalingFactor(fullWidth, fullHeight, width, height);
    MP_UI_GetLuminanceWeights(&params.lumr, &params.lumg, &params.lumb);
    params.kernel_exponent = MP_UI_GetKernelExponent();
    params.loopstep = MP_UI_GetLoopstep();
}

// ---- The run

void CPostProcessing::Process(int fullWidth, int fullHeight, bool thumbnail)
{
    // 1. The buffer of the run.
    uint16_t *image = thumbnail ? GetThumbnailResultBuffer() : GetResultBuffer();
    const QSize size = thumbnail ? GetThumbnailResultSize() : GetResultSize();
    if (image == nullptr)
        return;
    // Only the result buffer's runs are kept: a thumbnail or a caller's image is asked for
    // once.
    RunOnImage(fullWidth, fullHeight, thumbnail, image, size.width(), size.height(), !thumbnail);
}

void CPostProcessing::ProcessImage(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int w, int h)
{
    RunOnImage(fullWidth, fullHeight, thumbnail, image, w, h, false);
}

void CPostProcessing::RunOnImage(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int w, int h,
                                 bool keep)
{
    IPostProcessingHost &host = PP_Host();
    // The engine-wide choice, before the calculation's own copy answers for its kernels.
    const int calcMode = MP_UI_GetCalcMode();
    // Every stage below reads the dock's settings as they stood here.
    const PP_RunSettingsScope settings;
    IPostProcessingDockAccess *dock = PP_Dock();
    const bool full = !thumbnail;
    const bool quiet = logOn() && MP_UI_GetRealtimePreview() != 1 && full;

    // 2.
    const double start = MP_GetTimeStamp();
    MP_UI_SetProcessStage(full ? 1 : 0);
    if (quiet)
        printLine("BEGIN");

    // 3. Window and engine state of a full run.
    if (full) {
        MP_ClearBuffer();
        MP_UI_SetPostProcessingBusy(1);
        MP_UI_SetAbort(0);
        host.fitToScreenIfPending();
        host.enableSaveProject();
        if (host.advanceRunCounter() > 2)
            host.resetTimelineHighlights();
        host.updateWindowTitle();
    }

    // 4., 5. The run's own modes: the gradient masks off, and no wrap-around
    // neighbourhoods on small pictures (they make no sense there). Only this run sees
    // them, so a preview on its worker changes nothing for the window's calculations and
    // a switch the user flips meanwhile stays as flipped.
    MP_CalcModes modes = MP_UI_GetCalcModes();
    modes.maskGradientMode = 0;
    if (w < 500 || h < 500)
        modes.panoramaMode = 0;
    MP_CalculationScope calculation(modes);
    TakeDockSettings();

    // 8. (Before the stamp, which holds the weights; the copy of step 7 does not read them.)
    host.applyLuminanceWeights();

    const bool fullSize = full && w == fullWidth && h == fullHeight;
    PP_RunStamp stamp;
    // A batch run calculates each picture once: keeping it would only cost a copy and the
    // memory of a picture nobody asks for again.
    const bool stamped = keep && MP_UI_GetAbort() == 0 && MP_UI_GetBatchMode() == 0;
    bool taken = false;
    if (stamped) {
        stamp = RunStamp(fullWidth, fullHeight, thumbnail, image, w, h, calculation.modes(), calcMode);
        PP_DockEstimates estimates;
        taken = PP_TakeKeptResult(stamp, fullSize, image, w, h, &estimates);
        if (taken) {
            if (PP_DockSnapshot *snapshot = PP_RunDockSnapshot())
                snapshot->replayEstimates(estimates);
            // The progress steps the stages would have closed.
            if (full && !m_StructureActive)
                host.setProgress(12, 1.0f);
            if (full) {
                host.setProgress(44, 1.0f);
                host.setProgress(5, 1.0f);
            }
            if (full && !m_StructureActive)
                host.setProgress(13, 1.0f);
            if (logOn()) {
                char line[64];
                std::snprintf(line, sizeof line, "Kept result taken (%d x %d)", w, h);
                printLine(line);
            }
        }
    }
    if (!taken) {
        const PP_FailureWatch failures;
        RunStages(fullWidth, fullHeight, thumbnail, image, w, h, quiet, calculation);
        if (fullSize)
            PP_CountFullSizeCalculation();
        // An aborted run's picture is half done, and one in which an operator or a stage
        // failed lacks what failed: nothing of either is kept, so the next run calculates.
        if (stamped && MP_UI_GetAbort() == 0 && !failures.failed()) {
            const PP_DockSnapshot *snapshot = PP_RunDockSnapshot();
            PP_KeepResult(stamp, fullSize, image, w, h, snapshot ? snapshot->estimates() : PP_DockEstimates());
        }
    }

    // 26. Focus peaking is a viewing aid: its marks go onto the screen's copy of the result
    // buffer's run only. The picture itself, kept or calculated, stays as it is for the
    // saves, send-to and printing that read it, and a caller's image (a batch) gets none.
    const bool peaking = full && MP_UI_GetPainterOpen() == 0 && dock != nullptr && dock->isFocusPeakingOn();
    if (peaking && MP_UI_GetBatchMode() == 0)
        dock->updateFocusPeakingHistogram();
    if (full && image == GetResultBuffer())
        MarkScreenCopy(image, w, h, peaking ? int(dock->getFocusPeakingThreshold() * 65535.0f) : -1);

    // 27., 28.
    if (full)
        settingsChanged = false;
    const double elapsed = MP_GetElapsedMs(start);
    if (quiet)
        printLine("END");
    if (logOn())
        printTiming(elapsed, "Process()");

    // 29.
    if (MP_UI_GetBusy() == 0)
        host.addStatistic(QStringLiteral("m_iHighestPPCalcTime"), int(elapsed));

    // 30., 31.
    if (full) {
        MP_UI_SetPostProcessingBusy(0);
        if (MP_UI_GetAbort() == 1) {
            MP_ClearBuffer();
            host.setRecalcEnabled(true);
            host.setSkipNextEnable(true);
        }
        MP_UI_SetAbort(0);
    }
    MP_UI_SetProcessStage(0);
}

PP_RunStamp CPostProcessing::RunStamp(int fullWidth, int fullHeight, bool thumbnail, const uint16_t *image, int w,
                                      int h, const MP_CalcModes &modes, int calcMode) const
{
    PP_RunStamp stamp;
    // Raised whenever the run starts to read something new.
    constexpr uint32_t kStampLayout = 1;
    stamp.value(kStampLayout);
    stamp.value(thumbnail);
    const int sizes[4] = {fullWidth, fullHeight, w, h};
    stamp.value(sizes);
    stamp.pixels(image, size_t(std::max(0, w)) * size_t(std::max(0, h)) * 6);

    // The set.
    stamp.value(int(m_Operators.size()));
    for (const SPPOperator &op : m_Operators) {
        stamp.text(op.Kernel);
        stamp.value(op.eType);
        stamp.value(op.bActive);
        stamp.value(op.iprecalcSmooth);
        stamp.value(op.bReadBWPoint);
        stamp.value(op.bCalcBW);
        stamp.value(op.bCalcGradation);
        stamp.value(op.bPano);
        stamp.value(int(op.Parameters.size()));
        for (const SPPParameter &parameter : op.Parameters)
            stamp.value(parameter);
    }
    stamp.value(m_FilterHue);
    stamp.value(m_FilterStrength);
    stamp.value(m_StructureType);
    stamp.value(m_StructureSmoothing);
    stamp.value(m_StructureValues);
    stamp.value(m_StructureColours);
    stamp.value(m_StructureActive);
    stamp.value(m_FilmType);
    stamp.value(m_FilmTypeIntensity);
    stamp.value(m_FilmTypeGraining);

    // The dock as this run sees it.
    const PP_DockSnapshot *snapshot = PP_RunDockSnapshot();
    stamp.value(snapshot != nullptr);
    if (snapshot)
        snapshot->feedStamp(stamp);

    // The engine's options and modes the stages and their kernels read.
    stamp.value(calcMode);
    stamp.value(modes.panoramaMode);
    stamp.value(modes.maskGradientMode);
    stamp.value(modes.calcForceMode);
    stamp.value(modes.tonemappingMultiple);
    stamp.value(modes.tmEdgeProtectExp);
    stamp.value(modes.tmEdgeProtectMul);
    float weights[3];
    MP_UI_GetLuminanceWeights(&weights[0], &weights[1], &weights[2]);
    stamp.value(weights);
    stamp.value(MP_UI_GetKernelExponent());
    stamp.value(MP_UI_GetLoopstep());
    stamp.value(MP_UI_GetOptionBits());
    stamp.value(MP_UI_GetFilmTypePrePost());
    stamp.value(MP_UI_GetTM3d());
    stamp.value(MP_UI_GetUnitKernelMultiplier());
    stamp.value(MP_UI_GetSampleRate());
    stamp.value(MP_UI_GetAnimCount());
    stamp.value(MP_UI_GetVideoFrame());
    stamp.value(MP_UI_GetVideoFrameRate());
    stamp.value(MP_UI_GetVideoPosInSeconds());
    stamp.value(MP_UI_GetGamma());
    stamp.value(MP_UI_GetPanorama360());
    stamp.value(MP_UI_GetRealtimePreview());
    stamp.value(MP_UI_GetBrowseMode());
    stamp.value(MP_UI_GetMaxPixelPerKernelPack());
    for (int slot = 0; slot < MP_TEXTURE_SLOTS; ++slot)
        stamp.value(MP_UI_GetTextureGeneration(slot));

    // The local corrections, which only the application knows; a pass that will not run
    // adds nothing, so a flag that changes nothing changes no stamp.
    const bool painterOn = !thumbnail && MP_UI_GetBatchMode() == 0 && MP_UI_GetSelectivePainterActive() != 0;
    const bool stencilsOn = MP_UI_GetStencilActive() != 0;
    PP_Host().feedRunStamp(stamp, painterOn, stencilsOn);
    return stamp;
}

// Steps 6, 7 and 9 to 25: everything that calculates the picture.
void CPostProcessing::RunStages(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int w, int h,
                                bool quiet, MP_CalculationScope &calculation)
{
    IPostProcessingHost &host = PP_Host();
    IPostProcessingDockAccess *dock = PP_Dock();
    const bool full = !thumbnail;

    // 6.
    const float intensity = dock ? dock->getPPIntensity() : 0.5f;
    const float colourBlend = dock ? dock->getHSLBlendValue() : 0.0f;

    // 7. Unprocessed copy.
    bool needUnprocessed = colourBlend > 0.0f;
    for (const SPPOperator &op : std::as_const(m_Operators))
        if (op.bActive && MP_NeedsInputCopy(op.Kernel.toLatin1().constData()))
            needUnprocessed = true;
    ImageCopy unprocessed;
    if (needUnprocessed)
        unprocessed.take(image, w, h);

    // 9. The noise optimiser; it closes progress step 12 whether it runs or not.
    if (full && !m_StructureActive)
        ProcessDeNoiseOptimizer(fullWidth, fullHeight, thumbnail, image, w, h);

    // 10., 11.
    ProcessVirtualDetail(fullWidth, fullHeight, thumbnail, image, w, h);
    if (MP_UI_GetFilmTypePrePost() == 0) {
        if (quiet)
            PP_PrintSectionHeader("Process Filmtype (Pre)");
        ProcessFilmType(fullWidth, fullHeight, thumbnail, image, w, h);
    }

    // 12. Grey conversion.
    if (quiet)
        PP_PrintSectionHeader("Grey Conversion");
    {
        float spectrum[13];
        for (float &v : spectrum)
            v = 0.5f;
        enum {
            Red,
            Orange,
            Yellow,
            YellowGreen,
            Green,
            GreenCyan,
            Cyan,
            CyanBlue,
            Blue,
            BluePurple,
            Purple,
            Magenta,
            MagentaRed
        };
        if (dock)
            dock->getColorSpectrumValues(&spectrum[Red], &spectrum[Orange], &spectrum[Yellow], &spectrum[YellowGreen],
                                         &spectrum[Green], &spectrum[GreenCyan], &spectrum[Cyan], &spectrum[CyanBlue],
                                         &spectrum[Blue], &spectrum[BluePurple], &spectrum[Purple], &spectrum[Magenta],
                                         &spectrum[MagentaRed]);
        const auto record = std::make_unique<MP_Params>();
        InitParams(*record, fullWidth, fullHeight, w, h);
        const int mainColours[8] = {Red, Orange, Yellow, Green, Cyan, Blue, Purple, Magenta};
        for (int i = 0; i < 8; ++i)
            record->p[i][0] = 1.0f - spectrum[mainColours[i]];
        PP_SetLayerEffect(*record, 8);
        plainRun("MP_calcPixelColorSpectrum", image, w, h, *record);

        record->p[0][0] = 0.5f;
        record->p[1][0] = 0.5f;
        record->p[2][0] = 1.0f - spectrum[YellowGreen];
        record->p[3][0] = 1.0f - spectrum[GreenCyan];
        record->p[4][0] = 1.0f - spectrum[CyanBlue];
        record->p[5][0] = 1.0f - spectrum[BluePurple];
        record->p[6][0] = 0.5f;
        record->p[7][0] = 1.0f - spectrum[MagentaRed];
        plainRun("MP_calcPixelExtendedColorSpectrum", image, w, h, *record);

        std::memset(record->p, 0, sizeof(record->p));
        record->p[0][0] = 0.15f;
        record->p[1][0] = 0.25f - 0.25f * std::sqrt(m_FilterStrength);
        PP_SetFlatMaskCurve(*record, 2);
        PP_SetLayerEffect(*record, 3);
        plainRun("MP_calcPixelLocalContrast", image, w, h, *record);

        const int space = dock ? dock->getGreyColorSpace() : 1;
        const double conversionStart = MP_GetTimeStamp();
        MP_MT_CalcColorFilterGrey(space, 6.0f * m_FilterHue, 2.5f * m_FilterStrength, image, image, w, h);
        if (logOn())
            printTiming(MP_GetElapsedMs(conversionStart), "Conversion");
    }

    // 13. Grey copy for the intensity blend.
    const bool intensityMoved = std::fabs(intensity - 0.5f) > 0.001f;
    ImageCopy grey;
    if (intensityMoved)
        grey.take(image, w, h);

    // 14., 15. The operator stack; it may force the processor for its masks.
    if (quiet)
        PP_PrintSectionHeader("Post-Processing");
    const int forceMode = MP_UI_GetCalcForceMode();
    ProcessOperatorStack(fullWidth, fullHeight, thumbnail, image, w, h, unprocessed.get());
    MP_UI_ReleaseMaskBuffers(0);
    calculation.modes().calcForceMode = forceMode;

    // 16. Intensity blend.
    if (full && grey.get() != nullptr && intensityMoved) {
        const bool realtime = MP_UI_GetRealtimePreview() == 1;
        if (!realtime)
            PP_PrintSectionHeader("PP-Intensity Blending");
        const double blendStart = MP_GetTimeStamp();
        MP_MT_BlendIntensity(grey.get(), image, w, h, 2.0f * intensity);
        if (!realtime)
            printTiming(MP_GetElapsedMs(blendStart), "PP-Intensity Blending");
    }
    grey.pixels.reset();

    // 17., 18.
    const bool painterEarly = dock != nullptr && dock->isSelectivePainterOptimize();
    const bool painterOn = MP_UI_GetBatchMode() == 0 && MP_UI_GetSelectivePainterActive() != 0;
    if (full)
        host.setProgress(5, 1.0f);
    if (full && painterEarly && painterOn)
        host.runSelectivePainter(image, w, h);

    // 19. Colour blend.
    if (unprocessed.get() != nullptr && colourBlend > 0.0f) {
        const double blendStart = MP_GetTimeStamp();
        const int method = dock ? dock->getHSLBlendMethod() : 0;
        MP_MT_BlendOriginalColors(w, h, colourBlend, unprocessed.get(), image, method);
        if (logOn())
            printTiming(MP_GetElapsedMs(blendStart), "HSL-Blend");
    }

    // 20. Gamma, contrast, colour and sharpness optimisers; they close progress step 13.
    if (full && !m_StructureActive)
        ProcessOptimizers(fullWidth, fullHeight, thumbnail, image, w, h);

    // 21., 22.
    if (MP_UI_GetFilmTypePrePost() != 0) {
        if (quiet)
            PP_PrintSectionHeader("Process Filmtype (Post)");
        ProcessFilmType(fullWidth, fullHeight, thumbnail, image, w, h);
    }
    const int toneType = dock ? dock->getColorTonesType() : 0;
    if (toneType > 0)
        ProcessColorTones(fullWidth, fullHeight, thumbnail, image, w, h, toneType, dock->getColorTonesOpacity(),
                          dock->getColorTonesSaturation());

    // 23., 24.
    if (full)
        RunFilmGrain(fullWidth, fullHeight, image, w, h);
    if (full && !painterEarly && painterOn)
        host.runSelectivePainter(image, w, h);

    // 25. Stencils.
    if (MP_UI_GetStencilActive() != 0) {
        const double stencilStart = MP_GetTimeStamp();
        host.applyStencils(image, w, h);
        if (logOn())
            printTiming(MP_GetElapsedMs(stencilStart), "StencilPainter()");
    }

    unprocessed.pixels.reset();
}

// ---- Film grain

void CPostProcessing::RunFilmGrain(int fullWidth, int fullHeight, uint16_t *image, int width, int height)
{
    IPostProcessingDockAccess *dock = PP_Dock();
    if (dock == nullptr)
        return;
    const int passes = dock->getGrainPasses();
    const int space = std::clamp(dock->getGrainColorSpace(), 0, 2);
    const auto record = std::make_unique<MP_Params>();

    const char *const kernels[2][3] = {
        {"MP_calcPixelAnalogGrain", "MP_calcPixelAnalogHSVGrain", "MP_calcPixelAnalogHSLGrain"},
        {"MP_calcPixelFractalGrain", "MP_calcPixelFractalHSVGrain", "MP_calcPixelFractalHSLGrain"},
    };
    for (const auto kind : {IPostProcessingDockAccess::eGrainAnalog, IPostProcessingDockAccess::eGrainFractal}) {
        if (!dock->isGrainOn(kind))
            continue;
        const int code = dock->getGrainProtectCode(kind);
        PrepareProtectionMask(code, image, fullWidth, fullHeight, width, height);
        for (int i = 0; i < passes; ++i) {
            InitParams(*record, fullWidth, fullHeight, width, height);
            // Pass i joins the passes before it at 100 / (i + 1) percent: equal shares.
            const float opacity = 100.0f / float(i + 1);
            if (kind == IPostProcessingDockAccess::eGrainAnalog) {
                record->p[0][0] = float(dock->getAnalogGrainForm()) / 17.0f + 0.000001f;
                record->p[1][0] = dock->getGrainISO(kind) / float(passes);
                record->p[2][0] = dock->getAnalogGrainSize();
                record->p[3][0] = 17.0f * float(i) + dock->getGrainRandomValue(kind);
                PP_SetMaskCurve(*record, 4, kGrainTonalCurves[std::clamp(dock->getAnalogGrainMask(), 0, 3)]);
                record->p[5][2] = record->p[5][3] = record->p[5][4] = 1.0f;
                PP_SetLayerEffect(*record, 6, opacity);
            } else {
                record->p[0][0] = dock->getGrainISO(kind) / float(passes);
                record->p[1][0] = 13.0f * float(i) + dock->getGrainRandomValue(kind);
                record->p[2][0] = dock->getFractalGrainIterations();
                PP_SetFlatMaskCurve(*record, 3);
                PP_SetLayerEffect(*record, 4, opacity);
            }
            PP_RunKernel(kernels[kind][space], width, height, image, image, record.get(), 5,
                         0.25f + float(i) * 0.25f / float(passes), 0.25f / float(passes), true, true);
        }
        ApplyProtectionMask(code, image, width, height);
    }
}

// ---- Protection masks of the toning, virtual-detail and grain passes

void CPostProcessing::PrepareProtectionMask(int code, uint16_t *image, int fullWidth, int fullHeight, int width,
                                            int height)
{
    if (m_pExposureSeries != nullptr)
        PP_Host().calcPresetMask(m_pExposureSeries, image, width, height, fullWidth, fullHeight, code);
}

void CPostProcessing::ApplyProtectionMask(int code, uint16_t *image, int width, int height)
{
    const uint16_t *before = MP_UI_GetMaskOriginalBuffer();
    const uint16_t *mask = MP_UI_GetMaskBuffer();
    const bool maskReady = before != nullptr && mask != nullptr && MP_UI_GetMaskBufferWidth() == width &&
                           MP_UI_GetMaskBufferHeight() == height;
    if (code > 0 && maskReady)
        MP_MT_BlendRGB16ByGrey16Mask(width, height, before, image, mask);
    else if (code > 0 && m_pExposureSeries != nullptr)
        PP_NoteRunFailure(); // the mask asked for had no memory: the stage ran unprotected
    MP_UI_ReleaseMaskBuffers(0);
}
