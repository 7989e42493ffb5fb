// The calculation modes of this start: the processor always, the graphics card only when
// the separate check program says that OpenCL works here and the set-up succeeds.

#include "shell/startup.h"

#include "core/engine_state.h"
#include "core/types.h"
#include "foundation/timed_steps.h"
#include "opencl/opencl_manager.h"

#include <QProcess>

#include <cstdio>

namespace
{

// A broken driver can hang the check program; start-up does not wait for it forever.
constexpr int kOpenCLCheckTimeoutMs = 30000;

} // namespace

int RunOpenCLCheck(const QString &programPath, int timeoutMs)
{
    QProcess check;
    check.start(programPath, QStringList());
    if (!check.waitForStarted())
        return -2;
    // A check that overruns is killed and then waited for again, so that the process has ended
    // before the QProcess object goes out of scope.
    if (!check.waitForFinished(timeoutMs)) {
        check.kill();
        check.waitForFinished();
        return -1;
    }
    // An exit code means something only after a normal exit, so a crash gives the same -1 as a
    // timeout and cannot pass for the 0 that SetUpCalculationModes looks for.
    return check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -1;
}

bool SetUpCalculationModes(const QString &programFolder)
{
    PrintStepSeparator();
    std::printf("Checking availability of calculation methods\n");
    MP_UI_SetCalcMode(MP_CALCMODE_CPU);
    MP_UI_SetMaxMemAllocSize(MP_CALCMODE_CPU, 1073741824.0);
    std::printf("CPU -> possible maximum picture size: %g Megapixel\n", MP_UI_GetMaxPictureSize(MP_CALCMODE_CPU));

    const int checkResult =
        RunOpenCLCheck(programFolder + QLatin1Char('/') + QLatin1String(OPENCL_CHECK_PROGRAM), kOpenCLCheckTimeoutMs);
    std::printf("OpenCLCheck.exe = %d\n", checkResult);
    bool failed = true;
    // Stays null unless the check returned 0 and the library loaded. Only a successful init
    // through this pointer clears failed, so the kernel steps at the end may use manager once
    // failed is false.
    OpenCLManager *manager = nullptr;
    // The library is loaded into this process only after the separate program has returned 0, so a
    // driver that crashes or hangs there is not tried here.
    if (checkResult == 0 && OpenCLManager::instance()->loadLibrary()) {
        manager = OpenCLManager::instance();
        const int error = manager->setMaxMemAllocSize(MP_CALCMODE_OPENCL_GPU);
        std::printf("g_OpenCLManager.setMaxMemAllocSize finished, error: %d\n", error);
        if (error == 0) {
            std::printf("call MP_UI_SetCalcMode(MP_CALCMODE_OPENCL_GPU)\n");
            MP_UI_SetCalcMode(MP_CALCMODE_OPENCL_GPU);
            std::printf("OpenCL GPU -> possible maximum picture size: %g Megapixel\n",
                        MP_UI_GetMaxPictureSize(MP_CALCMODE_OPENCL_GPU));
            std::printf("call MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU,0.0)\n");
            MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU, 0.0);
            std::printf("call g_OpenCLManager.init(MP_CALCMODE_OPENCL_GPU)\n");
            failed = manager->init(MP_CALCMODE_OPENCL_GPU) != 0;
        }
    }

    std::printf("siErrorFlag: %d\n", failed ? -1 : 0);
    // init can fail after the GPU mode was already set above, so this branch zeroes both OpenCL
    // limits and forces the processor mode, whichever step went wrong.
    if (failed) {
        std::printf("OpenCL init failed\n");
        MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU, 0.0);
        MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_GPU, 0.0);
        std::printf("call MP_UI_SetCalcForceMode(MP_CALCMODE_CPU)\n");
        MP_UI_SetCalcForceMode(MP_CALCMODE_CPU);
    } else {
        std::printf("OpenCL init successful\n");
        std::printf("call MP_UI_SetCalcForceMode(MP_CALCMODE_NONE)\n");
        MP_UI_SetCalcForceMode(MP_CALCMODE_NONE);
    }
    PrintStepSeparator();
    std::printf("OpenCL initialisation finished\n");

    if (!failed) {
        // The per-kernel device choice is measured again on every twentieth start.
        if (!manager->readKernelSwitches()) {
            manager->compareKernelSpeeds();
            manager->writeKernelSwitches();
        }
        manager->setPixelPerKernelPack();
    }
    // Output to a file such as the start-up log is normally fully buffered; without the flush a
    // later crash could lose these lines.
    std::fflush(stdout);
    return failed;
}
