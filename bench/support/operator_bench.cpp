/*
 * Times engine operators on the fixture and builds the parameter records they take. Both runners
 * start the engine, copy the fixture and restore the record before each call, but not the image:
 * an in-place run works on the previous iteration's output. The processor-device functions share
 * one saved allocation limit, so a successful startProcessorDevice has to come before a
 * ProcessorDeviceOpen has any effect.
 */
#include "support/operator_bench.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/kernel_info.h"
#include "core/kernel_shape.h"
#include "support/fixture.h"

#include "opencl/opencl_manager.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace qm_bench {

void startEngine()
{
    // A function-local static runs its initialiser once, even with concurrent callers, so any
    // helper may call this freely.
    static const bool started = [] {
        MP_UI_Init("", QThread::idealThreadCount(), 1920, 1080);
        MP_UI_SetLogOutput(0);
        return true;
    }();
    (void)started;
}

void runOperator(benchmark::State &state, OperatorEntry entry, const MP_Params &params, Target target)
{
    startEngine();
    std::vector<uint16_t> source = fixtureCopy();
    std::vector<uint16_t> separate;
    // resize writes zeros to the whole buffer, so its page faults fall before the timed loop.
    if (target == Target::SeparateDestination)
        separate.resize(source.size());
    uint16_t *destination = target == Target::InPlace ? source.data() : separate.data();
    // The record is 13776 bytes: keep it off the stack.
    auto work = std::make_unique<MP_Params>();
    for (auto _ : state) {
        *work = params;
        entry(kFixtureWidth, kFixtureHeight, source.data(), destination, 6, 6, work.get());
        benchmark::DoNotOptimize(destination);
        benchmark::ClobberMemory();
    }
    setFixturePixelsProcessed(state);
}

double oneThreadCopyMilliseconds()
{
    const std::vector<uint16_t> &source = fixtureRGB16();
    // Construction fills the buffer, so the first timed copy does not pay for its page faults;
    // later calls reuse it.
    static std::vector<uint16_t> target(source.size(), 1);
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(target.data(), source.data(), source.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(target.data());
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double runOperatorAgainstCopy(benchmark::State &state, OperatorEntry entry, const MP_Params &params)
{
    startEngine();
    std::vector<uint16_t> image = fixtureCopy();
    auto work = std::make_unique<MP_Params>();
    const double copy = oneThreadCopyMilliseconds();
    double best = 1e30;
    for (auto _ : state) {
        *work = params;
        // The clock starts after the record is restored, so x_copy covers the operator call alone.
        const auto start = std::chrono::steady_clock::now();
        entry(kFixtureWidth, kFixtureHeight, image.data(), image.data(), 6, 6, work.get());
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    setFixturePixelsProcessed(state);
    // An iteration of 30 ms against a copy of 12 ms gives 2.5.
    state.counters["x_copy"] = best / copy;
    return best;
}

std::unique_ptr<MP_Params> toneParams()
{
    auto params = std::make_unique<MP_Params>();
    params->lumr = 0.3f;
    params->lumg = 0.59f;
    params->lumb = 0.11f;
    return params;
}

std::unique_ptr<MP_Params> kernelParams(const char *kernelName)
{
    // Has to come first: the quality getters below read the running engine's settings.
    startEngine();
    auto params = toneParams();
    params->loopstep = 1;
    params->previewscalingfactor = 1.0f;
    params->kernel_exponent = MP_UI_GetKernelExponent();
    params->unit_kernel_multiplier = MP_UI_GetUnitKernelMultiplier();
    params->cpu_loopstep_mulitplier = MP_GetKernelLoopstepFactor(kernelName) * MP_UI_GetSampleRate() * 17.5f;
    return params;
}

// Reads nothing from the engine and does not start it; the runners do that themselves.
std::unique_ptr<MP_Params> fixedQualityParams(float unitKernelMultiplier)
{
    auto params = toneParams();
    params->loopstep = 1;
    params->cpu_loopstep_mulitplier = 11.0f;
    params->previewscalingfactor = 1.0f;
    params->unit_kernel_multiplier = unitKernelMultiplier;
    params->kernel_exponent = 4.0f;
    return params;
}

void setKernelRows(MP_Params &params, const char *kernelName)
{
    // The radius slider and unit_kernel_multiplier must be in the record by now. The product is
    // truncated and kept at 1 or more: a reach of 10 at 0.25 gives 2, a reach of 3 gives 0 and is
    // raised to 1.
    const int reach = MP_GetKernelRadius(kernelName, &params);
    MP_CalcKernelLx(std::max(1, int(float(reach) * params.unit_kernel_multiplier)), &params);
}

void setCurve(MP_Params &params, int row, float first, float step)
{
    // The row holds x and y interleaved, twelve floats in all. With first = 0.1 and step = 0.1 the
    // last pair is (1.0, 0.6); y is not clamped.
    for (int i = 0; i < 6; ++i) {
        params.p[row][2 * i] = 0.2f * float(i);
        params.p[row][2 * i + 1] = first + step * float(i);
    }
}

namespace {

// The device's allocation limit, which lets the kernel runner choose it; 0 while closed.
double g_processorDeviceLimit = 0.0;

} // namespace

OpenCLManager *startProcessorDevice(const QString &source)
{
    startEngine();
    QuietStdout quiet;
    OpenCLManager *m = OpenCLManager::instance();
    // Each step returns 0 on success, and the chain stops at the first one that fails.
    const bool ready = m->loadLibrary() && m->setMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU) == 0 &&
                       m->initWithSource(MP_CALCMODE_OPENCL_CPU, source) == 0;
    // Read before the limit is zeroed below, or there would be nothing to restore. The zeroing
    // happens after a failed start too, so the device stays closed to the runner either way.
    if (ready)
        g_processorDeviceLimit = MP_UI_GetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU);
    MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU, 0.0);
    return ready ? m : nullptr;
}

ProcessorDeviceOpen::ProcessorDeviceOpen()
{
    MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU, g_processorDeviceLimit);
}

// Writes 0 rather than the previous limit, so the end of an inner scope also closes the device for
// an outer one.
ProcessorDeviceOpen::~ProcessorDeviceOpen()
{
    MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU, 0.0);
}

void setFixturePixelsProcessed(benchmark::State &state)
{
    // Widened first: 100 iterations of 24 million pixels already exceed a 32-bit int.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFixtureWidth) * kFixtureHeight);
}

QuietStdout::QuietStdout()
{
    // Text buffered earlier must reach the real output before the descriptor is switched.
    std::fflush(stdout);
    m_saved = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        // Replacing the descriptor itself also silences libraries that write to it without using
        // stdio. If /dev/null does not open, output simply stays visible.
        dup2(devNull, STDOUT_FILENO);
        close(devNull);
    }
}

QuietStdout::~QuietStdout()
{
    // Flushed while still redirected; otherwise text buffered during this object's life would
    // appear after the restore.
    std::fflush(stdout);
    if (m_saved >= 0) {
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }
}

} // namespace qm_bench
