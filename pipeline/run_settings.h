#pragma once
// The post-processing dock's answers as a run sees them: taken once when the run starts,
// so that a slider the user moves while the run lets the event loop go on (its progress
// reports do) changes the next run and never the one under way, and so that a run away
// from the GUI thread never asks a widget.

#include "pipeline/pipeline_hooks.h"

#include <QMap>

#include <memory>

class PP_RunStamp;

// The optimisers' estimates a run handed to its dock, in the order of the four setters.
struct PP_DockEstimates {
    enum { eDeNoise, eGamma, eContrast, eSharpen, eCount };
    bool set[eCount] = {};
    float value[eCount] = {};
};

// Every answer of a dock at one moment.
//
// A run's snapshot stays linked to its dock: the catalogue query, the tables of film types
// other than the chosen one and the dock's own updates (the optimisers' estimates, the
// focus-peaking histogram) go on to the dock it was taken from.
//
// A preview's snapshot (Preview) is for a run on another thread, which never reaches the
// dock: it copies the look of the picture (grey conversion, intensity, film type, blend,
// colour tones, virtual detail) and nothing else, knows every kernel, and keeps the neutral
// answers for what a preset's picture leaves out (optimisers, grain, the painter's place,
// focus peaking). Without a dock it gives the neutral answers throughout.
class PP_DockSnapshot : public IPostProcessingDockAccess
{
public:
    explicit PP_DockSnapshot(IPostProcessingDockAccess &dock);
    enum EPreview { Preview };
    PP_DockSnapshot(const IPostProcessingDockAccess *dock, EPreview);

    bool hasKernel(const QString &kernel) const override { return !m_pDock || m_pDock->hasKernel(kernel); }
    QVector<uint32_t> parameterKinds(const QString &kernel) const override
    {
        return m_pDock ? m_pDock->parameterKinds(kernel) : QVector<uint32_t>();
    }
    int getGreyColorSpace() const override { return m_GreySpace; }
    void getColorSpectrumValues(float *red, float *orange, float *yellow, float *yellowGreen, float *green,
                                float *greenCyan, float *cyan, float *cyanBlue, float *blue, float *bluePurple,
                                float *purple, float *magenta, float *magentaRed) const override;
    float getColorFilterHue() const override { return m_FilterHue; }
    float getColorFilterStrength() const override { return m_FilterStrength; }
    float getPPIntensity() const override { return m_Intensity; }
    int getFilmType() const override { return m_FilmType; }
    float getFilmTypeIntensity() const override { return m_FilmTypeIntensity; }
    float getFilmTypeGraining() const override { return m_FilmTypeGraining; }
    bool getFilmTypeValues(int id, float values[25]) const override;
    float getHSLBlendValue() const override { return m_HSLBlendValue; }
    int getHSLBlendMethod() const override { return m_HSLBlendMethod; }
    bool isSelectivePainterOptimize() const override { return m_bPainterOptimize; }
    bool isOptimizerOn(EOptimizer optimizer) const override { return m_Optimizers.value(optimizer).on; }
    float getOptimizerOffset(EOptimizer optimizer) const override { return m_Optimizers.value(optimizer).offset; }
    float getOptimizerOpacity() const override { return m_OptimizerOpacity; }
    int getOptimizerType() const override { return m_OptimizerType; }
    int getOptimizerProtectCode() const override { return m_OptimizerProtectCode; }
    void setDeNoiseEstimate(float estimate) override { forwardEstimate(PP_DockEstimates::eDeNoise, estimate); }
    void setGammaEstimate(float estimate) override { forwardEstimate(PP_DockEstimates::eGamma, estimate); }
    void setContrastEstimate(float estimate) override { forwardEstimate(PP_DockEstimates::eContrast, estimate); }
    void setSharpenEstimate(float estimate) override { forwardEstimate(PP_DockEstimates::eSharpen, estimate); }
    int getGrainPasses() const override { return m_GrainPasses; }
    int getGrainColorSpace() const override { return m_GrainColorSpace; }
    bool isGrainOn(EGrain grain) const override { return m_Grains.value(grain).on; }
    int getGrainProtectCode(EGrain grain) const override { return m_Grains.value(grain).protectCode; }
    float getGrainISO(EGrain grain) const override { return m_Grains.value(grain).iso; }
    float getGrainRandomValue(EGrain grain) const override { return m_Grains.value(grain).random; }
    int getAnalogGrainForm() const override { return m_AnalogForm; }
    int getAnalogGrainMask() const override { return m_AnalogMask; }
    float getAnalogGrainSize() const override { return m_AnalogSize; }
    float getFractalGrainIterations() const override { return m_FractalIterations; }
    bool isFocusPeakingOn() const override { return m_bFocusPeaking; }
    float getFocusPeakingThreshold() const override { return m_FocusPeakingThreshold; }
    void updateFocusPeakingHistogram() override
    {
        if (m_pDock)
            m_pDock->updateFocusPeakingHistogram();
    }
    int getColorTonesType() const override { return m_ColorTonesType; }
    float getColorTonesOpacity() const override { return m_ColorTonesOpacity; }
    float getColorTonesSaturation() const override { return m_ColorTonesSaturation; }
    float getColorTonesHue() const override { return m_ColorTonesHue; }
    int getColorTonesProtectCode() const override { return m_ColorTonesProtectCode; }
    int getVirtualDetailProtectCode() const override { return m_VirtualDetailProtectCode; }
    unsigned getVirtualDetailCategories() const override { return m_VirtualDetailCategories; }
    void getVirtualDetailValues(float *strength, float colours[7]) const override;

    // Every answer above, for the stamp of the run (the linked dock's fixed tables, which
    // no control changes, excepted).
    void feedStamp(PP_RunStamp &stamp) const;
    // What this run has handed to the dock so far, and the same handed again: a run that
    // takes a kept result leaves the dock showing what the calculation would have shown.
    const PP_DockEstimates &estimates() const { return m_Estimates; }
    void replayEstimates(const PP_DockEstimates &estimates);

private:
    struct SOptimizer {
        bool on = false;
        float offset = 0.0f;
    };
    struct SGrain {
        bool on = false;
        int protectCode = 0;
        float iso = 0.0f;
        float random = 0.0f;
    };

    // The look of the picture, which every snapshot copies.
    void copyLook(const IPostProcessingDockAccess &dock);
    void forwardEstimate(int which, float estimate);

    IPostProcessingDockAccess *m_pDock = nullptr; // null: a preview's snapshot
    int m_GreySpace = 1;
    float m_Spectrum[13] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    float m_FilterHue = 0.0f;
    float m_FilterStrength = 0.0f;
    float m_Intensity = 0.5f;
    int m_FilmType = 0;
    float m_FilmTypeIntensity = 0.0f;
    float m_FilmTypeGraining = 0.0f;
    bool m_bHasFilmTypeValues = false;
    float m_FilmTypeValues[25] = {};
    float m_HSLBlendValue = 0.0f;
    int m_HSLBlendMethod = 0;
    bool m_bPainterOptimize = false;
    QMap<EOptimizer, SOptimizer> m_Optimizers;
    float m_OptimizerOpacity = 1.0f;
    int m_OptimizerType = 0;
    int m_OptimizerProtectCode = 0;
    int m_GrainPasses = 1;
    int m_GrainColorSpace = 0;
    QMap<EGrain, SGrain> m_Grains;
    int m_AnalogForm = 0;
    int m_AnalogMask = 0;
    float m_AnalogSize = 0.0f;
    float m_FractalIterations = 0.0f;
    bool m_bFocusPeaking = false;
    float m_FocusPeakingThreshold = 0.0f;
    int m_ColorTonesType = 0;
    float m_ColorTonesOpacity = 0.0f;
    float m_ColorTonesSaturation = 0.0f;
    float m_ColorTonesHue = 0.0f;
    int m_ColorTonesProtectCode = 0;
    int m_VirtualDetailProtectCode = 0;
    unsigned m_VirtualDetailCategories = 0;
    float m_VirtualDetailStrength = 0.0f;
    float m_VirtualDetailColours[7] = {};
    PP_DockEstimates m_Estimates;
};

// One run's settings on the calling thread for the lifetime of the object: a snapshot of
// the host's dock (none without a dock). A run inside another one on the same thread
// keeps the outer run's settings.
class PP_RunSettingsScope
{
public:
    PP_RunSettingsScope();
    ~PP_RunSettingsScope();
    PP_RunSettingsScope(const PP_RunSettingsScope &) = delete;
    PP_RunSettingsScope &operator=(const PP_RunSettingsScope &) = delete;

private:
    std::unique_ptr<PP_DockSnapshot> m_pSnapshot;
};

// The dock as the calling thread's run sees it: its snapshot inside a run, else the
// host's dock (null while there is none).
IPostProcessingDockAccess *PP_Dock();
// The calling thread's run snapshot, null outside a run or without a dock.
PP_DockSnapshot *PP_RunDockSnapshot();
