#include "kernel_call.h"

#include "opencl/opencl_manager.h"

namespace {

PP_KernelRunner g_runner = nullptr;

} // namespace

int PP_DefaultKernelRunner(const char *kernelName, int width, int height, uint16_t *source, uint16_t *destination,
                           int sourceBytesPerPixel, int destinationBytesPerPixel, MP_Params *params,
                           int progressStep, float progressOffset, float progressScale, bool upload, bool readBack)
{
    return OpenCLManager::instance()->runKernel(kernelName, width, height, source, destination, sourceBytesPerPixel,
                                                destinationBytesPerPixel, params, progressStep, progressOffset,
                                                progressScale, upload, readBack);
}

int PP_RunKernel(const char *kernelName, int width, int height, uint16_t *source, uint16_t *destination,
                 MP_Params *params, int progressStep, float progressOffset, float progressScale, bool upload,
                 bool readBack)
{
    PP_KernelRunner runner = g_runner ? g_runner : PP_DefaultKernelRunner;
    return runner(kernelName, width, height, source, destination, 6, 6, params, progressStep, progressOffset,
                  progressScale, upload, readBack);
}

PP_KernelRunner PP_SetKernelRunner(PP_KernelRunner runner)
{
    PP_KernelRunner previous = g_runner;
    g_runner = runner;
    return previous;
}
