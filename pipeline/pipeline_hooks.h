#pragma once
// What the pipeline needs of the application while it runs: the post-processing dock's
// controls, the main window and its views, the progress window, the document model and
// the painters. The pipeline sits below all of them, so it reaches them through these
// two interfaces, which the application implements and registers at start-up. Without a
// registration there is no dock, the run takes the neutral settings and every action
// does nothing, which is also how the tests run the pipeline.

#include "hdr/rgb16_packing.h"

#include <QString>
#include <QVector>

#include <cstdint>

class CExposureSeries;
class PP_RunStamp;
class QPixmap;

// The post-processing dock's queries, asked at the moment of a run; the dock implements
// them, each answering from its controls as they stand. The pipeline sits below the
// dock, so it knows the dock by this interface only.
class IPostProcessingDockAccess
{
public:
    virtual ~IPostProcessingDockAccess() = default;

    // Whether the loaded operator catalogues hold the kernel (letter case ignored);
    // presets with other kernels lose those operators.
    virtual bool hasKernel(const QString &kernel) const = 0;
    // The kinds (EPPParameterType) of the parameter records of the kernel's catalogue
    // operator, in parameter order; empty when the catalogues lack the kernel. Stored
    // stacks are read against it.
    virtual QVector<uint32_t> parameterKinds(const QString & /*kernel*/) const { return {}; }

    // ---- Grey conversion
    // Working space of the grey conversion: 1 RGB, 2 HSV, 3 HSL, 4 HSY.
    virtual int getGreyColorSpace() const = 0;
    // Relative positions (0.5 neutral) of the 13 colour-sensitivity sliders.
    virtual void getColorSpectrumValues(float *red, float *orange, float *yellow, float *yellowGreen, float *green,
                                        float *greenCyan, float *cyan, float *cyanBlue, float *blue, float *bluePurple,
                                        float *purple, float *magenta, float *magentaRed) const = 0;
    // Relative positions of the colour filter's hue and strength sliders.
    virtual float getColorFilterHue() const = 0;
    virtual float getColorFilterStrength() const = 0;

    // ---- Global intensity of the operator stack: relative position, 0.5 neutral.
    virtual float getPPIntensity() const = 0;

    // ---- Film type
    // The chosen film type's id; 0 is no film type.
    virtual int getFilmType() const = 0;
    // Relative positions of the film type's intensity and graining sliders.
    virtual float getFilmTypeIntensity() const = 0;
    virtual float getFilmTypeGraining() const = 0;
    // The 25 values of film type id in the order of the film type file; false when the
    // table has no such film type.
    virtual bool getFilmTypeValues(int id, float values[25]) const = 0;

    // The answers below default to the neutral settings, which leave the result
    // unchanged: a dock (or a stand-in of one) answers for the areas it has.

    // ---- Luminance blending of the unprocessed image: amount 0..1 and model 0..3.
    virtual float getHSLBlendValue() const { return 0.0f; }
    virtual int getHSLBlendMethod() const { return 0; }

    // ---- Local adjustments: the selective painter runs right after the intensity blend
    // (true) or just before the stencils (false).
    virtual bool isSelectivePainterOptimize() const { return false; }

    // ---- Optimisers
    enum EOptimizer { eOptimizerDeNoise, eOptimizerGamma, eOptimizerContrast, eOptimizerColor, eOptimizerSharpen };
    virtual bool isOptimizerOn(EOptimizer) const { return false; }
    // The user's offset added to the optimiser's estimate.
    virtual float getOptimizerOffset(EOptimizer) const { return 0.0f; }
    virtual float getOptimizerOpacity() const { return 1.0f; }
    // Current row 0..11 of the optimiser type list.
    virtual int getOptimizerType() const { return 0; }
    // Mask-preset code of the optimisers' protection (0 none).
    virtual int getOptimizerProtectCode() const { return 0; }
    // Fresh estimates of the optimisers (0..1), which the dock shows as estimate plus
    // offset on the optimiser's slider. Never called in batch mode.
    virtual void setDeNoiseEstimate(float /*estimate*/) {}
    virtual void setGammaEstimate(float /*estimate*/) {}
    virtual void setContrastEstimate(float /*estimate*/) {}
    virtual void setSharpenEstimate(float /*estimate*/) {}

    // ---- Film grain
    enum EGrain { eGrainAnalog, eGrainFractal };
    // Passes per grain kind: the quality row + 1.
    virtual int getGrainPasses() const { return 1; }
    // 0 RGB, 1 HSV, 2 HSL.
    virtual int getGrainColorSpace() const { return 0; }
    virtual bool isGrainOn(EGrain) const { return false; }
    virtual int getGrainProtectCode(EGrain) const { return 0; }
    // Relative position of the kind's ISO slider.
    virtual float getGrainISO(EGrain) const { return 0.0f; }
    // The seed of the kind's grain pattern.
    virtual float getGrainRandomValue(EGrain) const { return 0.0f; }
    // Analog form 0, 3, 6, 9, 12 or 15; tonal mask 0..3; relative grain size.
    virtual int getAnalogGrainForm() const { return 0; }
    virtual int getAnalogGrainMask() const { return 0; }
    virtual float getAnalogGrainSize() const { return 0.0f; }
    // Relative position of the fractal grain's quality slider.
    virtual float getFractalGrainIterations() const { return 0.0f; }

    // ---- Focus peaking
    virtual bool isFocusPeakingOn() const { return false; }
    virtual float getFocusPeakingThreshold() const { return 0.0f; }
    virtual void updateFocusPeakingHistogram() {}

    // ---- Colour tones: type 0..8, the "Deckkraft" and "Sättigung" sliders and the
    // relative position of the "Farbton" slider.
    virtual int getColorTonesType() const { return 0; }
    virtual float getColorTonesOpacity() const { return 0.0f; }
    virtual float getColorTonesSaturation() const { return 0.0f; }
    virtual float getColorTonesHue() const { return 0.0f; }
    // Mask-preset codes of the protection combos (0 none).
    virtual int getColorTonesProtectCode() const { return 0; }
    virtual int getVirtualDetailProtectCode() const { return 0; }

    // ---- Virtual detail: bit j for category button j; strength and the seven colour
    // sliders grey, red, yellow, green, cyan, blue, violet.
    virtual unsigned getVirtualDetailCategories() const { return 0; }
    virtual void getVirtualDetailValues(float *strength, float colours[7]) const;
};

// The rest of the application as the pipeline drives it.
class IPostProcessingHost
{
public:
    virtual ~IPostProcessingHost() = default;

    // The post-processing dock; null while it does not exist.
    virtual IPostProcessingDockAccess *dock() { return nullptr; }

    // Main window, timeline and view (full runs only).
    virtual void fitToScreenIfPending() {}
    virtual void enableSaveProject() {}
    // Advances the run counter and returns its new value.
    virtual int advanceRunCounter() { return 0; }
    virtual void resetTimelineHighlights() {}
    virtual void updateWindowTitle() {}
    virtual void setRecalcEnabled(bool) {}
    virtual void setSkipNextEnable(bool) {}
    // Hands the options' luminance weights to the engine.
    virtual void applyLuminanceWeights() {}

    // The document model's requests.
    // The visible area of the central image view in pixels; false while there is none.
    virtual bool imageViewSize(int * /*width*/, int * /*height*/) const { return false; }
    // After an HDR image of the series: the compare dock is refreshed unless the
    // post-processing dock is visible (its run refreshes it).
    virtual void refreshCompareDockAfterHDR() {}
    // Usage events ("0171_ImageAmount001", ...); nothing is reported.
    virtual void reportUsageEvent(const QString & /*key*/) {}
    // The packing mode of exposure data written into and read from a project: the main
    // window's save mode, which a project being read sets from its "SaveMode".
    virtual int projectPackMode() const { return MP_PACKMODE_STORAGE; }
    // The application that handed the images over through its plug-in ("Lightroom", ...);
    // empty when the images were not handed over.
    virtual QString pluginSourceApplication() const { return QString(); }

    // Progress window and usage statistics.
    virtual void setProgress(int /*step*/, float /*fraction*/) {}
    virtual void addProgressMessage(int /*step*/, const QString & /*text*/, int /*severity*/, float /*progress*/) {}
    // False while the main window has no statistics object.
    virtual bool addStatistic(const QString & /*counter*/, int /*amount*/) { return false; }

    // Document model: the depth map of a series (false: none) and the numbered mask
    // presets, computed into the engine's mask buffers for codes of 1 and above.
    virtual bool depthMap(CExposureSeries *, int * /*width*/, int * /*height*/, void ** /*data*/) { return false; }
    virtual void calcPresetMask(CExposureSeries *, uint16_t * /*image*/, int /*width*/, int /*height*/,
                                int /*fullWidth*/, int /*fullHeight*/, int /*code*/)
    {
    }

    // Local corrections: the selective painter's layered effects and the stencils, on the
    // image in place. These passes, and the mask presets above, mark the run with
    // PP_NoteRunFailure (kernel_call.h) when they cannot do their work whole.
    virtual void runSelectivePainter(uint16_t * /*image*/, int /*width*/, int /*height*/) {}
    virtual void applyStencils(uint16_t * /*image*/, int /*width*/, int /*height*/) {}
    // Adds to a run's stamp whatever the host's answers during the run read beyond the run's
    // own picture and the engine: the selective painter's layers when painterPass, the
    // stencils when stencilPass, and what its mask presets or depth map depend on when that
    // is more than the picture. A host whose answers depend on nothing else adds nothing.
    virtual void feedRunStamp(PP_RunStamp & /*stamp*/, bool /*painterPass*/, bool /*stencilPass*/) {}
    // Marks the pixels sharper than the threshold (0..65535).
    virtual void calcFocusPeakingOverlay(uint16_t * /*image*/, int /*width*/, int /*height*/, int /*threshold*/) {}

    // Called when a result buffer cannot be allocated; must not return. The default
    // prints the reason and ends the program with -1.
    [[noreturn]] virtual void outOfMemory();
};

// Registered by the application; null uses the defaults above.
void PP_SetHost(IPostProcessingHost *host);
// A host for the calling thread alone, in place of the registered one (null: none). A
// run on a worker thread must not ask the application's widgets, so it brings a host
// that answers from values taken on the GUI thread.
void PP_SetThreadHost(IPostProcessingHost *host);
IPostProcessingHost &PP_Host();

// Colours of the colour tones: the colour at hue position h (0..1) on the six-colour
// circle red, yellow, green, cyan, blue, magenta, linearly between neighbours.
void PP_ColorTonesColor(float h, float *r, float *g, float *b);
// Each channel raised to (exponent + 0.01), then the colour scaled to length 1 (the
// length taken as at least 0.001).
void PP_SaturateColorTone(float r, float g, float b, float exponent, float *outR, float *outG, float *outB);
