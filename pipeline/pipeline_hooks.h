#pragma once
// What the pipeline needs of the application while it runs: the post-processing dock's
// controls, the main window and its views, the progress window, the document model and
// the painters. The pipeline sits below all of them, so it reaches them through these
// two interfaces, which the application implements and registers at start-up. Without a
// registration every query answers the dock's neutral value and every action does
// nothing, which is also how the tests run the pipeline.

#include <QString>

#include <cstdint>

class CExposureSeries;
class QPixmap;

// The post-processing dock, read at the moment of a run. Controls are named by the keys
// under which the dock stores them in a project ("PostProcessingDock/PPIntensity", ...).
class IPostProcessingDockAccess
{
public:
    virtual ~IPostProcessingDockAccess() = default;

    // Relative value 0..1 of a slider; `neutral` when the dock has no such slider.
    virtual float relativeValue(const QString &key, float neutral) const = 0;
    // Whether a button is on; false when absent.
    virtual bool isOn(const QString &key) const = 0;
    // Current index of a combo box; 0 when absent.
    virtual int currentIndex(const QString &key) const = 0;
    // Integer item data (role 32) of a combo box's current item; 0 when absent.
    virtual int currentItemData(const QString &key) const = 0;
    // A value the dock keeps beside its controls (the grain seeds); 0 when absent.
    virtual float storedValue(const QString &key) const = 0;
    // Whether the loaded operator catalogues hold the kernel; presets with other kernels
    // lose those operators. Without a catalogue every kernel counts as known.
    virtual bool hasKernel(const QString & /*kernel*/) const { return true; }
    // Fresh estimates of the optimisers (0..1), which the dock shows as estimate plus
    // offset on the optimiser's slider. Never called in batch mode.
    virtual void setDeNoiseEstimate(float /*estimate*/) {}
    virtual void setGammaEstimate(float /*estimate*/) {}
    virtual void setContrastEstimate(float /*estimate*/) {}
    virtual void setSharpenEstimate(float /*estimate*/) {}

    // The dock's own queries. The defaults derive them from the controls above.
    virtual int getGreyColorSpace() const;
    // Relative values of the 13 colour-spectrum sliders, red .. magenta-red.
    virtual void getColorSpectrumValues(float values[13]) const;
    virtual int getGrainColorSpace() const;
    virtual int getAnalogGrainForm() const;
    virtual bool isFocusPeakingOn() const;
    virtual float getFocusPeakingThreshold() const;
    virtual void updateFocusPeakingHistogram() {}

    // Colour tones: type 0..8, the "Deckkraft" and "Sättigung" sliders and the relative
    // position of the "Farbton" slider.
    virtual int getColorTonesType() const { return 0; }
    virtual float getColorTonesOpacity() const { return 0.0f; }
    virtual float getColorTonesSaturation() const { return 0.0f; }
    virtual float getColorTonesHue() const { return 0.0f; }
    // Mask-preset codes of the protection combos (0 none).
    virtual int getColorTonesProtectCode() const { return 0; }
    virtual int getVirtualDetailProtectCode() const { return 0; }
    // Virtual detail: bit j for category button j; strength and the seven colour sliders
    // grey, red, yellow, green, cyan, blue, violet.
    virtual unsigned getVirtualDetailCategories() const { return 0; }
    virtual void getVirtualDetailValues(float *strength, float colours[7]) const;

    // Film-type record n (25 values in file order) of the dock's table; false when the
    // table has no entry n.
    virtual bool getFilmType(int n, float values[25]) const;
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
    // image in place.
    virtual void runSelectivePainter(uint16_t * /*image*/, int /*width*/, int /*height*/) {}
    virtual void applyStencils(uint16_t * /*image*/, int /*width*/, int /*height*/) {}
    // Marks the pixels sharper than the threshold (0..65535).
    virtual void calcFocusPeakingOverlay(uint16_t * /*image*/, int /*width*/, int /*height*/, int /*threshold*/) {}

    // Called when a result buffer cannot be allocated; must not return. The default
    // prints the reason and ends the program with -1.
    [[noreturn]] virtual void outOfMemory();
};

// Registered by the application; null uses the defaults above.
void PP_SetHost(IPostProcessingHost *host);
IPostProcessingHost &PP_Host();

// Colours of the colour tones: the colour at hue position h (0..1) on the six-colour
// circle red, yellow, green, cyan, blue, magenta, linearly between neighbours.
void PP_ColorTonesColor(float h, float *r, float *g, float *b);
// Each channel raised to (exponent + 0.01), then the colour scaled to length 1 (the
// length taken as at least 0.001).
void PP_SaturateColorTone(float r, float g, float b, float exponent, float *outR, float *outG, float *outB);
