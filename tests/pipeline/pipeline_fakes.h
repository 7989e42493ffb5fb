#pragma once
// Stand-ins for the application around the pipeline: a dock whose controls are plain
// maps, a host that logs what the pipeline asks of it, and a kernel runner that records
// every run and passes only chosen kernels on to the real runner.

#include "pipeline/kernel_call.h"
#include "pipeline/pipeline_hooks.h"
#include "pipeline/pp_operator.h"

#include "core/engine_state.h"
#include "core/params.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct FakeDock : IPostProcessingDockAccess {
    QMap<QString, float> sliders;
    QMap<QString, bool> buttons;
    QMap<QString, int> indexes;
    QMap<QString, int> itemData;
    QMap<QString, float> stored;
    QMap<int, std::vector<float>> filmTypes;
    int toneType = 0;
    float toneOpacity = 0.0f;
    float toneSaturation = 0.0f;
    float toneHue = 0.0f;
    unsigned virtualDetail = 0;

    static QString key(const char *name) { return QStringLiteral("PostProcessingDock/") + QLatin1String(name); }
    float relativeValue(const QString &k, float neutral) const override { return sliders.value(k, neutral); }
    bool isOn(const QString &k) const override { return buttons.value(k, false); }
    int currentIndex(const QString &k) const override { return indexes.value(k, 0); }
    int currentItemData(const QString &k) const override { return itemData.value(k, 0); }
    float storedValue(const QString &k) const override { return stored.value(k, 0.0f); }
    int getColorTonesType() const override { return toneType; }
    float getColorTonesOpacity() const override { return toneOpacity; }
    float getColorTonesSaturation() const override { return toneSaturation; }
    float getColorTonesHue() const override { return toneHue; }
    unsigned getVirtualDetailCategories() const override { return virtualDetail; }
    bool getFilmType(int n, float values[25]) const override
    {
        if (!filmTypes.contains(n))
            return false;
        const std::vector<float> &v = filmTypes[n];
        std::copy(v.begin(), v.end(), values);
        return true;
    }
};

struct FakeHost : IPostProcessingHost {
    FakeDock *dockAccess = nullptr;
    std::vector<std::string> log; // host calls, interleaved with kernel runs by the recorder
    std::vector<std::pair<int, float>> progress;

    IPostProcessingDockAccess *dock() override { return dockAccess; }
    void setProgress(int step, float fraction) override { progress.emplace_back(step, fraction); }
    void runSelectivePainter(uint16_t *, int, int) override { log.push_back("painter"); }
    void setRecalcEnabled(bool on) override { log.push_back(on ? "recalc on" : "recalc off"); }
    void setSkipNextEnable(bool on) override { log.push_back(on ? "skip next" : "no skip"); }
    void calcFocusPeakingOverlay(uint16_t *, int, int, int) override { log.push_back("focus peaking"); }
};

struct KernelRun {
    std::string name;
    const uint16_t *source;
    uint16_t *destination;
    int step;
    float offset;
    float scale;
    bool upload;
    bool readBack;
    int panoramaMode;
    std::shared_ptr<MP_Params> params; // the record as the run received it
};

// Records every run; kernels in `passOn` then run through the real runner, and `onRun`
// (when set) is called for each run before that.
struct KernelRecorder {
    std::vector<KernelRun> runs;
    std::set<std::string> passOn;
    std::function<void(const KernelRun &)> onRun;
    FakeHost *host = nullptr;

    static KernelRecorder *&current()
    {
        static KernelRecorder *recorder = nullptr;
        return recorder;
    }

    static int run(const char *name, int width, int height, uint16_t *source, uint16_t *destination, int srcBpp,
                   int dstBpp, MP_Params *params, int step, float offset, float scale, bool upload, bool readBack)
    {
        KernelRecorder *self = current();
        KernelRun r{name, source, destination, step, offset, scale, upload, readBack, MP_UI_GetPanoramaMode(),
                    std::make_shared<MP_Params>(*params)};
        self->runs.push_back(r);
        if (self->host)
            self->host->log.push_back(name);
        if (self->onRun)
            self->onRun(r);
        if (self->passOn.count(name))
            return PP_DefaultKernelRunner(name, width, height, source, destination, srcBpp, dstBpp, params, step,
                                          offset, scale, upload, readBack);
        return 0;
    }

    KernelRecorder() { current() = this, previous = PP_SetKernelRunner(&KernelRecorder::run); }
    ~KernelRecorder()
    {
        PP_SetKernelRunner(previous);
        current() = nullptr;
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const KernelRun &r : runs)
            out.push_back(r.name);
        return out;
    }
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
    SPPOperator op;
    op.Kernel = QString::fromLatin1(kernel);
    op.Name = op.Kernel;
    for (float v : sliders) {
        SPPParameter p;
        p.eType = eSLIDER;
        p.pfValues[0] = v;
        op.Parameters.append(p);
    }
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

// Brightness, contrast and gamma with a flat mask curve, as the catalogue builds it.
inline SPPOperator basicTools(float brightness, float contrast = 0.5f, float gamma = 0.5f)
{
    SPPOperator op = makeOperator("MP_calcPixelBasicTools", {brightness, contrast, gamma}, false);
    SPPParameter curve;
    curve.eType = eSPLINE;
    for (int i = 0; i < 6; ++i) {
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
