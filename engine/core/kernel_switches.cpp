/*
 * Keeps one 0 or 1 flag per listed kernel and fills the flags from an ini file. A name is turned
 * into an index by exact comparison, and that index selects the flag. Loading clears all flags,
 * then passes each value through MP_SetKernelSwitch, so the rule that only 0 and 1 are stored is
 * kept in one place.
 */
#include "core/kernel_switches.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <atomic>
#include <cstring>

namespace
{

// The position here is also the index into g_switches, and the text is part of the ini key, so a
// renamed entry no longer finds its stored value.
constexpr const char *kSwitchKernels[MP_KERNEL_SWITCH_COUNT] = {
    "MP_calcPixelReExposePicture",  "MP_calcPixelSyntheticExposePicture",
    "MP_calcPixelColorIntensity",   "MP_calcPixelDeNoiseMedian",
    "MP_calcPixelSharpen",          "MP_calcPixelColorSpaceConversion",
    "MP_calcPixelDeNoiseLumHD",     "MP_calcPixelHDLumSharpen",
    "MP_calcPixelHDRlumentropy",    "MP_calcPixelHDRlumrgb",
    "MP_calcPixelHDRlinear",        "MP_calcPixelHDRloglinear",
    "MP_calcPixelHDRquadriclinear", "MP_calcPixelHDRsatlig",
};

// Written on the GUI thread while no operator runs, read from any thread by the
// processor-only rule; atomics keep those reads defined at no measurable cost.
std::atomic<unsigned> g_switches[MP_KERNEL_SWITCH_COUNT];

int switchIndex(const char *kernelName)
{
    if (kernelName == nullptr)
        return -1;
    for (int i = 0; i < MP_KERNEL_SWITCH_COUNT; ++i)
        if (std::strcmp(kernelName, kSwitchKernels[i]) == 0)
            return i;
    return -1;
}

} // namespace

const char *MP_GetKernelSwitchName(int index)
{
    return index >= 0 && index < MP_KERNEL_SWITCH_COUNT ? kSwitchKernels[index] : nullptr;
}

unsigned MP_GetKernelSwitch(const char *kernelName)
{
    const int index = switchIndex(kernelName);
    // Relaxed order is enough because each flag stands alone and announces no other data.
    return index < 0 ? 0u : g_switches[index].load(std::memory_order_relaxed);
}

void MP_SetKernelSwitch(const char *kernelName, unsigned value)
{
    // Callers test the answer both against 0 and against 1, so only those two may exist.
    const int index = switchIndex(kernelName);
    if (index >= 0)
        g_switches[index].store(value != 0 ? 1u : 0u, std::memory_order_relaxed);
}

void MP_ResetKernelSwitches()
{
    for (auto &value : g_switches)
        value.store(0, std::memory_order_relaxed);
}

QString MP_KernelSwitchFilePath()
{
    return QDir::homePath() + QStringLiteral("/Quillmere 7/kernel.ini");
}

bool MP_LoadKernelSwitches()
{
    // Runs before the file test, so a missing file leaves every switch 0 rather than at its
    // previous value.
    MP_ResetKernelSwitches();
    const QString path = MP_KernelSwitchFilePath();
    if (!QFileInfo(path).isFile())
        return false;

    const QSettings file(path, QSettings::IniFormat);
    for (int i = 0; i < MP_KERNEL_SWITCH_COUNT; ++i) {
        bool ok = false;
        // A missing key gives an empty string, which fails to convert and sets ok to false. Thus
        // "7" is stored as 1, while "-1" or "yes" gives 0.
        const unsigned value =
            file.value(QStringLiteral("forceCPU_") + QLatin1String(kSwitchKernels[i])).toString().toUInt(&ok);
        MP_SetKernelSwitch(kSwitchKernels[i], ok ? value : 0u);
    }
    // True only says that the file was there, even if none of its keys could be read.
    return true;
}
