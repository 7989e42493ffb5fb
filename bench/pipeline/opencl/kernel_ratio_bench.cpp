// Device against processor, kernel by kernel: every kernel of the kernel source that has
// a processor entry runs on the 24-megapixel fixture on the machine's OpenCL processor
// device (whole image, sent and read back, through the runner's device path) and through
// the dispatcher. "KernelRatio/<Name>/device" against ".../processor" gives the ratio;
// ".../device-kept" is the device run without the transfers, the image kept on the device
// as between chained device operators. Kernels are found by scanning the source, so
// kernels added to it are measured without touching this file.

#include "opencl/kernel_program.h"
#include "opencl/opencl_manager.h"

#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/kernel_info.h"
#include "core/params.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kernel_ratio_bench {

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

// The device, set up once per process with every kernel of the source; null when there
// is none or the source does not build.
OpenCLManager *device()
{
    static OpenCLManager *manager = [] {
        OpenCLManager *m = qm_bench::startProcessorDevice(OpenCLKernelSourceWithEveryKernel());
        if (m) {
            qm_bench::QuietStdout quiet;
            m->setPixelPerKernelPack();
        }
        return m;
    }();
    return manager;
}

// Operator kernel names of the source text, comments left out.
std::vector<std::string> sourceKernelNames()
{
    QString text = OpenCLKernelSource();
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    text.remove(QRegularExpression(QStringLiteral("//[^\\n]*")));
    std::vector<std::string> names;
    const QRegularExpression kernel(QStringLiteral("__kernel\\s+void\\s+(MP_calcPixel\\w+)\\s*\\("));
    for (auto it = kernel.globalMatch(text); it.hasNext();)
        names.push_back(it.next().captured(1).toStdString());
    return names;
}

bool dispatcherKnows(const std::string &name)
{
    for (const MP_KernelRow &row : MP_KernelTable())
        if (name == row.name)
            return true;
    return false;
}

// A record for a kernel of which nothing else is known: every slider at 0.2, the curve row
// a gentle S, the layer row (the one before the geometry row) at no mode and full opacity,
// no geometry sets. Small sliders keep neighbourhood kernels at modest reaches.
std::unique_ptr<MP_Params> benchParams(const std::string &name)
{
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    params->loopstep = 1;
    MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
    params->lummin = 0.1f;
    params->lummax = 0.9f;
    params->previewscalingfactor = 1.0f;
    params->kernel_exponent = MP_UI_GetKernelExponent();
    for (int row = 0; row < MP_MAX_PARAMETER; ++row)
        params->p[row][0] = 0.2f;
    const int geometryRow = MP_GetGeometryParamIndex(name.c_str());
    if (geometryRow >= 0) {
        params->p[geometryRow][0] = 0.0f;
        if (geometryRow >= 1) {
            params->p[geometryRow - 1][0] = 0.0f;
            params->p[geometryRow - 1][1] = 100.0f;
        }
    }
    const int splineRow = MP_GetSplineParamIndex(name.c_str());
    if (splineRow >= 0) {
        const float curve[12] = {0.0f, 0.0f, 0.2f, 0.15f, 0.4f, 0.38f, 0.6f, 0.64f, 0.8f, 0.85f, 1.0f, 1.0f};
        std::memcpy(params->p[splineRow], curve, sizeof curve);
    }
    // Settings that make the measured kernels do their usual work.
    static const std::map<std::string, std::vector<std::pair<int, float>>> known = {
        {"MP_calcPixelSyntheticExposePicture", {{0, 0.7f}}},
        {"MP_calcPixelReExposePicture", {{0, 0.3f}, {1, 0.6f}}},
        {"MP_calcPixelColorIntensity", {{0, 0.75f}}},
        {"MP_calcPixelLocalWhitebalance", {{0, 0.02f}, {1, 0.5f}}},
    };
    if (const auto it = known.find(name); it != known.end())
        for (const auto &[row, value] : it->second)
            params->p[row][0] = value;
    return params;
}

// A kernel's device runs on a copy of the fixture, each with a fresh copy of its record.
struct DeviceRun {
    OpenCLManager *m;
    const std::string &name;
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    std::unique_ptr<MP_Params> params = benchParams(name);
    std::unique_ptr<MP_Params> work = std::make_unique<MP_Params>();

    // upload: the image is sent first; readBack: the result is read back.
    int run(bool upload = true, bool readBack = true)
    {
        *work = *params;
        return m->runKernelOnDevice(name.c_str(), MP_CALCMODE_OPENCL_CPU, false, W, H, image.data(), image.data(), 6,
                                    6, work.get(), upload, readBack);
    }
};

void runOnDevice(benchmark::State &state, const std::string &name)
{
    OpenCLManager *m = device();
    if (!m) {
        state.SkipWithError("no OpenCL processor device");
        return;
    }
    DeviceRun kernel{m, name};
    // The driver compiles a kernel's work-group code at its first launch (seconds on a
    // processor device); a run of the program pays that once, not per operator run.
    kernel.run();
    for (auto _ : state) {
        if (kernel.run() != 0) {
            state.SkipWithError("the device run failed (kernel not in the program?)");
            break;
        }
    }
    qm_bench::setFixturePixelsProcessed(state);
}

// The kernel alone, its image kept on the device between runs (as a chain of device
// operators runs): what the device costs without the transfers.
void runOnDeviceKept(benchmark::State &state, const std::string &name)
{
    OpenCLManager *m = device();
    if (!m) {
        state.SkipWithError("no OpenCL processor device");
        return;
    }
    DeviceRun kernel{m, name};
    if (kernel.run(true, false) != 0) {
        state.SkipWithError("the device run failed (kernel not in the program?)");
        return;
    }
    for (auto _ : state)
        kernel.run(false, false);
    kernel.run(false, true);
    qm_bench::setFixturePixelsProcessed(state);
}

void runOnProcessor(benchmark::State &state, const std::string &name)
{
    device(); // the same engine state on both sides
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    const std::unique_ptr<MP_Params> params = benchParams(name);
    auto work = std::make_unique<MP_Params>();
    for (auto _ : state) {
        *work = *params;
        // The record as a run completes it, so the processor sees the same reach and steps.
        OpenCLManager::completeRecord(name.c_str(), W, H, work.get());
        MP_CalcPixelByName(name.c_str(), W, H, image.data(), image.data(), 6, 6, work.get(), -1, 0.0f, 0.0f);
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
}

const bool registered = [] {
    for (const std::string &name : sourceKernelNames()) {
        if (!dispatcherKnows(name))
            continue;
        const std::string label = "KernelRatio/" + name.substr(std::strlen("MP_calcPixel"));
        benchmark::RegisterBenchmark((label + "/device").c_str(), runOnDevice, name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((label + "/device-kept").c_str(), runOnDeviceKept, name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((label + "/processor").c_str(), runOnProcessor, name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

} // namespace kernel_ratio_bench
