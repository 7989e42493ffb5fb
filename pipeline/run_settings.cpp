/*
 * Lets one run read the dock's controls as they stood at its start, even if they move while it
 * works. The outermost PP_RunSettingsScope on a thread copies the values into a snapshot and
 * publishes it through a thread-local pointer; PP_Dock then hands out that snapshot instead of the
 * host's dock until the scope ends. Estimates travel the other way, from the snapshot back to the
 * dock it was taken from. The copied values also feed the run stamp, which decides whether a kept
 * result still fits.
 */
#include "run_settings.h"

#include "run_stamp.h"

#include <algorithm>
#include <iterator>

namespace {

// Not an owner: the publishing scope holds the snapshot. Another thread sees null here, so PP_Dock
// called there falls back to the host's dock.
thread_local PP_DockSnapshot *t_runDockSnapshot = nullptr;

} // namespace

// The part both constructors share. What is read from the dock outside this method stays at its
// default in a preview's snapshot.
void PP_DockSnapshot::copyLook(const IPostProcessingDockAccess &dock)
{
    m_GreySpace = dock.getGreyColorSpace();
    float *s = m_Spectrum;
    dock.getColorSpectrumValues(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7], &s[8], &s[9], &s[10], &s[11],
                                &s[12]);
    m_FilterHue = dock.getColorFilterHue();
    m_FilterStrength = dock.getColorFilterStrength();
    m_Intensity = dock.getPPIntensity();
    m_FilmType = dock.getFilmType();
    m_FilmTypeIntensity = dock.getFilmTypeIntensity();
    m_FilmTypeGraining = dock.getFilmTypeGraining();
    // True only if a film type is chosen and the dock delivered its values; for type 0 the dock is
    // not asked at all.
    m_bHasFilmTypeValues = m_FilmType > 0 && dock.getFilmTypeValues(m_FilmType, m_FilmTypeValues);
    m_HSLBlendValue = dock.getHSLBlendValue();
    m_HSLBlendMethod = dock.getHSLBlendMethod();
    m_ColorTonesType = dock.getColorTonesType();
    m_ColorTonesOpacity = dock.getColorTonesOpacity();
    m_ColorTonesSaturation = dock.getColorTonesSaturation();
    m_ColorTonesHue = dock.getColorTonesHue();
    m_ColorTonesProtectCode = dock.getColorTonesProtectCode();
    m_VirtualDetailProtectCode = dock.getVirtualDetailProtectCode();
    m_VirtualDetailCategories = dock.getVirtualDetailCategories();
    dock.getVirtualDetailValues(&m_VirtualDetailStrength, m_VirtualDetailColours);
}

// Does not keep the dock pointer, so a preview's estimates never reach the dock. With a null dock
// every setting stays at its default.
PP_DockSnapshot::PP_DockSnapshot(const IPostProcessingDockAccess *dock, EPreview)
{
    if (dock)
        copyLook(*dock);
}

// Keeps a pointer to the dock for film type lookups and estimates, so the dock must outlive the
// snapshot.
PP_DockSnapshot::PP_DockSnapshot(IPostProcessingDockAccess &dock) : m_pDock(&dock)
{
    copyLook(dock);
    m_bPainterOptimize = dock.isSelectivePainterOptimize();
    for (EOptimizer optimizer :
         {eOptimizerDeNoise, eOptimizerGamma, eOptimizerContrast, eOptimizerColor, eOptimizerSharpen})
        m_Optimizers.insert(optimizer, {dock.isOptimizerOn(optimizer), dock.getOptimizerOffset(optimizer)});
    m_OptimizerOpacity = dock.getOptimizerOpacity();
    m_OptimizerType = dock.getOptimizerType();
    m_OptimizerProtectCode = dock.getOptimizerProtectCode();
    m_GrainPasses = dock.getGrainPasses();
    m_GrainColorSpace = dock.getGrainColorSpace();
    for (EGrain grain : {eGrainAnalog, eGrainFractal})
        m_Grains.insert(grain, {dock.isGrainOn(grain), dock.getGrainProtectCode(grain), dock.getGrainISO(grain),
                                dock.getGrainRandomValue(grain)});
    m_AnalogForm = dock.getAnalogGrainForm();
    m_AnalogMask = dock.getAnalogGrainMask();
    m_AnalogSize = dock.getAnalogGrainSize();
    m_FractalIterations = dock.getFractalGrainIterations();
    m_bFocusPeaking = dock.isFocusPeakingOn();
    m_FocusPeakingThreshold = dock.getFocusPeakingThreshold();
}

void PP_DockSnapshot::getColorSpectrumValues(float *red, float *orange, float *yellow, float *yellowGreen,
                                             float *green, float *greenCyan, float *cyan, float *cyanBlue, float *blue,
                                             float *bluePurple, float *purple, float *magenta,
                                             float *magentaRed) const
{
    // The order must match the one in copyLook, where index 0 is red and 12 is magentaRed; a swap
    // in only one place would exchange colours silently.
    float *const out[13] = {red,      orange, yellow,     yellowGreen, green,   greenCyan, cyan,
                            cyanBlue, blue,   bluePurple, purple,      magenta, magentaRed};
    for (int i = 0; i < 13; ++i)
        *out[i] = m_Spectrum[i];
}

bool PP_DockSnapshot::getFilmTypeValues(int id, float values[25]) const
{
    // With type 3 copied, a request for 3 is answered from the copy, while one for 5 goes to the
    // dock, or returns false if there is none.
    if ((id != m_FilmType || m_FilmType <= 0) && m_pDock)
        return m_pDock->getFilmTypeValues(id, values); // the table, which no slider changes
    if (id != m_FilmType)
        return false;
    if (!m_bHasFilmTypeValues)
        return false;
    std::copy(std::begin(m_FilmTypeValues), std::end(m_FilmTypeValues), values);
    return true;
}

void PP_DockSnapshot::getVirtualDetailValues(float *strength, float colours[7]) const
{
    *strength = m_VirtualDetailStrength;
    std::copy(std::begin(m_VirtualDetailColours), std::end(m_VirtualDetailColours), colours);
}

// Records the estimate before looking for a dock, so that it is held even without one. `which`
// indexes the arrays unchecked and must lie below eCount.
void PP_DockSnapshot::forwardEstimate(int which, float estimate)
{
    m_Estimates.set[which] = true;
    m_Estimates.value[which] = estimate;
    if (!m_pDock)
        return;
    switch (which) {
    case PP_DockEstimates::eDeNoise:
        m_pDock->setDeNoiseEstimate(estimate);
        break;
    case PP_DockEstimates::eGamma:
        m_pDock->setGammaEstimate(estimate);
        break;
    case PP_DockEstimates::eContrast:
        m_pDock->setContrastEstimate(estimate);
        break;
    case PP_DockEstimates::eSharpen:
        m_pDock->setSharpenEstimate(estimate);
        break;
    default:
        break;
    }
}

// Takes the same path as freshly calculated estimates, so the dock shows them when a run is spared
// its calculation. Unset entries are skipped, as they hold no result.
void PP_DockSnapshot::replayEstimates(const PP_DockEstimates &estimates)
{
    for (int which = 0; which < PP_DockEstimates::eCount; ++which)
        if (estimates.set[which])
            forwardEstimate(which, estimates.value[which]);
}

// A new setting that changes the picture must be fed here too; otherwise two runs differing only
// in it get equal stamps, and PP_TakeKeptResult hands back the old picture.
void PP_DockSnapshot::feedStamp(PP_RunStamp &stamp) const
{
    // A preview's snapshot answers neutrally where a dock's answers from its controls. The
    // focus peaking is left out: its marks go onto the result after the point it is kept.
    stamp.value(m_pDock != nullptr);
    stamp.value(m_GreySpace);
    stamp.value(m_Spectrum);
    stamp.value(m_FilterHue);
    stamp.value(m_FilterStrength);
    stamp.value(m_Intensity);
    stamp.value(m_FilmType);
    stamp.value(m_FilmTypeIntensity);
    stamp.value(m_FilmTypeGraining);
    stamp.value(m_bHasFilmTypeValues);
    stamp.value(m_FilmTypeValues);
    stamp.value(m_HSLBlendValue);
    stamp.value(m_HSLBlendMethod);
    stamp.value(m_bPainterOptimize);
    for (auto it = m_Optimizers.cbegin(); it != m_Optimizers.cend(); ++it) {
        stamp.value(int(it.key()));
        stamp.value(it->on);
        stamp.value(it->offset);
    }
    stamp.value(m_OptimizerOpacity);
    stamp.value(m_OptimizerType);
    stamp.value(m_OptimizerProtectCode);
    stamp.value(m_GrainPasses);
    stamp.value(m_GrainColorSpace);
    for (auto it = m_Grains.cbegin(); it != m_Grains.cend(); ++it) {
        stamp.value(int(it.key()));
        stamp.value(it->on);
        stamp.value(it->protectCode);
        stamp.value(it->iso);
        stamp.value(it->random);
    }
    stamp.value(m_AnalogForm);
    stamp.value(m_AnalogMask);
    stamp.value(m_AnalogSize);
    stamp.value(m_FractalIterations);
    stamp.value(m_ColorTonesType);
    stamp.value(m_ColorTonesOpacity);
    stamp.value(m_ColorTonesSaturation);
    stamp.value(m_ColorTonesHue);
    stamp.value(m_ColorTonesProtectCode);
    stamp.value(m_VirtualDetailProtectCode);
    stamp.value(m_VirtualDetailCategories);
    stamp.value(m_VirtualDetailStrength);
    stamp.value(m_VirtualDetailColours);
}

// A nested scope finds the pointer set and creates nothing, so inner calls go on with the outer
// run's values.
PP_RunSettingsScope::PP_RunSettingsScope()
{
    if (t_runDockSnapshot != nullptr)
        return;
    if (IPostProcessingDockAccess *dock = PP_Host().dock()) {
        m_pSnapshot = std::make_unique<PP_DockSnapshot>(*dock);
        t_runDockSnapshot = m_pSnapshot.get();
    }
}

// Only the scope that published the snapshot clears the pointer; an inner one ending first leaves
// it in place. This runs before the member frees the snapshot, and must happen on the thread that
// opened the scope.
PP_RunSettingsScope::~PP_RunSettingsScope()
{
    if (m_pSnapshot)
        t_runDockSnapshot = nullptr;
}

// Null outside a scope or when the host had no dock; the pointer must not be kept beyond the
// scope.
PP_DockSnapshot *PP_RunDockSnapshot()
{
    return t_runDockSnapshot;
}

IPostProcessingDockAccess *PP_Dock()
{
    if (t_runDockSnapshot != nullptr)
        return t_runDockSnapshot;
    return PP_Host().dock();
}
