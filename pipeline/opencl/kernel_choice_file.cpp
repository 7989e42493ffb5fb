// The kernel choice file "kernel.ini": for a few operators that exist both for the
// processor and as kernels, whether the processor is the faster side on this machine,
// one switch per kernel (1 forces the processor). The switches are measured on the
// first start, whenever the file is missing and on every twentieth start; the starts in
// between read them and count.

#include "opencl/opencl_manager.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/kernel_switches.h"
#include "core/params.h"
#include "platform/atomic_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>

namespace {

const QString kCounterKey = QStringLiteral("forceCPU_MP_loaded");
// Measuring starts again when the counter reaches this value.
constexpr int kMeasureEvery = 20;
// Switches read back from the file: the first eight. The HDR weight kernels are never
// measured, so their switches are only ever written (as 0).
constexpr int kMeasuredSwitches = 8;

QString switchKey(int index)
{
    return QStringLiteral("forceCPU_") + QLatin1String(MP_GetKernelSwitchName(index));
}

constexpr int kTestSize = 700;

void setBaseSettings(MP_Params &params)
{
    params.p[0][0] = 0.4f;
    const float diagonal[12] = {0.0f, 0.0f, 0.2f, 0.2f, 0.4f, 0.4f, 0.6f, 0.6f, 0.8f, 0.8f, 1.0f, 1.0f};
    std::memcpy(params.p[1], diagonal, sizeof diagonal);
    params.p[2][0] = 0.0f;
    params.p[2][1] = 100.0f;
    std::memset(params.p[3], 0, sizeof params.p[3]);
    params.p[4][0] = 0.0f;
    params.p[4][1] = 100.0f;
}

} // namespace

bool OpenCLManager::readKernelSwitches()
{
    const QString path = MP_KernelSwitchFilePath();
    if (!QFileInfo(path).isFile())
        return false;

    // A value that is not a number reads as 0, like a missing key.
    m_startCounter = QSettings(path, QSettings::IniFormat).value(kCounterKey).toString().toUInt() + 1;
    if (static_cast<int>(m_startCounter) >= kMeasureEvery) {
        m_startCounter = 0;
        return false;
    }
    // The switches are measured again when the file is lost: a failure is only logged.
    QString cause;
    if (!qm::platform::updateIniFileAtomically(
            path, [&](QSettings &file) { file.setValue(kCounterKey, m_startCounter); }, &cause,
            qm::platform::FileAccess::Private))
        std::printf("ERROR writing %s: %s\n", qPrintable(QDir::toNativeSeparators(path)), qPrintable(cause));

    MP_LoadKernelSwitches();
    for (int i = kMeasuredSwitches; i < MP_KERNEL_SWITCH_COUNT; ++i)
        MP_SetKernelSwitch(MP_GetKernelSwitchName(i), 0);
    return true;
}

void OpenCLManager::writeKernelSwitches()
{
    const QString path = MP_KernelSwitchFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString cause;
    const bool written = qm::platform::updateIniFileAtomically(
        path,
        [&](QSettings &file) {
            file.setValue(kCounterKey, m_startCounter);
            for (int i = 0; i < MP_KERNEL_SWITCH_COUNT; ++i)
                file.setValue(switchKey(i), MP_GetKernelSwitch(MP_GetKernelSwitchName(i)));
        },
        &cause, qm::platform::FileAccess::Private);
    if (!written)
        std::printf("ERROR writing %s: %s\n", qPrintable(QDir::toNativeSeparators(path)), qPrintable(cause));
}

bool OpenCLManager::isCPUFaster(const char *kernelName, int width, int height, uint16_t *source,
                                uint16_t *destination, int sourceBytesPerPixel, int destinationBytesPerPixel,
                                MP_Params *params, bool upload, bool readBack, double copyTimeMs)
{
    const ChainHold hold(*this);
    // The processor is forced for this measurement alone, not for a calculation that
    // runs meanwhile on another thread.
    MP_CalcModes modes = MP_UI_GetCalcModes();
    modes.calcForceMode = MP_CALCMODE_CPU;
    MP_CalculationScope measurement(modes);
    MP_UI_SetLogOutput(0);
    double stamp = MP_GetTimeStamp();
    runKernel(kernelName, width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
              -1, 0.0f, 0.0f, upload, readBack);
    const double cpuMs = MP_GetElapsedMs(stamp);

    measurement.modes().calcForceMode = MP_CALCMODE_NONE;
    // A run without upload times the kernel on an image already on the device (the copy
    // time is accounted separately); put one there first, outside the timing.
    if (!upload && !holdsDeviceImage())
        runKernel(kernelName, width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel,
                  params, -1, 0.0f, 0.0f, true, false);
    stamp = MP_GetTimeStamp();
    runKernel(kernelName, width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
              -1, 0.0f, 0.0f, upload, readBack);
    const double deviceMs = MP_GetElapsedMs(stamp);

    // A hair's margin for the device, which also has to copy the image in real use.
    const bool cpuFaster = (cpuMs + copyTimeMs) / deviceMs < static_cast<double>(0.98f);
    if (cpuFaster)
        std::cout << kernelName << " --> CPU: " << cpuMs << " vs GPU: " << deviceMs << std::endl;
    else
        std::cout << kernelName << " --> GPU: " << deviceMs << " vs CPU: " << cpuMs << std::endl;
    MP_UI_SetLogOutput(1);
    return cpuFaster;
}

void OpenCLManager::compareKernelSpeeds()
{
    // The measurement's chains leave images on the device between its runs.
    const ChainHold hold(*this);
    const double start = MP_GetTimeStamp();
    OpenCLLogSeparator();
    OpenCLLogLine("Checking kernel specific execution speeds");

    const size_t values = static_cast<size_t>(kTestSize) * kTestSize * 3;
    std::unique_ptr<uint16_t[]> source(new (std::nothrow) uint16_t[values]);
    std::unique_ptr<uint16_t[]> destination(new (std::nothrow) uint16_t[values]);
    if (source && destination) {
        for (size_t i = 0; i < values; ++i)
            source[i] = static_cast<uint16_t>(std::rand() % 32767);

        MP_Params params;
        std::memset(&params, 0, sizeof params);
        params.loopstep = MP_UI_GetLoopstep();
        MP_UI_GetLuminanceWeights(&params.lumr, &params.lumg, &params.lumb);
        params.lummin = 0.1f;
        params.lummax = 0.9f;
        params.previewscalingfactor = 1.0f;
        params.kernel_exponent = MP_UI_GetKernelExponent();
        OpenCLLogLine("Calulating GPU buffer copy time ...");

        const char *probe = "MP_calcPixelColorIntensity";
        auto run = [&](bool upload, bool readBack) {
            setBaseSettings(params);
            runKernel(probe, kTestSize, kTestSize, source.get(), destination.get(), 6, 6, &params, -1, 0.0f, 0.0f,
                      upload, readBack);
        };
        run(true, true);
        MP_UI_SetCalcForceMode(MP_CALCMODE_NONE);
        double stamp = MP_GetTimeStamp();
        run(true, true);
        const double withCopy = MP_GetElapsedMs(stamp);
        run(true, false);
        stamp = MP_GetTimeStamp();
        run(false, false);
        const double withoutCopy = MP_GetElapsedMs(stamp);
        // The last run left the image on the device; nothing reads it.
        releaseKeptBuffers();
        const double copyMs = withCopy - withoutCopy;
        std::cout << "Time with Buffercopy: " << withCopy << std::endl;
        std::cout << "Time without Buffercopy: " << withoutCopy << std::endl;
        std::cout << "Time Buffercopy: " << copyMs << std::endl;

        auto measure = [&](const char *name, int size) {
            const bool cpu = isCPUFaster(name, size, size, source.get(), destination.get(), 6, 6, &params, false,
                                         false, copyMs);
            MP_SetKernelSwitch(name, cpu ? 1u : 0u);
            releaseKeptBuffers();
            return cpu;
        };
        setBaseSettings(params);
        params.p[0][0] = 0.5f;
        params.p[1][0] = 0.5f;
        measure("MP_calcPixelReExposePicture", kTestSize);
        params.p[0][0] = 0.4f;
        measure("MP_calcPixelSyntheticExposePicture", kTestSize);
        setBaseSettings(params);
        measure("MP_calcPixelColorIntensity", kTestSize);
        params.p[0][0] = 0.5f;
        measure("MP_calcPixelDeNoiseMedian", kTestSize);
        measure("MP_calcPixelSharpen", kTestSize);
        for (int i = 0; i <= 8; ++i)
            params.p[0][i] = 0.5f;
        measure("MP_calcPixelColorSpaceConversion", kTestSize);
        params.p[0][0] = 0.5f;
        params.p[1][0] = 0.445f;
        const float diagonal[12] = {0.0f, 0.0f, 0.2f, 0.2f, 0.4f, 0.4f, 0.6f, 0.6f, 0.8f, 0.8f, 1.0f, 1.0f};
        std::memcpy(params.p[2], diagonal, sizeof diagonal);
        params.p[3][0] = 0.0f;
        params.p[3][1] = 100.0f;
        std::memset(params.p[4], 0, sizeof params.p[4]);
        const bool cpu = measure("MP_calcPixelDeNoiseLumHD", 500);
        MP_SetKernelSwitch("MP_calcPixelHDLumSharpen", cpu ? 1u : 0u);
    }

    std::printf("compareKernelSpeeds: %d ms\n", static_cast<int>(MP_GetElapsedMs(start)));
    std::fflush(stdout);
}
