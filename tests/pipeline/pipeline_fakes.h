/*
 * Lets tests drive the pipeline with chosen settings and see what it would calculate, without the
 * cost or effect of the real kernels. A test points the host at its dock, hands the host to
 * PP_SetHost and links the recorder to the same host, so that host calls and kernel runs share one
 * log in the order they happen. The recorder replaces the pipeline's kernel runner for as long as
 * it lives and is reached through one static pointer, so only one may exist at a time. The
 * functions at the end build operators whose parameter order is the row order the kernels read.
 */
#pragma once
// Stand-ins for the application around the pipeline: a dock whose answers are plain
// fields, a host that logs what the pipeline asks of it, and a kernel runner that records
// every run and passes only chosen kernels on to the real runner.

#include "pipeline/kernel_call.h"
#include "pipeline/pipeline_hooks.h"
#include "pipeline/pp_operator.h"
#include "pipeline/run_stamp.h"

#include "core/engine_state.h"
#include "core/params.h"

#include <QMap>
#include <QString>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A dock whose answers are plain fields, neutral until a test sets them.
struct FakeDock : IPostProcessingDockAccess {
    using Optimizer = IPostProcessingDockAccess::EOptimizer;
    using Grain = IPostProcessingDockAccess::EGrain;

    int greySpace = 1;
    // Follows the argument order of getColorSpectrumValues, from red to magentaRed; 0.5 is the
    // neutral position of each.
    float spectrum[13] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    float filterHue = 0.5f;
    // At strength 0 the hue above has no effect.
    float filterStrength = 0.0f;
    // The neutral middle: within 0.001 of 0.5 the pipeline does not blend the stack's result with
    // the picture from before it.
    float intensity = 0.5f;
    int filmType = 0;
    float filmIntensity = 1.0f;
    float filmGraining = 0.0f;
    // Values by film id. A vector may hold at most 25 floats, because getFilmTypeValues copies all
    // of it into an array of that size.
    QMap<int, std::vector<float>> filmTypes;
    bool painterOptimize = false;
    std::set<Optimizer> optimizersOn;
    QMap<Optimizer, float> optimizerOffsets;
    float optimizerOpacity = 1.0f;
    int optimizerType = 0;
    int optimizerProtectCode = 0;
    int grainPasses = 1;
    int grainSpace = 0;
    std::set<Grain> grainOn;
    QMap<Grain, float> grainISO;
    QMap<Grain, int> grainProtectCode;
    QMap<Grain, float> grainRandom;
    int analogForm = 0;
    int analogMask = 0;
    float analogSize = 0.0f;
    float fractalIterations = 0.0f;
    bool focusPeaking = false;
    int toneType = 0;
    float toneOpacity = 0.0f;
    float toneSaturation = 0.0f;
    float toneHue = 0.0f;
    int toneProtectCode = 0;
    unsigned virtualDetail = 0;
    float virtualDetailStrength = 0.0f;
    float virtualDetailColours[7] = {};
    int virtualDetailProtectCode = 0;
    QMap<QString, QVector<uint32_t>> catalogueKinds; // parameterKinds by kernel

    bool hasKernel(const QString &) const override { return true; }
    // value() gives an empty list for a kernel without an entry and does not add one to the map.
    QVector<uint32_t> parameterKinds(const QString &kernel) const override { return catalogueKinds.value(kernel); }
    int getGreyColorSpace() const override { return greySpace; }
    void getColorSpectrumValues(float *red, float *orange, float *yellow, float *yellowGreen, float *green,
                                float *greenCyan, float *cyan, float *cyanBlue, float *blue, float *bluePurple,
                                float *purple, float *magenta, float *magentaRed) const override
    {
        // The pointers must stand in the same order as the spectrum field, since the loop pairs
        // them by index. None may be null, as each is written without a check.
        float *const out[13] = {red,      orange, yellow,     yellowGreen, green,   greenCyan, cyan,
                                cyanBlue, blue,   bluePurple, purple,      magenta, magentaRed};
        for (int i = 0; i < 13; ++i)
            *out[i] = spectrum[i];
    }
    float getColorFilterHue() const override { return filterHue; }
    float getColorFilterStrength() const override { return filterStrength; }
    float getPPIntensity() const override { return intensity; }
    int getFilmType() const override { return filmType; }
    float getFilmTypeIntensity() const override { return filmIntensity; }
    float getFilmTypeGraining() const override { return filmGraining; }
    // An unknown id returns false and leaves the caller's array untouched.
    bool getFilmTypeValues(int id, float values[25]) const override
    {
        if (!filmTypes.contains(id))
            return false;
        // The const operator[] of QMap returns a copy, which this reference keeps alive to the end
        // of the function. A vector shorter than 25 leaves the remaining values as the caller had
        // them.
        const std::vector<float> &v = filmTypes[id];
        std::copy(v.begin(), v.end(), values);
        return true;
    }
    bool isSelectivePainterOptimize() const override { return painterOptimize; }
    bool isOptimizerOn(Optimizer optimizer) const override { return optimizersOn.count(optimizer) != 0; }
    // An optimizer without an entry has offset 0, so a test sets only the offsets it cares about.
    float getOptimizerOffset(Optimizer optimizer) const override { return optimizerOffsets.value(optimizer, 0.0f); }
    float getOptimizerOpacity() const override { return optimizerOpacity; }
    int getOptimizerType() const override { return optimizerType; }
    int getOptimizerProtectCode() const override { return optimizerProtectCode; }
    int getGrainPasses() const override { return grainPasses; }
    int getGrainColorSpace() const override { return grainSpace; }
    bool isGrainOn(Grain grain) const override { return grainOn.count(grain) != 0; }
    float getGrainISO(Grain grain) const override { return grainISO.value(grain, 0.0f); }
    int getGrainProtectCode(Grain grain) const override { return grainProtectCode.value(grain, 0); }
    float getGrainRandomValue(Grain grain) const override { return grainRandom.value(grain, 0.0f); }
    int getAnalogGrainForm() const override { return analogForm; }
    int getAnalogGrainMask() const override { return analogMask; }
    float getAnalogGrainSize() const override { return analogSize; }
    float getFractalGrainIterations() const override { return fractalIterations; }
    bool isFocusPeakingOn() const override { return focusPeaking; }
    int getColorTonesType() const override { return toneType; }
    float getColorTonesOpacity() const override { return toneOpacity; }
    float getColorTonesSaturation() const override { return toneSaturation; }
    float getColorTonesHue() const override { return toneHue; }
    int getColorTonesProtectCode() const override { return toneProtectCode; }
    unsigned getVirtualDetailCategories() const override { return virtualDetail; }
    void getVirtualDetailValues(float *strength, float colours[7]) const override
    {
        *strength = virtualDetailStrength;
        std::copy(std::begin(virtualDetailColours), std::end(virtualDetailColours), colours);
    }
    int getVirtualDetailProtectCode() const override { return virtualDetailProtectCode; }
};

// Answers the pipeline's requests by noting them, without doing any painting or marking. The log
// texts are compared literally by the tests, so changing one here means changing it there.
// MaskingHost derives from it where a test needs a real mask.
struct FakeHost : IPostProcessingHost {
    // Not owned, and null until the test sets it; the dock has to live as long as the host is in
    // use.
    FakeDock *dockAccess = nullptr;
    std::vector<std::string> log; // host calls, interleaved with kernel runs by the recorder
    // Every report in order, repeats included, so a test can also check that a step was reported
    // just once.
    std::vector<std::pair<int, float>> progress;

    IPostProcessingDockAccess *dock() override { return dockAccess; }
    void setProgress(int step, float fraction) override { progress.emplace_back(step, fraction); }
    void runSelectivePainter(uint16_t *, int, int) override { log.push_back("painter"); }
    void setRecalcEnabled(bool on) override { log.push_back(on ? "recalc on" : "recalc off"); }
    void setSkipNextEnable(bool on) override { log.push_back(on ? "skip next" : "no skip"); }
    void calcFocusPeakingOverlay(uint16_t *, int, int, int) override { log.push_back("focus peaking"); }
    // With painterPasses, the painters' passes in use: a run with one of them left out
    // calculates another picture.
    bool painterPasses = false;
    // By default nothing is added, so runs with and without the painters' passes get the same
    // stamp and can share one kept result. With painterPasses the two flags make their stamps
    // differ, and APaintersPictureIsKeptBesideTheResultTheSavesTake then finds two pictures kept.
    void feedRunStamp(PP_RunStamp &stamp, bool painterPass, bool stencilPass) override
    {
        if (painterPasses) {
            stamp.value(painterPass);
            stamp.value(stencilPass);
        }
    }
};

// One recorded kernel call. The image pointers are not owned and show only where the run worked:
// the pixels may have changed or been freed since, so a test that wants them as they were copies
// them in onRun. Copies of a record share one params object.
struct KernelRun {
    std::string name;
    const uint16_t *source;
    uint16_t *destination;
    int step;
    float offset;
    float scale;
    bool upload;
    bool readBack;
    // Read from the engine at the moment of the run, not passed by the caller, so it shows the
    // mode that was in force for that kernel.
    int panoramaMode;
    std::shared_ptr<MP_Params> params; // the record as the run received it
    int result = 0;                    // what the real runner returned, for a kernel passed on
};

// Records every run; kernels in `passOn` (every kernel with `passAll`) then run through
// the real runner, and `onRun` (when set) is called for each run before that.
struct KernelRecorder {
    std::vector<KernelRun> runs;
    std::set<std::string> passOn;
    bool passAll = false;
    std::function<void(const KernelRun &)> onRun;
    // Optional; without a host the runs are recorded but not logged.
    FakeHost *host = nullptr;

    // The runner is a static function without an argument for its owner, so run finds its recorder
    // here. A second recorder would take over the pointer and clear it when destroyed, leaving the
    // first one unreachable.
    static KernelRecorder *&current()
    {
        static KernelRecorder *recorder = nullptr;
        return recorder;
    }

    // Records the call, logs its name, calls onRun and only then decides whether the real kernel
    // runs. A kernel that is not passed on returns 0 and changes no pixels, so the pipeline
    // carries on with the picture as it was.
    static int run(const char *name, int width, int height, uint16_t *source, uint16_t *destination, int srcBpp,
                   int dstBpp, MP_Params *params, int step, float offset, float scale, bool upload, bool readBack)
    {
        KernelRecorder *self = current();
        // The parameters are copied, so the record keeps the values of this call even if the
        // caller reuses or changes its own object afterwards.
        KernelRun r{name, source, destination, step, offset, scale, upload, readBack, MP_UI_GetPanoramaMode(),
                    std::make_shared<MP_Params>(*params)};
        // An index stays valid if the vector grows during the run, where a reference would not.
        // For the same reason onRun must not clear the runs of a kernel that is passed on.
        const size_t index = self->runs.size();
        self->runs.push_back(r);
        if (self->host)
            self->host->log.push_back(name);
        if (self->onRun)
            self->onRun(r);
        if (!self->passAll && !self->passOn.count(name))
            return 0;
        // The real kernel gets the caller's own parameters, not the recorded copy, so anything it
        // writes there reaches the caller and leaves the record alone.
        const int result = PP_DefaultKernelRunner(name, width, height, source, destination, srcBpp, dstBpp, params,
                                                  step, offset, scale, upload, readBack);
        self->runs[index].result = result;
        return result;
    }

    // The pointer is set before the runner is installed, so run cannot be called while it is still
    // null.
    KernelRecorder() { current() = this, previous = PP_SetKernelRunner(&KernelRecorder::run); }
    ~KernelRecorder()
    {
        // The reverse of the constructor: the former runner is back in place before the pointer is
        // cleared.
        PP_SetKernelRunner(previous);
        current() = nullptr;
    }

    // One entry per run in calling order, so a kernel that ran three times appears three times.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const KernelRun &r : runs)
            out.push_back(r.name);
        return out;
    }
    // The pointers lead into runs and become invalid once another run is recorded or the list is
    // cleared, so fetch them after the call under test and use them before the next.
    std::vector<const KernelRun *> named(const std::string &name) const
    {
        std::vector<const KernelRun *> out;
        for (const KernelRun &r : runs)
            if (r.name == name)
                out.push_back(&r);
        return out;
    }

private:
    PP_KernelRunner previous = nullptr;
};

// A stack entry with sliders (one value each) and optional trailing combo and geometry.
inline SPPOperator makeOperator(const char *kernel, std::initializer_list<float> sliders, bool layerAndGeometry = true,
                                float layerMode = 0.0f, float opacity = 100.0f)
{
    // Parameter i becomes row i of the kernel's parameters. Two sliders therefore take rows 0 and
    // 1, the layer row 2 and the geometry row 3.
    SPPOperator op;
    op.Kernel = QString::fromLatin1(kernel);
    op.Name = op.Kernel;
    for (float v : sliders) {
        SPPParameter p;
        p.eType = eSLIDER;
        p.pfValues[0] = v;
        op.Parameters.append(p);
    }
    // Switched off when a curve has to come between the sliders and the layer; otherwise the later
    // rows would be shifted.
    if (layerAndGeometry) {
        SPPParameter layer;
        layer.eType = eCOMBO;
        layer.pfValues[0] = layerMode;
        layer.pfValues[1] = opacity;
        op.Parameters.append(layer);
        SPPParameter geometry;
        geometry.eType = eGEO;
        op.Parameters.append(geometry);
    }
    return op;
}

// The rows the catalogue gives after an operator's sliders: a flat mask curve, normal
// blending at full opacity and no geometry.
inline SPPOperator withFlatMaskLayerAndGeometry(SPPOperator op)
{
    // Expects an operator that holds only its sliders so far, because the three rows are appended
    // in the fixed order of curve, layer and geometry.
    SPPParameter curve;
    curve.eType = eSPLINE;
    for (int i = 0; i < 6; ++i) {
        // The points lie at x = 0, 0.2 and so on up to 1, each with y = 1, in the x, y pairs that
        // curve rows use.
        curve.pfValues[2 * i] = 0.2f * float(i);
        curve.pfValues[2 * i + 1] = 1.0f;
    }
    op.Parameters.append(curve);
    SPPParameter layer;
    layer.eType = eCOMBO;
    layer.pfValues[1] = 100.0f;
    op.Parameters.append(layer);
    SPPParameter geometry;
    geometry.eType = eGEO;
    op.Parameters.append(geometry);
    return op;
}

// Brightness, contrast and gamma with a flat mask curve, as the catalogue builds it.
inline SPPOperator basicTools(float brightness, float contrast = 0.5f, float gamma = 0.5f)
{
    // The three sliders take rows 0 to 2, the curve row 3 and the layer row 4, the same layout
    // GammaByOptimizerType expects of this kernel.
    return withFlatMaskLayerAndGeometry(makeOperator("MP_calcPixelBasicTools", {brightness, contrast, gamma}, false));
}
