// The optimisers: each measures the current image, turns the estimate into a strength,
// adds the offset the user has learned on the dock and plays a few ordinary operators
// with fixed settings, limited by the optimisers' protection mask.

#include "optimizers.h"

#include "post_processing.h"
#include "run_settings.h"

#include "kernel_call.h"
#include "pipeline_hooks.h"

#include "core/engine_state.h"
#include "core/image_estimates.h"
#include "core/image_statistics.h"
#include "core/params.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Also keeps the bases of the fractional powers below from going negative, where std::pow would
// give NaN.
float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// What an optimizer type changes. A gamma exponent of 1 leaves the gamma alone.
struct LightShadowRun {
    // When false, the four numbers below are not read.
    bool on;
    float light, lightPerZ;   // p[2] = light + lightPerZ z
    float shadow, shadowPerZ; // p[3] = shadow + shadowPerZ z
};
// LC(radius M + radiusBase, strength c^exponent) or SD(strength c^exponent + base).
struct ContrastRun {
    // None marks an empty slot, which ProcessOptimizers skips. LC() and SD() fill the fields by
    // position, so their order here must match those two helpers.
    enum Kind { None, LocalContrast, SoftDetail } kind;
    float radiusPerM, radiusBase;
    float strength, exponent, base;
};
// One row of the table: the gamma part is used only with the gamma switch on, the contrast runs
// only with the contrast switch on, in array order.
struct OptimizerType {
    float gammaExponent;
    LightShadowRun lightShadow;
    ContrastRun contrast[2];
};

constexpr ContrastRun LC(float perM, float base, float strength, float exponent)
{
    return {ContrastRun::LocalContrast, perM, base, strength, exponent, 0.0f};
}
// SD takes its base last and has no radius, while the second argument of LC is the radius base;
// the two argument lists are not interchangeable.
constexpr ContrastRun SD(float strength, float exponent, float base)
{
    return {ContrastRun::SoftDetail, 0.0f, 0.0f, strength, exponent, base};
}
constexpr ContrastRun kNoRun{ContrastRun::None, 0, 0, 0, 0, 0};
constexpr LightShadowRun kNoLightShadow{false, 0, 0, 0, 0};

// By the index of the type combo: natural, natural cool, natural warm, soft, fine,
// brilliant, intense, muted colours, colourful, high key, low key, low key colourful.
constexpr OptimizerType kOptimizerTypes[12] = {
    {1.0f, kNoLightShadow, {LC(0.8f, 0.2f, 1.0f, 1.4f), kNoRun}},
    {1.1f, kNoLightShadow, {LC(0.8f, 0.2f, 1.0f, 1.1f), kNoRun}},
    {0.95f, kNoLightShadow, {LC(0.8f, 0.2f, 1.0f, 1.3f), kNoRun}},
    {1.0f, kNoLightShadow, {LC(0.1f, 0.1f, 0.25f, 1.0f), kNoRun}},
    {0.75f, {true, 0.5f, -0.4f, 0.5f, -0.1f}, {LC(0.6f, 0.15f, 1.0f, 1.0f), SD(0.25f, 0.333f, 0.5f)}},
    {1.1f, kNoLightShadow, {SD(1.0f, 0.333f, 0.0f), kNoRun}},
    {1.0f, {true, 0.5f, 0.1f, 0.5f, -0.1f}, {LC(0.8f, 0.2f, 1.0f, 1.4f), SD(1.0f, 0.333f, 0.0f)}},
    {0.9f, kNoLightShadow, {LC(0.6f, 0.2f, 0.4f, 1.5f), kNoRun}},
    {0.9f, kNoLightShadow, {LC(0.8f, 0.2f, 1.0f, 1.4f), kNoRun}},
    {0.4f, {true, 0.5f, 0.25f, 0.5f, 0.0f}, {LC(0.2f, 0.1f, 0.4f, 1.5f), kNoRun}},
    {2.09f, {true, 0.5f, 0.0f, 0.5f, -0.4f}, {LC(0.8f, 0.2f, 0.4f, 1.5f), kNoRun}},
    {1.8f, {true, 0.5f, 0.0f, 0.5f, -0.4f}, {LC(0.8f, 0.2f, 0.4f, 1.2f), kNoRun}},
};

// One optimiser call's runs: a record set up once, rows cleared before every run, each
// run in place on the image at its current size.
class OptimizerRuns
{
public:
    // Keeps the image pointer without owning it. The record is initialised once for this size, so
    // an object serves one image at one size.
    OptimizerRuns(uint16_t *image, int width, int height, int fullWidth, int fullHeight)
        : m_image(image), m_width(width), m_height(height), m_record(std::make_unique<MP_Params>())
    {
        CPostProcessing::InitParams(*m_record, fullWidth, fullHeight, width, height);
    }

    // Clears the parameter rows only; the geometry and the luminance range stay. Every call
    // returns the same record, so a run must be filled and started before the next call wipes its
    // rows.
    MP_Params &clearedRecord()
    {
        std::memset(m_record->p, 0, sizeof(m_record->p));
        return *m_record;
    }
    // Gives access without clearing, for values outside the rows such as the luminance range.
    MP_Params &record() { return *m_record; }

    // Failures are not looked at: a failing run leaves the image as it was.
    void run(const char *kernel, int step, float offset, float scale)
    {
        // Upload and read-back are both requested for every run, because the estimates between the
        // runs read the image from main memory.
        PP_RunKernel(kernel, m_width, m_height, m_image, m_image, m_record.get(), step, offset, scale, true, true);
    }

private:
    uint16_t *m_image;
    int m_width;
    int m_height;
    std::unique_ptr<MP_Params> m_record;
};

// In batch mode the estimates are not shown on the dock. Callers test the result for null, but
// still read switches and offsets from the dock itself.
IPostProcessingDockAccess *estimateReceiver(IPostProcessingDockAccess *dock)
{
    if (MP_UI_GetBatchMode() != 0)
        return nullptr;
    return dock;
}

} // namespace

// Runs only for a full, non-realtime calculation outside browse mode with the switch on; otherwise
// it just reports step 12 as done. The strength comes from the noise estimate plus the user's
// offset and drives a single noise-reduction run between preparing and applying the protection
// mask.
void CPostProcessing::ProcessDeNoiseOptimizer(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image,
                                              int width, int height)
{
    IPostProcessingHost &host = PP_Host();
    IPostProcessingDockAccess *dock = PP_Dock();
    const bool realtime = MP_UI_GetRealtimePreview() == 1;
    if (image != nullptr && !thumbnail && !realtime && MP_UI_GetBrowseMode() == 0 && dock != nullptr &&
        dock->isOptimizerOn(IPostProcessingDockAccess::eOptimizerDeNoise)) {
        const int code = dock->getOptimizerProtectCode();
        PrepareProtectionMask(code, image, fullWidth, fullHeight, width, height);
        const float t = dock->getOptimizerOpacity();
        if (MP_UI_GetLogOutput() != 0)
            PP_PrintSectionHeader("Optimizer DeNoise");

        // Both estimates must be taken before the run below, which changes the image in place.
        const float noise = MP_EstimateDeNoise(width, height, image, 2);
        const float brightness = MP_EstimateGamma(width, height, image);
        const float s = MP_UI_CalcPreviewScalingFactor(fullWidth, fullHeight, width, height);
        // Noise counts less in dark images and at preview scale, where it is averaged away.
        const float y = clamp01(clamp01(std::sqrt(noise) * std::sqrt(s)) * std::pow(brightness, 0.25f));
        // The two powers amount to y to the 1.05, slightly below y: 0.5 becomes about 0.48.
        const float estimate = std::pow(std::pow(y, 2.1f), 0.5f);
        if (IPostProcessingDockAccess *receiver = estimateReceiver(dock))
            receiver->setDeNoiseEstimate(estimate);

        OptimizerRuns runs(image, width, height, fullWidth, fullHeight);
        MP_Params &r = runs.clearedRecord();
        const float softness =
            clamp01(dock->getOptimizerOffset(IPostProcessingDockAccess::eOptimizerDeNoise) + estimate);
        // Squared for finer control at the low end: a softness of 0.5 gives 0.25. The dock
        // receives the estimate before offset and squaring.
        r.p[0][0] = softness * softness;
        r.p[1][0] = 0.112f; // quality
        // The opacity t goes into the mask curve here, so the layer row stays at 100; putting it
        // in both would apply it twice.
        PP_SetFlatMaskCurve(r, 2, t);
        PP_SetLayerEffect(r, 3, 100.0f);
        runs.run("MP_calcPixelDeNoiseLumHD", 12, 0.0f, 1.0f);

        ApplyProtectionMask(code, image, width, height);
    }
    host.setProgress(12, 1.0f);
}

// Gamma, contrast and sharpening run in this order on the same image, so each one measures what
// the earlier ones left. All of them share one prepared protection mask, applied once at the end.
void CPostProcessing::ProcessOptimizers(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int width,
                                        int height)
{
    IPostProcessingHost &host = PP_Host();
    IPostProcessingDockAccess *dock = PP_Dock();
    // Step 13 is reported as finished here too, so that the progress does not stop short.
    if (dock == nullptr || image == nullptr) {
        host.setProgress(13, 1.0f);
        return;
    }
    const bool gammaOn = dock->isOptimizerOn(IPostProcessingDockAccess::eOptimizerGamma);
    const bool contrastOn = dock->isOptimizerOn(IPostProcessingDockAccess::eOptimizerContrast);
    const bool colourOn = dock->isOptimizerOn(IPostProcessingDockAccess::eOptimizerColor);
    const bool sharpenOn = dock->isOptimizerOn(IPostProcessingDockAccess::eOptimizerSharpen);
    const bool realtime = MP_UI_GetRealtimePreview() == 1;

    // Shares of the progress step by switch state; a skipped sharpening keeps its share,
    // and the final report jumps over it.
    float W = 0.0f;
    // With all four switches on W is 1: gamma starts at 0, contrast at 0.1 and sharpening at 0.3.
    // With only gamma and sharpening W is 0.7, and sharpening starts at about 0.14. W is 0 when
    // all are off, so it is divided by only where a switch is known to be on.
    W += gammaOn ? 0.1f : 0.0f;
    W += contrastOn ? 0.2f : 0.0f;
    W += colourOn ? 0.1f : 0.0f;
    W += sharpenOn ? 0.6f : 0.0f;
    const float contrastStart = gammaOn ? 0.1f / W : 0.0f;
    const float sharpenStart = contrastOn ? contrastStart + 0.2f / W : contrastStart;

    const bool sharpenAllowed = !thumbnail && !realtime && sharpenOn;
    // Decides both the preparing and the applying of the mask, so the two calls stay paired.
    const bool masked = gammaOn || contrastOn || colourOn || sharpenAllowed;
    const int code = dock->getOptimizerProtectCode();
    if (masked)
        PrepareProtectionMask(code, image, fullWidth, fullHeight, width, height);

    const float t = dock->getOptimizerOpacity();
    const int typeIndex = dock->getOptimizerType();
    // An index outside 0 to 11 falls back to the first row.
    const OptimizerType &type = kOptimizerTypes[typeIndex >= 0 && typeIndex < 12 ? typeIndex : 0];
    const bool headers = MP_UI_GetLogOutput() != 0 && !realtime && !thumbnail;
    // Thumbnails must not overwrite the estimates shown for the real image.
    IPostProcessingDockAccess *receiver = thumbnail ? nullptr : estimateReceiver(dock);
    OptimizerRuns runs(image, width, height, fullWidth, fullHeight);

    if (gammaOn) {
        if (headers)
            PP_PrintSectionHeader("Optimizer Gamma");
        const float scale = 0.1f / W;
        // The range has to be in the record before the run; clearedRecord() on the next line
        // leaves it in place.
        MP_GetLuminanceMinMax(width, height, image, &runs.record().lummin, &runs.record().lummax);
        PP_SetLayerEffect(runs.clearedRecord(), 0, 100.0f * t);
        runs.run("MP_calcPixelautomaticbwpoint", -1, 0.0f, 0.0f);

        // Measured after the black and white point run, so the estimate describes the stretched
        // image. A darker image gives a higher value.
        const float estimate = clamp01(1.0f - MP_EstimateGamma(width, height, image));
        if (receiver)
            receiver->setGammaEstimate(estimate);
        const float z = clamp01(estimate + dock->getOptimizerOffset(IPostProcessingDockAccess::eOptimizerGamma));
        // z from 0 to 1 gives b from about 0.28 to 0.68. As b lies below 1, an exponent under 1 in
        // the type raises it and one above 1 lowers it: with 0.4 it stays above 0.5, with 2.09
        // below.
        float b = std::pow(0.4f * z + 0.3f, 1.07f);
        if (type.gammaExponent != 1.0f)
            b = std::pow(b, type.gammaExponent);

        MP_Params &r = runs.clearedRecord();
        // From 0.5 up, the run is weighted by a curve that is zero at both ends; below that,
        // another operator takes over with the opacity in its layer row.
        if (b >= 0.5f) {
            const float midtones[6] = {0.0f, 0.8f * t, t, t, 0.8f * t, 0.0f};
            r.p[0][0] = 0.5f;
            r.p[1][0] = 0.5f;
            r.p[2][0] = b;
            PP_SetMaskCurve(r, 3, midtones);
            PP_SetLayerEffect(r, 4, 100.0f);
            runs.run("MP_calcPixelBasicTools", 13, 0.0f, scale);
        } else {
            // Doubles the distance from 0.5, so b = 0.45 gives 0.4, while 0.5 itself would stay
            // 0.5.
            r.p[0][0] = 2.0f * (b - 0.5f) + 0.5f;
            r.p[1][0] = 0.0f;
            PP_SetLayerEffect(r, 2, 100.0f * t);
            runs.run("MP_calcPixelDynamicLuminance", 13, 0.0f, scale);
        }
        if (type.lightShadow.on) {
            const LightShadowRun &ls = type.lightShadow;
            // The same record as r above, whose rows are wiped here; the previous run has already
            // used them.
            MP_Params &l = runs.clearedRecord();
            l.p[0][0] = 1.0f;
            l.p[1][0] = 0.0f;
            l.p[2][0] = ls.light + ls.lightPerZ * z;
            l.p[3][0] = ls.shadow + ls.shadowPerZ * z;
            PP_SetLayerEffect(l, 4, 100.0f * t);
            runs.run("MP_calcPixelLightShadow", 13, 0.0f, scale);
        }
    }

    if (contrastOn) {
        if (headers)
            PP_PrintSectionHeader("Optimizer Contrast");
        const float noise = clamp01(10.0f * MP_EstimateContrast(width, height, image, 0.4f));
        // The more contrast is measured, the smaller the estimate: a measurement of 0.025 gives
        // noise 0.25 and an estimate of about 0.55, and from 0.1 up it is 0.
        const float estimate = std::pow(1.0f - std::pow(noise, 0.5f), 0.85f);
        if (receiver)
            receiver->setContrastEstimate(estimate);
        const float c = clamp01(estimate + dock->getOptimizerOffset(IPostProcessingDockAccess::eOptimizerContrast));
        // Dividing by the square of the scale undoes the preview reduction: 1500 x 1000 pixels at
        // 0.5 count as 6 megapixels. M is then 0.33, and a radius of 0.8 M + 0.2 becomes about
        // 0.47 instead of 1.0 at 18 megapixels, so preview and full image get the same setting.
        const float s = MP_UI_CalcPreviewScalingFactor(fullWidth, fullHeight, width, height);
        // Megapixels of the full image; the local-contrast radius grows with it up to 18 MP.
        const float F = float(width) * float(height) / (s * s) / 1.0e6f;
        const float M = std::min(F / 18.0f, 1.0f);
        for (const ContrastRun &run : type.contrast) {
            if (run.kind == ContrastRun::None)
                continue;
            MP_Params &r = runs.clearedRecord();
            // The base keeps a run effective at c = 0: SD(0.25, 0.333, 0.5) goes from 0.5 to 0.75,
            // whereas a run without a base falls to strength 0.
            const float strength = run.strength * std::pow(c, run.exponent) + run.base;
            if (run.kind == ContrastRun::LocalContrast) {
                const float midtones[6] = {0.0f, 0.69f * t, 0.95f * t, 0.95f * t, 0.69f * t, 0.0f};
                r.p[0][0] = run.radiusPerM * M + run.radiusBase;
                r.p[1][0] = strength;
                PP_SetMaskCurve(r, 2, midtones);
                PP_SetLayerEffect(r, 3, 100.0f);
                runs.run("MP_calcPixelLocalContrast", 13, contrastStart, 0.2f / W);
            } else {
                // Falls from t to 0 across the six points, unlike the curve of the local-contrast
                // run, which is zero at both ends.
                const float shadows[6] = {t, 0.9f * t, 0.65f * t, 0.35f * t, 0.1f * t, 0.0f};
                r.p[0][0] = 0.5f; // smoothing
                r.p[1][0] = strength;
                PP_SetMaskCurve(r, 2, shadows);
                PP_SetLayerEffect(r, 3, 100.0f);
                runs.run("MP_calcPixelSoftDetail", 13, contrastStart, 0.2f / W);
            }
        }
    }

    // The colour switch only counts for the progress and the protection mask.

    if (sharpenAllowed) {
        if (MP_UI_GetLogOutput() != 0)
            PP_PrintSectionHeader("Optimizer Sharpen");
        // A measurement of 0.04 or more counts as sharp enough and gives 0; 0.02 gives 0.5 to the
        // 0.65, about 0.64. The clamp is needed before the power because sharper images make the
        // difference negative.
        const float estimate = std::pow(clamp01(1.0f - MP_EstimateSharpen(width, height, 3, image) / 0.04f), 0.65f);
        if (receiver)
            receiver->setSharpenEstimate(estimate);
        MP_Params &r = runs.clearedRecord();
        // Used as it is, without the squaring of the noise-reduction strength.
        r.p[0][0] = clamp01(estimate + dock->getOptimizerOffset(IPostProcessingDockAccess::eOptimizerSharpen));
        r.p[1][0] = 0.112f;
        r.p[2][0] = 0.75f;
        r.p[3][0] = 0.1f;
        r.p[4][0] = 0.5f;
        PP_SetFlatMaskCurve(r, 7, t);
        PP_SetLayerEffect(r, 8, 100.0f);
        runs.run("MP_calcPixelMaskHDLumSharpen", 13, sharpenStart, 0.6f / W);
    }

    // Must come after the last run and use the same code as the preparation.
    if (masked)
        ApplyProtectionMask(code, image, width, height);
    host.setProgress(13, 1.0f);
}
